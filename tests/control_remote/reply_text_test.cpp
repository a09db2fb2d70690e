// Replies written straight to text: the same bytes as the JSON tree of the same reply gives, for every
// kind of text a pad's title may hold.
#include <gtest/gtest.h>

#include <string>

#include "platform/remote/JsonObjectText.h"
#include "platform/remote/RemoteResponse.h"

using Json = nlohmann::json;

namespace qv {
namespace {

// Pins the text that the direct writer produces against what the JSON tree serialises for the same
// three fields. Each TitleCase supplies a title as a std::string, so zero bytes and broken UTF-8
// pass through whole, and its name becomes the suffix of the generated test, so names must stay
// unique and alphanumeric.
struct TitleCase {
    const char* name;
    std::string title;
};

class ReplyText : public ::testing::TestWithParam<TitleCase> {};

// The writer emits fields in call order, while nlohmann's default object sorts its keys. The calls
// must therefore stay alphabetical, fired, id, ok, although the tree below is listed with ok
// first.
TEST_P(ReplyText, IsTheTreesTextByteForByte) {
    const std::string& title = GetParam().title;
    const std::string id = "0F8A6C1E-5B2D-4E7F-9A3C-1D2E3F4A5B6C";
    const std::string written =
        remote::JsonObjectText().string("fired", title).string("id", id).boolean("ok", true).take();
    EXPECT_EQ(written, (RemoteResponse{200, Json{{"ok", true}, {"fired", title}, {"id", id}}}.jsonText()));
    // A response made from finished text must hand it back unchanged, with no second round of
    // escaping.
    EXPECT_EQ(RemoteResponse::written(200, written).jsonText(), written);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ReplyText,
    ::testing::Values(TitleCase{"Plain", "Cue"}, TitleCase{"Empty", ""}, TitleCase{"Quotes", "say \"go\" 'now'"},
                      TitleCase{"Backslashes", "C:\\show\\\\cue\\"}, TitleCase{"Slash", "</script> a/b"},
                      TitleCase{"ShortEscapes", "\b\f\n\r\t"},
                      TitleCase{"Controls", std::string("\x00\x01\x1b\x1f", 4) + " \x7f"},
                      TitleCase{"Unicode", "Zoë · “Überture” — ☃ 日本 𝄞 \u00a0\u2028"},
                      TitleCase{"LastScalars", "\xed\x9f\xbf \xee\x80\x80 \xf4\x8f\xbf\xbf"},
                      TitleCase{"StrayContinuation", "a\x80z"}, TitleCase{"CutShort", "end \xe2\x98"},
                      TitleCase{"CutBeforeEnd", "\xc3 z"}, TitleCase{"Overlong", "\xc0\xaf \xe0\x80\xaf"},
                      TitleCase{"Surrogate", "\xed\xa0\x80"}, TitleCase{"PastTheLast", "\xf4\x90\x80\x80"},
                      TitleCase{"NoLead", "\xff\xfe"}, TitleCase{"OverlongFour", "\xf0\x8f\xbf\xbf"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qv
