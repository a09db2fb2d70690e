#pragma once
// The dark look of the standard widgets inside the main window and its sheets (menus, fields, buttons,
// lists, scroll bars, tool tips), made from the shell palette.
class QColor;
class QFont;
class QLabel;
class QWidget;
class QApplication;
class QPalette;
class QString;

class QPainter;
class QRegion;

namespace qv {

class ShellStyle {
public:
    ShellStyle() = delete;

    static QPalette palette();
    static QString styleSheet();
    /// Dark palette and style sheet for the whole application (menus and tool tips are top-level
    /// windows, so they are styled application-wide).
    static void applyToApplication(QApplication& app);
    /// The same for one window and everything inside it (sheets are its children).
    static void applyTo(QWidget* window);

    /// A label in its own font and colour (the style sheet's label colour would win over a palette).
    /// Fills `region` of `widget` with `color` except where a visible child that paints all of itself
    /// (opaque, or filling its background) lies, looking two levels down: what is drawn over anyway is
    /// not filled first.
    static void fillUncovered(QPainter& painter, const QWidget& widget, const QRegion& region, const QColor& color);

    static QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
};

} // namespace qv
