// Render cost of a show-sized graph against the real-time budget of the same blocks (processor time of
// the rendering thread, noise through every band of each EQ), and the delay from a schedule call to the
// first rendered sample on the dummy device's manual clock, which holds no device buffer and no
// sound-server latency. The graph against a plain loop of the same mix: each side's processor time, by
// turns over several rounds, on one processor, the median of the rounds' ratios. Prints "figure NAME VALUE UNIT target TARGET".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/PlayerNode.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "support/BenchTiming.h"

using namespace qv::audio;
namespace audiohw = qv::audiohw;

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 256;
constexpr int kChannels = 2;
constexpr int kPlayers = 24;

std::shared_ptr<PcmBuffer> noise(std::uint32_t frames, unsigned seed) {
    auto buffer = PcmBuffer::make(AudioFormat::standard(kRate, 2), frames);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.1f, 0.1f);
    for (int c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
            buffer->floatChannelData()[c][i] = value(random);
    buffer->setFrameLength(frames);
    return buffer;
}

float sink = 0; // keeps the plain loop's result alive

struct Output {
    std::vector<std::vector<float>> planes{kChannels, std::vector<float>(kBlock)};
    std::vector<float*> pointers{planes[0].data(), planes[1].data()};
};

/// CPU seconds of rendering `blocks` blocks of 24 looping stereo players, each through a 15-band EQ
/// with every band active (or bypassed), into a bus mixer and the main mixer.
double renderCost(int blocks, bool eqBypassed) {
    AudioGraphEngine::Options options;
    options.notifierThread = false;
    AudioGraphEngine engine(options);
    engine.prepareToRender(kRate, kBlock, kChannels);
    const AudioFormat stereo = AudioFormat::standard(kRate, 2);
    auto bus = std::make_shared<MixerNode>();
    engine.attach(bus);
    engine.connect(bus, engine.mainMixerNode());
    std::vector<std::shared_ptr<PlayerNode>> players;
    {
        AudioGraphEngine::UpdateBatch batch(engine);
        for (int p = 0; p < kPlayers; ++p) {
            auto eq = std::make_shared<ParametricEQ>(15);
            const float centres[15] = {31,   63,   100,  160,  250,   400,   630,  1000,
                                       1600, 2500, 4000, 6300, 10000, 12500, 16000};
            for (int b = 0; b < 15; ++b) {
                eq->band(b).setFrequency(centres[b]);
                eq->band(b).setBandwidth(0.55f);
                eq->band(b).setGain(b % 2 ? 3.0f : -2.0f);
            }
            auto node = std::make_shared<EffectNode>(eq);
            node->setBypass(eqBypassed);
            auto player = std::make_shared<PlayerNode>();
            engine.attach(node);
            engine.attach(player);
            engine.connect(player, node, stereo);
            engine.connect(node, bus, stereo);
            player->scheduleBuffer(noise(48000 * 4, unsigned(p)), std::nullopt, ScheduleOptions{true});
            player->setVolume(0.7f);
            player->setPan(float(p % 5) * 0.4f - 0.8f);
            player->play();
            players.push_back(player);
        }
    }
    Output out;
    std::int64_t time = 0;
    for (int b = 0; b < 200; ++b, time += kBlock)
        engine.render(out.pointers.data(), kChannels, kBlock, time); // warm up
    const double start = qv::bench::threadCpuSeconds();
    for (int b = 0; b < blocks; ++b, time += kBlock)
        engine.render(out.pointers.data(), kChannels, kBlock, time);
    return qv::bench::threadCpuSeconds() - start;
}

/// CPU seconds of the least arithmetic the same mix takes, written out by hand: 24 looping buffers, each
/// read at its position, scaled by its volume and pan and summed into a bus, the bus scaled into the
/// output. What the graph costs beyond it is its own (plan, commands, connections, ramps).
double plainLoopCost(int blocks) {
    std::vector<std::shared_ptr<PcmBuffer>> sources;
    for (int p = 0; p < kPlayers; ++p)
        sources.push_back(noise(48000 * 4, unsigned(p)));
    Output bus, out;
    std::vector<std::uint32_t> position(kPlayers, 0);
    auto block = [&] {
        for (auto& plane : bus.planes)
            std::fill(plane.begin(), plane.end(), 0.0f);
        for (int p = 0; p < kPlayers; ++p) {
            const PcmBuffer& b = *sources[std::size_t(p)];
            const float pan = float(p % 5) * 0.4f - 0.8f;
            const float gains[2] = {0.7f * std::min(1.0f, float(M_SQRT2 * std::cos((pan + 1) * M_PI / 4))),
                                    0.7f * std::min(1.0f, float(M_SQRT2 * std::sin((pan + 1) * M_PI / 4)))};
            std::uint32_t& at = position[std::size_t(p)];
            for (int c = 0; c < kChannels; ++c) {
                const float* src = b.floatChannelData()[c] + at;
                float* dst = bus.planes[std::size_t(c)].data();
                for (int i = 0; i < kBlock; ++i)
                    dst[i] += src[i] * gains[c];
            }
            at = at + kBlock + kBlock > b.frameLength() ? 0 : at + kBlock;
        }
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < kBlock; ++i)
                out.planes[std::size_t(c)][std::size_t(i)] = bus.planes[std::size_t(c)][std::size_t(i)] * 0.9f;
    };
    for (int b = 0; b < 200; ++b)
        block(); // warm up
    const double start = qv::bench::threadCpuSeconds();
    for (int b = 0; b < blocks; ++b)
        block();
    const double cost = qv::bench::threadCpuSeconds() - start;
    sink = out.planes[0][7];
    return cost;
}

/// Frames from a schedule-and-play call, made between two blocks of a running engine on a device
/// (the dummy's manual clock), to the first rendered sample of the scheduled audio.
long scheduleToFirstSample() {
    audiohw::DummyDeviceConfig device;
    device.uid = "bench";
    device.bufferFrameSize = kBlock;
    auto hardware = audiohw::DummyAudioHardware::create({device}, audiohw::DummyClock::manual);
    AudioGraphEngine::Options options;
    options.hardware = hardware;
    options.notifierThread = false;
    AudioGraphEngine engine(options);
    auto player = std::make_shared<PlayerNode>();
    engine.attach(player);
    engine.connect(player, engine.mainMixerNode());
    if (engine.start() != audiohw::kOk) return -1;
    hardware->pump(10 * kBlock);
    const std::int64_t calledAt = 10 * kBlock; // the device has played this far when the call is made
    auto buffer = PcmBuffer::make(AudioFormat::standard(kRate, 2), 1024);
    for (int c = 0; c < 2; ++c)
        std::fill_n(buffer->floatChannelData()[c], 1024, 0.5f);
    buffer->setFrameLength(1024);
    player->scheduleBuffer(buffer);
    player->play();
    hardware->pump(4 * kBlock);
    const auto captured = hardware->capture(*hardware->defaultOutputDevice())[0];
    for (std::size_t i = std::size_t(calledAt); i < captured.size(); ++i)
        if (captured[i] != 0.0f) return long(std::int64_t(i) - calledAt);
    return -1;
}

} // namespace

int main() {
    const int blocks = int(40 * kRate / kBlock);   // 40 s of audio
    const double budget = blocks * kBlock / kRate; // the real-time budget of the same blocks
    // The three by turns in every round, so that a busy moment of the machine falls on each; the median
    // of each one's rounds, and of the rounds' ratios of the graph to the plain loop.
    constexpr int kRounds = 7;
    qv::bench::stayOnThisProcessor();
    std::vector<double> eqRuns, graphRuns, plainRuns, ratios;
    for (int run = 0; run < kRounds; ++run) {
        eqRuns.push_back(renderCost(blocks, false));
        graphRuns.push_back(renderCost(blocks, true));
        plainRuns.push_back(plainLoopCost(blocks));
        ratios.push_back(graphRuns.back() / plainRuns.back());
    }
    using qv::bench::median;
    const double withEq = median(eqRuns), graphOnly = median(graphRuns), plain = median(plainRuns);
    std::printf("%d players, 15-band EQ each, bus and main mixer: %.3f s CPU (EQ bypassed: %.3f s; the same mix "
                "as a plain loop: %.3f s) for %.1f s of audio in %d-frame blocks\n",
                kPlayers, withEq, graphOnly, plain, budget, kBlock);
    std::printf("figure graph_render_24_players_eq_mixer %.4f fraction_of_realtime target <0.05\n", withEq / budget);
    // Against the real-time budget the graph alone is far below any target; against the arithmetic it
    // cannot do without, its own cost shows.
    std::printf("figure graph_render_24_players_mixer_vs_plain_loop %.2f x_baseline target <=3\n", median(ratios));
    const long latency = scheduleToFirstSample();
    std::printf("figure schedule_to_first_sample_no_device_buffer %ld frames target <=%d\n", latency,
                kBlock); // the next block
    return 0;
}
