// Boards, pages and the grid: letters, clipboards with fresh ids, confirmations, the page selection
// after a delete, coalesced renames, grid sizes with undo, and the pads a show may hold.
#include <gtest/gtest.h>

#include <functional>

#include "EditingRig.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/LoadAndWait.h"
#include "support/SaveAndWait.h"

using namespace qv;

namespace {

// Letters come back in stored order, not sorted, so a comparison also checks where a new board was
// put.
std::vector<std::string> letters(const ShowSet& s) {
    std::vector<std::string> out;
    for (const auto& g : s.groups)
        out.push_back(g.letter);
    return out;
}

} // namespace

// A letter freed in the middle is taken first, but its board goes to the end: with C erased, the
// new C stands after D at index 3 and is selected.
TEST(BoardsAndPages, NewBoardsTakeTheFirstFreeLetterUpToTwentySix) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    auto show = store.document().show();
    // The show is edited as a copy and handed back with setShow, so the gap exists before addGroup
    // looks for a free letter.
    show.groups.erase(show.groups.begin() + 2); // A, B, D
    store.document().setShow(show);
    store.editing().addGroup();
    EXPECT_EQ(letters(store.document().show()), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(store.document().show().selectedGroupIndex, 3);
    EXPECT_EQ(store.shell().statusMessage(), "Board C added");
    EXPECT_EQ(store.document().currentPage().name, "Main");
    EXPECT_EQ(store.document().currentPage().buttons.size(), 48u);
    // This ends because each add below 26 succeeds: 26 boards of one 48-pad page are 1,248 pads,
    // far under the show's pad bound. A refused add here would loop forever.
    while (store.document().show().groups.size() < 26)
        store.editing().addGroup();
    // The step count is taken after the last good add, so the refused 27th board must leave the
    // undo history as it is.
    const int steps = rig.undoSteps();
    store.editing().addGroup();
    EXPECT_EQ(store.shell().statusMessage(), "Max 26 boards (A–Z)");
    EXPECT_EQ(rig.undoSteps(), steps);
}

// One clipboard is pasted onto two boards. What belongs to the target (letter, id) must stay, what
// comes from the source (pages, a name of its own) must arrive, and pad ids must be new each time.
TEST(BoardsAndPages, BoardCopiesCountPagesAndPadsAndPasteKeepsTheTargetsLetterAndId) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // The count in the message is of pads with a file: the page has 48 pads, yet one file gives "1
    // pad".
    rig.put(0, [](SoundButton& b) { b.filePath = "/m/a.wav"; });
    store.editing().copyBoard(0);
    EXPECT_EQ(store.shell().statusMessage(), "Copied board A · 1 page · 1 pad");
    store.editing().addPage();
    // The page just added is the current one, so these three files land there and not over the
    // first: 1 + 3 = 4 pads on two pages.
    for (std::size_t i = 0; i < 3; ++i)
        rig.put(i, [](SoundButton& b) { b.filePath = "/m/b.wav"; });
    store.editing().copyBoard(0);
    EXPECT_EQ(store.shell().statusMessage(), "Copied board A · 2 pages · 4 pads");

    // A whole copy of the show, so that the cancelled paste is compared in every field and the ids
    // from before the pastes stay at hand.
    const ShowSet before = store.document().show();
    // Answers are queued before the call that asks, because the question is put and answered
    // inside pasteBoard.
    rig.prompter->alertAnswers.push_back("Cancel");
    store.editing().pasteBoard(2);
    EXPECT_EQ(store.document().show(), before);
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Paste onto board C?");
    // The same copy goes onto C and then D. Ids made once at copying would repeat on the second
    // paste and fail the comparison of the two boards below.
    for (int pass = 0; pass < 2; ++pass) {
        rig.prompter->alertAnswers.push_back("Paste");
        store.editing().pasteBoard(2 + pass);
    }
    // These refer into the document's show and are used before the next setShow replaces it.
    const auto& c = store.document().show().groups[2];
    const auto& d = store.document().show().groups[3];
    EXPECT_EQ(c.letter, "C");
    EXPECT_EQ(c.name, "Board C"); // the copied board still had its default name
    EXPECT_EQ(c.id, before.groups[2].id);
    EXPECT_EQ(c.pages.size(), 2u);
    // Pads are looked up by id, so two pastes may not share one, nor may a paste share one with
    // the board it was copied from.
    EXPECT_NE(c.pages[0].buttons[0].id, d.pages[0].buttons[0].id);
    EXPECT_NE(c.pages[0].buttons[0].id, before.groups[0].pages[0].buttons[0].id);
    EXPECT_EQ(store.shell().statusMessage(), "Pasted onto board D");

    auto named = store.document().show();
    // A name that is not the default travels with the copy: board B becomes "Openers", where C
    // above kept "Board C".
    named.groups[0].name = "Openers";
    store.document().setShow(named);
    store.editing().copyBoard(0);
    rig.prompter->alertAnswers.push_back("Paste");
    store.editing().pasteBoard(1);
    EXPECT_EQ(store.document().show().groups[1].name, "Openers");

    // Clearing drops the contents and not the name: the two pasted pages become one blank page on
    // the default 48-pad grid.
    rig.prompter->alertAnswers.push_back("Clear");
    store.editing().clearBoard(1);
    EXPECT_EQ(store.document().show().groups[1].name, "Openers");
    ASSERT_EQ(store.document().show().groups[1].pages.size(), 1u);
    EXPECT_EQ(store.document().show().groups[1].pages[0].buttons.size(), 48u);

    // With the clipboard emptied, the paste ends in a message, and no answer is queued for it.
    store.editing().setBoardClipboard(std::nullopt);
    store.editing().pasteBoard(0);
    EXPECT_EQ(store.shell().statusMessage(), "Nothing to paste — copy a board first");
}

// Pasting onto a page that is not selected leaves selection and playlist position alone, while
// deleting moves the selection to the page that should now be shown.
TEST(BoardsAndPages, PagesPasteClearAndDeleteWithTheSelectionFollowing) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    for (int i = 0; i < 3; ++i)
        store.editing().addPage(); // Main, Page 2, Page 3, Page 4
    store.editing().renamePage(1, "Intro");
    store.editing().selectPage(3);
    // A position other than 0 works as a marker: had the paste below reset the playlist, it would
    // no longer read 4.
    store.playback().setPlaylistIndex(4);
    store.editing().copyPage(1);
    EXPECT_EQ(store.shell().statusMessage(), "Copied page “Intro” · 0 pads");
    // The page takes the copied name "Intro", while the message names the target as it was called
    // before, "Page 3".
    rig.prompter->alertAnswers.push_back("Paste");
    store.editing().pastePage(2); // not the selected page: selection and playlist stay
    EXPECT_EQ(store.playback().playlistIndex(), 4);
    EXPECT_EQ(store.document().show().groups[0].pages[2].name, "Intro");
    EXPECT_EQ(store.shell().statusMessage(), "Pasted onto page “Page 3”");

    // The rows run on one show, each on the pages the row before left. Main, Intro, Intro, Page 4
    // loses index 1, and Page 4 moves from index 3 to 2. Deleting the selected index 1 then brings
    // Page 4 into its place. Deleting Page 4 there, now the last page, falls back to Main.
    // Reordering the rows changes the expected names.
    struct Case {
        std::int64_t selected, deleted;
        std::string selectedNameAfter;
    } cases[] = {{3, 1, "Page 4"}, {1, 1, "Page 4"}, {1, 1, "Main"}};
    for (const auto& c : cases) {
        store.editing().selectPage(c.selected);
        rig.prompter->alertAnswers.push_back("Delete");
        store.editing().deletePage(c.deleted);
        EXPECT_EQ(store.document().currentPage().name, c.selectedNameAfter);
        // After a delete the playlist starts from the top, unlike after the paste above.
        EXPECT_EQ(store.playback().playlistIndex(), 0);
    }
    ASSERT_EQ(store.document().show().groups[0].pages.size(), 1u);
    // A board keeps at least one page, so this delete ends in a notice and records no undo step.
    const int steps = rig.undoSteps();
    store.editing().deletePage(0);
    EXPECT_EQ(rig.prompter->alertsAsked.back().title, "Can’t delete the only page");
    EXPECT_EQ(rig.undoSteps(), steps);

    // The number follows the pages present and not the pages ever added: with Main alone left, the
    // new page is "Page 2", not "Page 5".
    store.editing().addPage();
    EXPECT_EQ(store.document().currentPage().name, "Page 2");
    // The playlist flag is a setting of the page, like its name, and has to outlive the clearing
    // of its pads.
    store.editing().togglePagePlaylist(1);
    rig.prompter->alertAnswers.push_back("Clear");
    store.editing().clearPage(1);
    EXPECT_TRUE(store.document().currentPage().isPlaylist);
    EXPECT_EQ(store.document().currentPage().name, "Page 2");
}

// A stored board index can be out of range. Each page operation must then settle on board A, leave
// the index at 0 and touch no other board.
TEST(BoardsAndPages, PageOperationsOnASelectionThatNamesNoBoardActOnTheFirstBoard) {
    using Check = std::function<void(const ShowSet&, const ShowEditing&)>;
    // The check receives the editing object besides the show because a copy leaves its result on
    // the clipboard and not in the show.
    struct Case {
        const char* name;
        std::function<void(ShowEditing&)> run;
        const char* answer; // the confirmation's button, if the operation asks
        Check check;
    };
    // The operations that name a page use index 1, which in this setup exists on board A, so a
    // fall-back to some other board or page shows in the check.
    const Case cases[] = {
        {"select", [](ShowEditing& e) { e.selectPage(1); }, nullptr,
         [](const ShowSet& s, const ShowEditing&) { EXPECT_EQ(s.groups[0].selectedPageIndex, 1); }},
        {"add", [](ShowEditing& e) { e.addPage(); }, nullptr,
         [](const ShowSet& s, const ShowEditing&) { EXPECT_EQ(s.groups[0].pages.size(), 3u); }},
        {"rename", [](ShowEditing& e) { e.renamePage(1, "Renamed"); }, nullptr,
         [](const ShowSet& s, const ShowEditing&) { EXPECT_EQ(s.groups[0].pages[1].name, "Renamed"); }},
        {"playlist", [](ShowEditing& e) { e.togglePagePlaylist(1); }, nullptr,
         [](const ShowSet& s, const ShowEditing&) { EXPECT_TRUE(s.groups[0].pages[1].isPlaylist); }},
        {"copy", [](ShowEditing& e) { e.copyPage(1); }, nullptr,
         [](const ShowSet& s, const ShowEditing& e) {
             // ASSERT leaves this lambda at once, which keeps the next line from reading an empty
             // clipboard.
             ASSERT_TRUE(e.pageClipboard());
             // Copying keeps the page's own id on the clipboard.
             EXPECT_EQ(e.pageClipboard()->id, s.groups[0].pages[1].id);
         }},
        {"paste",
         [](ShowEditing& e) {
             // The clipboard is filled directly, so this row tests the paste alone, without a copy
             // having settled the board index first.
             SoundPage copied;
             copied.name = "Copied";
             e.setPageClipboard(copied);
             e.pastePage(1);
         },
         "Paste", [](const ShowSet& s, const ShowEditing&) { EXPECT_EQ(s.groups[0].pages[1].name, "Copied"); }},
        {"clear", [](ShowEditing& e) { e.clearPage(1); }, "Clear",
         [](const ShowSet& s, const ShowEditing&) { EXPECT_FALSE(s.groups[0].pages[1].buttons[0].filePath); }},
        {"delete", [](ShowEditing& e) { e.deletePage(1); }, "Delete",
         [](const ShowSet& s, const ShowEditing&) { EXPECT_EQ(s.groups[0].pages.size(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, since an operation repairs the index and would spoil the start
        // of the next one.
        test::EditingRig rig;
        auto& store = rig.startBlank();
        store.editing().addPage(); // board A: Main, Page 2
        store.document().editShow([](ShowSet& s) {
            s.groups[0].pages[1].buttons[0].filePath = "/m/a.wav";
            // The bad index is written straight into the show, because selectGroup ignores an
            // index that names no board.
            s.selectedGroupIndex = 99;
        });
        // This must be a copy: the boards after the operation are compared with it once the
        // document has changed.
        const ShowSet before = store.document().show();
        // An answer is queued just for the operations that ask, so the others start with an empty
        // queue.
        if (c.answer) rig.prompter->alertAnswers.push_back(c.answer);
        c.run(store.editing());
        const ShowSet& after = store.document().show();
        EXPECT_EQ(after.selectedGroupIndex, 0);
        c.check(after, store.editing());
        // Board A at index 0 is the one meant to change, so the comparison starts with the board
        // after it.
        for (std::size_t g = 1; g < after.groups.size(); ++g)
            EXPECT_EQ(after.groups[g], before.groups[g]) << "board " << g << " is left alone";
    }

    // A show without boards: nothing to select, nothing changes.
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // With no boards there is no first board to fall back to, so each call must return before
    // indexing into the empty list.
    store.document().editShow([](ShowSet& s) {
        s.groups.clear();
        s.selectedGroupIndex = 0;
    });
    store.editing().selectPage(0);
    store.editing().addPage();
    store.editing().renamePage(0, "X");
    EXPECT_TRUE(store.document().show().groups.empty());
    EXPECT_EQ(store.document().show().selectedGroupIndex, 0);
}

// Typing a name calls renamePage again and again. Calls 0.2 s apart on one page form a single undo
// step, and moving between boards or pages does not mark the show as changed.
TEST(BoardsAndPages, RenamesOfOnePageMergeAndSelectionIsNotAnEdit) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.editing().renamePage(0, "A");
    rig.clock->advance(0.2);
    store.editing().renamePage(0, "Ab");
    EXPECT_EQ(rig.undoSteps(), 1);
    // The renames made the show dirty, so the flag is cleared first; otherwise the check could not
    // tell what selecting did.
    store.document().setIsDirty(false);
    store.editing().selectGroup(1);
    store.editing().selectPage(0);
    // Indexes outside the boards are ignored and not clamped: clamping would have left 0 or the
    // last board selected instead of 1.
    store.editing().selectGroup(-1);
    store.editing().selectGroup(99);
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_EQ(store.document().show().selectedGroupIndex, 1);
}

// Sizes outside the range are brought into it before anything uses them, and pads cut off by a
// smaller grid come back with undo.
TEST(BoardsAndPages, GridSizesClampAndShrinkingIsUndoable) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.put(47, [](SoundButton& b) { b.filePath = "/m/last.wav"; });
    // Two columns become 3 and twenty rows become 14, giving 42 pads. The message and the undo
    // label both show the clamped size.
    store.editing().setBoardGrid(2, 20, false);
    EXPECT_EQ(store.shell().statusMessage(), "This page → 3×14 pads (42 total)");
    EXPECT_EQ(rig.undoLabel(), "Undo Board grid 3×14");
    EXPECT_EQ(store.document().currentPage().buttons.size(), 42u);
    // With the last argument false the other boards keep their 48 pads.
    EXPECT_EQ(store.document().show().groups[1].pages[0].buttons.size(), 48u);
    // Pad 47 was past the new end of 42, so its file comes back only if undo restores the pads
    // that were cut off.
    store.document().undo();
    EXPECT_EQ(rig.pad(47).filePath, "/m/last.wav");

    const Uuid first = rig.padId(0);
    // Going from 48 to 16 and back to 48 pads keeps what lies inside the smaller grid, hence the
    // same first id. Pad 47 was cut off, so it returns blank.
    store.editing().setBoardGrid(4, 4, true);
    store.editing().setBoardGrid(6, 8, true);
    EXPECT_EQ(store.shell().statusMessage(), "All pages → 6×8 pads");
    for (const auto& g : store.document().show().groups)
        for (const auto& p : g.pages)
            EXPECT_EQ(p.buttons.size(), 48u);
    EXPECT_EQ(rig.padId(0), first);
    EXPECT_FALSE(rig.pad(47).filePath);
    store.editing().addPage();
    // A page added later takes the grid that was set for all pages.
    EXPECT_EQ(store.document().currentPage().columns, 6);
}

// A board without stored pages still shows pads. If each read made new ids, an id taken from one
// read would name no pad at the next.
TEST(BoardsAndPages, ABoardWithoutPagesShowsTheSamePadIdsOnEveryReadUntilAPageIsStored) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    auto show = store.document().show();
    show.groups[0].pages.clear();
    show.groups[1].pages.clear();
    show.selectedGroupIndex = 0;
    store.document().setShow(show);
    // Each call reads the current page afresh; comparing two calls is what shows that the ids
    // hold.
    const auto ids = [&] {
        std::vector<Uuid> out;
        for (const auto& b : store.document().currentPage().buttons)
            out.push_back(b.id);
        return out;
    };
    const auto first = ids();
    // Two empty lists would compare equal, so the checks below mean something only if there are
    // pads.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ids(), first);
    // Another board without pages has pads of its own.
    store.editing().selectGroup(1);
    EXPECT_NE(ids(), first);
    store.editing().selectGroup(0);
    // Once a page is stored, its ids are read.
    store.editing().setBoardGrid(6, 4, false);
    // Setting the grid needs a page to act on, and that page is now stored with the board.
    ASSERT_EQ(store.document().show().groups[0].pages.size(), 1u);
    EXPECT_EQ(ids(), ids());
}

namespace {

/// A page of `columns` × `rows` whose pad list holds `pads` blank pads (a page read from a file may hold
/// fewer than its grid).
SoundPage pageOf(std::int64_t columns, std::int64_t rows, std::size_t pads, const std::string& name) {
    SoundPage page;
    page.name = name;
    page.columns = columns;
    page.rows = rows;
    // The list length is independent of the grid: columns 10 and rows 11 with 100 pads makes a
    // page ten pads short.
    page.buttons.resize(pads);
    return page;
}

/// Exactly the pads a show may hold: board A of 97 pages of 10 × 10, boards B, C and D one such page each,
/// D's on a 10 × 11 grid it is ten pads short of; new pages take 12 × 14.
ShowSet showAtThePadBound() {
    // Board A has 97 pages of 100 pads, which is 9,700, and B, C and D add 300, for exactly
    // 10,000.
    ShowSet show = ShowSet::empty("At The Bound");
    show.gridColumns = 12;
    show.gridRows = 14;
    for (auto& board : show.groups)
        board.pages = {pageOf(10, 10, 100, "Main")};
    for (int i = 2; i <= 97; ++i)
        show.groups[0].pages.push_back(pageOf(10, 10, 100, "Page " + std::to_string(i)));
    // Set after the pads were made, so the grid asks for 110 while the list still holds 100. The
    // pad count goes by the list, so the total stays at the bound.
    show.groups[3].pages[0].rows = 11;
    return show;
}

} // namespace

// Every edit that adds pads refuses past the pads a show may hold, says so and changes nothing; the edits
// that add none still work at the bound; and the show, its draft and its snapshot written at the bound all
// open again.
TEST(BoardsAndPages, EditsThatWouldGrowTheShowPastItsPadBoundAreRefusedAndEveryFileWrittenOpensAgain) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.document().setShow(showAtThePadBound());
    // The history is emptied so that the refusals below can be checked against zero undo steps.
    store.document().resetHistory();
    ASSERT_EQ(store.document().show().padCount(), ShowSet::kMaxPads);
    const std::string tail = " pads, more than the 10,000 a show may hold";

    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string status;
    };
    // Each total is the present 10,000, less the pads replaced, plus the new ones. A 12×14 page or
    // board adds 168. All 100 pages at 168 make 16,800. Clearing B swaps 100 pads for 168. Pasting
    // A onto B swaps 100 for 9,700, which gives 19,600.
    const std::vector<Case> cases{
        {"add a page", [&] { store.editing().addPage(); }, "Can’t add a page — the show would hold 10,168" + tail},
        {"add a board", [&] { store.editing().addGroup(); }, "Can’t add board E — the show would hold 10,168" + tail},
        {"the grid of all pages", [&] { store.editing().setBoardGrid(12, 14, true); },
         "Can’t make all pages 12×14 — the show would hold 16,800" + tail},
        {"the grid of this page", [&] { store.editing().setBoardGrid(10, 11, false); },
         "Can’t make this page 10×11 — the show would hold 10,010" + tail},
        {"clear a board onto the larger default grid", [&] { store.editing().clearBoard(1); },
         "Can’t clear board B — the show would hold 10,068" + tail},
        {"clear a page short of its grid",
         [&] {
             // clearPage works on the selected board, so D is selected first: filling its page to
             // the grid adds ten pads. A is selected again for the rows that follow.
             store.editing().selectGroup(3);
             store.editing().clearPage(0);
             store.editing().selectGroup(0);
         },
         "Can’t clear page “Main” — the show would hold 10,010" + tail},
        {"paste a larger board",
         [&] {
             store.editing().copyBoard(0);
             store.editing().pasteBoard(1);
         },
         "Can’t paste onto board B — the show would hold 19,600" + tail},
        {"paste a larger page",
         [&] {
             store.editing().setPageClipboard(pageOf(12, 14, 168, "Big"));
             store.editing().pastePage(0);
         },
         "Can’t paste onto page “Main” — the show would hold 10,068" + tail},
    };
    const ShowSet atTheBound = store.document().show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both answers are ready, so an edit that wrongly asked would be let through and change
        // the show, and the checks below would catch it.
        rig.prompter->alertAnswers = {"Paste", "Clear"};
        c.edit();
        EXPECT_EQ(store.shell().statusMessage(), c.status);
        EXPECT_EQ(store.document().show().padCount(), ShowSet::kMaxPads);
        EXPECT_EQ(store.document().show().groups, atTheBound.groups);
        EXPECT_EQ(rig.undoSteps(), 0) << "nothing to undo";
        EXPECT_TRUE(rig.prompter->alertsAsked.empty()) << "refused before anything is asked";
        // Emptied so that a failure in one row does not repeat in those after it.
        rig.prompter->alertsAsked.clear();
    }

    // Edits that add no pad go on at the bound: a page pasted onto one of its size, a grid that keeps the
    // count, a rendered file onto an empty pad (a spill, too, fills only pads the page has).
    store.editing().copyPage(1);
    rig.prompter->alertAnswers = {"Paste"};
    // Both pages hold 100 pads, so the total does not move.
    store.editing().pastePage(2);
    EXPECT_EQ(store.shell().statusMessage(), "Pasted onto page “Page 3”");
    store.editing().setBoardGrid(10, 10, false);
    EXPECT_EQ(store.shell().statusMessage(), "This page → 10×10 pads (100 total)");
    ASSERT_TRUE(store.editing().importRenderedAudioToBoard(rig.wav("Mix.wav", 0.2), "Mix", "Mini DAW"));
    // A show made smaller grows again up to the bound, and no further.
    store.editing().setBoardGrid(3, 3, false); // page "Main" of board A: 100 → 9 pads
    store.editing().selectGroup(1);
    store.editing().setBoardGrid(12, 14, false); // B's page: 100 → 168, one pad inside the bound
    EXPECT_EQ(store.shell().statusMessage(), "This page → 12×14 pads (168 total)");
    // The 3×3 page gave back 91 pads and B's page took 68, so 10,000 becomes 9,977.
    EXPECT_EQ(store.document().show().padCount(), ShowSet::kMaxPads - 23);
    // The refusal counts from the present total: 9,977 + 168 = 10,145.
    store.editing().addPage();
    EXPECT_EQ(store.shell().statusMessage(), "Can’t add a page — the show would hold 10,145" + tail);

    // What the program wrote of this show, the program reads again: the show, its draft and its snapshot.
    const auto file = rig.folder / "At The Bound" / "At The Bound.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), file, false));
    store.files().flushDraftNow();
    store.files().writeRecoverySnapshot("bound");
    // The draft and the snapshot have to be fully written before they are read back.
    rig.waitForWrites();
    const auto draft = test::draftShow();
    ASSERT_TRUE(draft) << "the draft reads again";
    EXPECT_EQ(draft->padCount(), ShowSet::kMaxPads - 23);
    // The snapshot is found by the reason given above. The search is case-sensitive, so the show's
    // name, "At The Bound", would not match it.
    std::vector<std::filesystem::path> snapshots;
    for (const auto& e : std::filesystem::directory_iterator(rig.workingDraftFolder() / "Recovery"))
        if (e.path().filename().string().find("bound") != std::string::npos) snapshots.push_back(e.path());
    ASSERT_EQ(snapshots.size(), 1u);
    std::string why;
    EXPECT_TRUE(ProjectDraft::readBundleFile(snapshots[0], &why)) << why;
    // Another name sets the open show apart from the saved one, so the load has to bring the name
    // back. It also leaves an unsaved change, which is why an answer is queued.
    store.editing().renameShow("Elsewhere");
    rig.prompter->alertAnswers = {"Don’t Save"};
    test::loadAndWait(store.files(), file);
    EXPECT_EQ(store.shell().statusMessage(), "Loaded show “At The Bound” — At The Bound.quorvale");
    EXPECT_EQ(store.document().show().padCount(), ShowSet::kMaxPads - 23);
}
