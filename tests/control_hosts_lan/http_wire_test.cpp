// The LAN host's HTTP framing as pure functions: Content-Length, the request head, the presented token,
// the head limit, the exact reply bytes, the default-route interface and the token's shape.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "control/hosts/HttpWire.h"
#include "control/hosts/RemoteControlService.h"
#include "platform/net/LocalAddress.h"

using namespace qv;

namespace {

// A result of 0 stands for a missing header as well as for a value that cannot be read, so a row
// expecting 0 does not tell which of the two happened.
struct LengthCase {
    const char* head;
    // Signed and 64 bits wide because the rows run from -3 up to 9223372036854775807, the largest
    // value the type holds; one more is the overflow row and must read as 0.
    std::int64_t length;
};

TEST(HttpWire, ContentLengthIsTheFirstExactHeaderReadAsASignedDecimal) {
    const LengthCase cases[] = {
        {"POST /v1/fire HTTP/1.1\r\nContent-Length: 5", 5},
        {"POST / HTTP/1.1\r\ncontent-length:12", 12},
        {"POST / HTTP/1.1\r\nCONTENT-LENGTH: \t +7 \t", 7},
        {"POST / HTTP/1.1\r\nContent-Length: -3", -3},
        {"POST / HTTP/1.1\r\nContent-Length: 9223372036854775807", 9223372036854775807},
        {"POST / HTTP/1.1\r\nContent-Length: 9223372036854775808", 0}, // overflow
        {"POST / HTTP/1.1\r\nContent-Length: abc", 0},
        {"POST / HTTP/1.1\r\nContent-Length:", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 5.0", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 1 2", 0},
        {"POST / HTTP/1.1\r\nContent-Length: ++5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: +-5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: -", 0},
        {"POST / HTTP/1.1\r\nContent-Length : 5", 0}, // a space before the colon is another name
        {"POST / HTTP/1.1\r\nX-Content-Length: 5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 9", 3},
        {"POST / HTTP/1.1\r\nContent-Length: x\r\nContent-Length: 9", 0}, // only the first line counts
        {"POST / HTTP/1.1\r\nHost: a\r\n\r\nContent-Length: 4", 4},       // empty lines are dropped
        {"POST / HTTP/1.1\r\nHost: a", 0},
        {"POST / HTTP/1.1\r\nX-Caf\u00e9: 1\r\nContent-Length: 6", 6}, // past a line outside ASCII
        {"POST / HTTP/1.1\r\nContent-Length: \u0665", 0},                // a digit of another script
        {"POST / HTTP/1.1\r\nCONTENT-LENGTH: 8\u00c9", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(http::parseContentLength(c.head), c.length) << c.head;
}

TEST(HttpWire, TheHeadGivesMethodPathAndHeaders) {
    // One head carries many rules: repeated spaces separate words, a fourth word is ignored, the
    // path ends at the first question mark, names are trimmed and lower-cased, and a line without
    // a colon is dropped. Two of them differ from parseContentLength: here a space before the
    // colon still gives the same name, and of two equal headers the last wins, not the first.
    auto h = http::parseHead("get  /v1/status?verbose=1&x=? HTTP/1.1 extra\r\n"
                             "Host: 10.0.0.7:7473\r\n"
                             " X-Quorvales-Token :\t QV-A \r\n"
                             "no colon here\r\n"
                             "user-agent: first\r\n"
                             "User-Agent: second\r\n"
                             "\r\n"
                             "Empty:");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->method, "GET");
    EXPECT_EQ(h->path, "/v1/status");
    // The whole map is compared, so an entry made from "no colon here" would fail the test just as
    // a missing header would.
    EXPECT_EQ(h->headers,
              (std::map<std::string, std::string, std::less<>>{
                  {"host", "10.0.0.7:7473"}, {"x-quorvales-token", "QV-A"}, {"user-agent", "second"}, {"empty", ""}}));
    EXPECT_EQ(http::clientLabel(*h), "second");

    // Fewer than two words on the request line (only spaces separate them).
    for (const char* bad : {"", "GET", "   GET   ", "GET\t/v1/health", "\r\nHost: a b"})
        EXPECT_FALSE(http::parseHead(bad)) << '"' << bad << '"';
    // Two words are enough: the HTTP version may be missing, and the method is upper-cased.
    EXPECT_EQ(http::parseHead("Post /")->method, "POST");
    EXPECT_EQ(http::headText("GET /caf\xc3\xa9 HTTP/1.1"), "GET /caf\xc3\xa9 HTTP/1.1");
    // The byte 0xff cannot occur in UTF-8. The empty text it yields has no words, and parseHead
    // refuses an empty head, as the list above shows.
    EXPECT_EQ(http::headText("GET /\xff HTTP/1.1"), "") << "a head that is not UTF-8 reads as empty";
}

TEST(HttpWire, ClientLabelAndPresentedTokenFollowTheirOrder) {
    // The parse is dereferenced unchecked, which holds because the fixed request line has its two
    // words whatever headers follow.
    const auto label = [](const char* headers) {
        return http::clientLabel(*http::parseHead(std::string("GET / HTTP/1.1\r\n") + headers));
    };
    EXPECT_EQ(label("User-Agent: phone\r\nX-Forwarded-For: 10.0.0.9"), "10.0.0.9");
    EXPECT_EQ(label("User-Agent: phone"), "phone");
    EXPECT_EQ(label("Host: a"), "client");
    // Cut to the limit in characters, never inside one.
    const std::string limit(std::size_t(http::kClientLabelLimit), 'a');
    EXPECT_EQ(label(("User-Agent: " + limit).c_str()), limit);
    // The ellipsis comes on top of the limit: a label of limit + 1 letters keeps limit of them and
    // then gets the mark.
    EXPECT_EQ(label(("User-Agent: " + limit + "b").c_str()), limit + "\u2026");
    // The expected cut fits a count in UTF-16 units, where this emoji takes two. The limit - 1
    // letters and the emoji make limit + 1 units, so the cut would fall inside the emoji and its
    // four UTF-8 bytes go as a whole.
    const std::string wide = std::string(std::size_t(http::kClientLabelLimit - 1), 'a') + "\U0001F3B9";
    EXPECT_EQ(label(("User-Agent: " + wide + "b").c_str()), wide.substr(0, wide.size() - 4) + "\u2026");
    // The accented letter takes two bytes but counts as one, so limit - 1 letters stay beside it;
    // a count in bytes would keep one letter fewer.
    EXPECT_EQ(label(("User-Agent: \u00e9" + limit).c_str()), "\u00e9" + limit.substr(1) + "\u2026");

    const auto token = [](const char* headers) {
        return http::presentedToken(*http::parseHead(std::string("GET / HTTP/1.1\r\n") + headers));
    };
    // The three sources are tried in a fixed order: the current header, the older spelling, then
    // Authorization. Dropping one header a line shows each step.
    EXPECT_EQ(token("Authorization: Bearer T\r\nX-Quorvale-Token: old\r\nX-Quorvales-Token: new"), "new");
    EXPECT_EQ(token("Authorization: Bearer T\r\nX-Quorvale-Token: old"), "old");
    EXPECT_EQ(token("Authorization: Bearer T"), "T");
    EXPECT_EQ(token("Authorization: xBearer Bearer T"), "xT") << "every \"Bearer \" goes, wherever it stands";
    // The removal of the scheme word is case-sensitive, so a lower-case scheme stays part of the
    // value and cannot match a token later.
    EXPECT_EQ(token("Authorization: bearer T"), "bearer T");
    // No header at all gives nullopt, which callers can tell from a header that is present but
    // empty.
    EXPECT_EQ(token("Host: a"), std::nullopt);
}

TEST(HttpWire, SecretsCompareWholeAndNeverMatchAnEmptySecret) {
    EXPECT_TRUE(http::sameSecret("QV-ABCDEFGHJK", "QV-ABCDEFGHJK"));
    // The values miss by absence, by length in both directions, by letter case, and by the last or
    // first character alone. The doubled secret would pass a comparison that wraps around the
    // shorter text without checking the lengths.
    for (const char* wrong : {"", "QV-ABCDEFGHJ", "QV-ABCDEFGHJKL", "qv-abcdefghjk", "QV-ABCDEFGHJX", "XV-ABCDEFGHJK",
                              "QV-ABCDEFGHJKQV-ABCDEFGHJK"})
        EXPECT_FALSE(http::sameSecret(wrong, "QV-ABCDEFGHJK")) << wrong;
    // Two empty strings are equal as text, yet this must be false: it is the rule by which a host
    // whose token is empty refuses what is presented.
    EXPECT_FALSE(http::sameSecret("", ""));
    EXPECT_FALSE(http::sameSecret("anything", ""));
}

TEST(HttpWire, AHeadMayTakeTheLimitAndNotAByteMore) {
    const std::string full(http::kHeadLimit, 'a');
    // The question is asked of bytes in which the blank line is not complete yet: can it still
    // begin at or before the limit?
    EXPECT_TRUE(http::headMayEndWithinLimit(full));
    EXPECT_FALSE(http::headMayEndWithinLimit(full + "a"));
    // The blank line may still begin right after the limit's last byte, whatever part of it has come.
    for (const char* part : {"\r", "\r\n", "\r\n\r"})
        EXPECT_TRUE(http::headMayEndWithinLimit(full + part)) << part;
    // The blank line is CR LF CR LF, so a byte after the limit that is not its next expected byte
    // means the head itself has grown past the limit.
    EXPECT_FALSE(http::headMayEndWithinLimit(full + "\n"));
    EXPECT_FALSE(http::headMayEndWithinLimit(full + "\r\r"));
    // Here the blank line has begun, but one byte too late: the extra letter already belongs to
    // the head.
    EXPECT_FALSE(http::headMayEndWithinLimit(full + "a\r\n\r"));
}

TEST(HttpWire, RepliesAreFramedByteForByte) {
    EXPECT_EQ(http::jsonReply(200, R"({"ok":true})"),
              "HTTP/1.1 200 OK\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 11\r\n"
              "Connection: close\r\n"
              "Access-Control-Allow-Origin: *\r\n"
              "Access-Control-Allow-Headers: Content-Type, Authorization, X-Quorvales-Token, X-Quorvale-Token\r\n"
              "X-Quorvales-API: 1.2.0\r\n"
              "\r\n"
              R"({"ok":true})");
    // A preflight reply has no body and so no Content-Type, but it still states a length of 0.
    EXPECT_EQ(http::preflightReply(),
              "HTTP/1.1 204 No Content\r\n"
              "Access-Control-Allow-Origin: *\r\n"
              "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
              "Access-Control-Allow-Headers: Content-Type, Authorization, X-Quorvales-Token, X-Quorvale-Token\r\n"
              "Access-Control-Max-Age: 86400\r\n"
              "Content-Length: 0\r\n"
              "Connection: close\r\n"
              "\r\n");
    // 418 and 500 stand for codes without a text of their own, which share the word "Error".
    const std::map<int, std::string> reasons{
        {200, "OK"},        {204, "No Content"},        {400, "Bad Request"},         {401, "Unauthorized"},
        {404, "Not Found"}, {413, "Payload Too Large"}, {503, "Service Unavailable"}, {418, "Error"},
        {500, "Error"}};
    for (const auto& [status, reason] : reasons) {
        EXPECT_EQ(http::reasonText(status), reason);
        // The length of the status line is added up: 9 for "HTTP/1.1 ", 4 for three digits and a
        // space, the reason, 2 for the line end. For 200 that is 9 + 4 + 2 + 2 = 17.
        EXPECT_EQ(http::jsonReply(status, "{}").substr(0, 9 + 4 + reason.size() + 2),
                  "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n");
    }
    // The length counts bytes, not characters.
    EXPECT_NE(http::jsonReply(200, "{\"t\":\"\xc3\xa9\"}").find("Content-Length: 10\r\n"), std::string::npos);
}

TEST(LocalAddress, TheDefaultRouteWithTheLowestMetricNamesTheInterface) {
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        std::string rows;
        std::optional<std::string> interface;
    };
    // A default route has destination and mask 00000000, and flag bit 1 means the route is up, so
    // 0002 does not count and 0003 does. On equal metrics the earlier row wins: enp3s0 and wg0
    // both have 100 and enp3s0 is expected.
    const Case cases[] = {
        {"one default",
         "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"lowest metric wins",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "enp3s0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "wg0\t00000000\t00000000\t0001\t0\t0\t100\t00000000\t0\t0\t0\n",
         "enp3s0"},
        {"a route that is down does not count",
         "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t010200C0\t0003\t0\t0\t50\t00000000\t0\t0\t0\n",
         "eth1"},
        {"a network route is not the default", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         std::nullopt},
        {"unreadable rows are skipped",
         "eth0\tzz\t010200C0\t0003\t0\t0\t0\t00000000\n"
         "short\t00000000\n"
         "eth2\t00000000\t010200C0\t0003\t0\t0\t7\t00000000\t0\t0\t0\n",
         "eth2"},
        {"no routes", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::defaultRouteInterface(header + c.rows), c.interface) << c.name;
    // Text without even the header line must also give nullopt.
    EXPECT_EQ(net::defaultRouteInterface(""), std::nullopt);
}

TEST(RemoteToken, GeneratedTokensHaveTheirShapeAndUseEverySymbol) {
    // 24 letters and 8 digits, 32 symbols in all; I, O, 0 and 1 are left out.
    const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::map<char, int> seen;
    std::set<std::string> tokens;
    for (int i = 0; i < 2000; ++i) {
        const std::string t = RemoteControlService::randomToken();
        // Three characters of prefix and ten drawn symbols, so 2000 tokens give the 20,000 draws
        // counted below.
        ASSERT_EQ(t.size(), 13u) << t;
        ASSERT_EQ(t.substr(0, 3), "QV-") << t;
        for (char c : t.substr(3)) {
            ASSERT_NE(alphabet.find(c), std::string::npos) << t;
            ++seen[c];
        }
        tokens.insert(t);
    }
    // Ten symbols out of 32 allow 2^50 tokens; a repeat among 2000 honest draws has a chance of
    // about two in a billion, so one here points to the generator.
    EXPECT_EQ(tokens.size(), 2000u);
    // 20,000 draws over 32 symbols: 625 each on average; a biased or missing symbol shows far outside.
    ASSERT_EQ(seen.size(), 32u);
    // The spread of a fair count is about 25 (the root of 20,000 x 1/32 x 31/32), so both bounds
    // lie roughly six times that from 625 and chance will hardly trip them.
    for (const auto& [c, n] : seen) {
        EXPECT_GT(n, 480) << c;
        EXPECT_LT(n, 780) << c;
    }
}

} // namespace
