#pragma once
// Turns a pad's stored file path into the file to play: the stored path when the file is there,
// else a file of the same name in the installed stock sound pack. Stateless.
#include <optional>
#include <string>

#include "engine/decode/CachedAudio.h"
#include "platform/audio/AudioError.h"

namespace qv {

class AudioFileResolver {
public:
    /// The stock sound pack's folder under the application-support root, and its effects sub-folder.
    static constexpr const char* kStockPackFolder = "Demo Sounds";
    static constexpr const char* kStockEffectsFolder = "Sound FX";

    /// Any thread; asks the file system. The stored path trimmed of white space and line breaks when a
    /// file exists there; otherwise the path of a file with the same name directly in "Demo Sounds",
    /// then in "Demo Sounds/Sound FX"; none for no path, an empty one, or no such file anywhere.
    static std::optional<std::string> firePath(const std::optional<std::string>& stored);

    /// What a fire needs of the disk about a pad's file.
    struct FireLookup {
        bool answered = false;           // the disk answered
        std::optional<std::string> path; // firePath's answer
        /// Why the file found (or, without one, the stored path) cannot be played, told from its status.
        std::optional<audio::AudioError> problem;
        std::string why; // the problem as an operator reads it (audio::unplayableReason, which asks the disk)
        FileIdentity identity; // of the file found: what a decoded copy of it must match
    };
    /// Any thread but the main one, blocking: firePath, the file's status and its identity.
    static FireLookup lookUp(const std::optional<std::string>& stored);
};

} // namespace qv
