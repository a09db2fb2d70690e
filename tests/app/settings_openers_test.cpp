// Every settings opener asks for its own pane before it shows the hub: the workspace settings menus, the
// stacks and pad menus, the Edit menu, the patch request and the top bar's Settings button. The hub in the
// sheet shows the pane asked for.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include <functional>

#include "AppTestSupport.h"
#include "board/grid/PadTileMenu.h"
#include "model/SettingsPane.h"
#include "settings/SettingsHub.h"
#include "shell/ShellRoot.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "shell/top/TopChromeBar.h"
#include "stacks/StacksMenus.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/BoardViews.h"

namespace qv::test {
namespace {

using Sheet = ShellState::Sheet;

QAction* menuBarItem(QMenuBar* bar, const QString& menu, const QString& text) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->text().remove('&') == menu) return menuItem(a->menu(), text);
    return nullptr;
}

struct OpenerRow {
    const char* name;
    WorkspaceMode mode;
    /// Presses the opener (a menu's item, the menu bar's, or a button).
    std::function<void(SceneRig&, QWidget& owner)> press;
    SettingsPane pane;
};

void trigger(QMenu* menu, const QString& text) {
    QAction* a = menuItem(menu, text);
    ASSERT_TRUE(a) << text.toStdString();
    a->trigger();
}

TEST(SettingsOpeners, EachOpenerShowsTheHubOnItsPane) {
    FullSceneRig r;
    r.start();
    AppStore& store = r.store();
    ShellRoot& window = r.window();
    const SoundButton pad = store.document().currentPage().buttons.front();

    const OpenerRow rows[] = {
        {"workspace menu, board", WorkspaceMode::board,
         [](SceneRig& r, QWidget& o) {
             trigger(WorkspaceSettingsMenu::modePrimary(r.scene->store().shell(), r.scene->store().view(), true, &o),
                     "Board Settings…");
         },
         SettingsPane::board},
        {"workspace menu, stacks", WorkspaceMode::stacks,
         [](SceneRig& r, QWidget& o) {
             trigger(WorkspaceSettingsMenu::modePrimary(r.scene->store().shell(), r.scene->store().view(), true, &o),
                     "Stacks Settings…");
         },
         SettingsPane::stacks},
        {"workspace menu, all", WorkspaceMode::stacks,
         [](SceneRig& r, QWidget& o) {
             trigger(WorkspaceSettingsMenu::stacksOnly(r.scene->store().shell(), true, &o), "All Settings…");
         },
         SettingsPane::general},
        {"board-only menu", WorkspaceMode::stacks,
         [](SceneRig& r, QWidget& o) {
             trigger(WorkspaceSettingsMenu::boardOnly(r.scene->store().shell(), false, &o), "Board Settings…");
         },
         SettingsPane::board},
        {"stacks workspace menu", WorkspaceMode::stacks,
         [](SceneRig& r, QWidget& o) {
             trigger(stacks::stacksSettingsMenu(r.scene->store().shell(), false, &o), "Stacks Settings…");
         },
         SettingsPane::stacks},
        {"stacks workspace menu, all", WorkspaceMode::stacks,
         [](SceneRig& r, QWidget& o) {
             trigger(stacks::stacksSettingsMenu(r.scene->store().shell(), true, &o), "All Settings…");
         },
         SettingsPane::general},
        {"pad menu", WorkspaceMode::board,
         [&pad](SceneRig& r, QWidget& o) {
             trigger(buildPadTileMenu(r.scene->store().playback(), r.scene->store().document(),
                                      r.scene->store().shell(), r.scene->store().media(), r.scene->store().editing(),
                                      r.scene->store().stacks(), r.scene->store(), pad, false, &o, {}),
                     "Board Settings…");
         },
         SettingsPane::board},
        {"workspace item in stacks", WorkspaceMode::stacks,
         [](SceneRig& r, QWidget& o) {
             auto* menu = new QMenu(&o);
             WorkspaceSettingsMenu::addModePrimaryItem(menu, r.scene->store().shell(), r.scene->store().view());
             trigger(menu, "Stacks Settings…");
         },
         SettingsPane::stacks},
        {"workspace item on the board", WorkspaceMode::board,
         [](SceneRig& r, QWidget& o) {
             auto* menu = new QMenu(&o);
             WorkspaceSettingsMenu::addModePrimaryItem(menu, r.scene->store().shell(), r.scene->store().view());
             trigger(menu, "Board Settings…");
         },
         SettingsPane::board},
        {"Edit ▸ Settings…", WorkspaceMode::stacks,
         [&window](SceneRig&, QWidget&) {
             QAction* a = menuBarItem(window.menuBar(), "Edit", "Settings…");
             ASSERT_TRUE(a);
             a->trigger();
         },
         SettingsPane::general},
        {"Show ▸ Audio Patch…", WorkspaceMode::board,
         [&window](SceneRig&, QWidget&) {
             QAction* a = menuBarItem(window.menuBar(), "Show", "Audio Patch…");
             ASSERT_TRUE(a);
             a->trigger();
         },
         SettingsPane::audioPatch},
        {"Tools ▸ Companion Host…", WorkspaceMode::board,
         [&window](SceneRig&, QWidget&) {
             QAction* a = menuBarItem(window.menuBar(), "Tools", "Companion Host…");
             ASSERT_TRUE(a);
             a->trigger();
         },
         SettingsPane::remote},
        {"top bar Settings button", WorkspaceMode::stacks,
         [&window](SceneRig&, QWidget&) {
             auto* top = window.findChild<TopChromeBar*>();
             ASSERT_TRUE(top);
             QTest::mouseClick(top->settingsButton(), Qt::LeftButton);
         },
         SettingsPane::general},
    };

    for (const OpenerRow& row : rows) {
        SCOPED_TRACE(row.name);
        store.shell().setShown(Sheet::showSetup, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed sheet is gone
        store.view().setWorkspaceMode(row.mode);
        // A pane other than the one wanted, so that an opener leaving it alone is caught.
        store.shell().setSettingsPane(row.pane == SettingsPane::legal ? SettingsPane::about : SettingsPane::legal);
        QCoreApplication::processEvents();
        QWidget owner;
        row.press(r, owner);
        QCoreApplication::processEvents();
        EXPECT_EQ(store.shell().settingsPane(), row.pane);
        EXPECT_TRUE(store.shell().isShown(Sheet::showSetup));
        auto* hub = window.findChild<SettingsHub*>();
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->pane(), row.pane);
    }
}

TEST(SettingsOpeners, ThePaneIsNoneUntilAskedAndTheOpenHubFollowsIt) {
    SceneRig r;
    addSettingsParts(r.parts);
    r.start();
    AppStore& store = r.scene->store();
    EXPECT_EQ(store.shell().settingsPane(), std::nullopt);
    // The settings window, built while no pane is asked for, starts on General.
    auto* own = r.scene->settingsWindow().findChild<SettingsHub*>();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pane(), SettingsPane::general);

    store.shell().openSettings(SettingsPane::audioPatch);
    QCoreApplication::processEvents();
    auto* hub = r.scene->mainWindow().findChild<SettingsHub*>();
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->pane(), SettingsPane::audioPatch);
    EXPECT_EQ(hub->subtitleLabel()->text(), "Where each bus lands on the interface");
    // The sheet takes the wide frame of the Patch pane.
    EXPECT_GE(hub->window()->width(), 960);
    hub->window()->grab().save("settings-openers-patch.png");

    // While shown it follows a new pane and ignores a change to none; the settings window, not shown,
    // keeps its own until it comes on screen.
    store.shell().setSettingsPane(SettingsPane::remote);
    EXPECT_EQ(hub->pane(), SettingsPane::remote);
    store.shell().setSettingsPane(std::nullopt);
    EXPECT_EQ(hub->pane(), SettingsPane::remote);
    EXPECT_EQ(own->pane(), SettingsPane::general);
}

// Over the stacks workspace, where Return and Space are GO: in the settings sheet Space flips the focused
// switch and Return is Done; the stack does not move.
TEST(SettingsOpeners, InTheSheetSpaceAndReturnAreTheHubsNotGo) {
    SceneRig r;
    addSettingsParts(r.parts);
    r.start();
    AppStore& store = r.scene->store();
    store.view().setWorkspaceMode(WorkspaceMode::stacks);
    store.shell().openSettings(SettingsPane::stacks);
    QCoreApplication::processEvents();
    auto* hub = r.scene->mainWindow().findChild<SettingsHub*>();
    ASSERT_TRUE(hub);
    QApplication::setActiveWindow(hub->window());
    auto* toggle = hub->findChild<QCheckBox*>();
    ASSERT_TRUE(toggle);
    toggle->setFocus();
    const bool before = toggle->isChecked();
    store.shell().setStatusMessage("Ready");
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(toggle->isChecked(), !before);
    EXPECT_EQ(store.shell().statusMessage(), "Ready") << "no GO";
    QTest::keyClick(toggle, Qt::Key_Return);
    EXPECT_FALSE(store.shell().isShown(Sheet::showSetup));
    EXPECT_EQ(store.shell().settingsPane(), std::nullopt);
    EXPECT_EQ(store.shell().statusMessage(), "Ready") << "no GO";
}

// As operators run it (animations on) and as the end-state tests do (off): the pad menu's Board Settings…
// brings up the sheet on the board pane.
TEST(SettingsOpeners, BoardSettingsShowsTheBoardPaneWithAndWithoutAnimations) {
    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        QVMotion::setAnimationsEnabled(animations);
        SceneRig r;
        addSettingsParts(r.parts);
        r.start();
        AppStore& store = r.scene->store();
        store.view().setWorkspaceMode(WorkspaceMode::board);
        QWidget owner;
        for (int press = 0; press < 2; ++press) { // a second press finds the sheet open and keeps the pane
            trigger(buildPadTileMenu(store.playback(), store.document(), store.shell(), store.media(), store.editing(),
                                     store.stacks(), store, store.document().currentPage().buttons.front(), false,
                                     &owner, {}),
                    "Board Settings…");
            QTest::qWait(400); // past any sheet animation
        }
        EXPECT_EQ(store.shell().settingsPane(), SettingsPane::board);
        auto* hub = r.scene->mainWindow().findChild<SettingsHub*>();
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->pane(), SettingsPane::board);
        EXPECT_TRUE(hub->isVisible());
        const QImage shot = hub->window()->grab().toImage();
        shot.save(animations ? "settings-board-animated.png" : "settings-board.png");
        EXPECT_FALSE(shot.isNull());
    }
    QVMotion::setAnimationsEnabled(true);
}

// Tools ▸ Companion Host… from the real menu bar, pressed twice, as operators run it and without
// animations: the sheet on the Companion pane.
TEST(SettingsOpeners, CompanionHostShowsTheCompanionPaneWithAndWithoutAnimations) {
    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        QVMotion::setAnimationsEnabled(animations);
        SceneRig r;
        addSettingsParts(r.parts);
        r.start();
        AppStore& store = r.scene->store();
        QAction* item = menuBarItem(r.window().menuBar(), "Tools", "Companion Host…");
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        for (int press = 0; press < 2; ++press) {
            item->trigger();
            QTest::qWait(400); // past any sheet animation
        }
        EXPECT_EQ(store.shell().settingsPane(), SettingsPane::remote);
        auto* hub = r.scene->mainWindow().findChild<SettingsHub*>();
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->pane(), SettingsPane::remote);
        EXPECT_TRUE(hub->isVisible());
        const QImage shot = hub->window()->grab().toImage();
        shot.save(animations ? "settings-companion-animated.png" : "settings-companion.png");
        EXPECT_FALSE(shot.isNull());
    }
    QVMotion::setAnimationsEnabled(true);
}

} // namespace
} // namespace qv::test
