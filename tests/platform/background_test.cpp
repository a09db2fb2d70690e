// The shapes background work takes: a serial queue that runs in order and by priority and whose finish
// never waits past its bound, the same queue handing results to a living owner, a future's every end, and
// one piece of work split across threads, and a batch of reads spread over the files' shares.
#include "platform/core/FanOut.h"
#include "platform/core/Handover.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/WhenReady.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qv;
using namespace std::chrono_literals;

namespace {

void startCoreApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

/// A job that holds its queue until the test lets it go (as a disk that stopped answering would).
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<void> entered;
    std::function<void()> job() {
        return [opened = opened, entered = std::make_shared<std::promise<void>>(std::move(entered))] {
            entered->set_value();
            opened.wait();
        };
    }
};

TEST(SerialQueue, RunsOneJobAtATimeHigherPrioritiesFirstAndReplacesOnlyTheLastWaitingJobOfAKind) {
    std::vector<std::string> ran;
    std::mutex mutex;
    const auto note = [&](std::string what) {
        return [&, what] {
            std::lock_guard lock(mutex);
            ran.push_back(what);
        };
    };
    SerialQueue queue("quorvales.test.order", SerialQueue::kUnbounded);
    Gate gate;
    auto entered = gate.entered.get_future();
    queue.post(gate.job());
    entered.wait(); // the queue is held: everything below waits
    queue.post(note("a"));
    queue.post(note("b"));
    queue.post(note("fire"), 2);
    queue.post(note("next"), 1);
    queue.postReplacing(7, note("draft 1"));
    queue.postReplacing(7, note("draft 2")); // replaces draft 1, still waiting last
    queue.post(note("c"));
    queue.postReplacing(7, note("draft 3")); // not last any more: both run
    EXPECT_FALSE(queue.waitUntilIdleFor(20ms));
    gate.open.set_value();
    queue.waitUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"fire", "next", "a", "b", "draft 2", "c", "draft 3"}));
}

TEST(SerialQueue, AFinishPastItsBoundDropsWhatWaitsAndLeavesTheRunningJobToItsThread) {
    struct Case {
        const char* what;
        std::chrono::milliseconds bound;
        bool explicitFinish;
    };
    for (const Case& c : {Case{"a destructor without a bound", 0ms, false}, Case{"a destructor's bound", 50ms, false},
                          Case{"finishWithin", 50ms, true}}) {
        SCOPED_TRACE(c.what);
        Gate gate;
        auto entered = gate.entered.get_future();
        auto later = std::make_shared<std::atomic<int>>(0);
        auto queue = std::make_unique<SerialQueue>("quorvales.test.finish", c.explicitFinish ? 0ms : c.bound);
        queue->post(gate.job());
        queue->post([later] { ++*later; });
        entered.wait();
        QElapsedTimer held;
        held.start();
        if (c.explicitFinish) {
            EXPECT_FALSE(queue->finishWithin(c.bound));
            queue->post([later] { ++*later; }); // ignored once given up
        }
        queue.reset(); // returns while the job still waits on its gate
        EXPECT_LT(held.elapsed(), 10000) << "a hang guard, not a timing check";
        gate.open.set_value();
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(later->load(), 0) << "the waiting job was dropped";
    }
    // Without a job held up, the same queue runs everything and joins its thread.
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        SerialQueue queue("quorvales.test.finish", 1000ms);
        for (int i = 0; i < 5; ++i)
            queue.post([ran] { ++*ran; });
    }
    EXPECT_EQ(ran->load(), 5);
}

TEST(SerialQueue, ItsResultsReachAnOwnerOnlyWhileItLivesAndAJobItDropsDeliversNothing) {
    startCoreApp();
    QThread* const main = QThread::currentThread();
    auto queue = std::make_unique<SerialQueue>("quorvales.test.owner");
    std::vector<int> delivered;
    std::thread::id workedOn;
    bool voidDone = false;
    auto owner = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    Gate gate;
    auto entered = gate.entered.get_future();
    offMainThread(
        *queue, owner.get(), [job = gate.job()] { job(); }, [&] { voidDone = true; });
    entered.wait();
    offMainThread(
        *queue, owner.get(),
        [&] {
            workedOn = std::this_thread::get_id();
            return 5;
        },
        [&](int v) {
            EXPECT_EQ(QThread::currentThread(), main);
            delivered.push_back(v);
        });
    offMainThread(
        *queue, owner.get(), []() -> int { throw std::runtime_error("disk gone"); },
        [&](int v) { delivered.push_back(v); });
    offMainThread(
        *queue, gone.get(), [] { return 9; }, [&](int v) { delivered.push_back(v); });
    gone.reset();
    gate.open.set_value();
    queue->waitUntilIdle();
    for (int i = 0; i < 50 && (delivered.empty() || !voidDone); ++i)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, std::vector<int>{5});
    EXPECT_TRUE(voidDone);
    EXPECT_EQ(workedOn, queue->threadId());

    // A job cleared before it ran delivers nothing, and its owner keeps no watcher for it.
    Gate held;
    auto heldEntered = held.entered.get_future();
    queue->post(held.job());
    heldEntered.wait();
    bool dropped = false;
    offMainThread(
        *queue, owner.get(), [] { return 1; }, [&](int) { dropped = true; });
    queue->clear();
    held.open.set_value();
    queue->waitUntilIdle();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(owner->findChildren<QObject*>().empty());
}

TEST(WhenEnded, EveryEndIsToldTheResultTheCancelAndTheThrow) {
    startCoreApp();
    QObject owner;
    std::vector<std::string> ends;
    const auto tell = [&](const QFuture<int>& done) {
        ends.push_back(done.resultCount() ? std::to_string(done.result()) : "none");
    };
    whenEnded(offMainThread([] { return 3; }), &owner, tell);
    whenEnded(offMainThread([]() -> int { throw std::runtime_error("disk gone"); }), &owner, tell);
    QPromise<int> cancelled;
    cancelled.start();
    whenEnded(cancelled.future(), &owner, tell);
    cancelled.future().cancel();
    cancelled.finish();
    for (int i = 0; i < 2000 && ends.size() < 3; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"3", "none", "none"}));
}

// A batch over files of several shares: every file is read on its own share's threads while another's
// read is held, the answer comes in the paths' order once the held one returns, and a read that throws
// leaves its place at 0. An empty batch answers at once.
TEST(OffMainThreadForEach, NoFileWaitsForAnotherAndTheBatchAnswersOnceInOrder) {
    startCoreApp();
    Gate held;
    auto entered = held.entered.get_future();
    auto job = held.job();
    std::atomic<int> others{0};
    // Paths on a few of any Linux system's mounts; the work touches no file.
    const std::vector<std::string> paths{"/proc/held", "/sys/thrown", "/dev/one", "/proc/two"};
    auto batch = offMainThreadForEach(paths, [&, job](const std::string& path) -> double {
        if (path == "/proc/held") {
            job();
            return 1;
        }
        ++others;
        if (path == "/sys/thrown") throw std::runtime_error("unreadable");
        return path == "/dev/one" ? 2 : 3;
    });
    ASSERT_EQ(entered.wait_for(10s), std::future_status::ready);
    for (int i = 0; i < 10000 && others.load() < 3; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(others.load(), 3) << "a read waited for the held one";
    EXPECT_FALSE(batch.isFinished()) << "answered before its held file";
    held.open.set_value();
    batch.waitForFinished();
    ASSERT_EQ(batch.resultCount(), 1);
    EXPECT_EQ(batch.result(), (std::vector<double>{1, 0, 2, 3}));

    auto none = offMainThreadForEach(std::vector<std::string>{}, [](const std::string&) { return 1; });
    EXPECT_TRUE(none.isFinished());
    EXPECT_EQ(none.result(), std::vector<int>{});
}

TEST(FanOut, EveryShareRunsAtOnceOnThreadsOfItsOwnAndTheCallReturnsWhenAllHave) {
    for (std::size_t shares : {std::size_t(0), std::size_t(1), std::size_t(4)}) {
        SCOPED_TRACE(shares);
        std::mutex mutex;
        std::set<std::size_t> ran;
        std::set<std::thread::id> threads;
        std::atomic<std::size_t> arrived{0};
        fanOut(shares, [&](std::size_t share) {
            // Each share waits for all the others: they can only all arrive if they run at once.
            ++arrived;
            while (arrived.load() < shares)
                std::this_thread::yield();
            std::lock_guard lock(mutex);
            ran.insert(share);
            threads.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(ran.size(), shares);
        EXPECT_EQ(threads.size(), shares);
        if (shares > 0) {
            EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "share 0 runs on the caller";
        }
    }
}

} // namespace

TEST(Handover, ATakeOfAFewAtATimeGetsEverySendOnceInOrderWhileMoreComeIn) {
    startCoreApp();
    constexpr int kPerSender = 2000;
    QObject owner;
    std::vector<std::pair<int, int>> taken; // (sender, sequence)
    int turns = 0;
    bool overTaken = false;
    Handover<std::pair<int, int>> handover(&owner, [&](Handover<std::pair<int, int>>::Waiting& waiting) {
        ++turns;
        for (int n = 0; n < 7 && !waiting.empty(); ++n) {
            taken.push_back(std::move(waiting.front()));
            waiting.pop_front();
        }
        overTaken = overTaken || taken.size() > std::size_t(turns) * 7;
    });
    std::vector<std::thread> senders;
    for (int s = 0; s < 2; ++s)
        senders.emplace_back([send = handover.sender(), s] {
            for (int i = 0; i < kPerSender; ++i) {
                send({s, i});
                if (i % 500 == 0) std::this_thread::sleep_for(1ms);
            }
        });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (taken.size() < 2 * std::size_t(kPerSender) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    for (auto& t : senders)
        t.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(taken.size(), 2 * std::size_t(kPerSender));
    EXPECT_FALSE(overTaken);
    int next[2] = {0, 0};
    for (const auto& [sender, sequence] : taken)
        EXPECT_EQ(sequence, next[sender]++) << "sender " << sender;
}
