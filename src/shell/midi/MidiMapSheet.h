#pragma once
// The "MIDI Map" sheet: every pad a note or controller triggers and every command bound to MIDI, each a
// row with Re-learn and Clear or Remove; the global learn mode's button, the "Learn command…" menu and
// Done (the sheet's Return). It keeps no copy of the mappings: rows follow the store's lists, matched by
// pad or binding id, and light while the store's flash ids name them. The cue rows are a list model drawn
// by a delegate (a show may map thousands of pads); the few command rows are widgets.
#include <QWidget>

#include <optional>
#include <vector>

#include "model/MidiBinding.h"
#include "platform/core/Uuid.h"

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class CueStacks;
class ElidedLabel;
class MidiCueListModel;
class MidiCueRowDelegate;
class Playback;
class QVButton;
class ShellState;
class ShowDocument;
class ShowEditing;

class MidiMapSheet : public QWidget {
    Q_OBJECT
public:
    MidiMapSheet(Playback& playback, ShowDocument& document, ShowEditing& editing, CueStacks& stacks, ShellState& shell,
                 QWidget* parent = nullptr);

    /// One command row.
    class Row : public QWidget {
    public:
        explicit Row(QWidget* parent);
        Uuid id;
        ElidedLabel* title;
        ElidedLabel* detail;
        /// The command's output note; hidden on pad rows and where nothing is sent.
        QLabel* feedback;
        QPushButton* relearn;
        /// "Clear" on pad rows, "Remove" on command rows.
        QPushButton* remove;
        bool highlighted() const { return highlighted_; }
        void setHighlighted(bool on);

    protected:
        void paintEvent(QPaintEvent*) override;

    private:
        bool highlighted_ = false;
    };

    /// The cue rows in list order, and where a row's Re-learn or Clear button is in the list's viewport.
    QListView* padList() const { return padList_; }
    MidiCueListModel& padModel() const { return *padModel_; }
    QRect padButtonRect(int row, bool clear) const;
    /// The command rows in list order.
    const std::vector<Row*>& commandRows() const { return commandRows_; }
    QVButton* learnButton() const { return learn_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* learnCommandButton() const { return learnCommand_; }
    /// The "Learn command…" menu: one entry per command, each arming a learn for it.
    QMenu* learnCommandMenu(QWidget* parent);
    QLabel* emptyCueText() const { return emptyCues_; }
    QLabel* emptyCommandText() const { return emptyCommands_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLearnButton();
    void refreshLists();
    void refreshHighlights();
    /// The cue list as tall as its rows: the sheet's one scroll area scrolls it with the commands.
    void fitPadList();
    Row* commandRow(const Uuid& id);
    /// The command of the binding with `id` in the show, if it is still there.
    std::optional<MidiCommand> commandOf(const Uuid& id) const;
    /// Puts `rows` into `column` in their order; rows of `old` not among them go.
    static void placeRows(QVBoxLayout* column, const std::vector<Row*>& rows, const std::vector<Row*>& old);

    Playback& playback_;
    ShowDocument& document_;
    ShowEditing& editing_;
    CueStacks& stacks_;
    ShellState& shell_;
    QVButton* learn_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* learnCommand_ = nullptr;
    QLabel* emptyCues_ = nullptr;
    QLabel* emptyCommands_ = nullptr;
    QListView* padList_ = nullptr;
    MidiCueListModel* padModel_ = nullptr;
    MidiCueRowDelegate* padDelegate_ = nullptr;
    QWidget* commandList_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<Row*> commandRows_;
};

} // namespace qv
