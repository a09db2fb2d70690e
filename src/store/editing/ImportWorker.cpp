// Folder walks and file probes on the import worker.
#include "store/editing/ImportWorker.h"

#include <QMetaObject>

#include <mutex>

#include "engine/waveform/WaveformAnalyzer.h"
#include "platform/core/SerialQueue.h"

namespace qv::editing {

struct ImportWorker::Line {
    std::mutex mutex;
    QObject* context = nullptr; // none once the worker has gone
};

ImportWorker::ImportWorker(QObject* context)
    : line_(std::make_shared<Line>()), queue_(std::make_unique<SerialQueue>("quorvales.store.import")),
      cancel_(std::make_shared<std::atomic<bool>>(false)) {
    line_->context = context;
}

ImportWorker::~ImportWorker() {
    cancel();
    {
        std::lock_guard lock(line_->mutex);
        line_->context = nullptr;
    }
    queue_.reset(); // drops work not started, leaves the running item to its thread
}

// Posted under the line's lock: the context cannot go meanwhile, and a call it has not run yet goes with it.
template <class F> void ImportWorker::post(const std::shared_ptr<Line>& line, F&& f) {
    std::lock_guard lock(line->mutex);
    if (line->context) QMetaObject::invokeMethod(line->context, std::forward<F>(f), Qt::QueuedConnection);
}

void ImportWorker::cancel() { cancel_->store(true); }

void ImportWorker::waitUntilIdle() { queue_->waitUntilIdle(); }

void ImportWorker::scan(std::filesystem::path folder, std::function<void(FolderScanResult)> done) {
    // A new request starts with a fresh flag, so cancelling it never reaches an earlier one already ended.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    queue_->post([line = line_, folder = std::move(folder), done = std::move(done), flag = cancel_]() mutable {
        auto result = collectAudioFiles(folder, flag.get());
        post(line, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    });
}

void ImportWorker::probe(std::vector<std::filesystem::path> files, LibraryIndex index,
                         std::filesystem::path libraryFolder, Progress progress,
                         std::function<void(std::vector<ProbedFile>)> done) {
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    queue_->post([line = line_, files = std::move(files), index = std::move(index), folder = std::move(libraryFolder),
                  progress = std::move(progress), done = std::move(done), flag = cancel_]() mutable {
        const int total = int(files.size());
        // At most one progress call waits in the main thread's queue; it reads the latest count.
        auto latest = std::make_shared<std::atomic<int>>(0);
        auto pending = std::make_shared<std::atomic<bool>>(false);
        auto report = [&](int n) {
            latest->store(n);
            if (!progress || pending->exchange(true)) return;
            post(line, [progress, latest, pending, total] {
                pending->store(false);
                progress(latest->load(), total);
            });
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
                const auto copy = copyIntoLibrary(file, folder);
                if (copy.ok())
                    p.path = copy.path.string();
                else
                    p.error = copy.error;
            }
            if (!p.path.empty()) p.duration = WaveformAnalyzer::duration(p.path);
            out.push_back(std::move(p));
            report(int(out.size()));
        }
        post(line, [done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); });
    });
}

} // namespace qv::editing
