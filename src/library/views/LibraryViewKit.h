#pragma once
// Small pieces the library browser and the Media Sync sheet share: their fixed colours, labels in a
// given font and colour, bands of one colour, the prominent button look, and decimal file sizes.
#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <string>

#include "shell/theme/FileSizeText.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/ThemedWidgets.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qv::libraryviews {

using themed::makeProminent;

inline const QColor kWindowBg{18, 23, 34};
inline const QColor kBarBg{26, 32, 48};
inline const QColor kPaneBg{21, 27, 40};
inline const QColor kDivider{44, 53, 72};
inline const QColor kWell{14, 18, 26};

inline QColor muted() { return toQColor(QVColor::muted); }

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

/// Paints `window` on the window background with the window's text colour and gives it a column with
/// no margins or spacing.
QVBoxLayout* windowColumn(QWidget* window);

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
/// A widget that paints itself in one colour (the bars and bands).
QWidget* band(const QColor& color, QWidget* parent = nullptr);
/// A one-point line in the divider colour.
QWidget* divider(QWidget* parent = nullptr);
/// A push button with a symbol before its text.
QPushButton* symbolButton(const QString& text, const char* symbol, QWidget* parent = nullptr);

using qv::formatFileSize;

} // namespace qv::libraryviews
