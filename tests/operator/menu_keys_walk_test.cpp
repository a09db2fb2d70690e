// Every shortcut of the File and Edit menus pressed on the main window's keyboard in both workspaces, after
// what an operator last did there (a pad clicked, GO clicked, Return pressed, a step's field typed in): each
// reaches its menu command. The commands are caught as their shortcut arrives, so none runs (no quit, no
// panel); Save, the one an operator misses most, is also run for real after a GO and saves the show.
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>

#include "OperatorRig.h"
#include "shell/top/TopChromeBar.h"
#include "shell/top/WorkspaceSwitch.h"
#include "stacks/GoStrip.h"
#include "stacks/StepInspector.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/SaveAndWait.h"

namespace qv::test {
namespace {

/// Counts the shortcut events that reach an action and keeps them from running it.
struct ShortcutCatcher : QObject {
    std::map<QAction*, int> caught;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Shortcut) return false;
        ++caught[static_cast<QAction*>(o)];
        return true;
    }
};

struct MenuKeysWalk : ::testing::Test {
    OperatorRig rig;
    AppStore& store() { return rig.store(); }

    void SetUp() override { ASSERT_TRUE(rig.started()); }

    void switchTo(WorkspaceMode mode) {
        auto* sw = static_cast<WorkspaceSwitch*>(rig.find<TopChromeBar>()->workspaceSwitch());
        ASSERT_TRUE(rig.click(sw, sw->segmentRect(mode).center()));
        ASSERT_EQ(store().view().workspaceMode(), mode);
        rig.settle();
    }
    /// The menu bar's commands with a shortcut under the menus `titles`.
    std::vector<QAction*> commandsOf(const QStringList& titles) {
        std::vector<QAction*> out;
        for (QAction* top : rig.window().menuBar()->actions()) {
            if (!top->menu() || !titles.contains(top->text().remove('&'))) continue;
            emit top->menu()->aboutToShow();
            for (QAction* a : top->menu()->actions())
                if (!a->shortcut().isEmpty() && a->isEnabled()) out.push_back(a);
        }
        return out;
    }
    void press(const QKeySequence& keys) {
        const QKeyCombination k = keys[0];
        rig.key(k.key(), k.keyboardModifiers());
        QCoreApplication::processEvents();
    }
};

TEST_F(MenuKeysWalk, EveryFileAndEditShortcutReachesItsCommandInBothWorkspaces) {
    const auto pads = rig.padsWithAudio();
    ASSERT_GE(pads.size(), 2u);
    store().stacks().addStack("Keys");
    for (std::size_t i = 0; i < 2; ++i)
        store().stacks().appendStep(pads[i]);
    const auto commands = commandsOf({"File", "Edit"});
    ASSERT_GE(commands.size(), 8u) << "the File and Edit menus lost their shortcuts";

    struct Before {
        const char* what;
        WorkspaceMode workspace;
        std::function<void()> act;
    };
    const auto stackCleared = [&] {
        rig.key(Qt::Key_Escape, Qt::ShiftModifier);
        store().stacks().stackResetPlayhead();
        rig.settle();
    };
    const std::vector<Before> befores{
        {"a pad clicked on the board", WorkspaceMode::board,
         [&] {
             PadGridView* grid = rig.grid();
             ASSERT_TRUE(rig.click(grid, grid->tileRect(grid->indexOf(pads[0].id)).center().toPoint()));
         }},
        {"GO clicked", WorkspaceMode::stacks,
         [&] {
             stackCleared();
             ASSERT_TRUE(rig.click(rig.find<stacks::GoStrip>()->goButton()));
         }},
        {"Return pressed", WorkspaceMode::stacks,
         [&] {
             stackCleared();
             rig.key(Qt::Key_Return);
             ASSERT_EQ(store().stacks().stackPlayhead(), 1);
         }},
        {"a step's field typed in", WorkspaceMode::stacks,
         [&] {
             stackCleared();
             store().stacks().setStackShowMode(false);
             store().stacks().setSelectedStackStepId(store().stacks().activeStack()->steps.front().id);
             rig.settle();
             auto* inspector = rig.find<stacks::StepInspector>();
             ASSERT_TRUE(inspector);
             inspector->setExpanded(stacks::StepInspector::basics, true);
             rig.settle();
             ASSERT_TRUE(rig.click(inspector->titleField()));
             for (const char c : std::string("Walk"))
                 QTest::keyClick(rig.window().windowHandle(), c);
             rig.key(Qt::Key_Return);
         }},
    };
    for (const Before& before : befores) {
        SCOPED_TRACE(before.what);
        if (store().view().workspaceMode() != before.workspace) switchTo(before.workspace);
        before.act();
        rig.settle();
        ASSERT_EQ(QApplication::activeWindow(), &rig.window()) << "the main window lost the keyboard";
        ShortcutCatcher catcher;
        for (QAction* a : commands)
            a->installEventFilter(&catcher);
        for (QAction* a : commands) {
            SCOPED_TRACE(a->text().toStdString() + " " + a->shortcut().toString().toStdString());
            const bool undoing = a->shortcut() == QKeySequence(shortcut_keys::undo) ||
                                 a->shortcut() == QKeySequence(shortcut_keys::redo);
            if (undoing) {
                // The show keyboard undoes and redoes itself, before the menu: the edit is what tells.
                const std::string name = store().document().show().name;
                const bool redo = a->shortcut() == QKeySequence(shortcut_keys::redo);
                if (redo) {
                    store().document().registerUndo("Rename show");
                    store().document().editShow([](ShowSet& s) { s.name = "Renamed"; });
                    store().document().undo();
                } else {
                    store().document().registerUndo("Rename show");
                    store().document().editShow([](ShowSet& s) { s.name = "Renamed"; });
                }
                press(a->shortcut());
                EXPECT_EQ(store().document().show().name, redo ? "Renamed" : name);
                if (redo) store().document().undo();
                continue;
            }
            press(a->shortcut());
            EXPECT_EQ(catcher.caught[a], 1) << "the shortcut did not reach its command";
        }
        for (QAction* a : commands)
            a->removeEventFilter(&catcher);
    }

    // Save for real, in the stacks after a GO: the show's file is written and the unsaved mark goes.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(saveAsAndWait(store().files(), std::filesystem::path(folder.path().toStdString()) / "Keys.quorvale",
                              false));
    store().stacks().addStack("After GO");
    ASSERT_TRUE(store().document().isDirty());
    ASSERT_TRUE(rig.click(rig.find<stacks::GoStrip>()->goButton()));
    rig.settle();
    press(QKeySequence(shortcut_keys::saveProject));
    rig.settle();
    QDialog* sheet = rig.window().sheet(ShellState::Sheet::showSaveProject);
    ASSERT_TRUE(sheet && sheet->isVisible()) << "Ctrl+S did not ask to save";
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Return); // its default: Save
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store().document().isDirty(); }, 5000)) << "Ctrl+S did not save";
}

} // namespace
} // namespace qv::test
