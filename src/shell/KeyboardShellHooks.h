#pragma once
// The main window's own three shortcuts, taken before anything else sees them and also while a text
// field has the focus: Ctrl+\ toggles stage focus, Ctrl+[ the left rail and Ctrl+] the right rail of
// the workspace in front. Further modifiers held with Ctrl do not prevent a match. Lives as long as its
// window and looks only at key presses inside it.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace qv {

class ViewPrefs;

class KeyboardShellHooks : public QObject {
    Q_OBJECT
public:
    KeyboardShellHooks(ViewPrefs& view, QWidget* window);
    ~KeyboardShellHooks() override;

    /// Runs the shortcut the key press stands for; true when it was one of the three.
    static bool handle(ViewPrefs& view, const QKeyEvent& event);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    ViewPrefs& view_;
    QWidget* window_;
    /// The key whose press follows an override this filter used.
    int pendingPress_ = 0;
};

} // namespace qv
