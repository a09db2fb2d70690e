#pragma once
// The "History" sheet: the show's document history as a list, like a DAW's history window. A click on a
// row moves the show to the state right after that row's edit; the header offers Undo, Redo, Clear and
// Done.
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace qv {

class ShellState;
class ShowDocument;
class UndoHistoryModel;

class UndoHistoryPanel : public QWidget {
    Q_OBJECT
public:
    UndoHistoryPanel(ShowDocument& document, ShellState& shell, QWidget* parent = nullptr);

    /// "3 steps · up to 50 · click a row to jump".
    static QString subtitle(long long depth, long long capacity);
    /// The footer's keys in the desktop's notation.
    static const char* kFooter;

    QListView* list() const { return list_; }
    UndoHistoryModel* model() const { return model_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* redoButton() const { return redo_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* doneButton() const { return done_; }
    /// True while the empty state shows instead of the list.
    bool showsEmptyState() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    ShowDocument& document_;
    ShellState& shell_;
    UndoHistoryModel* model_;
    QLabel* subtitle_;
    QPushButton* undo_;
    QPushButton* redo_;
    QPushButton* clear_;
    QPushButton* done_;
    QStackedWidget* body_;
    QListView* list_;
    QWidget* empty_;
};

} // namespace qv
