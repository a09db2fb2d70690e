#pragma once
// The Audio Editor's transport bar, two rows: play from In, play/stop, loop and stop, the time readout,
// fades, envelope drawing, Import… and the From Board / From Stack menus; then the In and Out chips, the
// bounce length, the zoom focus and the zoom control with Fit. Main thread only.
// Qt first: moc reads the standard headers that the project headers include otherwise.
#include <QWidget>

#include <memory>

#include "audio_editor/MiniDawTransport.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;

namespace qv::audioeditor {

class MiniDawEditorState;
class MarkerChip;
class TimeReadout;

class MiniDawTransportBar final : public QWidget {
    Q_OBJECT
public:
    explicit MiniDawTransportBar(MiniDawEditorState& state, QWidget* parent = nullptr);

    /// The operations shared with the keys, the zoom, the import and the layout (the window sets them).
    MiniDawBarHooks& hooks() { return actions_.hooks; }
    MiniDawTransport& actions() { return actions_; }

    QPushButton* playFromInButton() const { return fromIn_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* loopButton() const { return loop_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* fadesButton() const { return fades_; }
    QCheckBox* drawToggle() const { return draw_; }
    QPushButton* importButton() const { return import_; }
    QToolButton* boardMenuButton() const { return fromBoard_; }
    QToolButton* stackMenuButton() const { return fromStack_; }
    /// The menus, filled afresh each time they are about to show from the show alone. From Board holds a
    /// submenu per board and in it one per page (the level of a show's only board or a board's only page
    /// left out). Whether each entry's file is there is asked on workers: an entry whose file is missing
    /// greys as the answer comes, one found takes the file found.
    QMenu* boardMenu() const;
    QMenu* stackMenu() const;
    /// Answers the menus' last fillings still wait for (tests).
    int checksWaiting() const { return checksWaiting_[0] + checksWaiting_[1]; }
    TimeReadout* timeReadout() const { return readout_; }
    MarkerChip* inChip() const { return inChip_; }
    MarkerChip* outChip() const { return outChip_; }
    QLabel* lengthLabel() const { return length_; }
    QLabel* focusLabel() const { return focus_; }
    QSlider* zoomSlider() const { return zoom_; }
    QLabel* zoomReadout() const { return zoomReadout_; }
    QPushButton* fitButton() const { return fit_; }

    /// The zoom control's steps: hundredths of a pixel per second.
    static constexpr int kZoomSliderScale = 100;

private:
    void refresh();
    /// The entries of one filling of a menu, and their items as the checks leave them.
    struct Filling;
    void fillSourceMenu(QMenu* menu, bool board);
    void fillBoardMenu(QMenu* menu, const std::shared_ptr<Filling>& filling);
    void addSourceAction(QMenu* menu, const std::string& text, const AudioSourceItem& item,
                         const std::shared_ptr<Filling>& filling);
    void checkFilling(const std::shared_ptr<Filling>& filling, bool board);

    MiniDawEditorState& state_;
    MiniDawTransport actions_;
    QPushButton* fromIn_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* loop_ = nullptr;
    QPushButton* stop_ = nullptr;
    TimeReadout* readout_ = nullptr;
    QPushButton* fades_ = nullptr;
    QCheckBox* draw_ = nullptr;
    QPushButton* import_ = nullptr;
    QToolButton* fromBoard_ = nullptr;
    QToolButton* fromStack_ = nullptr;
    MarkerChip* inChip_ = nullptr;
    MarkerChip* outChip_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* focus_ = nullptr;
    QSlider* zoom_ = nullptr;
    QLabel* zoomReadout_ = nullptr;
    QPushButton* fit_ = nullptr;
    bool playingShown_ = false;
    bool loopShown_ = false;
    int fillings_[2] = {}; // per menu (board, stack): answers to an earlier filling are dropped
    int checksWaiting_[2] = {};
};

} // namespace qv::audioeditor
