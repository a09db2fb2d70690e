// Media files as other programs write them (generated here with sox and ffmpeg): every format reads the
// same frames at a position whatever was read before, a length is the frames that can be read, and cut,
// damaged and lying files read what they hold.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "AudioTestSupport.h"
#include "platform/audio/AudioFile.h"
#include "support/Fifo.h"
#include "support/LyingHeaders.h"

namespace qv::audio::test {
namespace {

using Planes = std::vector<std::vector<float>>;
namespace fs = std::filesystem;

constexpr int kMediaRate = 44100;
constexpr std::int64_t kMasterFrames = 441542; // ten seconds and a bit: no codec's block size divides it

/// The master every format is made from: a sweep per channel, below the bands where AAC would substitute
/// noise (which decodes differently every time), loud enough that a shift of one frame shows.
fs::path writeMaster(const TempFolder& dir) {
    const auto master = dir / "master.wav";
    std::vector<std::vector<float>> planes(2, std::vector<float>(kMasterFrames));
    double phaseL = 0, phaseR = 0;
    for (std::int64_t i = 0; i < kMasterFrames; ++i) {
        const double t = double(i) / double(kMasterFrames);
        phaseL += 2 * M_PI * (60 + 6000 * t) / kMediaRate;
        phaseR += 2 * M_PI * (5000 - 4900 * t) / kMediaRate;
        planes[0][std::size_t(i)] = float(0.5 * std::sin(phaseL));
        planes[1][std::size_t(i)] = float(0.4 * std::sin(phaseR));
    }
    writeWav(master, planes, kMediaRate, 24);
    return master;
}

/// Loud stereo noise at `rate`, three seconds unless said: AAC codes much of it by noise substitution.
fs::path writeNoise(const TempFolder& dir, int rate, float level, unsigned seed, int seconds = 3) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-level, level);
    Planes planes(2, std::vector<float>(std::size_t(seconds * rate)));
    for (auto& plane : planes)
        for (float& sample : plane)
            sample = noise(random);
    const auto path = dir / ("noise" + std::to_string(rate) + "-" + std::to_string(seconds) + "s.wav");
    writeWav(path, planes, rate, 16);
    return path;
}

void make(const std::string& recipe, const fs::path& in, const fs::path& out) {
    std::string command = recipe;
    command.replace(command.find("{in}"), 4, in.string());
    command.replace(command.find("{out}"), 5, out.string());
    runTool(command);
}

/// "" when frames [at, at + got) of `read` are those of `reference` to the last bit; else where they differ,
/// and by how many frames they are shifted when they are.
std::string compare(const Planes& reference, const Planes& read, std::int64_t at, std::int64_t got) {
    const auto n = std::int64_t(reference[0].size());
    auto worstAt = [&](std::int64_t shift) {
        double worst = 0;
        for (std::size_t c = 0; c < reference.size(); ++c)
            for (std::int64_t i = 0; i < got; ++i) {
                const std::int64_t k = at + i + shift;
                if (k < 0 || k >= n) return 1e9;
                worst = std::max(worst, std::fabs(double(read[c][std::size_t(i)]) - reference[c][std::size_t(k)]));
            }
        return worst;
    };
    const double worst = worstAt(0);
    if (worst == 0) return "";
    std::string text = "read at " + std::to_string(at) + " differs by " + std::to_string(worst);
    for (std::int64_t shift = 1; shift <= 4096; ++shift)
        for (std::int64_t s : {-shift, shift})
            if (worstAt(s) == 0)
                return text + ", " + std::to_string(std::abs(s)) + (s < 0 ? " frames early" : " frames late");
    return text;
}

/// Makes `path` from `source` by `recipe` and decodes it from the start to the end.
Planes madeAndDecoded(const std::string& recipe, const fs::path& source, const fs::path& path) {
    make(recipe, source, path);
    auto file = AudioFile::openForReading(path);
    EXPECT_TRUE(file) << path;
    return file ? readToEnd(*file) : Planes(2);
}

/// Reads 700 frames at each position and compares them with the reference.
void checkPositionedReads(AudioFile& file, const Planes& reference, const std::vector<std::int64_t>& positions,
                          const char* what) {
    const auto n = std::int64_t(reference[0].size());
    Planes read(reference.size(), std::vector<float>(700));
    std::vector<float*> dest;
    for (auto& c : read)
        dest.push_back(c.data());
    for (std::int64_t at : positions) {
        const std::int64_t got = file.readFrames(at, dest.data(), 700);
        ASSERT_EQ(got, std::clamp<std::int64_t>(n - at, 0, 700)) << what << ": read at " << at;
        const std::string difference = compare(reference, read, at, got);
        ASSERT_EQ(difference, "") << what;
    }
}

/// Every format reads at a position the sequential decode's samples to the last bit, lossy ones too.
struct Format {
    const char* name;
    const char* recipe; // {in} is the master, {out} the file
    bool masterLength;  // decodes to the master's length exactly (gapless, or lossless)
};

const std::vector<Format>& formats() {
    static const std::vector<Format> list = {
        {"pcm.wav", "sox {in} -b 16 {out}", true},
        {"pcm.aiff", "sox {in} -b 24 {out}", true},
        {"t.flac", "sox {in} -b 16 {out}", true},
        {"pcm.caf", "sox {in} -b 16 {out}", true},
        {"ffmpeg-vorbis.ogg", "ffmpeg -y -i {in} -c:a libvorbis {out}", true},
        {"sox-vorbis.ogg", "sox {in} -C 5 {out}", true},
        {"t.opus", "ffmpeg -y -i {in} -c:a libopus {out}", false},
        {"44k.mp3", "ffmpeg -y -i {in} -c:a libmp3lame -b:a 160k {out}", true},
        {"22k.mp3", "ffmpeg -y -i {in} -ar 22050 -c:a libmp3lame {out}", false},
        {"24k.mp3", "ffmpeg -y -i {in} -ar 24000 -c:a libmp3lame {out}", false},
        {"t.m4a", "ffmpeg -y -i {in} -c:a aac -b:a 192k {out}", false}, // its edit list drops a few
        {"adts.aac", "ffmpeg -y -i {in} -c:a aac -b:a 192k {out}", false},
        {"vorbis.webm", "ffmpeg -y -i {in} -c:a libvorbis {out}", false},
        {"opus.webm", "ffmpeg -y -i {in} -c:a libopus {out}", false},
        {"flac.mka", "ffmpeg -y -i {in} -c:a flac {out}", true},
        {"flac.oga", "ffmpeg -y -i {in} -c:a flac {out}", true},
        {"gsm.wav", "sox {in} -r 8000 -c 1 -e gsm-full-rate {out}", false},
        {"ima-adpcm.wav", "sox {in} -e ima-adpcm {out}", true},
        {"mp3-in.wav", "ffmpeg -y -i {in} -c:a libmp3lame -f wav {out}", false},
        {"t.mp2", "ffmpeg -y -i {in} -c:a mp2 {out}", false},
        {"wmav2.wma", "ffmpeg -y -i {in} -c:a wmav2 {out}", false},
        {"wmav1.wma", "ffmpeg -y -i {in} -c:a wmav1 {out}", false},
        {"alac.m4a", "ffmpeg -y -i {in} -c:a alac {out}", true},
    };
    return list;
}

/// Positions a player asks for: the start, packet boundaries (AAC 1024, MPEG 1152, WMA 2048, FLAC 4096; at 65536
/// a fresh AAC decoder takes over), the middle, frames around the end, and random ones.
std::vector<std::int64_t> positionsIn(std::int64_t n, unsigned seed) {
    std::vector<std::int64_t> positions;
    for (std::int64_t at : {n - 700, std::int64_t(0), std::int64_t(1), n - 1, n / 2, std::int64_t(3), n - 2000})
        positions.push_back(std::clamp<std::int64_t>(at, 0, n - 1));
    for (std::int64_t at : {1023, 1024, 1152, 2047, 2048, 4095, 4096, 65536})
        positions.push_back(std::min(at, n - 1));
    std::mt19937 random(seed);
    for (int i = 0; i < 24; ++i)
        positions.push_back(std::int64_t(random() % std::uint32_t(n)));
    return positions;
}

TEST(MediaReads, EveryFormatReadsAnyPositionAsAFreshSequentialDecodeDoes) {
    TempFolder dir;
    const auto master = writeMaster(dir);
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const auto path = dir / f.name;
        make(f.recipe, master, path);

        AudioError error;
        auto fresh = AudioFile::openForReading(path, &error);
        ASSERT_TRUE(fresh) << error.message;
        const Planes reference = readToEnd(*fresh);
        const auto n = std::int64_t(reference[0].size());
        ASSERT_GT(n, 0);
        // Once the end has been read the length is the frames that can be read, whatever was stated.
        EXPECT_EQ(fresh->length(), n);
        EXPECT_FALSE(fresh->lengthIsEstimate());
        if (f.masterLength) {
            EXPECT_EQ(n, kMasterFrames);
        }
        // A length stated as exact is the decoded one from the start.
        auto stated = AudioFile::openForReading(path);
        if (!stated->lengthIsEstimate()) {
            EXPECT_EQ(stated->length(), n);
        }

        // A loop or a seek after the first pass: read to the end, then positioned reads.
        auto looped = AudioFile::openForReading(path);
        readToEnd(*looped);
        checkPositionedReads(*looped, reference, positionsIn(n, 1), "after a read to the end");
        // Seeks back and forth in a file that has not been read before.
        checkPositionedReads(*stated, reference, positionsIn(n, 2), "freshly opened");
    }
}

TEST(MediaReads, AReadAfterAReadToTheEndGivesWhatAFreshOpenReadsThere) {
    // Loud noise, which some decoders code from state a preroll does not bring back to the last bit (AAC's
    // noise substitution, Opus' filters). A loop or a seek after the first pass must read the samples a
    // fresh open reads at that frame, to the last bit; within the first two seconds (where a fresh open
    // decodes on from the start) those of the sequential decode too.
    TempFolder dir;
    constexpr int rate = 48000;
    const auto source = writeNoise(dir, rate, 0.6f, 11);
    const std::pair<const char*, const char*> kinds[] = {
        {"noise.m4a", "ffmpeg -y -i {in} -c:a aac {out}"},
        {"noise.aac", "ffmpeg -y -i {in} -c:a aac {out}"},
        {"noise.mp3", "ffmpeg -y -i {in} -c:a libmp3lame {out}"},
        {"noise.ogg", "ffmpeg -y -i {in} -c:a libvorbis {out}"},
        {"noise.opus", "ffmpeg -y -i {in} -c:a libopus {out}"},
    };
    for (const auto& [name, recipe] : kinds) {
        SCOPED_TRACE(name);
        const Planes reference = madeAndDecoded(recipe, source, dir / name);
        const auto n = std::int64_t(reference[0].size());
        ASSERT_GT(n, 2 * rate);

        auto looped = AudioFile::openForReading(dir / name);
        Planes read(2, std::vector<float>(2048)), fresh(2, std::vector<float>(2048));
        float* readTo[] = {read[0].data(), read[1].data()};
        float* freshTo[] = {fresh[0].data(), fresh[1].data()};
        for (std::int64_t at : {std::int64_t(rate * 3 / 2), std::int64_t(rate / 5), std::int64_t(7),
                                std::int64_t(rate * 5 / 2), n - 2048}) {
            readToEnd(*looped);
            const std::int64_t got = looped->readFrames(at, readTo, 2048);
            ASSERT_EQ(got, std::min<std::int64_t>(2048, n - at)) << "at " << at;
            auto opened = AudioFile::openForReading(dir / name);
            ASSERT_EQ(opened->readFrames(at, freshTo, 2048), got) << "at " << at;
            EXPECT_EQ(compare(fresh, read, 0, got), "") << "fresh open, at " << at;
            if (at + got <= 2 * rate) {
                EXPECT_EQ(compare(reference, read, at, got), "");
            }
        }
    }
}

TEST(MediaReads, NoiseCodedStreamsReadAtAnyPositionTheSamplesOfTheSequentialDecode) {
    // Loud noise at 44.1 kHz: FFmpeg's AAC encoder codes much of it by noise substitution, WMA at a low
    // bitrate by noise coding, and the AC-3 decoder dithers, each from a generator that runs on through the
    // stream. A positioned read, from a fresh open or after a read to the end, gives the sequential decode's
    // samples to the last bit: at the start's priming, across packet boundaries (1024 frames), in the
    // middle and at the end.
    TempFolder dir;
    struct Kind {
        const char* name;
        const char* recipe;
        int seconds; // WMA's decoder is restarted less often than AAC's: its end lies past a restart
    };
    const Kind kinds[] = {
        {"noise.m4a", "ffmpeg -y -i {in} -c:a aac {out}", 3},
        {"noise.aac", "ffmpeg -y -i {in} -c:a aac {out}", 3},
        {"noise.ac3", "ffmpeg -y -i {in} -c:a ac3 {out}", 3},
        {"noise.mp3", "ffmpeg -y -i {in} -c:a libmp3lame {out}", 3},
        {"noise.wma", "ffmpeg -y -i {in} -c:a wmav2 -b:a 32k {out}", 9},
    };
    for (const auto& [name, recipe, seconds] : kinds) {
        SCOPED_TRACE(name);
        const auto source = writeNoise(dir, kMediaRate, 0.7f, 7, seconds);
        const Planes reference = madeAndDecoded(recipe, source, dir / name);
        const auto n = std::int64_t(reference[0].size());
        ASSERT_GT(n, 127300 + 700);
        std::vector<std::int64_t> positions;
        for (std::int64_t at : {0, 1, 1023, 1024, 1025, 2047, 2048, 65535, 65536, 90000, 127300})
            positions.push_back(at);
        for (std::int64_t back : {1024, 700, 1})
            positions.push_back(n - back);
        for (std::int64_t at : positions) {
            auto fresh = AudioFile::openForReading(dir / name);
            checkPositionedReads(*fresh, reference, {at}, "freshly opened");
        }
        auto looped = AudioFile::openForReading(dir / name);
        readToEnd(*looped);
        checkPositionedReads(*looped, reference, positions, "after a read to the end");
        std::reverse(positions.begin(), positions.end());
        checkPositionedReads(*looped, reference, positions, "backwards");
    }
}

TEST(MediaReads, ShortClicksReadTheSameAnywhereInEveryFormat) {
    // Ten frames: less than one codec frame, less than a resampler's filter.
    TempFolder dir;
    std::vector<float> click(10, 0.0f);
    click[4] = 0.9f;
    click[5] = -0.6f;
    writeWav(dir / "click.wav", {click, click}, kMediaRate, 16);
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const auto path = dir / (std::string("click-") + f.name);
        make(f.recipe, dir / "click.wav", path);
        AudioError error;
        auto fresh = AudioFile::openForReading(path, &error);
        if (!fresh) {
            // Some encoders write no frame a decoder can read for so short an input (FFmpeg's own command
            // reads nothing from these either): that file is refused with a clear error.
            static const std::set<std::string> writeNothing = {
                "t.opus", "opus.webm", "22k.mp3", "24k.mp3", "t.m4a", "adts.aac", "t.mp2", "wmav2.wma", "wmav1.wma"};
            EXPECT_TRUE(writeNothing.count(f.name)) << error.message;
            EXPECT_NE(error.message.find(path.filename().string()), std::string::npos) << error.message;
            continue;
        }
        const Planes reference = readToEnd(*fresh);
        const auto n = std::int64_t(reference[0].size());
        ASSERT_GT(n, 0);
        EXPECT_EQ(fresh->length(), n);
        auto looped = AudioFile::openForReading(path);
        readToEnd(*looped);
        checkPositionedReads(*looped, reference, positionsIn(n, 4), "after a read to the end");
    }
}

TEST(MediaReads, GsmInWavHoldsTheFramesItsHeaderCountsNotWholeBlocks) {
    // GSM packs 320 frames a block: 4000 frames end inside the thirteenth block.
    TempFolder dir;
    writeWav(dir / "pcm8k.wav", {sine(440, 8000, 4000, 0.5f)}, 8000, 16);
    make("sox {in} -e gsm-full-rate {out}", dir / "pcm8k.wav", dir / "gsm.wav");
    auto file = AudioFile::openForReading(dir / "gsm.wav");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->length(), 4000);
    const Planes frames = readToEnd(*file);
    ASSERT_EQ(frames[0].size(), 4000u);
    float tail = 0;
    for (std::size_t i = 3700; i < 4000; ++i)
        tail = std::max(tail, std::fabs(frames[0][i]));
    EXPECT_LT(tail, 0.8f); // the tone, not the full-scale garbage past the header's count
}

/// The first half of `path`'s bytes, as a file copied short would be.
fs::path cutInHalf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const fs::path cut = path.parent_path() / ("cut-" + path.filename().string());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    return cut;
}

TEST(MediaReads, AFileCutShortReadsWhatItHoldsAndItsLengthFollows) {
    TempFolder dir;
    const auto master = writeMaster(dir);
    for (const char* name :
         {"t.flac", "44k.mp3", "ffmpeg-vorbis.ogg", "t.opus", "vorbis.webm", "adts.aac", "pcm.wav"}) {
        SCOPED_TRACE(name);
        const auto it = std::find_if(formats().begin(), formats().end(),
                                     [&](const Format& f) { return f.name == std::string(name); });
        make(it->recipe, master, dir / name);
        const auto cut = cutInHalf(dir / name);

        const auto seconds = probeMediaDuration(cut);
        if (seconds) {
            EXPECT_LE(*seconds, 10.1); // a header may state the whole, never an endless length
        }
        AudioError error;
        auto file = AudioFile::openForReading(cut, &error);
        ASSERT_TRUE(file) << error.message;
        EXPECT_LE(file->length(), std::int64_t(10.1 * file->processingFormat().sampleRate()));
        const std::int64_t stated = file->length();
        const Planes reference = readToEnd(*file);
        const auto n = std::int64_t(reference[0].size());
        EXPECT_GT(n, kMasterFrames / 4);
        EXPECT_LT(n, kMasterFrames * 3 / 4);
        EXPECT_EQ(file->length(), n);
        EXPECT_FALSE(file->lengthIsEstimate());

        // Past the real end there is nothing, where the header promised audio; before it the same frames.
        auto again = AudioFile::openForReading(cut);
        std::vector<float> l(700), r(700);
        float* dest[] = {l.data(), r.data()};
        if (stated > n + 700) {
            EXPECT_EQ(again->readFrames(stated - 700, dest, 700), 0);
        }
        checkPositionedReads(*again, reference, positionsIn(n, 3), "cut");
        EXPECT_EQ(again->length(), n);
    }
}

/// The bytes of one second of MPEG audio encoded with ffmpeg's `options`, as raw frames (no ID3 tag, no
/// info frame), so that streams can be spliced.
std::string mpegFrames(const TempFolder& dir, const std::string& options, const std::string& name) {
    writeWav(dir / "src.wav", {sine(440, kMediaRate, kMediaRate, 0.5f), sine(660, kMediaRate, kMediaRate, 0.3f)},
             kMediaRate, 16);
    const bool mp3 = fs::path(name).extension() == ".mp3";
    make("ffmpeg -y -i {in} " + options + (mp3 ? " -f mp3 -write_xing 0 -id3v2_version 0 {out}" : " -f mp2 {out}"),
         dir / "src.wav", dir / name);
    std::ifstream in(dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(MediaReads, AnMpegStreamWhoseFramesChangeLayoutReadsAsTheStreamsLayout) {
    TempFolder dir;
    struct Splice {
        const char* name;
        const char* first;  // ffmpeg output options of the stream's first part
        const char* second; // and of the part spliced after it
        int secondChannels;
    };
    for (const Splice& s : {Splice{"stereo-then-mono.mp3", "-c:a libmp3lame -ac 2", "-c:a libmp3lame -ac 1", 1},
                            Splice{"stereo-then-mono.mp2", "-c:a mp2 -ac 2", "-c:a mp2 -ac 1", 1},
                            Splice{"44k-then-48k.mp3", "-c:a libmp3lame", "-c:a libmp3lame -ar 48000", 2}}) {
        SCOPED_TRACE(s.name);
        const std::string ext = fs::path(s.name).extension().string();
        const std::string first = mpegFrames(dir, s.first, "a" + ext);
        const std::string second = mpegFrames(dir, s.second, "b" + ext);
        std::ofstream(dir / s.name, std::ios::binary) << first << second << first;

        AudioError error;
        auto file = AudioFile::openForReading(dir / s.name, &error);
        ASSERT_TRUE(file) << error.message;
        EXPECT_EQ(file->processingFormat().channelCount(), 2);
        const Planes frames = readToEnd(*file);
        // Three seconds of audio at the stream's rate, give or take each part's codec delay and padding.
        const double rate = file->processingFormat().sampleRate();
        EXPECT_NEAR(double(frames[0].size()) / rate, 3.0, 0.2);
        const auto middle = std::size_t(1.5 * rate);
        if (s.secondChannels == 1) {
            // The mono part on both channels.
            for (std::size_t i = middle; i < middle + 2000; ++i)
                ASSERT_EQ(frames[0][i], frames[1][i]) << i;
        }
        double energy = 0;
        for (std::size_t i = middle; i < middle + 2000; ++i)
            energy += double(frames[0][i]) * frames[0][i];
        EXPECT_GT(energy / 2000, 0.02); // the tones, not silence
        // Every probe of the file survives it too.
        EXPECT_TRUE(probeMediaDuration(dir / s.name));
    }
}

TEST(MediaReads, AnMp3OfValidFrameHeadersOverGarbageStatesAnEstimateAndReadsWhatDecodes) {
    TempFolder dir;
    std::string bytes = mpegFrames(dir, "-c:a libmp3lame -b:a 128k", "clean.mp3");
    // Keep each frame's four header bytes, overwrite the rest of it.
    std::mt19937 random(7);
    std::size_t frames = 0;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const auto b1 = std::uint8_t(bytes[at + 1]), b2 = std::uint8_t(bytes[at + 2]);
        if (std::uint8_t(bytes[at]) != 0xff || (b1 & 0xe0) != 0xe0) {
            ++at;
            continue;
        }
        static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
        const std::size_t length = 144000 * std::size_t(kbps[b2 >> 4]) / kMediaRate + ((b2 >> 1) & 1);
        for (std::size_t i = at + 4; i < std::min(at + length, bytes.size()); ++i)
            if (frames % 3 != 0) bytes[i] = char(random());
        ++frames;
        at += std::max<std::size_t>(length, 1);
    }
    ASSERT_GT(frames, 30u);
    std::ofstream(dir / "garbage.mp3", std::ios::binary) << bytes;

    AudioError error;
    auto file = AudioFile::openForReading(dir / "garbage.mp3", &error);
    if (!file) {
        EXPECT_NE(error.message.find("garbage.mp3"), std::string::npos) << error.message;
        return;
    }
    EXPECT_TRUE(file->lengthIsEstimate()); // from the bitrate: nothing in the file counts its frames
    const Planes read = readToEnd(*file);
    EXPECT_EQ(file->length(), std::int64_t(read[0].size()));
    EXPECT_FALSE(file->lengthIsEstimate());
    EXPECT_LE(read[0].size(), frames * 1152);
}

TEST(MediaReads, AHeaderClaimingMoreThanTheFileHoldsIsAnEstimateAndTheFileReadsWhatItHolds) {
    // Each header claims 264,811,680 frames over 4,410: the file opens with a length it calls an estimate
    // (or the real one, where its frames tell where it ends, as FLAC's numbers do), never the claim as a
    // fact, yields the frames of the honest file and no more (not the claim in silence), and reads them the
    // same at any position.
    TempFolder dir;
    const auto files = qv::test::makeLyingFiles(dir.path());
    ASSERT_FALSE(files.empty()) << "the lying files could not be made";
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        auto honest = AudioFile::openForReading(f.honest);
        ASSERT_TRUE(honest);
        const Planes reference = readToEnd(*honest);
        const auto n = std::int64_t(reference[0].size());

        AudioError error;
        auto file = AudioFile::openForReading(f.lying, &error);
        ASSERT_TRUE(file) << error.message;
        const bool estimated = file->lengthIsEstimate();
        const std::int64_t stated = file->length();
        // Read in chunks up to ten times the honest length, so that a reader that yields the claim fails
        // here rather than after two gigabytes.
        Planes read(2);
        Planes chunk(2, std::vector<float>(4096));
        float* dest[] = {chunk[0].data(), chunk[1].data()};
        for (std::int64_t at = 0, got = 0; at < 10 * n; at += got) {
            got = file->readFrames(at, dest, 4096);
            ASSERT_GE(got, 0);
            if (got == 0) break;
            for (int c = 0; c < 2; ++c)
                read[c].insert(read[c].end(), chunk[c].begin(), chunk[c].begin() + got);
        }
        // The honest frames, and a block codec's last block whole where the honest header cut it short.
        const auto yielded = std::int64_t(read[0].size());
        ASSERT_GE(yielded, n);
        ASSERT_LE(yielded, f.wholeLastBlock ? n + 1024 : n);
        EXPECT_EQ(compare(reference, read, 0, n), "");
        EXPECT_EQ(file->length(), yielded);
        EXPECT_FALSE(file->lengthIsEstimate());
        if (!estimated) {
            EXPECT_EQ(stated, yielded);
        }

        auto again = AudioFile::openForReading(f.lying);
        checkPositionedReads(*again, read, positionsIn(yielded, 5), "lying");
        // One read of the last frame a file states confirms its length or finds the real end.
        for (const auto& path : {f.lying, f.honest}) {
            auto opened = AudioFile::openForReading(path);
            const std::int64_t frames = path == f.lying ? yielded : n;
            EXPECT_EQ(opened->confirmedLength(), std::optional<std::int64_t>(frames)) << path;
            EXPECT_EQ(opened->length(), frames) << path;
        }
    }
}

TEST(MediaReads, PathsThatAreNotRegularFilesFailAtOnceWithTheSameText) {
    TempFolder dir;
    qv::test::Fifo fifo(dir / "pipe.wav");
    ASSERT_TRUE(fifo.made());
    fs::create_directory(dir / "folder.wav");
    for (const fs::path& path : {fifo.path(), fs::path("/dev/null"), dir / "folder.wav"}) {
        SCOPED_TRACE(path.string());
        AudioError openError, probeError;
        std::shared_ptr<AudioFile> file;
        std::optional<double> seconds;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
            file = AudioFile::openForReading(path, &openError);
            seconds = probeMediaDuration(path, &probeError);
        }));
        EXPECT_FALSE(file);
        EXPECT_FALSE(seconds);
        EXPECT_EQ(openError.code, AudioError::Code::unreadable);
        EXPECT_EQ(openError.message, path.string() + ": not a regular file");
        EXPECT_EQ(probeError.message, openError.message);
    }
}

TEST(MediaReads, AnOpenFileReadsWhatWasCheckedWhateverIsPutAtItsPathLater) {
    // Seeks that start a decoder afresh (FFmpeg's rewinds, libsndfile's new handle for Ogg and FLAC) read
    // the descriptor that was opened and checked, never the path again: a file renamed over it, or a pipe
    // put in its place, is not what plays.
    TempFolder dir;
    const auto master = writeMaster(dir);
    writeWav(dir / "other.wav", {sine(1000, kMediaRate, 44100, 0.1f), sine(1000, kMediaRate, 44100, 0.1f)}, kMediaRate,
             16);
    for (const char* name : {"t.flac", "ffmpeg-vorbis.ogg", "44k.mp3", "t.m4a", "t.opus"}) {
        SCOPED_TRACE(name);
        const auto it = std::find_if(formats().begin(), formats().end(),
                                     [&](const Format& f) { return f.name == std::string(name); });
        make(it->recipe, master, dir / name);
        const Planes reference = madeAndDecoded(it->recipe, master, dir / name);
        const auto n = std::int64_t(reference[0].size());
        auto file = AudioFile::openForReading(dir / name);
        ASSERT_TRUE(file);
        fs::rename(dir / "other.wav", dir / name);
        checkPositionedReads(*file, reference, positionsIn(n, 6), "after the path was replaced");
        fs::remove(dir / name);
        qv::test::Fifo fifo(dir / name);
        checkPositionedReads(*file, reference, {n / 2, 0, n - 700}, "after a pipe took the path");
        fs::remove(dir / name);
        writeWav(dir / "other.wav", {sine(1000, kMediaRate, 44100, 0.1f), sine(1000, kMediaRate, 44100, 0.1f)},
                 kMediaRate, 16);
    }
}

} // namespace
} // namespace qv::audio::test
