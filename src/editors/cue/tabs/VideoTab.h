#pragma once
// The Cue Editor's "Video" page: on which surface the pad plays as a video cue (a named surface, the
// default one or the downstage monitor), full screen or not, fit, end action, loop, opacity and fade-in,
// plus "Mark pad as Video cue" and "Push DSM now". It edits the working copy only; the settings count from
// the pad's next fire. The sheet frames it in its "Video surface" box. Main thread only.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/SoundButton.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;

namespace qv {

class BoundSlider;
class CueEditorModel;
class StageOutputs;
class TabStepper;
struct VideoSurface;

/// One entry of the "Surface" picker: its title and the surface name it stores ("" stores none).
struct VideoSurfaceEntry {
    QString title;
    std::string value;
    friend bool operator==(const VideoSurfaceEntry&, const VideoSurfaceEntry&) = default;
};
/// "Default", "DSM (downstage)", then every surface in list order except one named exactly "DSM".
std::vector<VideoSurfaceEntry> videoSurfaceEntries(const std::vector<VideoSurface>& surfaces);
/// The entry showing the pad's surface, or -1 when the pad names a surface that is not listed.
int videoSurfaceIndex(const std::vector<VideoSurfaceEntry>& entries, const std::optional<std::string>& surface);
/// "Fullscreen on fire" counts (and can be changed) unless the pad plays on the downstage monitor.
bool videoFullscreenApplies(const SoundButton& pad);
/// Changes the pad's video options, starting from the defaults when it has none; opacity is held within
/// 0…1 and the fade-in within 0…8 s.
void editVideoOptions(SoundButton& pad, const std::function<void(VideoCueOptions&)>& change);

class VideoTab : public QWidget {
    Q_OBJECT
public:
    /// `stage`: the stage-output windows "Push DSM now" opens the downstage monitor in; none: the button
    /// does nothing.
    VideoTab(CueEditorModel& model, std::shared_ptr<StageOutputs> stage, QWidget* parent = nullptr);

    /// Shows the working copy and the video engine's surfaces quietly (also on every change of the model
    /// and each time the page comes on screen).
    void refresh();

    QComboBox* surfacePicker() const { return surface_; }
    QCheckBox* fullscreen() const { return fullscreen_; }
    QComboBox* fitPicker() const { return fit_; }
    QComboBox* endPicker() const { return end_; }
    QCheckBox* loop() const { return loop_; }
    BoundSlider* opacitySlider() const { return opacity_; }
    QString opacityText() const;
    TabStepper* fadeIn() const { return fadeIn_; }
    QAbstractButton* markVideoButton() const { return markVideo_; }
    QAbstractButton* pushDsmButton() const { return pushDsm_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshSurfaces();
    void options(const std::function<void(VideoCueOptions&)>& change);

    CueEditorModel& model_;
    std::shared_ptr<StageOutputs> stage_;
    std::vector<VideoSurfaceEntry> entries_;
    QComboBox* surface_ = nullptr;
    QCheckBox* fullscreen_ = nullptr;
    QComboBox* fit_ = nullptr;
    QComboBox* end_ = nullptr;
    QCheckBox* loop_ = nullptr;
    BoundSlider* opacity_ = nullptr;
    QLabel* opacityText_ = nullptr;
    TabStepper* fadeIn_ = nullptr;
    QAbstractButton* markVideo_ = nullptr;
    QAbstractButton* pushDsm_ = nullptr;
};

} // namespace qv
