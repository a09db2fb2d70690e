#pragma once
// The Audio Editor's offline bounce: an editor session mixed down to one stereo file, a 16-bit WAV
// (little-endian) or AIFF (big-endian), or an M4A (AAC) encoded from a temporary WAV. Clip audio is
// read in chunks with the shared file reader, a file at another rate converted by the converter the
// played segments use (band-limited: nothing above the bounce's Nyquist folds back); fades, envelope
// and clip gain, then per channel the imaging, trim, 15-band EQ, gate, compressor, make-up and limiter,
// then the equal-power pan law of MiniDawMixLaw (the preview's), a silence check and clip protection.
//
// The destination is only ever replaced by a whole file: the audio is written under a temporary name
// in the destination's folder and renamed over it on success, so a failed bounce keeps the old file.
//
// A clip whose file is missing or cannot be decoded is never dropped in silence: the bounce names it,
// and either writes the mix without it or, when asked to, refuses. A session or range holding a time
// that is not a finite number within the editor's limit is refused before anything is rendered.
//
// Threads: any non-audio thread (callers run it off the main thread); synchronous, blocking I/O,
// allocates four arrays of the range's length. No state between calls.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/audio_editor/MiniDawSession.h"

namespace qv {

class MiniDawBounce {
public:
    /// A clip in the bounced range whose audio the mix lacks.
    struct LeftOutClip {
        std::string name;    // the clip's file name; the clip's own name when it has no file
        bool missing = true; // false: the file is there but (some of) its audio could not be decoded
        friend bool operator==(const LeftOutClip&, const LeftOutClip&) = default;
    };
    /// "'Crowd.wav' (missing), 'Hit.wav' (unreadable)".
    static std::string describe(const std::vector<LeftOutClip>& clips);

    struct BounceError {
        enum class Kind { writeFailed, silentMix, emptySession, convertFailed, clipsLeftOut, timeOutOfRange };
        Kind kind = Kind::writeFailed;
        /// What failed (writeFailed), why the mix is silent (silentMix) or which time is out of range.
        std::string detail;
        /// clipsLeftOut: the clips the refused mix would have lacked.
        std::vector<LeftOutClip> leftOut;

        /// The operator's text: "Bounce failed: …", "Bounce was silent — …", "Nothing to bounce — drop
        /// audio on a track first.", "Could not encode compressed audio.", "Bounce stopped: … cannot be
        /// read" or "Bounce refused: … is out of range …".
        std::string errorDescription() const;
    };

    struct Options {
        /// How long the AAC encoding may take; past it the encoding stops and leaves nothing.
        std::chrono::milliseconds encodeTimeLimit{120000};
        /// True: a mix that would lack clips is not written and the error (clipsLeftOut) names them.
        /// False: it is written and `leftOut` of the call names them.
        bool refuseLeftOutClips = false;
    };

    /// The span rendered and its length in frames at the bounce rate.
    struct RenderSpan {
        double start = 0;
        double end = 0;
        double sampleRate = 48000;
        std::int64_t frames = 1;
    };

    /// Renders `session` over `range` (seconds on its timeline; without one, its export marks) and
    /// writes `destination` in `format`. Nothing on success; `leftOut` (when given) then receives the
    /// clips the written mix lacks.
    static std::optional<BounceError> bounce(const MiniDawSession& session, const std::filesystem::path& destination,
                                             MiniDawBounceFormat format, std::optional<MiniDawSession::Range> range,
                                             const Options& options, std::vector<LeftOutClip>* leftOut = nullptr);
    static std::optional<BounceError> bounce(const MiniDawSession& session, const std::filesystem::path& destination,
                                             MiniDawBounceFormat format,
                                             std::optional<MiniDawSession::Range> range = std::nullopt);

    /// The rate (the session's, 48000 Hz when unset), start, end and frame count a bounce renders. The
    /// session's times and the range must pass rangeProblem().
    static RenderSpan renderSpan(const MiniDawSession& session, std::optional<MiniDawSession::Range> range);
    /// Why `session` over `range` cannot be rendered at all: a time that is not a finite number within the
    /// editor's limit, or a sample rate no file can have ("the Out mark (1e+300 s)"); nothing when it can.
    static std::optional<std::string> rangeProblem(const MiniDawSession& session,
                                                   std::optional<MiniDawSession::Range> range);

    /// Name prefix of the temporary WAV an M4A bounce encodes from, in the system's temporary folder.
    static constexpr const char* temporaryPrefix = "quorvales-minidaw-";
};

} // namespace qv
