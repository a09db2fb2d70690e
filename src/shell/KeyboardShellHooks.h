#pragma once
// The main window's own three shortcuts, taken before anything else sees them and also while a text
// field has the focus: Ctrl+\ toggles stage focus, Ctrl+[ the left rail and Ctrl+] the right rail of
// the workspace in front. Further modifiers held with Ctrl do not prevent a match. Lives as long as its
// window and looks only at key presses inside it.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace qv {

class AppStore;

class KeyboardShellHooks : public QObject {
    Q_OBJECT
public:
    KeyboardShellHooks(AppStore& store, QWidget* window);
    ~KeyboardShellHooks() override;

    /// Runs the shortcut the key press stands for; true when it was one of the three.
    static bool handle(AppStore& store, const QKeyEvent& event);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    AppStore& store_;
    QWidget* window_;
    /// The key whose press follows an override this filter used.
    int pendingPress_ = 0;
};

} // namespace qv
