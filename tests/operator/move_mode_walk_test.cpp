// The board's move mode is entered by a held press or Move Cue only. A press whose release never reaches
// the grid (a dialog opened meanwhile takes it) picks nothing up, and the next click on a pad fires it.
#include <QFileDialog>

#include "OperatorRig.h"
#include "shell/widgets/FileDialogs.h"
#include "store/media/MediaOps.h"
#include "store/playback/BoardMoveMode.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

struct MoveModeWalk : ::testing::Test {
    OperatorRig rig;
    std::vector<SoundButton> pads;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        pads = rig.padsWithAudio();
        ASSERT_GE(pads.size(), 2u);
    }
    AppStore& store() { return rig.store(); }
    QPoint tileInWindow(const SoundButton& pad) {
        PadGridView* grid = rig.grid();
        return rig.inWindow(grid, grid->tileRect(grid->indexOf(pad.id)).center().toPoint());
    }
    /// Longer than a held press takes to pick a pad up.
    static int pastTheHoldMs() { return int(BoardMoveMode::kArmSeconds * 1500); }

    /// The program's file dialog, left open past the hold, then confirmed with Return on `file`.
    static std::optional<std::filesystem::path> confirmWithReturn(const std::filesystem::path& file) {
        QFileDialog dialog(QApplication::activeWindow(), "Assign Audio File",
                           QString::fromStdString(file.parent_path().string()));
        shell::prepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.selectFile(QString::fromStdString(file.string()));
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(pastTheHoldMs());
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().front().toStdString());
    }
};

TEST_F(MoveModeWalk, AssignConfirmedWithReturnLeavesNoMoveModeAndTheNextClickFires) {
    const SoundButton target = pads[0];
    const std::filesystem::path file = *pads[1].filePath;
    rig.prompter->openFileShown = [&](const StoreFilePanel&) { return confirmWithReturn(file); };

    // Settings opened and closed with Escape before the assign, as the operator had it.
    rig.settingsWindow().show();
    rig.settingsWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.settingsWindow()));
    QTest::keyClick(rig.settingsWindow().windowHandle(), Qt::Key_Escape);
    rig.settingsWindow().hide();
    rig.settle();

    struct Route {
        const char* name;
        bool leftHeld; // a press on the tile still held when the menu opens
    };
    for (const Route route : {Route{"menu, dialog", false}, Route{"held press, menu, dialog", true}}) {
        SCOPED_TRACE(route.name);
        const QPoint at = tileInWindow(target);
        if (route.leftHeld) QTest::mousePress(rig.window().windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseClick(rig.window().windowHandle(), Qt::RightButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([] { return OperatorRig::popup() != nullptr; }, 2000));
        ASSERT_TRUE(rig.choose(OperatorRig::popup(), {"Assign Audio File…"}));
        rig.settle();
        QTest::qWait(pastTheHoldMs()); // a hold left running would pick the pad up by now
        EXPECT_FALSE(store().playback().boardMove().boardMoveSourceId()) << "move mode entered without a hold";

        // The next click fires the pad.
        ASSERT_TRUE(rig.click(rig.grid(), rig.grid()->tileRect(rig.grid()->indexOf(target.id)).center().toPoint()));
        EXPECT_TRUE(rig.waitPlaying(target.id)) << store().shell().statusMessage();
        // Quiet again for the next route (not what is judged here: a key may go to the window the dialog left
        // active on a loaded machine).
        store().perform(ShowCommand::of(ShowCommand::Kind::hardStop));
        ASSERT_TRUE(rig.waitPlaying(target.id, false));
        store().playback().boardMove().cancelBoardMoveMode(true);
        rig.settle();
    }
}

} // namespace
} // namespace qv::test
