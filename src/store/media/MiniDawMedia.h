#pragma once
// Brings a file dropped on or chosen for the Audio Editor into a form the editor can play and bounce:
// an audio file is used where it lies; a video or other container has its audio extracted into the
// editor's media folder as AAC in ".m4a" (or 32-bit float stereo 48 kHz ".caf" when the AAC encoding
// is not possible); anything else is refused, and nothing of it is copied. Only a regular file is read,
// through one descriptor opened without blocking. The media folder is the project's "Audio Editor"
// folder beside the show document, or "MiniDAW/Media" in the application-support folder for a show
// outside a project.
//
// A file it makes never replaces another: it is finished under a hidden temporary name and then
// given the first free name ("<base>.<ext>", then "<base>-<seconds since 1970>.<ext>", then
// "<base>-<seconds>-2.<ext>" …), claimed exclusively. A failed extraction leaves nothing behind, and the
// partial files of one a crash cut short are cleared when the folder is next used.
//
// Threads: importMedia blocks (an extraction can take minutes) and belongs off the main thread;
// importMediaAsync runs it on a thread of the source's share. No state; touches only the file system.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QFuture>

namespace qv::audio {
class AudioFile;
}

namespace qv {

class MiniDawMedia {
public:
    struct ImportResult {
        std::optional<std::filesystem::path> url; // the file the clip should use; none when nothing is usable
        bool extractedAudio = false;               // url holds audio extracted from another container
        bool reusedSource = false;                 // url is the source itself, used in place
        std::optional<std::string> failureMessage; // the reason, for the operator, when url is none
    };

    struct Options {
        /// How long the AAC extraction may take; past it the encoding is stopped and nothing is extracted.
        std::chrono::milliseconds exportTimeLimit{180000};
        /// False skips the AAC encoder, as when it is missing: the extraction goes to the CAF fallback.
        bool aacAvailable = true;
    };

    /// The whole import of `source`. `projectDocument`: the show document of a project, or nothing.
    static ImportResult importMedia(const std::filesystem::path& source,
                                    const std::optional<std::filesystem::path>& projectDocument, const Options& options);
    static ImportResult importMedia(const std::filesystem::path& source,
                                    const std::optional<std::filesystem::path>& projectDocument);
    /// importMedia on a thread of the source's share (ShareWork, as background work).
    static QFuture<ImportResult> importMediaAsync(std::filesystem::path source,
                                                  std::optional<std::filesystem::path> projectDocument);

    /// Why importMedia would refuse `source`, told from a look at its streams without extracting
    /// anything: nothing when it plays as audio or holds an audio track to extract (an extraction may
    /// still fail). Blocks on the file, briefly.
    static std::optional<std::string> refusal(const std::filesystem::path& source);
    /// refusal on the thread pool.
    static QFuture<std::optional<std::string>> refusalAsync(std::filesystem::path source);

    /// The editor's media folder, created and cleared of stale partial files.
    static std::filesystem::path mediaRoot(const std::optional<std::filesystem::path>& projectDocument);

    /// Whether the file plays as audio: the shared reader opens it and it holds no picture stream other
    /// than cover art.
    static bool opensAsAudio(const std::filesystem::path& path);

    /// The base name made safe for a file name: "/" becomes "-", blanks trimmed, `whenEmpty` when nothing
    /// is left.
    static std::string safeBaseName(const std::string& baseName, const std::string& whenEmpty = "Clip");
    /// The n-th candidate name (n from 1) for `safeBase` and `ext` at `seconds` since 1970.
    static std::string candidateName(const std::string& safeBase, const std::string& ext, std::int64_t seconds, int n);

    /// Extraction into `folder`, each step on its own: AAC (nothing after a time-out, the CAF fallback after
    /// another failure) and float PCM. Nothing when there is no audio or the step failed.
    /// `sourceName` names the result (the source's file name without its extension).
    static std::optional<std::filesystem::path> extractAudioTrackToM4A(const std::filesystem::path& source,
                                                                       const std::string& sourceName,
                                                                       const std::filesystem::path& folder,
                                                                       const Options& options);
    static std::optional<std::filesystem::path> extractAudioPCMToCAF(const std::filesystem::path& source,
                                                                      const std::string& sourceName,
                                                                      const std::filesystem::path& folder);
    /// The PCM extraction from a reader already open (the path form opens the source with the shared reader).
    static std::optional<std::filesystem::path> extractAudioPCMToCAF(const std::shared_ptr<audio::AudioFile>& file,
                                                                      const std::string& sourceName,
                                                                      const std::filesystem::path& folder);
};

} // namespace qv
