#pragma once
// The stage outputs among the application's windows (the stage display, the scoreboard, the game clock,
// the video windows: pictures for an audience, marked by whoever makes them) and the operator's windows
// over them. A stage output may stay on top of every other window, and may share the operator's screen;
// the windows the operator opens (sheets, desks, editors, questions) then come up above it: while a stage
// output that stays on top shows on a window's screen, that window stays on top as well, so it comes up
// in front and is brought in front again when the operator raises it. The main show window is left below
// the outputs, as their "always on top" asks. Questions go over the window the operator works in, never
// over a stage output, even when one was the last to take the keyboard.
//
// The application's window registry (AppWindowPlacement) hands every window it sees shown, hidden or
// activated to this class.
//
// Threads: main thread.
class QWidget;

namespace qv {

class WindowStacking {
public:
    WindowStacking() = delete;

    /// Marks `window` as a stage output, for as long as it lives.
    static void markStageOutput(QWidget* window);
    static bool isStageOutput(const QWidget* window);

    /// The window the operator works in: the active window unless it is a stage output; else the window
    /// other than a stage output that was active last and still shows; else the main show window while it
    /// shows. None of them: null.
    static QWidget* operatorWindow();

    /// Keeps `window` (an operator's window) on top while a stage output that stays on top shows on its
    /// screen, and drops what it kept once none does; its own flags are left as they are. Stage outputs
    /// and the main show window are left alone.
    static void keepAboveStageOutputs(QWidget* window);

    /// The registry's hooks: a window of the application is about to show, has hidden, was activated.
    static void windowShowing(QWidget* window);
    static void windowHidden(QWidget* window);
    static void windowActivated(QWidget* window);
};

} // namespace qv
