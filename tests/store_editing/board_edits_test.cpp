// Re-minted copies, fresh pages, the selection after a delete, session comparisons.
#include <gtest/gtest.h>

#include <set>

#include "store/rules/BoardEdits.h"
#include "store/rules/MiniDawCompare.h"

using namespace qv;
using namespace qv::rules;

TEST(BoardEdits, RemintedCopiesHaveFreshIdsAndKeepEverythingElse) {
    SoundGroup board;
    board.letter = "A";
    board.pages = {SoundPage::blank("Main", 3, 3), SoundPage::blank("Two", 4, 3)};
    board.pages[1].isPlaylist = true;
    board.pages[1].buttons[2].title = "Horn";
    board.selectedPageIndex = 7;
    const SoundGroup copy = remintedBoard(board);
    EXPECT_NE(copy.id, board.id);
    EXPECT_EQ(copy.selectedPageIndex, 1);
    std::set<Uuid> ids{board.id};
    for (const auto& p : board.pages) {
        ids.insert(p.id);
        for (const auto& b : p.buttons)
            ids.insert(b.id);
    }
    for (const auto& p : copy.pages) {
        EXPECT_FALSE(ids.count(p.id));
        for (const auto& b : p.buttons)
            EXPECT_FALSE(ids.count(b.id));
    }
    EXPECT_TRUE(copy.pages[1].isPlaylist);
    EXPECT_EQ(copy.pages[1].buttons[2].title, "Horn");
    EXPECT_EQ(copy.pages[1].buttons.size(), 12u);

    SoundGroup empty;
    const auto filled = remintedBoard(empty);
    ASSERT_EQ(filled.pages.size(), 1u);
    EXPECT_EQ(filled.pages[0].name, "Main");
    EXPECT_EQ(filled.pages[0].buttons.size(), 48u);
}

TEST(BoardEdits, SelectionAfterDeleteFollowsTheSelectedPage) {
    struct Case {
        std::int64_t selected, deleted, newCount, expected;
    } cases[] = {
        {3, 1, 3, 2}, // a later page stays selected, one place up
        {1, 1, 3, 1}, // the selected page: the one that took its place
        {3, 3, 3, 2}, // the selected last page: the new last page
        {0, 2, 3, 0}, // an earlier selected page is untouched
        {0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectionAfterDelete(c.selected, c.deleted, c.newCount), c.expected)
            << c.selected << " " << c.deleted << " " << c.newCount;
}

TEST(BoardEdits, SessionsDifferingOnlyInDatesAreTheSameContent) {
    MiniDawSession a;
    a.ensureFourTracks();
    MiniDawSession b = a;
    b.modifiedAt.secondsSince1970 += 100;
    b.createdAt.secondsSince1970 -= 5;
    EXPECT_TRUE(sessionContentEqual(a, b));
    EXPECT_FALSE(sessionChangedAgainst(a, b));
    EXPECT_FALSE(sessionChangedAgainst(std::nullopt, b)); // no clip: no change of a show without one
    b.tracks[2].clips.emplace_back();
    EXPECT_TRUE(sessionHasAudio(b));
    EXPECT_TRUE(sessionChangedAgainst(std::nullopt, b));
    EXPECT_TRUE(sessionChangedAgainst(a, b));
}
