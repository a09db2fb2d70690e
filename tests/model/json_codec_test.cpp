/*
 * Exercises the JSON codec through two small nested types and through values it handles itself,
 * such as dates, integers and floats. Text first passes bounded parsing, which refuses input that
 * is too deep, too long or holds too many values; the tree then goes to the type's Codec, and the
 * path of a bad value ends up in the error. Writing runs the other way and can fail too, for
 * non-finite numbers, text that is not UTF-8 and dates out of range. Dates also depend on a
 * DateStyle, given per call or set for a scope.
 */
#include "model/json/JsonCodec.h"
#include "platform/core/BoundedJson.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::json;

namespace {
enum class Flavour { plain, salted };

// One required enum, one float and one optional text, enough to reach failures one level below
// Outer. Equality is by field, so a round trip compares everything.
struct Inner {
    Flavour flavour = Flavour::plain;
    float level = 0;
    std::optional<std::string> note;
    bool operator==(const Inner&) const = default;
};
struct Outer {
    std::string name;
    std::vector<Inner> items;
    std::int64_t count = 0;
    bool operator==(const Outer&) const = default;
};
} // namespace

// Decoding and encoding both go by this table, so a Flavour without an entry has no text. The
// array's size is written out and must grow with the enum.
template <> struct qv::json::EnumStrings<Flavour> {
    static constexpr std::array<std::pair<Flavour, std::string_view>, 2> items{
        {{Flavour::plain, "plain"}, {Flavour::salted, "salted"}}};
};
template <> struct qv::json::Codec<Inner> {
    static Inner decode(const Json& j, const Path& p) {
        ObjectReader r(j, p);
        // Braced initializers run left to right, so flavour is read before level and note, in the
        // order of the struct's fields.
        return Inner{r.required<Flavour>("flavour"), r.required<float>("level"), r.optional<std::string>("note")};
    }
    static void write(Writer& out, const Inner& v) {
        ObjectWriter w(out);
        w.set("flavour", v.flavour);
        w.set("level", v.level);
        // With no note the key is left out rather than written as null.
        w.setOptional("note", v.note);
        w.end();
    }
};
template <> struct qv::json::Codec<Outer> {
    static Outer decode(const Json& j, const Path& p) {
        ObjectReader r(j, p);
        return Outer{r.required<std::string>("name"), r.required<std::vector<Inner>>("items"),
                     r.required<std::int64_t>("count")};
    }
    static void write(Writer& out, const Outer& v) {
        ObjectWriter w(out);
        w.set("name", v.name);
        w.set("items", v.items);
        w.set("count", v.count);
        w.end();
    }
};

TEST(JsonCodec, FailuresNameThePathOfTheValue) {
    // Indexes count from zero, so the sour second item is items[1]. A count of 1.5 or 1e300 is
    // refused, not rounded or cut down. A failure at the top has no path in front.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"name":"x","count":1})", "items: required key is missing"},
        {R"({"name":null,"items":[],"count":1})", "name: required value is null"},
        {R"({"name":"x","items":[{"flavour":"plain","level":1},{"flavour":"sour","level":1}],"count":1})",
         "items[1].flavour: unknown value \"sour\""},
        {R"({"name":"x","items":[{"flavour":"plain","level":"1"}],"count":1})",
         "items[0].level: expected a number, found a string"},
        {R"({"name":"x","items":[],"count":1.5})", "count: expected an integer, found 1.5"},
        {R"({"name":"x","items":[],"count":1e300})", "count: expected an integer, found 1e+300"},
        {R"([1])", "expected an object, found an array"},
        {R"({"name":"x","items":[{"flavour":"plain","level":1,"note":7}],"count":1})",
         "items[0].note: expected a string, found a number"},
    };
    for (const auto& c : cases) {
        auto d = decodeText<Outer>(c.text);
        EXPECT_FALSE(d) << c.text;
        EXPECT_EQ(d.error, c.error) << c.text;
    }
    auto bad = decodeText<Outer>("{");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("not valid JSON"), std::string::npos);
}

TEST(JsonCodec, OptionalNullReadsAbsentAndUnknownKeysAreDropped) {
    // A count of 6.0 passes as an integer because nothing is lost, unlike the 1.5 above. The keys
    // extra and z have no field to hold them, so they are gone after writing.
    auto d = decodeText<Outer>(
        R"({"name":"x","extra":[1,2],"items":[{"flavour":"salted","level":0.35,"note":null,"z":1}],"count":6.0})");
    ASSERT_TRUE(d) << d.error;
    EXPECT_FALSE(d.value->items[0].note);
    EXPECT_EQ(d.value->count, 6);
    auto text = encodePretty(*d.value);
    ASSERT_TRUE(text);
    // Keys come out in alphabetical order, not the order in which the codec sets them.
    EXPECT_EQ(*text.text, "{\n  \"count\": 6,\n  \"items\": [\n    {\n      \"flavour\": \"salted\",\n"
                          "      \"level\": 0.35\n    }\n  ],\n  \"name\": \"x\"\n}");
    auto again = decodeText<Outer>(*text.text);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again.value, *d.value);
}

TEST(JsonCodec, FloatsWriteShortestTextAndNonFiniteFailsWithPath) {
    // A float widened to double would print digits nobody entered: 0.35f gives 0.3499999940395355,
    // 18 characters. shortestFloat picks a double that prints briefly and still narrows to the
    // same float; the limit of 13 characters checks the brevity.
    for (float f : {0.35f, 0.1f, 1.0f / 3.0f, 1e-7f, 123456.7f, -0.0f}) {
        const double d = shortestFloat(f);
        EXPECT_EQ(static_cast<float>(d), f);
        EXPECT_LE(Json(d).dump().size(), 13u) << Json(d).dump();
    }
    Outer o{"x", {Inner{Flavour::plain, 1}, Inner{Flavour::plain, NAN}}, 1};
    auto e = encodePretty(o);
    EXPECT_FALSE(e);
    EXPECT_EQ(e.error, "items[1].level: cannot write a non-finite number");
}

TEST(JsonCodec, DatesReadOnlyInTheFormOfTheirDocument) {
    const Date d{1709251199};
    std::string err;
    auto iso = encodeJson(d, &err, DateStyle::iso8601);
    auto ref = encodeJson(d, &err, DateStyle::referenceSeconds);
    ASSERT_TRUE(iso && ref);
    EXPECT_EQ(*iso, "2024-02-29T23:59:59Z");
    EXPECT_DOUBLE_EQ(ref->get<double>(), 1709251199 - Date::referenceEpochOffset);
    // A show document holds text; the settings store's copies hold seconds since 2001. Each reader
    // takes its own form only.
    EXPECT_EQ(decodeJson<Date>(*iso).value, d);
    EXPECT_EQ(decodeJson<Date>(*ref, DateStyle::referenceSeconds).value, d);
    EXPECT_EQ(decodeJson<Date>(*ref).error, "expected an ISO-8601 date text, found a number");
    EXPECT_EQ(decodeJson<Date>(*iso, DateStyle::referenceSeconds).error,
              "expected a date in seconds since 2001, found a string");
    EXPECT_EQ(decodeJson<Date>(Json(true)).error, "expected an ISO-8601 date text, found a boolean");
    // The form is the decoder's to know: a nested decode in another thread's style does not leak into it.
    ScopedDateStyle settings(DateStyle::referenceSeconds);
    // Without a style argument decodeJson reads text, even inside a scope set to seconds, and the
    // scope's style is back in force afterwards.
    EXPECT_EQ(decodeJson<Date>(*iso).value, d);
    EXPECT_EQ(currentDateStyle(), DateStyle::referenceSeconds);
}

TEST(JsonCodec, OutsideJsonPastItsBoundsIsRefusedAtOnce) {
    // The depth counts containers only: the innermost 1 adds no level, so exactly maxDepth
    // brackets pass and one more fails.
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    const JsonBounds bounds;
    EXPECT_TRUE(parse(nested(bounds.maxDepth, "[", "]")));
    EXPECT_TRUE(parse(nested(bounds.maxDepth, "{\"a\":", "}")));
    // The last text is 50 MiB of opening brackets with no end. It has to fail for its depth, not
    // for the missing closing brackets.
    for (const std::string& text : {nested(bounds.maxDepth + 1, "[", "]"), nested(bounds.maxDepth + 1, "{\"a\":", "}"),
                                    std::string(std::size_t(50) << 20, '[')}) {
        std::string error;
        EXPECT_FALSE(parse(text, &error));
        EXPECT_EQ(error, "refused: the JSON nests deeper than 128 levels");
        EXPECT_EQ(decodeText<Outer>(text).error, error);
    }
    // Past the size bound nothing is read at all, valid or not.
    const JsonBounds small{.maxBytes = 1000, .maxDepth = 4};
    // Two bytes on either side of 996 make exactly 1000, which is allowed. The inserted space
    // keeps the JSON valid, so the size alone causes the refusal.
    std::string text = "[\"" + std::string(996, 'x') + "\"]";
    EXPECT_TRUE(parseBoundedJson(text, nullptr, small));
    text.insert(1, " ");
    std::string error;
    EXPECT_FALSE(parseBoundedJson(text, &error, small));
    EXPECT_EQ(error, "refused: the JSON is 1001 bytes, more than the 1000 bytes a document may have");
    EXPECT_EQ(bounds.maxBytes, std::size_t(256) << 20); // some five times the largest show written so far
    // Syntax errors still say where.
    EXPECT_NE(decodeText<Outer>("{\"name\":").error.find("not valid JSON"), std::string::npos);
}

// Shallow but huge: millions of small values pass the size and depth bounds, and the tree of them would cost
// gigabytes. Scalars and containers count alike, an object's keys do not, and strings holding brackets or
// quotes are one value each.
TEST(JsonCodec, OutsideJsonOfMoreValuesThanTheBoundIsRefused) {
    // The outer container counts as well: nine numbers in an array make ten values and pass, ten
    // make eleven and fail. In the accepted case with k2, the object, its five members and the
    // four entries of the inner array make ten.
    const JsonBounds ten{.maxBytes = 1000, .maxDepth = 4, .maxValues = 10};
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const auto& c : std::vector<Case>{
             {"[1,2,3,4,5,6,7,8,9]", true},
             {"[1,2,3,4,5,6,7,8,9,10]", false},
             {"[[],[],[],[],[],[],[],[],[]]", true},
             {"[[],[],[],[],[],[],[],[],[],[]]", false},
             {R"({"a":{},"b":{},"c":{},"d":{},"e":{},"f":{},"g":{},"h":{},"i":null})", true},
             {R"({"a":{},"b":{},"c":{},"d":{},"e":{},"f":{},"g":{},"h":{},"i":{},"j":""})", false},
             {R"([["a","b"],["c","d"],["e","f"],[true,false,null]])", false},
             {R"({"k[{":"v,[]\"{","k2" : -1.5e3,"k3":[true,false,null,"]:"],"k4":{},"k5":0})", true},
             {R"({"k[{":"v,[]\"{","k2" : -1.5e3,"k3":[true,false,null,"]:"],"k4":{},"k5":0,"k6":"x"})", false},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(parseBoundedJson(c.text, &error, ten).has_value(), c.accepted);
        EXPECT_EQ(error, c.accepted ? "" : "refused: the JSON holds more than 10 values");
    }

    // A generated hostile show one value past the real bound: small next to the size bound, yet refused.
    const JsonBounds bounds;
    // The inner arrays number maxValues and the outer one brings the total to one more. The text
    // takes three bytes for each inner array plus one.
    std::string hostile = "[";
    hostile.reserve(bounds.maxValues * 3 + 2);
    for (std::size_t i = 1; i < bounds.maxValues; ++i)
        hostile += "[],";
    hostile += "[]]";
    ASSERT_LT(hostile.size(), bounds.maxBytes / 16);
    EXPECT_EQ(decodeText<Outer>(hostile).error,
              "refused: the JSON holds more than " + std::to_string(bounds.maxValues) + " values");
}

// A large show's text is parsed on several threads, its boards side by side: the tree is the same as the
// one parse gives, whatever the text's strings hold and wherever the largest array sits, and text that does
// not parse says so in the same words.
TEST(JsonCodec, ALargeTextParsedSideBySideGivesTheSameTree) {
    // Zero lets a text of any length be split, and the largest size_t keeps the other parse whole;
    // the remaining bounds keep their defaults.
    const JsonBounds sideBySide{.parallelFrom = 0};
    const JsonBounds whole{.parallelFrom = std::size_t(-1)};
    std::string boards;
    for (int b = 0; b < 12; ++b)
        boards += std::string(b ? "," : "") + R"( {"letter": "B)" + std::to_string(b) +
                  R"(", "note": "a \"quoted\" ], or } and [\\", "pages": [[1, 2], {"name": "p"}], "n": -1.5e3})";
    // The big array sits deep in the object, at the root, and behind a key with an escaped quote;
    // the last text has no big array to split.
    const std::vector<std::string> texts = {
        R"({"meta": {"name": "m", "list": [1, 2, 3]}, "show": {"a": "x", "groups": [)" + boards +
            R"(], "z": [true, null]}})",
        "[" + boards + "]",
        R"({"odd \"key": 1, "groups": [)" + boards + "]}",
        R"({"few": [1], "small": {}})",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const auto split = parseBoundedJson(text, nullptr, sideBySide);
        const auto one = parseBoundedJson(text, nullptr, whole);
        ASSERT_TRUE(split && one);
        EXPECT_EQ(*split, *one);
    }
    // The bad element comes after twelve good ones, so a position counted from the start of one
    // piece would differ from that in the whole text.
    const std::string broken = R"({"show": {"groups": [)" + boards + R"(, {"letter": }]}})";
    std::string splitError, oneError;
    EXPECT_FALSE(parseBoundedJson(broken, &splitError, sideBySide));
    EXPECT_FALSE(parseBoundedJson(broken, &oneError, whole));
    EXPECT_EQ(splitError, oneError);
}

TEST(JsonCodec, IntegerRangesAreChecked) {
    // 255 is the largest 8-bit value. 256 and -1 must fail, since a plain cast would turn them
    // into 0 and 255.
    EXPECT_EQ(decodeJson<std::uint8_t>(Json(255)).value, 255);
    EXPECT_FALSE(decodeJson<std::uint8_t>(Json(256)));
    EXPECT_FALSE(decodeJson<std::uint8_t>(Json(-1)));
    EXPECT_FALSE(decodeJson<std::int32_t>(Json(1ll << 40)));
    EXPECT_EQ(decodeJson<Uuid>(Json("3f2504e0-4f89-41d3-9a0c-0305e82c3301")).value->string(),
              "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    EXPECT_FALSE(decodeJson<Uuid>(Json("nope")));
    // Finite text that overflows the field would read as infinity and could never be saved again.
    EXPECT_EQ(decodeJson<float>(Json(1e300)).error, "number 1e+300 does not fit");
    EXPECT_EQ(decodeJson<float>(Json(3e38)).value, 3e38f);
    // 1e400 is too large even for a double, so it fails while parsing, before a field type is
    // considered.
    EXPECT_FALSE(parse("1e400"));
    EXPECT_NE(decodeText<Outer>(R"({"name":"x","items":[],"count":1e400})").error.find("not valid JSON"),
              std::string::npos);
}

TEST(JsonCodec, TextThatIsNotUtf8FailsToWriteInsteadOfBeingAltered) {
    const struct {
        const char* text;
        bool writable;
    } cases[] = {
        {"plain", true},
        {"K\xC3\xA4se \xE6\x97\xA5 \xF0\x9F\x8E\xB5", true}, // two-, three- and four-byte sequences
        {"K\xE4se.wav", false},                              // Latin-1 file name
        {"\xC0\xAF", false},                                 // overlong "/"
        {"\xED\xA0\x80", false},                             // surrogate
        {"\xF4\x90\x80\x80", false},                         // past U+10FFFF
        {"\xE6\x97", false},                                 // cut short
    };
    for (const auto& c : cases) {
        auto e = encodePretty(Outer{"x", {Inner{Flavour::plain, 1, std::string(c.text)}}, 1});
        EXPECT_EQ(bool(e), c.writable) << c.text;
        if (c.writable) {
            EXPECT_EQ(decodeText<Outer>(*e.text).value->items[0].note, c.text);
        } else {
            EXPECT_EQ(e.error, "items[0].note: cannot write text that is not UTF-8");
        }
    }
    std::string err;
    // Map keys are checked apart from values, and their error names no path.
    EXPECT_FALSE(encodeJson(std::map<std::string, bool>{{"K\xE4se", true}}, &err));
    EXPECT_EQ(err, "cannot write a key that is not UTF-8 text");
}

TEST(JsonCodec, DatesOutsideFourDigitYearsAreNeitherReadNorWritten) {
    // The first two are the first and last seconds that four-digit years can hold; the other two
    // lie one second beyond them.
    const struct {
        double secondsSince1970;
        const char* iso; // nullptr: cannot be written
    } cases[] = {
        {-62167219200.0, "0000-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
        {253402300800.0, nullptr},
        {-62167219201.0, nullptr},
    };
    for (const auto& c : cases) {
        const Date d{c.secondsSince1970};
        std::string err;
        auto iso = encodeJson(d, &err, DateStyle::iso8601);
        auto ref = encodeJson(d, nullptr, DateStyle::referenceSeconds);
        EXPECT_EQ(bool(iso), c.iso != nullptr) << c.secondsSince1970;
        EXPECT_EQ(bool(ref), c.iso != nullptr) << c.secondsSince1970;
        if (c.iso) {
            EXPECT_EQ(*iso, c.iso);
            EXPECT_EQ(decodeJson<Date>(*iso).value, d);
            EXPECT_EQ(decodeJson<Date>(*ref, DateStyle::referenceSeconds).value, d);
        } else {
            EXPECT_EQ(err, "cannot write a date outside the years 0000 to 9999");
            // The numeric form could hold such a date, but it is held to the same years in reading
            // and writing.
            EXPECT_FALSE(
                decodeJson<Date>(Json(c.secondsSince1970 - Date::referenceEpochOffset), DateStyle::referenceSeconds));
        }
    }
    EXPECT_EQ(decodeJson<Date>(Json(1e12), DateStyle::referenceSeconds).error,
              "date 1000000000000.0 is outside the years 0000 to 9999");
    // An offset of -01:00 puts the moment an hour later in UTC, already in the year 10000, so the
    // range applies after the offset.
    EXPECT_FALSE(decodeJson<Date>(Json("9999-12-31T23:59:59-01:00")));
}
