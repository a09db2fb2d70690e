/*
 * Keeps a sheet dialog and the store's showSetup flag in step in both directions. A change of the
 * flag runs follow(), which shows or hides the window, and the dialog's finished signal lowers the
 * flag again.
 */
#include "app/SettingsStandIn.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "store/AppStore.h"

namespace qv::app {

SettingsStandIn::SettingsStandIn(AppStore& store, QWidget* parent) : QDialog(parent, Qt::Sheet), store_(store) {
    setWindowTitle(tr("Quorvales \u00b7 Settings"));
    resize(kSize);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Settings"), this);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    heading->setFont(font);
    auto* note = new QLabel(tr("The settings panes are not part of this version yet. Show options, the audio patch "
                               "and the interface preferences keep their stored values."),
                            this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The Close button, Escape and the title bar all end in reject() and so in finished. Without
    // this the flag would stay raised with the window gone.
    connect(this, &QDialog::finished, this, [this] { store_.setShown(AppStore::Sheet::showSetup, false); });
    connect(&store, &AppStore::shownChanged, this, [this](AppStore::Sheet sheet) {
        if (sheet == AppStore::Sheet::showSetup) follow();
    });
    // The flag may already be raised when the dialog is built, and no signal would tell of that.
    follow();
}

void SettingsStandIn::follow() {
    const bool wanted = store_.isShown(AppStore::Sheet::showSetup);
    // The visibility checks make repeated calls harmless: lowering the flag after a close finds
    // the dialog already hidden.
    if (wanted && !isVisible()) {
        show();
        raise();
        activateWindow();
    } else if (!wanted && isVisible()) {
        hide();
    }
}

} // namespace qv::app
