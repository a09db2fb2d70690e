#pragma once
// The small drawings of the Audio Editor's clips and fade prompt: a clip's volume line, the shade of one
// fade following its shape, and a preview of a fade shape. Painters only; the clip block and the fade
// prompt call them from their own paint events. Curves come from the clip model's envelope functions.
#include "model/EnvelopePoint.h"
#include "model/audio_editor/MiniDawClip.h"

#include <QPainterPath>

#include <vector>

class QPainter;
class QRectF;

namespace qv::audioeditor {

/// One fade of a clip `length` seconds long drawn over w × h: its gain curve in `steps` segments, and the
/// area above it shaded down to the bottom edge.
struct FadeShadePaths {
    QPainterPath curve;
    QPainterPath shade;
};
FadeShadePaths fadeShadePaths(MiniDawFadeShape shape, bool isIn, double seconds, double length, double w, double h,
                              int steps);

/// The volume line's height for a gain: silence at the bottom, unity at 16 % from the top, +6 dB (and
/// more) at the top, dB-scaled above unity.
double envelopeY(double gain, double height);

struct ClipEnvelopeOverlay {
    std::vector<EnvelopePoint> curvePoints; // sorted by time, seconds from the clip start
    std::vector<EnvelopePoint> anchorPoints;
    double duration = 0;
    bool showPoints = false;
    bool showUnityGuide = false;
    double pointR = 7;

    void paint(QPainter& p, const QRectF& area) const;
};

struct ShapedFadeShade {
    MiniDawFadeShape shape = MiniDawFadeShape::linear;
    bool isIn = true;
    double fadeSeconds = 0;
    double duration = 0;
    bool isSelected = false;

    /// Over the whole clip's area; nothing for a clip of 10 ms or a fade of 1 ms.
    void paint(QPainter& p, const QRectF& area) const;
};

struct FadeShapePreview {
    MiniDawFadeShape shape = MiniDawFadeShape::linear;
    double fadeIn = 0;
    double fadeOut = 0;

    /// The clip length the preview shows: the two fades and half a second, at least 2 s.
    double previewLength() const;
    void paint(QPainter& p, const QRectF& area) const;
    /// The fade prompt's small icon of a shape: 0.35 s fades on a 2 s clip, 2 px in from the sides.
    static void paintMiniIcon(QPainter& p, const QRectF& area, MiniDawFadeShape shape);
};

} // namespace qv::audioeditor
