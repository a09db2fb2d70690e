// Streamed file segments: exactly the frame range, at the engine's rate, through either decoder, and
// without a frame lost while the reader thread races the renderer.
#include <gtest/gtest.h>

#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/AudioFile.h"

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

} // namespace
} // namespace qv::audio::test
