#pragma once
// The media copies' progress: a dialog over the main window while a file is copied into the library for a
// pad, or a save's media are collected into the project (the Media Sync sheet shows its own collection),
// with the file, how far it is and Cancel. It is not modal and does not take the keyboard when it appears:
// the board stays live behind it. Cancel, Escape in the dialog and closing it cancel the copy.
//
// Threads: main thread.
#include <QDialog>

class QCloseEvent;
class QLabel;
class QProgressBar;

namespace qv {

class MediaOps;
class ShellState;
class ProjectSave;

class CopyProgressDialog final : public QDialog {
    Q_OBJECT
public:
    CopyProgressDialog(MediaOps& media, ProjectSave& project, const ShellState& shell, QWidget* window);

    /// Cancels the copy shown (Escape, Cancel).
    void reject() override;
    /// The line that says what is copied and how far it is.
    const QLabel* progressLabel() const { return label_; }
    const QProgressBar* progressBar() const { return bar_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sync();
    /// True when the collection is what shows (the library copy is not running and Media Sync is shut).
    bool showsCollect() const;
    void cancel();

    MediaOps& media_;
    ProjectSave& project_;
    const ShellState& shell_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

} // namespace qv
