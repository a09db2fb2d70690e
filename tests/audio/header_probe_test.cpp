// The duration probe against the full reader: files as other programs write them, and damaged ones.
// Plain WAV and AIFF are answered from their header bytes alone; every answer equals the frames the
// reader finds over its rate, and a file the reader cannot open gets no duration.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "AudioTestSupport.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/PcmHeader.h"
#include "support/Fifo.h"

namespace qv::audio::test {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void putLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}

/// The header parse alone, as the probe runs it on the file's first bytes.
std::optional<double> headerOnly(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    unsigned char head[512];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    const auto seconds =
        got > 0 ? plainPcmDuration(fd, std::int64_t(fs::file_size(path)), head, std::size_t(got)) : std::nullopt;
    ::close(fd);
    return seconds;
}

struct Case {
    const char* name;
    const char* recipe; // {in} is the master (a 16-bit stereo WAV), {out} the file; empty for a fixture
    bool fromHeader;    // the header parse answers it by itself
    double tolerance;   // 0: exactly the reader's frames over its rate
};

TEST(HeaderProbe, DurationsEqualTheFullReadersAndPlainHeadersNeedNoDecoder) {
    TempFolder dir;
    // 1.2345 s at 44.1 kHz: no block or packet size divides it.
    const std::size_t frames = 54441;
    const auto master = dir / "master.wav";
    writeWav(master, {sine(440, 44100, frames, 0.5f), sine(660, 44100, frames, 0.4f)}, 44100, 16);

    // Fixtures built from the master's bytes (44-byte header).
    const std::string wav = bytesOf(master);
    writeBytes(dir / "truncated.wav", wav.substr(0, wav.size() * 2 / 3)); // the header states more than the file holds
    writeBytes(dir / "header-cut.wav", wav.substr(0, 30));
    writeBytes(dir / "text.wav", std::string(4000, 'x') + "this is not a sound\n");
    // An odd-sized chunk before the data, without the pad byte RIFF asks for.
    std::string odd = wav.substr(0, 36) + "junk" + std::string("\x03\0\0\0", 4) + "abc" + wav.substr(36);
    putLe32(odd, 4, std::uint32_t(odd.size() - 8));
    writeBytes(dir / "odd-chunk.wav", odd);
    // A data chunk whose size is not a whole number of frames.
    std::string ragged = wav + "z";
    putLe32(ragged, 40, std::uint32_t(frames * 4 + 1));
    putLe32(ragged, 4, std::uint32_t(ragged.size() - 8));
    writeBytes(dir / "ragged.wav", ragged);

    const std::vector<Case> cases = {
        {"16.wav", "sox {in} -b 16 {out}", true, 0},
        {"24.wav", "sox {in} -b 24 {out}", true, 0},
        {"float.wav", "sox {in} -e floating-point -b 32 {out}", true, 0},
        {"double.wav", "sox {in} -e floating-point -b 64 {out}", true, 0},
        {"8.wav", "sox {in} -b 8 {out}", true, 0},
        {"ffmpeg-list.wav", "ffmpeg -y -i {in} -c:a pcm_s24le {out}", true, 0},  // a LIST chunk before the data
        {"six-channels.wav", "sox {in} -b 24 {out} remix 1 2 1 2 1 2", true, 0}, // extensible
        {"bwf.wav", "ffmpeg -y -i {in} -write_bext 1 -metadata description=cue -c:a pcm_s16le {out}", true, 0},
        {"16.aiff", "sox {in} -b 16 {out}", true, 0},
        {"24.aiff", "sox {in} -b 24 {out}", true, 0},
        {"sowt.aifc", "ffmpeg -y -i {in} -c:a pcm_s16le -f aiff {out}", true, 0},
        {"t.flac", "sox {in} {out}", false, 0},
        {"adpcm.wav", "ffmpeg -y -i {in} -c:a adpcm_ima_wav {out}", false, 0.05},
        {"t.mp3", "ffmpeg -y -i {in} -c:a libmp3lame {out}", false, 0.06},
        {"t.m4a", "ffmpeg -y -i {in} -c:a aac {out}", false, 0.06},
        {"truncated.wav", "", false, 0},
        {"odd-chunk.wav", "", false, 0},
        {"ragged.wav", "", false, 0},
        {"header-cut.wav", "", false, 0},
        {"text.wav", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        if (*c.recipe) {
            std::string command = c.recipe;
            command.replace(command.find("{in}"), 4, master.string());
            command.replace(command.find("{out}"), 5, path.string());
            runTool(command);
        }
        const auto probed = probeMediaDuration(path);
        const auto file = AudioFile::openForReading(path);
        if (!file) {
            EXPECT_FALSE(probed) << *probed; // what cannot be read states no length
            EXPECT_FALSE(headerOnly(path));
            continue;
        }
        // The reader's real length: a header that overstates the file is corrected by the read.
        const auto length = file->confirmedLength();
        ASSERT_TRUE(length);
        const double seconds = double(*length) / file->processingFormat().sampleRate();
        ASSERT_TRUE(probed);
        if (c.tolerance == 0) {
            EXPECT_EQ(*probed, seconds);
        } else {
            EXPECT_NEAR(*probed, seconds, c.tolerance);
        }
        const auto fromHeader = headerOnly(path);
        EXPECT_EQ(fromHeader.has_value(), c.fromHeader);
        if (fromHeader) {
            EXPECT_EQ(*fromHeader, seconds);
        }
    }
}

TEST(HeaderProbe, AnOpenFileIsProbedFromItsDescriptorWhenAFifoTookItsPlace) {
    // Every reader of the probe, a film without sound among them: each answers from the descriptor
    // alone, never waiting on the pipe that now stands at the file's path, and leaves it open.
    TempFolder dir;
    const auto master = dir / "master.wav";
    writeWav(master, {sine(440, 44100, 44100, 0.5f)}, 44100, 16);
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"16.wav", "sox {in} -b 16 {out}"},
        {"t.flac", "sox {in} {out}"},
        {"t.mp3", "ffmpeg -y -i {in} -c:a libmp3lame {out}"},
        {"t.m4a", "ffmpeg -y -i {in} -c:a aac {out}"},
        {"film.mp4", "ffmpeg -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4 {out}"},
    };
    for (const auto& [name, recipe] : cases) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        std::string command = recipe;
        if (const auto in = command.find("{in}"); in != std::string::npos) command.replace(in, 4, master.string());
        command.replace(command.find("{out}"), 5, path.string());
        runTool(command);
        const auto expected = probeMediaDuration(path);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(*expected, 1.0, 0.1);

        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto size = std::int64_t(fs::file_size(path));
        fs::rename(path, dir / (std::string(name) + ".moved"));
        qv::test::Fifo fifo(path);
        ASSERT_TRUE(fifo.made());
        std::optional<double> probed;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { probed = probeOpenMediaDuration(fd, size, path); }))
            << "opened the path again";
        EXPECT_EQ(::close(fd), 0) << "the probe closed the caller's descriptor";
        EXPECT_EQ(probed, expected);
    }
}

} // namespace
} // namespace qv::audio::test
