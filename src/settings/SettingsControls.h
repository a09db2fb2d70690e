#pragma once
// The standard controls the settings panes are made of: a toggle, a labelled row, a group of choices
// (radio buttons or a segmented pair) and a stepper with a formatted label. Every control reports only the
// operator's own action (clicked, chosen, stepped), so a pane that redraws it from the store under a
// QSignalBlocker never writes back.
#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLayout;
class QPushButton;

namespace qv {

/// A text of the catalogue or the model (UTF-8) as a Qt string.
QString settingsText(std::string_view text);

/// A switch with its label; `clicked(bool)` is the operator's flip.
QCheckBox* settingsToggle(const QString& text, QWidget* parent);

/// "label   control" on one line, vertically centred.
QLayout* settingsRow(const QString& label, QWidget* control, QWidget* parent);

/// A label in the settings text colour (the style sheet would win over a palette).
QLabel* settingsLabel(const QString& text, QWidget* parent, bool muted = false);

/// One choice of several, shown as radio buttons under each other or as a segmented row of buttons.
class SettingsChoice final : public QWidget {
    Q_OBJECT
public:
    enum class Style { radio, segmented };
    SettingsChoice(const QString& label, const QStringList& options, Style style, QWidget* parent = nullptr);

    /// -1: none marked.
    int current() const;
    /// Marks option `index` (-1: none) without reporting it.
    void setCurrent(int index);
    QAbstractButton* option(int index) const;
    int count() const;

signals:
    /// The operator chose option `index`.
    void chosen(int index);

private:
    QButtonGroup* group_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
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
