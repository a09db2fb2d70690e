#pragma once
// The Audio Editor's header bar: the title and the mix name, the editor's one-line status, undo,
// history and close. Main thread only.
// Qt first: moc reads the standard headers that the project headers include otherwise.
#include <QWidget>

#include "audio_editor/MiniDawTransport.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class ElidedLabel;
}

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawHeaderBar final : public QWidget {
    Q_OBJECT
public:
    explicit MiniDawHeaderBar(MiniDawEditorState& state, QWidget* parent = nullptr);

    QLineEdit* mixNameField() const { return name_; }
    ElidedLabel* statusLabel() const { return status_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* historyButton() const { return history_; }
    QPushButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshUndo();

    MiniDawEditorState& state_;
    MiniDawTransport actions_;
    QLineEdit* name_ = nullptr;
    ElidedLabel* status_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* history_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace qv::audioeditor
