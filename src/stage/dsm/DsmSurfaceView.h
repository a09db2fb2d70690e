#pragma once
// The stage display's picture as a widget: builds the scene from the store and the live stage values and
// draws it. Used as the whole content of the stage window, and scaled down as the stage editor's preview.
// It owns nothing of the show; its one state is the phase of the message flash.
#include <QTime>
#include <QWidget>

#include <functional>

#include "stage/dsm/DsmScene.h"
#include "stage/dsm/DsmSceneInput.h"
#include "stage/dsm/DsmScenePainter.h"
#include "stage/glyphs/KeptMarks.h"
#include "store/core/EngineFwd.h"

namespace qv {

class Clocks;
class CueStacks;
class FilePictures;
class Playback;
class ShellState;
class ShowDocument;
class ViewPrefs;
class ViewServices;

/// The store groups the stage display reads, and those whose changes alter its texts.
struct DsmSurfaceSources {
    const ShowDocument& document;
    const Clocks& clocks;
    const Playback& playback;
    const CueStacks& stacks;
    const ViewPrefs& view;
    ViewServices& services;
    /// Where the idle image comes from (its store's pictures) and where what did not come is said.
    ShellState& shell;

    /// The groups of a composition root's store (the facade is only named where it is held).
    template <class Store> static DsmSurfaceSources of(Store& store) {
        return {store.document(), store.clocks(), store.playback(), store.stacks(), store.view(), store, store.shell()};
    }
};

class DsmSurfaceView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPulseInterval = 0.5;
    static constexpr double kTimeOfDayInterval = 1.0;

    explicit DsmSurfaceView(DsmSurfaceSources sources, bool preview = false, QWidget* parent = nullptr);
    ~DsmSurfaceView() override;

    /// Where the live stage values come from (the stage host state); until set, none are on. Call
    /// refresh() after they change.
    void setLiveSource(std::function<DsmLiveValues()> source);
    /// Where the stage video's picture comes from while a video owns the display (the live stage only);
    /// called at each paint. Call refresh() when it changes.
    void setVideoSource(std::function<DsmVideoPicture()> source);
    /// The editor's unsent message, shown in preview in place of the live one when not blank.
    void setPreviewDraft(const QString& draft);
    /// Draws the stage laid out at size ÷ scale, shrunk to fit (the editor's preview uses 0.7). Until set,
    /// the scale follows the view's size: the design canvas fitted into it.
    void setScale(double scale);
    /// The scale the stage is drawn at now.
    double shownScale() const;
    /// The clock of the time of day (tests).
    void setTimeOfDaySource(std::function<QTime()> now);
    /// Redraws with the current store and live values.
    void refresh();

    bool preview() const { return preview_; }
    bool messagePulse() const { return messagePulse_; }
    /// What the view draws now, and the scene it makes of it at its size.
    DsmSceneInput sceneInput();
    DsmScene scene();
    /// The pictures its paints keep (tests).
    const KeptMarks& keptMarks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pulse();

    DsmSurfaceSources sources_;
    bool preview_;
    double scale_ = 0; // 0: fitted to the view's size
    QString previewDraft_;
    bool messagePulse_ = false;
    std::function<DsmLiveValues()> live_;
    std::function<DsmVideoPicture()> video_;
    std::function<QTime()> now_;
    FilePictures& pictures_;
    KeptMarks marks_;
    engine::WorkItemPtr pulseTimer_;
    engine::WorkItemPtr timeOfDayTimer_;
};

} // namespace qv
