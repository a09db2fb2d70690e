// The tile's context menu, built by a function: which entries a pad offers in each state, and what
// choosing them does in the store.
#include <QMenu>

#include "GridTestSupport.h"
#include "store/media/MediaOps.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

// Lists a menu's entries in order and leaves the separators out, so a test can compare the whole
// list or index into it. An entry that opens a submenu is listed by the submenu's title.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) out << (a->menu() ? a->menu()->title() : a->text());
    return out;
}

// Walks a path such as "MIDI / Clear MIDI map" one level per part: the first part picks the
// submenu, the last the action returned. Null means that a part has no entry or that a part before
// the last opens no submenu, so the tests also use it to check that an entry is absent. Labels
// must match exactly, state suffix included.
QAction* find(const QMenu& menu, const QString& path) {
    const QStringList parts = path.split(" / ");
    const QMenu* at = &menu;
    for (int i = 0; i < parts.size(); ++i) {
        QAction* hit = nullptr;
        // The loop runs on after a hit, so among equal labels the last one wins.
        for (QAction* a : at->actions())
            if ((a->menu() ? a->menu()->title() : a->text()) == parts[i]) hit = a;
        if (!hit) return nullptr;
        if (i + 1 == parts.size()) return hit;
        at = hit->menu();
        if (!at) return nullptr;
    }
    return nullptr;
}

struct Menu : GridFixture {
    // The caller owns the menu. In `find(*menu(0), "Copy")->trigger()` the temporary lives to the
    // end of the statement, long enough for the trigger; an action from it must not be kept for a
    // later statement. Asking again each time gives labels for the pad's present state.
    std::unique_ptr<QMenu> menu(int index) { return std::unique_ptr<QMenu>(grid->contextMenuFor(index)); }
};

TEST_F(Menu, EntriesFollowThePadAndTheMoveMode) {
    const auto a = rig.cachedPad(0, "Alpha", 0.2f, 1.0);
    rig.cachedPad(1, "Bravo", 0.2f, 1.0);
    settle();
    // Against the filled pad's list below, slot 8 lacks Move Cue and the Loop and Stack second
    // press toggles: 12 entries instead of 15.
    EXPECT_EQ(texts(*menu(8)), (QStringList{"Play", "Cue Editor…", "Rename…", "Color", "Assign Audio File…", "Copy",
                                            "Paste", "Clear", "Insert Placeholder", "MIDI", "Add to Stack",
                                            "Board Settings…"}))
        << "an empty slot";
    const QStringList full{"Play",
                           "Cue Editor…",
                           "Rename…",
                           "Move Cue",
                           "Loop · Off",
                           "Stack second press · On ✓",
                           "Color",
                           "Assign Audio File…",
                           "Copy",
                           "Paste",
                           "Clear",
                           "Insert Placeholder",
                           "MIDI",
                           "Add to Stack",
                           "Board Settings…"};
    EXPECT_EQ(texts(*menu(0)), full);

    s->playback().setSelectedButtonId(a.id);
    settle();
    EXPECT_TRUE(find(*menu(1), "Swap with Selected"));
    EXPECT_FALSE(find(*menu(0), "Swap with Selected")) << "not on the selected pad itself";

    find(*menu(0), "Move Cue")->trigger();
    settle();
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    // Index 3 is where Move Cue stood in the full list, so Cancel Move takes its place on the
    // source.
    EXPECT_EQ(texts(*menu(0))[3], "Cancel Move");
    EXPECT_EQ(texts(*menu(0)).count("Cancel Move"), 1) << "the source offers one Cancel Move";
    EXPECT_TRUE(find(*menu(1), "Move Cue"));
    EXPECT_EQ(texts(*menu(1)).count("Cancel Move"), 1);
    // Cancelled from pad 1, although pad 0 is the source: any pad's menu tested here can end the
    // move.
    find(*menu(1), "Cancel Move")->trigger();
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
    EXPECT_EQ(s->shell().statusMessage(), "Move cancelled");
}

TEST_F(Menu, TogglesAndMidiAssignmentChangeThePad) {
    rig.cachedPad(0, "Alpha", 0.2f, 1.0);
    settle();
    find(*menu(0), "Loop · Off")->trigger();
    settle();
    EXPECT_TRUE(rig.pad(0).loop);
    // The label carries the state, so after the toggle the entry is found only under its new text.
    EXPECT_TRUE(find(*menu(0), "Loop · On ✓"));
    EXPECT_TRUE(grid->lookAt(0).showLoop);

    find(*menu(0), "Stack second press · On ✓")->trigger();
    settle();
    EXPECT_EQ(rig.pad(0).stackSecondPress, false) << "a pad override against the setting";
    EXPECT_TRUE(find(*menu(0), "Stack second press · Off"));

    EXPECT_FALSE(find(*menu(0), "MIDI / Clear MIDI map"));
    // Four parts: three submenus are opened and the note is triggered. The "+" inside a label does
    // not split the path, only " / " does.
    find(*menu(0), "MIDI / Assign channel + note / Omni channel / Note 36")->trigger();
    settle();
    // Stops the test here, since the next line dereferences the mapping.
    ASSERT_TRUE(rig.pad(0).midi);
    EXPECT_EQ(rig.pad(0).midi->inSummary(), "Omni · Note 36");
    EXPECT_TRUE(grid->lookAt(0).showMidi);
    EXPECT_TRUE(find(*menu(0), "MIDI / Mapped: Omni · Note 36"));
    find(*menu(0), "MIDI / Assign channel + note / Channel 10 / Note 74")->trigger();
    EXPECT_EQ(rig.pad(0).midi->inSummary(), "Ch10 · Note 74");
    find(*menu(0), "MIDI / Clear MIDI map")->trigger();
    // Clearing is judged by the empty input note, read through the pad's mapping.
    EXPECT_FALSE(rig.pad(0).midi->inNote);
}

TEST_F(Menu, CopyPasteClearPlaceholderAndAssign) {
    const auto a = rig.cachedPad(0, "Alpha", 0.2f, 1.0);
    settle();
    find(*menu(0), "Copy")->trigger();
    find(*menu(3), "Paste")->trigger();
    settle();
    EXPECT_EQ(rig.pad(3).title, "Alpha");
    EXPECT_NE(rig.pad(3).id, a.id) << "pasted under the slot's own id";

    // Slot 3 still holds the pasted pad, so this also checks that the placeholder replaces its
    // title.
    find(*menu(3), "Insert Placeholder")->trigger();
    settle();
    EXPECT_EQ(rig.pad(3).kind, ButtonKind::placeholder);
    EXPECT_EQ(rig.pad(3).title, "SECTION");

    find(*menu(3), "Clear")->trigger();
    settle();
    EXPECT_TRUE(rig.pad(3).title.empty());
    EXPECT_FALSE(rig.pad(3).filePath);

    // The answer must be in place before the trigger, which asks for the file. The expected title
    // is the file's name without its extension.
    rig.prompter->openAnswers = {std::filesystem::path(rig.tone("Picked.wav", 0.1f, 0.5))};
    find(*menu(3), "Assign Audio File…")->trigger();
    s->media().waitForLibraryCopy(); // read and placed off the main thread
    settle();
    EXPECT_EQ(rig.pad(3).title, "Picked");

    find(*menu(0), "Add to Stack")->trigger();
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
    // The size is asserted first because the next line indexes the step.
    ASSERT_EQ(s->document().show().stacks->front().steps.size(), 1u);
    EXPECT_EQ(s->document().show().stacks->front().steps[0].buttonId, a.id);
}

} // namespace
} // namespace qv::test
