#pragma once
// One clip on a lane of the Audio Editor's timeline: its background, waveform, name, fades, crossfade
// marks, volume line and the part of the time selection on it, with the gesture layer over it that turns
// the mouse into the callbacks. The block edits nothing itself; the lane fills its inputs and callbacks.
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/views/ClipCallbacks.h"
#include "model/MiniDawClip.h"
#include "model/MiniDawClipEdit.h"
#include "model/MiniDawCrossfade.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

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
    bool envelopeInteractive = false;
    bool showVolumeAutomation = false;
    /// The length of a source file in seconds (infinity when unknown).
    std::function<double(const std::string& path)> sourceDuration;
};

class MiniDawClipBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTrimInset = 0;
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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MiniDawEditorState& state_;
    ClipBlockInputs in_;
    ClipCallbacks cb_;
};

} // namespace qv::audioeditor
