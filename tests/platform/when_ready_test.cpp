// A worker's result reaches a living receiver on its thread, and never one that was deleted meanwhile.
#include "platform/core/WhenReady.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace qv;

namespace {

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
    whenReady(orphaned.future(), gone.get(), [&](int v) { delivered.push_back(-v); });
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
    worker.join();
    for (int i = 0; i < 20 && delivered.empty(); ++i) QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(delivered, std::vector<int>{7});
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

} // namespace
