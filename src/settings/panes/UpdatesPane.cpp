/*
 * Lays out two cards in a settings column, the first with the version, the check button and the
 * launch settings, the second with the rules and the status line. A control hands its new value
 * straight to the update manager, and the manager's change signal brings refresh(), which copies
 * the manager's values back into the widgets. The pane also refreshes once at the end of
 * construction and again at each show. The version label stays outside that loop: it is filled at
 * construction.
 */
#include "settings/panes/UpdatesPane.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "control/updates/UpdateManager.h"
#include "model/BoardTheme.h"
#include "settings/SettingsAccents.h"
#include "settings/SettingsControls.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SettingsCard.h"

namespace qv {

namespace {

// Plain text keeps QLabel from guessing the format, so a message holding something like "<b>"
// appears as typed instead of being rendered as markup. The label starts without a parent and gets
// one when its layout joins the pane.
QLabel* coloredLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = ShellStyle::label(text, font, color, nullptr);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The constructor adds one row for each entry, top to bottom, so the order here is the order on
// screen. The count is part of the type declared in the header, and both must change together when
// a rule is added.
const std::array<const char*, 6> UpdatesPane::kRules{
    "Automatic checks are silent when Quorvales is current",
    "Automatic checks wait while audio is playing",
    "Automatic checks run only during app launch, never mid-show",
    "After launch, only Check Now can start an update check",
    "Quorvales never silently downloads or installs an update",
    "A newer release is only announced: you install it yourself, between shows",
};

// No web site of our own is named: releases are signed by the project that builds the program.
const char* const UpdatesPane::kReleaseSource = "the Quorvales project";

// "1.4" gives "Version 1.4 Beta", and an empty version gives "Version Unknown Beta".
QString UpdatesPane::versionLine(const QString& version) {
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("Unknown") : version) +
           QStringLiteral(" Beta");
}

// The manager is held by reference and used by the handlers, by showEvent() and by refresh(), so
// it must outlive the pane.
UpdatesPane::UpdatesPane(UpdateManager& updates, QWidget* parent) : QWidget(parent), updates_(updates) {
    auto* column = settingsColumn(this, QStringLiteral("updatesPane"));

    auto* card = column->add(new SettingsCard(
        "Quorvales updates", QStringLiteral("Signed, first-party releases from ") + QString::fromUtf8(kReleaseSource)));
    auto* installedRow = new QHBoxLayout;
    installedRow->setSpacing(12);
    auto* installed = new QVBoxLayout;
    installed->setSpacing(3);
    installed->addWidget(coloredLabel("Installed", QVFonts::mono(10, QFont::Bold), toQColor(QVColor::muted)));
    // The application version is read here and not again by refresh(), so it has to be set on the
    // application before the pane is built.
    version_ = coloredLabel(versionLine(QCoreApplication::applicationVersion()), QVFonts::system(13, QFont::DemiBold),
                            QVChrome::text);
    version_->setObjectName(QStringLiteral("installedVersion"));
    installed->addWidget(version_);
    installedRow->addLayout(installed);
    installedRow->addStretch(1);
    checkNow_ = prominentButton("Check Now", QVChrome::accent.darker(135));
    checkNow_->setObjectName(QStringLiteral("checkNow"));
    installedRow->addWidget(checkNow_, 0, Qt::AlignVCenter);
    card->addLayout(installedRow);

    auto* dividerRow = new QVBoxLayout;
    dividerRow->addWidget(settingsDivider());
    card->addLayout(dividerRow);

    checkOnLaunch_ = card->add(settingsToggle("Check when Quorvales opens", QStringLiteral("checkOnLaunch"),
                                              [this](bool on) { updates_.setCheckOnLaunch(on); }));
    periodicChecks_ = card->add(settingsToggle("Check at launch when due", QStringLiteral("periodicChecks"),
                                               [this](bool on) { updates_.setPeriodicChecks(on); }));

    // The titles follow allCases, which makes a segment's position the index of its case. Both the
    // chosen handler and refresh() rely on that match.
    QStringList titles;
    for (const auto f : update_frequency::allCases)
        titles << settingsText(update_frequency::title(f));
    frequency_ = card->add(new SettingsChoice("Frequency", titles, SettingsChoice::Style::segmented));
    frequency_->setObjectName(QStringLiteral("updateFrequency"));

    auto* lastRow = new QHBoxLayout;
    lastRow->setSpacing(6);
    lastRow->addWidget(symbolMark("clock", toQColor(QVColor::muted), 12), 0, Qt::AlignVCenter);
    lastChecked_ = coloredLabel({}, QVFonts::system(11), toQColor(QVColor::muted));
    lastChecked_->setObjectName(QStringLiteral("lastChecked"));
    lastRow->addWidget(lastChecked_, 1, Qt::AlignVCenter);
    card->addLayout(lastRow);

    auto* safe = column->add(new SettingsCard("Show-safe by design"));
    auto* rules = new QVBoxLayout;
    rules->setSpacing(SettingsCard::kSpacing);
    for (const char* rule : kRules)
        rules->addWidget(safetyRow(QString::fromUtf8(rule)));
    safe->addLayout(rules);
    auto* statusBlock = new QVBoxLayout;
    statusBlock->setContentsMargins(0, 4, 0, 0);
    // Left empty here, since refresh() fills it before the constructor returns. It wraps because
    // the length of the manager's message is not fixed.
    status_ = coloredLabel({}, QVFonts::system(11, QFont::Medium), toQColor(QVColor::footerChip));
    status_->setObjectName(QStringLiteral("updateStatus"));
    status_->setWordWrap(true);
    statusBlock->addWidget(status_);
    safe->addLayout(statusBlock);

    connect(checkNow_, &QPushButton::clicked, this, [this] { updates_.checkNow(); });
    // The index goes back through the same allCases that supplied the titles, so the first
    // segment, index 0, stores the first case.
    connect(frequency_, &SettingsChoice::chosen, this,
            [this](int index) { updates_.setFrequency(update_frequency::allCases.at(std::size_t(index))); });
    connect(&updates_, &UpdateManager::changed, this, &UpdatesPane::refresh);
    // Comes last because refresh() dereferences the toggles, the picker and both labels, which are
    // null until the code above has made them.
    refresh();
}

void UpdatesPane::showEvent(QShowEvent* event) {
    // The date has to be brought up to date before refresh() reads the last-checked text, or the
    // pane would open with the earlier one.
    updates_.refreshLastCheckDate();
    refresh();
    QWidget::showEvent(event);
}

void UpdatesPane::refresh() {
    setQuietly(checkOnLaunch_, updates_.checkOnLaunch());
    setQuietly(periodicChecks_, updates_.periodicChecks());
    const auto& cases = update_frequency::allCases;
    // The distance from the start of the list is the segment to select: a frequency found in
    // second place gives 1.
    frequency_->setCurrent(int(std::find(cases.begin(), cases.end(), updates_.frequency()) - cases.begin()));
    // The frequency matters only to the periodic checks, so the picker is disabled while they are
    // off; its selection is still kept current.
    frequency_->setEnabled(updates_.periodicChecks());
    lastChecked_->setText(QStringLiteral("Last checked: ") + updates_.lastCheckedText());
    status_->setText(QString::fromStdString(updates_.statusMessage()));
}

} // namespace qv
