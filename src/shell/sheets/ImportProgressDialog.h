#pragma once
// The workspace import's progress: a dialog over the main window while the store's import runs (a bar of
// the cues looked at of all the cues, busy while the workspace is read; which cue of how many it is at and
// the file it copies; Cancel), closed when the import ends. It is not modal and does not take the
// keyboard when it appears: the board stays live behind it (pad keys fire, Escape and the transport stop
// the sound). Cancel, Escape in the dialog and closing it cancel the import.
//
// Threads: main thread.
#include <QDialog>
#include <QString>

#include "platform/core/TaskControl.h"

class QCloseEvent;
class QLabel;
class QProgressBar;

namespace qv {

class WorkspaceImport;

class ImportProgressDialog final : public QDialog {
    Q_OBJECT
public:
    /// Follows `files`' import flag: shown over `window` while it is on.
    ImportProgressDialog(WorkspaceImport& import, QWidget* window);

    /// Cancels the running import (Escape, Cancel).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

    /// "Reading the workspace…" before the cues are counted; "Cue 12 of 340", with " · copying “kick.wav”"
    /// while a file is copied.
    static QString progressText(const TaskProgress& progress);

private:
    static constexpr int kNoteWidth = 340;

    void sync();
    void showProgress();

    WorkspaceImport& import_;
    QProgressBar* bar_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace qv
