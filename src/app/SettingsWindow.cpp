/*
 * Gives a top-level window the shell's style, fills it edge to edge with the widget the hub
 * factory builds, and passes an Escape that reaches the window on to that widget.
 */
#include "app/SettingsWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "shell/PlaceholderPanel.h"
#include "shell/theme/ShellStyle.h"
#include "store/AppStore.h"

namespace qv::app {

SettingsWindow::SettingsWindow(AppStore& store, const ShellParts::Factory& hub, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName("SettingsWindow");
    setWindowTitle(tr("Quorvales \u00b7 Settings"));
    ShellStyle::applyTo(this);
    resize(kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = hub ? hub(store, this)
                   : new PlaceholderPanel(tr("Settings"), tr("the settings hub is not part of this build"), this);
    layout->addWidget(content_);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // Content that holds the focus itself has already had the event before it came up to the
    // window, so it is not sent there again.
    if (event->key() == Qt::Key_Escape && content_ && content_ != focusWidget()) {
        QCoreApplication::sendEvent(content_, event);
        if (event->isAccepted()) return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qv::app
