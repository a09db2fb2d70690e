/*
 * Mirrors two progress records held by the stores and keeps no copy state of its own. Each
 * progress or sheet change runs sync(), which picks the record to show or hides the dialog.
 * Cancelling goes the other way: it only asks the store to stop, and the dialog disappears once a
 * later sync() finds nothing active.
 */
#include "shell/sheets/CopyProgressDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/files/ProjectSave.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

// A progress bar's range is an int: bytes are shown in thousandths of the whole.
constexpr int kSteps = 1000;

} // namespace

CopyProgressDialog::CopyProgressDialog(MediaOps& media, ProjectSave& project, const ShellState& shell, QWidget* window)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), media_(media), project_(project),
      shell_(shell) {
    setObjectName(QStringLiteral("copyProgress"));
    setWindowTitle(QStringLiteral("Copying Media"));
    // The main window keeps the keyboard and the mouse: the show goes on while the copy runs.
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(420);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    label_ = ShellStyle::label(QString(), QVFonts::system(12, QFont::DemiBold), QVChrome::text, this);
    label_->setWordWrap(true);
    column->addWidget(label_);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    column->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so Enter could otherwise press Cancel and stop
    // the copy.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &CopyProgressDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // The sheet state matters too, because opening or closing Media Sync changes whether a
    // collection is shown here.
    connect(&media_, &MediaOps::libraryCopyProgressChanged, this, &CopyProgressDialog::sync);
    connect(&project_, &ProjectSave::collectProgressChanged, this, &CopyProgressDialog::sync);
    connect(&shell_, &ShellState::shownChanged, this, &CopyProgressDialog::sync);
    // A copy may already be running when the dialog is made.
    sync();
}

bool CopyProgressDialog::showsCollect() const {
    return !media_.libraryCopyProgress().active && project_.collectProgress().active &&
           !shell_.isShown(ShellState::Sheet::showMissingMedia);
}

// The library copy comes first when both run. The bar's value is worked out in doubles, as
// whole-number division would give 0 until the end: 3 of 8 bytes gives 375 of 1000 steps.
void CopyProgressDialog::sync() {
    const TaskProgress& copy = media_.libraryCopyProgress();
    const TaskProgress* shown = copy.active ? &copy : showsCollect() ? &project_.collectProgress() : nullptr;
    if (!shown) {
        hide();
        return;
    }
    label_->setText(QString::fromStdString(shown->label));
    // Before its size is known the bar stays empty: the style's busy bar reads as finished.
    bar_->setValue(shown->total > 0 ? int(double(shown->done) / double(shown->total) * kSteps) : 0);
    // Sized and raised only on going from hidden to shown, so that progress updates do not keep
    // lifting it over other windows.
    if (!isVisible()) {
        adjustSize();
        show();
        raise();
    }
}

// Tests in the same order as sync(), so that the copy stopped is the one on show. With neither
// shown it does nothing.
void CopyProgressDialog::cancel() {
    if (media_.libraryCopyProgress().active)
        media_.cancelLibraryCopy();
    else if (showsCollect())
        project_.cancelCollect();
}

void CopyProgressDialog::reject() {
    // The store's progress going off hides the dialog.
    cancel();
}

// The base handler calls reject() while the dialog is visible, so cancel() may run twice; it
// checks again what is active each time.
void CopyProgressDialog::closeEvent(QCloseEvent* event) {
    cancel();
    QDialog::closeEvent(event);
}

} // namespace qv
