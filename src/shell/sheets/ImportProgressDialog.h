#pragma once
// The workspace import's progress: a modal dialog over the main window while the store's import runs (a
// busy bar and a short text), closed when the import ends. It offers no way out: the importer cannot be
// stopped halfway, and the show must not change under it.
//
// Threads: main thread.
#include <QDialog>

class QCloseEvent;

namespace qv {

class ShowFiles;

class ImportProgressDialog final : public QDialog {
    Q_OBJECT
public:
    /// Follows `files`' import flag: shown application-modal over `window` while it is on.
    ImportProgressDialog(ShowFiles& files, QWidget* window);

    /// Escape does nothing while the import runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sync();

    ShowFiles& files_;
};

} // namespace qv
