#pragma once
// The operator's main window: top chrome bar, the body of the workspace in front and the transport dock,
// stacked in one column on the shell background, with the MIDI learn banner between the top bar and the
// body while a learn waits (it takes its own room, so it covers nothing that plays). The workspaces come
// from the parts' list; a board or stacks workspace not in it shows the shell's stand-in. It owns no show state: everything follows
// the store's published fields.
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <vector>

#include "shell/ShellParts.h"
#include "store/shell/Sheet.h"

class QAction;
class QStackedWidget;
class QDialog;
class QMenu;
class QVBoxLayout;

namespace qv {

class AppStore;

class ShellRoot : public QMainWindow {
    Q_OBJECT
public:
    explicit ShellRoot(AppStore& store, ShellParts parts = {}, QWidget* parent = nullptr);
    ~ShellRoot() override;

    AppStore& store() const { return store_; }
    const ShellParts& parts() const { return parts_; }

    QWidget* topChrome() const { return top_; }
    QWidget* midiLearnBanner() const { return banner_; }
    /// The body of the workspace in front.
    QWidget* body() const;
    /// The body of a workspace; null until it was built (with the window, or the first time it came to
    /// the front).
    QWidget* workspaceBody(WorkspaceMode mode) const;
    QWidget* boardBody() const { return workspaceBody(WorkspaceMode::board); }
    QWidget* stacksBody() const { return workspaceBody(WorkspaceMode::stacks); }
    QWidget* transportDock() const { return dock_; }
    /// The body's context menu, as a secondary click opens it.
    QMenu* bodyContextMenu(QWidget* parent);
    /// The open dialog of a sheet, else nullptr.
    QDialog* sheet(Sheet sheet) const;
    class ShellSheets* sheets() const {
        return sheets_;
    }
    /// The workspace import's progress dialog (shown while the store's import runs).
    QDialog* importProgress() const;
    /// The media copies' progress dialog (a file copied for a pad, a save's media collected).
    class CopyProgressDialog* copyProgress() const;
    /// Commands of this window whose shortcuts work in each of its sheets and progress dialogs as well
    /// (Quit): one of those in front holds the keyboard, and this window's own shortcuts do not reach past
    /// it.
    void setCommandsOfEveryWindow(const QList<QAction*>& commands);

private:
    void refreshChrome();
    void refreshWorkspace();
    void refreshTitle();
    QWidget* buildWorkspace(const ShellParts::Workspace& workspace);

    AppStore& store_;
    ShellParts parts_;
    QWidget* top_ = nullptr;
    QWidget* banner_ = nullptr;
    QStackedWidget* bodies_ = nullptr;
    std::map<WorkspaceMode, QWidget*> workspaceBodies_;
    QWidget* dock_ = nullptr;
    class ShellSheets* sheets_ = nullptr;
    class ImportProgressDialog* importProgress_ = nullptr;
    class CopyProgressDialog* copyProgress_ = nullptr;
};

} // namespace qv
