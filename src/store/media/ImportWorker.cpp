// Folder walks and file probes on the import worker.
#include "store/media/ImportWorker.h"

#include <QMetaObject>

#include <mutex>

#include "engine/waveform/WaveformAnalyzer.h"
#include "platform/core/SerialQueue.h"
#include "store/core/MediaFiles.h"

namespace qv::media {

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

namespace {

/// On the worker: `report(n)` with the files done so far, after each.
std::vector<ProbedFile> probeAll(const std::vector<std::filesystem::path>& files, const LibraryIndex& index,
                                 const std::filesystem::path& folder, const std::atomic<bool>& stop,
                                 const std::function<void(int)>& report) {
    std::vector<ProbedFile> out;
    out.reserve(files.size());
    report(0);
    for (const auto& file : files) {
        if (stop.load()) break;
        ProbedFile p;
        p.source = file;
        if (index.holds(file)) {
            p.path = file.string();
        } else {
            const auto copy = copyIntoLibrary(file, folder, TaskControl{&stop, {}});
            if (copy.ok())
                p.path = copy.path.string();
            else
                p.error = copy.error;
        }
        if (!p.path.empty()) p.duration = WaveformAnalyzer::duration(p.path);
        out.push_back(std::move(p));
        report(int(out.size()));
    }
    return out;
}

/// A reporter of counts to the main thread through `send`: at most one call waits in its queue, reading
/// the latest count.
std::function<void(int)> countReporter(std::function<void(std::function<void()>)> send, ImportWorker::Progress progress,
                                       std::shared_ptr<std::atomic<int>> total) {
    auto latest = std::make_shared<std::atomic<int>>(0);
    auto pending = std::make_shared<std::atomic<bool>>(false);
    return [=](int n) {
        latest->store(n);
        if (!progress || pending->exchange(true)) return;
        send([progress, latest, pending, total] {
            pending->store(false);
            progress(latest->load(), total->load());
        });
    };
}

} // namespace

void ImportWorker::probe(std::vector<std::filesystem::path> files, LibraryIndex index,
                         std::filesystem::path libraryFolder, Progress progress,
                         std::function<void(std::vector<ProbedFile>)> done) {
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    queue_->post([line = line_, files = std::move(files), index = std::move(index), folder = std::move(libraryFolder),
                  progress = std::move(progress), done = std::move(done), flag = cancel_]() mutable {
        const auto send = [line](std::function<void()> f) { post(line, std::move(f)); };
        const auto report = countReporter(send, progress, std::make_shared<std::atomic<int>>(int(files.size())));
        auto out = probeAll(files, index, folder, *flag, report);
        post(line, [done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); });
    });
}

void ImportWorker::gather(std::vector<std::filesystem::path> urls, LibraryIndex index,
                          std::filesystem::path libraryFolder, Progress progress,
                          std::function<void(GatheredDrop)> done) {
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    queue_->post([line = line_, urls = std::move(urls), index = std::move(index), folder = std::move(libraryFolder),
                  progress = std::move(progress), done = std::move(done), flag = cancel_]() mutable {
        GatheredDrop drop;
        std::vector<std::filesystem::path> files;
        for (const auto& url : urls) {
            std::error_code ec;
            if (std::filesystem::is_directory(url, ec)) {
                auto found = collectAudioFiles(url, flag.get());
                if (found.error) continue;
                files.insert(files.end(), found.files.begin(), found.files.end());
                drop.folders.push_back(url);
                index.roots.push_back(url); // a dropped folder becomes a library root: its files stay in place
            } else if (isAudioFileName(url)) {
                files.push_back(url);
            }
        }
        std::stable_sort(files.begin(), files.end(),
                         [](const auto& a, const auto& b) { return naturalLess(a.string(), b.string()); });
        auto total = std::make_shared<std::atomic<int>>(int(files.size()));
        const auto send = [line](std::function<void()> f) { post(line, std::move(f)); };
        drop.files = probeAll(files, index, folder, *flag, countReporter(send, progress, total));
        drop.cancelled = flag->load();
        post(line, [done = std::move(done), drop = std::move(drop)]() mutable { done(std::move(drop)); });
    });
}

} // namespace qv::media
