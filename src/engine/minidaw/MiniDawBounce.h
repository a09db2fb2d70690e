#pragma once
// The Audio Editor's offline bounce: an editor session mixed down to one stereo file, a 16-bit WAV
// (little-endian) or AIFF (big-endian), or an M4A (AAC) encoded from a temporary WAV. Clip audio is
// read in chunks with the shared file reader; fades, envelope and clip gain, then per channel the
// imaging, trim, 15-band EQ, gate, compressor, make-up and limiter, then the equal-power pan law of
// MiniDawMixLaw (the preview's), a silence check and clip protection.
//
// The destination is only ever replaced by a whole file: the audio is written under a temporary name
// in the destination's folder and renamed over it on success, so a failed bounce keeps the old file.
//
// Threads: any non-audio thread (callers run it off the main thread); synchronous, blocking I/O,
// allocates four arrays of the range's length. No state between calls.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "model/MiniDawSession.h"

namespace qv {

class MiniDawBounce {
public:
    struct BounceError {
        enum class Kind { writeFailed, silentMix, emptySession, convertFailed };
        Kind kind = Kind::writeFailed;
        std::string detail; // what failed (writeFailed) or why the mix is silent (silentMix)

        /// The operator's text: "Bounce failed: …", "Bounce was silent — …", "Nothing to bounce — drop
        /// audio on a track first." or "Could not encode compressed audio.".
        std::string errorDescription() const;
    };

    struct Options {
        /// How long the AAC encoding may take; past it the encoding stops and leaves nothing.
        std::chrono::milliseconds encodeTimeLimit{120000};
    };

    /// The span rendered and its length in frames at the bounce rate.
    struct RenderSpan {
        double start = 0;
        double end = 0;
        double sampleRate = 48000;
        std::int64_t frames = 1;
    };

    /// Renders `session` over `range` (seconds on its timeline; without one, its export marks) and
    /// writes `destination` in `format`. Nothing on success.
    static std::optional<BounceError> bounce(const MiniDawSession& session, const std::filesystem::path& destination,
                                             MiniDawBounceFormat format,
                                             std::optional<MiniDawSession::Range> range, const Options& options);
    static std::optional<BounceError> bounce(const MiniDawSession& session, const std::filesystem::path& destination,
                                             MiniDawBounceFormat format,
                                             std::optional<MiniDawSession::Range> range = std::nullopt);

    /// The rate (the session's, 48000 Hz when unset), start, end and frame count a bounce renders.
    static RenderSpan renderSpan(const MiniDawSession& session, std::optional<MiniDawSession::Range> range);

    /// Name prefix of the temporary WAV an M4A bounce encodes from, in the system's temporary folder.
    static constexpr const char* temporaryPrefix = "quorvales-minidaw-";
};

} // namespace qv
