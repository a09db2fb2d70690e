// Folder walks and file probes on the import worker.
#include "store/editing/ImportWorker.h"

#include <QMetaObject>
#include <QPointer>

#include "engine/core/SerialQueue.h"
#include "engine/waveform/WaveformAnalyzer.h"

namespace qv::editing {

ImportWorker::ImportWorker(QObject* context)
    : context_(context), queue_(std::make_unique<engine::SerialQueue>("quorvales.store.import")),
      cancel_(std::make_shared<std::atomic<bool>>(false)) {}

ImportWorker::~ImportWorker() {
    cancel();
    queue_.reset(); // drops work not started, waits for the running item
}

template <class F> void ImportWorker::post(F&& f) {
    QObject* context = context_.data();
    if (!context) return;
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

void ImportWorker::cancel() { cancel_->store(true); }

void ImportWorker::waitUntilIdle() { queue_->waitUntilIdle(); }

void ImportWorker::scan(std::filesystem::path folder, std::function<void(FolderScanResult)> done) {
    // A new request starts with a fresh flag, so cancelling it never reaches an earlier one already ended.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> context = context_;
    queue_->async([context, folder = std::move(folder), done = std::move(done), flag = cancel_]() mutable {
        auto result = collectAudioFiles(folder, flag.get());
        if (!context) return;
        QMetaObject::invokeMethod(
            context.data(), [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
            Qt::QueuedConnection);
    });
}

void ImportWorker::probe(std::vector<std::filesystem::path> files, LibraryIndex index,
                         std::filesystem::path libraryFolder, Progress progress,
                         std::function<void(std::vector<ProbedFile>)> done) {
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> context = context_;
    queue_->async([context, files = std::move(files), index = std::move(index), folder = std::move(libraryFolder),
                   progress = std::move(progress), done = std::move(done), flag = cancel_]() mutable {
        const int total = int(files.size());
        // At most one progress call waits in the main thread's queue; it reads the latest count.
        auto latest = std::make_shared<std::atomic<int>>(0);
        auto pending = std::make_shared<std::atomic<bool>>(false);
        auto report = [&](int n) {
            latest->store(n);
            if (!progress || !context || pending->exchange(true)) return;
            QMetaObject::invokeMethod(
                context.data(),
                [progress, latest, pending, total] {
                    pending->store(false);
                    progress(latest->load(), total);
                },
                Qt::QueuedConnection);
        };
        std::vector<ProbedFile> out;
        out.reserve(files.size());
        report(0);
        for (const auto& file : files) {
            if (flag->load()) break;
            ProbedFile p;
            p.source = file;
            if (index.holds(file)) {
                p.path = file.string();
            } else {
                const auto copy = copyIntoLibrary(file, folder, TaskControl{flag.get(), {}});
                if (copy.ok())
                    p.path = copy.path.string();
                else
                    p.error = copy.error;
            }
            if (!p.path.empty()) p.duration = WaveformAnalyzer::duration(p.path);
            out.push_back(std::move(p));
            report(int(out.size()));
        }
        if (!context) return;
        QMetaObject::invokeMethod(
            context.data(), [done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); },
            Qt::QueuedConnection);
    });
}

} // namespace qv::editing
