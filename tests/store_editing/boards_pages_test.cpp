// Boards, pages and the grid: letters, clipboards with fresh ids, confirmations, the page selection
// after a delete, coalesced renames, and grid sizes with undo.
#include <gtest/gtest.h>

#include "EditingRig.h"

using namespace qv;

namespace {

std::vector<std::string> letters(const ShowSet& s) {
    std::vector<std::string> out;
    for (const auto& g : s.groups)
        out.push_back(g.letter);
    return out;
}

} // namespace

TEST(BoardsAndPages, NewBoardsTakeTheFirstFreeLetterUpToTwentySix) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    auto show = store.show();
    show.groups.erase(show.groups.begin() + 2); // A, B, D
    store.setShow(show);
    store.addGroup();
    EXPECT_EQ(letters(store.show()), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(store.show().selectedGroupIndex, 3);
    EXPECT_EQ(store.statusMessage(), "Board C added");
    EXPECT_EQ(store.currentPage().name, "Main");
    EXPECT_EQ(store.currentPage().buttons.size(), 48u);
    while (store.show().groups.size() < 26)
        store.addGroup();
    const int steps = rig.undoSteps();
    store.addGroup();
    EXPECT_EQ(store.statusMessage(), "Max 26 boards (A–Z)");
    EXPECT_EQ(rig.undoSteps(), steps);
}

TEST(BoardsAndPages, BoardCopiesCountPagesAndPadsAndPasteKeepsTheTargetsLetterAndId) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.put(0, [](SoundButton& b) { b.filePath = "/m/a.wav"; });
    store.copyBoard(0);
    EXPECT_EQ(store.statusMessage(), "Copied board A · 1 page · 1 pad");
    store.addPage();
    for (std::size_t i = 0; i < 3; ++i)
        rig.put(i, [](SoundButton& b) { b.filePath = "/m/b.wav"; });
    store.copyBoard(0);
    EXPECT_EQ(store.statusMessage(), "Copied board A · 2 pages · 4 pads");

    const ShowSet before = store.show();
    rig.prompter->alertAnswers.push_back("Cancel");
    store.pasteBoard(2);
    EXPECT_EQ(store.show(), before);
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Paste onto board C?");
    for (int pass = 0; pass < 2; ++pass) {
        rig.prompter->alertAnswers.push_back("Paste");
        store.pasteBoard(2 + pass);
    }
    const auto& c = store.show().groups[2];
    const auto& d = store.show().groups[3];
    EXPECT_EQ(c.letter, "C");
    EXPECT_EQ(c.name, "Board C"); // the copied board still had its default name
    EXPECT_EQ(c.id, before.groups[2].id);
    EXPECT_EQ(c.pages.size(), 2u);
    EXPECT_NE(c.pages[0].buttons[0].id, d.pages[0].buttons[0].id);
    EXPECT_NE(c.pages[0].buttons[0].id, before.groups[0].pages[0].buttons[0].id);
    EXPECT_EQ(store.statusMessage(), "Pasted onto board D");

    auto named = store.show();
    named.groups[0].name = "Openers";
    store.setShow(named);
    store.copyBoard(0);
    rig.prompter->alertAnswers.push_back("Paste");
    store.pasteBoard(1);
    EXPECT_EQ(store.show().groups[1].name, "Openers");

    rig.prompter->alertAnswers.push_back("Clear");
    store.clearBoard(1);
    EXPECT_EQ(store.show().groups[1].name, "Openers");
    ASSERT_EQ(store.show().groups[1].pages.size(), 1u);
    EXPECT_EQ(store.show().groups[1].pages[0].buttons.size(), 48u);

    store.setBoardClipboard(std::nullopt);
    store.pasteBoard(0);
    EXPECT_EQ(store.statusMessage(), "Nothing to paste — copy a board first");
}

TEST(BoardsAndPages, PagesPasteClearAndDeleteWithTheSelectionFollowing) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    for (int i = 0; i < 3; ++i)
        store.addPage(); // Main, Page 2, Page 3, Page 4
    store.renamePage(1, "Intro");
    store.selectPage(3);
    store.setPlaylistIndex(4);
    store.copyPage(1);
    EXPECT_EQ(store.statusMessage(), "Copied page “Intro” · 0 pads");
    rig.prompter->alertAnswers.push_back("Paste");
    store.pastePage(2); // not the selected page: selection and playlist stay
    EXPECT_EQ(store.playlistIndex(), 4);
    EXPECT_EQ(store.show().groups[0].pages[2].name, "Intro");
    EXPECT_EQ(store.statusMessage(), "Pasted onto page “Page 3”");

    struct Case {
        std::int64_t selected, deleted;
        std::string selectedNameAfter;
    } cases[] = {{3, 1, "Page 4"}, {1, 1, "Page 4"}, {1, 1, "Main"}};
    for (const auto& c : cases) {
        store.selectPage(c.selected);
        rig.prompter->alertAnswers.push_back("Delete");
        store.deletePage(c.deleted);
        EXPECT_EQ(store.currentPage().name, c.selectedNameAfter);
        EXPECT_EQ(store.playlistIndex(), 0);
    }
    ASSERT_EQ(store.show().groups[0].pages.size(), 1u);
    const int steps = rig.undoSteps();
    store.deletePage(0);
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Can’t delete the only page");
    EXPECT_EQ(rig.undoSteps(), steps);

    store.addPage();
    EXPECT_EQ(store.currentPage().name, "Page 2");
    store.togglePagePlaylist(1);
    rig.prompter->alertAnswers.push_back("Clear");
    store.clearPage(1);
    EXPECT_TRUE(store.currentPage().isPlaylist);
    EXPECT_EQ(store.currentPage().name, "Page 2");
}

TEST(BoardsAndPages, RenamesOfOnePageMergeAndSelectionIsNotAnEdit) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.renamePage(0, "A");
    rig.clock->advance(0.2);
    store.renamePage(0, "Ab");
    EXPECT_EQ(rig.undoSteps(), 1);
    store.setIsDirty(false);
    store.selectGroup(1);
    store.selectPage(0);
    store.selectGroup(-1);
    store.selectGroup(99);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.show().selectedGroupIndex, 1);
}

TEST(BoardsAndPages, GridSizesClampAndShrinkingIsUndoable) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.put(47, [](SoundButton& b) { b.filePath = "/m/last.wav"; });
    store.setBoardGrid(2, 20, false);
    EXPECT_EQ(store.statusMessage(), "This page → 3×14 pads (42 total)");
    EXPECT_EQ(rig.undoLabel(), "Undo Board grid 3×14");
    EXPECT_EQ(store.currentPage().buttons.size(), 42u);
    EXPECT_EQ(store.show().groups[1].pages[0].buttons.size(), 48u);
    store.undo();
    EXPECT_EQ(rig.pad(47).filePath, "/m/last.wav");

    const Uuid first = rig.padId(0);
    store.setBoardGrid(4, 4, true);
    store.setBoardGrid(6, 8, true);
    EXPECT_EQ(store.statusMessage(), "All pages → 6×8 pads");
    for (const auto& g : store.show().groups)
        for (const auto& p : g.pages)
            EXPECT_EQ(p.buttons.size(), 48u);
    EXPECT_EQ(rig.padId(0), first);
    EXPECT_FALSE(rig.pad(47).filePath);
    store.addPage();
    EXPECT_EQ(store.currentPage().columns, 6);
}
