/*
 * Checks how an audio bus channel is stored as JSON, and how an audio device record reads its id,
 * compares and hashes. The channel tests run values through the codec in both directions, then
 * decode handwritten texts and compare the exact error. The device tests build records in memory,
 * so they need no audio hardware. Tables of cases drive most checks, and the failing row's text or
 * field name is added to the message.
 */
#include "model/AudioBusChannel.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

using namespace qv;
using namespace qv::json;

TEST(AudioBusChannel, RoundTripsAndWritesDeviceLabelOnlyWhenSet) {
    AudioBusChannel plain = AudioBusChannel::defaultFor(AudioBusId::aux3);
    EXPECT_EQ(plain.name, "Aux 3");
    auto j = encodeJson(plain);
    ASSERT_TRUE(j);
    // The expected object has no deviceLabel key, so writing an unset label as null or as empty
    // text would fail here.
    EXPECT_EQ(*j, Json::parse(R"({"id":"aux3","name":"Aux 3","volume":1.0,"muted":false,"enabled":true})"));
    EXPECT_EQ(decodeJson<AudioBusChannel>(*j).value, plain);

    AudioBusChannel labelled{
        .id = AudioBusId::dsm, .name = "Stage", .volume = 0.35f, .muted = true, .enabled = false, .deviceLabel = "USB"};
    auto text = encodeCompact(labelled);
    ASSERT_TRUE(text);
    // 0.35f widened to double is 0.3499999940395355. The text has to hold the short form 0.35, so
    // a float must not be widened digit for digit on its way out.
    EXPECT_NE(text.text->find("\"volume\":0.35"), std::string::npos) << *text.text;
    EXPECT_EQ(decodeText<AudioBusChannel>(*text.text).value, labelled);
}

TEST(AudioBusChannel, DecodingIsStrictAboutRequiredKeysAndBusNames) {
    const struct {
        const char* text;
        const char* error; // empty: decodes
    } cases[] = {
        {R"({"id":"aux3","name":"A","volume":1,"muted":false,"enabled":true,"deviceLabel":null})", ""},
        {R"({"id":"aux3","name":"A","volume":1,"muted":false})", "enabled: required key is missing"},
        {R"({"id":"Aux3","name":"A","volume":1,"muted":false,"enabled":true})", "id: unknown value \"Aux3\""},
        {R"({"id":"aux5","name":"A","volume":1,"muted":false,"enabled":true})", "id: unknown value \"aux5\""},
        {R"({"id":"aux3","name":"A","volume":"1","muted":false,"enabled":true})",
         "volume: expected a number, found a string"},
    };
    for (const auto& c : cases) {
        auto d = decodeText<AudioBusChannel>(c.text);
        EXPECT_EQ(d.error, c.error) << c.text;
        // Success and error text have to agree: a result counts as true exactly when its error is
        // empty.
        EXPECT_EQ(bool(d), std::string(c.error).empty()) << c.text;
    }
    // The first table row shows that a null label is accepted. Here the key is left out
    // altogether, and the label must come back unset.
    EXPECT_FALSE(decodeText<AudioBusChannel>(R"({"id":"aux3","name":"A","volume":1,"muted":false,"enabled":true})")
                     .value->deviceLabel);
}

// The whole text must be an optional sign followed by decimal digits, with a value from 0 to
// 4294967295. A minus sign passes only when the value is zero, so "-000" gives 0 and "-1" gives
// nothing. Leading zeros don't count towards the limit: "004294967295" has twelve digits and still
// fits, while "4294967296" is one too large.
TEST(AudioDeviceInfo, DeviceIdParsesUnsigned32BitDecimalOnly) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"73", 73},
        {"+73", 73},
        {"-0", 0},
        {"-000", 0},
        {"0", 0},
        {"4294967295", 4294967295u},
        {"004294967295", 4294967295u},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"-1", std::nullopt},
        {" 73", std::nullopt},
        {"73 ", std::nullopt},
        {"0x49", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"7a", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const auto& c : cases) {
        AudioDeviceInfo d;
        d.id = c.text;
        // Both sides are optionals, so a rejected text can't be mistaken for device 0.
        EXPECT_EQ(d.deviceID(), c.id) << '"' << c.text << '"';
    }
}

// Every field takes part in equality and in the hash, the optional note too, where no note and an
// empty one are different values; equal values built apart hash alike.
TEST(AudioDeviceInfo, EqualityAndHashCoverTheOptionalNote) {
    // Builds a fresh record on each call, so the equality and hash checks compare separate objects
    // rather than one object with itself.
    auto make = [] {
        return AudioDeviceInfo{.id = "5",
                               .uid = "alsa_output.usb",
                               .name = "USB",
                               .driver = AudioDriverKind::soundServer,
                               .inputChannelCount = 2,
                               .outputChannelCount = 8,
                               .isDefault = true,
                               .maxSampleRate = 96000};
    };
    const AudioDeviceInfo a = make();
    const std::hash<AudioDeviceInfo> hash;
    EXPECT_EQ(make(), a);
    EXPECT_EQ(hash(make()), hash(a));

    // Each row changes one field of a fresh record. A field added to the record needs its own row
    // here, or leaving it out of equality or the hash would go unnoticed.
    const struct {
        const char* field;
        std::function<void(AudioDeviceInfo&)> change;
    } changes[] = {
        {"id", [](AudioDeviceInfo& d) { d.id = "6"; }},
        {"uid", [](AudioDeviceInfo& d) { d.uid = "alsa_output.usb.2"; }},
        {"name", [](AudioDeviceInfo& d) { d.name = "USB 2"; }},
        {"driver", [](AudioDeviceInfo& d) { d.driver = AudioDriverKind::systemDefault; }},
        {"inputs", [](AudioDeviceInfo& d) { d.inputChannelCount = 0; }},
        {"outputs", [](AudioDeviceInfo& d) { d.outputChannelCount = 2; }},
        {"default", [](AudioDeviceInfo& d) { d.isDefault = false; }},
        {"rate", [](AudioDeviceInfo& d) { d.maxSampleRate = 48000; }},
        {"empty note", [](AudioDeviceInfo& d) { d.apiDetail = ""; }},
        {"note", [](AudioDeviceInfo& d) { d.apiDetail = "hw:1"; }},
    };
    std::unordered_set<AudioDeviceInfo> set{a};
    for (const auto& c : changes) {
        AudioDeviceInfo b = make();
        c.change(b);
        EXPECT_NE(b, a) << c.field;
        // Unequal values may legally share a hash, so this holds for these fixed values rather
        // than by rule. A new row that happens to collide would fail here even with a correct
        // hash.
        EXPECT_NE(hash(b), hash(a)) << c.field;
        // The set also holds the earlier variants, so the "empty note" and "note" rows must differ
        // from each other as well as from the original.
        EXPECT_TRUE(set.insert(b).second) << c.field;
    }
    // Ten changed records plus the original make eleven entries; the rebuilt original below must
    // then be found as a duplicate.
    EXPECT_EQ(set.size(), std::size(changes) + 1);
    EXPECT_FALSE(set.insert(make()).second);
    EXPECT_EQ(allCases<AudioDriverKind>(), (std::vector{AudioDriverKind::systemDefault, AudioDriverKind::soundServer}));
    EXPECT_FALSE(fromRaw<AudioDriverKind>("alsa"));
    // Shows and settings already written hold this text for a device reached through the sound server.
    EXPECT_EQ(toRaw(AudioDriverKind::soundServer), "coreAudio");
    EXPECT_EQ(fromRaw<AudioDriverKind>("coreAudio"), AudioDriverKind::soundServer);
}
