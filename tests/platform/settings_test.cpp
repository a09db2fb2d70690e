#include "platform/settings/JsonFileSettingsStore.h"
#include "support/TestFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qv;

namespace {
using test::TempFolder;

void exerciseTypedStore(SettingsStore& s) {
    s.setBool("qv.a.bool", true);
    s.setInt("qv.a.int", -42);
    s.setDouble("qv.a.double", 0.35);
    s.setString("qv.a.string", "Board A");
    s.setData("qv.a.data", std::string("{\"x\":1}\0\xff", 9));
    EXPECT_EQ(s.boolValue("qv.a.bool"), true);
    EXPECT_EQ(s.intValue("qv.a.int"), -42);
    EXPECT_EQ(s.doubleValue("qv.a.double"), 0.35);
    EXPECT_EQ(s.doubleValue("qv.a.int"), -42.0); // integers widen
    EXPECT_EQ(s.stringValue("qv.a.string"), "Board A");
    EXPECT_EQ(s.dataValue("qv.a.data"), std::string("{\"x\":1}\0\xff", 9));
    // A value of another type reads as nothing.
    EXPECT_FALSE(s.boolValue("qv.a.int"));
    EXPECT_FALSE(s.stringValue("qv.a.data"));
    EXPECT_FALSE(s.intValue("qv.missing"));
    s.remove("qv.a.bool");
    EXPECT_FALSE(s.boolValue("qv.a.bool"));
}
} // namespace

TEST(SettingsStore, MemoryStoreKeepsTypes) {
    auto s = makeMemorySettingsStore();
    exerciseTypedStore(*s);
}

TEST(SettingsStore, FileStorePersistsTypedValuesAcrossReopen) {
    TempFolder dir;
    const auto path = dir / "settings.json";
    {
        JsonFileSettingsStore s(path);
        exerciseTypedStore(s);
        s.setDouble("qv.a.nan", std::nan(""));
        EXPECT_TRUE(s.lastError().empty());
    }
    JsonFileSettingsStore again(path);
    EXPECT_EQ(again.intValue("qv.a.int"), -42);
    EXPECT_EQ(again.doubleValue("qv.a.double"), 0.35);
    EXPECT_EQ(again.stringValue("qv.a.string"), "Board A");
    EXPECT_EQ(again.dataValue("qv.a.data"), std::string("{\"x\":1}\0\xff", 9));
    EXPECT_TRUE(std::isnan(*again.doubleValue("qv.a.nan")));
    EXPECT_FALSE(again.boolValue("qv.a.bool"));
}

TEST(SettingsStore, DamagedFileIsKeptAsideNotOverwritten) {
    TempFolder dir;
    const auto path = dir / "settings.json";
    { std::ofstream(path) << "{ not json"; }
    JsonFileSettingsStore s(path);
    EXPECT_TRUE(s.keys().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.json.damaged"));
    s.setInt("qv.x", 1);
    JsonFileSettingsStore again(path);
    EXPECT_EQ(again.intValue("qv.x"), 1);
}

TEST(SettingsStore, AFileOfNestedBracketsIsKeptAsideAtOnce) {
    TempFolder dir;
    const auto path = dir / "settings.json";
    { std::ofstream(path) << std::string(std::size_t(8) << 20, '['); }
    JsonFileSettingsStore s(path);
    EXPECT_TRUE(s.keys().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.json.damaged"));
}

TEST(SettingsStore, StandardStoreIsReplaceable) {
    auto mem = makeMemorySettingsStore();
    SettingsStore::installStandard(mem);
    SettingsStore::standard().setString("qv.k", "v");
    EXPECT_EQ(mem->stringValue("qv.k"), "v");
    SettingsStore::installStandard(nullptr);
    EXPECT_FALSE(SettingsStore::standard().stringValue("qv.k"));
}
