/*
 * Shows and changes this computer's preferences for the stacks workspace, which live in three
 * places: the show mode in the cue stacks, the list's look and the strip height in the view
 * preferences, and the numbering in the settings. The handlers set up in build write to one of
 * these at once, and the signals connected in the constructor lead to refresh, which reads
 * everything again. The number step takes a longer path: commitStep parses, bounds and stores the
 * typed text, then shows the stored value. The column toggles are driven by one table that is
 * shared by build and refresh.
 */
#include "settings/panes/StacksPane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"
#include "store/core/SettingKeys.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

/// The smallest step a cue number may take.
constexpr double kMinimumIncrement = 0.1;

// Pairs a toggle's label with a pointer to the flag it controls, so one loop can build the toggles
// and another can show them without naming the flags.
struct Column {
    const char* label;
    bool StackListColumns::*field;
};

// The position in this table is also the index into columns_ and the argument of columnToggle. A
// column added here needs columns_ in the header to grow with it, as both loops run over the size
// of this table.
constexpr std::array<Column, 8> kColumns{{
    {"Cue number", &StackListColumns::number},
    {"Pre-wait", &StackListColumns::pre},
    {"Duration", &StackListColumns::dur},
    {"Post-wait", &StackListColumns::post},
    {"Continue mode", &StackListColumns::cont},
    {"Hotkey", &StackListColumns::key},
    {"Flag icon", &StackListColumns::flags},
    {"Notes icon", &StackListColumns::notesIcon},
}};

} // namespace

StacksPane::StacksPane(CueStacks& stacks, ViewPrefs& view, Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), stacks_(stacks), view_(view) {
    setObjectName(QStringLiteral("stacksPane"));
    build();
    // The first refresh runs before the signals are connected and after build, whose controls it
    // writes to.
    refresh();
    connect(&stacks_, &CueStacks::stackShowModeChanged, this, &StacksPane::refresh);
    connect(&view_, &ViewPrefs::stacksListFontSizeChanged, this, &StacksPane::refresh);
    connect(&view_, &ViewPrefs::stackListColumnsChanged, this, &StacksPane::refresh);
    connect(&settings_, &Settings::changed, this, &StacksPane::refresh);
}

void StacksPane::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(this);
    outer->addWidget(column);

    auto* modeCard =
        column->add(new SettingsCard(QStringLiteral("Show / Edit mode"),
                                     QStringLiteral("Show is the default \u2014 no list editing until you opt in")));
    mode_ = modeCard->add(new SettingsChoice(
        QStringLiteral("Default mode"),
        {QStringLiteral("Show (safe \u2014 no edit)"), QStringLiteral("Edit (reorder, rename, tools)")},
        SettingsChoice::Style::radio));
    modeCard->add(settingsNote(QStringLiteral("Footer chips still switch live. Preference is remembered.")));
    // The order of the two choices carries the meaning: index 0 is Show and passes true, index 1
    // is Edit and passes false. The refresh uses the same mapping the other way round.
    connect(mode_, &SettingsChoice::chosen, this, [this](int index) { stacks_.setStackShowMode(index == 0); });

    auto* numbersCard = column->add(new SettingsCard(
        QStringLiteral("Cue numbers"), QStringLiteral("Labels only. GO still follows the step, not the number.")));
    autoNumber_ = numbersCard->add(settingsToggle(QStringLiteral("Number new cues"), numbersCard));
    connect(autoNumber_, &QCheckBox::clicked, this,
            [this](bool on) { settings_.set(UIPrefs::Key::stackAutoNumber, on); });
    step_ = new QLineEdit(numbersCard);
    step_->setObjectName(QStringLiteral("numberIncrement"));
    step_->setPlaceholderText(QStringLiteral("1"));
    step_->setFixedWidth(64);
    // The editingFinished signal comes on Enter or when the focus leaves, so a half-typed step
    // such as the "0" of "0.5" is not stored.
    connect(step_, &QLineEdit::editingFinished, this, &StacksPane::commitStep);
    numbersCard->addLayout(settingsRow(QStringLiteral("Step"), step_, numbersCard));
    numbersCard->add(
        settingsNote(QStringLiteral("10 becomes 11. 10.1 becomes 10.2. A taken number becomes 10.1 instead.")));

    auto* textCard =
        column->add(new SettingsCard(QStringLiteral("List text"), QStringLiteral("Independent from Board pad font")));
    // One decimal is enough for half-point sizes: 12.5 reads "12.5 pt" and 13 reads "13.0 pt".
    listFont_ = new SettingsStepper(
        10, 20, 0.5, [](double v) { return QString::asprintf("%.1f pt", v); }, textCard);
    listFont_->setObjectName(QStringLiteral("cueListSize"));
    connect(listFont_, &SettingsStepper::stepped, this, [this](double v) { view_.setStacksListFontSize(v); });
    textCard->addLayout(settingsRow(QStringLiteral("Cue list size"), listFont_, textCard));

    auto* columnsCard = column->add(
        new SettingsCard(QStringLiteral("List columns"), QStringLiteral("What shows in the stacks cue list")));
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        columns_[i] = columnsCard->add(settingsToggle(QString::fromUtf8(kColumns[i].label), columnsCard));
        // The member pointer is copied out of the table so that the handler holds its own column,
        // whatever the loop index has become by then.
        const auto field = kColumns[i].field;
        connect(columns_[i], &QCheckBox::clicked, this, [this, field](bool on) {
            // The set is read at the time of the click, changed in one flag and handed back whole.
            // This keeps the other seven columns as they are now, not as they were when the pane
            // was built.
            StackListColumns shown = view_.stackListColumns();
            shown.*field = on;
            view_.setStackListColumns(shown);
            // Setting and saving are separate calls; the save comes second so that the new set is
            // in place by then.
            view_.persistStackListColumns();
        });
    }

    auto* layoutCard = column->add(
        new SettingsCard(QStringLiteral("Layout"), QStringLiteral("Handles match the board stage hero pattern")));
    layoutCard->add(settingsNote(QStringLiteral(
        "Stacks tool strip (waveform row): drag the handle under it to grow/shrink. GO + CLEAR stay fixed above. "
        "Left/right rails: header buttons, Ctrl+[ / Ctrl+], or drag the thin rail edges.")));
    resetStrip_ = layoutCard->add(new QPushButton(QStringLiteral("Reset tool-strip height"), layoutCard));
    resetStrip_->setAutoDefault(false);
    resetStrip_->setFont(QVFonts::system(11));
    connect(resetStrip_, &QPushButton::clicked, this, [this] {
        // The default height comes from the setting's own definition, so it is not repeated here.
        // As with the columns, the value is set first and saved after.
        view_.setStackStripHeight(setting::stripHeight.fallback);
        view_.persistStacksChrome();
    });
}

void StacksPane::commitStep() {
    // Text that is not a number is not committed: the field shows the stored step again.
    bool ok = false;
    // The operator's locale decides the decimal sign: under a German one, "0,5" is read as 0.5.
    const double typed = QLocale().toDouble(step_->text().trimmed(), &ok);
    // A typed 0.05 or -3 is stored as 0.1, and 2.5 is stored as it is. The finite check is needed
    // because std::max sets a lower bound alone and would let infinity through.
    if (ok && std::isfinite(typed)) settings_.set(setting::numberIncrement, std::max(typed, kMinimumIncrement));
    const QSignalBlocker block(step_);
    // The field is rewritten from the store even when the text was refused or raised to the
    // minimum, so a typed 0.05 turns into the stored 0.1 in front of the operator.
    step_->setText(QLocale().toString(settings_.get(setting::numberIncrement)));
}

void StacksPane::refresh() {
    // Shows Show mode as index 0 and Edit mode as index 1, the reverse of the handler in build.
    mode_->setCurrent(stacks_.stackShowMode() ? 0 : 1);
    setQuietly(autoNumber_, UIPrefs::stackAutoNumber());
    // Formatted with the same locale that commitStep parses with, so a shown value can be
    // committed again unchanged.
    setQuietly(step_, QLocale().toString(settings_.get(setting::numberIncrement)));
    listFont_->setValue(view_.stacksListFontSize());
    const StackListColumns& shown = view_.stackListColumns();
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        setQuietly(columns_[i], shown.*kColumns[i].field);
}

} // namespace qv
