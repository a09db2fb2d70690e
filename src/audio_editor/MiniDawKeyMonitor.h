#pragma once
// The Audio Editor's keys: an application event filter that exists only while the editor shows. It sees
// every key press of the application before the focused control and the menu shortcuts, runs the
// editor's command for the keys the editor owns and lets every other key through unchanged. Deleting
// the monitor removes the filter. Main thread only.
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class QCoreApplication;
class QKeyEvent;

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawKeyMonitor final : public QObject {
    Q_OBJECT
public:
    /// A monitor for the editor `state` (its child); it sees nothing until installed.
    explicit MiniDawKeyMonitor(MiniDawEditorState& state);
    ~MiniDawKeyMonitor() override;

    /// Filters the application's key presses from now on and becomes the state's `keyMonitor`, replacing
    /// (deleting) the monitor there before.
    void install(QCoreApplication* app);

    /// The editor's key rules for one press: runs the command and answers true when the editor used the
    /// key, false when the key goes on to the window. `scanCode` finds the letter keys on layouts whose
    /// letters are not Latin.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, std::uint32_t scanCode = 0, bool autoRepeat = false);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    bool onKey(QKeyEvent* event, bool override);
    bool deleteKey();

    struct Asked {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool used;
    };

    MiniDawEditorState& state_;
    QPointer<QCoreApplication> app_;
    std::optional<Asked> asked_;
    bool running_ = false;
};

} // namespace qv::audioeditor
