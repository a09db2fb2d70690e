// A worker's result reaches a living receiver on its thread, and never one that was deleted meanwhile.
#include "platform/core/WhenReady.h"
#include "platform/core/OffMainThread.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qv;

namespace {

// Creates the application once, on the thread of the first caller. argc and argv are static
// because QCoreApplication keeps referring to them for as long as it lives.
void ensureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

TEST(WhenReady, TheResultReachesALivingReceiverOnItsThreadAndNothingReachesADeletedOne) {
    ensureApp();
    std::vector<int> delivered;
    QThread* deliveredOn = nullptr;

    auto receiver = std::make_unique<QObject>();
    QPromise<int> kept;
    whenReady(kept.future(), receiver.get(), [&](int v) {
        delivered.push_back(v);
        deliveredOn = QThread::currentThread();
    });

    auto gone = std::make_unique<QObject>();
    QPromise<int> orphaned;
    // Each callback marks its values differently, so a wrong delivery can be told from the list:
    // -9 would come from the deleted receiver and 1000 or more from the cancelled promise.
    whenReady(orphaned.future(), gone.get(), [&](int v) { delivered.push_back(-v); });
    // Deleted before the worker finishes the promise, so the result arrives with no receiver left.
    gone.reset();

    QPromise<int> cancelled;
    whenReady(cancelled.future(), receiver.get(), [&](int v) { delivered.push_back(1000 + v); });

    // Finished from a worker, as the analyses are.
    std::thread worker([&] {
        for (QPromise<int>* p : {&kept, &orphaned}) {
            p->start();
            p->addResult(p == &kept ? 7 : 9);
            p->finish();
        }
        cancelled.start();
        cancelled.future().cancel();
        cancelled.finish();
    });
    // After the join all three promises are finished, and what remains is delivery through this
    // thread's event loop.
    worker.join();
    for (int i = 0; i < 20 && delivered.empty(); ++i) QCoreApplication::processEvents();
    // One more pass after the first delivery gives an unwanted second one the chance to show up.
    QCoreApplication::processEvents();

    EXPECT_EQ(delivered, std::vector<int>{7});
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(OffMainThread, WorkRunsOnAPoolThreadAndItsResultReachesOnlyALivingOwner) {
    ensureApp();
    QThread* const main = QThread::currentThread();
    QThread* workedOn = nullptr;
    std::vector<int> delivered;
    bool voidDone = false;
    bool thrownDelivered = false;

    auto owner = std::make_unique<QObject>();
    offMainThread(owner.get(), [&] { workedOn = QThread::currentThread(); return 5; }, [&](int v) {
        EXPECT_EQ(QThread::currentThread(), main);
        delivered.push_back(v);
    });
    offMainThread(owner.get(), [] {}, [&] { voidDone = true; });
    // The exception has to end with the work: it must neither reach the test nor call the callback
    // with a made-up value.
    offMainThread(owner.get(), []() -> int { throw std::runtime_error("disk gone"); }, [&](int) { thrownDelivered = true; });

    // The owner goes while its work is still held back: nothing is delivered to it.
    std::atomic<bool> release{false};
    auto gone = std::make_unique<QObject>();
    // Spins until released, which guarantees that the owner is deleted while the work is still
    // running. The flag is atomic because two threads use it.
    offMainThread(gone.get(), [&] { while (!release.load()) QThread::msleep(1); return 9; },
                  [&](int v) { delivered.push_back(v); });
    gone.reset();
    release = true;

    // The work refers to locals of this test, so it has to end before they go. The wait also comes
    // before workedOn is read, which a pool thread writes without a lock.
    detachedPool().waitForDone(5000);
    for (int i = 0; i < 50 && (delivered.empty() || !voidDone); ++i) QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(delivered, std::vector<int>{5});
    EXPECT_NE(workedOn, main);
    EXPECT_TRUE(voidDone);
    EXPECT_FALSE(thrownDelivered);
}

} // namespace
