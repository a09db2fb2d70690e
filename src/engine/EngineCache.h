#pragma once
// The engine as the show's files meet it: the decoded-audio cache and its prefetch, and what the engine
// knows of each pad's file from its last look-up. AudioEngine implements it; code that readies or forgets
// files and needs no more of the engine includes this header only.
//
// Threads: main thread only, every operation; each returns at once, the reading and decoding run on the
// threads of the files' shares.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/decode/AudioFileResolver.h"

namespace qv {

class AudioEngine;
struct ShowSet;
struct SoundButton;

class EngineCache {
public:
    /// The engine's cache face (a reference to the engine itself; no work is done).
    static EngineCache& of(AudioEngine& engine);

    virtual void prefetch(const std::vector<std::string>& paths) = 0;
    /// The pads' files into the cache, and the audio of each pad with a time-pitch stage rendered ahead at
    /// its rate and pitch, so that its fires play it as a plain voice.
    virtual void prefetchPads(const std::vector<const SoundButton*>& pads) = 0;
    /// The page's pads as prefetchPads, kept cached through the evictions that follow; then, listed off
    /// the main thread from `show`, every other pad's file and rendering not asked for before.
    virtual void prefetchShow(std::shared_ptr<const ShowSet> show, const std::vector<const SoundButton*>& page) = 0;
    /// Ahead of queued prefetches: the file just put on a pad.
    virtual void prefetchNext(const std::string& path) = 0;
    /// The file at `path` changed: its cached audio goes, and every stored path is looked up afresh.
    virtual void invalidateBufferCache(const std::string& path) = 0;
    /// The stock sound pack was rewritten: empties the decoded-audio cache.
    virtual void stockSoundsRefreshed() = 0;
    /// What a fire knows of a pad's file without asking the disk; nothing when the path has not been
    /// looked up yet, and a fire of it looks it up off the main thread first.
    virtual std::optional<AudioFileResolver::FireLookup> knownFile(const std::optional<std::string>& stored) const = 0;
    /// Looks the stored paths up on their shares' threads, one job per share, so later fires know them.
    /// Returns at once; a path whose look-up is still out is not asked again.
    virtual void lookUpFiles(const std::vector<std::string>& stored) = 0;
    /// Something noticed the file at the stored path is another now: the next fire looks it up again.
    virtual void forgetFile(const std::string& stored) = 0;

protected:
    // Never deleted through a face: the engine's owner deletes it as the engine.
    ~EngineCache() = default;
};

} // namespace qv
