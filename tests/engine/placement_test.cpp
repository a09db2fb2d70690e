// Placing voices on the channels of a wide house output: the matrix of a voice's sends, rendered into a
// decoded voice's copy or applied live to a streamed voice by the chain's placement stage.
#include "EngineRig.h"

#include "engine/core/HousePlacement.h"
#include "platform/audio/EffectNode.h"

namespace qv::test {
namespace {

using engine::HousePlacement;

TEST(HousePlacement, SendsReachTheirBusesChannelsAtTheirGains) {
    const std::map<AudioBusId, std::vector<int>> maps{{AudioBusId::aux1, {2, 3}}, {AudioBusId::broadcast, {0, 1}},
                                                      {AudioBusId::dsm, {5}},      {AudioBusId::aux2, {6, 6}},
                                                      {AudioBusId::aux3, {7, 9}}};
    const std::map<AudioBusId, float> gains{{AudioBusId::aux1, 0.5f}};
    const HousePlacement p = engine::makeHousePlacement(
        {{AudioBusId::aux1, 1.0f}, {AudioBusId::broadcast, 0.25f}, {AudioBusId::dsm, 3.0f},
         {AudioBusId::aux2, 0.5f}, {AudioBusId::aux4, 0.00005f}, {AudioBusId::aux3, 1.0f}},
        maps, gains, 8);
    ASSERT_EQ(p.channels, 8);
    // aux3's right channel clamps onto channel 7, its left's: one channel gets (L + R) / 2.
    const float left[8] = {0.25f, 0, 0.5f, 0, 0, 0.5f, 0.25f, 0.5f};
    const float right[8] = {0, 0.25f, 0, 0.5f, 0, 0.5f, 0.25f, 0.5f};
    for (int c = 0; c < 8; ++c) {
        EXPECT_FLOAT_EQ(p.fromLeft[std::size_t(c)], left[c]) << c;
        EXPECT_FLOAT_EQ(p.fromRight[std::size_t(c)], right[c]) << c;
    }
    EXPECT_FALSE(engine::makeHousePlacement({}, maps, gains, 2).active()); // a stereo house places nothing

    // Rendered into a buffer: the same matrix, clipped to full scale.
    auto src = audio::PcmBuffer::make(*audio::AudioFormat::make(48000, 2), 4);
    src->setFrameLength(4);
    for (int i = 0; i < 4; ++i) {
        src->floatChannelData()[0][i] = 0.8f;
        src->floatChannelData()[1][i] = -0.4f;
    }
    const auto placed = engine::placeBuffer(src, p);
    ASSERT_EQ(placed->channelCount(), 8);
    EXPECT_FLOAT_EQ(placed->floatChannelData()[2][0], 0.4f);
    EXPECT_FLOAT_EQ(placed->floatChannelData()[3][0], -0.2f);
    EXPECT_FLOAT_EQ(placed->floatChannelData()[7][0], 0.2f);
    EXPECT_FLOAT_EQ(placed->floatChannelData()[4][0], 0.0f);
}

TEST(HousePlacement, TheLiveStageLaysTheChainsStereoOntoTheSameChannelsAsTheBufferPath) {
    const HousePlacement p = engine::makeHousePlacement({{AudioBusId::aux2, 1.0f}}, {{AudioBusId::aux2, {4, 5}}}, {}, 8);
    engine::HousePlacementStage stage;
    stage.prepare(48000, 256, 8);
    std::vector<std::vector<float>> planes(8, std::vector<float>(256, 0.0f));
    std::fill(planes[0].begin(), planes[0].end(), 0.5f);
    std::fill(planes[1].begin(), planes[1].end(), -0.25f);
    std::vector<float*> ptrs;
    for (auto& pl : planes)
        ptrs.push_back(pl.data());
    auto copy = planes;
    stage.process(ptrs.data(), 8, 256); // bypassed until a placement is set: untouched
    EXPECT_EQ(planes, copy);
    stage.setPlacement(p);
    stage.process(ptrs.data(), 8, 256);
    for (int c = 0; c < 8; ++c) {
        const float expected = c == 4 ? 0.5f : c == 5 ? -0.25f : 0.0f;
        EXPECT_FLOAT_EQ(planes[std::size_t(c)][100], expected) << c;
    }
}

// A streamed cue on aux 1 must sound on aux 1's device channels of a wide house, as a decoded one does.
TEST(HousePlacement, AStreamedCueOnAnAuxBusSoundsOnItsChannelsLikeADecodedOne) {
    EngineRig rig({engineTestDevice(8)});
    unity(*rig.engine);
    ASSERT_TRUE(rig.engine->applyFullRouting(rig.device, 8, rig.device,
                                             {{AudioBusId::broadcast, {0, 1}}, {AudioBusId::aux1, {4, 5}}}, {}));
    ASSERT_EQ(rig.engine->houseChannelCount(), 8);
    TempFolder dir;
    const auto longPath = fixture(dir, "long.wav");
    writeWav(longPath, {std::vector<float>(46 * 8000, 0.25f)}, 8000);
    const auto shortPath = fixture(dir, "short.wav");
    writeWav(shortPath, constant(0.25f, 48000), 48000);
    for (const std::string& path : {longPath, shortPath}) {
        SCOPED_TRACE(path);
        auto b = pad(path);
        b.effects.outputBus = CueOutputBus::aux1;
        rig.engine->play(b, false);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
        rig.hardware->clearCapture();
        rig.advance(0.2);
        for (int c = 0; c < 8; ++c)
            EXPECT_NEAR(peakOf(rig.channel(c), 480), c == 4 || c == 5 ? 0.25f : 0.0f, 1e-4) << "channel " << c;
    }
}

} // namespace
} // namespace qv::test
