#pragma once
// One clip of the Audio Editor: a stretch of an audio file placed on a channel, with fades, a gain
// and an optional drawn volume envelope, plus the six fade curves. Envelope times are seconds from
// the clip's start; levels are linear gains.
#include "model/EnvelopePoint.h"
#include "model/json/FieldList.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

/// Every time the Audio Editor keeps (marks, canvas, clip positions, lengths and fades) lies within ± this,
/// a year: far past any real session, far inside what frame counts can hold at any sample rate.
inline constexpr double kMiniDawTimeLimit = 366 * 86400.0;
/// Whether `seconds` is a finite number within ±kMiniDawTimeLimit.
constexpr bool isMiniDawTime(double seconds) { return seconds >= -kMiniDawTimeLimit && seconds <= kMiniDawTimeLimit; }
/// "1e+300 s", "-2.5 s": a time as the operator's texts quote it.
std::string miniDawTimeText(double seconds);

enum class MiniDawFadeShape { linear, equalPower, easeIn, easeOut, sCurve, exponential };

/// The fade-in gain of `shape` at the fraction `x` of the fade (x is limited to 0…1, a value that is
/// not a number counts as 1); a fade-out uses unit(shape, 1 - x).
double unit(MiniDawFadeShape shape, double x);

struct MiniDawClip {
    Uuid id = Uuid::random();
    std::string filePath;
    std::string name;
    double timelineStart = 0; // seconds on the session timeline
    double sourceOffset = 0;  // seconds into the file at the clip's start
    double duration = 0;      // seconds; the clip ends at timelineStart + duration
    double fadeIn = 0;
    double fadeOut = 0;
    MiniDawFadeShape fadeShape = MiniDawFadeShape::linear;
    bool loop = false;
    double gain = 1;
    /// Absent, or fewer than two points, means no envelope is drawn.
    std::optional<std::vector<EnvelopePoint>> volumeEnvelope;

    double end() const { return timelineStart + duration; }

    /// Sets the shape and, where given, the fade lengths (negative or not-a-number lengths become 0);
    /// then caps both fades at 49 % of the duration.
    void applyFadeShape(MiniDawFadeShape shape, std::optional<double> fadeInSeconds,
                        std::optional<double> fadeOutSeconds);

    /// The drawn envelope as the bounce applies it on top of the fades (levels 0…1), spanning the
    /// whole clip; two unity points when none is drawn.
    std::vector<EnvelopePoint> automationEnvelopePoints() const;
    /// The points the user can drag (levels 0…2); the fade trapezoid when no envelope is drawn.
    std::vector<EnvelopePoint> editableEnvelopeAnchors() const;

    /// Two to four points tracing the fades as straight ramps; fades are capped at 48 % of the duration.
    static std::vector<EnvelopePoint> sparseShapeAnchors(double fadeIn, double fadeOut, double duration);
    /// The fade curves sampled densely (32 steps per fade), for drawing only.
    static std::vector<EnvelopePoint> shapedEnvelope(MiniDawFadeShape shape, double fadeIn, double fadeOut,
                                                     double duration);

    friend bool operator==(const MiniDawClip&, const MiniDawClip&) = default;
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::MiniDawFadeShape> {
    static constexpr std::array<std::pair<qv::MiniDawFadeShape, std::string_view>, 6> items{{
        {qv::MiniDawFadeShape::linear, "Linear"},
        {qv::MiniDawFadeShape::equalPower, "Equal power"},
        {qv::MiniDawFadeShape::easeIn, "Ease in"},
        {qv::MiniDawFadeShape::easeOut, "Ease out"},
        {qv::MiniDawFadeShape::sCurve, "S-curve"},
        {qv::MiniDawFadeShape::exponential, "Exponential"},
    }};
};

namespace qv::json {
class ObjectReader;
/// Fails the decode at `key` when `seconds` is not a time the editor keeps (isMiniDawTime).
void requireMiniDawTime(const ObjectReader& r, std::string_view key, double seconds);
} // namespace qv::json

namespace qv::json {
/// A clip's time: required, and within the range playback and bounce can reach.
struct MiniDawTimeField {
    double decode(const ObjectReader& r, std::string_view key, double) const;
};
} // namespace qv::json

template <> struct qv::json::Fields<qv::MiniDawClip> {
    using T = qv::MiniDawClip;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("filePath", &T::filePath), req("name", &T::name),
                  req("timelineStart", &T::timelineStart, MiniDawTimeField{}),
                  req("sourceOffset", &T::sourceOffset, MiniDawTimeField{}),
                  req("duration", &T::duration, MiniDawTimeField{}), req("fadeIn", &T::fadeIn, MiniDawTimeField{}),
                  req("fadeOut", &T::fadeOut, MiniDawTimeField{}), orDefault("fadeShape", &T::fadeShape),
                  req("loop", &T::loop), req("gain", &T::gain), opt("volumeEnvelope", &T::volumeEnvelope));
};

extern template struct qv::json::FieldCodec<qv::MiniDawClip>;
