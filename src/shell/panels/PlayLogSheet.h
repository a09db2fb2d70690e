#pragma once
// The "Play Log" sheet: the pads fired in the show, newest first, with the time of the fire, the board
// letter and page, the title and the length; "Clear" empties the log, "Done" closes the sheet.
#include <QWidget>

class QListView;
class QPushButton;

namespace qv {

class ShellState;
class ShowDocument;
class PlayLogModel;

class PlayLogSheet : public QWidget {
    Q_OBJECT
public:
    PlayLogSheet(ShowDocument& document, ShellState& shell, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    PlayLogModel* model() const { return model_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* doneButton() const { return done_; }

private:
    ShowDocument& document_;
    ShellState& shell_;
    PlayLogModel* model_;
    QListView* list_;
    QPushButton* clear_;
    QPushButton* done_;
};

} // namespace qv
