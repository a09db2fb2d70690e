// A pad's hotkey and colour through the store's operations: what a key becomes, which pads a key is
// taken from, and the history each change leaves.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

using namespace qv;

TEST(PadKeyAndColor, KeysAreOneCharacterAsABareKeyTypesItAndTakenOnlyFromThePadsOwnPage) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    struct Case {
        std::optional<std::string> typed;
        bool accepted;
        std::optional<std::string> held;
    };
    const std::vector<Case> cases{
        {"f", true, "f"},   {"F", true, "f"},      {"ß", true, "ß"},       {"É", true, "é"},
        {"7", true, "7"},   {",", true, ","},      {"ab", false, ","},     {" ", false, ","},
        {"", false, ","},   {std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store.editing().assignHotkey(rig.padId(0), c.typed), c.accepted) << c.typed.value_or("none");
        EXPECT_EQ(rig.pad(0).hotkey, c.held) << c.typed.value_or("none");
    }
    EXPECT_TRUE(rig.prompter->alertsAsked.empty()) << "no pad held any of these";

    // The same key on another page is no conflict; on this page it is asked about, case aside.
    store.editing().addPage();
    store.editing().selectPage(1);
    const Uuid elsewhere = rig.padId(0);
    ASSERT_TRUE(store.editing().assignHotkey(elsewhere, "q"));
    store.editing().selectPage(0);
    ASSERT_TRUE(store.editing().assignHotkey(rig.padId(0), "q"));
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    rig.put(1, [](SoundButton& b) { b.title = "Siren"; });
    rig.prompter->alertAnswers = {"Move it here"};
    ASSERT_TRUE(store.editing().assignHotkey(rig.padId(1), "Q"));
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].title, "Q is an untitled pad’s key");
    EXPECT_FALSE(rig.pad(0).hotkey);
    EXPECT_EQ(rig.pad(1).hotkey, "q");
    EXPECT_EQ(store.document().show().button(elsewhere)->hotkey, "q");
    EXPECT_EQ(rig.undoLabel(), "Undo Move Hotkey");

    // Colours: one step each, the same colour twice no step, Default drops it.
    const auto steps = rig.undoSteps();
    store.editing().setButtonColor(rig.padId(1), 0xB83B3B);
    store.editing().setButtonColor(rig.padId(1), 0xB83B3B);
    EXPECT_EQ(rig.undoSteps(), steps + 1);
    EXPECT_EQ(rig.undoLabel(), "Undo Pad Color");
    store.editing().setButtonColor(rig.padId(1), std::nullopt);
    EXPECT_FALSE(rig.pad(1).colorOverride);
    ASSERT_TRUE(store.document().undo());
    EXPECT_EQ(rig.pad(1).colorOverride, 0xB83B3Bu);
}
