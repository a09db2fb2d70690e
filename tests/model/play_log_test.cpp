/*
 * Checks the stored form of play log entries and roster players, both of which demand every key. A
 * log entry has two date forms: ISO-8601 text inside documents and seconds in the settings store.
 * Each reader accepts its own form and refuses the other, so a record cannot be moved between the
 * two places by copying its JSON.
 */
#include "model/PlayLogEntry.h"
#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"
#include "model/json/SettingsRecord.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

TEST(PlayLogEntry, RoundTripsWithTheDocumentDateForm) {
    PlayLogEntry e{Uuid::random(), *Date::parseIso8601("2024-05-04T19:30:12Z"), "Anthem - Choir", "Pregame", "A", 93.5};
    const Json j = encode(e);
    EXPECT_EQ(j["timestamp"], "2024-05-04T19:30:12Z");
    EXPECT_EQ(j.size(), 6u);
    auto back = decodeJson<PlayLogEntry>(j);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, e);

    // The record imposes no range or length of its own.
    PlayLogEntry bare{Uuid::random(), e.timestamp, "", "", "", 0};
    // Empty texts and a zero duration are valid content and must not be confused with absent keys.
    EXPECT_EQ(*decodeJson<PlayLogEntry>(encode(bare)).value, bare);
}

TEST(PlayLogEntry, EveryKeyIsRequired) {
    const Json good = encode(PlayLogEntry{Uuid::random(), Date{0}, "t", "p", "A", 1});
    for (const char* key : {"id", "timestamp", "title", "pageName", "groupLetter", "duration"}) {
        Json j = good;
        j.erase(key);
        EXPECT_EQ(decodeJson<PlayLogEntry>(j).error, std::string(key) + ": required key is missing");
        // Null is tried after removal because a lenient reader could treat it as a default; here
        // it fails as well.
        j[key] = nullptr;
        EXPECT_FALSE(decodeJson<PlayLogEntry>(j)) << key;
    }
    Json j = good;
    j["timestamp"] = "yesterday";
    EXPECT_EQ(decodeJson<PlayLogEntry>(j).error, "timestamp: not an ISO-8601 date: \"yesterday\"");
    j = good;
    // A number written as text is refused, not converted.
    j["duration"] = "1";
    EXPECT_FALSE(decodeJson<PlayLogEntry>(j));
}

TEST(PlayLogEntry, AShowDocumentTakesItsTimestampAsTextOnlyAndTheSettingsCopyAsSeconds) {
    const PlayLogEntry e{Uuid::random(), *Date::parseIso8601("2024-05-04T19:30:12Z"), "Horn", "Main", "A", 2.5};
    Json asSeconds = encode(e);
    asSeconds["timestamp"] = e.timestamp.referenceSeconds();
    EXPECT_EQ(decodeJson<PlayLogEntry>(asSeconds).error, "timestamp: expected an ISO-8601 date text, found a number");
    ShowSet show = ShowSet::empty("Match");
    show.log.push_back(e);
    Json document = *encodeJson(show);
    // The same mistake inside a whole show fails the entire decode, and the message gains the
    // position in the log.
    document["log"][0]["timestamp"] = 736543812;
    EXPECT_EQ(decodeJson<ShowSet>(document).error, "log[0].timestamp: expected an ISO-8601 date text, found a number");

    // The settings store keeps its copies with seconds, and reads only those.
    auto store = makeMemorySettingsStore();
    ASSERT_TRUE(writeSettingsRecord(*store, "qv.test.lastPlayed", e));
    // Looks at the raw stored bytes, since a round trip alone would also pass if both directions
    // used text.
    EXPECT_EQ(parse(*store->dataValue("qv.test.lastPlayed"))->at("timestamp"), e.timestamp.referenceSeconds());
    EXPECT_EQ(readSettingsRecord<PlayLogEntry>(*store, "qv.test.lastPlayed"), e);
    store->setData("qv.test.lastPlayed", encode(e).dump());
    // An entry in the document form counts as unreadable here and yields no value.
    EXPECT_FALSE(readSettingsRecord<PlayLogEntry>(*store, "qv.test.lastPlayed"));
}

TEST(RosterPlayer, RoundTripsAndRequiresEveryKey) {
    // A default player with its empty texts must round-trip as well as a filled one. The number is
    // text, which keeps the leading zero of "07".
    for (const RosterPlayer& p : {RosterPlayer{Uuid::random(), "07", "Ana Ruiz", "GK"}, RosterPlayer{}}) {
        const Json j = encode(p);
        EXPECT_EQ(j.size(), 4u);
        EXPECT_EQ(*decodeJson<RosterPlayer>(j).value, p);
    }
    const Json good = encode(RosterPlayer{});
    for (const char* key : {"id", "number", "name", "position"}) {
        Json j = good;
        j.erase(key);
        EXPECT_EQ(decodeJson<RosterPlayer>(j).error, std::string(key) + ": required key is missing");
    }
    Json j = good;
    // A JSON number is refused, so shirt numbers are not silently turned into text.
    j["number"] = 7;
    EXPECT_EQ(decodeJson<RosterPlayer>(j).error, "number: expected a string, found a number");
}
