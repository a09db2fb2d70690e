/*
 * Edits one pad's EQ inside the Cue Editor on a copy held in button_. The tab's switch, presets
 * and faders change that copy and then call changed(), which reports it, redraws and pushes it
 * live; setButton() brings outside changes in without a report. While the studio is up it works on
 * a second copy, and the hooks installed by openFullEQ() carry its edits back into button_ and on
 * to the sheet. The analyser flag travels apart from the pad, through rtaOn_ and the playback
 * engine.
 */
#include "editors/eq/EQTab.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/eq/EQBandArea.h"
#include "editors/eq/EQBands.h"
#include "editors/eq/EQControls.h"
#include "editors/eq/EQStudioView.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

EQTab::EQTab(const SoundButton& workingCopy, EQEditorStore store, Hooks hooks, QWidget* parent)
    : QWidget(parent), button_(workingCopy), store_(store), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("eqTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    eqSwitch_ = qv::eqSwitch(QStringLiteral("EQ enabled"), QStringLiteral("eqTabEnabled"), 11, header, this);
    connect(eqSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        button_.effects.eqEnabled = on;
        changed();
    });
    rtaSwitch_ = qv::eqSwitch(QStringLiteral("RTA"), QStringLiteral("eqTabRTA"), 11, header, this);
    rtaSwitch_->setToolTip(QStringLiteral("Analyzer off by default — Settings → Audio can set default on."));
    connect(rtaSwitch_, &QAbstractButton::clicked, this, [this](bool on) { setRtaOn(on); });
    header->addStretch(1);
    fullEQ_ = new QPushButton(QStringLiteral("Full EQ…"), this);
    fullEQ_->setObjectName(QStringLiteral("eqTabFullEQ"));
    // Push buttons in a dialog are auto-default, so without this the Return key could open the
    // studio.
    fullEQ_->setAutoDefault(false);
    fullEQ_->setFont(QVFonts::system(11));
    connect(fullEQ_, &QPushButton::clicked, this, &EQTab::openFullEQ);
    header->addWidget(fullEQ_);
    column->addLayout(header);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(6);
    presets->addWidget(ShellStyle::label(QStringLiteral("Presets"), QVFonts::system(10, QFont::DemiBold),
                                         toQColor(QVColor::muted), this));
    for (const EQPreset& preset : eqTabPresets()) {
        // Only a view of the name is captured, so the preset table's text must outlive the tab.
        const std::string_view name = preset.name;
        QVButton* b = eqPresetButton(QString::fromUtf8(name.data(), qsizetype(name.size())), 11, {8, 5, 8, 5}, this);
        connect(b, &QVButton::clicked, this, [this, name] { applyPreset(name); });
        presets_.emplace_back(name, b);
        presets->addWidget(b);
    }
    presets->addStretch(1);
    column->addLayout(presets);

    area_ = new EQBandArea(store_.live, EQBandArea::tabLayout(kEQBands), eqBandLabels(),
                           [this](std::size_t i, double db) {
                               writeEQBand(button_.effects, i, db);
                               changed();
                           },
                           this);
    column->addWidget(area_);

    // The sheet has just opened: fifteen bands, and the analyser as the stored default has it.
    normalize();
    // The engine and the switch both follow rtaOn_, so it is set before setAnalyserOn() and
    // refresh().
    rtaOn_ = store_.view.rtaDefaultOn();
    store_.playback.setAnalyserOn(rtaOn_);
    refresh();
}

QVButton* EQTab::presetButton(std::string_view name) const {
    for (const auto& [n, b] : presets_)
        if (n == name) return b;
    return nullptr;
}

// Does not call onChange: the sheet is the source of this copy, and reporting it back could start
// a loop.
void EQTab::setButton(const SoundButton& button) {
    button_ = button;
    refresh();
}

void EQTab::applyPreset(std::string_view name) {
    applyNamedEQ(button_.effects, name, eqTabPresets());
    changed();
}

void EQTab::openFullEQ() {
    // One studio at a time; a further press does nothing while studio_ still points to one.
    if (studio_) return;
    // The studio is constructed from button_ and rtaOn_ below, so both are settled first. An
    // analyser the operator had switched on by hand goes back to the stored default here.
    normalize();
    rtaOn_ = store_.view.rtaDefaultOn();
    store_.playback.setAnalyserOn(rtaOn_);
    refresh();
    EQStudioView::Hooks hooks;
    hooks.onChange = [this](const SoundButton& b) {
        button_ = b;
        // The tab's own faders are redrawn before the sheet hears of the change, so the two agree
        // when its hook runs.
        refresh();
        if (hooks_.onChange) hooks_.onChange(button_);
    };
    hooks.onLivePush = [this](const SoundButton& b) {
        if (hooks_.onLivePush) hooks_.onLivePush(b);
    };
    // The studio has already switched the engine, so only the flag and the tab's switch follow.
    hooks.onRtaChange = [this](bool on) {
        rtaOn_ = on;
        refresh();
    };
    hooks.onClose = [this](const SoundButton& b) {
        button_ = b;
        refresh();
        // This runs inside the studio's own done(), so the deletion is left to the event loop. The
        // QPointer stays set until then and clears itself afterwards, which allows the next
        // opening.
        if (studio_) studio_->deleteLater();
        if (hooks_.onStudioClose) hooks_.onStudioClose(button_);
    };
    // Over the sheet the tab sits in, and over it alone: the dock's Stop stays live.
    studio_ = new EQStudioView(button_, rtaOn_, store_, std::move(hooks), window());
    shell::WindowQuestion::open(*studio_, window());
}

void EQTab::sheetClosing() {
    // Leaves rtaOn_ and the switch alone, so only the engine's state changes.
    if (!store_.view.rtaDefaultOn()) store_.playback.setAnalyserOn(false);
}

void EQTab::normalize() {
    const auto before = button_.effects.eq.size();
    button_.effects.normalizeEQBandCount();
    // Reports only a real change of length, and without a live push, since no operator edit took
    // place.
    if (button_.effects.eq.size() != before && hooks_.onChange) hooks_.onChange(button_);
}

void EQTab::setRtaOn(bool on) {
    rtaOn_ = on;
    store_.playback.setAnalyserOn(on);
    refresh();
}

void EQTab::changed() {
    if (hooks_.onChange) hooks_.onChange(button_);
    refresh();
    if (hooks_.onLivePush) hooks_.onLivePush(button_);
}

void EQTab::refresh() { EQShownState{eqSwitch_, rtaSwitch_, area_}.show(button_.effects, rtaOn_); }

} // namespace qv
