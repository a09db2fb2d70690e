/*
 * Tests the text rules of the update feed directly, with no server or event loop: how versions are
 * ordered, which keys and documents are accepted, and how the alert is worded. Unreadable input
 * comes back as an empty optional, so accepted and refused inputs can share a table and be
 * compared as whole values. The key tests make their encodings with libsodium and expect the
 * parser to return the original bytes.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include "control/updates/UpdateFeed.h"

namespace qv {
namespace {

// Turns the result into a word so that a failed row prints readably and an unreadable version is
// an outcome of its own. The word describes the first version relative to the second: "1.10"
// against "1.9" is "newer".
std::string orderName(std::optional<std::strong_ordering> order) {
    if (!order) return "unreadable";
    return *order < 0 ? "older" : *order > 0 ? "newer" : "equal";
}

TEST(UpdateFeedFormat, VersionsCompareAsDottedNumbers) {
    // The limits are tested from both sides: eight numbers are read and nine are not, nine digits
    // are read and ten are not. The last row puts the bad text second, since either argument can
    // make the comparison unreadable.
    const struct {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"1.10", "1.9", "newer"}, // numbers, not text
        {"1.2", "1.2.0", "equal"},
        {"1.2.0.0", "1.2", "equal"},
        {"01.2", "1.2", "equal"},
        {"2", "1.99.99", "newer"},
        {"0.1.0", "0.1.1", "older"},
        {"1.2.0.1", "1.2", "newer"},
        {"999999999.0", "999999998.9", "newer"},
        {"1.1.1.1.1.1.1.1", "1.1.1.1.1.1.1.2", "older"},
        {"", "1.0", "unreadable"},
        {"v1.4", "1.0", "unreadable"},
        {"1.4-beta", "1.0", "unreadable"},
        {"1..4", "1.0", "unreadable"},
        {"1.4.", "1.0", "unreadable"},
        {".1", "1.0", "unreadable"},
        {"+1.2", "1.0", "unreadable"},
        {"-1.2", "1.0", "unreadable"},
        {" 1.2", "1.0", "unreadable"},
        {"1.2 ", "1.0", "unreadable"},
        {"1,2", "1.0", "unreadable"},
        {"1234567890", "1.0", "unreadable"},        // ten digits: beyond 32 bits
        {"1.1.1.1.1.1.1.1.1", "1.0", "unreadable"}, // nine numbers
        {"1.0", "1.x", "unreadable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orderName(compareDottedVersions(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateFeedFormat, SigningKeyIsHexOrBase64OfThirtyTwoBytes) {
    // sodium_init() returns 0 the first time, 1 if the library is already initialised and -1 on
    // failure, so both non-negative values are fine.
    ASSERT_GE(sodium_init(), 0);
    UpdateSigningKey key{};
    // Values wrap at 256: the key starts f0, f7, fe, 05. The first three bytes encode as "8Pf+" in
    // ordinary base64 and "8Pf-" in the URL-safe form, so the two alphabets really differ for this
    // key.
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(0xf0 + i * 7);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, key.data(), key.size());
    // 32 bytes take 44 base64 characters, the last one "=" padding, and the macro adds room for
    // the terminating zero.
    char base64[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
    char base64url[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE)];
    sodium_bin2base64(base64url, sizeof base64url, key.data(), key.size(), sodium_base64_VARIANT_URLSAFE);
    std::string upper = hex;
    // std::toupper is undefined for negative values, hence the cast through unsigned char.
    for (auto& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string b64 = base64;
    ASSERT_NE(b64.find_first_of("+/"), std::string::npos) << "the key's base64 should use both alphabets' differences";

    EXPECT_EQ(parseUpdateSigningKey(hex), key);
    EXPECT_EQ(parseUpdateSigningKey(upper), key);
    EXPECT_EQ(parseUpdateSigningKey(b64), key);
    // Several entries keep a plausible length, so a length test alone would let them through:
    // replacing one digit with "g" or a space still leaves 64 characters, and 42 base64 characters
    // plus "==" are 44 characters but decode to 31 bytes.
    const std::string refused[] = {
        "",
        std::string(hex).substr(0, 62), // 31 bytes
        std::string(hex) + "00",        // 33 bytes
        std::string(hex).replace(10, 1, "g"),
        std::string(hex).replace(0, 1, " "),
        b64.substr(0, 43), // padding left off
        base64url,         // the other alphabet
        b64.substr(0, 42) + "==",
        std::string(hex).substr(0, 44), // hex digits are base64 letters: 44 of them are 33 bytes, not a key
    };
    for (const auto& text : refused)
        EXPECT_EQ(parseUpdateSigningKey(text), std::nullopt) << '"' << text << '"';
}

TEST(UpdateFeedFormat, DocumentNeedsADottedVersionAndOptionallyABuildAndHttpsNotes) {
    const auto release = [](std::string version, std::optional<std::int64_t> build, std::string notes) {
        return std::optional<FeedRelease>(FeedRelease{std::move(version), build, std::move(notes)});
    };
    // A wrong optional member refuses the whole document instead of being dropped. Build 0 is a
    // real value, distinct from no build. In the raw string with \n the backslash reaches the JSON
    // parser, which decodes it to a line break inside the address.
    const struct {
        const char* document;
        std::optional<FeedRelease> expected;
    } cases[] = {
        {R"({"version":"1.4.0"})", release("1.4.0", {}, "")},
        {R"({"version":"1.4","build":212,"releaseNotes":"https://example.org/notes/1.4"})",
         release("1.4", 212, "https://example.org/notes/1.4")},
        {R"({"version":"2.0","channel":"stable","build":0})", release("2.0", 0, "")}, // members added later are ignored
        {R"( {"version":"3.1"} )", release("3.1", {}, "")},
        {"", std::nullopt},
        {"not json", std::nullopt},
        {R"({"version":"1.4.0")", std::nullopt}, // cut short
        {R"(["1.4.0"])", std::nullopt},
        {R"("1.4.0")", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"version":1.4})", std::nullopt},
        {R"({"version":"1.4-beta"})", std::nullopt},
        {R"({"version":"1.4","build":-1})", std::nullopt},
        {R"({"version":"1.4","build":2.5})", std::nullopt},
        {R"({"version":"1.4","build":"212"})", std::nullopt},
        {R"({"version":"1.4","releaseNotes":"http://example.org/notes"})", std::nullopt},
        {R"({"version":"1.4","releaseNotes":"file:///etc/passwd"})", std::nullopt},
        {R"({"version":"1.4","releaseNotes":"https:///notes"})", std::nullopt},
        {R"({"version":"1.4","releaseNotes":"https://example.org/a b"})", std::nullopt},
        {R"({"version":"1.4","releaseNotes":"https://example.org/\nX"})", std::nullopt},
        {R"({"version":"1.4","releaseNotes":42})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFeedDocument(c.document), c.expected) << c.document;
}

TEST(UpdateFeedFormat, AlertNamesBothVersionsAndOffersTheNotesOnlyWhenThereAreSome) {
    const UpdateAlert withNotes = updateAvailableAlert({"1.4.0", 212, "https://example.org/notes"}, "1.3.2");
    EXPECT_EQ(withNotes.title, "Update Available");
    EXPECT_EQ(withNotes.message, "Quorvales 1.4.0 (build 212) is available. This computer runs 1.3.2.\n"
                                 "Nothing has been downloaded or installed.");
    EXPECT_EQ(withNotes.buttons, (std::vector<std::string>{"Release Notes", "Later"}));
    EXPECT_EQ(withNotes.style, UpdateAlert::Style::informational);

    // Without a build the parenthesis disappears from the message, and without notes a single
    // button remains. Just the first line is compared, because the second was checked in full
    // above.
    const UpdateAlert bare = updateAvailableAlert({"1.4.0", {}, ""}, "1.3.2");
    EXPECT_EQ(bare.message.substr(0, bare.message.find('\n')),
              "Quorvales 1.4.0 is available. This computer runs 1.3.2.");
    EXPECT_EQ(bare.buttons, (std::vector<std::string>{"OK"}));
}

} // namespace
} // namespace qv
