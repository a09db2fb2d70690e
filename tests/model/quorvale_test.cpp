/*
 * Checks that stacks and their steps survive the trip through JSON and that bad input fails with a
 * path to the value at fault. The helpers build the smallest step that decodes, then change one
 * key of it, so a failure points at that key. Most checks decode JSON and compare the result with
 * a value built in C++. The last two tests leave the codec and cover the raw names of the enums
 * and the trimming of text.
 */
#include "model/Quorvale.h"
#include "model/TextTrim.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>
#include <limits>

using namespace qv;
using namespace qv::json;

namespace {

Json minimalStep() { return Json{{"id", Uuid::random().string()}, {"title", "Anthem"}}; }

// Overwrites or adds one key on a minimal step and decodes it. A failed decode is recorded but
// does not stop the caller, which gets a default step to compare against.
StackStep decodeStepWith(const char* key, Json value) {
    Json j = minimalStep();
    j[key] = std::move(value);
    auto d = decodeJson<StackStep>(j);
    EXPECT_TRUE(d) << key << ": " << d.error;
    return d ? *d.value : StackStep{};
}

} // namespace

TEST(Quorvale, MinimalObjectsTakeTheDefaults) {
    const Uuid id = Uuid::random();
    auto q = decodeText<Quorvale>(R"({"id":")" + id.string() + R"(","name":"Main"})");
    ASSERT_TRUE(q) << q.error;
    EXPECT_EQ(*q.value, (Quorvale{id, "Main", {}, StackContinueMode::stop, ""}));
    // Id, name, steps, continue mode and notes are written even when they hold their defaults.
    EXPECT_EQ(encode(*q.value).size(), 5u);

    const Json stepJson = minimalStep();
    auto s = decodeJson<StackStep>(stepJson);
    ASSERT_TRUE(s) << s.error;
    StackStep expected;
    // The id is random, so the expected step has to take it from the JSON that was decoded.
    expected.id = *Uuid::parse(stepJson["id"].get<std::string>());
    expected.title = "Anthem";
    EXPECT_EQ(*s.value, expected);
    EXPECT_TRUE(s.value->armed);
    EXPECT_EQ(s.value->bpm, 120);
    const Json back = encode(*s.value);
    // A step has fourteen fields. The three unset optionals are left out instead of being written
    // as null, which leaves eleven.
    EXPECT_EQ(back.size(), 11u);
    EXPECT_FALSE(back.contains("buttonId") || back.contains("cueNumber") || back.contains("hotkey"));
}

TEST(Quorvale, FullStackRoundTrips) {
    Quorvale q;
    q.name = "Pregame";
    q.defaultContinueMode = StackContinueMode::afterEnd;
    q.notes = "doors at 6";
    StackStep s;
    s.buttonId = Uuid::random();
    s.title = "Walk-up";
    s.preWait = -1.5; // stored as it is
    s.postWait = 3;
    s.continueMode = StackContinueMode::afterDelay;
    s.armed = false;
    s.notes = "cue the lights";
    s.cueNumber = "2.5";
    s.hotkey = "g";
    s.flagged = true;
    s.fadeStopOthers = true;
    s.secondTrigger = StackSecondTrigger::panicAll;
    s.setBpm(96);
    // One step with its fields changed and one left at its defaults, so both forms pass through
    // the same array.
    q.steps = {s, StackStep{}};
    auto text = encodePretty(q);
    ASSERT_TRUE(text) << text.error;
    auto back = decodeText<Quorvale>(*text.text);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, q);

    // The comparison above proves something only if equality looks at the fields; one changed flag
    // must be enough to make two steps differ.
    StackStep other = s;
    other.flagged = false;
    EXPECT_NE(other, s);
}

TEST(StackStep, TempoIsKeptWithinRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Tempo is held between 40 and 300, both ends included: 12 becomes 40, 1000 becomes 300 and
    // 96.5 stays. NaN has no nearest end, so it takes the default of 120.
    const struct {
        double given, held;
    } cases[] = {{12, 40},   {0, 40},     {-inf, 40}, {40, 40},  {96.5, 96.5},
                 {300, 300}, {1000, 300}, {inf, 300}, {nan, 120}};
    for (const auto& c : cases) {
        StackStep s;
        s.setBpm(c.given);
        EXPECT_EQ(s.bpm, c.held) << c.given;
        // JSON has no number form for infinity or NaN, so only finite tempos are also tried
        // through the decoder.
        if (std::isfinite(c.given)) {
            EXPECT_EQ(decodeStepWith("bpm", c.given).bpm, c.held) << c.given;
        }
    }
    EXPECT_EQ(decodeStepWith("bpm", nullptr).bpm, 120);
}

TEST(StackStep, CueNumberReadsAnyValueWithoutFailing) {
    // Text is trimmed and nothing left means no cue number. Numbers count only when whole and of a
    // size an integer can hold: 7.0 reads as "7", while 7.5 and 1e300 read as none.
    const struct {
        Json stored;
        std::optional<std::string> cueNumber;
    } cases[] = {
        {"  2.5 \n", "2.5"},
        {"", std::nullopt},
        {" \t\r\n ", std::nullopt},
        {7, "7"},
        {-3, "-3"},
        {7.0, "7"},
        {7.5, std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::array(), std::nullopt},
        {Json::object(), std::nullopt},
        {"\u00A0A1\u3000", "A1"},
        {1e300, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeStepWith("cueNumber", c.stored).cueNumber, c.cueNumber) << c.stored;

    // An empty cue number does not round trip: it is written as "" but read back as absent.
    StackStep s;
    s.cueNumber = "";
    const Json j = encode(s);
    EXPECT_EQ(j["cueNumber"], "");
    EXPECT_FALSE(decodeJson<StackStep>(j).value->cueNumber);
}

TEST(StackStep, BadValuesFailTheStepAndTheStack) {
    // Armed defaults to true, so reading false shows that the stored value was used.
    EXPECT_FALSE(decodeStepWith("armed", false).armed);
    const struct {
        const char* key;
        Json value;
        const char* error;
    } cases[] = {
        {"continueMode", "AfterDelay", "steps[1].continueMode: unknown value \"AfterDelay\""},
        {"secondTrigger", "panic", "steps[1].secondTrigger: unknown value \"panic\""},
        {"preWait", "1", "steps[1].preWait: expected a number, found a string"},
        {"armed", 1, "steps[1].armed: expected a boolean, found a number"},
        {"buttonId", "pad-1", "steps[1].buttonId: not a UUID: \"pad-1\""},
        {"title", nullptr, "steps[1].title: required value is null"},
    };
    for (const auto& c : cases) {
        Json step = minimalStep();
        step[c.key] = c.value;
        // The bad step goes second, after a good one, so the expected steps[1] shows that the path
        // carries the real index.
        Json stack{{"id", Uuid::random().string()}, {"name", "S"}, {"steps", {minimalStep(), step}}};
        auto d = decodeJson<Quorvale>(stack);
        EXPECT_FALSE(d) << c.key;
        EXPECT_EQ(d.error, c.error);
    }
    // The first text lacks the id and the second the name; both are required. Null steps, in the
    // third, read as an empty list.
    EXPECT_FALSE(decodeText<Quorvale>(R"({"name":"S"})"));
    EXPECT_FALSE(decodeText<Quorvale>(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})"));
    EXPECT_EQ(decodeText<Quorvale>(R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","name":"S","steps":null})")
                  .value->steps.size(),
              0u);
}

TEST(StackEnums, RawValuesAreExact) {
    EXPECT_EQ(allCases<StackContinueMode>(),
              (std::vector{StackContinueMode::stop, StackContinueMode::afterDelay, StackContinueMode::afterEnd}));
    EXPECT_EQ(allCases<StackSecondTrigger>().size(), 4u);
    EXPECT_EQ(toRaw(StackSecondTrigger::panicThis), "panicThis");
    EXPECT_FALSE(fromRaw<StackSecondTrigger>("PanicThis"));
}

TEST(TextTrim, RemovesWhitespaceAndLineBreaksAtBothEnds) {
    // Only the ends are trimmed, so the blank inside "a b" stays. A byte that is not UTF-8 stops
    // the trimming, which is why the blanks next to \xFF are kept too.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"  a b  ", "a b"},
        {"\t\n\r\v\fx\n", "x"},
        {"\u2028\u2029\u00A0\u202F x \u205F\u3000\u0085", "x"},
        {"\u00E9t\u00E9", "\u00E9t\u00E9"}, // accented letters are kept
        {"\xFF x \xFF", "\xFF x \xFF"},     // bytes that are not UTF-8 stay
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmingWhitespace(c.in), c.out) << c.in;
}
