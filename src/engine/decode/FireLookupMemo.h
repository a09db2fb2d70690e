#pragma once
// What the last look-up found of each pad file (AudioFileResolver::lookUp), kept so that a fire or a stack
// step on the main thread asks the disk nothing: the file found, its identity and why it cannot play.
// Refreshed by the reads the fires make, by the prefetch's look-ups and by whatever notices a file changed;
// a path not held is looked up off the main thread.
//
// Threads: main thread only.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/decode/AudioFileResolver.h"

namespace qv {

class FireLookupMemo {
public:
    using FireLookup = AudioFileResolver::FireLookup;
    /// Past this many paths the memo forgets one before it learns another (the forgotten one is asked again).
    static constexpr std::size_t kCapacity = 16384;

    /// The last answer about the stored path (trimmed as the resolver trims it); nothing when none is held.
    const FireLookup* find(const std::optional<std::string>& stored) const;
    void remember(const std::optional<std::string>& stored, FireLookup found);
    /// A short file read whole at `path`: the file is there as `identity` says.
    void rememberRead(const std::string& path, const FileIdentity& identity);
    void forget(const std::optional<std::string>& stored);
    void clear() { known_.clear(); }
    std::size_t size() const { return known_.size(); }

private:
    std::unordered_map<std::string, FireLookup> known_;
};

} // namespace qv
