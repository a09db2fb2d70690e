/*
 * Builds the small controls that settings panes are assembled from and sets stored values on them
 * without echoing those values back. The builders move the caller's callback into a lambda whose
 * context is the new control, so the connection ends with the control. Check boxes and buttons
 * listen to clicked, which setChecked does not raise, while the steppers listen to valueChanged,
 * which setValue does raise. A refresh therefore has to go through the show overloads, which block
 * signals around the write. RadioPicker follows the same split: a click reaches its callback, and
 * showChoice called from outside does not.
 */
#include "settings/panes/PaneControls.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/BoardTheme.h"
#include "settings/SettingsAccents.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"

namespace qv::panes {

SettingsColumn* paneColumn(QWidget* pane, const QString& name) {
    pane->setObjectName(name);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new SettingsColumn(pane);
    layout->addWidget(column);
    return column;
}

// The row and its label have no parent here. Qt gives them one when the caller adds the row to a
// layout that is installed on a widget, so a row that is never added stays with the caller.
QHBoxLayout* labelledRow(const QString& label, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label);
    text->setFont(QVFonts::system(13));
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

QCheckBox* toggle(const QString& text, const QString& name, std::function<void(bool)> onFlip) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setFont(QVFonts::system(13));
    // The clicked signal is used rather than toggled because toggled would also fire when a
    // refresh calls setChecked.
    QObject::connect(box, &QCheckBox::clicked, box, [onFlip = std::move(onFlip)](bool on) { onFlip(on); });
    return box;
}

QSpinBox* stepper(int min, int max, const QString& suffix, const QString& name, std::function<void(int)> onStep) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(min, max);
    box->setSuffix(suffix);
    // A typed "12" would otherwise step through 1 first.
    box->setKeyboardTracking(false);
    box->setMinimumWidth(84);
    // With keyboard tracking off, typed text arrives here on Enter or when the focus leaves, and
    // an arrow step arrives at once. A setValue from code raises this signal too, which is why
    // show blocks it.
    QObject::connect(box, &QSpinBox::valueChanged, box, [onStep = std::move(onStep)](int v) { onStep(v); });
    return box;
}

QDoubleSpinBox* decimalStepper(double min, double max, double step, int decimals, const QString& suffix,
                               const QString& name, std::function<void(double)> onStep) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    // The box rounds what it is given to this many places: with 1 decimal, 0.26 is held as 0.3.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    box->setMinimumWidth(84);
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [onStep = std::move(onStep)](double v) { onStep(v); });
    return box;
}

QPushButton* button(const QString& text, const QString& name, std::function<void()> onClick) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Inside a QDialog a push button is an auto-default button, so Enter in a nearby field could
    // press it.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

QPushButton* mainButton(const QString& text, const QString& name, std::function<void()> onClick) {
    QPushButton* b = prominentButton(text, toQColor(QVColor::accent));
    b->setObjectName(name);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

void showText(QAbstractButton* button, const QString& text) {
    // The comparison keeps an unchanged text from triggering a new size hint and a repaint.
    if (button->text() != text) button->setText(text);
}

void showText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void show(QCheckBox* box, bool on) {
    // The blocker also silences toggled, for listeners other than the clicked handler set up in
    // toggle.
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void show(QSpinBox* box, int value) {
    // Setting even the same value rewrites the text: an entry being typed would be lost on a clock tick.
    if (box->value() == value) return;
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

void show(QDoubleSpinBox* box, double value) {
    if (box->value() == value) return;
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

void show(QLineEdit* field, const QString& text) {
    // While the field has the focus the stored text is not shown; it catches up at the first call
    // after the focus has gone.
    if (field->hasFocus() || field->text() == text) return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

RadioPicker::RadioPicker(const QString& label, const std::vector<QString>& options, const QString& name,
                         std::function<void(int)> onPick, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(label, this);
    title->setFont(QVFonts::system(13));
    column->addWidget(title);
    // Exclusive by hand: a QButtonGroup cannot show "none marked" for an unknown value.
    for (int i = 0; i < int(options.size()); ++i) {
        auto* option = new QRadioButton(options[std::size_t(i)], this);
        option->setFont(QVFonts::system(13));
        option->setAutoExclusive(false);
        column->addWidget(option);
        options_.push_back(option);
        // The callback is copied into the lambda of every option, so it must be copyable and the
        // copies must act alike.
        connect(option, &QRadioButton::clicked, this, [this, i, onPick] {
            // With auto-exclusion off, a click on the marked button unmarks it. This call marks it
            // again and clears the others before the callback runs: with option 2 marked, a click
            // on 0 leaves 0 marked, and a click on 2 leaves 2 marked.
            showChoice(i);
            onPick(i);
        });
    }
}

// An index such as -1, or one past the end, equals no i in the loop, so the whole group is
// cleared.
void RadioPicker::showChoice(int index) {
    for (int i = 0; i < int(options_.size()); ++i) {
        const QSignalBlocker quiet(options_[std::size_t(i)]);
        options_[std::size_t(i)]->setChecked(i == index);
    }
}

int RadioPicker::choice() const {
    for (int i = 0; i < int(options_.size()); ++i)
        if (options_[std::size_t(i)]->isChecked()) return i;
    return -1;
}

} // namespace qv::panes
