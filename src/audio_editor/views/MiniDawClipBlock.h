#pragma once
// One clip on a lane of the Audio Editor's timeline: its background, waveform, name, fades, crossfade
// marks, volume line and the part of the time selection on it, with the gesture layer over it that turns
// the mouse into the callbacks. The block edits nothing itself; the lane fills its inputs and callbacks,
// places and stacks it.
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/views/ClipCallbacks.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawClipEdit.h"
#include "model/audio_editor/MiniDawCrossfade.h"

#include <QBrush>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace qv::audioeditor {

/// What the lane tells a block about its clip.
struct ClipBlockInputs {
    MiniDawClip clip;
    int trackIndex = 0;
    double laneHeight = 100;
    double pixelsPerSecond = 100;
    bool selected = false;
    /// Only when the selection concerns this clip; its two ends are drawn, its scope is not read.
    std::optional<MiniDawEditSelection> editSelection;
    std::optional<ClipCrossfadeRole> crossfade;
    std::optional<MiniDawFadeSide> selectedFadeSide;
    bool showVolumeAutomation = false;
};

/// The opacity of a crossfaded clip's body along its width, following the clip's own shaped fade gain,
/// so the picture fades where the audio does (never below 0.04).
struct CrossfadeGainMask {
    double fadeIn = 0;
    double fadeOut = 0;
    double duration = 0;
    MiniDawFadeShape shape = MiniDawFadeShape::linear;

    /// One opacity per strip: one strip per point of `width`, at least 32; none for a width or height of
    /// 1 px or less.
    std::vector<double> stripOpacities(double width, double height) const;
    /// The same as a horizontal opacity brush over `width`.
    QBrush brush(double width, double height) const;
};

/// The mark of a crossfade on its incoming clip: both gain curves over the overlap, shaded beneath.
struct CrossfadeXOverlay {
    MiniDawFadeShape shape = MiniDawFadeShape::linear;
    bool isSelected = false;
    double regionStart = 0; // timeline seconds of the overlap
    double regionEnd = 0;
    double outFadeStartAbs = 0;
    double outFadeEndAbs = 0;
    double inFadeStartAbs = 0;
    double inFadeEndAbs = 0;

    /// The outgoing and incoming gains at timeline time t.
    double outgoingGain(double t) const;
    double incomingGain(double t) const;
    void paint(QPainter& p, const QRectF& area) const;
};

class ClipToolView;
class MiniDawWaveThumb;

class MiniDawClipBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFadeCorner = 16;
    static constexpr double kFadeEdgeHit = 7;

    MiniDawClipBlock(MiniDawEditorState& state, QWidget* parent = nullptr);

    /// Takes new inputs and callbacks; resizes to the block's width and height and redraws.
    void setInputs(const ClipBlockInputs& inputs, const ClipCallbacks& callbacks);
    const ClipBlockInputs& inputs() const { return in_; }
    const ClipCallbacks& callbacks() const { return cb_; }

    /// max(duration × pps, 40) and max(laneHeight − 6, 32).
    static double blockWidth(const ClipBlockInputs& in);
    static double blockHeight(const ClipBlockInputs& in);
    /// Where the lane stacks the block: the selected clip over all, else later starts over earlier ones.
    static double stackOrder(const ClipBlockInputs& in);
    /// The waveform's layout width: the block's width rounded to steps of 200 points.
    static double thumbLayoutWidth(double blockWidth);

    /// The gesture layer over the block and the waveform under it.
    ClipToolView* toolView() const { return tool_; }
    MiniDawWaveThumb* waveThumb() const { return thumb_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintOverlay(QPainter& p) const;
    void paintTitle(QPainter& p) const;
    void paintBackground(QPainter& p) const;
    void layoutLayers();
    void applyMask();

    MiniDawEditorState& state_;
    ClipBlockInputs in_;
    ClipCallbacks cb_;
    QWidget* body_ = nullptr;
    MiniDawWaveThumb* thumb_ = nullptr;
    QWidget* title_ = nullptr;
    QWidget* overlay_ = nullptr;
    ClipToolView* tool_ = nullptr;
};

} // namespace qv::audioeditor
