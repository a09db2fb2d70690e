// Return typed in a sheet or a window beside the main one, with the stacks workspace behind it where Return
// is GO: every sheet of the main window is opened in turn and Return pressed in it (its default button
// takes it, if it has one), then in the settings window; the stack never moves and nothing sounds. In the
// main window itself Return is still GO.
#include "OperatorRig.h"
#include "shell/sheets/ShellSheets.h"
#include "store/stacks/CueStacks.h"

namespace qv::test {
namespace {

struct SheetsReturn : ::testing::Test {
    OperatorRig rig;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        // Two steps in the stack and the stacks in front: Return there is GO.
        const auto pads = rig.padsWithAudio();
        ASSERT_GE(pads.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            store().playback().setSelectedButtonId(pads[i].id);
            store().stacks().addSelectedPadToStack();
        }
        store().stacks().setStackPlayhead(0);
        store().view().setWorkspaceMode(WorkspaceMode::stacks);
        rig.settle();
        ASSERT_TRUE(rig.stacksInFront());
    }
    AppStore& store() { return rig.store(); }

    /// Return in the window in front changed nothing of the show behind it.
    ::testing::AssertionResult returnStaysIn(QWidget* window, const std::string& name) {
        const QPointer<QWidget> front(window); // a sheet's default button may close it for good
        if (!front || !QTest::qWaitForWindowActive(front))
            return ::testing::AssertionFailure() << name << " is not the active window";
        const std::int64_t playhead = store().stacks().stackPlayhead();
        // To the window in front's focus, as the window system delivers a key.
        QTest::keyClick(front->windowHandle(), Qt::Key_Return);
        if (front && front->isVisible()) QTest::keyClick(front->windowHandle(), Qt::Key_Enter);
        rig.settle();
        if (store().stacks().stackPlayhead() != playhead || rig.anythingPlaying())
            return ::testing::AssertionFailure() << "Return in " << name << " ran GO";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SheetsReturn, ReturnInEverySheetAndWindowStaysThere) {
    const auto pad = rig.padsWithAudio().front();
    for (const ShellSheets::SheetEntry& entry : ShellSheets::entries()) {
        SCOPED_TRACE(entry.title);
        if (entry.sheet == ShellState::Sheet::showAEM)
            store().shell().openCueEditor(pad.id, false);
        else
            store().shell().setShown(entry.sheet, true);
        rig.settle();
        QDialog* sheet = rig.window().sheet(entry.sheet);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(returnStaysIn(sheet, entry.title));
        store().shell().setShown(entry.sheet, false);
        rig.closeSheets();
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }

    rig.settingsWindow().show();
    rig.settingsWindow().activateWindow();
    EXPECT_TRUE(returnStaysIn(&rig.settingsWindow(), "the settings window"));
    rig.settingsWindow().hide();

    // In the main window Return is GO.
    rig.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window()));
    const std::int64_t playhead = store().stacks().stackPlayhead();
    rig.key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store().stacks().stackPlayhead() != playhead; }, 2000));
}

} // namespace
} // namespace qv::test
