/*
 * Exercises a whole show as a document: how a new one is built, how it is encoded and decoded, and
 * how pads are found and edited. New shows take the workspace mode from the standard settings
 * store, so the fixture installs one in memory before each test. Decoding is checked to give
 * either a complete show or an error, down to text that has been cut or altered. Pages are shared
 * between copies of a show until one is written, which the copy test checks by comparing addresses
 * as well as contents.
 */
#include "model/ShowSet.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace qv;
using json::Json;

namespace {
struct ShowSetTest : ::testing::Test {
    // Google Test builds a new fixture for each test, so a preference set in one test is not seen
    // by the next.
    std::shared_ptr<SettingsStore> settings = makeMemorySettingsStore();
    void SetUp() override { SettingsStore::installStandard(settings); }
    // The standard store outlives the fixture, so it is taken out again; otherwise later tests in
    // the same program would read this one's settings.
    void TearDown() override { SettingsStore::installStandard(nullptr); }

    // Names the encoder's error on failure and returns a null Json, so the calling test goes on to
    // its own checks.
    static Json encoded(const ShowSet& s) {
        std::string err;
        auto j = json::encodeJson(s, &err);
        EXPECT_TRUE(j) << err;
        return j ? *j : Json();
    }
};

// The path is optional because the tests tell a pad without a path from one whose path is empty.
SoundButton pad(std::string title, std::optional<std::string> file, ButtonKind kind = ButtonKind::sound) {
    SoundButton b;
    b.title = std::move(title);
    b.filePath = std::move(file);
    b.kind = kind;
    return b;
}
} // namespace

TEST_F(ShowSetTest, EmptyShowHasFourBoardsOfFreshPadsAndOneStack) {
    const ShowSet s = ShowSet::empty("Game Night");
    EXPECT_EQ(s.name, "Game Night");
    ASSERT_EQ(s.groups.size(), 4u);
    // Collects the ids of boards, pages and pads in one set, which drops duplicates, so the size
    // at the end shows whether all of them differ.
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& g = s.groups[i];
        EXPECT_EQ(g.letter, std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(g.name, "Board " + g.letter);
        EXPECT_EQ(g.selectedPageIndex, 0);
        ASSERT_EQ(g.pages.size(), 1u);
        const auto& p = g.pages[0];
        EXPECT_EQ(p.name, "Main");
        EXPECT_EQ(p.columns, 6);
        EXPECT_EQ(p.rows, 8);
        ASSERT_EQ(p.buttons.size(), 48u);
        ids.insert(g.id);
        ids.insert(p.id);
        for (const auto& b : p.buttons) {
            // Giving a default pad the same id leaves the other fields to compare, which proves
            // that the pad is otherwise blank.
            EXPECT_EQ(b, SoundButton{.id = b.id});
            ids.insert(b.id);
        }
    }
    // Four boards, four pages and 4 × 48 = 192 pads.
    EXPECT_EQ(ids.size(), 4u + 4u + 192u);
    ASSERT_TRUE(s.stacks);
    ASSERT_EQ(s.stacks->size(), 1u);
    EXPECT_EQ((*s.stacks)[0].name, "Main Stack");
    EXPECT_TRUE((*s.stacks)[0].steps.empty());
    EXPECT_EQ((*s.stacks)[0].defaultContinueMode, StackContinueMode::stop);
    EXPECT_EQ(s.themeId, "gridline");
    EXPECT_EQ(s.options, ShowOptions{});
    EXPECT_FALSE(s.miniDawSession);

    const Json j = encoded(s);
    // An optional list that is present but empty is written as [], while an unset one leaves no
    // key. The two must stay distinct.
    EXPECT_EQ(j.at("midiCommands"), Json::array());
    EXPECT_FALSE(j.contains("miniDawSession"));
    EXPECT_EQ(j.at("workspaceMode"), "board");
}

TEST_F(ShowSetTest, EmptyShowTakesTheWorkspacePreference) {
    // The preference is read when the show is made, so it has to be set before the call.
    settings->setString("qv.ui.defaultWorkspaceMode", "stacks");
    EXPECT_EQ(ShowSet::empty("x").workspaceMode, "stacks");
    settings->setString("qv.ui.defaultWorkspaceMode", "board");
    EXPECT_EQ(ShowSet::empty("x").workspaceMode, "board");
}

TEST_F(ShowSetTest, RoundTripKeepsOptionalFieldsAbsentAndDropsUnknownKeys) {
    Json j = encoded(ShowSet::empty("Old"));
    // Without these five keys the document must still decode, and encoding it again must not bring
    // them back with default values.
    for (const char* k : {"stacks", "midiCommands", "options", "workspaceMode", "miniDawSession"})
        j.erase(k);
    j["futureKey"] = {{"x", 1}};
    auto d = json::decodeJson<ShowSet>(j);
    ASSERT_TRUE(d) << d.error;
    EXPECT_FALSE(d.value->stacks || d.value->midiCommands || d.value->options || d.value->workspaceMode ||
                 d.value->miniDawSession);
    const Json again = encoded(*d.value);
    for (const char* k : {"stacks", "midiCommands", "options", "workspaceMode", "miniDawSession", "futureKey"})
        EXPECT_FALSE(again.contains(k)) << k;

    // Null reads the same as an absent key here.
    j["stacks"] = nullptr;
    EXPECT_FALSE(json::decodeJson<ShowSet>(j).value->stacks);

    // A full show, session included, survives the pretty writer unchanged.
    ShowSet full = ShowSet::empty("Full");
    // The session has to be adjusted to what the text form can hold, as the next notes say;
    // otherwise the equality at the end would fail on rounding alone.
    full.miniDawSession = MiniDawSession::blank("Mix");
    // Documents keep whole seconds.
    full.miniDawSession->createdAt = full.miniDawSession->modifiedAt = Date{1700000000};
    // Stored thresholds read back in single precision.
    for (auto& t : full.miniDawSession->tracks)
        t.dynamics.limiterCeiling = static_cast<double>(-0.3f);
    full.log.push_back(PlayLogEntry{.timestamp = Date{1700000000}, .title = "Horn", .duration = 2.5});
    full.roster.push_back(RosterPlayer{.number = "07", .name = "Kim"});
    auto text = json::encodePretty(full);
    ASSERT_TRUE(text) << text.error;
    auto back = json::decodeText<ShowSet>(*text.text);
    ASSERT_TRUE(back) << back.error;
    // Compared as text first, because a difference in the dump can be read directly, then as
    // values.
    EXPECT_EQ(encoded(*back.value).dump(), encoded(full).dump());
    EXPECT_EQ(*back.value, full);
}

TEST_F(ShowSetTest, RequiredKeysFailTheWholeDocumentWithAPath) {
    const Json good = encoded(ShowSet::empty("x"));
    // One key is removed per pass from a fresh copy, so the error can only be about that key.
    for (const char* k : {"name", "groups", "selectedGroupIndex", "notes", "roster", "lineup", "homeScore", "awayScore",
                          "themeId", "libraryFolders", "gridColumns", "gridRows", "log"}) {
        Json j = good;
        j.erase(k);
        auto d = json::decodeJson<ShowSet>(j);
        EXPECT_FALSE(d) << k;
        EXPECT_EQ(d.error, std::string(k) + ": required key is missing");
    }
    Json deep = good;
    // Text where the equaliser bands belong, five levels down. The error must name each level with
    // its index.
    deep["groups"][2]["pages"][0]["buttons"][5]["effects"]["eq"] = "loud";
    auto d = json::decodeJson<ShowSet>(deep);
    EXPECT_FALSE(d);
    // rfind with position 0 matches only at the start, so this pins the path and leaves the
    // wording of the reason open.
    EXPECT_EQ(d.error.rfind("groups[2].pages[0].buttons[5].effects.eq: ", 0), 0u) << d.error;
}

TEST_F(ShowSetTest, NonFiniteValuesAreReportedByTheWriterNotWrittenAsNull) {
    ShowSet s = ShowSet::empty("x");
    // JSON has no infinity. A null in its place would be written without complaint, so the writer
    // has to refuse the show and say where the value is.
    s.groups[1].pages[0].buttons[3].duration = std::numeric_limits<double>::infinity();
    auto e = json::encodePretty(s);
    EXPECT_FALSE(e);
    EXPECT_EQ(e.error, "groups[1].pages[0].buttons[3].duration: cannot write a non-finite number");
}

TEST_F(ShowSetTest, NextGroupLetter) {
    // Takes the letters by value, so the list built below can be extended and used again.
    auto withLetters = [](std::vector<std::string> letters) {
        ShowSet s;
        for (auto& l : letters)
            s.groups.push_back(SoundGroup{.letter = l});
        return s.nextGroupLetter();
    };
    // Case does not matter, so "b" takes B and C is the first free letter. "AB" is not a single
    // letter and takes nothing, so A is free in the next check.
    EXPECT_EQ(withLetters({"A", "b", "D"}), "C");
    EXPECT_EQ(withLetters({"AB", "B"}), "A");
    std::vector<std::string> ay;
    for (char c = 'A'; c <= 'Y'; ++c)
        ay.emplace_back(1, c);
    EXPECT_EQ(withLetters(ay), "Z");
    // Twenty-five letters and a second Q make twenty-six boards. Z is unused, yet no letter is
    // given, so the number of boards counts and not only the letters in use.
    ay.push_back("Q");
    EXPECT_EQ(withLetters(ay), std::nullopt);
}

TEST_F(ShowSetTest, PadsAreFoundAndReplacedInDocumentOrder) {
    ShowSet s = ShowSet::empty("x");
    SoundButton first = pad("first", "/a.wav");
    // The copy keeps the id, so the show holds two pads with the same one. Lookup and update both
    // use the first in document order, and the twin must stay untouched.
    SoundButton twin = first;
    twin.title = "twin";
    s.groups[0].pages[0].buttons[4] = first;
    s.groups[1].pages[0].buttons[0] = twin;
    EXPECT_EQ(s.button(first.id)->title, "first");

    SoundButton edited = first;
    edited.title = "edited";
    s.updateButton(edited);
    EXPECT_EQ(s.groups[0].pages[0].buttons[4].title, "edited");
    EXPECT_EQ(s.groups[1].pages[0].buttons[0].title, "twin");

    // Updating a pad whose id is not in the show changes nothing and adds nothing.
    const ShowSet before = s;
    s.updateButton(pad("stranger", std::nullopt));
    EXPECT_EQ(s, before);
    EXPECT_FALSE(s.button(Uuid::random()));
}

// Copies of a show share their pages until one copy writes: an edit must never reach the other copy,
// and a pad edit copies only the page that holds the pad.
TEST_F(ShowSetTest, CopiesShareUnwrittenPagesAndNeverSeeEachOthersEdits) {
    ShowSet original = ShowSet::empty("x");
    // The second page repeats the ids of the first. The pad edited below gets an id of its own, so
    // the update has to pass over the first page and write only to the second.
    original.groups[0].pages.push_back(original.groups[0].pages[0]);
    original.groups[0].pages[1].buttons[2] = pad("second page", "/b.wav");
    // Reads go through a const view. Non-const access hands out pages that may be written, which
    // must first belong to one show alone, and that would spoil the address checks.
    const ShowSet& before = original;
    ShowSet copy = original;

    SoundButton edited = *before.button(before.groups[0].pages[1].buttons[2].id);
    edited.title = "edited";
    copy.updateButton(edited);
    EXPECT_EQ(before.groups[0].pages[1].buttons[2].title, "second page");
    EXPECT_EQ(std::as_const(copy).groups[0].pages[1].buttons[2].title, "edited");
    EXPECT_EQ(&before.groups[0].pages[0], &std::as_const(copy).groups[0].pages[0]); // untouched page shared
    EXPECT_NE(&before.groups[0].pages[1], &std::as_const(copy).groups[0].pages[1]);
    EXPECT_NE(copy, original);

    // Writable walks and container edits on the copy leave the original whole.
    for (auto& page : copy.groups[1].pages)
        page.name = "renamed";
    copy.groups[2].pages.erase(copy.groups[2].pages.begin());
    copy.groups[3].pages.push_back(copy.groups[3].pages[0]);
    EXPECT_EQ(before.groups[1].pages[0].name, "Main");
    EXPECT_EQ(before.groups[2].pages.size(), 1u);
    EXPECT_EQ(before.groups[3].pages.size(), 1u);

    // A page only one show holds is written in place; the encoding is that of plain pages.
    ShowSet alone = before;
    // The first write gives this show its own copy of the page. The second finds no other holder
    // and must not copy again, so the address stays the same.
    alone.groups[0].pages[0].name = "mine";
    const SoundPage* mine = &std::as_const(alone).groups[0].pages[0];
    alone.groups[0].pages[0].name = "still mine";
    EXPECT_EQ(mine, &std::as_const(alone).groups[0].pages[0]);
    EXPECT_EQ(json::decodeJson<ShowSet>(encoded(alone)).value, alone);
}

TEST_F(ShowSetTest, AllButtonsListsSoundPadsWithAFileOrTitle) {
    ShowSet s = ShowSet::empty("x");
    // These changes go straight into the second board's page. The four pads cover an empty path, a
    // title alone, neither of them, and a kind other than sound.
    auto& buttons = s.groups[1].pages[0].buttons;
    buttons[0] = pad("", std::string()); // present but empty path: listed
    buttons[1] = pad("Title only", std::nullopt);
    buttons[2] = pad("", std::nullopt); // nothing: not listed
    buttons[3] = pad("Clip", "/v.mov", ButtonKind::video);
    s.groups[1].pages[0].name = "Intro";
    const auto listed = s.allButtons();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].button.id, buttons[0].id);
    // The entry carries the board's letter, not its name, which would be "Board B".
    EXPECT_EQ(listed[0].group, "B");
    EXPECT_EQ(listed[0].page, "Intro");
    EXPECT_EQ(listed[1].button.title, "Title only");
}

// A damaged show file: cut anywhere, or a byte changed anywhere, it either reads as a whole show or fails
// with one message; it never crashes and never yields part of a show.
TEST_F(ShowSetTest, DamagedTextFailsWithOneMessageOrReadsWhole) {
    ShowSet full = ShowSet::empty("Damaged");
    full.groups[0].pages[0].buttons[0].filePath = "/music/intro.wav";
    full.roster.push_back(RosterPlayer{.number = "9", .name = "Ada"});
    const auto text = json::encodePretty(full);
    ASSERT_TRUE(text) << text.error;
    const std::string& good = *text.text;
    // Each decode of a whole show costs milliseconds: a hundred-odd places of each kind.
    const std::size_t step = std::max<std::size_t>(1, good.size() / 120);
    // Starts at 0, the empty text, and stops before the full length, so at least the last byte is
    // always cut off.
    for (std::size_t cut = 0; cut < good.size(); cut += step) {
        auto d = json::decodeText<ShowSet>(std::string_view(good).substr(0, cut));
        EXPECT_FALSE(d) << "cut at " << cut;
        EXPECT_FALSE(d.error.empty()) << "cut at " << cut;
    }
    // Starts half a step in, so the altered bytes lie between the places cut above.
    for (std::size_t at = step / 2; at < good.size(); at += step) {
        // A stray quote may end or open a string, and 0xFF never occurs in UTF-8. The result can
        // still be valid, for instance where a quote replaces a quote, so both outcomes are
        // accepted.
        for (char bad : {'"', '\xff'}) {
            std::string damaged = good;
            damaged[at] = bad;
            auto d = json::decodeText<ShowSet>(damaged);
            if (d)
                EXPECT_EQ(d.value->groups.size(), full.groups.size()) << "byte " << at;
            else
                EXPECT_FALSE(d.error.empty()) << "byte " << at;
        }
    }
}
