#pragma once
// Labels in the theme's fonts and colours, and the capsule chip look of the mode pills and the dock's
// chips, and the prominent button of a sheet; shared by the shell and the workspaces.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <string>

class QPushButton;

namespace qv {

class ElidedLabel;
class QVButton;

namespace themed {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

/// A label in `font` and `color` that draws nothing behind itself.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
/// makeLabel() for a one-line text that gives way: cut with "…" where it lacks room, whole in its tooltip.
ElidedLabel* makeElidedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
/// Sets the label's text colour, also under a window's style sheet (no repaint when unchanged).
void setLabelColor(QLabel* label, const QColor& color);
/// A check box or radio button whose "off" box stays readable on a card (the shell's style draws it from
/// the window and base colours, which all but vanish there).
void showOffStateClearly(QWidget* control);

/// The capsule chip: `text` in `font` on elevated, black on the accent while lit.
QVButton* makeChip(const QString& text, const QFont& font, const QMargins& padding, QWidget* parent);
/// Lights the chip (checked look) without firing its handlers.
void setChipLit(QVButton* chip, bool lit);

/// The prominent (default) button of a sheet: white on the accent; `large` pads it taller.
void makeProminent(QPushButton* button, bool large = false);

} // namespace themed
} // namespace qv
