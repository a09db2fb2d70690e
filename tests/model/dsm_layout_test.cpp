/*
 * Checks the saved layouts and favourite looks of the DSM display, the splitter for JSON array
 * text, and how a layout recipe is applied to the show options. The library tests write raw text
 * into an in-memory settings store, load it, save a list back and compare the stored text itself.
 * This shows what happens to entries that can't be decoded: loading skips them, and saving carries
 * them over from the text already stored. The recipe tests apply several recipes in a row to one
 * options object, so each step depends on what the previous one left.
 */
#include "model/stage/DsmLayout.h"
#include "model/ShowOptions.h"
#include "model/json/JsonCodec.h"
#include "model/json/SettingsRecord.h"
#include "platform/settings/SettingsStore.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {
// Sets a few fields to known values and leaves the positions unset, so a test sets just the
// positions it is about.
DsmLayoutRecipe recipe(std::string base) {
    DsmLayoutRecipe r;
    r.base = std::move(base);
    r.showNotes = true;
    r.showStandby = true;
    r.clockPoints = 112;
    return r;
}

DsmSavedLayout layout(std::string name, std::optional<double> clockY = std::nullopt) {
    DsmSavedLayout l;
    l.name = std::move(name);
    l.recipe = recipe("walkup");
    l.recipe.clockY = clockY;
    return l;
}

// Each test gets a new fixture object and with it an empty store, so nothing saved in one test
// reaches the next. The store member is already constructed when SetUp installs it.
class DsmLibraries : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::installStandard(store); }
    std::shared_ptr<SettingsStore> store = makeMemorySettingsStore();

    // Returns the stored text as it is. The marker separates a key that was never written from one
    // holding empty text.
    std::string stored(std::string_view key) { return store->dataValue(key).value_or("<none>"); }
    // Gives the text one entry takes inside a stored array, from which the tests assemble input
    // and expected output.
    std::string encoded(const DsmSavedLayout& l) { return dumpCompact(*encodeJson(l)); }
};
} // namespace

TEST_F(DsmLibraries, NothingStoredOrNotAnArrayLoadsEmpty) {
    EXPECT_TRUE(DsmLayoutLibrary::load(*store).empty());
    EXPECT_TRUE(DsmLookLibrary::load(*store).empty());
    for (const char* text : {"not json", R"({"id":1})", "[", ""}) {
        store->setData(DsmLayoutLibrary::settingsKey, text);
        EXPECT_TRUE(DsmLayoutLibrary::load(*store).empty()) << text;
        EXPECT_EQ(stored(DsmLayoutLibrary::settingsKey), text); // left untouched
    }
    store->setString(DsmLookLibrary::settingsKey, "[]");
    EXPECT_TRUE(DsmLookLibrary::load(*store).empty());

    // Saving an empty list writes an empty array; it doesn't remove the key.
    ASSERT_TRUE(DsmLayoutLibrary::save({}, *store));
    EXPECT_EQ(stored(DsmLayoutLibrary::settingsKey), "[]");
    EXPECT_TRUE(DsmLayoutLibrary::load(*store).empty());
}

TEST_F(DsmLibraries, SaveThenLoadKeepsOrderAndUnsetPositions) {
    // The names are deliberately out of alphabetical order, so sorting on save or load would show.
    // One layout has a clock position and two have none, which must also survive.
    const std::vector<DsmSavedLayout> layouts{layout("B"), layout("a", 0.4), layout("C")};
    ASSERT_TRUE(DsmLayoutLibrary::save(layouts, *store));
    EXPECT_EQ(DsmLayoutLibrary::load(*store), layouts);
    // The stored text has no line breaks, so the compact form is used.
    EXPECT_EQ(stored(DsmLayoutLibrary::settingsKey).find('\n'), std::string::npos);

    DsmLookFavorite big{.name = "Big", .look = {}};
    big.look.clockPoints = 300;
    big.look.messageWeight = "heavy";
    const std::vector<DsmLookFavorite> favorites{big, DsmLookFavorite{.name = "Plain"}};
    ASSERT_TRUE(DsmLookLibrary::save(favorites, *store));
    EXPECT_EQ(DsmLookLibrary::load(*store), favorites);
    EXPECT_EQ(DsmLayoutLibrary::load(*store), layouts); // separate keys
}

TEST_F(DsmLibraries, AnUnreadableEntryCostsOnlyItselfAndSurvivesTheNextSave) {
    const DsmSavedLayout first = layout("First"), third = layout("Third");
    // The recipe lacks required keys, so this entry can't be decoded. The spaces after its commas
    // reveal any rewriting: parsing and dumping it again would lose them.
    const std::string broken =
        R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301", "name":"Old", "recipe":{"base":"default"}})";
    // The line break and spaces here stand between the entries. They belong to no entry and are
    // gone after the next save, while the spaces inside the broken entry stay.
    store->setData(DsmLayoutLibrary::settingsKey,
                   "[" + encoded(first) + ",\n  " + broken + " ," + encoded(third) + "]");

    const auto loaded = DsmLayoutLibrary::load(*store);
    EXPECT_EQ(loaded, (std::vector{first, third}));

    // Unchanged list saved back: the unreadable entry stays where it stood, byte for byte.
    ASSERT_TRUE(DsmLayoutLibrary::save(loaded, *store));
    EXPECT_EQ(stored(DsmLayoutLibrary::settingsKey), "[" + encoded(first) + "," + broken + "," + encoded(third) + "]");

    // Deleting every readable layout still keeps it.
    ASSERT_TRUE(DsmLayoutLibrary::save({}, *store));
    EXPECT_EQ(stored(DsmLayoutLibrary::settingsKey), "[" + broken + "]");
    const DsmSavedLayout added = layout("Added");
    ASSERT_TRUE(DsmLayoutLibrary::save({added}, *store));
    // The new layout is the only readable entry, although the stored array still holds the broken
    // one.
    EXPECT_EQ(DsmLayoutLibrary::load(*store), std::vector{added});
    EXPECT_NE(stored(DsmLayoutLibrary::settingsKey).find(broken), std::string::npos);

    // The same for favourites, with awkward text inside the unreadable entry.
    const std::string odd = R"({"id":"nope","name":"a,]}\"[{","look":{}})";
    const DsmLookFavorite good{.name = "Good"};
    // The odd entry's name holds a comma, brackets and an escaped quote inside a JSON string.
    // Cutting at these characters would split the entry and damage the readable one after it.
    store->setData(DsmLookLibrary::settingsKey, "[" + odd + "," + dumpCompact(*encodeJson(good)) + "]");
    EXPECT_EQ(DsmLookLibrary::load(*store), std::vector{good});
    ASSERT_TRUE(DsmLookLibrary::save({}, *store));
    EXPECT_EQ(stored(DsmLookLibrary::settingsKey), "[" + odd + "]");
}

TEST_F(DsmLibraries, EncodingFailureIsReportedAndWritesNothing) {
    ASSERT_TRUE(DsmLayoutLibrary::save({layout("Keep")}, *store));
    const std::string before = stored(DsmLayoutLibrary::settingsKey);
    DsmSavedLayout bad = layout("Bad");
    bad.recipe.clockPoints = NAN;
    std::string error;
    // The valid first layout isn't written either: one entry that can't be encoded fails the whole
    // save, and the error gives its index in the list, here 1.
    EXPECT_FALSE(DsmLayoutLibrary::save({layout("Other"), bad}, *store, &error));
    EXPECT_EQ(error, "[1].recipe.clockPoints: cannot write a non-finite number");
    EXPECT_EQ(stored(DsmLayoutLibrary::settingsKey), before);

    DsmLookFavorite badLook{.name = "Bad"};
    badLook.look.titleX = INFINITY;
    EXPECT_FALSE(DsmLookLibrary::save({badLook}, *store, &error));
    EXPECT_EQ(error, "[0].look.titleX: cannot write a non-finite number");
    // Nothing was stored under this key before, so the failed save must leave it absent and not
    // create an empty array.
    EXPECT_FALSE(store->dataValue(DsmLookLibrary::settingsKey));
}

TEST(SplitArrayText, CutsAtTopLevelCommasOnly) {
    // An empty array gives an empty list, which differs from the missing result returned for text
    // that isn't a valid array.
    EXPECT_EQ(splitArrayText(" [ ] "), std::vector<std::string>{});
    // Entries come back without the spaces around them. Commas inside nested arrays, objects and
    // quoted strings don't cut, and an escaped quote doesn't end its string.
    EXPECT_EQ(splitArrayText(R"([1, "a,b\"]", {"x":[1,2]} , [[]], null])"),
              (std::vector<std::string>{"1", R"("a,b\"]")", R"({"x":[1,2]})", "[[]]", "null"}));
    EXPECT_FALSE(splitArrayText("{}"));
    // A trailing comma makes the whole text invalid; the entry before it isn't returned.
    EXPECT_FALSE(splitArrayText("[1,]"));
}

TEST(DsmLayoutRecipe, JsonNeedsEveryPlainFieldAndWritesSetPositionsOnly) {
    DsmLayoutRecipe r = recipe("nextcue");
    r.titleY = 0.3;
    auto j = encodeJson(r);
    ASSERT_TRUE(j);
    // titleY is one of the twelve keys, since it was set above; positions left unset write no key.
    EXPECT_EQ(j->size(), 12u);
    EXPECT_EQ(decodeJson<DsmLayoutRecipe>(*j).value, r);
    for (const char* key : {"base", "showTimeOfDay", "showStageTitle", "clockPoints", "fillClock"}) {
        Json missing = *j;
        missing.erase(key);
        EXPECT_EQ(decodeJson<DsmLayoutRecipe>(missing).error, std::string(key) + ": required key is missing");
    }
    Json nullPosition = *j;
    nullPosition["titleY"] = nullptr;
    EXPECT_FALSE(decodeJson<DsmLayoutRecipe>(nullPosition).value->titleY);
    // The recipe here is incomplete as well, but the bad id is what gets reported.
    EXPECT_EQ(decodeText<DsmSavedLayout>(R"({"id":"x","name":"n","recipe":{}})").error, "id: not a UUID: \"x\"");
}

TEST(DsmLayout, UnknownTextCountsAsDefault) {
    EXPECT_EQ(dsmLayoutOrDefault("walkup"), DsmLayout::walkup);
    // The match is case-sensitive, so "Walkup" counts as unknown.
    EXPECT_EQ(dsmLayoutOrDefault("Walkup"), DsmLayout::standard);
    EXPECT_EQ(dsmLayoutOrDefault(""), DsmLayout::standard);
    EXPECT_EQ(toRaw(DsmLayout::standard), "default");
    EXPECT_EQ(allCases<DsmLayout>().size(), 5u);
}

TEST(ApplyDsmLayoutRecipe, SetsTheOptionsAndTheNamedExtrasOnly) {
    ShowOptions o;
    // Starts from false, so the true seen afterwards must come from the recipe.
    o.dsmShowNotes = false;
    DsmLayoutRecipe r = recipe("walkup");
    r.showTimeOfDay = true;
    r.showCustomText = false;
    r.showShotClock = false;
    r.showStageTitle = false;
    r.messageY = 0.2;
    r.clockPoints = 200;
    applyDsmLayoutRecipe(o, r);
    EXPECT_EQ(o.dsmTemplate, "walkup");
    EXPECT_TRUE(o.dsmShowNotes);
    EXPECT_FALSE(o.dsmShowCustomText);
    EXPECT_FALSE(o.dsmShowShotClock);
    EXPECT_TRUE(o.dsmShowStandbyTitle);
    ASSERT_TRUE(o.dsmExtras);
    // Builds the expected extras from defaults plus the fields the recipe names. Comparing the
    // whole value also catches a change to a field the recipe doesn't name.
    DsmStageExtras expected;
    expected.showTimeOfDay = true;
    expected.showStageTitle = false;
    expected.clockPoints = 200;
    expected.clockScale = DsmClockScale::medium;
    expected.messageY = 0.2;
    EXPECT_EQ(*o.dsmExtras, expected);

    // Stored extras: unnamed fields kept, unset positions cleared, thresholds limited.
    o.dsmExtras->clockScale = DsmClockScale::large;
    o.dsmExtras->titleTypeface = "mono";
    o.dsmExtras->clockX = 0.7;
    o.dsmExtras->wrapYellowSec = 5000;
    o.dsmExtras->wrapRedSec = NAN;
    o.dsmExtras->wrapRedOn = false;
    // The capital letter makes the name unknown, so the template becomes "default" while the rest
    // of the recipe is still applied.
    DsmLayoutRecipe walk = recipe("Walkup");
    walk.fillClock = false;
    walk.nextY = 0.9;
    applyDsmLayoutRecipe(o, walk);
    EXPECT_EQ(o.dsmTemplate, "default");
    EXPECT_EQ(o.dsmExtras->clockScale, DsmClockScale::medium);
    // This recipe has no message position, so the 0.2 from the first call is cleared, not kept.
    EXPECT_FALSE(o.dsmExtras->messageY);
    EXPECT_EQ(o.dsmExtras->nextY, 0.9);
    EXPECT_EQ(o.dsmExtras->titleTypeface, "mono");
    // Among the positions, clockX isn't part of what the recipe sets, so it stays at 0.7.
    EXPECT_EQ(o.dsmExtras->clockX, 0.7);
    EXPECT_EQ(o.dsmExtras->wrapRedOn, false);
    // Applying a recipe also brings the stored wrap thresholds into range: 5000 seconds is cut to
    // 3600, and NaN becomes 0.
    EXPECT_EQ(o.dsmExtras->wrapYellowSec, 3600);
    EXPECT_EQ(o.dsmExtras->wrapRedSec, 0);

    DsmLayoutRecipe count = recipe("countdown");
    count.fillClock = true;
    // NaN and infinity in a recipe count as unset, so both fields end up empty. Copied into the
    // options, they would make the encoding at the end of this test fail, because JSON can't hold
    // them.
    count.clockPoints = NAN;
    count.clockY = INFINITY;
    applyDsmLayoutRecipe(o, count);
    EXPECT_EQ(o.dsmTemplate, "countdown");
    EXPECT_EQ(o.dsmExtras->clockScale, DsmClockScale::fill);
    EXPECT_FALSE(o.dsmExtras->clockPoints);
    EXPECT_FALSE(o.dsmExtras->clockY);
    EXPECT_TRUE(encodeJson(o)); // still savable
}
