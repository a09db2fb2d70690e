#pragma once
// The Audio Patch window's button looks, shared by its regions: the primary (accent) button, the
// secondary (bordered panel) button and its label, and the legend swatch of the matrix.
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace qv::patch {

/// Semibold 12 px dark text on the accent colour, radius 6, 14 × 8 px inside; runs `action` when pressed.
QPushButton* primaryBtn(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
/// Semibold 12 px text on the elevated panel, outlined in the border colour, radius 6, 12 × 8 px inside.
QPushButton* secondaryBtn(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
/// The secondary look on a plain label (a menu button's face).
QLabel* secondaryLabel(const QString& title, QWidget* parent = nullptr);
/// The secondary look's style sheet, for buttons that carry a menu.
QString secondaryStyle(const QString& selector);
/// A small rounded swatch of `color`, outlined in `stroke` when given.
QWidget* legendDot(const QColor& color, int size, std::optional<QColor> stroke = std::nullopt,
                   QWidget* parent = nullptr);

} // namespace qv::patch
