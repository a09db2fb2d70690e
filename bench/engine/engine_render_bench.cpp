// What the playback engine costs the device threads, measured as a show runs it: each engine's graph is
// rendered on a thread of its own, block by block at a device's pace, and the processor time of that
// thread is read around every block. The voices carry the full chain: all 15 EQ bands moved, dynamics
// (gate, compressor, limiter), reverb, and a rate and pitch of their own on every voice; they play noise
// (the time-stretcher's hard case), looping.
//  1. 24 voices (12 per engine) of pads with a fixed rate and pitch, 60 s at the default 256-frame block
//     and 60 s at 64 frames: the busier engine thread's share of a core (at 256 frames), and the longest
//     block against the block's deadline. Beside the device threads a third one does the same small piece
//     of arithmetic every block: what this machine adds to a block by itself (other processes, a
//     hypervisor) shows in its longest piece.
//     Their audio is rendered ahead as a show's prefetch does; the same 24 are measured again fired
//     before that (each then stays on the stream the reader shifts, noise never being silent where it
//     could move over), the form every time-pitch voice had before renderings were made for loops.
//  2. The same voices without rate and pitch: a time-pitch voice's cost on the device thread against a
//     plain one's.
//     The device threads (and the third one) ask for the real-time priority the sound backends give their
//     device threads (SCHED_FIFO 70) where the system grants it. For every block over half the deadline
//     the bench notes whether the thread took a page fault, was switched out or moved processor during
//     it, whether its processor lost time to the hypervisor or served interrupts then (a sampler reading
//     /proc/stat and /proc/interrupts every millisecond), whether the third thread had a long piece
//     within the same millisecond, and whether most of the block went into one node's own render at many
//     times its mean (every block is probed, node by node): what the machine did, not the work.
//     QV_RENDER_HUNT_SECONDS=N runs only the 256-frame case, for N seconds, and prints its slowest blocks
//     with all of that and the nodes that took the most over their mean (QV_RENDER_HUNT_LIVE=1: fired
//     before their renderings).
//  3. 12 voices of a streamed file with a rate and pitch of their own (shifted by the stream reader, as
//     are live changes): the device thread's share, and the readers' share beside it.
// A figure for voices counts every thread that works for them: the device threads, the stream readers
// that shift rate and pitch ahead, the cache's queue and the main thread (the process's processor time
// over the run, less the bench's own reference thread), beside the device thread's share alone.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <typeinfo>
#include <utility>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include "engine/EngineRig.h"
#include "engine/core/VoiceShift.h"
#include "engine/core/VoiceSlot.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/RenderProbe.h"
#include "platform/audio/TimePitchStream.h"
#include "support/BenchTiming.h"
#include "support/FullChainPads.h"

using namespace qv;
using namespace qv::test;

namespace {

using qv::test::kRate;

/// The priority the sound backends ask for on their device threads; false where it is refused.
bool deviceThreadPriority() {
    sched_param param{};
    param.sched_priority = std::min(70, sched_get_priority_max(SCHED_FIFO));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

/// A piece longer than half the deadline, and what the thread went through during it.
struct LongPiece {
    double start = 0; // steady-clock seconds
    double seconds = 0;
    bool faulted = false;  // a page fault on the thread
    bool switched = false; // the thread was switched out
    int cpu = -1;          // the processor it ended on
    bool migrated = false; // it began on another
    double wall = 0;       // steady-clock seconds it took
};

/// Beside the device threads, what the kernel says their processors went through, read every
/// millisecond: the time the hypervisor took ("steal") and the time in software interrupts, from
/// /proc/stat, and the interrupts served, from /proc/interrupts: TLB shootdowns (another thread of this
/// process unmapped or remapped memory), cross-processor function calls, and all others. A device
/// thread's processor time includes what lands in its block (the kernel charges interrupts, and a
/// hypervisor's pause, to the running thread unless it accounts them apart), so a long block on a
/// processor that was interrupted or lost time then is the machine's, not the work's. /proc/stat counts
/// in hundredths of a second and books steal at the next tick: a few milliseconds taken show only when
/// they carry a counter over, so steal names some such blocks, not all. Kept for the processors the
/// device threads report they run on.
class ProcessorSampler {
public:
    struct Lost {
        long steal = 0, softirq = 0;        // hundredths of a second
        long tlb = 0, calls = 0, other = 0; // interrupts
        Lost& operator+=(const Lost& o) {
            steal += o.steal, softirq += o.softirq, tlb += o.tlb, calls += o.calls, other += o.other;
            return *this;
        }
        bool any() const { return steal || softirq || tlb || calls || other; }
    };
    struct Change {
        double at = 0; // steady-clock seconds
        int cpu = 0;
        Lost lost; // since the sample before
    };
    static constexpr int kMaxCpus = 1024;

    ProcessorSampler() { changes_.reserve(1 << 20); }
    ~ProcessorSampler() { stop(); }
    /// Device thread: the processor it runs on now.
    void watch(int cpu) {
        if (cpu >= 0 && cpu < kMaxCpus) watched_[std::size_t(cpu)].store(true, std::memory_order_relaxed);
    }
    void start() {
        thread_ = std::thread([this] {
            const double t0 = bench::threadCpuSeconds();
            std::vector<Lost> last(kMaxCpus);
            std::vector<Lost> now(kMaxCpus);
            bool first = true;
            while (!stopping_.load()) {
                if (read(now)) {
                    const double at =
                        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
                    for (int c = 0; c < kMaxCpus && !first; ++c) {
                        const Lost& n = now[std::size_t(c)];
                        const Lost& l = last[std::size_t(c)];
                        const Lost d{n.steal - l.steal, n.softirq - l.softirq, n.tlb - l.tlb, n.calls - l.calls,
                                     n.other - l.other};
                        if (d.any() && watched_[std::size_t(c)].load(std::memory_order_relaxed) &&
                            changes_.size() < changes_.capacity())
                            changes_.push_back({at, c, d});
                    }
                    std::swap(last, now);
                    first = false;
                    sampled_ = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            cpu_ = bench::threadCpuSeconds() - t0;
        });
    }
    void stop() {
        stopping_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    /// Processor seconds the sampling took (off the run's figures).
    double cpu() const { return cpu_; }
    bool available() const { return sampled_; }
    /// What `cpu` went through from `from` to `to` (steady-clock seconds), a sample either side, and for
    /// steal the booking delay after.
    Lost lost(int cpu, double from, double to) const {
        Lost sum;
        for (const Change& c : changes_) {
            if (c.cpu != cpu || c.at < from) continue;
            if (c.at <= to + kSample) {
                sum += c.lost;
            } else if (c.at <= to + kBookingDelay) {
                sum.steal += c.lost.steal;
                sum.softirq += c.lost.softirq;
            }
        }
        return sum;
    }

private:
    static constexpr double kSample = 0.0015;      // a sample's period and its own reading
    static constexpr double kBookingDelay = 0.012; // a tick after that, and spare

    bool read(std::vector<Lost>& into) {
        bool any = false;
        std::ifstream stat("/proc/stat");
        std::string line;
        while (std::getline(stat, line) && line.rfind("cpu", 0) == 0) {
            int cpu = -1;
            long v[8] = {};
            if (line.size() < 4 || line[3] == ' ' ||
                std::sscanf(line.c_str(), "cpu%d %ld %ld %ld %ld %ld %ld %ld %ld", &cpu, &v[0], &v[1], &v[2], &v[3],
                            &v[4], &v[5], &v[6], &v[7]) != 9 ||
                cpu < 0 || cpu >= kMaxCpus)
                continue;
            into[std::size_t(cpu)].steal = v[7];
            into[std::size_t(cpu)].softirq = v[6];
            any = true;
        }
        std::ifstream interrupts("/proc/interrupts");
        std::vector<int> columns; // the processor of each column
        if (std::getline(interrupts, line)) {
            std::istringstream header(line);
            std::string name;
            while (header >> name)
                columns.push_back(name.rfind("CPU", 0) == 0 ? std::atoi(name.c_str() + 3) : -1);
        }
        for (int c : columns)
            if (c >= 0 && c < kMaxCpus)
                into[std::size_t(c)].tlb = into[std::size_t(c)].calls = into[std::size_t(c)].other = 0;
        while (std::getline(interrupts, line)) {
            std::istringstream row(line);
            std::string label;
            row >> label;
            if (label == "LOC:") continue; // the timer's tick lands in every block alike
            for (int c : columns) {
                long count = 0;
                if (!(row >> count)) break;
                if (c < 0 || c >= kMaxCpus) continue;
                Lost& l = into[std::size_t(c)];
                *(label == "TLB:" ? &l.tlb : label == "CAL:" ? &l.calls : &l.other) += count;
            }
        }
        return any;
    }

    std::vector<Change> changes_;
    std::array<std::atomic<bool>, kMaxCpus> watched_{};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    double cpu_ = 0;
    bool sampled_ = false;
};

/// What one block of a hunt went through: its processor and wall time, what the kernel did to the
/// thread, and where the graph spent the time (the render probe's stamps).
struct HuntBlock {
    std::int64_t index = 0;
    double start = 0;            // steady-clock seconds
    ProcessorSampler::Lost lost; // what its processor went through then
    double cpu = 0, wall = 0;    // seconds
    long minorFaults = 0, majorFaults = 0, voluntary = 0, involuntary = 0;
    int cpuBefore = -1, cpuAfter = -1;
    audio::RenderProbe probe;
};

/// A device thread's hunt for its rare long blocks: every block probed; the slowest kept whole, and each
/// node's own time summed over all blocks for the typical block beside them.
struct Hunt {
    static constexpr std::size_t kKept = 64;
    std::vector<HuntBlock> slowest; // the kKept longest in processor time, unordered
    std::vector<std::int64_t> sumNs = std::vector<std::int64_t>(audio::RenderProbe::kMaxEntries, 0);
    std::vector<const audio::AudioNode*> nodes = std::vector<const audio::AudioNode*>(audio::RenderProbe::kMaxEntries);
    std::int64_t commandsSumNs = 0, blocks = 0, migrations = 0;
    audio::RenderProbe probe;
    HuntBlock scratch;
    Hunt() { slowest.reserve(kKept); }

    /// The kept block that began at `start`; null when it is not among the slowest.
    const HuntBlock* at(double start) const {
        for (const HuntBlock& b : slowest)
            if (b.start == start) return &b;
        return nullptr;
    }
    /// Whether most of a block's processor time went into one node's own render, at many times that
    /// node's mean: a pause of the processor inside work that is the same every block.
    bool stalledInOneNode(const HuntBlock& b) const {
        const double n = double(std::max<std::int64_t>(blocks, 1));
        for (int i = 0; i < b.probe.entries; ++i) {
            const double self = double(b.probe.selfNs[i]) * 1e-9;
            if (self > 0.5 * b.cpu && self > 20 * double(sumNs[std::size_t(i)]) * 1e-9 / n) return true;
        }
        return false;
    }

    void note(std::int64_t index, double start, double cpu, double wall, const rusage& before, const rusage& after,
              int cpuBefore, int cpuAfter) {
        ++blocks;
        migrations += cpuBefore != cpuAfter;
        commandsSumNs += probe.commandsNs;
        for (int i = 0; i < probe.entries; ++i) {
            sumNs[std::size_t(i)] += probe.selfNs[i];
            if (probe.node[i]) nodes[std::size_t(i)] = probe.node[i];
        }
        auto fastest = std::min_element(slowest.begin(), slowest.end(),
                                        [](const HuntBlock& a, const HuntBlock& b) { return a.cpu < b.cpu; });
        if (slowest.size() == kKept && fastest->cpu >= cpu) return;
        HuntBlock& into = slowest.size() < kKept ? slowest.emplace_back() : *fastest;
        into.index = index;
        into.start = start;
        into.cpu = cpu;
        into.wall = wall;
        into.minorFaults = after.ru_minflt - before.ru_minflt;
        into.majorFaults = after.ru_majflt - before.ru_majflt;
        into.voluntary = after.ru_nvcsw - before.ru_nvcsw;
        into.involuntary = after.ru_nivcsw - before.ru_nivcsw;
        into.cpuBefore = cpuBefore;
        into.cpuAfter = cpuAfter;
        into.probe = probe;
    }
};

/// A thread at a device's pace: one piece of work per block, its processor time read around each.
struct PacedThread {
    double cpu = 0;        // seconds of processor time in the pieces
    double worstBlock = 0; // the longest piece, seconds
    std::vector<double> pieces;
    std::vector<LongPiece> longPieces; // over half the deadline; for `steady` a quarter of it over its shortest
    bool realtime = false;
    bool steady = false;                 // the same work every piece: a long one is what the machine added
    Hunt* hunt = nullptr;                // probes every block
    ProcessorSampler* sampler = nullptr; // told the processor the thread runs on

    /// The piece below which 99.9 % of the pieces lie.
    double nearlyWorst() const {
        if (pieces.empty()) return 0;
        std::vector<double> sorted = pieces;
        const auto at = sorted.begin() + std::ptrdiff_t(double(sorted.size() - 1) * 0.999);
        std::nth_element(sorted.begin(), at, sorted.end());
        return *at;
    }
    /// Pieces longer than `limit` seconds.
    long over(double limit) const {
        return long(std::count_if(pieces.begin(), pieces.end(), [&](double p) { return p > limit; }));
    }

    template <class Work> void pace(int blockFrames, double seconds, double warmUp, Work&& work) {
        const auto period = std::chrono::duration<double>(double(blockFrames) / kRate);
        const auto total = std::int64_t((seconds + warmUp) * kRate / blockFrames);
        const auto warm = std::int64_t(warmUp * kRate / blockFrames);
        const double half = period.count() / 2;
        double shortest = 1e9;
        realtime = deviceThreadPriority();
        pieces.reserve(std::size_t(total));
        longPieces.reserve(4096);
        auto next = std::chrono::steady_clock::now();
        for (std::int64_t b = 0; b < total; ++b) {
            rusage before{}, after{};
            getrusage(RUSAGE_THREAD, &before);
            const int cpuBefore = sched_getcpu();
            const auto start = std::chrono::steady_clock::now();
            const double t0 = bench::threadCpuSeconds();
            if (hunt) audio::RenderProbe::current = &hunt->probe;
            work(b * blockFrames);
            audio::RenderProbe::current = nullptr;
            const double dt = bench::threadCpuSeconds() - t0;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            getrusage(RUSAGE_THREAD, &after);
            const int cpuAfter = sched_getcpu();
            if (sampler) sampler->watch(cpuAfter);
            if (hunt && b >= warm)
                hunt->note(b, std::chrono::duration<double>(start.time_since_epoch()).count(), dt, wall, before, after,
                           cpuBefore, cpuAfter);
            if (b >= warm) {
                cpu += dt;
                worstBlock = std::max(worstBlock, dt);
                pieces.push_back(dt);
                shortest = std::min(shortest, dt);
                if ((steady ? dt > shortest + half / 2 : dt > half) && longPieces.size() < longPieces.capacity())
                    longPieces.push_back({std::chrono::duration<double>(start.time_since_epoch()).count(), dt,
                                          after.ru_minflt + after.ru_majflt > before.ru_minflt + before.ru_majflt,
                                          after.ru_nivcsw + after.ru_nvcsw > before.ru_nivcsw + before.ru_nvcsw,
                                          cpuAfter, cpuAfter != cpuBefore, wall});
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }
};

/// Of `device`'s long pieces: how many took a page fault, were switched out, moved to another processor,
/// lost time to the hypervisor or to software interrupts on their processor, or lay within a millisecond
/// of a long piece of `machine`'s; and how many spent most of their time in one node's own render.
struct LongPieceCauses {
    long count = 0, faulted = 0, switched = 0, migrated = 0, stolen = 0, softirq = 0, shootdowns = 0, calls = 0,
         interrupted = 0, withMachine = 0, inOneNode = 0;
    LongPieceCauses& add(const PacedThread& device, const PacedThread& machine, const ProcessorSampler& sampler) {
        for (const LongPiece& p : device.longPieces) {
            ++count;
            faulted += p.faulted;
            switched += p.switched;
            migrated += p.migrated;
            const ProcessorSampler::Lost lost = sampler.lost(p.cpu, p.start, p.start + p.wall);
            stolen += lost.steal > 0;
            softirq += lost.softirq > 0;
            shootdowns += lost.tlb > 0;
            calls += lost.calls > 0;
            interrupted += lost.other > 0;
            if (device.hunt)
                if (const HuntBlock* b = device.hunt->at(p.start)) inOneNode += device.hunt->stalledInOneNode(*b);
            withMachine += std::any_of(machine.longPieces.begin(), machine.longPieces.end(), [&](const LongPiece& m) {
                return m.start < p.start + p.seconds + 1e-3 && p.start < m.start + m.seconds + 1e-3;
            });
        }
        return *this;
    }
};

/// One engine's graph rendered on its own thread at a device's pace for `seconds`.
struct DeviceThread : PacedThread {
    void run(audio::AudioGraphEngine& graph, int blockFrames, double seconds, double warmUp) {
        const int channels = graph.channelCount();
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                               std::vector<float>(static_cast<std::size_t>(blockFrames)));
        std::vector<float*> pointers;
        for (auto& p : planes)
            pointers.push_back(p.data());
        pace(blockFrames, seconds, warmUp,
             [&](std::int64_t time) { graph.render(pointers.data(), channels, blockFrames, time); });
    }
};

/// The machine's own unsteadiness beside the device threads: the same piece of arithmetic every block,
/// sized to about a tenth of the block's deadline (what a device thread spends on a block here), whose
/// longest piece is what this machine adds to a block of that length on its own (another process, the
/// hypervisor taking the processor).
struct ReferenceThread : PacedThread {
    void run(int blockFrames, double seconds, double warmUp) {
        steady = true;
        std::vector<float> buffer(4096, 1.0f);
        auto pass = [&] {
            for (float& v : buffer)
                v = v * 0.999f + 0.001f;
        };
        double quickest = 1e9;
        for (int k = 0; k < 50; ++k) {
            const double t0 = bench::threadCpuSeconds();
            pass();
            quickest = std::min(quickest, bench::threadCpuSeconds() - t0);
        }
        const int passes = std::max(1, int(0.1 * blockFrames / kRate / std::max(quickest, 1e-7)));
        pace(blockFrames, seconds, warmUp, [&](std::int64_t) {
            for (int k = 0; k < passes; ++k)
                pass();
        });
        sink = buffer[7];
    }
    float sink = 0;
};

/// Jiffies the hypervisor took from this machine's processors ("steal") and all jiffies, from /proc/stat;
/// zeros where it cannot be read.
std::pair<double, double> stealAndTotal() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double v[8] = {};
    if (!(stat >> cpu >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> v[7]) || cpu != "cpu") return {0, 0};
    double total = 0;
    for (double x : v)
        total += x;
    return {v[7], total};
}

/// The kernel's clock source (tsc, kvm-clock, hpet...): a slow one makes every clock read cost.
std::string clockSource() {
    std::ifstream file("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return file >> name ? name : std::string("unknown");
}

struct Run {
    DeviceThread house, monitor;
    ReferenceThread reference;
    double steal = 0;   // the hypervisor's share of the processors' time during the run
    double readers = 0; // processor seconds of every other thread but the main one
    double whole = 0;   // processor seconds of every thread working for the voices, over the run
    double wall = 0;    // seconds the run took, its warm-up included
    double seconds = 0;
    LongPieceCauses causes; // of the device threads' long blocks
    bool sampled = false;   // the processors' stolen and interrupt time could be read

    /// Cores the voices took in all: every thread that works for them.
    double cores() const { return wall > 0 ? whole / wall : 0; }
};

/// What a run does on the main thread besides the application's work: `start` once the warm-up is over,
/// `turn` after each turn of its loop (with the seconds since the start).
struct RunHooks {
    std::function<void()> start;
    std::function<void(double)> turn;
};

/// Both graphs on their own threads for `seconds` (after a short warm-up), the main thread meanwhile
/// delivering the graphs' notifications and running the engine clock and its events as the application
/// does; `engines` 1 renders the house graph only.
Run renderOnDeviceThreads(EngineRig& rig, int blockFrames, double seconds, int engines = 2, Hunt* hunts = nullptr,
                          const RunHooks& hooks = {}) {
    AudioEngine& engine = *rig.engine;
    Run run;
    run.seconds = seconds;
    // A hunt probes every block; the measured runs do not, so their figures hold the engine's cost alone.
    if (hunts) {
        run.house.hunt = &hunts[0];
        run.monitor.hunt = &hunts[1];
    }
    constexpr double kWarmUp = 0.5;
    std::atomic<int> running{engines + 1};
    const auto steal0 = stealAndTotal();
    const double process0 = bench::processCpuSeconds();
    const double main0 = bench::threadCpuSeconds();
    ProcessorSampler sampler;
    run.house.sampler = run.monitor.sampler = &sampler;
    sampler.start();
    std::thread house([&] {
        run.house.run(engine.broadcast(), blockFrames, seconds, kWarmUp);
        --running;
    });
    std::thread monitor([&] {
        if (engines > 1) run.monitor.run(engine.monitor(), blockFrames, seconds, kWarmUp);
        --running;
    });
    double referenceCpu = 0; // all of the reference thread's time, its warm-up included
    const auto wall0 = std::chrono::steady_clock::now();
    std::thread reference([&] {
        const double t0 = bench::threadCpuSeconds();
        run.reference.run(blockFrames, seconds, kWarmUp);
        referenceCpu = bench::threadCpuSeconds() - t0;
        --running;
    });
    auto last = std::chrono::steady_clock::now();
    bool started = false;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = std::chrono::steady_clock::now();
        rig.clock->advance(std::chrono::duration<double>(now - last).count());
        last = now;
        rig.settle();
        const double since = std::chrono::duration<double>(now - wall0).count() - kWarmUp;
        if (since < 0) continue;
        if (!std::exchange(started, true) && hooks.start) hooks.start();
        if (hooks.turn) hooks.turn(since);
    }
    house.join();
    monitor.join();
    reference.join();
    sampler.stop();
    const double mainCpu = bench::threadCpuSeconds() - main0;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    referenceCpu += sampler.cpu(); // the bench's own threads are not the voices'
    run.whole = std::max(bench::processCpuSeconds() - process0 - referenceCpu, 0.0);
    const auto steal1 = stealAndTotal();
    if (steal1.second > steal0.second) run.steal = (steal1.first - steal0.first) / (steal1.second - steal0.second);
    // The render threads' warm-up is counted here too: a small overstatement of the readers.
    run.readers =
        std::max(bench::processCpuSeconds() - process0 - mainCpu - run.house.cpu - run.monitor.cpu - referenceCpu, 0.0);
    run.causes.add(run.house, run.reference, sampler).add(run.monitor, run.reference, sampler);
    run.sampled = sampler.available();
    if (hunts)
        for (Hunt* h : {&hunts[0], &hunts[1]})
            for (HuntBlock& b : h->slowest)
                b.lost = sampler.lost(b.cpuAfter, b.start, b.start + b.wall);
    return run;
}

/// What the long blocks of a run went through (see LongPieceCauses); the in-one-node count only where
/// the blocks were probed (a hunt).
void printCauses(const Run& run, double deadline) {
    const LongPieceCauses& causes = run.causes;
    const bool probed = run.house.hunt != nullptr;
    std::printf("  device threads at real-time priority: %s; of the %ld blocks over half the deadline %ld took a "
                "page fault, %ld were switched out, %ld moved to another processor; on their processor %ld lost "
                "time to the hypervisor, %ld to software interrupts, %ld took a TLB shootdown, %ld a function-call "
                "interrupt, %ld another interrupt (%s); ",
                run.house.realtime && run.monitor.realtime ? "yes" : "no", causes.count, causes.faulted,
                causes.switched, causes.migrated, causes.stolen, causes.softirq, causes.shootdowns, causes.calls,
                causes.interrupted,
                run.sampled ? "from /proc/stat and /proc/interrupts every millisecond" : "not readable here");
    if (probed)
        std::printf("%ld spent most of their time inside one node's own render at over 20 times its mean (a pause "
                    "of the processor in work that is the same every block, not more work); ",
                    causes.inOneNode);
    std::printf("%ld lay within 1 ms of a piece of the machine's own arithmetic taking a quarter of the deadline "
                "longer than its shortest (%zu such pieces in the run); that arithmetic's longest piece %.3f of the "
                "deadline; the hypervisor took %.2f %% of the processors; clock source %s\n",
                causes.withMachine, run.reference.longPieces.size(), run.reference.worstBlock / deadline,
                run.steal * 100, clockSource().c_str());
}

/// Waits until the cache's work is done (a rendering's every step is an event: waitFor's rounds alone may
/// not see them all).
void settleCache(EngineRig& rig) {
    for (int round = 0; round < 100 && rig.engine->decodedAudioCache().pendingWork() != 0; ++round)
        rig.waitFor([&] { return rig.engine->decodedAudioCache().pendingWork() == 0; });
}

/// What a show does before it plays: the pads' audio into the cache, their rates and pitches rendered
/// ahead. Waits until that work is done.
void prefetchShow(EngineRig& rig, const std::vector<SoundButton>& pads) {
    std::vector<const SoundButton*> list;
    for (const auto& b : pads)
        list.push_back(&b);
    rig.engine->prefetchPads(list);
    settleCache(rig);
}

/// The sounding voices that play audio rendered ahead.
int renderedVoices(EngineRig& rig) {
    int n = 0;
    for (const AudioEngine::Pool* pool : {&rig.engine->bSlots(), &rig.engine->mSlots()})
        for (const auto& slot : *pool)
            n += slot->busy && slot->rendered ? 1 : 0;
    return n;
}

struct Voices {
    std::vector<SoundButton> pads;
    int sounding = 0;
    int rendered = 0; // playing audio rendered ahead
};

/// `count` voices, fired and sounding: the house engine's pool first, then the monitor's. Without
/// `renderedAhead` the pads' files are decoded but their rates and pitches not rendered before the fires;
/// then the renderings the fires ask for are waited for only with `waitForRenderings`.
Voices fire(EngineRig& rig, const std::vector<std::string>& files, bool shifted, int count, bool renderedAhead = true,
            bool waitForRenderings = true) {
    Voices v;
    for (int k = 0; k < count; ++k) {
        const int e = k / AudioEngine::poolSize, i = k % AudioEngine::poolSize;
        v.pads.push_back(bench::fullChainPad(files[std::size_t(i) % files.size()], i,
                                             e == 1 ? CueOutputBus::monitor : CueOutputBus::broadcast,
                                             shifted ? 1 + (i / int(files.size())) % 2 + 2 * e : 0));
    }
    if (renderedAhead) {
        prefetchShow(rig, v.pads);
    } else {
        rig.engine->prefetch(files);
        settleCache(rig);
    }
    for (const auto& b : v.pads) {
        rig.engine->play(b, true);
        rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); });
        v.sounding += rig.engine->isButtonPlaying(b.id) ? 1 : 0;
    }
    if (waitForRenderings) settleCache(rig);
    v.rendered = renderedVoices(rig);
    return v;
}

/// Processor seconds a second of the voices' shifted streams takes on one thread with nothing else running:
/// each of `pads`' streams built, primed and filled for `seconds`, as a reader does, one after another.
double streamsAlone(const std::vector<SoundButton>& pads, double seconds) {
    double cpu = 0;
    for (const auto& b : pads) {
        const engine::VoiceShift shift = engine::shiftFor(b.effects);
        auto file = b.filePath ? audio::AudioFile::openForReading(*b.filePath) : nullptr;
        if (!file || shift.identity()) continue;
        const double t0 = bench::threadCpuSeconds();
        auto stream =
            audio::TimePitchStream::make({nullptr, file, 0, file->length(), true, 0}, shift.rate, shift.cents, kRate);
        if (!stream) continue;
        stream->prime(std::int64_t(audio::TimePitchStream::kPrimeSeconds * kRate));
        for (std::int64_t done = 0; done < std::int64_t(seconds * kRate);) {
            stream->fill();
            const std::int64_t n = stream->readable();
            stream->consume(n);
            done += n;
        }
        cpu += bench::threadCpuSeconds() - t0;
    }
    return cpu / seconds;
}

/// An engine on a device that nothing else renders: the bench's threads are its device threads.
struct ShowRig : EngineRig {
    ShowRig(int blockFrames) : EngineRig(devices(blockFrames)) {
        unity(*engine);
        applyTransport(*engine, [](EngineTransport& t) { t.masterVolume = 0.2f; });
    }
    static std::vector<audiohw::DummyDeviceConfig> devices(int blockFrames) {
        auto d = engineTestDevice();
        d.bufferFrameSize = std::uint32_t(blockFrames);
        return {d};
    }
};

/// A name for each node of the rig's two graphs: the voice slot's stage it is, or its kind.
std::map<const audio::AudioNode*, std::string> nodeNames(EngineRig& rig) {
    std::map<const audio::AudioNode*, std::string> names;
    const char* pools[] = {"house", "monitor"};
    int p = 0;
    for (const AudioEngine::Pool* pool : {&rig.engine->bSlots(), &rig.engine->mSlots()}) {
        int k = 0;
        for (const auto& slot : *pool) {
            const std::string voice = std::string(pools[p]) + " voice " + std::to_string(k++) + " ";
            names[slot->player.get()] = voice + "player";
            names[slot->dynamics.get()] = voice + "dynamics";
            names[slot->eq.get()] = voice + "eq";
            names[slot->reverbTone.get()] = voice + "reverb tone";
            names[slot->reverb.get()] = voice + "reverb";
            names[slot->placement.get()] = voice + "placement";
        }
        ++p;
    }
    for (audio::AudioGraphEngine* graph : {&rig.engine->broadcast(), &rig.engine->monitor()}) {
        const std::string which = graph == &rig.engine->broadcast() ? "house " : "monitor ";
        names[graph->mainMixerNode().get()] = which + "main mixer";
        names[graph->outputNode().get()] = which + "output";
    }
    return names;
}

std::string nodeName(const std::map<const audio::AudioNode*, std::string>& names, const audio::AudioNode* node) {
    if (!node) return "?";
    if (auto at = names.find(node); at != names.end()) return at->second;
    switch (node->kind()) {
    case audio::AudioNode::Kind::player: return "player";
    case audio::AudioNode::Kind::mixer: return "mixer";
    case audio::AudioNode::Kind::output: return "output";
    case audio::AudioNode::Kind::effect: break;
    }
    const auto& processor = static_cast<const audio::EffectNode*>(node)->processor();
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(processor).name(), nullptr, nullptr, &status);
    std::string name = std::string("effect ") + (status == 0 && demangled ? demangled : typeid(processor).name());
    std::free(demangled);
    return name;
}

/// The slowest blocks of a hunt, each with what the kernel did to its thread and the nodes that took
/// the most time over their typical block.
void printHunt(const char* thread, const Hunt& hunt, const std::map<const audio::AudioNode*, std::string>& names,
               double deadline, int shown) {
    std::vector<HuntBlock> blocks = hunt.slowest;
    std::sort(blocks.begin(), blocks.end(), [](const HuntBlock& a, const HuntBlock& b) { return a.cpu > b.cpu; });
    const double n = double(std::max<std::int64_t>(hunt.blocks, 1));
    std::int64_t typicalNs = hunt.commandsSumNs;
    for (std::int64_t v : hunt.sumNs)
        typicalNs += v;
    std::printf("%s thread: %lld blocks, a mean block's graph %.0f us (commands %.1f us); %lld migrated between "
                "processors during a block\n",
                thread, (long long)hunt.blocks, double(typicalNs) / n / 1e3, double(hunt.commandsSumNs) / n / 1e3,
                (long long)hunt.migrations);
    for (int k = 0; k < shown && k < int(blocks.size()); ++k) {
        const HuntBlock& b = blocks[std::size_t(k)];
        std::printf(
            "  block %lld: processor %.0f us (%.3f of the deadline), wall %.0f us; faults %ld+%ld, switches "
            "%ld voluntary %ld involuntary, cpu %d->%d; its processor: steal %ld softirq %ld (1/100 s), %ld TLB "
            "shootdowns, %ld function calls, %ld other interrupts; commands %.0f us, graph %.0f us\n",
            (long long)b.index, b.cpu * 1e6, b.cpu / deadline, b.wall * 1e6, b.minorFaults, b.majorFaults, b.voluntary,
            b.involuntary, b.cpuBefore, b.cpuAfter, b.lost.steal, b.lost.softirq, b.lost.tlb, b.lost.calls,
            b.lost.other, double(b.probe.commandsNs) / 1e3, double(b.probe.renderNs) / 1e3);
        std::vector<std::pair<double, int>> over;
        for (int i = 0; i < b.probe.entries; ++i)
            over.emplace_back(double(b.probe.selfNs[i]) - double(hunt.sumNs[std::size_t(i)]) / n, i);
        std::sort(over.begin(), over.end(), std::greater<>());
        for (int j = 0; j < 4 && j < int(over.size()); ++j) {
            const int i = over[std::size_t(j)].second;
            std::printf("      %-32s %7.0f us (typical %6.1f us)\n", nodeName(names, b.probe.node[i]).c_str(),
                        double(b.probe.selfNs[i]) / 1e3, double(hunt.sumNs[std::size_t(i)]) / n / 1e3);
        }
    }
}

} // namespace

int main() {
    ensureQtApp();
    TempFolder dir;
    std::vector<std::string> files;
    for (unsigned f = 0; f < 4; ++f)
        files.push_back(bench::noiseFile(dir, "noise" + std::to_string(f) + ".wav", 2.0, f + 1));

    const int allVoices = 2 * AudioEngine::poolSize;
    struct Figures {
        double busier = 0, worst = 0, cores = 0, device = 0;
        double withRendering = 0; // cores over the run with the rendering before it counted in it
    };
    double liveCost = 0; // cores of the 24 voices' streams shifted as they play, and the device threads
    auto shiftedRun = [&](int block, double seconds, double* perVoice, bool renderedAhead = true) {
        ShowRig rig(block);
        rig.engine->prefetch(files);
        settleCache(rig);
        const double rendering0 = bench::processCpuSeconds();
        const Voices v = fire(rig, files, true, allVoices, renderedAhead);
        const double renderingCpu = bench::processCpuSeconds() - rendering0;
        std::printf("%d of %d time-pitch voices play audio rendered ahead; the rendering and the fires took %.2f "
                    "processor seconds\n",
                    v.rendered, v.sounding, renderingCpu);
        const Run run = renderOnDeviceThreads(rig, block, seconds);
        if (perVoice) {
            const double alone = streamsAlone(v.pads, 10);
            liveCost = alone + (run.house.cpu + run.monitor.cpu) / seconds;
            std::printf("the same %zu voices' streams one after another on one thread: %.4f of a core; in the show "
                        "every thread but the device threads took %.2f times that\n",
                        v.pads.size(), alone,
                        alone > 0 ? (run.cores() - (run.house.cpu + run.monitor.cpu) / seconds) / alone : 0.0);
        }
        const double deadline = double(block) / kRate;
        Figures f;
        f.device = (run.house.cpu + run.monitor.cpu) / seconds;
        f.busier = std::max(run.house.cpu, run.monitor.cpu) / seconds;
        f.worst = std::max(run.house.worstBlock, run.monitor.worstBlock) / deadline;
        f.cores = run.cores();
        f.withRendering = run.wall > 0 ? (run.whole + renderingCpu) / run.wall : 0;
        if (perVoice) *perVoice = (run.house.cpu + run.monitor.cpu) / seconds / std::max(v.sounding, 1);
        std::printf("%d voices with a rate and pitch each, %d-frame blocks: %.4f of a core in all threads (%.4f a "
                    "voice), the device threads %.4f of it\n",
                    v.sounding, block, f.cores, f.cores / std::max(v.sounding, 1),
                    (run.house.cpu + run.monitor.cpu) / seconds);
        const DeviceThread& slower = run.house.worstBlock >= run.monitor.worstBlock ? run.house : run.monitor;
        std::printf("%d voices with a rate and pitch each, %d-frame blocks, %.0f s: house thread %.4f, monitor "
                    "thread %.4f of a core, other threads %.4f; longest block %.0f us against a %.0f us deadline "
                    "(99.9 %% of blocks under %.0f us, %ld blocks over half the deadline); the machine's own: a "
                    "%.0f us piece of arithmetic took up to %.0f us (%ld over half the deadline)\n",
                    v.sounding, block, seconds, run.house.cpu / seconds, run.monitor.cpu / seconds,
                    run.readers / seconds, slower.worstBlock * 1e6, deadline * 1e6, slower.nearlyWorst() * 1e6,
                    run.house.over(deadline / 2) + run.monitor.over(deadline / 2),
                    run.reference.cpu / double(std::max<std::size_t>(run.reference.pieces.size(), 1)) * 1e6,
                    run.reference.worstBlock * 1e6, run.reference.over(deadline / 2));
        printCauses(run, deadline);
        return f;
    };

    // A hunt for the rare long block: the 256-frame case alone for longer, every block probed; with
    // QV_RENDER_HUNT_LIVE the voices are fired before their renderings, as in the live case.
    if (const char* hunt = std::getenv("QV_RENDER_HUNT_SECONDS")) {
        const double seconds = std::max(1.0, std::atof(hunt));
        ShowRig rig(256);
        const Voices v = fire(rig, files, true, allVoices, std::getenv("QV_RENDER_HUNT_LIVE") == nullptr);
        std::printf("hunt: %d of %d time-pitch voices rendered ahead, %.0f s\n", v.rendered, v.sounding, seconds);
        std::vector<Hunt> hunts(2);
        const Run run = renderOnDeviceThreads(rig, 256, seconds, 2, hunts.data());
        const double deadline = 256.0 / kRate;
        const auto names = nodeNames(rig);
        std::printf("longest block %.3f of the deadline; %ld blocks over half of it; the reference's longest piece "
                    "%.3f of it\n",
                    std::max(run.house.worstBlock, run.monitor.worstBlock) / deadline,
                    run.house.over(deadline / 2) + run.monitor.over(deadline / 2), run.reference.worstBlock / deadline);
        printCauses(run, deadline);
        printHunt("house", hunts[0], names, deadline, 12);
        printHunt("monitor", hunts[1], names, deadline, 12);
        return 0;
    }

    double shiftedVoice = 0;
    const Figures at256 = shiftedRun(256, 60, &shiftedVoice);
    const Figures at64 = shiftedRun(64, 60, nullptr);

    // The cases that play the stretcher as they go, a minute each from where it starts, every thread and
    // the renderings made meanwhile counted: every voice's rate and pitch changed live at once (rendered
    // again once the change has settled), and the voices fired before their renderings were made.
    struct Live {
        double cores = 0;
        double ready = -1; // seconds until every voice played audio rendered ahead again; -1 for never
        int sounding = 0;
    };
    auto liveRun = [&](bool changeLive, double seconds) {
        ShowRig rig(256);
        rig.engine->prefetch(files);
        settleCache(rig);
        const double cpu0 = bench::processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        Voices v = fire(rig, files, true, allVoices, changeLive, false);
        // A change: each voice's rate and pitch moved a little, to ones not rendered.
        RunHooks hooks;
        if (changeLive)
            hooks.start = [&] {
                for (auto& b : v.pads) {
                    b.effects.tempo += 0.05f;
                    b.effects.pitchSemitones += 1;
                    rig.engine->updateEffects(b.id, b.effects);
                }
            };
        // Fired before their renderings, the time counts from the fires.
        const double before = changeLive ? 0 : bench::processCpuSeconds() - cpu0;
        const double beforeWall =
            changeLive ? 0 : std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        Live live;
        hooks.turn = [&](double t) {
            if (live.ready < 0 && renderedVoices(rig) == v.sounding) live.ready = beforeWall + t;
        };
        const Run run = renderOnDeviceThreads(rig, 256, seconds, 2, nullptr, hooks);
        live.cores = (before + run.whole) / (beforeWall + run.wall);
        live.sounding = v.sounding;
        std::printf("%d voices %s: %.4f of a core in all threads over %.0f s, the renderings counted; every voice "
                    "played audio rendered ahead %s %.1f s\n",
                    v.sounding,
                    changeLive ? "after a live change of their rates and pitches" : "fired before their renderings",
                    live.cores, seconds, changeLive ? "again" : "after", live.ready);
        return live;
    };
    const Live changed = liveRun(true, 60);
    const Live early = liveRun(false, 60);

    // 24 voices of a file longer than the streaming threshold, each at one of four rates and pitches, played
    // once: rendered ahead in segments that the voices of one shift share, from the fires on.
    // With `ownShifts` every voice has a rate of its own, so nothing is shared: the segments then cost what
    // the live stretcher would, rendered ahead.
    const std::string longFile = bench::noiseFile(dir, "long.wav", AudioEngine::kStreamThresholdSeconds + 1, 9);
    auto longFileRun = [&](bool ownShifts) {
        ShowRig rig(256);
        Live live;
        const double cpu0 = bench::processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        Voices v;
        for (int k = 0; k < allVoices; ++k) {
            const int i = k % AudioEngine::poolSize;
            v.pads.push_back(bench::fullChainPad(
                longFile, i, k < AudioEngine::poolSize ? CueOutputBus::broadcast : CueOutputBus::monitor, 1 + i % 4));
            v.pads.back().loop = false;
            if (ownShifts) v.pads.back().effects.tempo = 0.8f + 0.02f * float(k);
            rig.engine->play(v.pads.back(), true);
            rig.waitFor([&] { return rig.engine->isButtonPlaying(v.pads.back().id); });
            v.sounding += rig.engine->isButtonPlaying(v.pads.back().id) ? 1 : 0;
        }
        const double before = bench::processCpuSeconds() - cpu0;
        const double beforeWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        RunHooks hooks;
        hooks.turn = [&](double t) {
            if (live.ready < 0 && renderedVoices(rig) == v.sounding) live.ready = beforeWall + t;
        };
        const Run run = renderOnDeviceThreads(rig, 256, 30, 2, nullptr, hooks);
        live.cores = (before + run.whole) / (beforeWall + run.wall);
        live.sounding = v.sounding;
        std::printf("%d voices of a %.0f s file at %s, played once: %.4f of a core in all threads over 30 s from the "
                    "fires, its segments' rendering counted; every voice played them after %.1f s\n",
                    v.sounding, AudioEngine::kStreamThresholdSeconds + 1,
                    ownShifts ? "a rate of its own each" : "four rates and pitches", live.cores, live.ready);
        return live;
    };
    const Live streamedLong = longFileRun(false);
    const Live streamedLongApart = longFileRun(true);

    // How long a show's shifted pads on 24 different 40 s files take to be ready from the prefetch: read,
    // decoded and rendered at their rates and pitches.
    double ready40 = 0;
    {
        ShowRig rig(256);
        TempFolder long40;
        std::vector<SoundButton> pads;
        for (int k = 0; k < allVoices; ++k) {
            const auto path = bench::noiseFile(long40, "forty" + std::to_string(k) + ".wav", 40, unsigned(100 + k));
            pads.push_back(bench::fullChainPad(
                path, k, k < AudioEngine::poolSize ? CueOutputBus::broadcast : CueOutputBus::monitor, 1 + k % 4));
            pads.back().loop = false;
        }
        const auto t0 = std::chrono::steady_clock::now();
        prefetchShow(rig, pads);
        ready40 = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        int rendered = 0;
        for (const auto& b : pads)
            rendered += rig.engine->decodedAudioCache().shifted(*b.filePath, engine::shiftFor(b.effects)) != nullptr;
        std::printf("24 pads with a rate and pitch on 24 different 40 s files: read, decoded and rendered (%d of %d) "
                    "in %.1f s on %d render workers\n",
                    rendered, allVoices, ready40, DecodedAudioCache::renderWorkerCount());
    }

    double plainVoice = 0, plainVoiceAll = 0, plainDevice = 0;
    {
        ShowRig rig(256);
        const Voices v = fire(rig, files, false, allVoices);
        const Run run = renderOnDeviceThreads(rig, 256, 10);
        plainVoice = (run.house.cpu + run.monitor.cpu) / run.seconds / std::max(v.sounding, 1);
        plainVoiceAll = run.cores() / std::max(v.sounding, 1);
        plainDevice = (run.house.cpu + run.monitor.cpu) / run.seconds;
        std::printf("%d plain voices (the same chain, no rate or pitch), 256-frame blocks: house thread %.4f, "
                    "monitor thread %.4f of a core; %.4f in all threads\n",
                    v.sounding, run.house.cpu / run.seconds, run.monitor.cpu / run.seconds, run.cores());
    }

    // How the whole cost grows with the voices, plain and with a rate and pitch (shorter runs).
    std::printf("growth, 256-frame blocks, cores in all threads (device threads):\n");
    for (const bool shifted : {false, true})
        for (const int count : {1, 6, 12, allVoices}) {
            ShowRig rig(256);
            const Voices v = fire(rig, files, shifted, count);
            const Run run = renderOnDeviceThreads(rig, 256, 5, count > AudioEngine::poolSize ? 2 : 1);
            std::printf("  %-10s %2d voices: %.4f (%.4f)\n", shifted ? "time-pitch" : "plain", v.sounding, run.cores(),
                        (run.house.cpu + run.monitor.cpu) / run.seconds);
        }

    double streamedShare = 0, readersPerVoice = 0;
    {
        ShowRig rig(256);
        Voices v;
        for (int i = 0; i < AudioEngine::poolSize; ++i) {
            v.pads.push_back(bench::fullChainPad(longFile, i, CueOutputBus::broadcast, 1 + i % 4));
            rig.engine->play(v.pads.back(), true);
            rig.waitFor([&] { return rig.engine->isButtonPlaying(v.pads.back().id); });
            v.sounding += rig.engine->isButtonPlaying(v.pads.back().id) ? 1 : 0;
        }
        const Run run = renderOnDeviceThreads(rig, 256, 10, 1);
        streamedShare = run.house.cpu / run.seconds;
        readersPerVoice = run.readers / run.seconds / std::max(v.sounding, 1);
        std::printf("%d streamed voices with a rate and pitch each on the house engine: device thread %.4f of a "
                    "core; the stream readers %.4f of a core per voice\n",
                    v.sounding, streamedShare, readersPerVoice);
    }

    const double plainCores = plainVoiceAll * allVoices;
    std::printf("24 time-pitch voices against 24 plain ones, all threads (device threads): rendered ahead %.2f x "
                "(%.2f x), %.2f x with the rendering counted; after a live change %.2f x, fired before their "
                "renderings %.2f x; a long file's, four rates and pitches among them %.2f x, a rate of its own each "
                "%.2f x\n",
                at256.cores / plainCores, at256.device / plainDevice, at256.withRendering / plainCores,
                changed.cores / plainCores, early.cores / plainCores, streamedLong.cores / plainCores,
                streamedLongApart.cores / plainCores);
    std::printf("figure engine_render_24_voices_full_chain %.4f cores_all_threads_rendering_counted target <=0.5\n",
                at256.withRendering);
    std::printf("figure engine_render_24_voices_after_live_change %.4f cores_all_threads_rendering_counted target "
                "<=0.5\n",
                changed.cores);
    std::printf("figure engine_render_24_voices_fired_before_rendering %.4f cores_all_threads_rendering_counted "
                "target <=0.5\n",
                early.cores);
    // Against the same voices shifted as they play all the while (their streams, timed alone above, and the
    // device threads' share), the form every time-pitch voice had before renderings were made.
    std::printf("figure engine_render_24_rendered_vs_live_time_pitch_voices %.3f x_all_threads_cost target <=0.5\n",
                liveCost > 0 ? at256.withRendering / liveCost : 0.0);
    std::printf("figure engine_render_24_streamed_voices_of_a_long_file %.4f cores_all_threads_rendering_counted "
                "target <=0.5\n",
                streamedLong.cores);
    // Ready before one of them would have played through.
    std::printf("figure engine_render_24_files_of_40s_ready_vs_their_length %.2f x target <=1\n", ready40 / 40);
    std::printf("figure engine_render_24_voices_device_thread %.4f core_per_engine_thread target <=0.10\n",
                at256.busier);
    std::printf("figure engine_time_pitch_voice_vs_plain_voice_all_threads %.2f x_all_threads_cost target <=4.5\n",
                plainVoiceAll > 0 ? at256.cores / allVoices / plainVoiceAll : 0.0);
    std::printf("figure engine_worst_block_256_frames %.3f fraction_of_deadline target <=0.5\n", at256.worst);
    std::printf("figure engine_worst_block_64_frames %.3f fraction_of_deadline target <=0.5\n", at64.worst);
    std::printf("figure engine_time_pitch_voice_vs_plain_voice %.2f x_device_thread_cost target <=2\n",
                plainVoice > 0 ? shiftedVoice / plainVoice : 0.0);
    std::printf("figure engine_render_12_streamed_time_pitch_voices %.4f core_per_engine_thread target <=0.10\n",
                streamedShare);
    return 0;
}
