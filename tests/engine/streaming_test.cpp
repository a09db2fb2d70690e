// Streamed voices when the disk is slow, heard on the device: a voice that waited for its file plays every
// frame and ends after its last one, a stalled file silences only its own voice, and a first fire never
// reads its file on the main thread. The files read through gated sources that block like a stalled
// mount; blocks are paced on what the readers have read, never on sleeps.
#include "EngineRig.h"
#include "GatedSource.h"

namespace qv::test {
namespace {

constexpr int kBlock = EngineRig::kBlock;

// Frame i of a 16-bit file holding ((i % 20000) + 1) / 32768: exact through the file, never zero.
float rampAt(std::int64_t i) { return float(i % 20000 + 1) / 32768.0f; }

struct StreamingTest : ::testing::Test {
    StreamingTest() { unity(*rig.engine); }
    // Blocked readers are let go before the engine joins them.
    ~StreamingTest() override { sources.openAll(); }

    /// A file longer than the streaming threshold; sample n (frame n / channels, channel n % channels)
    /// holds at(n).
    std::string longFile(const std::string& name, const std::function<float(std::int64_t)>& at, int rate,
                         int channels = 1) {
        const auto frames = std::size_t((AudioEngine::kStreamThresholdSeconds + 1) * rate);
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(frames));
        for (std::size_t c = 0; c < planes.size(); ++c)
            for (std::size_t i = 0; i < frames; ++i)
                planes[c][i] = at(std::int64_t(i * planes.size() + c));
        const std::string path = fixture(dir, name);
        writeWav(path, planes, rate, 16, false);
        return path;
    }
    const AudioEngine::VoiceInfo* voice(const Uuid& buttonId) const {
        for (const auto& v : rig.engine->voices())
            if (v.buttonId == buttonId) return &v;
        return nullptr;
    }

    TempFolder dir;
    GatedSources sources;
    EngineRig rig{{engineTestDevice()}, nullptr, sources.opener()};
};

TEST_F(StreamingTest, AVoiceThatWaitedForItsFilePlaysEveryFrameAndEndsAfterItsLast) {
    const std::string path = longFile("count.wav", rampAt, kRate);
    auto b = pad(path);
    b.markIn = 10;
    b.markOut = 11; // one second: 48000 frames
    const std::int64_t first = 10 * kRate;
    sources.closeFrom(path, first + kRate / 2); // the disk stalls half way through

    std::optional<std::int64_t> endedAt;
    rig.engine->play(b, false, std::nullopt, std::nullopt, [&](const Uuid&) { endedAt = rig.captured(); });
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.primeStreams = false; // only the reader feeds it, as in a show
    rig.advance(1.5);         // its nominal length and more
    ASSERT_TRUE(sources.waitUntil([&] { return sources.blocked(path); }));
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id)) << "ended on the clock while its file was stalled";
    EXPECT_FALSE(endedAt);
    ASSERT_TRUE(voice(b.id));
    EXPECT_GT(voice(b.id)->underruns, 0u);
    EXPECT_EQ(rig.engine->streamUnderruns(false), voice(b.id)->underruns);
    EXPECT_EQ(rig.engine->streamUnderruns(true), 0u);

    sources.open(path);
    rig.primeStreams = true;
    rig.advance(1.0);
    ASSERT_TRUE(endedAt) << "never ended";
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id));
    // Every frame of the range, once and in order, with silence only where the file was late.
    const auto out = rig.channel(0);
    std::vector<float> heard;
    long last = -1;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f) {
            heard.push_back(out[i]);
            last = long(i);
        }
    ASSERT_EQ(heard.size(), std::size_t(kRate));
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], rampAt(first + std::int64_t(i))) << "frame " << i;
    EXPECT_LT(last, *endedAt) << "ended before its last frame played";
    EXPECT_GT(rig.engine->streamUnderruns(false), 0u);
    EXPECT_EQ(rig.engine->deviceUnderruns(false), 0u);
}

TEST_F(StreamingTest, AStalledFileSilencesOnlyItsOwnVoice) {
    // Left from the slow file, right from the steady one, both at 8 kHz (converted as they stream).
    const std::string slow = longFile(
        "slow.wav", [](std::int64_t i) { return i % 2 == 0 ? 0.3f : 0.0f; }, 8000, 2);
    const std::string steady = longFile(
        "steady.wav", [](std::int64_t i) { return i % 2 == 1 ? 0.2f : 0.0f; }, 8000, 2);
    sources.closeFrom(slow, 8000); // one second in
    const auto a = pad(slow, "Slow");
    const auto b = pad(steady, "Steady");
    for (const auto& p : {a, b}) {
        rig.engine->play(p, true);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(p.id); })) << p.title;
    }
    // Nothing has played yet, and the slow file is read up to its stall.
    ASSERT_TRUE(sources.waitUntil([&] { return sources.blocked(slow); }));
    ASSERT_EQ(rig.captured(), 0);
    rig.primeStreams = false;

    // Four seconds, twice what a ring holds: each block waits until the steady file's reader is ahead of
    // it (a chunk in hand beyond the block, so its frames are in the ring).
    const std::int64_t chunk = audio::FileStream::kChunkFrames;
    for (int block = 0; block < 4 * kRate / kBlock; ++block) {
        const std::int64_t needed = (block + 1) * kBlock / 6 + 2 * chunk; // 8 kHz file frames
        ASSERT_TRUE(sources.waitUntil([&] { return sources.readUpTo(steady) >= needed; }))
            << "the steady file was not read while the slow one was stalled (block " << block << ")";
        rig.pumpFrames(kBlock);
    }
    EXPECT_TRUE(sources.blocked(slow));
    const auto left = rig.channel(0), right = rig.channel(1);
    EXPECT_NEAR(peakOf(right, 0, std::size_t(4 * kRate)), 0.2f, 1e-3);
    float lowest = 1;
    for (std::size_t i = std::size_t(0.01 * kRate); i < std::size_t(4 * kRate); ++i) // past the converter's onset
        lowest = std::min(lowest, std::fabs(right[i]));
    EXPECT_GT(lowest, 0.19f) << "the steady voice went silent";
    EXPECT_NEAR(peakOf(left, std::size_t(0.2 * kRate), std::size_t(0.9 * kRate)), 0.3f, 1e-3);
    EXPECT_EQ(peakOf(left, std::size_t(1.1 * kRate)), 0.0f) << "the slow voice played past its stall";
    ASSERT_TRUE(voice(a.id) && voice(b.id));
    EXPECT_GT(voice(a.id)->underruns, 0u);
    EXPECT_EQ(voice(b.id)->underruns, 0u);
    EXPECT_EQ(rig.engine->streamUnderruns(false), voice(a.id)->underruns);

    // Once its file answers again, the slow voice goes on.
    sources.open(slow);
    rig.primeStreams = true;
    rig.hardware->clearCapture();
    rig.advance(0.2);
    EXPECT_NEAR(peakOf(rig.channel(0), std::size_t(0.1 * kRate)), 0.3f, 1e-3);
    EXPECT_NEAR(peakOf(rig.channel(1)), 0.2f, 1e-3);
}

TEST_F(StreamingTest, AFirstFireOfALongFileReadsNothingOnTheMainThread) {
    const auto shortPath = fixture(dir, "short.wav");
    writeWav(shortPath, {std::vector<float>(kRate, 0.0f), std::vector<float>(kRate, 0.5f)}, kRate);
    const auto cached = pad(shortPath, "Cached");
    rig.engine->prefetch({shortPath});
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->decodedAudioCache().contains(shortPath); }));

    const std::string path = longFile(
        "never-seen.wav", [](std::int64_t) { return 0.25f; }, 8000);
    sources.closeFrom(path, 0); // every read blocks: a main thread that read the file would hang here
    const auto b = pad(path);
    rig.engine->play(b, true);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id)); // readying on the cache queue
    ASSERT_TRUE(sources.waitUntil([&] { return sources.blocked(path); }));
    ASSERT_FALSE(sources.openers(path).empty());
    for (const auto& opener : sources.openers(path))
        EXPECT_NE(opener, std::this_thread::get_id());

    // Meanwhile the show goes on: a cached pad starts at once.
    rig.engine->play(cached, true);
    EXPECT_TRUE(rig.engine->isButtonPlaying(cached.id));
    rig.advance(0.1);
    EXPECT_NEAR(peakOf(rig.channel(1)), 0.5f, 1e-4);
    EXPECT_EQ(peakOf(rig.channel(0)), 0.0f);

    // The file answers: its voice starts.
    sources.open(path);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_NEAR(peakOf(rig.channel(0), std::size_t(0.02 * kRate)), 0.25f, 1e-3);
}

} // namespace
} // namespace qv::test
