// The import worker: walks and probes off the main thread, progress and results on it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "store/media/ImportWorker.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"

using namespace qv;
using namespace qv::media;
namespace fs = std::filesystem;

namespace {

// Makes the one application object Qt allows in a process, unless another test already has.
// QCoreApplication keeps references to argc and argv for its whole life, so these are static and
// not locals.
void ensureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_store_editing_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

TEST(ImportWorker, ProbesOffTheMainThreadReportingProgressAndCopyingWhatTheLibraryLacks) {
    ensureApp();
    test::TempFolder dir;
    fs::create_directories(dir / "root");
    fs::create_directories(dir / "loose");
    // The lengths run from 4800 to 24000 frames at 48000 Hz, 0.1 s to 0.5 s, so each duration
    // checked below tells which file was probed.
    for (int i = 0; i < 5; ++i)
        test::writeWav(dir / ("root/t" + std::to_string(i) + ".wav"),
                       {std::vector<float>(std::size_t(4800 * (i + 1)), 0.1f)}, 48000, 16);
    test::writeWav(dir / "loose/x.wav", {std::vector<float>(2400, 0.1f)}, 48000, 16);

    QObject context;
    ImportWorker worker(&context);
    std::optional<FolderScanResult> scanned;
    worker.scan(dir / "root", [&](FolderScanResult r) { scanned = std::move(r); });
    ASSERT_TRUE(test::settleUntil([&] { return scanned.has_value(); }, std::chrono::seconds(5)));
    ASSERT_EQ(scanned->files.size(), 5u);

    LibraryIndex index;
    // Files below a root of the index count as already in the library and keep their path.
    // loose/x.wav lies outside it, so it is the one that gets copied.
    index.roots = {dir / "root"};
    auto files = scanned->files;
    files.push_back(dir / "loose/x.wav");
    std::vector<std::pair<int, int>> progress;
    std::optional<std::vector<ProbedFile>> probed;
    const auto mainThread = QThread::currentThread();
    bool progressOnMain = true;
    worker.probe(
        files, index, dir / "Library",
        [&](int done, int total) {
            // Once false it stays false, so a single report from another thread fails the test.
            progressOnMain = progressOnMain && QThread::currentThread() == mainThread;
            progress.emplace_back(done, total);
        },
        [&](std::vector<ProbedFile> r) { probed = std::move(r); });
    ASSERT_TRUE(test::settleUntil([&] { return probed.has_value(); }, std::chrono::seconds(5)));
    ASSERT_EQ(probed->size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((*probed)[std::size_t(i)].path, files[std::size_t(i)].string()); // in place
        EXPECT_NEAR((*probed)[std::size_t(i)].duration, 0.1 * (i + 1), 1e-3);
    }
    EXPECT_EQ((*probed)[5].path, (dir / "Library/x.wav").string());
    EXPECT_TRUE(fs::exists(dir / "Library/x.wav"));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(progressOnMain);
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));
    // Equal neighbours are allowed; the count may just never go back.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].first, progress[i].first);
}

TEST(ImportWorker, ResultsForAContextThatIsGoneAreDropped) {
    ensureApp();
    test::TempFolder dir;
    // Lives outside the block below, so a result that arrived late would still write to a living
    // variable and be noticed.
    bool called = false;
    {
        auto context = std::make_unique<QObject>();
        ImportWorker worker(context.get());
        worker.scan(dir.path(), [&](FolderScanResult) { called = true; });
        // The wait comes before the reset, so this is about the result of a walk that has ended,
        // not of one cut short by its context going away.
        worker.waitUntilIdle();
        context.reset();
        QCoreApplication::processEvents();
    }
    // Events are handled once with the worker alive and once after it is gone, so a late delivery
    // shows up in either case.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
