#pragma once
// The controls the settings panes are made of. Each reports only what the operator did (a click, a step,
// a committed edit), never a value set from the store, so a pane's refresh cannot write back; the show*
// helpers set a value under a signal blocker for the same reason.
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv {
class SettingsColumn;
}

namespace qv::panes {

/// The column of cards that fills `pane` (the hub's detail scrolls it).
SettingsColumn* paneColumn(QWidget* pane, const QString& name);

/// A row with its label on the leading side and its control on the trailing side.
QHBoxLayout* labelledRow(const QString& label, QWidget* control);

/// An on/off switch; `onFlip` gets the new value after a click.
QCheckBox* toggle(const QString& text, const QString& name, std::function<void(bool)> onFlip);
/// A whole-number stepper; `onStep` gets the new value after an arrow step or a committed edit.
QSpinBox* stepper(int min, int max, const QString& suffix, const QString& name, std::function<void(int)> onStep);
/// The same over decimals, showing `decimals` places.
QDoubleSpinBox* decimalStepper(double min, double max, double step, int decimals, const QString& suffix,
                               const QString& name, std::function<void(double)> onStep);
QPushButton* button(const QString& text, const QString& name, std::function<void()> onClick);
/// The pane's main action of a row: the shared prominent button in the accent colour.
QPushButton* mainButton(const QString& text, const QString& name, std::function<void()> onClick);
/// A button's text changed only when it differs (no relayout on every clock tick).
void showText(QAbstractButton* button, const QString& text);
void showText(QLabel* label, const QString& text);

void show(QCheckBox* box, bool on);
void show(QSpinBox* box, int value);
void show(QDoubleSpinBox* box, double value);
/// Leaves a field the operator is typing in alone.
void show(QLineEdit* field, const QString& text);

/// A labelled group of radio buttons, one per option, in order; `onPick` gets the index clicked.
class RadioPicker final : public QWidget {
    Q_OBJECT
public:
    RadioPicker(const QString& label, const std::vector<QString>& options, const QString& name,
                std::function<void(int)> onPick, QWidget* parent = nullptr);
    /// Marks option `index`; none when it names no option.
    void showChoice(int index);
    /// The marked option, or -1.
    int choice() const;
    QRadioButton* option(int index) const { return options_.at(std::size_t(index)); }

private:
    std::vector<QRadioButton*> options_;
};

} // namespace qv::panes
