// The whole chain against a committed reference buffer: players with pans, volumes changing mid-run,
// a loop, a delayed start, an effect node switching bypass, a bus mixer and the main mixer. A mismatch
// writes "<reference>.actual" next to the reference for review.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AudioTestSupport.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"

namespace qv::audio::test {
namespace {

// Renders a small mixing graph on the test thread and compares the first two channels, frame by
// frame, with a text file of sample pairs. The test attaches and connects the nodes, schedules the
// sources, then alters settings between render calls while the harness gathers the output. That
// output goes to the comparison, which finds its file through the path helper: a folder from the
// environment, or else a path relative to the working directory.
std::filesystem::path referencePath(const std::string& name) {
    const char* dir = std::getenv("QV_AUDIO_REFERENCE_DIR");
    return std::filesystem::path(dir ? dir : "tests/audio/reference") / name;
}

/// Compares planes with "left right" lines of the reference; writes the .actual file on a mismatch.
void expectMatchesReference(const std::vector<std::vector<float>>& planes, const std::string& name, double tolerance) {
    const auto path = referencePath(name);
    std::vector<std::pair<double, double>> expected;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        double l = 0, r = 0;
        if (fields >> l >> r) expected.emplace_back(l, r);
    }
    // A reference that is absent or can't be opened leaves the list empty, so it counts as a
    // length mismatch and the output is still written. On any length mismatch the loop is skipped
    // and the reported first difference stays 0.
    bool same = expected.size() == planes[0].size();
    std::size_t firstDifference = 0;
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        if (std::fabs(expected[i].first - planes[0][i]) > tolerance ||
            std::fabs(expected[i].second - planes[1][i]) > tolerance) {
            same = false;
            firstDifference = i;
        }
    if (same) return;
    std::ofstream actual(path.string() + ".actual");
    // Nine significant digits are enough to restore any float exactly when the text is read back.
    actual.precision(9);
    for (std::size_t i = 0; i < planes[0].size(); ++i)
        actual << planes[0][i] << ' ' << planes[1][i] << '\n';
    ADD_FAILURE() << "output differs from " << path << " (" << expected.size() << " reference frames, "
                  << planes[0].size() << " rendered, first difference at frame " << firstDifference
                  << "); the output was written to " << path.string() << ".actual";
}

TEST(ChainGolden, TheWholeChainMatchesItsReferenceBuffer) {
    Harness h(128);
    AudioGraphEngine& engine = *h.engine;
    const AudioFormat stereo = AudioFormat::standard(48000, 2);
    auto bus = std::make_shared<MixerNode>();
    auto voiceA = std::make_shared<PlayerNode>();
    auto voiceB = std::make_shared<PlayerNode>();
    auto voiceC = std::make_shared<PlayerNode>();
    auto halfGain = std::make_shared<EffectNode>(std::make_shared<GainStage>(0.5f));
    for (const std::shared_ptr<AudioNode>& node :
         std::initializer_list<std::shared_ptr<AudioNode>>{bus, voiceA, voiceB, voiceC, halfGain})
        engine.attach(node);
    engine.connect(bus, engine.mainMixerNode());
    engine.connect(voiceA, bus, stereo);
    engine.connect(voiceB, bus, stereo);
    engine.connect(voiceC, halfGain, stereo);
    engine.connect(halfGain, bus, stereo);
    bus->setOutputVolume(0.9f);

    voiceA->scheduleBuffer(makeBuffer({sine(440, 48000, 2048, 0.5f)})); // mono
    voiceA->setPan(-0.5f);
    voiceA->setVolume(0.8f);
    voiceA->playAt(AudioTime::atSampleTime(100, 48000));

    std::vector<float> rampL(100), rampR(100);
    for (std::size_t i = 0; i < 100; ++i) {
        // The right channel mirrors the left, so swapped channels would show. At 100 frames
        // against blocks of 128, the repeat falls inside blocks as well as at their edges.
        rampL[i] = float(i) / 200.0f;
        rampR[i] = -rampL[i];
    }
    voiceB->scheduleBuffer(makeBuffer({rampL, rampR}), std::nullopt, ScheduleOptions{true});
    voiceB->setVolume(0.5f);
    voiceB->play();

    voiceC->scheduleBuffer(makeBuffer({sine(1000, 48000, 1500, 0.3f), sine(1000, 48000, 1500, 0.3f, M_PI / 2)}));
    // Frame 700 lies 60 frames into block 5, which covers 640 to 767, so this start is not on a
    // block edge.
    voiceC->playAt(AudioTime::atSampleTime(700, 48000));

    // Sixteen blocks of 128 give 2048 frames. Block 14 begins at frame 1792, while voiceA's 2048
    // frames from frame 100 would last until 2148, so the stop cuts a voice that still has samples
    // left.
    for (int block = 0; block < 16; ++block) {
        if (block == 6) voiceB->setVolume(1.0f);
        if (block == 10) halfGain->setBypass(true);
        if (block == 12) engine.mainMixerNode()->setOutputVolume(0.5f);
        if (block == 14) voiceA->stop();
        h.render(1);
    }
    expectMatchesReference(h.output, "chain_mix.txt", 1e-6);
}

} // namespace
} // namespace qv::audio::test
