#pragma once
// The controls every settings pane is made of: the column of cards, a labelled row, a toggle, a group of
// choices (radio buttons or joined segments), a −/+ stepper with a formatted label, typed number fields and
// buttons. Every control reports only the operator's own action (a click, a choice, a step, a committed
// edit); the setQuietly helpers redraw a control from the store under a signal blocker, so a pane's
// refresh never writes back.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class SegmentedPicker;

class SettingsColumn;

/// A text of the catalogue or the model (UTF-8) as a Qt string.
QString settingsText(std::string_view text);

/// The column of cards that fills `pane` (the hub's detail scrolls it); `pane` is named `name`.
SettingsColumn* settingsColumn(QWidget* pane, const QString& name);

/// A label in the settings text colour (the style sheet would win over a palette).
QLabel* settingsLabel(const QString& text, QWidget* parent = nullptr, bool muted = false);

/// An explanatory note (muted, wrapping) in system text of `size` px.
QLabel* sizedSettingsNote(const QString& text, double size);

/// Buttons side by side from the leading edge, 8 px apart, vertically centred.
QHBoxLayout* settingsButtonRow(std::initializer_list<QPushButton*> buttons);

/// A row with its label on the leading side and its control on the trailing side.
QHBoxLayout* settingsRow(const QString& label, QWidget* control, QWidget* parent = nullptr);

/// A switch with its label; `clicked(bool)` is the operator's flip.
QCheckBox* settingsToggle(const QString& text, QWidget* parent = nullptr);
/// The same, named `name`, calling `onFlip` with the new value after a click.
QCheckBox* settingsToggle(const QString& text, const QString& name, std::function<void(bool)> onFlip);

QPushButton* settingsButton(const QString& text, const QString& name, std::function<void()> onClick);
/// The pane's main action of a row: the prominent button in the accent colour.
QPushButton* settingsMainButton(const QString& text, const QString& name, std::function<void()> onClick);

/// A typed whole-number field with arrows; `onCommit` gets the value after an arrow step or a committed
/// edit. For values the operator types while the pane keeps redrawing (clock ticks).
QSpinBox* settingsNumberField(int min, int max, const QString& suffix, const QString& name,
                              std::function<void(int)> onCommit);
/// The same over decimals, showing `decimals` places.
QDoubleSpinBox* settingsDecimalField(double min, double max, double step, int decimals, const QString& suffix,
                                     const QString& name, std::function<void(double)> onCommit);

/// Redraws a control from the store without reporting it as the operator's action.
void setQuietly(QCheckBox* box, bool on);
void setQuietly(QSpinBox* box, int value);
void setQuietly(QDoubleSpinBox* box, double value);
void setQuietly(QComboBox* box, int index);
/// Leaves a field the operator is typing in alone.
void setQuietly(QLineEdit* field, const QString& text);
/// A text changed only when it differs (no relayout on every clock tick).
void showText(QAbstractButton* button, const QString& text);
void showText(QLabel* label, const QString& text);

/// One choice of several: radio buttons under their label, or joined segments beside it.
class SettingsChoice final : public QWidget {
    Q_OBJECT
public:
    enum class Style { radio, segmented };
    SettingsChoice(const QString& label, const QStringList& options, Style style, QWidget* parent = nullptr);

    /// -1: none marked.
    int current() const;
    /// Marks option `index` (-1 or unknown: none) without reporting it.
    void setCurrent(int index);
    QAbstractButton* option(int index) const;
    int count() const;

signals:
    /// The operator chose option `index`.
    void chosen(int index);

private:
    // Radio style: the group and its buttons; segmented style: the picker.
    QButtonGroup* group_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    SegmentedPicker* segments_ = nullptr;
};

/// A value stepped between bounds by − and + buttons, shown by a label made from the value.
class SettingsStepper final : public QWidget {
    Q_OBJECT
public:
    SettingsStepper(double minimum, double maximum, double step, std::function<QString(double)> format,
                    QWidget* parent = nullptr);

    double value() const { return value_; }
    /// Shows `value` (kept within the bounds) without reporting it.
    void setValue(double value);
    QString text() const;
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    /// As the operator's + and − presses.
    void stepUp();
    void stepDown();

signals:
    /// The operator stepped to `value`.
    void stepped(double value);

private:
    void stepBy(double delta);
    void redraw();

    double minimum_, maximum_, step_;
    double value_;
    std::function<QString(double)> format_;
    QLabel* label_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* up_ = nullptr;
};

} // namespace qv
