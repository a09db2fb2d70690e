/*
 * Checks typed settings keys from the caller's side down to the stored value. A key carries its
 * name, default and limits; Settings applies them on both set and get, writes through to a store
 * and signals a change when the stored value really differs. Tests reach past Settings into the
 * store to plant values that set would never let through. Most run on a memory store of their own,
 * one uses a JSON file to check the stored format, and the last swaps the store shared by the
 * whole process.
 */
#include "platform/core/AtomicFile.h"
#include "platform/settings/JsonFileSettingsStore.h"
#include "platform/settings/Settings.h"
#include "support/TestFiles.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

using namespace qv;

namespace {
using test::TempFolder;

// After the name come the default, the lowest and the highest value.
const DoubleKey kBpm{"qv.quantizeBPM", 120.0, 40.0, 300.0};
const IntKey kMinutes{"qv.recovery.intervalMinutes", 2, 1, 60};
// The trailing true makes the key positive-only: a stored 0 gives the default 170, while 50 is a
// real value and is raised to 96.
const DoubleKey kHeight{"qv.ui.board.heroH", 170.0, 96.0, 400.0, true};
const BoolKey kMulti{"qv.multiPlay", true};
const StringKey kGrid{"qv.quantizeGrid", "beat"};
const DataKey kChrome{"qv.ui.viewChrome.v1", SettingsData{"{}"}};

// Collects changed keys in signal order. The connection has no context object and its lambda holds
// this, so a Recorder must stay where it was built, and no setting may change after it is gone.
struct Recorder {
    std::vector<QString> keys;
    explicit Recorder(Settings& s) {
        QObject::connect(&s, &Settings::changed, [this](const QString& k) { keys.push_back(k); });
    }
};

TEST(SettingsService, DefaultsAndClampsOfEachType) {
    Settings s(makeMemorySettingsStore());
    EXPECT_EQ(s.get(kBpm), 120.0);
    EXPECT_EQ(s.get(kMulti), true);
    EXPECT_EQ(s.get(kGrid), "beat");
    EXPECT_EQ(s.get(kChrome), SettingsData{"{}"});
    // The reads above returned defaults without storing them.
    EXPECT_FALSE(s.contains(kBpm));

    struct Case {
        double written, read;
    };
    // NaN compares false with everything, so it needs a defined result: the lower limit, 40.
    // Infinity clamps like any number that is too large.
    for (const Case c : {Case{500, 300}, Case{10, 40}, Case{90, 90}, Case{std::nan(""), 40},
                         Case{std::numeric_limits<double>::infinity(), 300}}) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(s.set(kBpm, c.written), c.read);
        EXPECT_EQ(s.get(kBpm), c.read);
        EXPECT_EQ(s.store().doubleValue(kBpm.name), c.read) << "the clamped value is what is stored";
    }
    // A value stored out of range (an older or hand-edited file) reads clamped; another type reads as
    // the default; an integer widens for a double key.
    s.store().setDouble(kBpm.name, 1000);
    // Writing through the store skips the clamp in set, so this shows that get clamps too.
    EXPECT_EQ(s.get(kBpm), 300);
    s.store().setString(kBpm.name, "fast");
    EXPECT_EQ(s.get(kBpm), 120);
    s.store().setInt(kBpm.name, 128);
    EXPECT_EQ(s.get(kBpm), 128);
    s.store().setInt(kMinutes.name, 0);
    // Without the positive-only mark a stored 0 is an ordinary value below the range, so it
    // becomes 1 and not the default 2.
    EXPECT_EQ(s.get(kMinutes), 1);
    // Not greater than 0 counts as absent for a positive-only key.
    s.store().setDouble(kHeight.name, 0);
    EXPECT_EQ(s.get(kHeight), 170);
    s.store().setDouble(kHeight.name, 50);
    EXPECT_EQ(s.get(kHeight), 96);
}

TEST(SettingsService, OneSignalPerRealChangeAndPerKeySubscription) {
    Settings s(makeMemorySettingsStore());
    Recorder all(s);
    QObject context;
    std::vector<double> bpms;
    s.subscribe(kBpm, &context, [&bpms](double v) { bpms.push_back(v); });

    s.set(kBpm, 128.0);
    s.set(kBpm, 128.0);  // equal: no write, no signal
    s.set(kBpm, 999.0);  // clamped to 300
    s.set(kBpm, 300.0);  // equal to the clamped value
    s.set(kBpm, 1000.0); // clamps to the same 300
    s.set(kMulti, true); // the default, but not stored yet: a change
    s.set(kMulti, true);
    s.set(kGrid, std::string("bar"));
    s.set(kChrome, SettingsData{"{\"a\":1}"});
    s.set(kChrome, SettingsData{"{\"a\":1}"});
    s.reset(kGrid);
    s.reset(kGrid); // already absent

    // 999 is stored as 300, so the later 300 and 1000 equal what is already there and stay silent.
    EXPECT_EQ(bpms, (std::vector<double>{128, 300}));
    // Signals for all keys in order; the second grid entry comes from the first reset, which
    // removed a stored value.
    EXPECT_EQ(all.keys, (std::vector<QString>{"qv.quantizeBPM", "qv.quantizeBPM", "qv.multiPlay", "qv.quantizeGrid",
                                              "qv.ui.viewChrome.v1", "qv.quantizeGrid"}));
    EXPECT_EQ(s.get(kGrid), "beat");

    // A subscription ends with its context.
    {
        QObject shortLived;
        int calls = 0;
        s.subscribe(kMinutes, &shortLived, [&calls](std::int64_t) { ++calls; });
        s.set(kMinutes, std::int64_t{5});
        EXPECT_EQ(calls, 1);
    }
    // The lambda refers to calls, which is gone by now, so a subscription that outlived its
    // context would write to a dead variable.
    s.set(kMinutes, std::int64_t{6});
}

TEST(SettingsService, AFileWithEveryTypeReadsAndWritesBackTheSame) {
    TempFolder dir;
    const auto path = dir / "settings.json";
    // The explicit length keeps the zero byte and the byte after it: 7 characters of JSON plus 2
    // make 9. In the file they appear as 12 characters of base64.
    const std::string bytes("{\"x\":1}\0\xff", 9);
    // Today's format, written by hand with one entry of each type.
    const nlohmann::json original = {{"format", "quorvales-settings"},
                                     {"version", 1},
                                     {"values",
                                      {{"qv.multiPlay", {{"type", "bool"}, {"value", false}}},
                                       {"qv.recovery.intervalMinutes", {{"type", "int"}, {"value", 7}}},
                                       {"qv.quantizeBPM", {{"type", "double"}, {"value", 0.35}}},
                                       {"qv.quantizeGrid", {{"type", "string"}, {"value", "bar \u00b7 \u2192"}}},
                                       {"qv.ui.viewChrome.v1", {{"type", "data"}, {"value", "eyJ4IjoxfQD/"}}}}}};
    { std::ofstream(path) << original.dump(); }

    // Same name as kBpm but limited to 0 to 1, because kBpm would raise 0.35 to 40 and hide
    // whether the fraction survived.
    const DoubleKey fraction{"qv.quantizeBPM", 1.0, 0.0, 1.0};
    {
        // Scoped so that Settings is destroyed before the file is read back.
        Settings s(std::make_shared<JsonFileSettingsStore>(path));
        EXPECT_EQ(s.get(kMulti), false);
        EXPECT_EQ(s.get(kMinutes), 7);
        EXPECT_EQ(s.get(fraction), 0.35);
        EXPECT_EQ(s.get(kGrid), "bar \u00b7 \u2192");
        EXPECT_EQ(s.get(kChrome).bytes, bytes);
        // Rewriting every value as read changes nothing; one real write rewrites the file.
        Recorder all(s);
        s.set(kMulti, false);
        s.set(kMinutes, std::int64_t{7});
        s.set(fraction, 0.35);
        s.set(kGrid, std::string("bar \u00b7 \u2192"));
        s.set(kChrome, SettingsData{bytes});
        EXPECT_TRUE(all.keys.empty());
        // Two real changes that end at the starting value, so the file is written again and must
        // still hold the original content.
        s.set(kMulti, true);
        s.set(kMulti, false);
    }
    std::string text;
    ASSERT_TRUE(readWholeFile(path, text));
    // Compares parsed values, so spacing and key order in the file do not matter.
    EXPECT_EQ(nlohmann::json::parse(text), original);

    Settings again(std::make_shared<JsonFileSettingsStore>(path));
    EXPECT_EQ(again.get(kChrome).bytes, bytes);
    EXPECT_EQ(again.get(fraction), 0.35);
}

TEST(SettingsService, TheStandardServiceFollowsTheInstalledStore) {
    auto first = makeMemorySettingsStore();
    SettingsStore::installStandard(first);
    Settings::standard().set(kMinutes, std::int64_t{9});
    EXPECT_EQ(first->intValue(kMinutes.name), 9);
    SettingsStore::installStandard(makeMemorySettingsStore());
    // The new store is empty, so the default 2 shows that the 9 stayed behind in the first store.
    EXPECT_EQ(Settings::standard().get(kMinutes), 2);
    // The installed store is process-wide, so the test does not leave its own in place for later
    // ones.
    SettingsStore::installStandard(nullptr);
}

} // namespace
