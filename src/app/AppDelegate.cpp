#include "app/AppDelegate.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

#include <QApplication>
#include <QDialog>

namespace qv::app {

void AppDelegate::applicationDidBecomeActive() {
    if (AppStore* s = store.data()) s->playback().prefetchCurrentPage();
}

bool AppDelegate::applicationShouldTerminate() {
    // A dialog or panel running modally, and every question waiting over a window, is ended first (hidden
    // if it will not end), so the question stands on its own.
    shell::WindowQuestion::withdrawAll();
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        if (modal->isVisible()) modal->hide();
    }
    if (AppStore* s = store.data()) s->shell().setShown(ShellState::Sheet::showSaveProject, false);
    AppStore* s = store.data();
    return s ? s->files().confirmSaveBeforeQuit() : true;
}

} // namespace qv::app
