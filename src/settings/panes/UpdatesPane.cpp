#include "settings/panes/UpdatesPane.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "control/updates/UpdateManager.h"
#include "model/BoardTheme.h"
#include "settings/SettingsAccents.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SettingsCard.h"

namespace qv {

namespace {

QLabel* coloredLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = ShellStyle::label(text, font, color, nullptr);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

const std::array<const char*, 6> UpdatesPane::kRules{
    "Automatic checks are silent when Quorvales is current",
    "Automatic checks wait while audio is playing",
    "Automatic checks run only during app launch, never mid-show",
    "After launch, only Check Now can start an update check",
    "Quorvales never silently downloads or installs an update",
    "Install and relaunch always require your confirmation",
};

// No web site of our own is named: releases are signed by the project that builds the program.
const char* const UpdatesPane::kReleaseSource = "the Quorvales project";

QString UpdatesPane::versionLine(const QString& version) {
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("Unknown") : version) +
           QStringLiteral(" Beta");
}

UpdatesPane::UpdatesPane(UpdateManager& updates, QWidget* parent) : QWidget(parent), updates_(updates) {
    setObjectName(QStringLiteral("updatesPane"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(this);
    outer->addWidget(column);

    auto* card = column->add(new SettingsCard(
        "Quorvales updates", QStringLiteral("Signed, first-party releases from ") + QString::fromUtf8(kReleaseSource)));
    auto* installedRow = new QHBoxLayout;
    installedRow->setSpacing(12);
    auto* installed = new QVBoxLayout;
    installed->setSpacing(3);
    installed->addWidget(coloredLabel("Installed", QVFonts::mono(10, QFont::Bold), toQColor(QVColor::muted)));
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

    checkOnLaunch_ = card->add(new QCheckBox("Check when Quorvales opens"));
    checkOnLaunch_->setObjectName(QStringLiteral("checkOnLaunch"));
    periodicChecks_ = card->add(new QCheckBox("Check at launch when due"));
    periodicChecks_->setObjectName(QStringLiteral("periodicChecks"));

    auto* frequencyRow = new QHBoxLayout;
    frequencyRow->setSpacing(10);
    frequencyRow->addWidget(coloredLabel("Frequency", QVFonts::system(13), QVChrome::text));
    QStringList titles;
    for (const auto f : update_frequency::allCases)
        titles << QString::fromUtf8(update_frequency::title(f).data(), qsizetype(update_frequency::title(f).size()));
    frequency_ = new SegmentedPicker(titles);
    frequency_->setObjectName(QStringLiteral("updateFrequency"));
    frequencyRow->addWidget(frequency_);
    frequencyRow->addStretch(1);
    card->addLayout(frequencyRow);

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
    status_ = coloredLabel({}, QVFonts::system(11, QFont::Medium), toQColor(QVColor::footerChip));
    status_->setObjectName(QStringLiteral("updateStatus"));
    status_->setWordWrap(true);
    statusBlock->addWidget(status_);
    safe->addLayout(statusBlock);

    connect(checkNow_, &QPushButton::clicked, this, [this] { updates_.checkNow(); });
    connect(checkOnLaunch_, &QCheckBox::clicked, this, [this](bool on) { updates_.setCheckOnLaunch(on); });
    connect(periodicChecks_, &QCheckBox::clicked, this, [this](bool on) { updates_.setPeriodicChecks(on); });
    connect(frequency_, &SegmentedPicker::picked, this,
            [this](int index) { updates_.setFrequency(update_frequency::allCases.at(std::size_t(index))); });
    connect(&updates_, &UpdateManager::changed, this, &UpdatesPane::refresh);
    refresh();
}

void UpdatesPane::showEvent(QShowEvent* event) {
    updates_.refreshLastCheckDate();
    refresh();
    QWidget::showEvent(event);
}

void UpdatesPane::refresh() {
    const QSignalBlocker blockLaunch(checkOnLaunch_);
    const QSignalBlocker blockPeriodic(periodicChecks_);
    const QSignalBlocker blockFrequency(frequency_);
    checkOnLaunch_->setChecked(updates_.checkOnLaunch());
    periodicChecks_->setChecked(updates_.periodicChecks());
    const auto& cases = update_frequency::allCases;
    frequency_->setCurrent(int(std::find(cases.begin(), cases.end(), updates_.frequency()) - cases.begin()));
    frequency_->setEnabled(updates_.periodicChecks());
    lastChecked_->setText(QStringLiteral("Last checked: ") + updates_.lastCheckedText());
    status_->setText(QString::fromStdString(updates_.statusMessage()));
}

} // namespace qv
