// Audio files (every supported container, generated here), their errors, quick durations and the
// converter.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioFile.h"

namespace qv::audio::test {
namespace {

constexpr int kRate = 48000;
// Equal to the rate, so the reference lasts exactly one second, the duration expected from the
// probe further down.
constexpr std::size_t kFrames = 48000;

// The two channels differ in pitch and level, so swapped or merged channels fail the comparison.
// Writing and checking both call this, so it must return the same samples each time.
std::vector<std::vector<float>> reference() {
    return {sine(1000, kRate, kFrames, 0.5f), sine(440, kRate, kFrames, 0.25f)};
}

// Reads from the file's current position, so it needs a freshly opened file, and it leaves the
// position at the end. A failed read is recorded but does not stop the test; the planes are as
// long as the frames actually read.
std::vector<std::vector<float>> decodeAll(AudioFile& file) {
    auto buffer = PcmBuffer::make(file.processingFormat(), std::uint32_t(file.length()));
    EXPECT_TRUE(file.read(*buffer));
    std::vector<std::vector<float>> planes;
    for (int c = 0; c < buffer->channelCount(); ++c)
        planes.emplace_back(buffer->floatChannelData()[c], buffer->floatChannelData()[c] + buffer->frameLength());
    return planes;
}

// Compares sample by sample without aligning, so a delay counts as noise. Frames beyond the
// shorter vector are ignored, so the length needs its own check. The floor on the noise avoids a
// division by zero for identical signals, and empty input gives minus infinity, which fails any
// minimum.
double snrDb(const std::vector<float>& want, const std::vector<float>& got) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        signal += double(want[i]) * want[i];
        noise += (double(want[i]) - got[i]) * (double(want[i]) - got[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-30));
}

TEST(AudioFileFormats, EveryFormatDecodesToTheRightLengthAndContent) {
    TempFolder dir;
    const auto master = dir / "master.wav";
    // The master is 32-bit float, so the error measured later comes from the target format and not
    // from the source handed to the tools.
    writeWav(master, reference(), kRate, 32, true);
    struct Case {
        std::string name;
        std::string make; // shell command with {in} and {out}, or empty when written here
        // A negative value selects the lossy checks. Zero, as for float.wav, demands identical
        // samples.
        double maxError;  // lossless: largest sample error; lossy: 0 (SNR below)
        const char* decoder;
    };
    // The lossless limits are one step of the sample format plus a little float rounding: 1/32768,
    // about 3.05e-5, for 16 bits. The -D option turns off sox's dither, whose added noise could
    // exceed that single step.
    const std::vector<Case> cases = {
        {"int16.wav", "", 1.0 / 32768 + 1e-7, "sndfile"},
        {"int24.wav", "", 1.0 / 8388608 + 1e-7, "sndfile"},
        {"int32.wav", "", 1e-7, "sndfile"},
        {"float.wav", "", 0, "sndfile"},
        {"t.aiff", "sox {in} -b 24 -D {out}", 1.0 / 8388608 + 1e-7, "sndfile"},
        {"t.flac", "sox {in} -b 16 -D {out}", 1.0 / 32768 + 1e-7, "sndfile"},
        {"t.ogg", "sox {in} -C 6 {out}", -1, "ffmpeg"},
        {"t.mp3", "ffmpeg -y -i {in} -c:a libmp3lame -b:a 192k {out}", -1, "ffmpeg"},
        {"t.m4a", "ffmpeg -y -i {in} -c:a aac -b:a 192k {out}", -1, "ffmpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        // Cases with an empty command are written here by name. A new one needs its own line, or
        // there will be no file to open.
        if (c.name == "int16.wav") writeWav(path, reference(), kRate, 16);
        if (c.name == "int24.wav") writeWav(path, reference(), kRate, 24);
        if (c.name == "int32.wav") writeWav(path, reference(), kRate, 32);
        if (c.name == "float.wav") writeWav(path, reference(), kRate, 32, true);
        if (!c.make.empty()) {
            std::string command = c.make;
            // 4 and 5 are the lengths of the placeholders. Each command must contain both, since
            // replace throws when find returns npos.
            command.replace(command.find("{in}"), 4, master.string());
            command.replace(command.find("{out}"), 5, path.string());
            runTool(command);
        }
        AudioError error;
        auto file = AudioFile::openForReading(path, &error);
        ASSERT_TRUE(file) << error.message;
        EXPECT_STREQ(file->decoderName(), c.decoder);
        EXPECT_EQ(file->processingFormat().sampleRate(), kRate);
        EXPECT_EQ(file->processingFormat().channelCount(), 2);
        EXPECT_EQ(file->length(), std::int64_t(kFrames)); // encoder delay and padding removed
        const auto planes = decodeAll(*file);
        // Stops the test before the loops below index planes that are too short.
        ASSERT_EQ(planes[0].size(), kFrames);
        const auto want = reference();
        for (int ch = 0; ch < 2; ++ch) {
            // 20 dB means the signal has 100 times the power of the error. One frame of delay
            // shifts a 1 kHz tone by 1/48 of a period, which alone brings the SNR down to about
            // 17.7 dB, so the first channel catches even that.
            if (c.maxError >= 0) {
                double worst = 0;
                for (std::size_t i = 0; i < kFrames; ++i)
                    worst = std::max(worst, std::fabs(double(planes[std::size_t(ch)][i]) - want[std::size_t(ch)][i]));
                EXPECT_LE(worst, c.maxError) << "channel " << ch;
            } else {
                // Lossy: aligned to the sample (a delay of even a few frames ruins the SNR of a 1 kHz tone).
                EXPECT_GT(snrDb(want[std::size_t(ch)], planes[std::size_t(ch)]), 20.0) << "channel " << ch;
            }
        }
        // Positioned reads, backwards and far ahead, give the same frames as the straight decode (lossy
        // decoders differ in the last digits: their noise substitution is random).
        const bool lossy = c.maxError < 0;
        // The order forces seeks both ways. Even the start at 47000 leaves 1000 frames, so all
        // these reads return the full 700.
        for (std::int64_t at : {30000, 5000, 47000, 100, 40000}) {
            std::vector<float> a(700), b(700);
            // readFrames takes one pointer per channel, so b must be there although only the left
            // channel is compared.
            float* dest[] = {a.data(), b.data()};
            ASSERT_EQ(file->readFrames(at, dest, 700), std::min<std::int64_t>(700, std::int64_t(kFrames) - at));
            for (std::size_t i = 0; i + std::size_t(at) < kFrames && i < 700; ++i)
                ASSERT_NEAR(a[i], planes[0][std::size_t(at) + i], lossy ? 5e-3 : 1e-7)
                    << "read at " << at << " frame " << i;
        }
    }
}

TEST(AudioFileFormats, BadFilesGiveAClearErrorNeverACrash) {
    TempFolder dir;
    writeWav(dir / "good.wav", reference(), kRate, 16);
    {
        // The block closes the streams before the files are opened, so their contents are on disk
        // by then.
        std::ofstream(dir / "empty.wav").flush();
        std::ofstream(dir / "text.wav") << "this is not audio at all\n";
        std::ifstream in(dir / "good.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // 30 bytes end inside the 44-byte header, before any audio data.
        std::ofstream(dir / "header-cut.wav", std::ios::binary) << bytes.substr(0, 30);
        std::ofstream(dir / "noise.bin", std::ios::binary) << std::string(5000, '\x5a');
    }
    writeWav(dir / "65ch.wav", std::vector<std::vector<float>>(65, std::vector<float>(10, 0.1f)), kRate, 16);
    writeWav(dir / "10hz.wav", {std::vector<float>(10, 0.1f)}, 10, 16);
    writeWav(dir / "zero-channels.wav", {std::vector<float>(10, 0.1f)}, kRate, 16);
    {
        std::fstream patch(dir / "zero-channels.wav", std::ios::in | std::ios::out | std::ios::binary);
        // Byte 22 of this header holds the 16-bit channel count. Opening for both reading and
        // writing patches it in place instead of truncating the file. The length 2 must be given,
        // because as a C string the literal is empty.
        patch.seekp(22);
        patch.write("\0\0", 2);
    }
    // The name exists, so this must be reported as unreadable and not as missing.
    std::filesystem::create_directory(dir / "folder.wav");

    using Code = AudioError::Code;
    struct Case {
        std::string name;
        // Any code in the list is accepted: a header with zero channels may be rejected as not
        // audio or for its channel count.
        std::vector<Code> codes;
    };
    for (const Case& c : std::vector<Case>{{"missing.wav", {Code::notFound}},
                                           {"empty.wav", {Code::empty}},
                                           {"text.wav", {Code::notAudio}},
                                           {"noise.bin", {Code::notAudio}},
                                           {"header-cut.wav", {Code::notAudio}},
                                           {"folder.wav", {Code::unreadable}},
                                           {"65ch.wav", {Code::unsupportedChannels}},
                                           {"zero-channels.wav", {Code::unsupportedChannels, Code::notAudio}},
                                           {"10hz.wav", {Code::unsupportedSampleRate}}}) {
        SCOPED_TRACE(c.name);
        AudioError error;
        EXPECT_FALSE(AudioFile::openForReading(dir / c.name, &error));
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), error.code), c.codes.end()) << error.message;
        // The message must name the file, so that a user with many files can tell which one
        // failed.
        EXPECT_NE(error.message.find(c.name), std::string::npos) << error.message;
        // Broken headers may still state a duration; what is not media states none.
        const bool headerOnly = c.name == "65ch.wav" || c.name == "zero-channels.wav" || c.name == "10hz.wav";
        if (!headerOnly) {
            EXPECT_FALSE(probeMediaDuration(dir / c.name));
        }
    }

    // Cut inside the audio data: what is there is readable, and the length says how much.
    std::ifstream in(dir / "good.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A frame is 4 bytes, two channels of 16 bits. 44 + 8000 + 2 bytes leave 2000 whole frames and
    // half of another, which must be dropped. The header still states 48000 frames, so the length
    // has to follow the data present.
    std::ofstream(dir / "data-cut.wav", std::ios::binary) << bytes.substr(0, 44 + 4 * 2000 + 2);
    auto cut = AudioFile::openForReading(dir / "data-cut.wav");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->length(), 2000);
    const auto planes = decodeAll(*cut);
    EXPECT_NEAR(planes[0][1999], reference()[0][1999], 1e-4);
}

TEST(AudioFileReading, ReadsFollowTheReadPositionAndCheckTheBuffer) {
    TempFolder dir;
    writeWav(dir / "t.wav", reference(), kRate, 32, true);
    auto file = AudioFile::openForReading(dir / "t.wav");
    ASSERT_TRUE(file);
    auto buffer = PcmBuffer::make(file->processingFormat(), 1000);
    // 500 frames remain from here, fewer than the buffer's 1000, so the read succeeds with a
    // shorter frame length.
    file->setFramePosition(47500);
    ASSERT_TRUE(file->read(*buffer));
    EXPECT_EQ(buffer->frameLength(), 500u); // up to the end
    EXPECT_EQ(buffer->floatChannelData()[1][0], reference()[1][47500]);
    EXPECT_EQ(file->framePosition(), 48000);
    // The end is not an error, so a reading loop must stop on a frame length of 0 and not wait for
    // false.
    ASSERT_TRUE(file->read(*buffer));
    EXPECT_EQ(buffer->frameLength(), 0u); // at the end: success, nothing read

    AudioError error;
    auto mono = PcmBuffer::make(AudioFormat::standard(kRate, 1), 100);
    // The position is already at the end, so this also shows that the buffer's format is checked
    // even when there is nothing left to read.
    EXPECT_FALSE(file->read(*mono, &error));
    EXPECT_EQ(error.code, AudioError::Code::badArgument);

    EXPECT_DOUBLE_EQ(*probeMediaDuration(dir / "t.wav"), 1.0);
    runTool("ffmpeg -y -i " + (dir / "t.wav").string() + " -c:a libmp3lame " + (dir / "t.mp3").string());
    // The tolerance is 2880 frames, two and a half MP3 frames of 1152. The quick probe may be off
    // by some padding, unlike length() on an opened file, which must be exact.
    EXPECT_NEAR(*probeMediaDuration(dir / "t.mp3"), 1.0, 0.06);
}

TEST(AudioConverterTest, ConvertsRateChannelsAndSampleFormatOfAWholeBuffer) {
    // 48 kHz mono to 44.1 kHz stereo: about 0.91875 of the frames, the mono on both sides at full level.
    const auto in = makeBuffer({sine(1000, 48000, 48000, 0.5f)});
    auto converter = AudioConverter::make(in->format(), AudioFormat::standard(44100, 2));
    ASSERT_TRUE(converter);
    auto out = converter->convert(*in);
    ASSERT_TRUE(out);
    EXPECT_NEAR(double(out->frameLength()), 44100, 2);
    const auto want = sine(1000, 44100, out->frameLength(), 0.5f);
    // The first 1000 frames and those from 43000 on are left out, because a resampler lacks
    // neighbouring input at the edges. In between, 40 dB also rules out a delay: one frame of
    // shift would leave only about 17 dB.
    std::vector<float> mid(out->floatChannelData()[0] + 1000, out->floatChannelData()[0] + 43000);
    EXPECT_GT(snrDb(std::vector<float>(want.begin() + 1000, want.begin() + 43000), mid), 40.0);
    for (std::uint32_t i = 0; i < out->frameLength(); ++i)
        ASSERT_EQ(out->floatChannelData()[0][i], out->floatChannelData()[1][i]);

    // 16-bit to float at the same rate is a plain scale.
    auto pcm16 = PcmBuffer::make(*AudioFormat::make(48000, 1, SampleFormat::int16), 3);
    // The scale is 1/32768: 16384 becomes 0.5 and the lowest value, -32768, becomes exactly -1.
    pcm16->int16ChannelData()[0][0] = 16384;
    pcm16->int16ChannelData()[0][1] = -32768;
    pcm16->int16ChannelData()[0][2] = 0;
    // The 3 given to make is only the capacity; the frame length says how many frames hold data.
    pcm16->setFrameLength(3);
    auto toFloat = AudioConverter::make(pcm16->format(), AudioFormat::standard(48000, 1));
    auto floats = toFloat->convert(*pcm16);
    ASSERT_TRUE(floats);
    ASSERT_EQ(floats->frameLength(), 3u);
    EXPECT_FLOAT_EQ(floats->floatChannelData()[0][0], 0.5f);
    EXPECT_FLOAT_EQ(floats->floatChannelData()[0][1], -1.0f);

    // Six channels (5.1) fold to stereo with the centre in both sides.
    std::vector<std::vector<float>> surround(6, std::vector<float>(256, 0.0f));
    // Only the centre carries signal, so whatever reaches the stereo output came from it. The
    // checks ask for an audible and equal level on both sides but do not fix the fold's gain.
    surround[2].assign(256, 0.5f); // centre
    auto fold = AudioConverter::make(AudioFormat::standard(48000, 6), AudioFormat::standard(48000, 2));
    auto stereo = fold->convert(*makeBuffer(surround));
    ASSERT_TRUE(stereo);
    EXPECT_GT(stereo->floatChannelData()[0][100], 0.1f);
    EXPECT_FLOAT_EQ(stereo->floatChannelData()[0][100], stereo->floatChannelData()[1][100]);

    // Too small an output buffer is an error, not a silent cut.
    auto small = PcmBuffer::make(AudioFormat::standard(44100, 2), 100);
    AudioError error;
    // The converter from the start of the test needs room for about 44100 frames and gets 100.
    EXPECT_FALSE(converter->convert(*in, *small, &error));
    EXPECT_EQ(error.code, AudioError::Code::conversionFailed);
}

} // namespace
} // namespace qv::audio::test
