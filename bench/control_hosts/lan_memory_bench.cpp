// The LAN host's resident memory over a long run of companions' status requests: ab asks for
// GET /v1/status with the token, 100 at a time, in rounds of 50,000 while the main thread serves and the
// device renders in real time, against the demo show. The process's resident set is read after each
// round; the figure is how much it grew from 100,000 requests to 300,000 (it must have levelled off by
// then), beside its growth over the first 100,000 and the share of requests not answered 200. And the
// longest the main thread went without turning its event loop during the bursts (the device's renders
// on the main thread included, as the bench drives them there), beside the same with no requests.
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/hosts/RemoteControlService.h"
#include "engine/decode/DecodedAudioCache.h"
#include "store/playback/Playback.h"
#include "support/LanHost.h"
#include "support/StoreRig.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kRound = 50000;
constexpr int kRounds = 6;

/// The process's resident set, in MB (from /proc/self/statm); 0 when it cannot be read.
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The longest the main thread's event loop goes without turning while `run` runs it: a timer of 1 ms on
/// the loop, the longest gap between two of its calls less the 1 ms, in ms.
double longestTurn(const std::function<void(QEventLoop&)>& run) {
    using Clock = std::chrono::steady_clock;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    double longest = 0;
    auto last = Clock::now();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count() - 1);
        last = now;
    });
    probe.start(1);
    run(loop);
    loop.exec();
    return longest;
}

struct Burst {
    long failed = 0;      // requests not answered 200
    double longestMs = 0; // the longest the main thread's event loop went without turning meanwhile
};

/// `requests` tokened GET /v1/status by ab, 100 at a time, while this thread's event loop serves (every
/// request counts as failed when ab cannot be run).
Burst statusBurst(std::uint16_t port, int requests) {
    std::string report;
    std::thread client;
    Burst burst;
    burst.longestMs = longestTurn([&](QEventLoop& loop) {
        client = std::thread([&] {
            report = bench::runAb("-r -c 100 -n " + std::to_string(requests) +
                                  " http://127.0.0.1:" + std::to_string(port) + "/v1/status");
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
    });
    client.join();
    burst.failed = bench::abNotAnswered(report, requests);
    return burst;
}

} // namespace

int main() {
    StoreRig rig;
    AppStore& store = rig.start(); // the demo show, as a first start opens it
    // Its pads' audio read into the cache first: the memory that takes is the show's, not the host's.
    store.playback().prefetchCurrentPage();
    for (int round = 0; round < 100 && store.engine().decodedAudioCache().pendingWork() != 0; ++round)
        rig.waitFor([&] { return store.engine().decodedAudioCache().pendingWork() == 0; });

    bench::LanHost served(store);
    if (!served.listening()) return 1;
    RemoteControlService& host = served.service;

    QTimer device;
    QObject::connect(&device, &QTimer::timeout, [&] {
        rig.advance(double(StoreRig::kBlock) / StoreRig::kRate);
        rig.hardware->clearCapture(); // the test device keeps what it plays; nothing here reads it
    });
    device.start(5);

    // The loop's own turns with nothing asked of the host, for comparison.
    const double idleMs = longestTurn([](QEventLoop& loop) { QTimer::singleShot(2000, &loop, &QEventLoop::quit); });
    const double before = residentMB();
    std::vector<double> resident;
    long failed = 0;
    double longestMs = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Burst burst = statusBurst(host.boundPort(), kRound);
        failed += burst.failed;
        longestMs = std::max(longestMs, burst.longestMs);
        // The connections the last burst left close on their own turns.
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        resident.push_back(residentMB());
        std::printf("after %7d requests: resident %.1f MB (%zu connections open); the longest turn of the main "
                    "thread meanwhile %.1f ms\n",
                    (round + 1) * kRound, resident.back(), host.openConnections(), burst.longestMs);
    }
    device.stop();
    const double at100k = resident[1], at300k = resident[5];
    std::printf("resident before the requests %.1f MB; at 100,000 %.1f MB, at 300,000 %.1f MB; %ld of %d not "
                "answered 200; the longest turn of the main thread %.1f ms in the bursts, %.1f ms with no requests\n",
                before, at100k, at300k, failed, kRound * kRounds, longestMs, idleMs);
    std::printf("figure lan_status_resident_growth_100k_to_300k %.1f MB target <=5\n", at300k - at100k);
    std::printf("figure lan_status_burst_longest_turn %.1f ms target <=16\n", longestMs);
    std::printf("figure lan_status_failed %.3f percent target <=1\n", 100.0 * double(failed) / (kRound * kRounds));
    return 0;
}
