#pragma once
// The operator's main window: top chrome bar, MIDI learn banner, the body of the workspace in front
// (board or stacks) and the transport dock, stacked in one column on the shell background. It owns no
// show state: everything follows the store's published fields.
#include <QMainWindow>

#include "shell/ShellParts.h"
#include "store/shell/ShellState.h"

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
    QWidget* boardBody() const { return boardBody_; }
    /// Built the first time the stacks workspace comes to the front.
    QWidget* stacksBody() const { return stacksBody_; }
    QWidget* transportDock() const { return dock_; }
    /// The body's context menu, as a secondary click opens it.
    QMenu* bodyContextMenu(QWidget* parent);
    /// The open dialog of a sheet, else nullptr.
    QDialog* sheet(ShellState::Sheet sheet) const;
    class ShellSheets* sheets() const {
        return sheets_;
    }

private:
    void refreshChrome();
    void refreshWorkspace();
    void refreshTitle();

    AppStore& store_;
    ShellParts parts_;
    QWidget* top_ = nullptr;
    QWidget* banner_ = nullptr;
    QStackedWidget* bodies_ = nullptr;
    QWidget* boardBody_ = nullptr;
    QWidget* stacksBody_ = nullptr;
    QWidget* dock_ = nullptr;
    class ShellSheets* sheets_ = nullptr;
};

} // namespace qv
