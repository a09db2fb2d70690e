// The remote command grammar: LAN methods, paths and bodies, Bluetooth writes, and the endpoint catalog the
// grammar must agree with. Neither parser may fail: whatever it cannot read is `unknown` or an absent field.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/remote/RemoteApiCatalog.h"
#include "platform/remote/RemoteCommand.h"

using namespace qv;

namespace qv {
// Test output names the case and its payload.
void PrintTo(const RemoteCommand& c, std::ostream* os) {
    *os << name(c);
    // Prints a field only when the optional holds a value, so a present index of 0 still shows as
    // " index=0" and an absent one leaves no trace. It streams the value itself, which is why the
    // ids below are written separately through string().
    const auto opt = [os](const char* key, const auto& v) {
        if (v) *os << " " << key << "=" << *v;
    };
    // A command holds one alternative at a time, so at most one branch runs. Commands without a
    // payload match none and print just their name, while Fire with no id and index 2 adds "
    // index=2".
    if (const auto* f = c.as<RemoteCommand::Fire>()) {
        if (f->id) *os << " id=" << f->id->string();
        opt("index", f->index);
    } else if (const auto* b = c.as<RemoteCommand::SelectBoard>()) {
        opt("index", b->index);
        opt("letter", b->letter);
    } else if (const auto* p = c.as<RemoteCommand::SelectPage>()) {
        opt("index", p->index);
    } else if (const auto* s = c.as<RemoteCommand::SelectStack>()) {
        if (s->id) *os << " id=" << s->id->string();
        opt("index", s->index);
    } else if (const auto* w = c.as<RemoteCommand::Workspace>()) {
        opt("mode", w->mode);
    } else if (const auto* v = c.as<RemoteCommand::MasterVolume>()) {
        opt("value", v->value);
    } else if (const auto* m = c.as<RemoteCommand::MoveStandby>()) {
        *os << " delta=" << m->delta;
    } else if (const auto* u = c.as<RemoteCommand::Unknown>()) {
        *os << " \"" << u->path << "\"";
    }
}
} // namespace qv

namespace {

using C = RemoteCommand;
// Kept in lower case on purpose: one case sends the same id in capitals and must still equal
// kUuid, which shows that ids compare by value and not by spelling.
constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
// The parse result is dereferenced without a check, so kId must stay a well-formed id.
const Uuid kUuid = *Uuid::parse(kId);

// One LAN request and the command it must become. The name is the generated test's suffix, so it
// must be unique and alphanumeric. The inner braces in each expected value build the command
// around its one alternative.
struct RouteCase {
    const char* name;
    std::string method;
    // Held as std::string so that bytes which are not valid UTF-8, such as \xff, reach the parser
    // as they are.
    std::string path;
    std::string body;
    RemoteCommand expected;
    // GoogleTest finds this through argument-dependent lookup and shows the case name for the
    // parameter instead of a dump of the struct's contents.
    friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }
};

class Route : public ::testing::TestWithParam<RouteCase> {};

// Compares whole commands, so a field that should be absent but was filled in fails as surely as a
// wrong value. The request is added to the message because the printed commands alone do not show
// what was sent.
TEST_P(Route, ParsesToItsCommand) {
    const auto& c = GetParam();
    EXPECT_EQ(C::parse(c.method, c.path, c.body), c.expected) << c.method << " " << c.path << " " << c.body;
}

// Numbers truncate toward zero, 2.9 to 2 and -1.5 to -1, and a value of the wrong type counts as
// absent. The int64 limits are accepted exactly, while 2^63, one past the maximum, is dropped
// whether written as an integer or as a float. For standby, "delta" wins only when it is readable:
// with delta -1e30 and by 1 the result is 1, and with neither usable it is 0. Ranges are not
// enforced here, so a volume of 1.7 comes through unclamped.
INSTANTIATE_TEST_SUITE_P(
    Grammar, Route,
    ::testing::Values(
        // Every GET route, with and without "/v1", in any letter case.
        RouteCase{"Health", "GET", "/v1/health", "", {C::Health{}}},
        RouteCase{"HealthShort", "GET", "/health", "", {C::Health{}}},
        RouteCase{"Info", "GET", "/v1/info", "", {C::Info{}}},
        RouteCase{"InfoShort", "GET", "/info", "", {C::Info{}}},
        RouteCase{"InfoV1", "GET", "/v1", "", {C::Info{}}},
        RouteCase{"InfoRoot", "GET", "/", "", {C::Info{}}},
        RouteCase{"StatusCapitals", "GET", "/V1/Status", "", {C::Status{}}},
        RouteCase{"StatusShort", "GET", "/status", "", {C::Status{}}},
        RouteCase{"Boards", "GET", "/v1/boards", "", {C::Boards{}}},
        RouteCase{"Pads", "GET", "/PADS", "", {C::Pads{}}},
        RouteCase{"Stacks", "GET", "/v1/stacks", "", {C::Stacks{}}},
        RouteCase{"GetBodyIgnored", "GET", "/v1/health", R"({"index":1})", {C::Health{}}},
        // Full Unicode lower-casing: the Kelvin sign lowers to "k".
        RouteCase{"KelvinSign", "GET", "/v1/stac\u212As", "", {C::Stacks{}}},
        // Every POST route.
        RouteCase{"Stop", "POST", "/v1/stop", "", {C::Stop{}}},
        RouteCase{"Fade", "POST", "/fade", "", {C::Fade{}}},
        RouteCase{"Go", "POST", "/v1/GO", "", {C::Go{}}},
        RouteCase{"Pause", "POST", "/pause", "{}", {C::Pause{}}},
        RouteCase{"FireSelected", "POST", "/v1/fire-selected", R"({"index":3})", {C::FireSelected{}}},
        RouteCase{"ResetPlayhead", "POST", "/reset-playhead", "", {C::ResetPlayhead{}}},
        RouteCase{"FireById", "POST", "/v1/fire", std::string(R"({"id":")") + kId + R"("})", {C::Fire{kUuid, {}}}},
        RouteCase{"FireByIdUpper", "POST", "/fire", R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","index":1})",
                  {C::Fire{kUuid, 1}}},
        RouteCase{"FireTruncates", "POST", "/fire", R"({"index":2.9})", {C::Fire{{}, 2}}},
        RouteCase{"FireNegativeTruncates", "POST", "/fire", R"({"index":-1.5})", {C::Fire{{}, -1}}},
        RouteCase{"FireIndexAsText", "POST", "/fire", R"({"index":"2"})", {C::Fire{}}},
        RouteCase{"FireBadId", "POST", "/fire", R"({"id":"pad-7","index":4})", {C::Fire{{}, 4}}},
        RouteCase{"FireIdNotText", "POST", "/fire", R"({"id":12,"index":true})", {C::Fire{}}},
        RouteCase{"FireIdWithBraces", "POST", "/fire", std::string(R"({"id":"{)") + kId + R"(}"})", {C::Fire{}}},
        RouteCase{"FireHugeIndex", "POST", "/fire", R"({"index":1e30})", {C::Fire{}}},
        RouteCase{"FireIndexPastInt64", "POST", "/fire", R"({"index":9223372036854775808})", {C::Fire{}}},
        RouteCase{"FireIndexInt64Max", "POST", "/fire", R"({"index":9223372036854775807})",
                  {C::Fire{{}, INT64_MAX}}},
        RouteCase{"FireIndexInt64Min", "POST", "/fire", R"({"index":-9223372036854775808})",
                  {C::Fire{{}, INT64_MIN}}},
        RouteCase{"FireIndexTwoToThe63", "POST", "/fire", R"({"index":9.223372036854775808e18})", {C::Fire{}}},
        RouteCase{"SelectBoardLetter", "POST", "/v1/select-board", R"({"letter":" b "})",
                  {C::SelectBoard{{}, " b "}}},
        RouteCase{"SelectBoardBoth", "POST", "/select-board", R"({"letter":"C","index":0})",
                  {C::SelectBoard{0, "C"}}},
        RouteCase{"SelectBoardLetterNotText", "POST", "/select-board", R"({"letter":1})", {C::SelectBoard{}}},
        RouteCase{"SelectPage", "POST", "/v1/select-page", R"({"index":1})", {C::SelectPage{1}}},
        RouteCase{"SelectPageNull", "POST", "/select-page", R"({"index":null})", {C::SelectPage{}}},
        RouteCase{"SelectStack", "POST", "/v1/select-stack", std::string(R"({"id":")") + kId + R"(","index":0})",
                  {C::SelectStack{kUuid, 0}}},
        RouteCase{"Workspace", "POST", "/v1/workspace", R"({"mode":"Stacks"})", {C::Workspace{"Stacks"}}},
        RouteCase{"WorkspaceNoMode", "POST", "/workspace", R"({"mode":["board"]})", {C::Workspace{}}},
        RouteCase{"VolumeInteger", "POST", "/v1/master-volume", R"({"value":1})", {C::MasterVolume{1.0}}},
        RouteCase{"VolumeUnclamped", "POST", "/master-volume", R"({"value":1.7})", {C::MasterVolume{1.7}}},
        RouteCase{"VolumeAsText", "POST", "/master-volume", R"({"value":"0.5"})", {C::MasterVolume{}}},
        RouteCase{"VolumeHuge", "POST", "/master-volume", R"({"value":1e300})", {C::MasterVolume{1e300}}},
        RouteCase{"StandbyBy", "POST", "/v1/standby", R"({"by":-1})", {C::MoveStandby{-1}}},
        RouteCase{"StandbyDeltaWins", "POST", "/standby", R"({"delta":3,"by":-1})", {C::MoveStandby{3}}},
        RouteCase{"StandbyDeltaAsText", "POST", "/standby", R"({"delta":"1","by":2})", {C::MoveStandby{2}}},
        RouteCase{"StandbyNoBody", "POST", "/standby", "", {C::MoveStandby{0}}},
        RouteCase{"StandbyHugeDelta", "POST", "/standby", R"({"delta":1e30})", {C::MoveStandby{0}}},
        RouteCase{"StandbyHugeFallsToBy", "POST", "/standby", R"({"delta":-1e30,"by":1})", {C::MoveStandby{1}}},
        // Bodies that are not an object read as an empty one; unknown keys are ignored.
        RouteCase{"BodyArray", "POST", "/fire", R"([{"index":1}])", {C::Fire{}}},
        RouteCase{"BodyNotJson", "POST", "/fire", "index=1", {C::Fire{}}},
        RouteCase{"BodyTruncated", "POST", "/fire", R"({"index":1)", {C::Fire{}}},
        RouteCase{"BodyTrailingText", "POST", "/fire", R"({"index":1} x)", {C::Fire{}}},
        RouteCase{"BodyExtraKeys", "POST", "/fire", R"({"index":1,"volume":9,"id":null})", {C::Fire{{}, 1}}},
        RouteCase{"BodyNotUtf8", "POST", "/fire", "{\"index\":1,\"t\":\"\xff\"}", {C::Fire{}}},
        // Wrong method, unknown path, no tolerance for slashes; the path is echoed as it came.
        RouteCase{"PostToGetRoute", "POST", "/v1/status", "", {C::Unknown{"/v1/status"}}},
        RouteCase{"GetOfPostRoute", "GET", "/v1/stop", "", {C::Unknown{"/v1/stop"}}},
        RouteCase{"UnknownKeepsCapitals", "GET", "/V1/Nothing", "", {C::Unknown{"/V1/Nothing"}}},
        RouteCase{"TrailingSlashV1", "GET", "/v1/", "", {C::Unknown{"/v1/"}}},
        RouteCase{"TrailingSlash", "GET", "/v1/status/", "", {C::Unknown{"/v1/status/"}}},
        RouteCase{"DoubledSlash", "GET", "//v1/status", "", {C::Unknown{"//v1/status"}}},
        RouteCase{"QueryNotCut", "GET", "/v1/status?x=1", "", {C::Unknown{"/v1/status?x=1"}}},
        RouteCase{"EmptyPath", "GET", "", "", {C::Unknown{""}}},
        RouteCase{"Head", "HEAD", "/v1/status", "", {C::Unknown{"/v1/status"}}},
        RouteCase{"Put", "PUT", "/v1/stop", "", {C::Unknown{"/v1/stop"}}},
        RouteCase{"LowerCaseMethod", "get", "/v1/status", "", {C::Unknown{"/v1/status"}}},
        RouteCase{"Options", "OPTIONS", "/v1/status", "", {C::Unknown{"/v1/status"}}},
        RouteCase{"NotUtf8Path", "GET", "/v1/st\xff", "", {C::Unknown{"/v1/st\xff"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One Bluetooth write and its command. There is no method or path here; the operation is named
// inside the payload, so the bytes are the whole input.
struct BleCase {
    const char* name;
    std::string bytes;
    RemoteCommand expected;
    friend void PrintTo(const BleCase& c, std::ostream* os) { *os << c.name; }
};

class BleWrite : public ::testing::TestWithParam<BleCase> {};

// Uses parseBle, whose rules differ from the LAN parser's: the command comes from "op", and an
// unknown result carries either that text or a fixed word instead of a path.
TEST_P(BleWrite, ParsesToItsCommand) {
    const auto& c = GetParam();
    EXPECT_EQ(C::parseBle(c.bytes), c.expected) << c.bytes;
}

// The op is matched in lower case but not trimmed: "STOP" works and " stop" does not. An
// unrecognised op is reported lowered, so "Next" gives "next", while a write with no readable op
// gives "ble". The number 1e400 does not fit a double, so the JSON parse itself fails and even the
// op is lost. Unlike the LAN route, standby ignores "by" and yields 0.
INSTANTIATE_TEST_SUITE_P(
    Format, BleWrite,
    ::testing::Values(BleCase{"Stop", R"({"op":"stop"})", {C::Stop{}}},
                      BleCase{"StopCapitals", R"({"op":"STOP"})", {C::Stop{}}},
                      BleCase{"Fade", R"({"op":"fade"})", {C::Fade{}}},
                      BleCase{"Go", R"({"op":"Go"})", {C::Go{}}},
                      BleCase{"Pause", R"({"op":"pause"})", {C::Pause{}}},
                      BleCase{"Reset", R"({"op":"reset"})", {C::ResetPlayhead{}}},
                      BleCase{"FireIndex", R"({"op":"fire","index":3})", {C::Fire{{}, 3}}},
                      BleCase{"FireNegativeIndex", R"({"op":"fire","index":-2})", {C::Fire{{}, -2}}},
                      BleCase{"FireId", std::string(R"({"op":"fire","id":")") + kId + R"("})", {C::Fire{kUuid, {}}}},
                      BleCase{"Standby", R"({"op":"standby","delta":-1})", {C::MoveStandby{-1}}},
                      BleCase{"StandbyByNotRead", R"({"op":"standby","by":1})", {C::MoveStandby{0}}},
                      BleCase{"NumberPastDouble", R"({"op":"standby","delta":1e400})", {C::Unknown{"ble"}}},
                      BleCase{"LeadingSpace", R"({"op":" stop"})", {C::Unknown{" stop"}}},
                      BleCase{"OtherOp", R"({"op":"Next"})", {C::Unknown{"next"}}},
                      BleCase{"LanOnlyOp", R"({"op":"status"})", {C::Unknown{"status"}}},
                      BleCase{"OpNotText", R"({"op":1})", {C::Unknown{"ble"}}},
                      BleCase{"EmptyObject", "{}", {C::Unknown{"ble"}}},
                      BleCase{"NoOp", R"({"index":1})", {C::Unknown{"ble"}}},
                      BleCase{"BareText", "stop", {C::Unknown{"ble"}}},
                      BleCase{"Array", R"(["stop"])", {C::Unknown{"ble"}}},
                      BleCase{"Empty", "", {C::Unknown{"ble"}}},
                      BleCase{"TwoObjects", R"({"op":"stop"}{"op":"go"})", {C::Unknown{"ble"}}},
                      BleCase{"Truncated", R"({"op":"sto)", {C::Unknown{"ble"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The catalog and the grammar are one contract: every listed route parses, with and without "/v1", to a
// known command, and never under the other method; the "try" list is the catalog's routes in order.
TEST(EndpointCatalog, EveryRouteParsesUnderItsMethodOnly) {
    const auto& list = remote::endpointCatalog();
    // A hard stop, because the fixed positions read below would be out of bounds in a shorter
    // list. The random test further down also takes indexes modulo 19, so change both together
    // when a route is added or removed.
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list.front().path, "/v1/health");
    // These positions and texts are exact, so reordering routes fails here. The ellipsis,
    // plus-minus sign and arrow are single Unicode characters, not runs of ASCII.
    EXPECT_EQ(list[15].desc, "board | stacks");
    EXPECT_EQ(list[16].desc, "Master 0\u20261");
    EXPECT_EQ(list[17].desc, "Move standby {delta:\u00B11}");
    EXPECT_EQ(list[18].desc, "Stack playhead \u2192 top");
    std::vector<std::size_t> seen;
    const auto tries = remote::endpointTryList();
    // The loop indexes both lists with the same i, so their sizes must match before it starts.
    ASSERT_EQ(tries.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string method(list[i].method), path(list[i].path);
        EXPECT_EQ(tries[i], method + " " + path);
        // With an empty body a route that takes fields must still give its own command with those
        // fields absent; /v1/fire gives an empty Fire, not unknown.
        const auto command = C::parse(method, path, "");
        EXPECT_FALSE(command.is<C::Unknown>()) << path;
        // Cutting three characters removes "/v1" and keeps the next slash, so "/v1/health" becomes
        // "/health". This relies on each catalog path starting with that prefix.
        EXPECT_EQ(C::parse(method, path.substr(3), ""), command) << path;
        EXPECT_TRUE(C::parse(method == "GET" ? "POST" : "GET", path, "").is<C::Unknown>()) << path;
        // Records which alternative of the variant was produced, ignoring its payload, so the
        // checks after the loop can compare kinds of command.
        seen.push_back(command.value.index());
    }
    // Sorting comes first because std::unique detects only neighbouring duplicates. It returns the
    // end iterator when there are none and never shrinks the vector, so the size checked
    // afterwards is still the number of routes.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two routes name one command";
    // The one subtracted is Unknown. Since the indexes are distinct and none is Unknown, equal
    // counts mean full coverage: 19 routes need a variant of 20 alternatives. A new command
    // without a catalog entry fails here.
    EXPECT_EQ(seen.size(), std::variant_size_v<C::Value> - 1) << "every command but unknown has a route";
}

// Random bytes as paths, bodies and writes, and random JSON built from hostile values: nothing throws, and
// what is not a route is unknown carrying the path unchanged.
TEST(RemoteParsers, RandomInputNeverFails) {
    // The fixed seed makes a failure repeatable. Plain modulo on the raw output is used
    // throughout, and the standard fixes the output of mt19937 but not that of its distributions.
    // An added or removed draw changes the cases after it.
    std::mt19937 rng(25);
    // Gives 0 to max bytes inclusive, hence the max + 1. Each byte may be any of the 256 values,
    // so zero bytes and broken UTF-8 turn up as well.
    const auto bytes = [&](std::size_t max) {
        std::string s(rng() % (max + 1), '\0');
        for (auto& ch : s) ch = char(rng() % 256);
        return s;
    };
    // Raw JSON fragments, pasted in unquoted. Some break the whole document, such as NaN or a
    // number too large for a double. Others parse but do not fit the field: 2^64, one below the
    // int64 minimum, a fraction, or nested arrays.
    const std::vector<std::string> values{"1e400", "-1e400", "NaN", "null", "true", "\"\"", "[]", "{}", "-0",
                                          "18446744073709551616", "-9223372036854775809", "0.5", "\"\\u0000\"",
                                          "\"\\ud800\"", "[[[[[[[[]]]]]]]]", "\"00000000-0000-0000-0000-000000000000\""};
    // Field names that the LAN bodies and the Bluetooth writes use between them. They are drawn
    // with replacement, so one object may repeat a key.
    const std::vector<std::string> keys{"op", "index", "id", "delta", "by", "value", "mode", "letter"};
    const std::vector<std::string> ops{"\"fire\"", "\"standby\"", "\"stop\"", "\"x\""};
    for (int i = 0; i < 3000; ++i) {
        std::string json = "{";
        // Builds zero to three members, with k counting those still to write. The comma is added
        // only while k is above 1, so the object's punctuation stays valid and any parse failure
        // comes from the values.
        for (int k = int(rng() % 4); k > 0; --k) {
            json += "\"" + keys[rng() % keys.size()] + "\":";
            // About one value in three is an op text, whatever the key. That produces both real
            // Bluetooth commands and mismatches such as an index of "stop".
            json += (rng() % 3 == 0) ? ops[rng() % ops.size()] : values[rng() % values.size()];
            json += k > 1 ? "," : "";
        }
        json += "}";
        // Odd rounds use a random tail after "/v1/", even rounds a real route. Steps of two modulo
        // 19 still reach every entry, since 18 is followed by 20, which gives 1.
        const std::string path = i % 2 ? "/v1/" + bytes(12) : std::string(remote::endpointCatalog()[std::size_t(i) % 19].path);
        // The differing divisors mix method, path and body. Round 0 sends GET to /v1/health, while
        // round 38 sends POST to the same path and must get unknown. An exception is recorded as a
        // failure and the loop goes on.
        EXPECT_NO_THROW({
            const auto c = C::parse(i % 3 ? "POST" : "GET", path, i % 5 ? json : bytes(64));
            if (const auto* u = c.as<C::Unknown>()) {
                // Compared byte for byte, so lower-casing or repairing the path before echoing it
                // would fail, even where it is not valid UTF-8.
                EXPECT_EQ(u->path, path);
            }
            C::parseBle(i % 4 ? json : bytes(64));
        });
    }
}

} // namespace
