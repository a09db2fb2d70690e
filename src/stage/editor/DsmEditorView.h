#pragma once
// The stage display editor's window content ("Quorvales · Edit DSM"): on the left a scrolling column of
// the five cards (cue light, stage message, layout, type, clock), on the right the stage as the talent
// sees it, shrunk to 0.7 with the unsent message in it, and the buttons that push the stage display,
// identify its screen and black it out. The body is 1080 × 720 in any window that holds it; in a
// smaller one (a smaller screen) it takes the window's size, the cards scroll and the preview shrinks
// below 0.7 so the whole stage stays in sight.
//
// The stage windows' controller builds it once and keeps it; building it loads nothing. Each time it is
// shown it takes the message on stage as its draft and reads the saved layouts again. Everything it
// changes goes to the store or to the stage's live state; what it remembers itself is the editor state.
//
// Threads: main thread.
#include <QSize>
#include <QWidget>

#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"

class QAbstractButton;
class QScrollArea;

namespace qv {

class DsmSurfaceView;

class DsmEditorView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kBodySize{1080, 720};
    static constexpr int kControlColumnWidth = 360;
    /// The stage as the stage window first shows it, and the share of it the preview takes.
    static constexpr QSize kStageSize{960, 540};
    static constexpr double kPreviewScale = 0.7;
    static constexpr QSize kPreviewSize{672, 378};
    /// The least the body gives way to: the cards and a preview of half the stage.
    static constexpr QSize kLeastBodySize{880, 480};

    DsmEditorView(AppStore& store, DsmHostState& host, SurfacePushController& outputs, QWidget* parent = nullptr);
    ~DsmEditorView() override;

    DsmEditorState& state() { return state_; }
    DsmSurfaceView* preview() const { return preview_; }
    QAbstractButton* pushButton() const { return push_; }
    QAbstractButton* identifyButton() const { return identify_; }
    QAbstractButton* blackoutButton() const { return blackout_; }
    QScrollArea* controlColumn() const { return controls_; }

    /// What the editor does each time it is shown: the message on stage becomes the draft, and the
    /// saved layouts are read again from the settings.
    void appear();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildControlColumn(QWidget* parent);
    QWidget* buildPreviewColumn(QWidget* parent);
    /// The preview at 0.7 of the stage where the body has the room, else as large as its column allows.
    void fitPreview();
    /// The push and blackout labels, from the stage window and the host as they are now.
    void refreshLabels();

    AppStore& store_;
    DsmHostState& host_;
    SurfacePushController& outputs_;
    DsmEditorState state_;
    DsmEditorContext context_;
    QWidget* body_ = nullptr;
    QScrollArea* controls_ = nullptr;
    DsmSurfaceView* preview_ = nullptr;
    QWidget* previewOutline_ = nullptr;
    QAbstractButton* push_ = nullptr;
    QAbstractButton* identify_ = nullptr;
    QAbstractButton* blackout_ = nullptr;
};

} // namespace qv
