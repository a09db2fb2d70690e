/*
 * Checks the typed settings stores, one in memory and one kept in a JSON file, through the
 * interface they share. One helper runs the same set, read and remove sequence on both. The file
 * tests then open a second store on the same path, so what they read must have come from disk and
 * not from the first object. The damage tests put their bad entry in place before a store is
 * constructed, because the load, its notice and the move aside all happen there. The last test
 * swaps the process-wide standard store and takes its own out again.
 */
#include "platform/core/AtomicFile.h"
#include "platform/settings/JsonFileSettingsStore.h"
#include "support/Fifo.h"
#include "support/TestFiles.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

using namespace qv;

namespace {
using test::TempFolder;

// Takes any store and leaves the int, double, string and data keys set and the bool key removed.
// The reopen test reads back exactly that state, so a change here has to be matched there.
void exerciseTypedStore(SettingsStore& s) {
    s.setBool("qv.a.bool", true);
    s.setInt("qv.a.int", -42);
    s.setDouble("qv.a.double", 0.35);
    s.setString("qv.a.string", "Board A");
    // The length is given because the bytes hold a NUL: seven characters of text, the NUL and 0xff
    // make 9, and without it the string would end after 7. 0xff is never valid UTF-8, so a JSON
    // file cannot hold these bytes as plain text.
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
    // Tests that there is no value at all; a stored false would still count as a value and fail
    // here.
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
        // JSON has no number for NaN, so the file store must write it in some other form and still
        // read it back as a double.
        s.setDouble("qv.a.nan", std::nan(""));
        EXPECT_TRUE(s.lastError().empty());
    }
    JsonFileSettingsStore again(path);
    EXPECT_EQ(again.intValue("qv.a.int"), -42);
    EXPECT_EQ(again.doubleValue("qv.a.double"), 0.35);
    EXPECT_EQ(again.stringValue("qv.a.string"), "Board A");
    EXPECT_EQ(again.dataValue("qv.a.data"), std::string("{\"x\":1}\0\xff", 9));
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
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
    // A damaged start must not block later writes: this one has to leave a settings.json that the
    // next store can load.
    s.setInt("qv.x", 1);
    JsonFileSettingsStore again(path);
    EXPECT_EQ(again.intValue("qv.x"), 1);
}

// The file is 8,388,608 opening brackets with none closed. A parser that goes one call deeper for
// each bracket could run out of stack here, instead of reporting an error.
TEST(SettingsStore, AFileOfNestedBracketsIsKeptAsideAtOnce) {
    TempFolder dir;
    const auto path = dir / "settings.json";
    { std::ofstream(path) << std::string(std::size_t(8) << 20, '['); }
    JsonFileSettingsStore s(path);
    EXPECT_TRUE(s.keys().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.json.damaged"));
}

// Whatever stands where the settings file belongs and cannot be read as settings, the store starts from
// defaults, says so, and keeps the old entry aside under a name no earlier copy has, readable by its owner;
// later writes never touch the copies.
TEST(SettingsStore, EveryDamagedOrUnreadableFileIsKeptAsideUnderItsOwnNameAndTheResetIsTold) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make; // none: a pipe, which a read would wait on for ever
        std::optional<std::string> bytes;          // what the kept copy holds, for a file
        const char* notice;
    };
    // Returns a maker for a file with the given bytes. Both arguments are captured by value
    // because the maker runs long after this call. Permissions are set last: with none at all, the
    // file could not be opened for writing by an ordinary user.
    const auto text = [](const std::string& bytes, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        return [bytes, perms](const fs::path& p) {
            std::ofstream(p) << bytes;
            fs::permissions(p, perms);
        };
    };
    const std::vector<Case> cases{
        {"not JSON", text("{ not json"), "{ not json", "settings.json is damaged"},
        {"JSON but not settings", text("[1, 2, 3]"), "[1, 2, 3]", "settings.json is damaged"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, {}, "settings.json is not a file"},
        {"a pipe", {}, {}, "settings.json is not a file"},
        // Refused by its size, unread: a sparse file of 300 MB.
        {"huge",
         [](const fs::path& p) { test::writeSparseFile(p, std::uintmax_t(300) << 20); },
         {},
         "settings.json is 300.0 MB, more than the 256.0 MB a document may have"},
        // Root reads it all the same and finds it damaged; anyone else cannot open it.
        {"damaged, without permissions", text("{ not json", fs::perms::none), "{ not json",
         ::geteuid() == 0 ? "settings.json is damaged" : "settings.json cannot be read (Permission denied)"},
    };
    // All cases share one folder, so the copies pile up and each new one meets the names already
    // taken.
    TempFolder dir;
    const auto path = dir / "settings.json";
    // The name expected for case i, which holds only while each case leaves exactly one copy: 0
    // gives settings.json.damaged, 1 gives settings.json.damaged-2, 5 gives
    // settings.json.damaged-6.
    const auto asideName = [](std::size_t i) {
        return "settings.json.damaged" + (i == 0 ? std::string() : "-" + std::to_string(i + 1));
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        std::unique_ptr<JsonFileSettingsStore> s;
        if (c.make) {
            c.make(path);
            s = std::make_unique<JsonFileSettingsStore>(path);
        } else {
            test::Fifo fifo(path);
            ASSERT_TRUE(fifo.made());
            EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { s = std::make_unique<JsonFileSettingsStore>(path); }));
        }
        EXPECT_TRUE(s->keys().empty());
        EXPECT_EQ(s->loadNotice(), "Settings reset to defaults: " + std::string(c.notice) +
                                       " · the old file is kept as " + asideName(i));
        const auto aside = dir / asideName(i);
        // Looks at the entry itself without opening it, so the check works for a pipe and a folder
        // too.
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        if (c.bytes) {
            // The case written without permissions needs this: its copy must have gained read
            // permission for the owner, or the read below would fail for anyone but root.
            EXPECT_NE(fs::status(aside).permissions() & fs::perms::owner_read, fs::perms::none);
            std::string kept;
            EXPECT_TRUE(readWholeFile(aside, kept));
            EXPECT_EQ(kept, *c.bytes);
        }
        // The value differs in each round, so a value left from an earlier one cannot pass.
        s->setInt("qv.x", std::int64_t(i));
        JsonFileSettingsStore again(path);
        EXPECT_EQ(again.intValue("qv.x"), std::int64_t(i));
        EXPECT_FALSE(again.loadNotice());
        // Frees the path for the next case, which may need to make a folder or a pipe under the
        // same name.
        fs::remove(path);
    }
    // Every copy is still there, each under its own name.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / asideName(i)))) << asideName(i);
}

// Entries this version does not know (a newer type, a hand edit) are neither read nor lost: every write
// carries them as they were, until the program sets or removes that key itself.
TEST(SettingsStore, EntriesOfAnUnknownTypeAreKeptAsTheyWere) {
    TempFolder dir;
    const auto path = dir / "settings.json";
    const std::string future = R"({"type":"colour","value":[255,128,0]})";
    {
        // One readable entry and three that are not: an unknown type, a bare number where an
        // object belongs, and an int whose value is a string.
        std::ofstream(path) << R"({"format":"quorvales-settings","version":1,"values":{)"
                            << R"("qv.known":{"type":"int","value":7},)"
                            << R"("qv.future":)" << future << ","
                            << R"("qv.odd":5,)"
                            << R"("qv.later":{"type":"int","value":"seven"}}})";
    }
    JsonFileSettingsStore s(path);
    // Unknown entries are not damage, so the file loads without a reset.
    EXPECT_FALSE(s.loadNotice());
    EXPECT_EQ(s.intValue("qv.known"), 7);
    EXPECT_FALSE(s.value("qv.future"));
    s.setInt("qv.known", 8);
    s.setString("qv.later", "now a string");

    std::string text;
    ASSERT_TRUE(readWholeFile(path, text));
    // The file is parsed directly because the store does not report the entries it could not read.
    // Comparing parsed values also ignores spacing and key order.
    const auto written = nlohmann::json::parse(text);
    const auto& values = written.at("values");
    EXPECT_EQ(values.at("qv.future"), nlohmann::json::parse(future));
    EXPECT_EQ(values.at("qv.odd"), 5);
    EXPECT_EQ(values.at("qv.known").at("value"), 8);
    EXPECT_EQ(values.at("qv.later").at("value"), "now a string");

    JsonFileSettingsStore again(path);
    EXPECT_EQ(again.intValue("qv.known"), 8);
    // The key reads as absent, yet removing it must still drop the carried entry; the write after
    // it shows that it does not come back.
    again.remove("qv.future");
    again.setInt("qv.known", 9);
    ASSERT_TRUE(readWholeFile(path, text));
    EXPECT_FALSE(nlohmann::json::parse(text).at("values").contains("qv.future"));
    EXPECT_EQ(nlohmann::json::parse(text).at("values").at("qv.odd"), 5);
}

TEST(SettingsStore, StandardStoreIsReplaceable) {
    auto mem = makeMemorySettingsStore();
    SettingsStore::installStandard(mem);
    SettingsStore::standard().setString("qv.k", "v");
    EXPECT_EQ(mem->stringValue("qv.k"), "v");
    // With nullptr installed, standard() must still give a usable store, and one other than mem,
    // which holds qv.k.
    SettingsStore::installStandard(nullptr);
    EXPECT_FALSE(SettingsStore::standard().stringValue("qv.k"));
}
