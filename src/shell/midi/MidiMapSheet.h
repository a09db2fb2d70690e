#pragma once
// The "MIDI Map" sheet: every pad a note or controller triggers and every command bound to MIDI, each a
// row with Re-learn and Clear or Remove; the global learn mode's button, the "Learn command…" menu and
// Done (the sheet's Return). It keeps no copy of the mappings: rows follow the store's lists, matched by
// pad or binding id, and light while the store's flash ids name them.
#include <QWidget>

#include <optional>
#include <vector>

#include "model/MidiBinding.h"
#include "platform/core/Uuid.h"

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class CueStacks;
class ElidedLabel;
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

    /// One pad or command row.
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

    /// The rows in list order.
    const std::vector<Row*>& padRows() const { return padRows_; }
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

private:
    void refreshLearnButton();
    void refreshLists();
    void refreshHighlights();
    Row* padRow(const Uuid& id);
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
    QWidget* padList_ = nullptr;
    QWidget* commandList_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<Row*> padRows_;
    std::vector<Row*> commandRows_;
};

} // namespace qv
