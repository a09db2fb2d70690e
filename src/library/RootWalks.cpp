/*
 * Runs each work on a pool thread while a main-thread timer polls the atomic counters the walks
 * move on. A walk is settled in one of two ways: its future ends and marks it answered, or the
 * poll finds its counter unchanged for too long and gives it up. Both routes lead into check(),
 * which hands the result to `done` once no walk is open and then has the watcher delete itself.
 */
#include "library/RootWalks.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/core/OffMainThread.h"

namespace qv::library {

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::vector<std::shared_ptr<RootWalks::Walk>> RootWalks::start(std::vector<Work> works, int quietMs, QObject* owner,
                                                               Done done) {
    auto* walks = new RootWalks(std::move(works), quietMs, owner, std::move(done));
    return walks->walks_;
}

RootWalks::RootWalks(std::vector<Work> works, int quietMs, QObject* owner, Done done)
    : QObject(owner), seen_(works.size(), 0), quietSince_(works.size(), nowMs()), answered_(works.size(), false),
      givenUp_(works.size(), false), quietMs_(std::max(1, quietMs)), done_(std::move(done)) {
    for (std::size_t i = 0; i < works.size(); ++i) {
        auto walk = std::make_shared<Walk>();
        walks_.push_back(walk);
        auto running = offMainThread([walk, work = std::move(works[i])] {
            work(walk->progress);
            walk->finished.store(true);
        });
        whenEnded(std::move(running), this, [this, i](const QFuture<void>&) {
            // A walk that comes back after it was given up stays unanswered, so no root is ever
            // counted both ways.
            answered_[i] = !givenUp_[i];
            check();
        });
    }
    // Polls at a quarter of the bound within limits: 400 ms gives 100, 20 ms gives the floor of
    // 10, and 8000 ms the ceiling of 1000.
    watch_.setInterval(std::clamp(quietMs_ / 4, 10, 1000));
    connect(&watch_, &QTimer::timeout, this, &RootWalks::check);
    watch_.start();
    // With nothing to walk the outcome still comes on a later turn of the event loop.
    if (walks_.empty()) QTimer::singleShot(0, this, &RootWalks::check);
}

void RootWalks::check() {
    bool over = true;
    for (std::size_t i = 0; i < walks_.size(); ++i) {
        if (answered_[i] || givenUp_[i]) continue;
        const std::uint64_t progress = walks_[i]->progress.load();
        // Only a change between two polls counts, so the quiet time runs from the poll that saw
        // it.
        if (progress != seen_[i]) {
            seen_[i] = progress;
            quietSince_[i] = nowMs();
        } else if (nowMs() - quietSince_[i] >= quietMs_) {
            givenUp_[i] = true;
            continue;
        }
        over = false;
    }
    // An empty `done_` also marks the outcome as delivered, which stops calls that arrive before
    // the deferred deletion.
    if (!over || !done_) return;
    watch_.stop();
    const Done done = std::exchange(done_, {});
    const std::vector<bool> answered = answered_; // `done` may end the owner, and this with it
    deleteLater();
    done(answered);
}

} // namespace qv::library
