// Start-up healing: stock pads whose stored end no longer fits their file, landing on a page with
// sound, and the saved interface selection with its fallbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "store/demo/StockSFX.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/view/ViewPrefs.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

// At 8000 samples a second a 12 s file is 96000 samples. The same constant sets the length, the
// tone's phase and the rate written to the file, so seconds mean the same in all three.
constexpr int kRate = 8000;

/// A mono WAV of `seconds`: a loud tone up to `loudUntil` seconds, silence after it.
std::filesystem::path soundFile(const std::filesystem::path& path, double seconds, double loudUntil) {
    // The folder may not exist yet, as with "elsewhere" below. Creating one that is already there
    // does nothing.
    std::filesystem::create_directories(path.parent_path());
    // Rounded, not truncated: 10.01 s must give 80080 samples even if the floating-point product
    // lands a hair below that.
    std::vector<float> samples(std::size_t(std::llround(seconds * kRate)), 0.0f);
    // Stops at whichever comes first, the end of the buffer or `loudUntil`. For 12 s loud until 6,
    // samples 0 to 47999 carry the tone and the other 48000 keep the zeros they were created with.
    for (std::size_t i = 0; i < samples.size() && double(i) < loudUntil * kRate; ++i)
        samples[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / kRate));
    test::writeWav(path, {samples}, kRate, 16);
    return path;
}

// The grid and the pads are in place before ensureCapacity runs. The repair test hands over ten
// pads for these twelve cells and later compares them by index, so their order on the page
// matters.
SoundPage pageOf(std::vector<SoundButton> pads) {
    SoundPage page;
    page.name = "Page";
    page.columns = 4;
    page.rows = 3;
    page.buttons = std::move(pads);
    page.ensureCapacity();
    return page;
}

// The one-second duration is only a starting value, which the repair test overwrites from its
// table. Both marks are left as a new pad has them.
SoundButton padWithFile(const std::string& path) {
    SoundButton pad;
    pad.title = "Pad";
    pad.filePath = path;
    pad.duration = 1;
    return pad;
}

} // namespace

// Each row of the table becomes one pad on a single page. One repair call then handles them
// together, and the pads are compared with their rows by index. A second call must find nothing
// left to do.
TEST(StoreHealing, StockPadsWhoseStoredEndNoLongerFitsTheirFileAreRepairedOnce) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto stock = StockSFX::folder() / StockSFX::kSoundFxFolder;
    const auto twelve = soundFile(stock / "heal_twelve.wav", 12, 12).string();
    const auto quietAfterSix = soundFile(stock / "heal_quiet_after_six.wav", 12, 6).string();
    const auto tenOhOne = soundFile(stock / "heal_ten_oh_one.wav", 10.01, 10.01).string();
    // Same file name and length as the first stock file, so only the folder tells the two apart.
    // The last row uses it to show that location decides, not the name.
    const auto outside = soundFile(rig.folder / "elsewhere" / "heal_twelve.wav", 12, 12).string();

    struct Case {
        const char* what;
        ButtonKind kind;
        std::string file;
        double duration;
        double markIn;
        std::optional<double> markOut;
        double healedDuration;
        std::optional<double> healedMarkOut;
    };
    // Four rows change: 10 to 12, 15 to 12, the missing mark-out, and mark-out 6 with sound after
    // it. A 0.01 s excess is too little to count. A mark-out of 6 survives when the mark-in is 2
    // or when silence follows, since both look like a chosen cut and not a stale end.
    const std::vector<Case> cases = {
        {"stored end 10 on a 12 s file", ButtonKind::sound, twelve, 10, 0, 10, 12, 12},
        {"stored end 10 on a 10.01 s file", ButtonKind::sound, tenOhOne, 10, 0, 10, 10, 10},
        {"stored end 15 past the end of a 12 s file", ButtonKind::sound, twelve, 15, 0, 15, 12, 12},
        {"no mark-out, stored length 10 on a 12 s file", ButtonKind::sound, twelve, 10, 0, std::nullopt, 12, 12},
        {"mark-in 2 and mark-out 6 with sound after 6 s", ButtonKind::sound, twelve, 12, 2, 6, 12, 6},
        {"mark-out 6 with sound after 6 s", ButtonKind::sound, twelve, 12, 0, 6, 12, 12},
        {"mark-out 6 with silence after 6 s", ButtonKind::sound, quietAfterSix, 12, 0, 6, 12, 6},
        {"a MIDI pad with a stock path", ButtonKind::midi, twelve, 10, 0, 10, 10, 10},
        {"a video pad with a stock path", ButtonKind::video, twelve, 10, 0, 10, 10, 10},
        {"a sound pad outside the stock folder", ButtonKind::sound, outside, 10, 0, 10, 10, 10},
    };

    ShowSet show = ShowSet::empty("Healing");
    std::vector<SoundButton> pads;
    int expectedChanges = 0;
    for (const auto& c : cases) {
        SoundButton pad = padWithFile(c.file);
        pad.kind = c.kind;
        pad.duration = c.duration;
        pad.markIn = c.markIn;
        pad.markOut = c.markOut;
        pads.push_back(pad);
        // A pad counts once even when its duration and its mark-out both change, because the two
        // comparisons are joined before the sum. An absent mark-out differs from a present one, so
        // the fourth row counts. The total here is 4.
        expectedChanges += pad.duration != c.healedDuration || pad.markOut != c.healedMarkOut;
    }
    show.groups[0].pages[0] = pageOf(pads);
    store.document().setShow(show);
    // Cleared after the show is set, so that a dirty mark found after the repair can only have
    // come from the repair.
    store.document().setIsDirty(false);

    EXPECT_EQ(store.files().healTruncatedStockMarks(), expectedChanges);
    const auto& healed = store.document().show().groups[0].pages[0].buttons;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The same id at the same index means the pad was repaired in place, not replaced or
        // moved. The other comparisons in this loop rely on that pairing.
        EXPECT_EQ(healed[i].id, pads[i].id);
        EXPECT_NEAR(healed[i].duration, cases[i].healedDuration, 1e-6);
        // This must stop the test on a mismatch, because the next check dereferences both
        // mark-outs once the expected one is present.
        ASSERT_EQ(healed[i].markOut.has_value(), cases[i].healedMarkOut.has_value());
        if (cases[i].healedMarkOut) {
            EXPECT_NEAR(*healed[i].markOut, *cases[i].healedMarkOut, 1e-6);
        }
        EXPECT_EQ(healed[i].markIn, cases[i].markIn);
    }
    EXPECT_FALSE(store.document().isDirty()) << "a repair is not an edit";
    EXPECT_FALSE(store.document().canUndo());
    EXPECT_EQ(store.files().healTruncatedStockMarks(), 0) << "a healed show needs nothing the next time";
}

// Two tables share one show layout. The first checks where ensureWorkingBoardSelection lands when
// the selection is silent or out of range. The second checks which parts of a saved session
// applySessionUI accepts, field by field, over what the show already holds.
TEST(StoreHealing, TheOperatorLandsOnTheSavedSelectionOrTheFirstPageWithSound) {
    test::StoreRig rig;
    auto& store = rig.start();
    // Only a path: this test writes no file there. A pad therefore counts as having sound because
    // it names a file, not because the file can be read.
    const auto file = (rig.folder / "bed.wav").string();

    // Board 0: three pages without sound. Board 1: an empty page, then one with a single pad. Board 2:
    // one page with sound.
    const auto makeShow = [&](bool withSound) {
        ShowSet show = ShowSet::empty("Selection");
        show.groups.resize(3);
        show.groups[0].pages = {pageOf({}), pageOf({}), pageOf({})};
        show.groups[1].pages = {pageOf({}), pageOf({withSound ? padWithFile(file) : SoundButton{}})};
        show.groups[2].pages = {pageOf({withSound ? padWithFile(file) : SoundButton{}})};
        // Every board starts on page 0, so a case changes only the board and page it names, and a
        // result of {1, 0} in the second table means that nothing moved.
        for (auto& g : show.groups)
            g.selectedPageIndex = 0;
        return show;
    };
    using Selection = std::pair<std::int64_t, std::int64_t>; // board, that board's page
    // Reads the page index of the selected board only, since each board remembers its own page.
    const auto selection = [&] {
        const auto& show = store.document().show();
        const auto board = show.selectedGroupIndex;
        return Selection{board, show.groups[std::size_t(board)].selectedPageIndex};
    };

    {
        struct Case {
            const char* what;
            bool withSound;
            Selection start;
            Selection landed;
        };
        // From board 0, page 2 the first page with sound is board 1, page 1, as board 0 is silent
        // and board 1 opens with an empty page. A board index past the end ends up in the same
        // place. Without any sound the result is {0, 0}, even from a board that exists.
        const std::vector<Case> cases = {
            {"a selected page without sound moves to the first page with sound", true, {0, 2}, {1, 1}},
            {"a selected page with sound stays", true, {2, 0}, {2, 0}},
            {"board 7 of 3", true, {7, 0}, {1, 1}},
            {"no sound anywhere: the first board and page", false, {2, 0}, {0, 0}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ShowSet show = makeShow(c.withSound);
            show.selectedGroupIndex = c.start.first;
            // Board 7 has no group in which to store a page, so that case sets only the board
            // index.
            if (c.start.first < 3) show.groups[std::size_t(c.start.first)].selectedPageIndex = c.start.second;
            store.document().setShow(show);
            store.files().ensureWorkingBoardSelection();
            EXPECT_EQ(selection(), c.landed);
        }
    }

    {
        using UI = ProjectDraft::SessionUI;
        // An empty optional stands for a field the session did not save, which is a different case
        // from a saved value that is out of range.
        const auto ui = [](std::optional<std::string> workspace, std::optional<std::int64_t> board,
                           std::optional<std::int64_t> page) {
            UI u;
            u.workspaceMode = std::move(workspace);
            u.selectedGroupIndex = board;
            u.selectedPageIndex = page;
            return u;
        };
        struct Case {
            const char* what;
            std::string showWorkspace;
            std::optional<UI> session;
            WorkspaceMode workspace;
            Selection selected;
        };
        // Board and page are judged separately. With board 7 refused, the show's board 1 stays,
        // and it has two pages: saved page 1 fits and gives {1, 1}, while page 2 does not and
        // leaves {1, 0}. Workspace names are matched with their letter case.
        const std::vector<Case> cases = {
            {"no session: the show's workspace, the show's selection",
             "stacks",
             std::nullopt,
             WorkspaceMode::stacks,
             {1, 0}},
            {"the saved workspace and selection", "board", ui("stacks", 0, 2), WorkspaceMode::stacks, {0, 2}},
            {"\"Stacks\" is no workspace: the show's",
             "board",
             ui("Stacks", std::nullopt, std::nullopt),
             WorkspaceMode::board,
             {1, 0}},
            {"board 7 of 3 keeps the show's board and measures the page against it",
             "board",
             ui("board", 7, 1),
             WorkspaceMode::board,
             {1, 1}},
            {"a page the kept board lacks changes nothing", "board", ui("board", 7, 2), WorkspaceMode::board, {1, 0}},
            {"a negative board and page change nothing", "board", ui("board", -1, -1), WorkspaceMode::board, {1, 0}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ShowSet show = makeShow(true);
            // Board 1 opens on its silent page 0, and several cases expect it to stay there.
            // Applying a session does not go looking for sound, unlike the call tested above.
            show.selectedGroupIndex = 1;
            show.workspaceMode = c.showWorkspace;
            store.document().setShow(show);
            // Start in the other workspace, so a kept one shows.
            store.view().setWorkspaceMode(c.workspace == WorkspaceMode::board ? WorkspaceMode::stacks
                                                                              : WorkspaceMode::board);
            store.files().applySessionUI(c.session);
            EXPECT_EQ(store.view().workspaceMode(), c.workspace);
            EXPECT_EQ(selection(), c.selected);
        }
    }
}
