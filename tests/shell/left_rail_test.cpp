/*
 * Tests the rail of board letters and page rows together with its context menus and rename prompt.
 * Most checks edit the show in the store, let the rail settle, and compare what its letter grid
 * and page model report with the show itself; clicks are followed in the other direction, from the
 * widgets into the store. The menus and the rename call are built straight from the store, so
 * several tests need no rail at all. Prompts go to the fixture's prompter, whose answers have to
 * be queued before the action that asks.
 */
#include "shell/rail/LeftStageRail.h"

#include <QListView>
#include <QMenu>
#include <QTest>

#include "ShellTestSupport.h"
#include "shell/rail/BoardLetterGrid.h"
#include "shell/rail/PageRowsModel.h"
#include "shell/rail/RailMenus.h"
#include "shell/theme/QVButton.h"
#include "shell/top/ShellMenus.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {
namespace {

// Spells an item as ShellMenus::describe() does, with " [x]" after a disabled one, so whole menus
// can be compared as lists.
QString railItem(const char* title, bool enabled) { return QString(title) + (enabled ? "" : " [x]"); }

struct RailTest : test::ShellFixture {
    std::unique_ptr<LeftStageRail> rail() {
        auto r = std::make_unique<LeftStageRail>(store().document(), store().editing(), store());
        r->resize(200, 700);
        r->show();
        settle();
        return r;
    }
    // Reads the names from the rail's model, while namesOf() reads them from the show; comparing
    // the two proves that the rail shows the right board.
    QStringList pageNames(const LeftStageRail& r) {
        QStringList names;
        for (int i = 0; i < r.pageModel()->rowCount(); ++i)
            names << r.pageModel()->index(i).data().toString();
        return names;
    }
    static QStringList namesOf(const SoundGroup& g) {
        QStringList names;
        for (const auto& p : g.pages)
            names << QString::fromStdString(p.name);
        return names;
    }
    std::vector<QString> pageMenu(int row) {
        // The menu is made without a parent, so the unique_ptr owns it and frees it once it has
        // been described.
        std::unique_ptr<QMenu> m(rail::pageMenu(store().document(), store().editing(), store(), row, nullptr));
        return ShellMenus::describe(m.get());
    }
    std::vector<QString> boardMenu(int index) {
        std::unique_ptr<QMenu> m(rail::boardMenu(store().editing(), index, nullptr));
        return ShellMenus::describe(m.get());
    }
    /// Gives the first board `count` pages, the second one flagged as a playlist.
    void pagesOnFirstBoard(std::size_t count) {
        // Grows the list by copying the first page, so the board must already have one. From one
        // page, a count of 3 adds "Extra 1" and "Extra 2"; a smaller count cuts pages off the end.
        // Copies get a new id, since they would otherwise share the first page's.
        store().document().editShow([count](ShowSet& s) {
            auto& pages = s.groups[0].pages;
            while (pages.size() < count) {
                SoundPage p = pages.front();
                p.id = Uuid::random();
                p.name = "Extra " + std::to_string(pages.size());
                pages.push_back(p);
            }
            pages.resize(count);
            if (count > 1) pages[1].isPlaylist = true;
        });
    }
};

TEST_F(RailTest, ShowsTheBoardsLettersAndTheSelectedBoardsPages) {
    pagesOnFirstBoard(3);
    store().document().editShow(
        [](ShowSet& s) { s.groups[0].pages[1].name = "A very long page name that does not fit"; });
    auto r = rail();
    const ShowSet& show = store().document().show();
    ASSERT_GE(show.groups.size(), 1u);
    EXPECT_EQ(r->letters()->boardCount(), int(show.groups.size()));
    EXPECT_EQ(r->letters()->highlighted(), int(show.selectedGroupIndex));
    EXPECT_EQ(r->letters()->toolTipFor(0),
              QString("Board %1 — %2\nRight-click: Copy / Paste / Clear board")
                  .arg(QString::fromStdString(show.groups[0].letter), QString::fromStdString(show.groups[0].name)));
    EXPECT_EQ(pageNames(*r), namesOf(show.groups[0]));
    EXPECT_TRUE(r->pageModel()->index(1).data(PageRowsModel::PlaylistRole).toBool());
    EXPECT_EQ(r->pageModel()->index(0).data(Qt::ToolTipRole).toString(),
              QString("Page “%1”\nRight-click: Copy / Paste / Clear / Delete page")
                  .arg(QString::fromStdString(show.groups[0].pages[0].name)));
    // Narrowing the rail makes the letters wrap, so the grid has to grow in height; the last tile
    // is the one that would stick out.
    r->resize(176, 700);
    settle();
    EXPECT_LE(r->letters()->tileRect(r->letters()->boardCount() - 1).bottom(), r->letters()->height())
        << "letters that wrap to a second row get its room";
    test::savePng(*r, "left_rail");
}

TEST_F(RailTest, ASelectionBeyondTheBoardsShowsTheFirstBoardWithNoLetterLit) {
    pagesOnFirstBoard(2);
    // An index past the end lights no letter, yet the rail falls back to the pages of board 0
    // instead of staying empty.
    store().document().editShow([](ShowSet& s) { s.selectedGroupIndex = 99; });
    auto r = rail();
    EXPECT_EQ(r->letters()->highlighted(), -1);
    EXPECT_EQ(pageNames(*r), namesOf(store().document().show().groups[0]));
    EXPECT_EQ(rail::shownBoardIndex(store().document().show()), 0u);
    // Works on a copy, so the store keeps its boards for the rename below. Without boards there is
    // nothing to fall back to, and the index has no value.
    ShowSet none = store().document().show();
    none.groups.clear();
    EXPECT_FALSE(rail::shownBoardIndex(none).has_value());
    // A page operation acts on the board shown, not on the board the index would name.
    rig.prompter->textAnswers.push_back("Renamed");
    const std::unique_ptr<QMenu> menu(rail::pageMenu(store().document(), store().editing(), store(), 1, nullptr));
    QAction* rename = ShellMenus::find(menu.get(), "Rename…");
    ASSERT_TRUE(rename);
    rename->trigger();
    // The selected index is still 99 here, so the new name landing in board 0 shows that the menu
    // uses the same fallback as the rail.
    EXPECT_EQ(store().document().show().groups[0].pages[1].name, "Renamed");
}

TEST_F(RailTest, MenusOfferTheirItemsAndFollowTheClipboardsAndThePageCount) {
    pagesOnFirstBoard(1);
    // Paste is enabled by what the clipboards hold, so both are emptied to give a known start.
    store().editing().setBoardClipboard(std::nullopt);
    store().editing().setPageClipboard(std::nullopt);
    using V = std::vector<QString>;
    EXPECT_EQ(boardMenu(0),
              (V{railItem("Copy Board", true), railItem("Paste Board", false), "-", railItem("Clear Board…", true)}));
    EXPECT_EQ(pageMenu(0),
              (V{railItem("Copy Page", true), railItem("Paste Page", false), "-", railItem("Toggle Playlist", true),
                 railItem("Rename…", true), "-", railItem("Clear Page…", true), railItem("Delete Page…", false)}))
        << "the only page cannot be deleted";

    store().editing().setBoardClipboard(store().document().show().groups[0]);
    store().editing().setPageClipboard(store().document().show().groups[0].pages[0]);
    pagesOnFirstBoard(2);
    EXPECT_EQ(boardMenu(0)[1], railItem("Paste Board", true));
    // Separators take a place in the list too: Paste is at 1, the playlist item at 3 and Delete at
    // 7.
    const V second = pageMenu(1);
    EXPECT_EQ(second[1], railItem("Paste Page", true));
    // pagesOnFirstBoard() flags the second page as a playlist, which turns the item's wording
    // round.
    EXPECT_EQ(second[3], railItem("Turn Off Playlist", true));
    EXPECT_EQ(second[7], railItem("Delete Page…", true)) << "a second page makes both deletable";
    EXPECT_EQ(pageMenu(0)[7], railItem("Delete Page…", true));
}

TEST_F(RailTest, TheAddBoardButtonStopsAtTwentySixBoards) {
    auto r = rail();
    EXPECT_EQ(r->addBoardButton()->isEnabled(), true);
    store().document().editShow([](ShowSet& s) {
        while (s.groups.size() < 26) {
            SoundGroup g = s.groups.front();
            g.id = Uuid::random();
            // The letter follows from the number of boards so far: with 5 boards the next is "F",
            // and with 25 it is "Z", where the loop ends.
            g.letter = std::string(1, char('A' + s.groups.size()));
            s.groups.push_back(g);
        }
    });
    // The rail was built before the edit, so it needs a turn of the event loop to catch up.
    settle();
    EXPECT_FALSE(r->addBoardButton()->isEnabled());
    EXPECT_EQ(r->letters()->boardCount(), 26);
    // Different widths give different numbers of rows; the last letter, index 25, must stay inside
    // the grid both downwards and sideways.
    for (int width : {140, 176, 320}) {
        r->resize(width, 700);
        settle();
        const QRectF last = r->letters()->tileRect(25);
        EXPECT_LE(last.bottom(), r->letters()->height()) << width << ": every row of letters has its room";
        EXPECT_LE(last.right(), r->letters()->width()) << width;
    }
    test::savePng(*r, "left_rail_26_boards");
}

TEST_F(RailTest, RenameAsksWithTheCurrentNameAndCancelChangesNothing) {
    const std::string name = store().document().show().groups[0].pages[0].name;
    // No answer is queued, so the prompt ends as cancelled and the name must stay.
    rail::renamePage(store().editing(), store(), 0, QString::fromStdString(name));
    ASSERT_EQ(rig.prompter->textsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->textsAsked[0].title, "Rename page");
    EXPECT_EQ(rig.prompter->textsAsked[0].text, name);
    EXPECT_EQ((rig.prompter->textsAsked[0].buttons), (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(store().document().show().groups[0].pages[0].name, name);
    // An empty answer is not a cancel: it is taken as the new name.
    rig.prompter->textAnswers.push_back("");
    rail::renamePage(store().editing(), store(), 0, QString::fromStdString(name));
    EXPECT_EQ(store().document().show().groups[0].pages[0].name, "") << "the text goes as typed, empty included";
}

TEST_F(RailTest, ClicksSelectBoardsAndPages) {
    pagesOnFirstBoard(3);
    auto r = rail();
    const QRect row = r->pages()->visualRect(r->pageModel()->index(2));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list view itself.
    QTest::mouseClick(r->pages()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(store().document().show().groups[0].selectedPageIndex, 2);
    // The second letter can be clicked if the starting show has a second board; otherwise this
    // part is passed over.
    if (store().document().show().groups.size() > 1) {
        QTest::mouseClick(r->letters(), Qt::LeftButton, {}, r->letters()->tileRect(1).center().toPoint());
        EXPECT_EQ(store().document().show().selectedGroupIndex, 1);
        // The click changes the store, and the lit letter has followed without a settle() in
        // between.
        EXPECT_EQ(r->letters()->highlighted(), 1);
    }
}

} // namespace
} // namespace qv
