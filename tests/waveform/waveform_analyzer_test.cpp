#include "engine/waveform/WaveformAnalyzer.h"

#include "support/Fifo.h"
#include "support/LyingHeaders.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using Peaks = WaveformAnalyzer::Peaks;

fs::path dir() {
    static const test::TempFolder d;
    return d.path();
}

/// A 32-bit float WAV of `interleaved` (frames x channels samples), levels as given.
void writeWav(const fs::path& path, int rate, int channels, const std::vector<float>& interleaved) {
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        planes[i % planes.size()].push_back(interleaved[i]);
    test::writeWav(path, planes, rate, 32, true);
}

std::vector<float> repeat(std::vector<float> pattern, int times) {
    std::vector<float> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

// A bucket list written out: {max, min} per bucket.
using Buckets = std::vector<std::pair<float, float>>;

Buckets bucketsOf(const Peaks& p) {
    Buckets b;
    for (std::size_t i = 0; i < p.max.size(); ++i)
        b.emplace_back(p.max[i], p.min[i]);
    return b;
}

Buckets zeros(int n) { return Buckets(static_cast<std::size_t>(n), {0.0f, 0.0f}); }

TEST(WaveformAnalyzer, WholeFilePeaksOfFixtures) {
    struct Fixture {
        const char* name;
        int rate;
        int channels;
        std::vector<float> samples; // interleaved
        int buckets;
        Buckets expected; // normalised to the largest magnitude
    };
    // 40 frames at +1 then 40 at -1, ten periods: 20 buckets of 40 frames alternate between the two.
    std::vector<float> square = repeat(repeat({1.0f}, 40), 1);
    square.resize(80, -1.0f);
    Buckets squareBuckets;
    for (int b = 0; b < 20; ++b)
        squareBuckets.push_back(b % 2 == 0 ? std::pair{1.0f, 1.0f} : std::pair{-1.0f, -1.0f});
    Buckets shortBuckets = zeros(8);
    shortBuckets[0] = {0.5f, 0.5f}; // frame k lands in bucket floor(k × 8 ÷ 3): 0, 2, 5
    shortBuckets[2] = {-0.25f, -0.25f};
    shortBuckets[5] = {1.0f, 1.0f};

    // The tiny files run at 1 kHz so that they last longer than the shortest window (1 ms).
    const std::vector<Fixture> fixtures{
        {"silence", 48000, 1, std::vector<float>(1000, 0.0f), 10, zeros(10)},
        {"full-scale square", 48000, 1, repeat(square, 10), 20, squareBuckets},
        {"fewer frames than buckets", 1000, 1, {0.5f, -0.25f, 1.0f}, 8, shortBuckets},
        {"mono, scaled up to full scale",
         1000,
         1,
         {0.125f, 0.25f, -0.375f, 0.25f, 0.0625f, -0.5f, 0.25f, 0.0f},
         4,
         {{0.5f, 0.25f}, {0.5f, -0.75f}, {0.125f, -1.0f}, {0.5f, 0.0f}}},
        {"stereo in opposite phase cancels", 48000, 2, repeat({0.5f, -0.5f}, 100), 4, zeros(4)},
        {"stereo averages left and right",
         1000,
         2,
         {0.25f, 0.75f, -0.5f, 0.0f, 1.0f, 0.0f, 0.5f, -0.5f},
         2,
         {{1.0f, -0.5f}, {1.0f, 0.0f}}},
        // Six channels: only the first two are looked at, so the loud surround channels change nothing.
        {"six channels read the first two",
         1000,
         6,
         {0.5f,       0.5f,   1.0f, 1.0f, -1.0f, 1.0f, /**/ -0.5f, 0.5f,  1.0f, 1.0f, -1.0f, 1.0f,
          /**/ 0.25f, -0.75f, 1.0f, 1.0f, -1.0f, 1.0f, /**/ 0.75f, 0.25f, 1.0f, 1.0f, -1.0f, 1.0f},
         2,
         {{1.0f, 0.0f}, {1.0f, -0.5f}}},
    };

    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const fs::path path = dir() / (std::string("whole-") + f.name + ".wav");
        writeWav(path, f.rate, f.channels, f.samples);
        const auto peaks = WaveformAnalyzer::peaks(path, f.buckets);
        ASSERT_TRUE(peaks);
        EXPECT_EQ(bucketsOf(*peaks), f.expected);
        const double frames = static_cast<double>(f.samples.size() / f.channels);
        EXPECT_DOUBLE_EQ(peaks->duration, frames / f.rate);
        EXPECT_EQ(peaks->windowStart, 0.0);
        EXPECT_DOUBLE_EQ(peaks->windowEnd, std::max(frames / f.rate, 0.001));
        EXPECT_EQ(peaks->path, path.string());
    }
}

TEST(WaveformAnalyzer, PeaksOfAHeaderClaimingMoreSpanTheFramesTheFileHolds) {
    // A tenth of a second of tone under headers claiming 264,811,680 frames: the peaks span the tone, every
    // bucket full, not the first bucket of a hundred minutes.
    const auto files = test::makeLyingFiles(dir());
    ASSERT_FALSE(files.empty()) << "the lying files could not be made";
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const auto lying = WaveformAnalyzer::peaks(f.lying, 20);
        ASSERT_TRUE(lying);
        EXPECT_NEAR(lying->duration, 0.1, f.wholeLastBlock ? 0.005 : 0.0002); // 4,410 frames, 4,416 in IMA4 packets
        for (std::size_t b = 0; b < lying->max.size(); ++b)
            EXPECT_GT(lying->max[b], 0.1f) << "bucket " << b;
    }
}

TEST(WaveformAnalyzer, OverviewIsNotNormalisedAndClampsToFullScale) {
    const fs::path path = dir() / "overview.wav";
    writeWav(path, 1000, 1, {0.25f, 1.5f, -2.0f, 0.0f});
    const auto o = WaveformAnalyzer::stickyOverview(path);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->max.size(), std::size_t(WaveformAnalyzer::kStickyBuckets));
    Buckets expected = zeros(WaveformAnalyzer::kStickyBuckets);
    expected[0] = {0.25f, 0.25f}; // 4 frames over 32768 buckets: every 8192nd bucket
    expected[8192] = {1.0f, 1.0f};
    expected[16384] = {-1.0f, -1.0f};
    expected[24576] = {0.0f, 0.0f};
    const Buckets got = bucketsOf(*o);
    for (std::size_t b = 0; b < expected.size(); ++b)
        ASSERT_EQ(got[b], expected[b]) << "bucket " << b;
}

TEST(WaveformAnalyzer, WindowPeaks) {
    // 2 s at 8 kHz: the first second at 0.25, the second at -0.5.
    std::vector<float> samples(8000, 0.25f);
    samples.resize(16000, -0.5f);
    const fs::path path = dir() / "window.wav";
    writeWav(path, 8000, 1, samples);

    // 0.5 s…1.5 s at the smallest resolution (512 buckets): half of each level.
    const auto w = WaveformAnalyzer::peaksWindow(path, 0.5, 1.5, 100, 1, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowStart, 0.5);
    EXPECT_EQ(w->windowEnd, 1.5);
    EXPECT_EQ(w->duration, 2.0);
    Buckets expected(256, {0.25f, 0.25f});
    expected.resize(512, {-0.5f, -0.5f});
    EXPECT_EQ(bucketsOf(*w), expected);

    const auto normalised = WaveformAnalyzer::peaksWindow(path, 0.5, 1.5, 100, 1, true);
    ASSERT_TRUE(normalised);
    EXPECT_EQ(normalised->max.front(), 0.5f);
    EXPECT_EQ(normalised->min.back(), -1.0f);

    // Resolution: width × quality (1…3), bounded to 512…16384 buckets.
    const std::vector<std::tuple<double, int, std::size_t>> resolutions{
        {100, 1, 512}, {700.2, 1, 701}, {700, 3, 2100}, {700, 9, 2100}, {700, 0, 700}, {9000, 2, 16384}};
    for (const auto& [width, quality, buckets] : resolutions) {
        SCOPED_TRACE(width * 10 + quality);
        const auto p = WaveformAnalyzer::peaksWindow(path, 0, 2, width, quality, true);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->max.size(), buckets);
    }

    // Bounds are quantised to 5 ms: 1.2381 and 1.2409 share one entry, 1.2374 is another.
    const auto a = WaveformAnalyzer::peaksWindow(path, 1.2381, 1.9, 100, 1, true);
    const auto b = WaveformAnalyzer::peaksWindow(path, 1.2409, 1.9, 100, 1, true);
    const auto c = WaveformAnalyzer::peaksWindow(path, 1.2374, 1.9, 100, 1, true);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->windowStart, 1.24);
    EXPECT_EQ(c->windowStart, 1.235);

    // Past the end: the 1 ms after the file's end, all buckets empty. End before start: widened to 1 ms.
    const auto past = WaveformAnalyzer::peaksWindow(path, 5, 6, 100, 1, false);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->windowStart, 2.0);
    EXPECT_DOUBLE_EQ(past->windowEnd, 2.001);
    EXPECT_EQ(bucketsOf(*past), zeros(512));
    const auto reversed = WaveformAnalyzer::peaksWindow(path, 1.0, 0.5, 100, 1, false);
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->windowStart, 1.0);
    EXPECT_DOUBLE_EQ(reversed->windowEnd, 1.001);

    // The asynchronous form gives the same picture from a worker thread.
    const auto async = WaveformAnalyzer::peaksWindowAsync(path, 0.5, 1.5, 100, 1, false).result();
    ASSERT_TRUE(async);
    EXPECT_EQ(*async, *w);
}

TEST(WaveformAnalyzer, NothingForUnusableInput) {
    const fs::path good = dir() / "usable.wav";
    writeWav(good, 48000, 1, {0.5f, 0.5f});
    const fs::path text = dir() / "not-audio.wav";
    std::ofstream(text) << "not a sound file";
    const fs::path empty = dir() / "empty.wav";
    writeWav(empty, 48000, 1, {});
    const std::string missing = (dir() / "missing.wav").string();

    EXPECT_FALSE(WaveformAnalyzer::peaks(good, 0));
    EXPECT_FALSE(WaveformAnalyzer::peaks(good, -4));
    EXPECT_FALSE(WaveformAnalyzer::peaks(good, std::int64_t(1) << 62)); // more buckets than memory
    for (const std::string& path : {std::string(), missing, text.string(), empty.string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(WaveformAnalyzer::peaks(path, 16));
        EXPECT_FALSE(WaveformAnalyzer::peaksWindow(path, 0, 1, 100, 1, true));
        EXPECT_FALSE(WaveformAnalyzer::stickyOverview(path));
        EXPECT_FALSE(WaveformAnalyzer::stickyOverviewIfCached(path));
        EXPECT_EQ(WaveformAnalyzer::quickDuration(path), 0.0);
        EXPECT_EQ(WaveformAnalyzer::duration(path), 0.0);
    }
}

TEST(WaveformAnalyzer, PathsThatAreNotRegularFilesGiveNothingWithoutWaiting) {
    // Opening a FIFO for reading waits for a writer; a device node reads forever.
    test::Fifo fifo(dir() / "pipe.wav");
    ASSERT_TRUE(fifo.made());
    for (const std::string& path : {fifo.path().string(), std::string("/dev/zero"), dir().string()}) {
        SCOPED_TRACE(path);
        double quick = -1, full = -1;
        WaveformAnalyzer::PeaksPtr peaks, overview;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
            quick = WaveformAnalyzer::quickDuration(path);
            full = WaveformAnalyzer::duration(path);
            peaks = WaveformAnalyzer::peaks(path, 16);
            overview = WaveformAnalyzer::stickyOverview(path);
        }));
        EXPECT_EQ(quick, 0.0);
        EXPECT_EQ(full, 0.0);
        EXPECT_FALSE(peaks);
        EXPECT_FALSE(overview);
    }
}

// Rewrites the file with new content. A new length keeps the old modification time (a rewrite within one
// tick of a coarse clock); the same length gets a later one.
enum class Rewrite { sameTime, laterTime, renamedOver };

void rewrite(const fs::path& path, const std::vector<float>& samples, Rewrite how) {
    const auto before = fs::last_write_time(path);
    // Renamed over: another file, its size and time made the old one's (as "cp -p" or an unpacked archive do).
    const fs::path written = how == Rewrite::renamedOver ? fs::path(path.string() + ".new") : path;
    writeWav(written, 48000, 1, samples);
    fs::last_write_time(written, how == Rewrite::laterTime ? before + std::chrono::seconds(10) : before);
    if (written != path) fs::rename(written, path);
}

TEST(WaveformAnalyzer, CachesHitUntilTheFileChanges) {
    struct Change {
        const char* name;
        std::vector<float> samples;
        Rewrite how;
    };
    const std::vector<Change> changes{
        {"new length, same modification time", {0.5f, -1.0f, 0.25f, 0.5f, 0.5f, 0.5f}, Rewrite::sameTime},
        {"same length, later modification time", {-1.0f, 0.5f, 0.5f, 0.5f}, Rewrite::laterTime},
        {"another file renamed over it, same length and time", {-1.0f, 0.5f, 0.5f, 0.5f}, Rewrite::renamedOver},
    };
    int n = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const fs::path path = dir() / ("cached-" + std::to_string(n++) + ".wav");
        writeWav(path, 48000, 1, {1.0f, -0.5f, 0.25f, 0.5f});

        const auto whole = WaveformAnalyzer::peaks(path, 2);
        const auto window = WaveformAnalyzer::peaksWindow(path, 0, 1, 100, 1, true);
        EXPECT_FALSE(WaveformAnalyzer::stickyOverviewIfCached(path));
        const std::uint64_t epoch = WaveformAnalyzer::stickyEpoch();
        const auto overview = WaveformAnalyzer::stickyOverview(path);
        ASSERT_TRUE(whole && window && overview);
        EXPECT_EQ(WaveformAnalyzer::stickyEpoch(), epoch + 1);
        EXPECT_EQ(WaveformAnalyzer::duration(path), 4 / 48000.0);

        // Second requests are served from the caches (the very same peaks), without a new overview.
        EXPECT_EQ(WaveformAnalyzer::peaks(path, 2).get(), whole.get());
        EXPECT_EQ(WaveformAnalyzer::peaksWindow(path, 0, 1, 100, 1, true).get(), window.get());
        EXPECT_EQ(WaveformAnalyzer::stickyOverview(path).get(), overview.get());
        EXPECT_EQ(WaveformAnalyzer::stickyOverviewIfCached(path).get(), overview.get());
        EXPECT_EQ(WaveformAnalyzer::stickyOverviewAsync(path.string()).result().get(), overview.get());
        EXPECT_EQ(WaveformAnalyzer::stickyEpoch(), epoch + 1);
        EXPECT_EQ(WaveformAnalyzer::peaks(path, 3).get() == whole.get(), false); // another bucket count

        rewrite(path, change.samples, change.how);
        EXPECT_FALSE(WaveformAnalyzer::stickyOverviewIfCached(path));
        const auto whole2 = WaveformAnalyzer::peaks(path, 2);
        const auto window2 = WaveformAnalyzer::peaksWindow(path, 0, 1, 100, 1, true);
        const auto overview2 = WaveformAnalyzer::stickyOverview(path);
        ASSERT_TRUE(whole2 && window2 && overview2);
        EXPECT_NE(whole2->max, whole->max);
        EXPECT_NE(window2->max, window->max);
        EXPECT_NE(overview2->max, overview->max);
        EXPECT_EQ(WaveformAnalyzer::stickyEpoch(), epoch + 2);
        EXPECT_EQ(WaveformAnalyzer::duration(path), change.samples.size() / 48000.0);
        EXPECT_EQ(WaveformAnalyzer::quickDuration(path), change.samples.size() / 48000.0);
    }
}

TEST(WaveformAnalyzer, ClearingThePeaksKeepsTheOverviews) {
    const fs::path path = dir() / "cleared.wav";
    writeWav(path, 48000, 1, {1.0f, -0.5f, 0.25f, 0.5f});
    const auto whole = WaveformAnalyzer::peaks(path, 2);
    const auto overview = WaveformAnalyzer::stickyOverview(path);
    ASSERT_TRUE(whole && overview);
    WaveformAnalyzer::clearPeaksCache();
    EXPECT_EQ(WaveformAnalyzer::peaksCacheSize(), 0u);
    EXPECT_EQ(WaveformAnalyzer::stickyOverviewIfCached(path).get(), overview.get());
    EXPECT_NE(WaveformAnalyzer::peaks(path, 2).get(), whole.get()) << "analysed again";
}

TEST(WaveformAnalyzer, RangeQueries) {
    Peaks p;
    for (int i = 0; i < 100; ++i) {
        p.max.push_back(static_cast<float>(-i)); // rangeMax shows the first bucket read
        p.min.push_back(static_cast<float>(-i)); // rangeMin shows the last
    }
    struct Case {
        double u0, u1;
        float max, min;
    };
    const std::vector<Case> cases{
        {0.5, 0.5, -50, -50}, {0.9, 0.2, -20, -89}, {0.2, 0.9, -20, -89},   {-1, 2, 0, -99},
        {1, 1, -99, -99},     {0, 0, 0, 0},         {0.001, 0.0101, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.u0) + " " + std::to_string(c.u1));
        EXPECT_EQ(WaveformAnalyzer::rangeMax(p, c.u0, c.u1), c.max);
        EXPECT_EQ(WaveformAnalyzer::rangeMin(p, c.u0, c.u1), c.min);
    }
    EXPECT_EQ(WaveformAnalyzer::rangeMax(Peaks{}, 0, 1), 0.0f);
    EXPECT_EQ(WaveformAnalyzer::rangeMin(Peaks{}, 0, 1), 0.0f);
    const Peaks one{{0.75f}, {-0.25f}};
    EXPECT_EQ(WaveformAnalyzer::rangeMax(one, 0.3, 0.7), 0.75f);
    EXPECT_EQ(WaveformAnalyzer::rangeMin(one, 0.3, 0.7), -0.25f);
}

} // namespace
} // namespace qv
