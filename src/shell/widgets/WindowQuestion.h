#pragma once
// A question (an alert, a text prompt, a file dialog) that waits for its answer over the one window it
// asks about. Qt's own modality would lock every window, the dock's Stop with them; here the dialog is not
// modal to Qt, and while it waits only its window refuses the mouse and the keyboard, except the controls
// marked live (the dock's Stop and Pause), which an operator must reach with sound playing. Other windows
// stay live. The caller waits in a nested event loop, so the world may change before the answer comes:
// what the question asked about may be gone by then, and withdrawAll() ends every open question as its
// Escape would (the show it asked about was replaced).
//
// Threads: main thread.
class QDialog;
class QWidget;

namespace qv::shell {

class WindowQuestion {
public:
    WindowQuestion() = delete;

    /// A control (or a widget holding controls) with this property true stays live under a question.
    static constexpr const char* kLiveProperty = "quorvales.liveUnderQuestions";

    /// Shows `dialog` over `owner` (none: over nothing, every window stays live) and returns once it is
    /// answered, hidden or withdrawn, with the dialog's result code.
    static int ask(QDialog& dialog, QWidget* owner);
    /// Shows `dialog` over `owner` the same way without waiting: the caller hears of the answer through
    /// the dialog's signals.
    static void open(QDialog& dialog, QWidget* owner);
    /// The question last asked that is still open, else nullptr.
    static QDialog* current();
    /// The widget is a question waiting for its answer.
    static bool isQuestion(const QWidget* window);
    /// Ends every open question as its Escape would; the callers go on with the backing-out answer.
    static void withdrawAll();
};

} // namespace qv::shell
