// The demo's fallback tones and the one WAV form the program writes: the header the tone file format
// fixes, what counts as a whole file, and a cut tone made again instead of being played for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "store/demo/DemoToneWriter.h"
#include "demo/WavPcm16.h"
#include "support/StoreFolders.h"

namespace qv {
namespace {

using storetest::FoldersTest;
using storetest::readAll;
namespace fs = std::filesystem;

std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | std::uint8_t(b[at + std::size_t(k)]);
    return v;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}
double sampleAt(const std::string& b, std::size_t n) { return std::int16_t(u16(b, 44 + 2 * n)) / 32767.0; }

/// Largest |sample| over [from, to) seconds of a mono 44.1 kHz tone.
double peakBetween(const std::string& b, double from, double to) {
    double peak = 0;
    for (auto n = std::size_t(from * 44100); n < std::size_t(to * 44100); ++n)
        peak = std::max(peak, std::abs(sampleAt(b, n)));
    return peak;
}

TEST(WavPcm16, HeaderHasTheFixedLayout) {
    const std::string h = wavPcm16Header(44100, 2, 1000);
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(h.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(h, 4), 4000u + 36);
    EXPECT_EQ(h.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(h, 16), 16u);
    EXPECT_EQ(u16(h, 20), 1u);
    EXPECT_EQ(u16(h, 22), 2u);
    EXPECT_EQ(u32(h, 24), 44100u);
    EXPECT_EQ(u32(h, 28), 44100u * 4);
    EXPECT_EQ(u16(h, 32), 4u);
    EXPECT_EQ(u16(h, 34), 16u);
    EXPECT_EQ(h.substr(36, 4), "data");
    EXPECT_EQ(u32(h, 40), 4000u);
}

class WholeWav : public FoldersTest {};

TEST_F(WholeWav, OnlyAFileWhoseSizeAndHeaderAgreeIsWhole) {
    const std::string whole = encodeWavPcm16(std::vector<std::vector<float>>{std::vector<float>(500, 0.25f)}, 8000);
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    };
    std::string badFormat = whole;
    badFormat[20] = 3; // float samples
    std::string badRiff = whole;
    badRiff[4] ^= 1;
    const std::vector<Case> cases{
        {"whole", whole, true},
        {"cut in the samples", whole.substr(0, whole.size() - 7), false},
        {"cut in the header", whole.substr(0, 30), false},
        {"with bytes after the samples", whole + "xx", false},
        {"a format this program does not write", badFormat, false},
        {"a RIFF size that disagrees", badRiff, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const fs::path p = tmp_ / "case.wav";
        storetest::writeText(p, c.bytes);
        EXPECT_EQ(readWholeWavPcm16Info(p).has_value(), c.whole) << c.what;
    }
    storetest::writeText(tmp_ / "ok.wav", whole);
    const auto ok = readWholeWavPcm16Info(tmp_ / "ok.wav");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->frames, 500u);
    EXPECT_EQ(ok->channels, 1u);
    EXPECT_EQ(ok->sampleRate, 8000u);
    // Neither a folder nor a FIFO is opened (a FIFO would block the read).
    EXPECT_FALSE(readWholeWavPcm16Info(tmp_.path()));
    EXPECT_FALSE(readWholeWavPcm16Info(storetest::makeFifo(tmp_ / "pipe.wav")));
}

class DemoTones : public FoldersTest {};

TEST_F(DemoTones, ATwoSecondToneHasItsFramesEnvelopeAndName) {
    const fs::path p = DemoToneWriter::writeToneWAV("probe", 440, 2, 44100, false);
    EXPECT_EQ(p, appSupport("DemoAudio") / "probe.wav");
    const std::string b = readAll(p);
    ASSERT_EQ(b.size(), 44u + 2 * 88200);
    EXPECT_EQ(u32(b, 40), 2u * 88200);
    EXPECT_EQ(u16(b, 22), 1u);
    EXPECT_EQ(sampleAt(b, 0), 0.0);
    // Half way up the 20 ms rise at 10 ms, full level from 20 ms to 1.95 s, silent at the end.
    EXPECT_NEAR(peakBetween(b, 0.0095, 0.0105), 0.5 * 0.35, 0.02);
    EXPECT_NEAR(peakBetween(b, 0.021, 1.949), 0.35, 0.002);
    EXPECT_LT(peakBetween(b, 1.999, 2.0), 0.01);
}

TEST_F(DemoTones, ARichToneIsNamedForItAndCarriesItsHarmonics) {
    const fs::path p = DemoToneWriter::writeToneWAV("fallback_crowd_roar", 310, 8, 44100, true);
    EXPECT_EQ(p.filename(), "fallback_crowd_roar_r2.wav");
    const std::string b = readAll(p);
    const auto info = readWholeWavPcm16Info(p);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frames, 8u * 44100);
    // Energy at the second harmonic, none between the harmonics.
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (std::size_t n = 44100; n < 44100 + 8820; ++n) {
            const double w = 2 * M_PI * hz * double(n) / 44100;
            re += sampleAt(b, n) * std::cos(w);
            im += sampleAt(b, n) * std::sin(w);
        }
        return std::hypot(re, im);
    };
    EXPECT_GT(power(620), 20 * power(465));
    EXPECT_GT(power(310), power(620));
}

TEST_F(DemoTones, AWholeToneIsReusedAndACutOneIsMadeAgainAtomically) {
    const fs::path p = DemoToneWriter::writeToneWAV("reuse", 330, 1, 44100, true);
    const std::string first = readAll(p);
    storetest::setOldTime(p);
    // Same name, other arguments: the whole file stays as it is, byte for byte.
    EXPECT_EQ(DemoToneWriter::writeToneWAV("reuse", 550, 3, 22050, true), p);
    EXPECT_EQ(readAll(p), first);
    EXPECT_TRUE(storetest::isOld(p));

    fs::resize_file(p, first.size() / 2);
    DemoToneWriter::writeToneWAV("reuse", 330, 1, 44100, true);
    EXPECT_EQ(readAll(p), first);
    // Written through a temporary file and a rename: nothing else is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(p.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(DemoTones, ToneSizesThatDoNotFitTheHeaderAreRefused) {
    EXPECT_FALSE(DemoToneWriter::toneBytes(440, 1e6, 44100, false));
    EXPECT_FALSE(DemoToneWriter::toneBytes(440, 2, std::nan(""), false));
    const auto empty = DemoToneWriter::toneBytes(440, -1, 44100, false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 44u);
}

} // namespace
} // namespace qv
