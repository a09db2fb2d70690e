/*
 * Checks that UI preferences come out of a settings store as the right value or as their default,
 * and that reading them leaves the stored content alone. The getters take no store and read the
 * one installed as standard, while the setters are handed a store. The fixture makes both the same
 * in-memory object, so a test can write through one side and look through the other. Simple
 * preferences are stored as plain values, the view chrome and the layouts as JSON data whose text
 * is compared as well.
 */
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "support/TestFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;
namespace fs = std::filesystem;

namespace {

class UIPrefsTest : public ::testing::Test {
protected:
    // Runs before each test, so each starts with an empty store and its own folders. The getters
    // reach the store only through this installation, and the base folders must be set before the
    // projects directory is asked for.
    void SetUp() override {
        store_ = makeMemorySettingsStore();
        SettingsStore::installStandard(store_);
        QuorvalePaths::setBaseFolders(root_ / "support", root_ / "docs");
    }
    // GoogleTest calls this before it destroys the fixture, so the process-wide store and folders
    // are reset while store_ and root_ still exist, and the next test inherits neither.
    void TearDown() override {
        SettingsStore::installStandard(nullptr);
        QuorvalePaths::setBaseFolders({}, {});
    }

    SettingsStore& store() { return *store_; }
    std::string stored(std::string_view key) { return store().dataValue(key).value_or("<none>"); }

    // Board and stacks get opposite flags and different numbers, so mixing up the two on the way
    // through JSON breaks equality. The fraction in 310.5 would reveal rounding to whole numbers.
    static SavedViewLayout layout(std::string name, std::optional<std::string> factoryKey = std::nullopt) {
        SavedViewLayout l;
        l.name = std::move(name);
        l.factoryKey = std::move(factoryKey);
        l.snapshot.workspace = WorkspaceMode::stacks;
        l.snapshot.board = {true, false, true, 240, 310.5};
        l.snapshot.stacks = {false, true, false, 200, 280};
        l.snapshot.boardHeroHeight = 180;
        l.snapshot.stackStripHeight = 96;
        l.snapshot.stackColumns.post = false;
        l.snapshot.chrome.showDockMidiMap = false;
        return l;
    }

    std::shared_ptr<SettingsStore> store_;
    test::TempFolder root_;
};

// Each getter with its key and default.
const struct {
    // A plain function pointer, so it takes only getters that need neither an object nor an
    // argument.
    bool (*get)();
    std::string_view key;
    // The boolean test stores the opposite of this value, so a getter that reads another key is
    // noticed.
    bool fallback;
} kFlags[] = {
    {UIPrefs::ioPatchLiveMode, "qv.ui.ioPatchLiveMode", false},
    {UIPrefs::boardLeftOpen, "qv.ui.board.leftOpen", true},
    {UIPrefs::boardRightOpen, "qv.ui.board.rightOpen", true},
    {UIPrefs::boardStageFocus, "qv.ui.board.stageFocus", false},
    {UIPrefs::stacksLeftOpen, "qv.ui.stacks.leftOpen", true},
    {UIPrefs::stacksRightOpen, "qv.ui.stacks.rightOpen", true},
    {UIPrefs::stacksStageFocus, "qv.ui.stacks.stageFocus", false},
    {UIPrefs::stackShowMode, "qv.ui.stacks.showMode", true},
    {UIPrefs::boardShowSubtitle, "qv.ui.board.showSub", true},
    {UIPrefs::boardShowDuration, "qv.ui.board.showDur", true},
    {UIPrefs::boardShowHotkey, "qv.ui.board.showHk", true},
    {UIPrefs::padKeyCommandsEnabled, "qv.ui.board.padKeysOn", true},
    {UIPrefs::boardShowEmptyTitles, "qv.ui.board.showEmpty", true},
    {UIPrefs::stackColNumber, "qv.ui.stacks.col.num", true},
    {UIPrefs::stackColPre, "qv.ui.stacks.col.pre", true},
    {UIPrefs::stackColDur, "qv.ui.stacks.col.dur", true},
    {UIPrefs::stackColPost, "qv.ui.stacks.col.post", true},
    {UIPrefs::stackColCont, "qv.ui.stacks.col.cont", true},
    {UIPrefs::stackColKey, "qv.ui.stacks.col.key", true},
    {UIPrefs::stackColFlags, "qv.ui.stacks.col.flags", true},
    {UIPrefs::stackColNotesIcon, "qv.ui.stacks.col.notes", true},
    {UIPrefs::rtaDefaultOn, "qv.ui.rtaDefaultOn", false},
    {UIPrefs::defaultCopyMediaOnSave, "qv.project.defaultCopyMediaOnSave", true},
    {UIPrefs::defaultCreateProjectFolder, "qv.project.defaultCreateProjectFolder", true},
    {UIPrefs::showNewShowSetupPrompt, "qv.ui.showNewShowSetupPrompt", true},
    {UIPrefs::defaultShowDockStop, "qv.ui.defaultShowDockStop", true},
    {UIPrefs::defaultShowDockPause, "qv.ui.defaultShowDockPause", true},
    {UIPrefs::defaultInstantPlay, "qv.ui.defaultInstantPlay", true},
    {UIPrefs::stackAutoNumber, "qv.ui.stacks.autoNumber", true},
    {UIPrefs::audioEditorPauseReturnsToSelection, "qv.ui.audioEditorPauseReturnsToSelection", true},
    {UIPrefs::confirmMiniDawClipDelete, "qv.ui.confirmMiniDawClipDelete", true},
    {UIPrefs::audioEditorRulerSeekWhilePlaying, "qv.ui.audioEditorRulerSeekWhilePlaying", true},
};

} // namespace

TEST_F(UIPrefsTest, EmptyStoreGivesEveryDefaultAndReadsWriteNothing) {
    for (const auto& f : kFlags)
        EXPECT_EQ(f.get(), f.fallback) << f.key;
    EXPECT_EQ(UIPrefs::defaultWorkspaceMode(), WorkspaceMode::board);
    EXPECT_EQ(UIPrefs::defaultPadSecondPress(), PadSecondPressAction::stack);
    EXPECT_EQ(UIPrefs::defaultThemeId(), "gridline");
    EXPECT_EQ(UIPrefs::viewChrome(), ViewChrome::defaults());
    EXPECT_TRUE(UIPrefs::viewLayouts().empty());
    EXPECT_EQ(UIPrefs::defaultProjectsDirectory(), root_ / "docs" / "Quorvale");
    // Checked after the getter has run: the default folder must exist on disk once it has been
    // asked for.
    EXPECT_TRUE(fs::is_directory(root_ / "docs" / "Quorvale"));
    // Has to come last, so that a key written by one of the getters above would show.
    EXPECT_TRUE(store().keys().empty());
}

TEST_F(UIPrefsTest, BooleansReadOnlyBooleanValues) {
    for (const auto& f : kFlags) {
        // The opposite of the default proves that the key is read at all; storing the default
        // would pass even with a wrong key.
        store().setBool(f.key, !f.fallback);
        EXPECT_EQ(f.get(), !f.fallback) << f.key;
        // Replaces the boolean under the same key. For a flag that defaults to true, converting
        // the text "false" or the number 0 would give false, so getting true back shows that other
        // types count as absent.
        store().setString(f.key, "false");
        EXPECT_EQ(f.get(), f.fallback) << f.key;
        store().setInt(f.key, 0);
        EXPECT_EQ(f.get(), f.fallback) << f.key;
    }
}

TEST_F(UIPrefsTest, TextPreferencesFollowTheirRules) {
    const struct {
        // The preferred mode wins if its text is an exact raw value, then the last used one, then
        // board. "Stacks" with a last mode of "stacks" gives stacks, because the capital makes the
        // preferred text unknown; with "Stacks" in both, board is left.
        std::optional<std::string> preferred, last;
        WorkspaceMode expected;
    } modes[] = {
        {"stacks", std::nullopt, WorkspaceMode::stacks}, {"board", "stacks", WorkspaceMode::board},
        {"Stacks", "stacks", WorkspaceMode::stacks},     {"Stacks", "Stacks", WorkspaceMode::board},
        {std::nullopt, "stacks", WorkspaceMode::stacks}, {"", "board", WorkspaceMode::board},
    };
    for (const auto& m : modes) {
        // Both keys are cleared for each row, since nullopt stands for an absent key and the
        // previous row's text would otherwise still be there.
        store().remove(UIPrefs::Key::defaultWorkspaceMode);
        store().remove(UIPrefs::Key::lastWorkspaceMode);
        if (m.preferred) store().setString(UIPrefs::Key::defaultWorkspaceMode, *m.preferred);
        if (m.last) store().setString(UIPrefs::Key::lastWorkspaceMode, *m.last);
        EXPECT_EQ(UIPrefs::defaultWorkspaceMode(), m.expected)
            << m.preferred.value_or("-") << " / " << m.last.value_or("-");
    }

    // Matching is case-sensitive: "Stop" is not "stop" and falls back to the default, stack.
    for (const auto& [text, expected] :
         {std::pair{"stop", PadSecondPressAction::stop}, std::pair{"stack", PadSecondPressAction::stack},
          std::pair{"Stop", PadSecondPressAction::stack}}) {
        store().setString(UIPrefs::Key::defaultPadSecondPress, text);
        EXPECT_EQ(UIPrefs::defaultPadSecondPress(), expected) << text;
    }

    // An accepted id comes back as stored, as "team-blue" shows, while a text with a space or an
    // empty one gives the default. "Gridline" also ends as "gridline", which is the default
    // itself.
    for (const auto& [text, expected] : {std::pair{"team-blue", "team-blue"}, std::pair{"Gridline", "gridline"},
                                         std::pair{"Team Blue", "gridline"}, std::pair{"", "gridline"}}) {
        store().setString(UIPrefs::Key::defaultThemeId, text);
        EXPECT_EQ(UIPrefs::defaultThemeId(), expected) << text;
    }
    // A value of another type under the key gives the default too, not the last text that was
    // stored.
    store().setBool(UIPrefs::Key::defaultThemeId, true);
    EXPECT_EQ(UIPrefs::defaultThemeId(), "gridline");
}

TEST_F(UIPrefsTest, ProjectsDirectoryMustBeAnExistingFolder) {
    const fs::path folder = root_ / "shows";
    fs::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the file is on disk before a
    // getter looks at it.
    std::ofstream(root_ / "file.txt") << "x";
    const fs::path documents = root_ / "docs" / "Quorvale";

    store().setString(UIPrefs::Key::defaultProjectsDirectory, folder.string());
    EXPECT_EQ(UIPrefs::defaultProjectsDirectory(), folder);
    // A path to a regular file, a path to nothing and an empty text each lead back to the
    // documents folder.
    for (const std::string& bad : {(root_ / "file.txt").string(), (root_ / "gone").string(), std::string()}) {
        store().setString(UIPrefs::Key::defaultProjectsDirectory, bad);
        EXPECT_EQ(UIPrefs::defaultProjectsDirectory(), documents) << bad;
    }
    // The same path was accepted above. Storing it again after the folder is gone shows that
    // existence is tested at each read and not remembered.
    fs::remove_all(folder);
    store().setString(UIPrefs::Key::defaultProjectsDirectory, folder.string());
    EXPECT_EQ(UIPrefs::defaultProjectsDirectory(), documents);
}

TEST_F(UIPrefsTest, ViewChromeRoundTripsAndNormalises) {
    ViewChrome c;
    c.showTopHelp = false;
    c.showDockSoundCount = false;
    c.modePillVisible["Duck"] = false;
    // A partial order is legal and comes back as it is; only an empty one is replaced, as the
    // second half of this test shows.
    c.modePillOrder = {"Video", "Cue"};
    // An assertion, because the lines below dereference the parsed text and would have nothing to
    // work on after a failed write.
    ASSERT_TRUE(UIPrefs::setViewChrome(store(), c));
    EXPECT_EQ(UIPrefs::viewChrome(), c);
    const auto j = *parse(stored(UIPrefs::Key::viewChrome));
    EXPECT_EQ(j.size(), 37u);
    EXPECT_EQ(stored(UIPrefs::Key::viewChrome).find('\n'), std::string::npos);

    ViewChrome sparse = c;
    sparse.modePillOrder.clear();
    // One known name and one unknown name stand in for a map that lacks most entries.
    sparse.modePillVisible = {{"Duck", false}, {"Unknown", true}};
    ASSERT_TRUE(UIPrefs::setViewChrome(store(), sparse));
    const auto read = UIPrefs::viewChrome();
    EXPECT_EQ(read.modePillOrder, defaultModePillOrder());
    // The map is completed on reading. Names that were not stored get their own defaults, which
    // differ: "Reset Page" is off and "Keys" is on, while the stored "Duck" stays off.
    EXPECT_EQ(read.modePillVisible.size(), 17u);
    EXPECT_FALSE(read.modePillVisible.at("Duck"));
    EXPECT_FALSE(read.modePillVisible.at("Reset Page"));
    EXPECT_TRUE(read.modePillVisible.at("Keys"));
    EXPECT_FALSE(read.showTopHelp);
}

TEST_F(UIPrefsTest, OlderViewChromeIsRepairedWithoutWritingBack) {
    ViewChrome c;
    c.showHeroMaster = false;
    c.showHeroShotClock = false;
    Json j = *encodeJson(c);
    // This missing key alone is repaired. It reads as true although the neighbouring master and
    // shot clock flags are false, so the filled-in value is not copied from them.
    j.erase("showHeroGameClock");
    store().setData(UIPrefs::Key::viewChrome, j.dump());
    const auto before = stored(UIPrefs::Key::viewChrome);

    const auto read = UIPrefs::viewChrome();
    EXPECT_TRUE(read.showHeroGameClock);
    EXPECT_FALSE(read.showHeroShotClock);
    EXPECT_FALSE(read.showHeroMaster);
    EXPECT_EQ(stored(UIPrefs::Key::viewChrome), before);

    const std::string unreadable[] = {
        [&] {
            // A missing order differs from an empty one: without the key the whole record is given
            // up for the defaults, whereas an empty list is only replaced by the default order.
            Json k = j;
            k.erase("modePillOrder");
            return k.dump();
        }(),
        [&] {
            Json k = j;
            // A key that is present but null does not count as missing, so the repair does not
            // apply and the record is unreadable.
            k["showHeroGameClock"] = nullptr;
            return k.dump();
        }(),
        "[1,2]",
        "not json",
    };
    for (const auto& text : unreadable) {
        store().setData(UIPrefs::Key::viewChrome, text);
        EXPECT_EQ(UIPrefs::viewChrome(), ViewChrome::defaults()) << text;
        // The unreadable text must stay as it was; falling back to defaults is a matter of reading
        // only.
        EXPECT_EQ(stored(UIPrefs::Key::viewChrome), text);
    }
    // The very text that was readable as data above is now stored as a string, so the type of the
    // setting alone causes the defaults.
    store().setString(UIPrefs::Key::viewChrome, j.dump());
    EXPECT_EQ(UIPrefs::viewChrome(), ViewChrome::defaults());
}

TEST_F(UIPrefsTest, ViewLayoutsRoundTripInOrder) {
    // Two layouts share the name "Show": names are not unique keys, and both entries must survive
    // in their places.
    const std::vector layouts{layout("Show"), layout("Rehearsal", "rehearsal"), layout("Show")};
    ASSERT_TRUE(UIPrefs::setViewLayouts(store(), layouts));
    EXPECT_EQ(UIPrefs::viewLayouts(), layouts);

    const auto j = *parse(stored(UIPrefs::Key::viewLayouts));
    ASSERT_TRUE(j.is_array());
    // An absent optional leaves its key out of the object instead of writing null.
    EXPECT_FALSE(j[0].contains("factoryKey"));
    EXPECT_EQ(j[1]["factoryKey"], "rehearsal");
    // The member counts pin the stored format, so adding or dropping a field shows up here.
    EXPECT_EQ(j[0]["snapshot"].size(), 14u);
    EXPECT_EQ(j[0]["snapshot"]["workspace"], "stacks");
    EXPECT_EQ(j[0]["snapshot"]["board"].size(), 5u);
    EXPECT_EQ(j[0]["snapshot"]["stackColumns"].size(), 8u);

    ASSERT_TRUE(UIPrefs::setViewLayouts(store(), {}));
    EXPECT_EQ(stored(UIPrefs::Key::viewLayouts), "[]");
}

// One entry this version cannot read used to empty the whole list, and the next save erased it.
TEST_F(UIPrefsTest, AnUnreadableLayoutCostsOnlyItselfAndSurvivesASave) {
    const auto a = layout("A"), b = layout("B"), c = layout("C");
    ASSERT_TRUE(UIPrefs::setViewLayouts(store(), {a, b, c}));
    Json j = *parse(stored(UIPrefs::Key::viewLayouts));
    j[1]["snapshot"].erase("heroShotClock");
    const std::string brokenEntry = j[1].dump();
    // Joined by hand with uneven spacing, so that even a harmless re-encoding during the read
    // changes the text and fails the comparison below.
    const std::string text = "[" + j[0].dump() + ", " + brokenEntry + "," + j[2].dump() + "]";
    store().setData(UIPrefs::Key::viewLayouts, text);

    EXPECT_EQ(UIPrefs::viewLayouts(), (std::vector{a, c}));
    EXPECT_EQ(stored(UIPrefs::Key::viewLayouts), text);

    const auto d = layout("D");
    // The stored list is A, unreadable B, C. Saving C, A, D keeps B at index 1 and gives C, B, A,
    // D.
    ASSERT_TRUE(UIPrefs::setViewLayouts(store(), {c, a, d}));
    EXPECT_EQ(UIPrefs::viewLayouts(), (std::vector{c, a, d}));
    const auto after = stored(UIPrefs::Key::viewLayouts);
    // The commas on both sides show that the entry was carried over byte for byte and is neither
    // first nor last.
    EXPECT_NE(after.find("," + brokenEntry + ","), std::string::npos) << after;
    EXPECT_EQ(parse(after)->at(1), j[1]);

    // Valid JSON that is no array, text that is no JSON, and an array cut short: there is no entry
    // to rescue, so the list is empty and the text stays.
    for (const std::string junk : {"{}", "oops", "[1"}) {
        store().setData(UIPrefs::Key::viewLayouts, junk);
        EXPECT_TRUE(UIPrefs::viewLayouts().empty()) << junk;
        EXPECT_EQ(stored(UIPrefs::Key::viewLayouts), junk);
    }
}

TEST_F(UIPrefsTest, WritingANonFiniteValueIsReportedAndWritesNothing) {
    ASSERT_TRUE(UIPrefs::setViewLayouts(store(), {layout("Kept")}));
    const auto before = stored(UIPrefs::Key::viewLayouts);

    auto bad = layout("Bad");
    bad.snapshot.stacks.rightWidth = std::nan("");
    std::string error;
    // The good layout comes before the bad one, so a writer that stored entries one at a time
    // would leave "New" behind. The error names the bad entry by its index in the given list, here
    // 1.
    EXPECT_FALSE(UIPrefs::setViewLayouts(store(), {layout("New"), bad}, &error));
    EXPECT_EQ(error, "[1].snapshot.stacks.rightWidth: cannot write a non-finite number");
    EXPECT_EQ(stored(UIPrefs::Key::viewLayouts), before);
    // The error argument may be left out; the failure is still returned and the store still
    // unchanged.
    EXPECT_FALSE(UIPrefs::setViewLayouts(store(), {bad}));
    EXPECT_EQ(stored(UIPrefs::Key::viewLayouts), before);
}
