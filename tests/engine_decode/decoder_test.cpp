// Whole-file decoding into the engine's format (WAV and M4A, with and without conversion, clicks shorter
// than the resampler, headers that lie), the length probe, bad files and paths, slicing a decoded buffer
// and the spot peak.
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "engine/decode/AudioFileDecoder.h"
#include "support/AllocationCounter.h"
#include "support/Fifo.h"
#include "support/LyingHeaders.h"

namespace qv {
namespace {

using audio::AudioError;
using audio::AudioFormat;
using audio::test::runTool;
using audio::test::sine;
using audio::test::TempFolder;
using audio::test::writeWav;
using decodetest::fitTone;
namespace fs = std::filesystem;

const AudioFormat kEngine48 = *AudioFormat::make(48000, 2);
const AudioFormat kEngine44 = *AudioFormat::make(44100, 2);

TEST(AudioFileDecoder, DecodesWavAndM4aToTheEngineFormat) {
    TempFolder dir;
    const std::vector<std::vector<float>> tones48 = {sine(1000, 48000, 48000, 0.5f), sine(440, 48000, 48000, 0.25f)};
    writeWav(dir / "stereo48k.wav", tones48, 48000, 32, true);
    writeWav(dir / "mono48k.wav", {sine(1000, 48000, 48000, 0.5f)}, 48000, 16);
    writeWav(dir / "stereo44k.wav", {sine(1000, 44100, 44100, 0.5f), sine(440, 44100, 44100, 0.25f)}, 44100, 24);
    runTool("ffmpeg -y -i " + (dir / "stereo48k.wav").string() + " -c:a aac -b:a 192k " + (dir / "t48.m4a").string());
    runTool("ffmpeg -y -i " + (dir / "stereo48k.wav").string() + " -ar 44100 -c:a aac -b:a 192k " +
            (dir / "t44.m4a").string());

    struct Case {
        const char* file;
        AudioFormat target;
        double frames;    // expected frame count
        double tolerance; // frames either way
        double hzRight;   // the right channel's tone (the left is always 1 kHz at 0.5)
        double minSnrDb;
    };
    const std::vector<Case> cases = {
        {"stereo48k.wav", kEngine48, 48000, 0, 440, 120}, {"mono48k.wav", kEngine44, 48000 * 0.91875, 2, 1000, 60},
        {"stereo44k.wav", kEngine48, 48000, 2, 440, 60},  {"t48.m4a", kEngine48, 48000, 0, 440, 20},
        {"t44.m4a", kEngine48, 48000, 2, 440, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        AudioError error;
        const auto decoded = AudioFileDecoder::loadAndConvert(path, c.target, &error);
        ASSERT_TRUE(decoded) << error.message;
        ASSERT_TRUE(decoded->buffer);
        const auto& buffer = *decoded->buffer;
        EXPECT_EQ(buffer.format(), c.target);
        EXPECT_EQ(decoded->sampleRate, c.target.sampleRate());
        EXPECT_NEAR(double(buffer.frameLength()), c.frames, c.tolerance);
        EXPECT_DOUBLE_EQ(decoded->duration, buffer.frameLength() / c.target.sampleRate());
        EXPECT_EQ(decoded->file.size, fs::file_size(path));
        ASSERT_TRUE(decoded->file.modDate);
        EXPECT_EQ(*decoded->file.modDate, fs::last_write_time(path));

        // The tones at the engine's rate, each on its own channel, at their level.
        const std::size_t n = buffer.frameLength();
        const auto left = fitTone(buffer.floatChannelData()[0], 2000, n - 2000, 1000, c.target.sampleRate());
        const auto right = fitTone(buffer.floatChannelData()[1], 2000, n - 2000, c.hzRight, c.target.sampleRate());
        EXPECT_NEAR(left.amplitude, 0.5, 0.02);
        EXPECT_NEAR(right.amplitude, c.hzRight == 1000 ? 0.5 : 0.25, 0.02);
        EXPECT_GT(left.snrDb, c.minSnrDb);
        EXPECT_GT(right.snrDb, c.minSnrDb);
    }

    // Already in the engine's format: the file's own samples, untouched.
    const auto same = AudioFileDecoder::loadAndConvert((dir / "stereo48k.wav").string(), kEngine48);
    ASSERT_TRUE(same);
    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < 48000; ++i)
            ASSERT_EQ(same->buffer->floatChannelData()[ch][i], tones48[std::size_t(ch)][i]) << "frame " << i;
}

TEST(AudioFileDecoder, BadFilesGiveAClearStatusAndNoAudio) {
    TempFolder dir;
    for (const auto& c : decodetest::writeBadFiles(dir.path())) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        AudioError error;
        EXPECT_FALSE(AudioFileDecoder::loadAndConvert(path, kEngine48, &error));
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), error.code), c.codes.end()) << error.message;
        EXPECT_NE(error.message.find(c.name), std::string::npos) << error.message;
        const double probed = AudioFileDecoder::probeAudioDuration(path);
        EXPECT_TRUE(std::isfinite(probed) && probed >= 0 && probed <= 1) << probed; // a header may state a length
    }
}

TEST(AudioFileDecoder, AConversionWithNothingToShowIsReported) {
    // One frame at 768 kHz is nothing at all at 1 kHz.
    TempFolder dir;
    writeWav(dir / "blip.wav", {std::vector<float>{0.5f}}, 768000, 16);
    AudioError error;
    ::testing::internal::CaptureStdout();
    const auto decoded =
        AudioFileDecoder::loadAndConvert((dir / "blip.wav").string(), *AudioFormat::make(1000, 2), &error);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(decoded);
    EXPECT_EQ(error.code, AudioError::Code::conversionFailed);
    EXPECT_EQ(printed.rfind("Quorvales convert failed: empty status=", 0), 0u) << printed;
}

TEST(AudioFileDecoder, ClicksShorterThanTheResamplersFilterConvert) {
    // A click of a few frames holds less than the resampler keeps back: it must still play, at its length
    // at the engine's rate.
    TempFolder dir;
    struct Case {
        int frames;
        int rate;
        AudioFormat target;
    };
    for (const Case& c : {Case{10, 44100, kEngine48}, Case{1, 44100, kEngine48}, Case{40, 96000, kEngine48},
                          Case{17, 48000, kEngine44}, Case{3, 22050, kEngine48}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.rate));
        std::vector<float> click(std::size_t(c.frames), 0.0f);
        click[std::size_t(c.frames) / 2] = 0.9f;
        const auto path = (dir / ("click" + std::to_string(c.frames) + ".wav")).string();
        writeWav(path, {click}, c.rate, 16);
        AudioError error;
        const auto decoded = AudioFileDecoder::loadAndConvert(path, c.target, &error);
        ASSERT_TRUE(decoded) << error.message;
        const auto& buffer = *decoded->buffer;
        EXPECT_EQ(buffer.frameLength(), std::uint32_t(std::lround(c.frames * c.target.sampleRate() / c.rate)));
        float peak = 0;
        for (std::uint32_t i = 0; i < buffer.frameLength(); ++i)
            peak = std::max(peak, std::fabs(buffer.floatChannelData()[0][i]));
        EXPECT_GT(peak, 0.2f); // the click itself, not silence
    }
}

TEST(AudioFileDecoder, AHeaderThatClaimsMoreCostsWhatTheFileHolds) {
    // Files of 5 to 45 KB whose headers claim 264,811,680 frames (2 GB decoded): each decode holds the
    // frames of the honest file and asks the heap for less than 4 MB in all.
    TempFolder dir;
    const auto files = test::makeLyingFiles(dir.path());
    ASSERT_FALSE(files.empty()) << "the lying files could not be made";
    for (const auto& f : files) {
        for (const AudioFormat& target : {kEngine44, kEngine48}) {
            SCOPED_TRACE(f.name + " at " + std::to_string(int(target.sampleRate())));
            const auto honest = AudioFileDecoder::loadAndConvert(f.honest.string(), target);
            ASSERT_TRUE(honest);
            AudioError error;
            std::optional<CachedAudio> decoded;
            std::size_t bytes = 0;
            {
                test::CountAllocations heap;
                decoded = AudioFileDecoder::loadAndConvert(f.lying.string(), target, &error);
                bytes = heap.bytes();
            }
            ASSERT_TRUE(decoded) << error.message;
            // The decoders' and the resampler's own buffers take up to 2 MB; no reserve on the claim's word.
            EXPECT_LT(bytes, std::size_t(4) << 20);
            // The honest frames, and a block codec's last block whole where the honest header cut it short
            // (the resampler's tail then differs too).
            const std::uint32_t frames = decoded->buffer->frameLength();
            const std::uint32_t honestFrames = honest->buffer->frameLength();
            EXPECT_GE(frames, honestFrames);
            EXPECT_LE(frames, honestFrames + (f.wholeLastBlock ? 1200u : 0u));
            const std::uint32_t same = f.wholeLastBlock ? honestFrames - 512 : honestFrames;
            for (int c = 0; c < 2; ++c)
                for (std::uint32_t i = 0; i < same; ++i)
                    ASSERT_EQ(decoded->buffer->floatChannelData()[c][i], honest->buffer->floatChannelData()[c][i])
                        << "channel " << c << ", frame " << i;
            EXPECT_LT(decoded->buffer->frameCapacity(), frames + frames / 8 + 64); // not the claim
        }
    }
}

TEST(AudioFileDecoder, PathsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    TempFolder dir;
    test::Fifo fifo(dir / "pipe.wav");
    ASSERT_TRUE(fifo.made());
    for (const std::string& path : {fifo.path().string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        double seconds = -1;
        AudioError error;
        std::optional<CachedAudio> decoded;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
            seconds = AudioFileDecoder::probeAudioDuration(path);
            decoded = AudioFileDecoder::loadAndConvert(path, kEngine48, &error);
        }));
        EXPECT_EQ(seconds, 0);
        EXPECT_FALSE(decoded);
        EXPECT_EQ(error.message, path + ": not a regular file");
    }
}

TEST(AudioFileDecoder, ProbeReadsTheLengthWithoutDecoding) {
    TempFolder dir;
    writeWav(dir / "a.wav", {std::vector<float>(22050, 0.1f)}, 44100, 16);
    runTool("ffmpeg -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:a aac " +
            (dir / "b.m4a").string());
    EXPECT_DOUBLE_EQ(AudioFileDecoder::probeAudioDuration((dir / "a.wav").string()), 0.5);
    EXPECT_NEAR(AudioFileDecoder::probeAudioDuration((dir / "b.m4a").string()), 3.0, 0.03);
    EXPECT_EQ(AudioFileDecoder::probeAudioDuration((dir / "missing.wav").string()), 0);
}

TEST(AudioFileDecoder, SliceCopiesTheRangeAndClampsItsStart) {
    // Frame i holds i on the left and -i on the right.
    std::vector<float> l(100), r(100);
    for (int i = 0; i < 100; ++i) {
        l[std::size_t(i)] = float(i);
        r[std::size_t(i)] = -float(i);
    }
    const auto source = audio::test::makeBuffer({l, r});
    struct Case {
        const char* name;
        std::int64_t start;
        std::uint32_t count;
        std::int64_t wantFirst; // -1: no buffer
        std::uint32_t wantCount;
    };
    for (const Case& c : std::vector<Case>{{"middle", 10, 20, 10, 20},
                                           {"start beyond the end: the last frame", 500, 20, 99, 1},
                                           {"negative start: from frame 0", -7, 5, 0, 5},
                                           {"count past the end is cut", 90, 50, 90, 10},
                                           {"count 0", 10, 0, -1, 0}}) {
        SCOPED_TRACE(c.name);
        const auto slice = AudioFileDecoder::sliceBuffer(*source, c.start, c.count);
        if (c.wantFirst < 0) {
            EXPECT_FALSE(slice);
            continue;
        }
        ASSERT_TRUE(slice);
        EXPECT_EQ(slice->format(), source->format());
        ASSERT_EQ(slice->frameLength(), c.wantCount);
        for (std::uint32_t i = 0; i < c.wantCount; ++i) {
            EXPECT_EQ(slice->floatChannelData()[0][i], float(c.wantFirst + i));
            EXPECT_EQ(slice->floatChannelData()[1][i], -float(c.wantFirst + i));
        }
    }
    const auto empty = audio::PcmBuffer::make(source->format(), 10);
    EXPECT_FALSE(AudioFileDecoder::sliceBuffer(*empty, 0, 5));
}

TEST(AudioFileDecoder, SpotPeakMeasuresTheStartOfARange) {
    TempFolder dir;
    // One second at 0.25, then two at 0.75 (the right channel louder), then a last frame at 0.5.
    std::vector<float> l(3 * 48000 + 1), r(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) {
        const float level = i < 48000 ? 0.25f : i < 3 * 48000 ? 0.75f : 0.5f;
        l[i] = (i % 2 ? -level : level) * 0.5f;
        r[i] = i % 2 ? -level : level;
    }
    writeWav(dir / "levels.wav", {l, r}, 48000, 32, true);
    auto file = audio::AudioFile::openForReading(dir / "levels.wav");
    ASSERT_TRUE(file);
    file->setFramePosition(1234);
    EXPECT_FLOAT_EQ(AudioFileDecoder::spotPeak(*file, 0, 48000).value_or(-1), 0.25f);
    EXPECT_FLOAT_EQ(AudioFileDecoder::spotPeak(*file, 48000, 96000).value_or(-1), 0.75f);
    EXPECT_FLOAT_EQ(AudioFileDecoder::spotPeak(*file, 3 * 48000, 96000).value_or(-1), 0.5f); // the last frame
    EXPECT_FALSE(AudioFileDecoder::spotPeak(*file, 3 * 48000 + 1, 96000));                   // past the end
    EXPECT_FALSE(AudioFileDecoder::spotPeak(*file, -1, 100));
    EXPECT_EQ(file->framePosition(), 1234);
}

} // namespace
} // namespace qv
