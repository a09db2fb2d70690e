#include "settings/SettingsControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"

namespace qv {

namespace {

QString radioSheet() {
    return QStringLiteral("QRadioButton { color: %1; spacing: 6px; }").arg(toQColor(QVColor::text).name());
}

QString segmentSheet() {
    return QStringLiteral("QPushButton { border-radius: 0; padding: 3px 14px; }"
                          "QPushButton:checked { background: %1; color: #000000; border-color: %1; }")
        .arg(QVChrome::accent.name());
}

} // namespace

QString settingsText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QCheckBox* settingsToggle(const QString& text, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setFont(QVFonts::system(13));
    // The shell's sheet colours every check box alike; a disabled one has to look it.
    toggle->setStyleSheet(QStringLiteral("QCheckBox:disabled { color: %1; }").arg(toQColor(QVColor::muted).name()));
    return toggle;
}

QLabel* settingsLabel(const QString& text, QWidget* parent, bool muted) {
    return ShellStyle::label(text, QVFonts::system(13), toQColor(muted ? QVColor::muted : QVColor::text), parent);
}

QLayout* settingsRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(settingsLabel(label, parent), 0, Qt::AlignVCenter);
    row->addWidget(control, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

SettingsChoice::SettingsChoice(const QString& label, const QStringList& options, Style style, QWidget* parent)
    : QWidget(parent) {
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // Radio buttons stand under each other beside the label's first line; segments join in one row.
    const bool radio = style == Style::radio;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    outer->addWidget(settingsLabel(label, this), 0, radio ? Qt::AlignTop : Qt::AlignVCenter);
    QBoxLayout* column = radio ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    column->setSpacing(radio ? 6 : 0);
    outer->addLayout(column);
    outer->addStretch(1);
    for (int i = 0; i < options.size(); ++i) {
        QAbstractButton* button = nullptr;
        if (style == Style::radio) {
            auto* radio = new QRadioButton(options[i], this);
            radio->setStyleSheet(radioSheet());
            radio->setFont(QVFonts::system(13));
            button = radio;
        } else {
            auto* segment = new QPushButton(options[i], this);
            segment->setCheckable(true);
            segment->setAutoDefault(false);
            segment->setStyleSheet(segmentSheet());
            button = segment;
        }
        group_->addButton(button, i);
        buttons_.push_back(button);
        column->addWidget(button);
    }
    connect(group_, &QButtonGroup::idClicked, this, &SettingsChoice::chosen);
}

int SettingsChoice::current() const { return group_->checkedId(); }

int SettingsChoice::count() const { return int(buttons_.size()); }

QAbstractButton* SettingsChoice::option(int index) const {
    return index >= 0 && index < count() ? buttons_[std::size_t(index)] : nullptr;
}

void SettingsChoice::setCurrent(int index) {
    const QSignalBlocker block(group_);
    if (QAbstractButton* button = option(index)) {
        button->setChecked(true);
        return;
    }
    // None marked: an exclusive group cannot uncheck its last button.
    group_->setExclusive(false);
    for (QAbstractButton* b : buttons_)
        b->setChecked(false);
    group_->setExclusive(true);
}

SettingsStepper::SettingsStepper(double minimum, double maximum, double step, std::function<QString(double)> format,
                                 QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step), value_(minimum), format_(std::move(format)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_ = settingsLabel(QString(), this);
    label_->setObjectName(QStringLiteral("stepperText"));
    label_->setFont(QVFonts::monoDigits(13));
    row->addWidget(label_, 0, Qt::AlignVCenter);
    down_ = new QPushButton(QStringLiteral("\u2212"), this);
    up_ = new QPushButton(QStringLiteral("+"), this);
    for (QPushButton* b : {down_, up_}) {
        b->setAutoDefault(false);
        b->setFixedSize(28, 24);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; }"));
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    down_->setAccessibleName(QStringLiteral("Decrement"));
    up_->setAccessibleName(QStringLiteral("Increment"));
    connect(down_, &QPushButton::clicked, this, &SettingsStepper::stepDown);
    connect(up_, &QPushButton::clicked, this, &SettingsStepper::stepUp);
    redraw();
}

void SettingsStepper::setValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
    redraw();
}

QString SettingsStepper::text() const { return label_->text(); }

void SettingsStepper::stepUp() { stepBy(step_); }
void SettingsStepper::stepDown() { stepBy(-step_); }

void SettingsStepper::stepBy(double delta) {
    // At a bound a step changes nothing and reports nothing.
    const double next = std::clamp(value_ + delta, minimum_, maximum_);
    if (std::abs(next - value_) < 1e-9) return;
    value_ = next;
    redraw();
    emit stepped(value_);
}

void SettingsStepper::redraw() {
    label_->setText(format_ ? format_(value_) : QString::number(value_));
    down_->setEnabled(value_ > minimum_ + 1e-9);
    up_->setEnabled(value_ < maximum_ - 1e-9);
}

} // namespace qv
