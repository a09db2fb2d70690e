#pragma once
// The dark look of the standard widgets inside the main window and its sheets (menus, fields, buttons,
// lists, scroll bars, tool tips), made from the shell palette.
class QWidget;
class QApplication;
class QPalette;
class QString;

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
};

} // namespace qv
