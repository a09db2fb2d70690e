#pragma once
// The bar along the bottom of the main window: Stop, Pause/Resume, the menu that brings back a hidden
// Stop or Pause, the six mode chips, the output-device pickers, the "Unsaved" badge with the status line
// and the show's sound summary. Every element has its own view-chrome flag; every look is read from the
// store and every click runs a store operation.
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/MidiBinding.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/PresenceBadge.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;

namespace qv {

class AudioPatch;
class CueStacks;
class Playback;
class QVButton;
class ShellState;
class ShowDocument;
class ViewPrefs;
class ViewServices;

class TransportDock : public QWidget {
    Q_OBJECT
public:
    TransportDock(Playback& playback, CueStacks& stacks, ViewPrefs& view, ShellState& shell,
                  const ShowDocument& document, AudioPatch& patch, ViewServices& services, QWidget* parent = nullptr);

    enum class Chip { multi, quantize, instant, midiLearn, midiMap, monitor };

    QVButton* stopButton() const { return stop_; }
    QVButton* pauseButton() const { return pause_; }
    /// The "ellipsis.circle" button of the Stop/Pause visibility menu.
    QVButton* visibilityButton() const { return visibility_; }
    QVButton* chip(Chip c) const { return chips_[int(c)]; }
    QComboBox* broadcastPicker() const { return broadcastPick_; }
    QComboBox* monitorPicker() const { return monitorPick_; }
    PresenceBadge* unsavedBadge() const { return unsaved_; }
    /// The status message, cut with "…" where the dock is short of room; its tooltip is the whole text.
    ElidedLabel* statusLabel() const { return status_; }
    ElidedLabel* standingLabel() const { return standing_; }
    QLabel* summaryLabel() const { return summary_; }
    /// The "Broadcast" and "Monitor" captions before the pickers, shown where the dock has room.
    QLabel* pickerCaption(bool monitor) const { return monitor ? monitorCaption_ : broadcastCaption_; }
    /// The "settling" words beside the pickers.
    QLabel* settlingLabel(bool monitor) const { return monitor ? monitorSettling_ : broadcastSettling_; }

    // The menus, built afresh on each call (the caller owns them).
    QMenu* stopMenu(QWidget* parent = nullptr);
    QMenu* pauseMenu(QWidget* parent = nullptr);
    QMenu* visibilityMenu(QWidget* parent = nullptr);
    QMenu* quantizeMenu(QWidget* parent = nullptr);

    /// "1 Bar", "1/2 Note" …
    static std::string gridLabel(int grid);
    /// "12 sounds · 03:05"
    static std::string soundSummary(long long count, double seconds);

    /// The dock's own actions, as its buttons run them.
    void stop();
    void pause();
    void clickChip(Chip c);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void refresh();
    void refreshDevices();
    /// Gives the status line a sentence's room, the other pieces of the row giving way in turn.
    void fitRow();
    void fitPieces();
    /// What the fitting reads and does not set itself: the width, which pieces are shown and the sizes
    /// they ask for. The same reading fits the same way, so the row is fitted again only when it differs.
    std::vector<int> fitReading() const;
    /// The badge, the warning, the status line and the summary: beside the controls, or on a line of
    /// their own under them.
    void placeStatus(bool ownRow);
    void setDockButtonShown(bool stop, bool shown);
    /// The context menu of Stop or Pause: its learn items, the two button toggles, the settings item.
    QMenu* buttonMenu(std::initializer_list<std::pair<const char*, MidiCommand>> learns, QWidget* parent);

    Playback& playback_;
    CueStacks& stacks_;
    ViewPrefs& view_;
    ShellState& shell_;
    const ShowDocument& document_;
    AudioPatch& patch_;
    ViewServices& services_;
    QHBoxLayout* row_ = nullptr;
    QHBoxLayout* statusRow_ = nullptr;
    bool statusOwnRow_ = false;
    bool fitting_ = false;
    std::optional<std::vector<int>> fitted_;
    QVButton* stop_ = nullptr;
    QVButton* pause_ = nullptr;
    QVButton* visibility_ = nullptr;
    QVButton* chips_[6] = {};
    QWidget* devices_ = nullptr;
    QComboBox* broadcastPick_ = nullptr;
    QComboBox* monitorPick_ = nullptr;
    QLabel* broadcastCaption_ = nullptr;
    QLabel* monitorCaption_ = nullptr;
    QLabel* broadcastSettling_ = nullptr;
    QLabel* monitorSettling_ = nullptr;
    PresenceBadge* unsaved_ = nullptr;
    ElidedLabel* status_ = nullptr;
    ElidedLabel* standing_ = nullptr; // a warning that holds while it is true
    QLabel* summary_ = nullptr;
};

} // namespace qv
