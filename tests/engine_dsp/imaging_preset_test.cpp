/*
 * Sets fields of a flat effects record to distinct values, takes its imaging slice and checks that
 * they arrive unchanged.
 */
#include "engine/dsp/ChannelDSP.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ImagingPreset, SliceCopiesThePadsImagingFields) {
    CueEffects fx = CueEffects::flat();
    fx.pan = 0.5f;
    fx.channelMode = ChannelMode::monoSum;
    fx.gainR = 0.25f;
    fx.hpfHz = 120;
    fx.gateOn = true;
    fx.gateThreshold = -2; // unconverted and unclamped
    // This and the ceiling below lie outside what the processors accept (20 and -6 dB), so a limit
    // applied while copying would show.
    fx.compRatio = 50;
    fx.limiterCeiling = -9;
    fx.varispeedOn = true;
    fx.outputBus = CueOutputBus::monitor;
    fx.compAttackMs = 77; // not part of a preset
    const auto p = ChannelDSP::imagingSlice(fx);
    EXPECT_EQ(p.pan, 0.5f);
    EXPECT_EQ(p.channelMode, ChannelMode::monoSum);
    EXPECT_EQ(p.gainR, 0.25f);
    EXPECT_EQ(p.hpfHz, 120.0f);
    EXPECT_TRUE(p.gateOn);
    EXPECT_EQ(p.gateThreshold, -2.0f);
    EXPECT_EQ(p.compRatio, 50.0f);
    EXPECT_EQ(p.limiterCeiling, -9.0f);
    EXPECT_TRUE(p.varispeedOn);
    EXPECT_EQ(p.outputBus, CueOutputBus::monitor);
}
