#pragma once
// The workspace import's progress: a dialog over the main window while the store's import runs (a busy
// bar, a short text and Cancel), closed when the import ends. It is not modal and does not take the
// keyboard when it appears: the board stays live behind it (pad keys fire, Escape and the transport stop
// the sound). Cancel, Escape in the dialog and closing it cancel the import.
//
// Threads: main thread.
#include <QDialog>

class QCloseEvent;

namespace qv {

class ShowFiles;

class ImportProgressDialog final : public QDialog {
    Q_OBJECT
public:
    /// Follows `files`' import flag: shown over `window` while it is on.
    ImportProgressDialog(ShowFiles& files, QWidget* window);

    /// Cancels the running import (Escape, Cancel).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sync();

    ShowFiles& files_;
};

} // namespace qv
