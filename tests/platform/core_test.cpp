#include "platform/core/AtomicFile.h"
#include "platform/core/BoundedMap.h"
#include "platform/core/Date.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StalePartialFiles.h"
#include "platform/core/Uuid.h"
#include "support/AllocationCounter.h"
#include "support/TestFiles.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

TEST(Uuid, RandomIsVersion4UpperCaseAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid u = Uuid::random();
        const std::string s = u.string();
        ASSERT_EQ(s.size(), 36u);
        EXPECT_EQ(s[14], '4');
        EXPECT_TRUE(std::string("89AB").find(s[19]) != std::string::npos);
        for (char c : s)
            EXPECT_FALSE(c >= 'a' && c <= 'z');
        EXPECT_TRUE(seen.insert(u).second);
    }
}

TEST(Uuid, ParsesEitherCaseAndRejectsMalformedText) {
    const auto upper = Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    const auto lower = Uuid::parse("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(lower->string(), "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    for (const char* bad : {"", "3F2504E0-4F89-41D3-9A0C-0305E82C330", "3F2504E0-4F89-41D3-9A0C-0305E82C33011",
                            "3F2504E04F89-41D3-9A0C-0305E82C3301-", "3G2504E0-4F89-41D3-9A0C-0305E82C3301"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Date, Iso8601RoundTripsWholeSecondsAndReadsOffsets) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2001-01-01T00:00:00Z", Date::referenceEpochOffset},
        {"2024-02-29T23:59:59Z", 1709251199},
        {"1969-12-31T23:59:59Z", -1},
    };
    for (const auto& c : cases) {
        auto d = Date::parseIso8601(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_DOUBLE_EQ(d->secondsSince1970, c.seconds) << c.text;
        EXPECT_EQ(d->iso8601(), c.text);
    }
    EXPECT_DOUBLE_EQ(Date::parseIso8601("2024-02-29T23:59:59+01:00")->secondsSince1970, 1709251199 - 3600);
    EXPECT_EQ(Date{1709251199.75}.iso8601(), "2024-02-29T23:59:59Z");
    for (const char* bad : {"2024-02-29", "2024-13-01T00:00:00Z", "2024-02-29T23:59:59", "x024-02-29T23:59:59Z",
                            "2024-02-29T23:59:59Zjunk"})
        EXPECT_FALSE(Date::parseIso8601(bad)) << bad;
}

TEST(AtomicFile, ReplacesWholeFileAndCreatesFolders) {
    const test::TempFolder dir;
    const auto path = dir / "a" / "b.txt";
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    std::string text;
    ASSERT_TRUE(readWholeFile(path, text));
    EXPECT_EQ(text, "second");
    // No temporary files are left beside it.
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(path.parent_path()))
        ++n;
    EXPECT_EQ(n, 1);
    std::string err;
    EXPECT_FALSE(writeFileAtomically("/proc/qv-cannot-write/x", "x", &err));
    EXPECT_FALSE(err.empty());
    // A folder is not an empty file.
    text = "kept";
    EXPECT_FALSE(readWholeFile(path.parent_path(), text, &err));
    EXPECT_EQ(text, "kept");
}

// A file larger than a whole read may take is refused by the size of what was opened: nothing of it is
// allocated or read, and the reason names the size. Within the bound the file is read whole.
TEST(AtomicFile, AWholeReadRefusesAHugeFileByItsSizeBeforeAllocatingIt) {
    const test::TempFolder dir;
    const auto huge = test::writeSparseFile(dir / "show.quorvale", std::uintmax_t(300) << 20);
    std::string text = "kept", error;
    {
        test::CountAllocations counted;
        errno = 0;
        EXPECT_FALSE(readWholeFile(huge, text, &error));
        EXPECT_EQ(errno, EFBIG);
        EXPECT_LT(counted.bytes(), std::size_t(1) << 20) << counted.describe();
    }
    EXPECT_EQ(error, "show.quorvale is 300.0 MB, more than the 256.0 MB a document may have");
    EXPECT_EQ(text, "kept");

    const auto file = RegularFile::open(huge);
    ASSERT_TRUE(file);
    int code = 0;
    {
        test::CountAllocations counted;
        EXPECT_FALSE(file->readAll(text, &code));
        EXPECT_LT(counted.bytes(), std::size_t(1) << 20) << counted.describe();
    }
    EXPECT_EQ(code, EFBIG);

    const auto small = test::writeSparseFile(dir / "small.json", 1000, "{}");
    EXPECT_TRUE(readWholeFile(small, text, &error, 1000));
    EXPECT_EQ(text.size(), 1000u);
    EXPECT_TRUE(RegularFile::open(small)->readAll(text, &code, 1000));
    EXPECT_FALSE(readWholeFile(small, text, &error, 999));
    EXPECT_EQ(error, "small.json is 1000 bytes, more than the 999 bytes a document may have");
}

TEST(AtomicFile, ATemporaryNamesTheFileItWasWrittenFor) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {".Show.quorvale.a1B2c3", "Show.quorvale"},
        {".session.json.ZZZZZZ", "session.json"},
        {".Show.quorvale.a1B2c", std::nullopt}, // five, not six
        {"Show.quorvale.a1B2c3", std::nullopt}, // not hidden
        {".Show.quorvale.a1-2c3", std::nullopt},
        {"..a1B2c3", std::nullopt},
        {".notes.backup", "notes"}, // named alike: callers take only the targets they write
    };
    for (const auto& [name, target] : cases)
        EXPECT_EQ(atomicWriteTarget(name), target) << name;
}

TEST(TemporaryFiles, NamesTellTheirTargetAndNothingElseLooksLikeOne) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {".Show.quorvale.0123456789abcdef.part", "Show.quorvale"},
        {".take.wav.0123456789abcdef-2.part", "take.wav"}, // a numbered name
        {"..Mix.wav.0123456789abcdef.part.fedcba9876543210.part", ".Mix.wav.0123456789abcdef.part"},
        {"Show.quorvale.0123456789abcdef.part", std::nullopt},   // not hidden
        {".Show.quorvale.0123456789ABCDEF.part", std::nullopt},  // not ours: upper case
        {".Show.quorvale.0123456789abcde.part", std::nullopt},   // fifteen digits
        {".download.zip.part", std::nullopt},
        {".0123456789abcdef.part", std::nullopt},
    };
    for (const auto& [name, target] : cases) {
        EXPECT_EQ(isTemporaryName(name), target.has_value()) << name;
        EXPECT_EQ(temporaryTarget(name), target) << name;
    }
    const std::string fresh = temporaryNameFor("Walk In.wav");
    EXPECT_EQ(temporaryTarget(fresh), "Walk In.wav");
    EXPECT_NE(fresh, temporaryNameFor("Walk In.wav"));
}

// A sweep takes what nobody holds, whatever its age: a write a kill cut short (here a child process that
// ends without a word) goes at once, a write still running (held in this process) stays, and so does a held
// one of another process.
TEST(TemporaryFiles, ASweepTakesWhatNobodyHoldsAndLeavesRunningWritesAlone) {
    namespace fs = std::filesystem;
    test::TempFolder tmp;
    const fs::path dir = tmp.path();
    const auto madeByChild = [&](bool stay) {
        int pipes[2];
        EXPECT_EQ(::pipe(pipes), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            NewTemporary made = createTemporary(dir, "cut.wav");
            (void)!::write(pipes[1], "x", 1);
            if (stay) ::pause();
            ::_exit(made.fd >= 0 ? 0 : 1); // no destructor runs, as under a kill
        }
        char c;
        EXPECT_EQ(::read(pipes[0], &c, 1), 1);
        ::close(pipes[0]);
        ::close(pipes[1]);
        return child;
    };
    const pid_t gone = madeByChild(false);
    int status = 0;
    ::waitpid(gone, &status, 0);
    const pid_t running = madeByChild(true);

    NewTemporary held = createTemporary(dir, "Show.quorvale");
    ASSERT_GE(held.fd, 0);
    ::close(held.fd);
    std::ofstream(dir / ".stray.wav.00000000000000aa.part") << "no writer"; // fresh, but nobody's
    std::ofstream(dir / ".notes.part") << "the operator's";

    const auto temporaries = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (isTemporaryName(e.path().filename().string())) names.insert(*temporaryTarget(e.path().filename().string()));
        return names;
    };
    EXPECT_EQ(temporaries(), (std::set<std::string>{"cut.wav", "Show.quorvale", "stray.wav"}));
    EXPECT_EQ(sweepTemporaries(dir), 2); // the killed write and the stray
    EXPECT_EQ(temporaries(), (std::set<std::string>{"cut.wav", "Show.quorvale"}));
    ::kill(running, SIGKILL);
    ::waitpid(running, &status, 0);
    EXPECT_EQ(sweepTemporaries(dir), 1);
    EXPECT_EQ(temporaries(), (std::set<std::string>{"Show.quorvale"}));
    EXPECT_TRUE(fs::exists(dir / ".notes.part"));

    EXPECT_EQ(removeHeldTemporaries(), 1) << "a quit removes the files of the work it abandons";
    EXPECT_TRUE(temporaries().empty());
    held.hold.release();
    EXPECT_EQ(removeHeldTemporaries(), 0);
}

// Which temporaries a sweep may take: a target filter for a folder of the operator's own, names of an
// earlier form only once unchanged for their age, and the folders below only when asked (hidden ones never).
TEST(TemporaryFiles, ASweepTakesOnlyWhatItIsToldIsOurs) {
    namespace fs = std::filesystem;
    test::TempFolder tmp;
    const fs::path dir = tmp.path();
    fs::create_directories(dir / "Sound FX");
    fs::create_directories(dir / ".hidden");
    const auto put = [](const fs::path& p, bool old) {
        std::ofstream(p) << "half";
        if (old) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    put(dir / ".Show.quorvale.0123456789abcdef.part", false);
    put(dir / ".photo.jpg.0123456789abcdef.part", false);
    put(dir / ".tone.wav.partial-Ab12Cd", true);
    put(dir / ".fresh.wav.partial-Qq11Rr", false);
    put(dir / "Sound FX" / ".horn.wav.0123456789abcdef.part", false);
    put(dir / ".hidden" / ".x.wav.0123456789abcdef.part", false);
    TemporarySweep how;
    how.target = [](const std::string& target) { return target.ends_with(".quorvale"); };
    how.earlierForm = [](const std::string& name) { return name.find(".partial-") != std::string::npos; };
    EXPECT_EQ(sweepTemporaries(dir, how), 2);
    EXPECT_FALSE(fs::exists(dir / ".Show.quorvale.0123456789abcdef.part"));
    EXPECT_FALSE(fs::exists(dir / ".tone.wav.partial-Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir / ".photo.jpg.0123456789abcdef.part")) << "not a target of ours";
    EXPECT_TRUE(fs::exists(dir / ".fresh.wav.partial-Qq11Rr")) << "an earlier form's write may still run";
    EXPECT_TRUE(fs::exists(dir / "Sound FX" / ".horn.wav.0123456789abcdef.part"));
    EXPECT_EQ(sweepTemporaries(dir, {.below = true}), 2); // the photo's, and the one in Sound FX
    EXPECT_TRUE(fs::exists(dir / ".hidden" / ".x.wav.0123456789abcdef.part"));
}

namespace {

std::optional<int> found(BoundedMap<std::string, int>& map, const std::string& key) {
    const int* value = map.find(key);
    return value ? std::optional<int>(*value) : std::nullopt;
}

} // namespace

TEST(BoundedMap, EvictsTheLeastRecentlyUsed) {
    BoundedMap<std::string, int> cache(3);
    cache.put("a", 1);
    cache.put("b", 2);
    cache.put("c", 3);
    EXPECT_EQ(found(cache, "a"), 1); // protects "a"
    cache.put("d", 4);               // evicts "b"
    EXPECT_FALSE(cache.contains("b"));
    cache.put("c", 30); // replacing refreshes "c"
    cache.put("e", 5);  // evicts "a"
    EXPECT_FALSE(cache.contains("a"));
    EXPECT_EQ(found(cache, "c"), 30);
    EXPECT_EQ(found(cache, "d"), 4);
    EXPECT_EQ(found(cache, "e"), 5);
    EXPECT_EQ(cache.size(), 3u);
    // A peek leaves the order of use alone: "c", found longest ago, goes all the same.
    ASSERT_NE(cache.peek("c"), nullptr);
    EXPECT_EQ(*cache.peek("c"), 30);
    cache.put("f", 6);
    EXPECT_FALSE(cache.contains("c"));
    EXPECT_TRUE(cache.contains("d") && cache.contains("e") && cache.contains("f"));

    // Emptied, its recency order starts afresh: the first three new entries all fit.
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_FALSE(cache.contains("e"));
    for (const char* key : {"x", "y", "z"})
        cache.put(key, 9);
    EXPECT_TRUE(cache.contains("x") && cache.contains("y") && cache.contains("z"));
}
