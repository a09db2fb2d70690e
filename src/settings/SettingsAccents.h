#pragma once
// Accents the settings panes share beyond the card and the controls: the safety row (a shield and one
// sentence, for the fixed rules the Safety and Updates panes list), the symbol mark, the prominent tinted
// button and the card's thin divider. They keep no state.
#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

class QLabel;

namespace qv {

/// A shield in the playlist green and the sentence in 12 px system text, top-aligned, 8 px apart; the
/// sentence wraps. Its label is named "safetyRowText".
QWidget* safetyRow(const QString& text, QWidget* parent = nullptr);

/// A symbol of the icon table in `color`, `size` px square, drawn at the screen's pixel ratio.
QWidget* symbolMark(std::string_view symbol, const QColor& color, double size, QWidget* parent = nullptr);

/// A filled button in `tint` with white text: the pane's main action.
QPushButton* prominentButton(const QString& text, const QColor& tint, QWidget* parent = nullptr);

/// A 1 px line across the card in the card's border colour.
QWidget* settingsDivider(QWidget* parent = nullptr);

} // namespace qv
