// What the patch views derive from the device list: the device the patch targets, the matrix's channel
// count and the latency hint.
#include <gtest/gtest.h>

#include "ListedDevices.h"
#include "audio_setup/PatchDerived.h"

using namespace qv;

using test::listedOutput;

TEST(PatchDerived, TheTargetDeviceAndTheMatrixChannelCount) {
    const std::vector<AudioDeviceInfo> outs = {listedOutput("3", 2), listedOutput("7", 64), listedOutput("9", 1)};
    struct Case {
        std::optional<std::string> primary;
        bool useAll;
        std::vector<AudioDeviceInfo> outs;
        int engineCount;
        std::optional<std::string> selected;
        int channels;
    } cases[] = {
        {"7", false, outs, 2, "7", 16},        // capped while only the first 16 are shown
        {"7", true, outs, 2, "7", 64},         // every channel shown
        {"9", true, outs, 2, "9", 2},          // a one-channel device still offers a pair
        {std::nullopt, true, outs, 2, "3", 2}, // no saved device: the first listed
        {"42", true, outs, 2, "3", 2},         // a saved device that is gone: the first listed
        {"3", true, {}, 6, std::nullopt, 6},   // no devices: the engine's house channels
        {"3", true, {}, 0, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        AudioIoConfig io;
        io.primaryOutputDeviceId = c.primary;
        io.useAllDeviceChannels = c.useAll;
        const AudioDeviceInfo* s = patch::selectedOutput(c.outs, io);
        EXPECT_EQ(s ? std::optional(s->id) : std::nullopt, c.selected) << c.primary.value_or("none");
        EXPECT_EQ(patch::matrixChannelCount(c.outs, io, c.engineCount), c.channels) << c.primary.value_or("none");
    }
}

TEST(PatchDerived, TheLatencyHintIsTwoBuffers) {
    struct Case {
        std::int64_t buffer, rate;
        double ms;
    } cases[] = {{256, 48000, 10.667}, {512, 44100, 23.220}, {2048, 48000, 85.333}, {64, 0, 128000}};
    for (const auto& c : cases) {
        AudioIoConfig io;
        io.bufferSamples = c.buffer;
        io.sampleRate = c.rate;
        EXPECT_NEAR(patch::latencyHintMs(io), c.ms, 0.001) << c.buffer << " @ " << c.rate;
    }
}
