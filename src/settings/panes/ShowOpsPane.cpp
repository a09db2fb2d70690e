/*
 * Edits the sport profile and the stacks-to-board spill of the open show. The controls made in
 * build send the operator's choices to the clocks or the cue stacks, while the document is just
 * read. Its showOptionsChanged signal leads to refresh, which copies the stored options into the
 * controls, so the pane ends up showing what the store holds rather than what was clicked. The two
 * constant arrays tie a combo box index to an enum value in both directions, so entries, handlers
 * and refresh depend on the same order.
 */
#include "settings/panes/ShowOpsPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

#include "model/ShowOptionLabels.h"
#include "settings/SettingsControls.h"
#include "shell/widgets/SettingsCard.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace {

// The order here is the order of the entries in the sport list: hockey is index 2 when picked and
// when shown. A stored profile missing from this array shows as no selection.
constexpr std::array kSports{SportProfile::generic, SportProfile::basketball, SportProfile::hockey,
                             SportProfile::football, SportProfile::soccer};
// Works as kSports does for the spill mode list; a mode added here also needs its line in
// spillLine.
constexpr std::array kSpillModes{StacksToBoardSpillMode::off, StacksToBoardSpillMode::lightPad,
                                 StacksToBoardSpillMode::lightAndSelect, StacksToBoardSpillMode::lightSelectAndNow,
                                 StacksToBoardSpillMode::fullMirror};

// There is no default case, so a compiler that checks enum switches can point out a mode without a
// line. A value outside the enum falls through to an empty text.
QString spillLine(StacksToBoardSpillMode mode) {
    switch (mode) {
    case StacksToBoardSpillMode::off: return QStringLiteral("Stack fires audio; board pad stays idle");
    case StacksToBoardSpillMode::lightPad: return QStringLiteral("Board pad shows Playing while voice lives");
    case StacksToBoardSpillMode::lightAndSelect: return QStringLiteral("Also select the pad (inspector follows)");
    case StacksToBoardSpillMode::lightSelectAndNow: return QStringLiteral("Also push NOW title on the hero");
    case StacksToBoardSpillMode::fullMirror: return QStringLiteral("Full board reaction for the fired pad");
    }
    return {};
}

// A linear search that turns a stored value back into its list index: soccer gives 4. The result
// -1 is also the index by which QComboBox means no current item.
template <class T, std::size_t N> int indexOf(const std::array<T, N>& list, T value) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value) return int(i);
    return -1;
}

} // namespace

ShowOpsPane::ShowOpsPane(ShowDocument& document, Clocks& clocks, CueStacks& stacks, QWidget* parent)
    : QWidget(parent), document_(document), clocks_(clocks), stacks_(stacks) {
    setObjectName(QStringLiteral("showOpsPane"));
    // The controls must exist before refresh writes to them, as their pointers are null until
    // build has run.
    build();
    refresh();
    connect(&document_, &ShowDocument::showOptionsChanged, this, &ShowOpsPane::refresh);
}

void ShowOpsPane::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(this);
    outer->addWidget(column);

    auto* sportCard = column->add(new SettingsCard(QStringLiteral("Sport profile"),
                                                   QStringLiteral("Sets period defaults and shot-clock policy.")));
    sport_ = new QComboBox(sportCard);
    sport_->setObjectName(QStringLiteral("sportProfile"));
    for (SportProfile sport : kSports)
        sport_->addItem(settingsText(sportProfileLabel(sport)));
    sportCard->addLayout(settingsRow(QStringLiteral("Sport"), sport_, sportCard));
    // The activated signal comes from a choice by the operator and not from setCurrentIndex, so
    // showing a stored profile does not apply it again. It also fires when the same entry is
    // picked once more.
    connect(sport_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kSports.size())) clocks_.applySportProfile(kSports[std::size_t(index)]);
    });

    auto* spillCard = column->add(
        new SettingsCard(QStringLiteral("Stacks \u2192 Board spill"),
                         QStringLiteral("When a stack GO fires a linked pad, optionally mirror on the board.")));
    spill_ = spillCard->add(settingsToggle(QStringLiteral("Enable Stacks\u2192Board spill"), spillCard));
    connect(spill_, &QCheckBox::clicked, this, [this](bool on) { stacks_.setStacksSpillEnabled(on); });
    spillMode_ = new QComboBox(spillCard);
    spillMode_->setObjectName(QStringLiteral("spillMode"));
    for (StacksToBoardSpillMode mode : kSpillModes)
        spillMode_->addItem(settingsText(spillModeLabel(mode)));
    spillCard->addLayout(settingsRow(QStringLiteral("How it spills"), spillMode_, spillCard));
    connect(spillMode_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kSpillModes.size())) stacks_.setStacksSpillMode(kSpillModes[std::size_t(index)]);
    });
    // Created empty; refresh fills in the sentence for the stored mode.
    spillLine_ = spillCard->add(settingsNote(QString()));
    neverSteal_ =
        spillCard->add(settingsToggle(QStringLiteral("Never steal pad selection in Stacks Show mode"), spillCard));
    // A plain option: no status line of its own.
    connect(neverSteal_, &QCheckBox::clicked, this, [this](bool on) { stacks_.setSpillNeverStealsSelection(on); });

    auto* ruleCard = column->add(
        new SettingsCard(QStringLiteral("Board \u2192 Stacks"), QStringLiteral("Hard rule \u2014 no toggle.")));
    boardToStacks_ = ruleCard->add(settingsToggle(QStringLiteral("Spill Board \u2192 Stacks"), ruleCard));
    boardToStacks_->setChecked(false);
    // This box has no handler, and refresh does not touch it: it stays off and disabled to make
    // the fixed rule visible.
    boardToStacks_->setEnabled(false);
    ruleCard->add(settingsNote(QStringLiteral(
        "Board fire never advances the stack playhead and never GO\u2019s the list. This is permanent.")));
}

void ShowOpsPane::refresh() {
    const ShowOptions& o = document_.showOptions();
    setQuietly(sport_, indexOf(kSports, o.sportProfile));
    setQuietly(spill_, o.stacksToBoardSpillEnabled);
    setQuietly(spillMode_, indexOf(kSpillModes, o.stacksToBoardSpillMode));
    // The stored mode stays selected while the list is disabled, so the operator can see which
    // mode applies once the spill is switched on again.
    spillMode_->setEnabled(o.stacksToBoardSpillEnabled);
    // The stored mode's line, even while the spill is off.
    spillLine_->setText(spillLine(o.stacksToBoardSpillMode));
    // This option stays editable while the spill is off, unlike the mode list.
    setQuietly(neverSteal_, o.spillNeverStealSelectionInShowMode);
}

} // namespace qv
