/*
 * Checks the audio routing configuration: which device channels each bus plays on, how the list of
 * bus maps is repaired, fitted to a device or spread over it, and how configuration and patch
 * presets are stored. Most tests replace the list with a short or duplicated one, call one
 * operation, and compare channels, device ids and list length afterwards. Channel numbers are
 * zero-based in the data and one-based in the label. The JSON tests take a valid encoded object,
 * damage one key in a copy and compare the outcome.
 */
#include "model/AudioIoConfig.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {
using Channels = std::vector<std::int64_t>;

// Reduces the maps to their bus ids in list order, so a test can check ordering without spelling
// out channels.
std::vector<AudioBusId> busOrder(const AudioIoConfig& c) {
    std::vector<AudioBusId> out;
    for (const auto& m : c.busMaps)
        out.push_back(m.bus);
    return out;
}

// Starts from the bus's default map, so everything except the output channels keeps its default
// value.
BusChannelMap mapOf(AudioBusId bus, Channels outputs) {
    BusChannelMap m = BusChannelMap::defaultFor(bus);
    m.outputChannels = std::move(outputs);
    return m;
}
} // namespace

TEST(AudioIoConfig, DefaultsGiveEachBusItsPair) {
    AudioIoConfig c;
    EXPECT_EQ(c.preferredDriver, AudioDriverKind::soundServer);
    EXPECT_EQ(c.sampleRate, 48000);
    EXPECT_EQ(c.bufferSamples, 256);
    EXPECT_TRUE(c.useAllDeviceChannels);
    // The first two buses share channels 0 and 1. From index 2 on, bus i gets 2(i-1) and the
    // channel after it: index 2 has 2 and 3, index 7 has 12 and 13.
    const Channels expected[] = {{0, 1}, {0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}};
    ASSERT_EQ(c.busMaps.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(c.busMaps[i].bus, kAllAudioBuses[i]);
        EXPECT_EQ(c.busMaps[i].outputChannels, expected[i]);
        EXPECT_TRUE(c.busMaps[i].inputChannels.empty());
        EXPECT_FALSE(c.busMaps[i].deviceId || c.busMaps[i].deviceUID);
    }
    EXPECT_EQ(c.busMaps[6].id(), "dsm");
}

TEST(AudioIoConfig, EnsureMapsAppendsMissingBusesAndKeepsExistingOnes) {
    AudioIoConfig c;
    c.busMaps.clear();
    c.ensureMaps();
    EXPECT_EQ(c.busMaps, AudioIoConfig::defaultBusMaps());

    c.busMaps = {mapOf(AudioBusId::monitor, {5, 6})};
    c.ensureMaps();
    // The existing monitor map keeps its first place and the seven missing buses follow it; the
    // list is completed, not sorted.
    EXPECT_EQ(busOrder(c), (std::vector{AudioBusId::monitor, AudioBusId::broadcast, AudioBusId::aux1, AudioBusId::aux2,
                                        AudioBusId::aux3, AudioBusId::aux4, AudioBusId::dsm, AudioBusId::scoreboard}));
    EXPECT_EQ(c.busMaps[0].outputChannels, (Channels{5, 6}));
}

TEST(AudioIoConfig, MapForAndSetMapUseTheFirstMapOfABus) {
    AudioIoConfig c;
    // Two maps for the same bus are a possible state. Lookups and replacements act on the first
    // one and leave the second alone.
    c.busMaps = {mapOf(AudioBusId::monitor, {3}), mapOf(AudioBusId::monitor, {4})};
    const AudioIoConfig before = c;
    EXPECT_EQ(c.mapFor(AudioBusId::monitor).outputChannels, (Channels{3}));
    // A bus without a map is answered with its default map, which isn't added to the list.
    EXPECT_EQ(c.mapFor(AudioBusId::aux2), BusChannelMap::defaultFor(AudioBusId::aux2));
    EXPECT_EQ(c, before); // reading adds nothing

    c.setMap(mapOf(AudioBusId::monitor, {9}));
    // Two monitor maps plus the seven missing buses make nine.
    ASSERT_EQ(c.busMaps.size(), 9u); // repaired, the second monitor map kept
    EXPECT_EQ(c.busMaps[0].outputChannels, (Channels{9}));
    EXPECT_EQ(c.busMaps[1].outputChannels, (Channels{4}));

    AudioIoConfig d;
    // With a full list the map is replaced in place, so the size stays at 8. A repeated channel is
    // stored as given.
    d.setMap(mapOf(AudioBusId::dsm, {1, 1}));
    EXPECT_EQ(d.busMaps.size(), 8u);
    EXPECT_EQ(d.busMaps[6].outputChannels, (Channels{1, 1}));
}

TEST(AudioIoConfig, ClampToDeviceKeepsChannelsInsideTheDevice) {
    AudioIoConfig two;
    two.clampToDevice(2);
    EXPECT_EQ(two.busMaps[0].outputChannels, (Channels{0, 1}));
    EXPECT_EQ(two.busMaps[1].outputChannels, (Channels{0, 1}));
    // Channels above the last one are pulled down to it separately, so on a two-channel device the
    // pair 2 and 3 becomes 1 and 1 instead of moving to another pair.
    for (std::size_t i = 2; i < 8; ++i)
        EXPECT_EQ(two.busMaps[i].outputChannels, (Channels{1, 1}));

    AudioIoConfig one;
    one.clampToDevice(1);
    for (const auto& m : one.busMaps)
        EXPECT_EQ(m.outputChannels, (Channels{0, 0}));

    // An empty output list is filled with the first channels the device has: 0 alone on a
    // one-channel device, 0 and 1 on larger ones.
    for (auto [count, expected] : {std::pair{std::int64_t{1}, Channels{0}}, {2, Channels{0, 1}}, {8, Channels{0, 1}}}) {
        AudioIoConfig c;
        c.busMaps = {mapOf(AudioBusId::aux1, {}), mapOf(AudioBusId::aux2, {-3, 7})};
        c.busMaps[1].inputChannels = {42};
        c.busMaps[1].deviceUID = "uid";
        c.clampToDevice(count);
        EXPECT_EQ(c.busMaps[0].outputChannels, expected);
        // The negative channel rises to 0, and 7 drops to the last channel: 0, 1 or 7 for devices
        // with 1, 2 or 8 channels.
        EXPECT_EQ(c.busMaps[1].outputChannels, (Channels{0, std::min<std::int64_t>(7, count - 1)}));
        // The count concerns outputs, so input channel 42 stays even though it is larger than each
        // count used here.
        EXPECT_EQ(c.busMaps[1].inputChannels, (Channels{42}));
        EXPECT_EQ(c.busMaps[1].deviceUID, "uid");
        // Clamping also completes the list: the two given maps gain the six missing buses.
        EXPECT_EQ(c.busMaps.size(), 8u);
    }

    // A count of zero or less leaves the configuration unchanged. Channel 20 stays, and the
    // missing buses aren't added either.
    for (std::int64_t count : {0, -1}) {
        AudioIoConfig c;
        c.busMaps = {mapOf(AudioBusId::aux1, {20})};
        const AudioIoConfig before = c;
        c.clampToDevice(count);
        EXPECT_EQ(c, before);
    }
}

TEST(AudioIoConfig, AutoSpreadGivesStereoPairsInBusOrderWrappingAround) {
    // The device offers n / 2 whole pairs, and bus i takes pair i modulo that number. With n = 5
    // there are two pairs, so bus 2 wraps back to 0 and 1 and channel 4 stays unused. With n = 64
    // eight pairs are enough and the rest stay free. Below two channels there is no pair, and each
    // bus gets channel 0 alone.
    const struct {
        std::int64_t n;
        std::vector<Channels> rows;
    } table[] = {
        {0, {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}}},
        {1, {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}}},
        {3, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {5, {{0, 1}, {2, 3}, {0, 1}, {2, 3}, {0, 1}, {2, 3}, {0, 1}, {2, 3}}},
        {6, {{0, 1}, {2, 3}, {4, 5}, {0, 1}, {2, 3}, {4, 5}, {0, 1}, {2, 3}}},
        {9, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}}},
        {16, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}}},
        {64, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}}},
    };
    for (const auto& row : table) {
        AudioIoConfig c;
        // Gives each map its own UID, so the loop below can tell that spreading replaces the
        // device id but keeps the UID.
        for (auto& m : c.busMaps)
            m.deviceUID = "uid-" + std::string(m.id());
        c.autoSpreadStereoPairs(row.n, "73");
        ASSERT_EQ(c.busMaps.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(c.busMaps[i].outputChannels, row.rows[i]) << "n=" << row.n << " bus " << i;
            EXPECT_EQ(c.busMaps[i].deviceId, "73");
            EXPECT_EQ(c.busMaps[i].deviceUID, "uid-" + std::string(c.busMaps[i].id()));
        }
        EXPECT_EQ(c.primaryOutputDeviceId, "73");
    }

    AudioIoConfig c;
    c.primaryOutputDeviceId = "5";
    for (auto& m : c.busMaps)
        m.deviceId = "5";
    // Without a device id the ids on the maps are cleared, but the primary output device keeps its
    // value.
    c.autoSpreadStereoPairs(16, std::nullopt);
    for (const auto& m : c.busMaps)
        EXPECT_FALSE(m.deviceId);
    EXPECT_EQ(c.primaryOutputDeviceId, "5");
}

TEST(AudioIoConfig, ChannelsLabelIsOneBased) {
    EXPECT_EQ(mapOf(AudioBusId::aux1, {0, 1}).channelsLabel(), "1+2");
    EXPECT_EQ(mapOf(AudioBusId::aux1, {1, 1}).channelsLabel(), "2+2");
    EXPECT_EQ(mapOf(AudioBusId::aux1, {5}).channelsLabel(), "6");
    EXPECT_EQ(mapOf(AudioBusId::aux1, {}).channelsLabel(), "\u2014");
    // The largest channel number plus one no longer fits a signed 64-bit integer, so the label has
    // to be formed without overflowing.
    EXPECT_EQ(mapOf(AudioBusId::aux1, {INT64_MAX}).channelsLabel(), "9223372036854775808");
}

TEST(AudioIoConfig, JsonIsStrictAndRoundTrips) {
    AudioIoConfig c;
    c.primaryOutputDeviceUID = "alsa_output.pci";
    c.busMaps[2].deviceId = "12";
    c.busMaps[2].inputChannels = {0, 3};
    auto j = encodeJson(c);
    ASSERT_TRUE(j);
    // Unset optional ids are left out of the object, both at the top level and inside a map.
    EXPECT_FALSE(j->contains("primaryOutputDeviceId"));
    EXPECT_FALSE((*j)["busMaps"][0].contains("deviceId"));
    EXPECT_EQ(decodeJson<AudioIoConfig>(*j).value, c);

    // These keys are required on reading, although a new configuration has defaults for them; a
    // missing one is an error and isn't filled in.
    for (const char* key :
         {"preferredDriver", "sampleRate", "bufferSamples", "exclusiveMode", "busMaps", "useAllDeviceChannels"}) {
        Json broken = *j;
        broken.erase(key);
        EXPECT_EQ(decodeJson<AudioIoConfig>(broken).error, std::string(key) + ": required key is missing");
    }
    // Null in an optional key reads as unset, so the result equals the original, where both ids
    // were unset.
    Json nullDevice = *j;
    nullDevice["primaryInputDeviceId"] = nullptr;
    nullDevice["busMaps"][1]["deviceUID"] = nullptr;
    EXPECT_EQ(decodeJson<AudioIoConfig>(nullDevice).value, c);

    Json badMap = *j;
    badMap["busMaps"][3].erase("inputChannels");
    // The path carries the index of the damaged map, which tells a reader of the error which of
    // the eight to look at.
    EXPECT_EQ(decodeJson<AudioIoConfig>(badMap).error, "busMaps[3].inputChannels: required key is missing");
    Json badDriver = *j;
    badDriver["preferredDriver"] = "asio";
    EXPECT_FALSE(decodeJson<AudioIoConfig>(badDriver));
}

TEST(AudioPatchPreset, DateFollowsTheWriterAndLosesFractionsInShowDocuments) {
    AudioPatchPreset p;
    p.name = "Arena";
    p.buses = {AudioBusChannel::defaultFor(AudioBusId::monitor)};
    // The quarter second shows which of the two writers keeps fractions.
    p.createdAt = Date{1700000000.25};

    auto compact = encodeCompact(p);
    ASSERT_TRUE(compact);
    // The compact text holds the date as a number and keeps the fraction, but the reader must be
    // told so. With the default style the same text is refused, as the next check shows.
    EXPECT_EQ(decodeText<AudioPatchPreset>(*compact.text, DateStyle::referenceSeconds).value, p);
    EXPECT_EQ(decodeText<AudioPatchPreset>(*compact.text).error,
              "createdAt: expected an ISO-8601 date text, found a number");

    auto pretty = encodePretty(p);
    ASSERT_TRUE(pretty);
    EXPECT_NE(pretty.text->find("\"createdAt\": \"2023-11-14T22:13:20Z\""), std::string::npos) << *pretty.text;
    auto back = decodeText<AudioPatchPreset>(*pretty.text);
    ASSERT_TRUE(back);
    EXPECT_NE(*back.value, p);
    // The pretty form writes whole seconds as ISO-8601 text, so 1700000000.25 comes back as
    // 1700000000 and the preset no longer equals the one written.
    EXPECT_EQ(back.value->createdAt, Date{1700000000});

    Json missing = *encodeJson(p);
    missing.erase("buses");
    EXPECT_EQ(decodeJson<AudioPatchPreset>(missing).error, "buses: required key is missing");
}
