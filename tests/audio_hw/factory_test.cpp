#include "platform/audio_hw/AudioHardware.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace qv::audiohw;

using qv::test::ScopedEnv;

TEST(AudioHardwareFactory, DummyOnRequest) {
    ScopedEnv backend("QUORVALES_AUDIO_BACKEND", "dummy");
    testing::internal::CaptureStderr();
    auto hw = createAudioHardware();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(hw);
    EXPECT_EQ(hw->backendName(), "dummy");
    ASSERT_TRUE(hw->defaultOutputDevice());
    EXPECT_EQ(hw->deviceInfo(*hw->defaultOutputDevice())->outputChannels, 2);
}

// Without a sound server the application must still start: the pulse backend comes up empty, says so
// in one line, and keeps looking for a server (tests/pulse checks that one starting later is found).
TEST(AudioHardwareFactory, PulseWithoutAServerStartsEmptyWithOneLine) {
    ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/qv-no-server");
    for (const char* choice : {static_cast<const char*>(nullptr), "pulse"}) {
        ScopedEnv backend("QUORVALES_AUDIO_BACKEND", choice);
        testing::internal::CaptureStderr();
        auto hw = createAudioHardware();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(hw);
        EXPECT_EQ(hw->backendName(), "pulse");
        EXPECT_FALSE(hw->serverReachable());
        EXPECT_TRUE(hw->devices().empty());
        EXPECT_FALSE(hw->defaultOutputDevice());
        EXPECT_NE(err.find("no sound server is reachable"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}
