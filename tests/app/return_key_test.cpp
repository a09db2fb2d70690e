// Return as the operator types it into the program's main window, with the menu bar whose GO carries the
// Return shortcut and a standby step armed: in a text field of the board it belongs to the field and plays
// nothing; in the stacks workspace it runs GO, but a field being typed in takes it (the inline cue-number
// edit commits the number, the step filter gives up the focus, so the next Return is GO). Real key presses
// on the focused widget, with the window's animations on and off.
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "AppTestSupport.h"
#include "board/inspector/RightInspector.h"
#include "engine/AudioEngine.h"
#include "shell/ShellRoot.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "shell/top/TopChromeBar.h"
#include "stacks/ToolStrip.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/BoardViews.h"
#include "support/EventLoop.h"

namespace qv::test {
namespace {

struct ReturnKeyRig : FullSceneRig {
    explicit ReturnKeyRig(bool animations) { QVMotion::setAnimationsEnabled(animations); }
    ~ReturnKeyRig() { QVMotion::setAnimationsEnabled(true); }

    /// Starts the program, arms a stack of two steps from the first pads with audio and stands by on the
    /// first.
    void startArmed() {
        start();
        activate();
        QAction* go = nullptr;
        for (QAction* a : window().menuBar()->actions())
            if (a->menu() && !go) go = shell::findCommand(a->menu(), "GO");
        ASSERT_TRUE(go);
        ASSERT_EQ(go->shortcut(), QKeySequence(Qt::Key_Return)) << "the menu bar's GO carries Return";
        for (const auto& pad : store().document().currentPage().buttons)
            if (pad.filePath && store().stacks().activeStack()->steps.size() < 2) store().stacks().appendStep(pad);
        ASSERT_EQ(store().stacks().activeStack()->steps.size(), 2u);
        store().stacks().stackResetPlayhead();
        store().view().setWorkspaceMode(WorkspaceMode::board);
        settle();
    }
    /// The window as the operator's keys reach it. (The offscreen platform lets the window go inactive when
    /// the stacks workspace, shown, takes the focus from every widget.)
    void activate() {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    /// Lets the event loop run out what a change started (animations take a few hundred milliseconds).
    void settle() { settleFor(QVMotion::animationsEnabled() ? 500 : 20); }

    /// A click on the widget, as the operator gives it the focus.
    void clickInto(QWidget* w) {
        ASSERT_TRUE(w && w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    StackStep step(int i) { return store().stacks().activeStack()->steps[std::size_t(i)]; }
    /// Nothing fired: the playhead stands at the top and the engine is silent.
    void expectNothingPlayed() {
        EXPECT_EQ(store().stacks().stackPlayhead(), 0);
        EXPECT_FALSE(store().engine().isPlaying());
    }
    /// GO ran once: the first step fired and the playhead moved past it. Then back to the top, silent.
    void expectGoOnceAndReset() {
        EXPECT_EQ(store().stacks().stackPlayhead(), 1);
        EXPECT_EQ(store().stacks().stackFlashStepId(), step(0).id);
        store().playback().stopAllSounds(false);
        store().stacks().stackResetPlayhead();
        // The stop reaches the render thread on its next block, which a loaded machine may run late.
        EXPECT_TRUE(settleUntil([&] { return !store().engine().isPlaying(); }, std::chrono::seconds(2)));
        settle();
    }
};

class ReturnKey : public ::testing::TestWithParam<bool> {};

TEST_P(ReturnKey, InABoardTextFieldReturnBelongsToTheFieldAndPlaysNothing) {
    ReturnKeyRig r(GetParam());
    r.startArmed();
    AppStore& store = r.store();

    // The inspector's rename field: the pad is renamed as typed, Return plays nothing.
    const SoundButton pad = store.document().currentPage().buttons.back();
    store.playback().setSelectedButtonId(pad.id);
    r.settle();
    auto* inspector = r.window().findChild<RightInspector*>();
    ASSERT_TRUE(inspector);
    QTest::mouseClick(inspector->renameButton(), Qt::LeftButton);
    r.settle();
    r.clickInto(inspector->titleField());
    inspector->titleField()->selectAll();
    QTest::keyClicks(inspector->titleField(), "Intro Horn");
    QTest::keyClick(inspector->titleField(), Qt::Key_Return);
    r.settle();
    EXPECT_EQ(store.document().show().button(pad.id)->title, "Intro Horn");
    r.expectNothingPlayed();
    EXPECT_EQ(QApplication::focusWidget(), inspector->titleField()) << "the field keeps the focus";

    // The board search: Return selects the first hit and says so; nothing plays.
    auto* bar = r.window().findChild<TopChromeBar*>();
    ASSERT_TRUE(bar);
    const QString query = QString::fromStdString(r.step(1).title).left(4).toLower();
    r.clickInto(bar->searchField());
    QTest::keyClicks(bar->searchField(), query);
    ASSERT_EQ(store.shell().searchText(), query.toStdString());
    const auto hits = store.shell().searchHits();
    ASSERT_FALSE(hits.empty());
    store.playback().setSelectedButtonId(std::nullopt);
    QTest::keyClick(bar->searchField(), Qt::Key_Return);
    r.settle();
    EXPECT_EQ(store.playback().selectedButtonId(), hits.front().button.id);
    EXPECT_EQ(store.shell().statusMessage(), "Selected · " + hits.front().button.title);
    r.expectNothingPlayed();
    r.window().grab().save(QStringLiteral("return-key-board-search-%1.png").arg(GetParam() ? "motion" : "still"));

    // Without a text field the show keyboard leaves Return on the board to the menu bar's GO.
    store.shell().blurBoardSearch();
    r.settle();
    ASSERT_FALSE(ShowKeymap::isTypingInTextField());
    QTest::keyClick(&r.window(), Qt::Key_Return);
    r.expectGoOnceAndReset();
}

TEST_P(ReturnKey, InTheStacksWorkspaceReturnRunsGoExceptInATextField) {
    ReturnKeyRig r(GetParam());
    r.startArmed();
    AppStore& store = r.store();
    store.view().setWorkspaceMode(WorkspaceMode::stacks);
    r.settle();
    r.activate();
    ASSERT_FALSE(ShowKeymap::isTypingInTextField()) << "the stacks workspace leaves no field focused";

    // No text focus: GO, once.
    QTest::keyClick(&r.window(), Qt::Key_Return);
    r.expectGoOnceAndReset();

    // Typing in the step filter: Return confirms the filter and plays nothing; the field gives up the focus,
    // so the next Return is GO.
    auto* tools = r.window().findChild<stacks::ToolStrip*>();
    ASSERT_TRUE(tools);
    r.clickInto(tools->filterField());
    QTest::keyClick(tools->filterField(), Qt::Key_Return);
    r.settle();
    EXPECT_NE(QApplication::focusWidget(), tools->filterField());
    r.expectNothingPlayed();
    r.activate();
    QTest::keyClick(&r.window(), Qt::Key_Return);
    r.expectGoOnceAndReset();

    // The inline cue-number edit takes Return: the number is stored and nothing plays.
    store.stacks().setStackShowMode(false);
    store.stacks().setSelectedStackStepId(r.step(0).id);
    store.stacks().setStackCueNumberEditStepId(r.step(0).id);
    r.settle();
    auto* editor = r.window().findChild<QLineEdit*>("cueNumberEditor");
    ASSERT_TRUE(editor && editor->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->selectAll();
    QTest::keyClicks(editor, "7");
    QTest::keyClick(editor, Qt::Key_Return);
    r.settle();
    EXPECT_EQ(r.step(0).cueNumber, "7");
    EXPECT_FALSE(store.stacks().stackCueNumberEditStepId());
    r.expectNothingPlayed();
    r.window().grab().save(QStringLiteral("return-key-cue-number-%1.png").arg(GetParam() ? "motion" : "still"));
}

INSTANTIATE_TEST_SUITE_P(Animations, ReturnKey, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

} // namespace
} // namespace qv::test
