#pragma once
// RootWalks: walks of several library roots at once, each on a thread of the detached pool, watched from
// the main thread. A walk that makes no progress (no entry listed, no file read) for the answer bound is
// given up and its root counted as not answering, while the others finish: a network mount that stops
// answering blocks the walk in the file system, for good perhaps, and must hold up neither the other
// roots nor quitting. A given-up walk is never waited for; its `finished` tells when it is back.
//
// Threads: start on the main thread, which runs `done`; the walks run on the pool.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv::library {

class RootWalks final : public QObject {
    Q_OBJECT
public:
    /// What the main thread and one walk share; the walk holds it as long as it runs.
    struct Walk {
        std::atomic<std::uint64_t> progress{0}; // moved on by the walk at every entry and file
        std::atomic<bool> finished{false};
    };
    /// One root's walk: it moves `progress` on as it goes.
    using Work = std::function<void(std::atomic<std::uint64_t>& progress)>;
    /// `answered[i]` is false for a walk given up.
    using Done = std::function<void(const std::vector<bool>& answered)>;

    /// Starts every work at once. `done` runs on the main thread, never before this returns, once each
    /// walk has returned or been given up after `quietMs` without progress; the watcher, a child of
    /// `owner`, then goes (with the owner too, and `done` with it). The walks' shared states, in order.
    static std::vector<std::shared_ptr<Walk>> start(std::vector<Work> works, int quietMs, QObject* owner, Done done);

private:
    RootWalks(std::vector<Work> works, int quietMs, QObject* owner, Done done);
    void check();

    std::vector<std::shared_ptr<Walk>> walks_;
    std::vector<std::uint64_t> seen_;      // the progress each walk had at its last move
    std::vector<std::int64_t> quietSince_; // when it last moved (ms of the monotonic clock)
    std::vector<bool> answered_, givenUp_;
    int quietMs_;
    Done done_;
    QTimer watch_;
};

} // namespace qv::library
