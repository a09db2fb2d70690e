/*
 * Writes small WAV files and checks the peaks and channel mode that the analysis suggests for
 * them, and that unusable input gives no result.
 */
#include "engine/decode/StereoFileAnalysis.h"

#include "DecodeTestSupport.h"

#include <gtest/gtest.h>

using namespace qv;
using audio::test::TempFolder;
using audio::test::writeWav;

TEST(StereoFileAnalysis, ReadsTheStartOfAFileAndSuggestsAMode) {
    TempFolder dir;
    constexpr int kRate = 48000;
    auto sine = [](std::size_t n, float level) {
        std::vector<float> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = level * float(std::sin(2 * M_PI * 440 * double(i) / kRate));
        return x;
    };
    // Ten seconds: only the first 2.5 s are read, and there the right channel is silent.
    std::vector<float> left = sine(10 * kRate, 0.5f), right(10 * kRate, 0.0f);
    // The loud part starts at frame 144000, half a second past the part that is read; reading
    // further would lift the right peak from 0 to about 0.9.
    for (std::size_t i = 3 * kRate; i < right.size(); ++i) right[i] = 0.9f;
    writeWav(dir / "left.wav", {left, right}, kRate, 16);
    auto a = ChannelDSP::analyzeFile((dir / "left.wav").string());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->suggestedMode, ChannelMode::monoLeft);
    EXPECT_NEAR(a->peakL, 0.5f, 0.01f);
    EXPECT_EQ(a->peakR, 0.0f);

    writeWav(dir / "mono.wav", {sine(kRate, 0.3f)}, kRate, 16);
    EXPECT_EQ(ChannelDSP::analyzeFile((dir / "mono.wav").string())->suggestedMode, ChannelMode::monoLeft);

    // 256 frames at 48 kHz last about 5 ms, too little for a result although the file is a valid
    // WAV with signal.
    writeWav(dir / "short.wav", {std::vector<float>(256, 0.5f), std::vector<float>(256, 0.5f)}, kRate, 16);
    std::ofstream(dir / "text.wav") << "not audio";
    for (const char* name : {"short.wav", "text.wav", "missing.wav"})
        EXPECT_FALSE(ChannelDSP::analyzeFile((dir / name).string())) << name;
}
