// The fast reader against the tree parser: a show's text read either way gives the same records, and a
// damaged or hostile text the same refusal in the same words.
#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"
#include "model/json/JsonDocument.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;

namespace {

struct JsonDocumentTest : ::testing::Test {
    std::shared_ptr<SettingsStore> settings = makeMemorySettingsStore();
    void SetUp() override { SettingsStore::installStandard(settings); }
    void TearDown() override { SettingsStore::installStandard(nullptr); }
};

SoundButton fullPad(int board, int place) {
    SoundButton pad;
    pad.title = "Cue " + std::to_string(board) + "-" + std::to_string(place) + " \"quoted\" \\ é";
    pad.subtitle = "Walk-on";
    pad.filePath = "/media/show/sfx/" + std::to_string(place) + ".wav";
    pad.duration = 12.5 + place;
    pad.markIn = 0.25;
    pad.markOut = 10.75;
    pad.hotkey = "q";
    pad.colorOverride = 4294967295u;
    pad.stackSecondPress = place % 2 == 0;
    for (std::size_t i = 0; i < pad.effects.eq.size(); ++i)
        pad.effects.eq[i].gainDB = static_cast<float>(i % 5) * 0.35f - 0.7f;
    pad.effects.reverbOn = true;
    pad.effects.reverb = 0.35f;
    pad.effects.volumeEnvelope =
        std::vector<EnvelopePoint>{{Uuid::random(), 0.25, 0}, {Uuid::random(), 9.5, 0.8}, {Uuid::random(), 10.75, 0}};
    pad.effects.busSends = std::vector<BusSend>{{AudioBusId::aux1, 0.5f}};
    pad.midi->inChannel = 10;
    pad.midi->inNote = static_cast<std::uint8_t>(36 + place % 48);
    return pad;
}

/// A show large enough that its boards are read side by side.
ShowSet largeShow() {
    ShowSet show = ShowSet::empty("Large");
    show.groups.clear();
    for (int g = 0; g < 26; ++g) {
        SoundGroup group;
        group.letter = std::string(1, static_cast<char>('A' + g));
        group.name = "Board " + group.letter;
        for (int p = 0; p < 2; ++p) {
            SoundPage page;
            page.name = "Page " + std::to_string(p + 1);
            for (int b = 0; b < 24; ++b)
                page.buttons.push_back(fullPad(g, b));
            group.pages.push_back(std::move(page));
        }
        show.groups.push_back(std::move(group));
    }
    show.roster.push_back(RosterPlayer{.number = "9", .name = "Ada"});
    return show;
}

void expectSameAsTree(std::string_view text, const std::string& trace) {
    const auto fast = json::decodeText<ShowSet>(text);
    const auto tree = json::decodeTree<ShowSet>(text);
    EXPECT_EQ(fast.error, tree.error) << trace;
    EXPECT_TRUE(fast.value == tree.value) << trace;
}

} // namespace

TEST_F(JsonDocumentTest, ALargeShowReadsToTheSameRecordsEitherWay) {
    const ShowSet show = largeShow();
    const auto text = json::encodePretty(show);
    ASSERT_TRUE(text) << text.error;
    ASSERT_TRUE(json::JsonDocument::read(*text.text)); // the fast reader takes it
    const auto fast = json::decodeText<ShowSet>(std::string_view(*text.text));
    const auto inPlace = json::decodeText<ShowSet>(*text.text + std::string(64, ' '));
    const auto tree = json::decodeTree<ShowSet>(*text.text);
    ASSERT_TRUE(fast && inPlace && tree) << fast.error << inPlace.error << tree.error;
    EXPECT_TRUE(*fast.value == show);
    EXPECT_TRUE(*inPlace.value == show);
    EXPECT_TRUE(*tree.value == show);

    // A pad that fails deep inside a board read side by side fails the show with the first failure's path.
    std::string broken = *text.text;
    for (const char* key : {"\"markIn\": 0.25", "\"reverb\": 0.35"}) {
        const std::size_t late = broken.rfind(key), early = broken.find(key, broken.size() / 3);
        ASSERT_NE(late, std::string::npos);
        broken.replace(late, std::string_view(key).size(), std::string(key).replace(1, 2, "xx"));
        broken.replace(early, std::string_view(key).size(), std::string(key).replace(1, 2, "xx"));
    }
    const auto failed = json::decodeText<ShowSet>(broken);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error, json::decodeTree<ShowSet>(broken).error);
    EXPECT_NE(failed.error.find("required key is missing"), std::string::npos) << failed.error;
}

// A damaged show file, cut or with a byte changed anywhere: the same show or the same words either way.
TEST_F(JsonDocumentTest, DamagedTextGivesTheTreeParsersOutcome) {
    // A small show of every kind of record, so that each damage costs little.
    ShowSet show = ShowSet::empty("Damaged");
    show.groups.resize(2);
    show.groups[1].pages[0].buttons.resize(1);
    show.groups[0].pages[0].buttons = {fullPad(0, 0), SoundButton{}, fullPad(0, 2)};
    show.roster.push_back(RosterPlayer{.number = "9", .name = "Ada"});
    const auto text = json::encodePretty(show);
    ASSERT_TRUE(text) << text.error;
    const std::string& good = *text.text;
    const std::size_t step = std::max<std::size_t>(1, good.size() / 150);
    for (std::size_t cut = 0; cut < good.size(); cut += step)
        expectSameAsTree(std::string_view(good).substr(0, cut), "cut at " + std::to_string(cut));
    for (std::size_t at = step / 3; at < good.size(); at += step)
        for (const char bad : {'"', '\xff', '}', ',', '0', '-', 'e', '\0', 'x'}) {
            std::string damaged = good;
            damaged[at] = bad;
            expectSameAsTree(damaged, "byte " + std::to_string(at) + " as " + std::to_string(int(bad)));
        }
}

// Texts at the edges of what the two parsers take: each reads, or fails, the same way by both.
TEST_F(JsonDocumentTest, EdgeTextsGiveTheTreeParsersOutcome) {
    SoundButton pad = fullPad(0, 1);
    const auto padText = json::encodePretty(pad);
    ASSERT_TRUE(padText);
    const std::string& p = *padText.text;
    const auto withField = [&](const std::string& field) { return "{" + field + "," + p.substr(1); };
    const auto beforeEnd = [&](const std::string& field) { return p.substr(0, p.rfind('}')) + "," + field + "}"; };
    struct Case {
        std::string text;
        bool fast; // the fast reader takes it itself
    };
    const std::vector<Case> cases = {
        {p, true},
        // A key given twice reads its last value, in a large record and in a small one.
        {beforeEnd(R"("title": "Second")"), true},
        {withField(R"("title": "First")"), true},
        {beforeEnd(R"("midi": {"inChannel": 3, "inChannel": 4, "sendOnFire": true, "sendOnFire": false})"), true},
        {beforeEnd(R"("effects": {"eq": [{"gainDB": 1, "gainDB": 2}]})"), true},
        {beforeEnd(R"("title": null)"), true},
        {beforeEnd(R"("colorOverride": -0)"), true},
        {beforeEnd(R"("colorOverride": 6.0)"), true},
        {beforeEnd(R"("colorOverride": 1e2)"), true},
        {beforeEnd(R"("colorOverride": 4294967296)"), true},
        {beforeEnd(R"("colorOverride": -9223372036854775808)"), true},
        {beforeEnd(R"("colorOverride": 18446744073709551615)"), true},
        {beforeEnd(R"("duration": 1e-400)"), true},
        {beforeEnd(R"("duration": 123456789012345678901234567890e-10)"), true},
        {beforeEnd(R"("title": "a\u0000b\ud83c\udfb5")"), true},
        {beforeEnd(R"("hotkey": 7)"), true},
        {beforeEnd(R"("kind": null)"), true},
        {beforeEnd(R"("kind": [1, {"a": 2}])"), true},
        {beforeEnd(R"("": 1, "\u0000": 2, "\u00e9": 3, "titlf": 4, "titl": 5)"), true},
        // Numbers the fast reader does not take: the tree parser reads or refuses them.
        {beforeEnd(R"("colorOverride": 18446744073709551616)"), false},
        {beforeEnd(R"("duration": -9223372036854775809)"), false},
        {beforeEnd(R"("duration": 1e400)"), false},
        {beforeEnd(R"("title": "\ud800")"), false},
        {"\xEF\xBB\xBF" + p, false},
        {p + " x", false},
        {" ", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size() > 200 ? c.text.substr(c.text.size() - 200) : c.text);
        EXPECT_EQ(json::JsonDocument::read(c.text).has_value(), c.fast);
        const auto fast = json::decodeText<SoundButton>(c.text);
        const auto tree = json::decodeTree<SoundButton>(c.text);
        EXPECT_EQ(fast.error, tree.error);
        EXPECT_TRUE(fast.value == tree.value);
    }

    // Nesting at the depth bound and one past it, in a record's unknown key and alone.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    for (const std::string& text :
         {beforeEnd(R"("deep": )" + nested(127)), beforeEnd(R"("deep": )" + nested(128)), nested(128), nested(129)}) {
        SCOPED_TRACE(text.size());
        const auto fast = json::decodeText<SoundButton>(text);
        const auto tree = json::decodeTree<SoundButton>(text);
        EXPECT_EQ(fast.error, tree.error);
        EXPECT_TRUE(fast.value == tree.value);
    }
}

// The reader's bound on marks is blind to strings: a string of many words counts each word. A text sits at
// its bound exactly wherever its words fall against the scan's blocks and the parts it is scanned in.
TEST(JsonDocumentBounds, MarksCountedWhereverWordsFall) {
    // What the scan counts, byte by byte: punctuation, quotes, and each byte that starts a word.
    const auto marks = [](const std::string& text) {
        const auto stop = [](char c) { return std::string_view(",[{]}: \n\t\r").find(c) != std::string_view::npos; };
        std::size_t n = 0;
        char before = ' ';
        for (const char c : text) {
            if (std::string_view(",[{]}:\"").find(c) != std::string_view::npos) ++n;
            if (!stop(c) && (stop(before) || before == '"')) ++n;
            before = c;
        }
        return n;
    };
    struct Case {
        std::size_t lead; // blanks before the string
        std::string word; // each word of the string, a blank after each
        std::size_t words;
    };
    const Case cases[] = {{0, "a", 40},
                          {1, "a", 41},
                          {15, "ab", 37},
                          {16, "abc", 50},
                          {17, "abcdefghijklmno", 9},
                          // Past one part of the scan, words across the parts' edge.
                          {3, "abcdefg", std::size_t(9) << 20 >> 3}};
    for (const Case& c : cases) {
        std::string text(c.lead, ' ');
        text += '"';
        for (std::size_t i = 0; i < c.words; ++i)
            text += c.word + ' ';
        text += '"';
        const std::size_t bound = marks(text) / 8;
        SCOPED_TRACE(testing::Message() << c.lead << " blanks, " << c.words << " words, bound " << bound);
        ASSERT_GE(bound, 1u);
        for (const bool copied : {false, true}) {
            const std::string_view view = text;
            const auto read = [&](std::size_t maxValues) {
                const JsonBounds bounds{.maxValues = maxValues};
                return copied ? json::JsonDocument::read(view, 0, bounds).has_value()
                              : json::JsonDocument::read(text, text.capacity() - text.size(), bounds).has_value();
            };
            EXPECT_TRUE(read(bound)) << (copied ? "copied" : "in place");
            EXPECT_FALSE(read(bound - 1)) << (copied ? "copied" : "in place");
        }
    }
}
