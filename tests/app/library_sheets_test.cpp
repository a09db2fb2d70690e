// The media library's sheets in the running program: Tools ▸ Media Library… and File ▸ Media Sync… open
// the real browser over the program's own library and the real sync sheet, twice each; a folder added
// in the browser is scanned and its track goes onto the page.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <chrono>

#include "AppTestSupport.h"
#include "app/QuorvaleApp.h"
#include "library/MediaLibraryService.h"
#include "library/views/LibraryParts.h"
#include "library/views/LibraryTrackModel.h"
#include "library/views/MediaLibraryView.h"
#include "library/views/MediaSyncView.h"
#include "shell/ShellRoot.h"
#include "shell/sheets/ShellSheets.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"

namespace qv::test {
namespace {

// Finds a menu in the menu bar by its shown title; the '&' that marks the shortcut letter is taken
// out first, so "&Tools" answers to "Tools". Null when no menu has that title.
QMenu* topMenu(ShellRoot& window, const QString& title) {
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->text().remove('&') == title) return a->menu();
    return nullptr;
}

// Goes round twice with the same two menu items. The first round adds the folder and the track,
// and the second checks that both sheets can be opened again after being closed.
TEST(LibrarySheets, TheMenusOpenTheBrowserAndTheSyncSheetOfTheRunningProgram) {
    SceneRig r;
    addLibraryParts(r.parts);
    r.start();
    // An empty show leaves slot 0 free for the added track and makes that track the one external
    // file the sync sheet counts.
    r.store().document().setShow(ShowSet::empty("Library"));
    const auto music = r.folder / "Music";
    std::filesystem::create_directories(music);
    writeWav(music / "horn.wav", {std::vector<float>(4000, 0.25f)}, 8000, 16);

    QAction* libraryItem = shell::findCommand(topMenu(r.window(), "Tools"), "Media Library\u2026");
    QAction* syncItem = shell::findCommand(topMenu(r.window(), "File"), "Media Sync\u2026");
    ASSERT_TRUE(libraryItem && syncItem);
    for (int twice = 0; twice < 2; ++twice) {
        libraryItem->trigger();
        QDialog* sheet = r.window().sheet(ShellState::Sheet::showLibrary);
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(r.window().sheets()->isPlaceholder(ShellState::Sheet::showLibrary));
        auto* browser = sheet->findChild<libraryviews::MediaLibraryView*>();
        ASSERT_TRUE(browser);
        if (twice == 0) {
            // The answer is queued before the click, since pressing the button asks the prompter
            // for a folder. One answer is queued, so the folder is added in the first round alone.
            r.prompter->openAnswers = {music};
            QTest::mouseClick(browser->addFolderButton(), Qt::LeftButton);
            auto& library = r.scene->library();
            // The scan ends some time after the click. Not scanning is also true before it starts,
            // so the wait asks for the track as well.
            ASSERT_TRUE(settleUntil([&] { return !library.isScanning() && library.trackList().size() == 1; },
                                    std::chrono::seconds(30)));
            QCoreApplication::processEvents();
            ASSERT_EQ(browser->trackModel()->rowCount(), 1);
            EXPECT_EQ(browser->countLabel()->text(), "1 tracks");
            EXPECT_FALSE(browser->addAllButton()->isEnabled()) << "nothing selected yet";
            // The list is a tree: the single top row is the parent, and the track is its first
            // child, hence the nested index.
            browser->trackList()->setCurrentIndex(
                browser->trackModel()->index(0, 0, browser->trackModel()->index(0, 0)));
            QTest::mouseClick(browser->addToPageButton(), Qt::LeftButton);
            EXPECT_EQ(r.store().document().currentPage().buttons.at(0).title, "horn");
            sheet->grab().save("scene-media-library-sheet.png");
        }
        QTest::mouseClick(browser->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(r.window().sheet(ShellState::Sheet::showLibrary));

        syncItem->trigger();
        QDialog* sync = r.window().sheet(ShellState::Sheet::showMissingMedia);
        ASSERT_TRUE(sync);
        auto* view = sync->findChild<libraryviews::MediaSyncView*>();
        ASSERT_TRUE(view);
        view->waitForInventory(); // the counts come in from off the main thread
        // The horn track stays on the page after the first round, so both rounds expect the same
        // count.
        EXPECT_EQ(view->pill(1)->text(), "1 external");
        if (twice == 0) sync->grab().save("scene-media-sync-sheet.png");
        QTest::mouseClick(view->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(r.window().sheet(ShellState::Sheet::showMissingMedia));
    }
}

} // namespace
} // namespace qv::test
