// Streamed file segments: exactly the frame range, at the engine's rate, through either decoder, and
// without a frame lost while the reader thread races the renderer.
#include <gtest/gtest.h>

#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/RingStream.h"

namespace qv::audio::test {
namespace {

/// Frame i holds +(i + 1) / 100000 on the left and the negative on the right: every frame is unique
/// and none is zero, so the output shows exactly which frames played.
std::vector<std::vector<float>> countingPlanes(std::size_t frames) {
    std::vector<float> left(frames), right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = float(i + 1) / 100000.0f;
        right[i] = -left[i];
    }
    return {left, right};
}

TEST(StreamedSegment, PlaysExactlyThatFrameRangeFromItsStartTime) {
    TempFolder dir;
    const auto planes = countingPlanes(60000);
    writeWav(dir / "count.wav", planes, 48000, 32, true);
    auto file = AudioFile::openForReading(dir / "count.wav");
    ASSERT_TRUE(file);

    Harness h(256);
    auto player = h.player();
    int completions = 0;
    ASSERT_TRUE(player->scheduleSegment(file, 12345, 5000, std::nullopt, [&](PlayerNode::Completion how) {
        completions += how == PlayerNode::Completion::played ? 1 : 100;
    }));
    player->playAt(AudioTime::atSampleTime(1000, 48000));
    h.renderPrimed(30);
    h.engine->drainNotifications();
    const auto& out = h.output;
    for (std::size_t i = 0; i < out[0].size(); ++i) {
        const bool inside = i >= 1000 && i < 6000;
        ASSERT_EQ(out[0][i], inside ? planes[0][12345 + i - 1000] : 0.0f) << "frame " << i;
        ASSERT_EQ(out[1][i], inside ? planes[1][12345 + i - 1000] : 0.0f) << "frame " << i;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(player->underruns(), 0u);

    // A range running past the end plays to the end; one outside the file is refused.
    Harness tail(256);
    auto p = tail.player();
    ASSERT_TRUE(p->scheduleSegment(file, 59000, 5000));
    p->play();
    tail.renderPrimed(8);
    EXPECT_EQ(tail.output[0][999], planes[0][59999]);
    EXPECT_EQ(tail.output[0][1000], 0.0f);
    AudioError error;
    EXPECT_FALSE(p->scheduleSegment(file, 60000, 10, std::nullopt, {}, &error));
    EXPECT_EQ(error.code, AudioError::Code::badArgument);
}

TEST(StreamedSegment, AFileAtAnotherRateIsConvertedToTheEngineRate) {
    TempFolder dir;
    writeWav(dir / "44k.wav", {sine(1000, 44100, 44100, 0.5f)}, 44100, 16);
    auto file = AudioFile::openForReading(dir / "44k.wav");
    ASSERT_TRUE(file);
    Harness h(512);
    auto player = h.player();
    ASSERT_TRUE(player->scheduleSegment(file, 0, 44100));
    player->play();
    h.renderPrimed(100);
    const auto& left = h.output[0];
    long last = -1;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 1e-3f) last = long(i);
    EXPECT_NEAR(double(last + 1), 48000, 64); // one second at the engine's rate
    int crossings = 0;
    for (std::size_t i = 12001; i < 36000; ++i)
        crossings += left[i - 1] < 0 && left[i] >= 0;
    EXPECT_NEAR(crossings, 500, 1);             // still 1 kHz over half a second
    EXPECT_EQ(h.output[1][20000], left[20000]); // mono on both sides
}

TEST(StreamedSegment, CompressedFilesStreamTheSameFramesAsAFullDecode) {
    TempFolder dir;
    writeWav(dir / "master.wav", {sine(440, 48000, 96000, 0.5f), sine(660, 48000, 96000, 0.3f)}, 48000, 32, true);
    for (const std::string name : {"t.mp3", "t.m4a"}) {
        SCOPED_TRACE(name);
        runTool("ffmpeg -y -i " + (dir / "master.wav").string() + " " + (dir / name).string());
        auto whole = AudioFile::openForReading(dir / name);
        ASSERT_TRUE(whole);
        auto all = PcmBuffer::make(whole->processingFormat(), std::uint32_t(whole->length()));
        ASSERT_TRUE(whole->read(*all));

        Harness h(256);
        auto player = h.player();
        ASSERT_TRUE(player->scheduleSegment(AudioFile::openForReading(dir / name), 50000, 4000));
        player->play();
        h.renderPrimed(20);
        for (std::size_t i = 0; i < 4000; ++i)
            ASSERT_NEAR(h.output[0][i], all->floatChannelData()[0][50000 + i], 2e-4) << "frame " << i;
        EXPECT_EQ(h.output[0][4000], 0.0f);
    }
}

TEST(StreamedSegment, TheReaderThreadFeedsTheRendererWithoutLosingAFrame) {
    TempFolder dir;
    const auto planes = countingPlanes(96000);
    writeWav(dir / "count.wav", planes, 48000, 32, true);
    Harness h(128, 2, 48000, /*notifierThread=*/true);
    auto player = h.player();
    std::atomic<bool> done{false};
    ASSERT_TRUE(player->scheduleSegment(AudioFile::openForReading(dir / "count.wav"), 0, 96000, std::nullopt,
                                        [&](PlayerNode::Completion) { done = true; }));
    player->play();
    // Rendering as fast as this thread can, the reader thread races it; where it falls behind the
    // output is silent and the audio resumes where it stopped.
    for (long guard = 0; !done && guard < 20'000'000; ++guard) {
        h.render(1);
        if (player->underruns() > 0) std::this_thread::yield();
    }
    ASSERT_TRUE(done);
    std::vector<float> heard;
    for (float v : h.output[0])
        if (v != 0.0f) heard.push_back(v);
    ASSERT_EQ(heard.size(), planes[0].size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], planes[0][i]) << "frame " << i;
}

/// A stream of given frames whose producer writes only what the test has released.
class ReleasedFrames final : public RingStream {
public:
    explicit ReleasedFrames(std::vector<std::vector<float>> planes, std::int64_t startLead = 1)
        : planes_(std::move(planes)) {
        allocateRing(int(planes_.size()), 48000, 4096, nullptr);
        setStartLead(startLead);
    }
    void release(std::int64_t frames) { released_ = std::min<std::int64_t>(frames, length()); }

private:
    std::int64_t length() const { return std::int64_t(planes_[0].size()); }
    bool produce() override {
        const std::int64_t at = writtenFrames();
        if (at >= length()) {
            markEnd();
            return false;
        }
        const std::int64_t n = std::min<std::int64_t>(256, released_ - at);
        if (n <= 0 || !hasRoomFor(n)) return false;
        std::vector<const float*> from;
        for (const auto& p : planes_)
            from.push_back(p.data() + at);
        write(from.data(), n);
        return true;
    }
    std::int64_t stepFrames() const noexcept override { return 256; }

    std::vector<std::vector<float>> planes_;
    std::atomic<std::int64_t> released_{0};
};

// A voice whose rate or pitch changes while it plays goes on in another stream from a given frame: up to
// that frame the old audio plays exactly, over the crossfade the two are mixed, and after it only the
// new one plays; what played before is dropped, not reported as played. A stream that is not ready yet
// is waited for with the old audio going on, and takes over where the player has got to.
TEST(StreamSwitch, APlayerCrossfadesIntoAStreamAtItsFrameAndWaitsForOneNotReady) {
    const auto a = countingPlanes(20000);
    std::vector<std::vector<float>> b = countingPlanes(20000);
    for (auto& p : b)
        for (float& v : p)
            v = 0.5f - v;
    auto bufferA = PcmBuffer::make(AudioFormat::standard(48000, 2), 20000);
    for (int c = 0; c < 2; ++c)
        std::copy(a[std::size_t(c)].begin(), a[std::size_t(c)].end(), bufferA->floatChannelData()[c]);
    bufferA->setFrameLength(20000);
    constexpr int kFade = 256;
    auto expectSwitch = [&](const std::vector<float>& out, std::int64_t at, std::int64_t skipped) {
        for (std::int64_t i = 0; i < std::int64_t(out.size()); ++i) {
            const float from = a[0][std::size_t(i)];
            const float to = i >= at ? b[0][std::size_t(i - at + skipped)] : 0.0f;
            float want = from;
            if (i >= at + kFade)
                want = to;
            else if (i >= at)
                want = from + float(i - at + 1) / float(kFade) * (to - from);
            ASSERT_NEAR(out[std::size_t(i)], want, 1e-6f) << "frame " << i;
        }
    };

    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ready in time" : "not ready in time");
        Harness h(256);
        auto player = h.player();
        int first = 0, second = 0;
        auto count = [](int& n) {
            return [&n](PlayerNode::Completion how) { n += how == PlayerNode::Completion::played ? 1 : 100; };
        };
        ASSERT_TRUE(player->scheduleBuffer(bufferA, std::nullopt, {}, count(first)));
        player->play();
        h.render(2);
        auto next = std::make_shared<ReleasedFrames>(b);
        ASSERT_TRUE(player->switchToStream(next, 1000, kFade, count(second)));
        if (ready) next->release(20000);
        h.renderPrimed(8); // to frame 2560
        std::int64_t at = 1000, skipped = 0;
        if (!ready) {
            for (int c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < 2560; ++i)
                    ASSERT_EQ(h.output[std::size_t(c)][i], a[std::size_t(c)][i]) << "the old audio goes on";
            next->release(20000); // ready from frame 2560 on: the frames it missed are passed over
            h.renderPrimed(4);
            at = 2560;
            skipped = 2560 - 1000;
        }
        h.renderPrimed(4);
        h.engine->drainNotifications();
        expectSwitch(h.output[0], at, skipped);
        EXPECT_EQ(first, 100) << "what played before is dropped";
        EXPECT_EQ(second, 0);
        EXPECT_EQ(player->underruns(), 0u);
    }
}

// A stream whose producer has only just begun is not started on: a queued start and a switch both wait
// until it holds its start lead, or all it will ever hold, so from its first frame on the producer is
// that far ahead of the player. Nothing is lost meanwhile: a queued start's time stands still, and under
// a switch the old audio goes on.
TEST(StreamStart, AQueuedStartAndASwitchWaitUntilTheStreamHoldsItsStartLead) {
    const auto a = countingPlanes(20000);
    auto bufferA = PcmBuffer::make(AudioFormat::standard(48000, 2), 20000);
    for (int c = 0; c < 2; ++c)
        std::copy(a[std::size_t(c)].begin(), a[std::size_t(c)].end(), bufferA->floatChannelData()[c]);
    bufferA->setFrameLength(20000);
    struct Case {
        const char* name;
        bool viaSwitch;
        std::size_t length; // of the stream
        std::int64_t early; // frames released before the rest
    };
    for (const Case& c : {Case{"queued start", false, 20000, 768}, Case{"switch", true, 20000, 768},
                          Case{"queued start of a stream shorter than its lead", false, 600, 600}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<float>> b = countingPlanes(c.length);
        for (auto& p : b)
            for (float& v : p)
                v = -0.5f - v;
        Harness h(256);
        auto player = h.player();
        auto next = std::make_shared<ReleasedFrames>(b, 1024);
        if (c.viaSwitch) {
            ASSERT_TRUE(player->scheduleBuffer(bufferA));
            player->play();
            h.render(2);
            ASSERT_TRUE(player->switchToStream(next, 512, 256));
        } else {
            ASSERT_TRUE(player->scheduleStream(next));
            player->play();
        }
        next->release(c.early);
        h.renderPrimed(4);
        const std::size_t waited = h.output[0].size();
        if (c.length <= std::size_t(c.early)) {
            // All it will ever hold is there: it plays at once, whole.
            for (std::size_t i = 0; i < waited; ++i)
                ASSERT_EQ(h.output[0][i], i < c.length ? b[0][i] : 0.0f) << "frame " << i;
            EXPECT_EQ(player->underruns(), 0u);
            continue;
        }
        for (std::size_t i = 0; i < waited; ++i)
            ASSERT_EQ(h.output[0][i], c.viaSwitch ? a[0][i] : 0.0f) << "frame " << i << ": it waits";
        next->release(20000);
        h.renderPrimed(8);
        // It starts with the next block: a queued start from its first frame, a switch where the player
        // has got to, over its crossfade.
        const std::size_t settled = waited + (c.viaSwitch ? 256 : 0);
        const std::size_t from = c.viaSwitch ? waited - 512 : 0;
        for (std::size_t i = settled; i < h.output[0].size(); ++i)
            ASSERT_EQ(h.output[0][i], b[0][from + i - waited]) << "frame " << i;
        EXPECT_EQ(player->underruns(), 0u);
    }
}

/// A stream that never ends: frame n holds n, written a step at a time while there is room.
class EndlessFrames final : public RingStream {
public:
    explicit EndlessFrames(std::int64_t capacity) { allocateRing(1, 48000, capacity, nullptr); }
    using RingStream::writtenFrames;

private:
    bool produce() override {
        if (!hasRoomFor(kStep)) return false;
        float frames[kStep];
        for (int i = 0; i < kStep; ++i)
            frames[i] = float(writtenFrames() + i);
        const float* planes[] = {frames};
        write(planes, kStep);
        return true;
    }
    std::int64_t stepFrames() const noexcept override { return kStep; }
    static constexpr int kStep = 256;
};

// A stream that starts with a short lead writes only that far ahead at first, and further as it plays,
// up to its whole ring; the reader's rest is never longer than what the player takes before a step fits.
TEST(StreamLead, AShortLeadGrowsAsItPlaysAndTheReaderNeverRestsPastARefill) {
    EndlessFrames s(8192);
    s.startWithShortLead(1000);
    s.fill();
    EXPECT_LE(s.bufferedFrames(), 1000);
    EXPECT_GT(s.bufferedFrames(), 1000 - 256);

    std::int64_t played = 0;
    for (int turn = 0; turn < 400; ++turn) {
        ASSERT_LE(s.bufferedFrames(), s.lead()) << "turn " << turn;
        // The reader comes back before the ring runs dry; the player takes what it said meanwhile.
        const std::int64_t rest = s.framesBeforeRefill();
        ASSERT_GT(rest, 0) << "turn " << turn;
        ASSERT_LT(rest, s.readable()) << "turn " << turn;
        for (int k = 0; k < 3; ++k) { // in uneven pieces, as blocks come
            const std::int64_t n = k < 2 ? rest / 3 : rest - 2 * (rest / 3);
            s.consume(n);
            played += n;
        }
        const std::int64_t before = s.writtenFrames();
        s.fill();
        ASSERT_GT(s.writtenFrames(), before) << "the reader came back to no room, turn " << turn;
        ASSERT_EQ(s.plane(0)[s.readPosition() & s.mask()], float(played)) << "turn " << turn;
    }
    EXPECT_EQ(s.lead(), s.capacity());
    EXPECT_GT(s.bufferedFrames(), s.capacity() - 2 * 256);

    // Without one, the whole ring is written ahead at once.
    EndlessFrames whole(8192);
    whole.fill();
    EXPECT_EQ(whole.bufferedFrames(), whole.capacity());
}

} // namespace
} // namespace qv::audio::test
