/*
 * Checks how show options are written, read, repaired and stored. Decoding is strict: it reports
 * the first problem by key and changes nothing it reads, so filling in buses is a separate step
 * that a caller asks for. The bus tests follow lookup, replacement and gain when entries are
 * absent, doubled or hold odd values. The last test goes through a settings store kept in memory,
 * where a failed write must leave the stored bytes as they were.
 */
#include "model/ShowOptions.h"
#include "model/json/JsonCodec.h"
#include "platform/settings/SettingsStore.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {
// Google Test's fatal assertions need a function that returns void, so a failure here is only
// recorded and an empty Json is handed on.
Json defaultJson() {
    auto j = encodeJson(ShowOptions{});
    EXPECT_TRUE(j);
    return j.value_or(Json{});
}

std::vector<AudioBusId> idsOf(const std::vector<AudioBusChannel>& buses) {
    std::vector<AudioBusId> out;
    for (const auto& b : buses)
        out.push_back(b.id);
    return out;
}
} // namespace

TEST(ShowOptions, DefaultsWriteSixtyThreeKeys) {
    const Json j = defaultJson();
    EXPECT_EQ(j.size(), 63u);
    // An optional that is not set leaves no key behind, not even a null.
    EXPECT_FALSE(j.contains("dsmExtras"));
    EXPECT_FALSE(j.contains("activePatchPresetId"));
    EXPECT_EQ(j["stacksToBoardSpillMode"], "lightSelectAndNow");
    EXPECT_EQ(j["defaultCueBus"], "auto");
    EXPECT_EQ(j["dsmTemplate"], "default");
    EXPECT_EQ(j["dsmTitle"], "DOWNSTAGE");
    // In single precision 0.35 is slightly off, and widened to a double it would print as
    // 0.3499999940395355. The dump shows that the short form is written.
    EXPECT_EQ(j["monitorDimAmount"].dump(), "0.35");
    EXPECT_EQ(j["io"]["preferredDriver"], "coreAudio");
    EXPECT_EQ(j["buses"].size(), 8u);
    // The default order puts DSM at index 6 and, as the gain test relies on, aux1 at index 2.
    EXPECT_EQ(j["buses"][6]["name"], "DSM");
    // Compares an optional with a plain value, so a failed decode, which holds none, also fails
    // the check.
    EXPECT_EQ(decodeJson<ShowOptions>(j).value, ShowOptions{});
}

TEST(ShowOptions, EveryKeyButTwoIsRequired) {
    const Json full = defaultJson();
    // Each default key is tried twice, once removed and once null, always on a fresh copy so that
    // one change never hides another.
    for (auto it = full.begin(); it != full.end(); ++it) {
        Json missing = full;
        missing.erase(it.key());
        EXPECT_EQ(decodeJson<ShowOptions>(missing).error, it.key() + ": required key is missing");
        Json null = full;
        null[it.key()] = nullptr;
        EXPECT_FALSE(decodeJson<ShowOptions>(null)) << it.key();
    }
    Json extra = full;
    // Unknown keys are ignored, so a file with additional settings still opens.
    extra["somethingNewer"] = {1, 2};
    EXPECT_TRUE(decodeJson<ShowOptions>(extra));

    // The two optional keys accept null, yet a value that is present must still be valid. A
    // fraction is refused for an integer and not rounded, and enums take known names only, while
    // dsmTemplate is free text.
    const struct {
        const char* key;
        Json value;
        const char* error; // empty: decodes
    } cases[] = {
        {"dsmExtras", nullptr, ""},
        {"activePatchPresetId", nullptr, ""},
        {"activePatchPresetId", "not-a-uuid", "activePatchPresetId: not a UUID: \"not-a-uuid\""},
        {"stacksToBoardSpillMode", "mirror", "stacksToBoardSpillMode: unknown value \"mirror\""},
        {"gameClockStyle", "seconds", "gameClockStyle: unknown value \"seconds\""},
        {"dsmExtras", Json::parse(R"({"clockScale":"huge"})"), "dsmExtras.clockScale: unknown value \"huge\""},
        {"buses", Json::parse(R"([{"id":"aux9"}])"), "buses[0].id: unknown value \"aux9\""},
        {"dsmScreenIndex", 1.5, "dsmScreenIndex: expected an integer, found 1.5"},
        {"dsmTemplate", "Anything At All", ""},
    };
    for (const auto& c : cases) {
        Json j = full;
        j[c.key] = c.value;
        // Comparing the error is enough for both outcomes, because a successful decode leaves it
        // empty.
        EXPECT_EQ(decodeJson<ShowOptions>(j).error, c.error) << c.key;
    }
}

TEST(ShowOptions, RoundTripsEveryFieldAndKeepsWhatItReads) {
    ShowOptions o;
    o.stacksToBoardSpillMode = StacksToBoardSpillMode::fullMirror;
    o.sportProfile = SportProfile::hockey;
    o.gameClockDurationSec = 1200.5;
    o.dsmExtras = DsmStageExtras{};
    o.dsmExtras->clockPoints = 84;
    o.dsmTemplate = "Walkup";
    // The same bus twice and none of the others: a list that ensureBuses would extend but that
    // decoding must hand back as stored.
    o.buses = {AudioBusChannel::defaultFor(AudioBusId::scoreboard),
               AudioBusChannel::defaultFor(AudioBusId::scoreboard)};
    o.io.busMaps.clear();
    o.patchPresets = {AudioPatchPreset{.name = "Arena", .createdAt = Date{1700000000}}};
    o.activePatchPresetId = o.patchPresets[0].id;
    o.defaultCueBus = CueOutputBus::aux2;
    // 0.1 has no exact binary form, so equality below needs the written digits to lead back to the
    // same float.
    o.monitorDimAmount = 0.1f;
    o.patchSafeOutChannels = {0, 1, 7};
    o.scoreboardHomeScore = -3;
    auto text = encodePretty(o);
    ASSERT_TRUE(text) << text.error;
    auto back = decodeText<ShowOptions>(*text.text);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, o); // nothing repaired or clamped on the way
    EXPECT_EQ(back.value->buses.size(), 2u);
    EXPECT_TRUE(back.value->io.busMaps.empty());
}

TEST(ShowOptions, EnsureBusesFillsInMissingBusesInOrder) {
    ShowOptions o;
    o.buses.clear();
    o.ensureBuses();
    EXPECT_EQ(o.buses, ShowOptions::defaultBuses());

    AudioBusChannel board = AudioBusChannel::defaultFor(AudioBusId::scoreboard);
    board.name = "Jumbotron";
    board.volume = 0.5f;
    // The existing entry keeps its place, name and volume. The seven others are appended in
    // default order, so the list does not return to the default arrangement.
    o.buses = {board};
    o.ensureBuses();
    EXPECT_EQ(o.buses[0], board);
    EXPECT_EQ(idsOf(o.buses),
              (std::vector{AudioBusId::scoreboard, AudioBusId::broadcast, AudioBusId::monitor, AudioBusId::aux1,
                           AudioBusId::aux2, AudioBusId::aux3, AudioBusId::aux4, AudioBusId::dsm}));
}

TEST(ShowOptions, BusAndSetBusUseTheFirstEntry) {
    ShowOptions o;
    o.buses.clear();
    // Asking for a bus that has no entry gives its default channel without adding it to the list.
    const AudioBusChannel aux3 = o.bus(AudioBusId::aux3);
    EXPECT_EQ(aux3, (AudioBusChannel{AudioBusId::aux3, "Aux 3", 1.0f, false, true, std::nullopt}));
    EXPECT_TRUE(o.buses.empty());

    AudioBusChannel first = AudioBusChannel::defaultFor(AudioBusId::monitor);
    first.name = "Wedges";
    AudioBusChannel second = first;
    second.name = "IEM";
    o.buses = {first, second};
    EXPECT_EQ(o.bus(AudioBusId::monitor).name, "Wedges");
    AudioBusChannel edited = first;
    edited.volume = 0.25f;
    o.setBus(edited);
    // Setting a bus also fills in the ones that are absent: two monitor entries plus the seven
    // other buses make nine. The second monitor entry is neither merged nor removed.
    ASSERT_EQ(o.buses.size(), 9u);
    EXPECT_EQ(o.buses[0], edited);
    EXPECT_EQ(o.buses[1], second);
}

TEST(ShowOptions, SetBusKeepsNonFiniteVolumesOut) {
    ShowOptions o;
    AudioBusChannel c = o.bus(AudioBusId::aux1);
    c.volume = 0.4f;
    o.setBus(c);
    // A volume that is not finite is dropped in favour of the stored 0.4. Were it kept, the
    // options could no longer be encoded, as the last check of this test would show.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        c.volume = bad;
        c.muted = true;
        o.setBus(c);
        EXPECT_EQ(o.bus(AudioBusId::aux1).volume, 0.4f);
        EXPECT_TRUE(o.bus(AudioBusId::aux1).muted); // the rest of the channel is taken
    }
    EXPECT_TRUE(encodeJson(o));
}

TEST(ShowOptions, EffectiveBusGain) {
    // Volume and master are each held between 0 and 1 before they are multiplied: 1.5 with a
    // master of 0.5 gives 0.5, not 0.75. Muted, disabled or NaN gives silence.
    const struct {
        float volume;
        bool muted, enabled;
        float master, gain;
    } cases[] = {
        {0.8f, true, true, 1, 0},         {1, false, false, 1, 0},  {1.5f, false, true, 0.5f, 0.5f},
        {0.8f, false, true, 2, 0.8f},     {1, false, true, -1, 0},  {-0.2f, false, true, 1, 0},
        {0.5f, false, true, 0.5f, 0.25f}, {NAN, false, true, 1, 0}, {1, false, true, NAN, 0},
    };
    for (const auto& c : cases) {
        ShowOptions o;
        o.buses[2].volume = c.volume;
        o.buses[2].muted = c.muted;
        o.buses[2].enabled = c.enabled;
        EXPECT_FLOAT_EQ(o.effectiveBusGain(AudioBusId::aux1, c.master), c.gain) << c.volume << " " << c.master;
    }
    ShowOptions none;
    none.buses.clear();
    // With no entry for the bus, the master level comes through unchanged.
    EXPECT_EQ(none.effectiveBusGain(AudioBusId::dsm, 0.5f), 0.5f);
}

TEST(ShowOptions, StoredCopyReportsEncodingFailuresAndWritesNothing) {
    auto store = makeMemorySettingsStore();
    EXPECT_FALSE(readStoredShowOptions(*store));

    ShowOptions o;
    o.scoreboardHomeName = "LIONS";
    o.patchPresets = {AudioPatchPreset{.name = "A", .createdAt = Date{1700000000.5}}};
    std::string error;
    ASSERT_TRUE(writeStoredShowOptions(*store, o, &error)) << error;
    const auto bytes = store->dataValue(ShowOptions::settingsKey);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find('\n'), std::string::npos);
    // The date is given in seconds since 1970; 1700000000.5 less 978307200 is 721692800.5. The
    // half second is kept in this form.
    EXPECT_NE(bytes->find("\"createdAt\":721692800.5"), std::string::npos); // seconds since 2001
    EXPECT_EQ(readStoredShowOptions(*store), o);

    ShowOptions broken = o;
    // Encoding has to finish before the store is touched, so the earlier bytes survive a value
    // that cannot be written.
    broken.dsmOverlayOpacity = NAN;
    EXPECT_FALSE(writeStoredShowOptions(*store, broken, &error));
    EXPECT_EQ(error, "dsmOverlayOpacity: cannot write a non-finite number");
    EXPECT_EQ(store->dataValue(ShowOptions::settingsKey), bytes);

    // Text stored under the key is not data and reads as nothing. So does "{}", which lacks the
    // required keys and is not filled up with defaults.
    store->setString(ShowOptions::settingsKey, "not data");
    EXPECT_FALSE(readStoredShowOptions(*store));
    store->setData(ShowOptions::settingsKey, "{}");
    EXPECT_FALSE(readStoredShowOptions(*store));
    EXPECT_EQ(store->dataValue(ShowOptions::settingsKey), "{}"); // reading never writes back
}
