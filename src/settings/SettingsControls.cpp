/*
 * Makes the labels, rows, fields and buttons settings panes are put together from, and implements
 * two composite controls, a choice and a stepper. What the user enters goes out through the
 * callback handed to a factory function, or through the composite's signal. Values come back in
 * through setQuietly, or through the composites' own setters. Keeping the two directions apart
 * lets a pane load its controls without hearing its own writes as edits.
 */
#include "settings/SettingsControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/BoardTheme.h"
#include "settings/SettingsAccents.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/SegmentedPicker.h"
#include "shell/widgets/SettingsCard.h"

namespace qv {

// Takes the length from the view, so the bytes need no terminating null.
QString settingsText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The pane must not have a layout yet, since a widget accepts only one; the returned column
// belongs to the pane.
SettingsColumn* settingsColumn(QWidget* pane, const QString& name) {
    pane->setObjectName(name);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(pane);
    layout->addWidget(column);
    return column;
}

QLabel* settingsLabel(const QString& text, QWidget* parent, bool muted) {
    return ShellStyle::label(text, QVFonts::system(13), toQColor(muted ? QVColor::muted : QVColor::text), parent);
}

QLabel* sizedSettingsNote(const QString& text, double size) {
    QLabel* note = settingsNote(text);
    note->setFont(QVFonts::system(size));
    return note;
}

// The row starts without an owner, so the caller has to add it to a layout or set it on a widget.
// The stretch at the end takes the spare width, which keeps the buttons together at the start.
QHBoxLayout* settingsButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QPushButton* b : buttons)
        row->addWidget(b, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

// The stretch between the two pushes the control to the far end. Only the label is given `parent`;
// the control gets one when the row goes into a widget's layout.
QHBoxLayout* settingsRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(settingsLabel(label, parent), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QCheckBox* settingsToggle(const QString& text, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setFont(QVFonts::system(13));
    themed::showOffStateClearly(toggle);
    // The shell's sheet colours every check box alike; a disabled one has to look it.
    toggle->setStyleSheet(QStringLiteral("QCheckBox:disabled { color: %1; }").arg(toQColor(QVColor::muted).name()));
    return toggle;
}

// `clicked` answers a click but not setChecked(), so loading the box from code does not call
// `onFlip`. The callback is called without a test, so it must not be empty.
QCheckBox* settingsToggle(const QString& text, const QString& name, std::function<void(bool)> onFlip) {
    QCheckBox* toggle = settingsToggle(text);
    toggle->setObjectName(name);
    QObject::connect(toggle, &QCheckBox::clicked, toggle, [onFlip = std::move(onFlip)](bool on) { onFlip(on); });
    return toggle;
}

QPushButton* settingsButton(const QString& text, const QString& name, std::function<void()> onClick) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Inside a dialog a push button is auto-default, and Return could then press it.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

QPushButton* settingsMainButton(const QString& text, const QString& name, std::function<void()> onClick) {
    QPushButton* b = prominentButton(text, toQColor(QVColor::accent));
    b->setObjectName(name);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

QSpinBox* settingsNumberField(int min, int max, const QString& suffix, const QString& name,
                              std::function<void(int)> onCommit) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    // The range is set before the signal is connected: a new box holds 0, so a range of 5 to 60
    // moves it to 5 at once, and that must not reach `onCommit`.
    box->setRange(min, max);
    box->setSuffix(suffix);
    // A typed "12" would otherwise step through 1 first.
    box->setKeyboardTracking(false);
    box->setMinimumWidth(84);
    // With tracking off this fires when typing ends with Return or loss of focus, and on each
    // arrow step. It would also fire for a setValue() from code, so load the field through
    // setQuietly().
    QObject::connect(box, &QSpinBox::valueChanged, box, [onCommit = std::move(onCommit)](int v) { onCommit(v); });
    return box;
}

QDoubleSpinBox* settingsDecimalField(double min, double max, double step, int decimals, const QString& suffix,
                                     const QString& name, std::function<void(double)> onCommit) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    // The box rounds what it holds to this many places: with 1, a value of 0.26 is kept and
    // reported as 0.3.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    box->setMinimumWidth(84);
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box,
                     [onCommit = std::move(onCommit)](double v) { onCommit(v); });
    return box;
}

// The blocker silences the box only until this function returns, then puts back the blocking state
// it found.
void setQuietly(QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void setQuietly(QSpinBox* box, int value) {
    // Setting even the same value rewrites the text: an entry being typed would be lost on a clock tick.
    if (box->value() == value) return;
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

void setQuietly(QDoubleSpinBox* box, double value) {
    if (box->value() == value) return;
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

void setQuietly(QComboBox* box, int index) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

// A field with the focus is left alone even when its text is out of date, so a refresh cannot
// overwrite an entry being typed; the new text goes in at the next call after the focus has left.
void setQuietly(QLineEdit* field, const QString& text) {
    if (field->hasFocus() || field->text() == text) return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

void showText(QAbstractButton* button, const QString& text) {
    if (button->text() != text) button->setText(text);
}

void showText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// The style is settled here for good: `segments_` is set only for the segmented form, which
// returns before the radio group is made, and the other methods choose their branch by testing it.
// Either way `chosen` is passed on from the inner control's signal.
SettingsChoice::SettingsChoice(const QString& label, const QStringList& options, Style style, QWidget* parent)
    : QWidget(parent) {
    if (style == Style::segmented) {
        // Segments join in one row beside the label.
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(10);
        outer->addWidget(settingsLabel(label, this), 0, Qt::AlignVCenter);
        segments_ = new SegmentedPicker(options, 12, 16, this);
        outer->addWidget(segments_);
        outer->addStretch(1);
        connect(segments_, &SegmentedPicker::chosen, this, &SettingsChoice::chosen);
        return;
    }
    // Radio buttons stand under their label.
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addWidget(settingsLabel(label, this));
    for (int i = 0; i < options.size(); ++i) {
        auto* dot = new QRadioButton(options[i], this);
        dot->setFont(QVFonts::system(13));
        themed::showOffStateClearly(dot);
        outer->addWidget(dot);
        // The option's index becomes the button's id, so idClicked and checkedId() speak in option
        // indexes; left to itself, Qt would hand out negative ids starting at -2.
        group_->addButton(dot, i);
        buttons_.push_back(dot);
    }
    connect(group_, &QButtonGroup::idClicked, this, &SettingsChoice::chosen);
}

// In the radio form this is -1 while no button is checked, as it is right after construction.
int SettingsChoice::current() const { return segments_ ? segments_->current() : group_->checkedId(); }

int SettingsChoice::count() const { return segments_ ? segments_->count() : int(buttons_.size()); }

QAbstractButton* SettingsChoice::option(int index) const {
    if (segments_) return segments_->option(index);
    // The index is tested before the cast, since a negative one would turn into a huge unsigned
    // number.
    return index >= 0 && index < count() ? buttons_[std::size_t(index)] : nullptr;
}

void SettingsChoice::setCurrent(int index) {
    if (segments_) return segments_->setCurrent(index);
    checkOnly(*group_, buttons_, index);
}

// The value starts at the minimum, so that is what shows until setValue() is called. `minimum`
// must not exceed `maximum`, because std::clamp needs ordered bounds.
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
    // The faces are bare signs, so assistive tools are given words to read out.
    down_->setAccessibleName(QStringLiteral("Decrement"));
    up_->setAccessibleName(QStringLiteral("Increment"));
    connect(down_, &QPushButton::clicked, this, &SettingsStepper::stepDown);
    connect(up_, &QPushButton::clicked, this, &SettingsStepper::stepUp);
    redraw();
}

// Brings the value into range without emitting `stepped`, so only the buttons' steps are reported.
// It does not snap to the step: with a step of 0.5, a loaded 0.3 goes up to 0.8.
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
    // The tolerance absorbs rounding error. From 0, ten steps of 0.1 add up to just under 1; with
    // a maximum of 1, a further step would move the value by about 1e-16, and that counts as none.
    // A shortened step is still reported: 0.8 plus 0.4 stops at 1.
    if (std::abs(next - value_) < 1e-9) return;
    value_ = next;
    // Value and text are up to date before the signal goes out, so a listener may read them or
    // call setValue() itself.
    redraw();
    emit stepped(value_);
}

void SettingsStepper::redraw() {
    label_->setText(format_ ? format_(value_) : QString::number(value_));
    // Uses the same tolerance as stepBy(), so a button goes grey exactly when its step would be
    // swallowed as being at the bound.
    down_->setEnabled(value_ > minimum_ + 1e-9);
    up_->setEnabled(value_ < maximum_ - 1e-9);
}

} // namespace qv
