// The MIDI map's reads and edits: which pads are listed as mapped, and removing a command binding as one
// undo step that reaches the working draft.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "support/MidiBindings.h"

using namespace qv;

// Drives the MIDI map through store.editing() on a store that EditingRig starts blank. The listing
// test builds a whole show, installs it with setShow and compares midiCueMaps() with a list built
// alongside. The removal tests seed midiCommands through editShow, which neither marks the show
// dirty nor adds an undo step, so the counts and flags checked afterwards belong to
// removeMidiCommandBinding alone. One of them goes on to the draft, which is written only after
// the clock passes the debounce delay.
TEST(MidiMapEdits, CueMapsListTitledOrFiledSoundPadsWithAnInputInDocumentOrder) {
    struct Row {
        const char* title;
        std::optional<std::string> file;
        ButtonKind kind;
        std::optional<MidiBinding> midi;
        // The expected result: true for a sound pad whose binding has an input and which has
        // either a non-empty title or a file path that is set.
        bool listed;
    };
    // Two boards of two pages each; every page holds the same table of pads.
    const std::vector<Row> rows{
        {"Horn", std::nullopt, ButtonKind::sound, test::noteIn(1, 60), true},
        {"", "/media/door.wav", ButtonKind::sound, test::ccIn(10, 7), true},
        {"", "", ButtonKind::sound, test::noteIn(1, 61), true}, // an empty path still counts as a file
        {"", std::nullopt, ButtonKind::sound, test::noteIn(1, 62), false},
        {"Bound out only", std::nullopt, ButtonKind::sound,
         [] {
             MidiBinding b;
             // Only the output side is set, so this row tells a pad that has a binding from a pad
             // that has an input.
             b.outNote = 40;
             b.sendOnFire = true;
             return b;
         }(),
         false},
        {"No binding", std::nullopt, ButtonKind::sound, std::nullopt, false},
        {"Light", std::nullopt, ButtonKind::light, test::noteIn(1, 63), false},
        {"Section", std::nullopt, ButtonKind::placeholder, test::noteIn(1, 64), false},
        {"Note", std::nullopt, ButtonKind::midi, test::ccIn(10, 8), false},
    };
    test::EditingRig rig;
    auto& store = rig.startBlank();
    ShowSet show = store.document().show();
    show.groups.resize(2);
    // Filled in the same nested order as the show, board then page then pad, so comparing the
    // vectors checks order as well as content. Three listed rows on each of four pages give 12
    // entries.
    std::vector<std::tuple<std::string, std::string, Uuid>> expected;
    for (std::size_t g = 0; g < 2; ++g) {
        show.groups[g].letter = g == 0 ? "A" : "B";
        show.groups[g].pages.resize(2);
        for (std::size_t p = 0; p < 2; ++p) {
            SoundPage& page = show.groups[g].pages[p];
            // Page names repeat on both boards, so the board letter is needed to tell the entries
            // apart.
            page.name = "Page " + std::to_string(p + 1);
            page.buttons.clear();
            for (const Row& r : rows) {
                SoundButton b;
                b.title = r.title;
                b.filePath = r.file;
                b.kind = r.kind;
                b.midi = r.midi;
                page.buttons.push_back(b);
                if (r.listed) expected.emplace_back(show.groups[g].letter, page.name, b.id);
            }
        }
    }
    store.document().setShow(show);

    const auto maps = store.editing().midiCueMaps();
    std::vector<std::tuple<std::string, std::string, Uuid>> got;
    for (const auto& m : maps)
        got.emplace_back(m.group, m.page, m.button.id);
    EXPECT_EQ(got, expected);
    // Stops the test here on an empty list, because front() below needs at least one element.
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.front().button.midi->inSummary(), "Ch1 · Note 60");
    EXPECT_FALSE(store.document().isDirty()) << "a read changes nothing";
}

TEST(MidiMapEdits, RemovingACommandBindingIsOneUndoStepThatReachesTheDraft) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto go = test::commandOn(MidiCommand::stackGo, 0, 36), stop = test::commandOn(MidiCommand::hardStop, 0, 37),
               again = test::commandOn(MidiCommand::release, 0, 38);
    // Copying the binding copies its id, so the two entries differ only in their command and a
    // removal by id has to match both.
    auto twice = again; // a hand-edited file may hold one id twice: every copy goes
    twice.command = MidiCommand::pause;
    store.document().editShow([&](ShowSet& s) { s.midiCommands = std::vector{go, again, stop, twice}; });

    store.editing().removeMidiCommandBinding(again.id);
    EXPECT_EQ(store.document().show().midiCommands, (std::vector{go, stop}));
    // Two entries went, yet they share one step, so a single undo brings both back.
    EXPECT_EQ(rig.undoSteps(), 1);
    EXPECT_EQ(rig.undoLabel(), "Undo Remove MIDI command");
    EXPECT_TRUE(store.document().isDirty());
    // The draft write waits out the debounce, so the clock must pass it before waitForWrites() has
    // a write to wait for.
    rig.advance(ShowFiles::kDraftDebounce + 0.05);
    rig.waitForWrites();
    const auto draft = test::draftShow();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->midiCommands, (std::vector{go, stop}));

    ASSERT_TRUE(store.document().undo());
    // Both copies return to their former places, at index 1 and index 3, not to the end of the
    // list.
    EXPECT_EQ(store.document().show().midiCommands, (std::vector{go, again, stop, twice}));
    ASSERT_TRUE(store.document().redo());
    EXPECT_EQ(store.document().show().midiCommands, (std::vector{go, stop}));
}

TEST(MidiMapEdits, AnIdThatMatchesNothingStillLeavesAStepAndStoresTheList) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // Makes the list absent, which is a different state from an empty list; the undo at the end
    // must bring back the absent one.
    store.document().editShow([](ShowSet& s) { s.midiCommands.reset(); });

    store.editing().removeMidiCommandBinding(Uuid::random());
    ASSERT_TRUE(store.document().show().midiCommands.has_value()) << "an absent list is written as an empty one";
    EXPECT_TRUE(store.document().show().midiCommands->empty());
    EXPECT_EQ(rig.undoSteps(), 1);
    EXPECT_EQ(rig.undoLabel(), "Undo Remove MIDI command");
    EXPECT_TRUE(store.document().isDirty());
    ASSERT_TRUE(store.document().undo());
    EXPECT_FALSE(store.document().show().midiCommands.has_value());
}

TEST(MidiMapEdits, WhileDirtyMarkingIsSuppressedTheRemovalMarksNothing) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto go = test::commandOn(MidiCommand::stackGo, 0, 36);
    store.document().editShow([&](ShowSet& s) { s.midiCommands = std::vector{go}; });
    // Suppression starts after the seeding and ends before the checks, so it covers the removal
    // alone. A clean flag afterwards shows that the removal was not marked later either.
    store.document().setSuppressDirty(true);
    store.editing().removeMidiCommandBinding(go.id);
    store.document().setSuppressDirty(false);
    // Suppression holds back the dirty mark and the undo step, not the edit itself.
    EXPECT_TRUE(store.document().show().midiCommands->empty());
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_EQ(rig.undoSteps(), 0);
}
