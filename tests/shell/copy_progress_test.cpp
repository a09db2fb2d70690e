// The media copies' progress dialog on the main window: up while a file for a pad is read or copied off
// the main thread (here from a disk that stopped answering), with what it copies and Cancel, which ends it
// at once and leaves the pad as it was.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ShellTestSupport.h"
#include "platform/core/DetachedPool.h"
#include "shell/ShellRoot.h"
#include "shell/sheets/CopyProgressDialog.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/StalledFiles.h"

using namespace qv;

namespace {
struct CopyProgressTest : test::ShellFixture {};
} // namespace

TEST_F(CopyProgressTest, ShownWhileAFileForAPadIsReadAndCancelEndsIt) {
    ShellRoot root(store());
    root.show();
    CopyProgressDialog* dialog = root.copyProgress();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());

    const auto file = rig.folder / "Stick" / "Anthem.wav";
    std::filesystem::create_directories(file.parent_path());
    test::writeWav(file, {std::vector<float>(4800, 0.2f)}, 48000, 16);
    const SoundButton pad = store().document().currentPage().buttons.back();
    {
        test::StalledFiles stick({file.parent_path()});
        store().media().assignFile(pad.id, file, false);
        settle();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window is not blocked";
        EXPECT_EQ(dialog->progressLabel()->text(), "Reading “Anthem.wav”…");
        EXPECT_EQ(dialog->progressBar()->value(), 0) << "no size known yet";
        test::savePng(*dialog, "copy_progress");

        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(store().shell().statusMessage(), "Copy of “Anthem.wav” cancelled — the pad is unchanged");
        EXPECT_TRUE(stick.mainThreadPaths().empty()) << stick.mainThreadPaths().front();
    }
    detachedPool().waitForDone(10000);
    settle();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(store().document().show().button(pad.id), pad);
}
