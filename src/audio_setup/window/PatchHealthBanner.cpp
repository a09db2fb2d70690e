/*
 * Tells the operator how the patch stands towards the live engine and lists the store's warnings.
 * The two state rows are built once and only shown or hidden; the warning rows are remade when the
 * list changes. Three AudioPatch signals lead to refresh(), which reads everything from the store
 * again. The banner does not hide itself: its owner asks wanted() for that.
 */
#include "audio_setup/window/PatchHealthBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "audio_setup/window/PatchButtons.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/patch/AudioPatch.h"

namespace qv {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A state row: the tag, its sentence, then room (and whatever follows).
QWidget* stateRow(const QString& tag, const QColor& fill, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(patchStateTag(tag, fill, row), 0, Qt::AlignVCenter);
    layout->addWidget(ShellStyle::label(text, QVFonts::system(12), toQColor(QVColor::text), row), 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so a widget added after it, as "Apply now" is, stands at
    // the right edge.
    layout->addStretch(1);
    return row;
}

QWidget* warningRow(const std::string& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(ShellStyle::label("!", QVFonts::system(12, QFont::Bold), toQColor(QVColor::timerRemain), row), 0,
                      Qt::AlignTop);
    auto* line = ShellStyle::label(qs(text), QVFonts::system(12), toQColor(QVColor::muted), row);
    // The warning is shown literally, and the wrapping lets a long one run over several lines
    // while the top alignment keeps the "!" beside the first.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    layout->addWidget(line, 1, Qt::AlignTop);
    return row;
}

} // namespace

QLabel* patchStateTag(const QString& text, const QColor& fill, QWidget* parent) {
    auto* tag = new QLabel(text, parent);
    tag->setFont(QVFonts::mono(10, QFont::Bold));
    tag->setStyleSheet(QStringLiteral("QLabel { color: rgb(7, 18, 16); background: %1; border-radius: 3px;"
                                      " padding: 3px 8px; }")
                           .arg(fill.name()));
    return tag;
}

QColor PatchHealthBanner::background() { return {26, 24, 16}; }

PatchHealthBanner::PatchHealthBanner(PatchViewContext ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("patchHealthBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);

    unapplied_ = stateRow(QStringLiteral("UNAPPLIED CHANGES"), toQColor(QVColor::timerElapsed),
                          QStringLiteral("Draft only \u2014 house audio still uses last Apply until you push."), this);
    AudioPatch& patch = ctx_.patch;
    // The capture refers to the store's AudioPatch itself, not to the local name, so it stays
    // valid after the constructor returns, for as long as that object lives.
    applyNow_ = patch::primaryBtn(QStringLiteral("Apply now"), [&patch] { patch.applyAudioIoConfig(); }, unapplied_);
    applyNow_->setObjectName(QStringLiteral("applyNow"));
    // Added behind the row's stretch and parented to the row, so the button shows and hides with
    // it.
    unapplied_->layout()->addWidget(applyNow_);
    column->addWidget(unapplied_);

    live_ = stateRow(QStringLiteral("LIVE"), toQColor(QVColor::accent),
                     QStringLiteral("Edits push into the live engine immediately."), this);
    column->addWidget(live_);

    warnings_ = new QVBoxLayout;
    warnings_->setContentsMargins(0, 0, 0, 0);
    warnings_->setSpacing(6);
    column->addLayout(warnings_);

    connect(&patch, &AudioPatch::ioPatchDirtyChanged, this, &PatchHealthBanner::refresh);
    connect(&patch, &AudioPatch::ioPatchLiveModeChanged, this, &PatchHealthBanner::refresh);
    connect(&patch, &AudioPatch::ioHealthWarningsChanged, this, &PatchHealthBanner::refresh);
    // Sets the rows for the present state, as the signals report only later changes.
    refresh();
}

// Live mode alone is no reason to show the banner: with nothing dirty and no warnings this is
// false even while live mode is on.
bool PatchHealthBanner::wanted(const AudioPatch& patch) {
    return patch.ioPatchDirty() || !patch.ioHealthWarnings().empty();
}

void PatchHealthBanner::refresh() {
    const AudioPatch& patch = ctx_.patch;
    // At most one state row shows. Dirty with live mode on shows only the live row; with neither,
    // both are hidden and just the warnings remain.
    unapplied_->setVisible(patch.ioPatchDirty() && !patch.ioPatchLiveMode());
    live_->setVisible(patch.ioPatchLiveMode());
    showWarnings(patch.ioHealthWarnings());
}

void PatchHealthBanner::showWarnings(const std::vector<std::string>& warnings) {
    // An unchanged list keeps its rows, so a change of the dirty flag or live mode does not
    // rebuild them. On the first call an empty list equals the empty shownWarnings_, and nothing
    // is built.
    if (warnings == shownWarnings_) return;
    // takeAt() hands over the layout item but not its widget, so both are deleted, the widget
    // first because it is reached through the item. It returns null once the layout is empty,
    // which ends the loop.
    while (QLayoutItem* item = warnings_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& w : warnings)
        warnings_->addWidget(warningRow(w, this));
    // Kept for the comparison at the next call and for warningTexts(), so it has to match the rows
    // just built.
    shownWarnings_ = warnings;
}

void PatchHealthBanner::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), background()); }

} // namespace qv
