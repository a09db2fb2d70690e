// Sound under load: 12 voices of the full chain (every EQ band moved, gate, compressor, limiter, reverb,
// a rate and pitch of their own, noise) play through the real sound-server backend for 60 s while the
// machine is oversubscribed (twice as many busy threads as processors, at normal priority), on a private
// PulseAudio server of the bench's own whose sink is recorded. Counted: the underruns the server and the
// engine report, and the gaps in the recording (runs of silence the mix never has); and, as the baseline,
// the underruns of a stream that renders nothing but a sine on another sink of the same server at the
// same time: what the server and the machine do to any stream, so that the engine's own share shows.
// Arguments: [buffer frames, default the show's 256] [seconds, default 60].
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "engine/EngineRig.h"
#include "model/AudioIoConfig.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "support/FullChainPads.h"

using namespace qv;
using namespace qv::test;

namespace {

/// A PulseAudio server of the bench's own, as the pulse tests start theirs.
class BenchServer {
public:
    BenchServer() {
        char pattern[] = "/tmp/qv-bench-pulse.XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
    }
    ~BenchServer() {
        if (started_) script("_qv_stop " + dir_);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    bool start() {
        started_ = !dir_.empty() && script("_qv_pulse_start " + dir_ + " 30");
        std::string address;
        if (started_) std::ifstream(dir_ + "/server.address") >> address;
        if (address.empty()) return false;
        setenv("PULSE_SERVER", address.c_str(), 1);
        setenv("PULSE_CLIENTCONFIG", (dir_ + "/client.conf").c_str(), 1);
        return true;
    }

private:
    static bool script(const std::string& call) {
        return std::system(("bash -c \"source '" QV_TEST_SERVICES_SCRIPT "' && " + call + "\"").c_str()) == 0;
    }
    std::string dir_;
    bool started_ = false;
};

/// Threads that only spin, at normal priority, until they are let go.
class BusyThreads {
public:
    explicit BusyThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile double x = 1;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

/// Runs the main thread's events for `seconds`.
void runEvents(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitEvents(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct Gaps {
    long count = 0;
    double longestMs = 0;
    double totalMs = 0;
};

/// Runs of at least 16 frames of exact silence on every channel from `from` on: the mix of 12 noise
/// voices is never silent, a device that was not fed in time is.
Gaps gapsIn(const audiohw::test::MonitorRecorder::Channels& data, std::size_t from) {
    Gaps g;
    if (data.empty()) return g;
    std::size_t run = 0;
    auto close = [&] {
        if (run >= 16) {
            ++g.count;
            const double ms = double(run) * 1000.0 / kRate;
            g.longestMs = std::max(g.longestMs, ms);
            g.totalMs += ms;
        }
        run = 0;
    };
    for (std::size_t i = from; i < data[0].size(); ++i) {
        bool silent = true;
        for (const auto& c : data)
            silent = silent && c[i] == 0.0f;
        if (silent)
            ++run;
        else
            close();
    }
    close();
    return g;
}

/// The cheapest thing a device thread can do: a sine, for a stream beside the engine's.
class BareSine final : public audiohw::RenderSource {
public:
    void render(float* const* channels, int channelCount, int frames, std::int64_t sampleTime) noexcept override {
        for (int i = 0; i < frames; ++i) {
            const float v = 0.1f * float(std::sin(2 * M_PI * 440 * double(sampleTime + i) / kRate));
            for (int c = 0; c < channelCount; ++c)
                channels[c][i] = v;
        }
    }
    void prepareToRender(double, int, int) override {}
};

} // namespace

int main(int argc, char** argv) {
    const auto frames = std::uint32_t(argc > 1 ? std::atoi(argv[1]) : int(AudioIoConfig{}.bufferSamples));
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
    BenchServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the bench's PulseAudio server did not start\n");
        return 1;
    }
    ensureQtApp();
    std::string reason;
    auto hw = audiohw::PulseAudioHardware::create(&reason);
    if (!hw) {
        std::fprintf(stderr, "no PulseAudio server: %s\n", reason.c_str());
        return 1;
    }
    const auto device = hw->defaultOutputDevice();
    const auto info = device ? hw->deviceInfo(*device) : std::nullopt;
    const auto layout = device ? hw->sinkChannelMap(*device) : std::nullopt;
    if (!info || !layout || hw->setBufferFrameSize(*device, frames) != audiohw::kOk) {
        std::fprintf(stderr, "no default sink to play on at %u frames\n", frames);
        return 1;
    }
    // The engine opens its device at the show's buffer, as the store's patch asks for it.
    AudioEngine engine(hw);
    unity(engine);
    applyTransport(engine, [](EngineTransport& t) { t.masterVolume = 0.3f; });

    TempFolder dir;
    std::vector<SoundButton> pads;
    for (int i = 0; i < AudioEngine::poolSize; ++i)
        pads.push_back(bench::fullChainPad(bench::noiseFile(dir, "noise" + std::to_string(i % 4) + ".wav", 2.0,
                                                            unsigned(i % 4 + 1)),
                                           i, CueOutputBus::broadcast, 1 + (i + i / 4) % 4));
    std::vector<const SoundButton*> list;
    for (const auto& b : pads)
        list.push_back(&b);
    engine.prefetchPads(list);
    waitEvents([&] { return engine.decodedAudioCache().pendingWork() == 0; }, 120);

    audiohw::test::MonitorRecorder recorder;
    std::string error;
    if (!recorder.start(info->uid + ".monitor", *layout, std::uint32_t(kRate), &error)) {
        std::fprintf(stderr, "cannot record %s: %s\n", info->uid.c_str(), error.c_str());
        return 1;
    }
    const unsigned busy = 2 * std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t deviceBefore = engine.deviceUnderruns(false), streamBefore = engine.streamUnderruns(false);
    std::optional<std::size_t> onset;
    // Beside the engine, on a sink of its own, a stream that does next to nothing: what the server and
    // the machine make of any stream under this load, so the engine's own share shows.
    BareSine sine;
    std::unique_ptr<audiohw::OutputStream> bare;
    for (const auto id : hw->devices())
        if (const auto other = hw->deviceInfo(id); other && other->outputChannels > 0 && id != *device)
            if (hw->setBufferFrameSize(id, frames) == audiohw::kOk && (bare = hw->openOutput(sine, id, 2))) break;
    if (!bare || bare->start() != audiohw::kOk) {
        std::fprintf(stderr, "no second sink for the bare stream\n");
        return 1;
    }
    {
        BusyThreads load(busy);
        for (const auto& b : pads)
            engine.play(b, true);
        waitEvents([&] { return (onset = recorder.soundSoFar(0)).has_value(); }, 10);
        runEvents(seconds);
    }
    auto recording = recorder.finish();
    const std::uint64_t bareUnderruns = bare->underruns();
    bare->stop();
    engine.hardStopPool(false);
    runEvents(0.2);

    const std::uint64_t deviceUnderruns = engine.deviceUnderruns(false) - deviceBefore;
    const std::uint64_t underruns = deviceUnderruns + engine.streamUnderruns(false) - streamBefore;
    const Gaps gaps = onset ? gapsIn(recording, *onset) : Gaps{1, seconds * 1000, seconds * 1000};
    const double recorded = recording.empty() || !onset ? 0 : double(recording[0].size() - *onset) / kRate;
    std::printf("%d voices of the full chain with a rate and pitch each, %u-frame device blocks, %.0f s with %u "
                "busy threads on %u processors: %llu underruns (%llu of the device), %ld gaps in %.1f s recorded (longest %.1f ms, "
                "%.1f ms in all); a bare stream beside it: %llu underruns\n",
                int(pads.size()), frames, seconds, busy, std::thread::hardware_concurrency(),
                static_cast<unsigned long long>(underruns), static_cast<unsigned long long>(deviceUnderruns), gaps.count, recorded, gaps.longestMs, gaps.totalMs,
                static_cast<unsigned long long>(bareUnderruns));
    std::printf("figure pulse_underruns_under_load_%u_frames %llu count target <=0\n", frames,
                static_cast<unsigned long long>(underruns));
    std::printf("figure pulse_gaps_under_load_%u_frames %ld count target <=0\n", frames, gaps.count);
    std::printf("figure pulse_underruns_under_load_beyond_bare_stream_%u_frames %lld count target <=0\n", frames,
                static_cast<long long>(underruns) - static_cast<long long>(bareUnderruns));
    return 0;
}
