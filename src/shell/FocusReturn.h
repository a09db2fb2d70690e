#pragma once
// Gives the keyboard back to the window the operator was in when the window that had it goes: a sheet,
// a question, a settings or desk window closed by a button, by Escape or by the store. Without a window
// manager nothing else would (the keys then reach no window, and no menu shortcut acts until a click);
// with one, its own choice stands unless it chose no window of the program. install() puts one
// application-wide watch in place, once per process: it follows which of the program's windows has the
// keyboard, and when that window hides it activates the last one before it that is still on screen (the
// main window when none is). A window that comes up or takes the keyboard meanwhile keeps it.
//
// Threads: main thread.
class QWidget;

namespace qv {

class FocusReturn {
public:
    FocusReturn() = delete;

    /// Installs the watch once; each call names `fallback` (the main window) as the window that takes the
    /// keyboard when none the operator was in is left.
    static void install(QWidget& fallback);
    static bool isInstalled();
    /// Removes the watch so that a test starts with no windows followed.
    static void uninstallForTesting();
};

} // namespace qv
