#pragma once
// The folder import's background half: folder walks, library copies and duration probes run on a serial
// worker of their own, one import at a time; progress (files done of total) and results come back to the
// main thread as queued calls on the context object, so a view can show a count while the main thread
// stays free. Results for a context that is gone are dropped. The worker is never waited for: at its end
// the work not started is dropped and the file being copied or probed (on a disk that may not answer) is
// left to the worker's thread, which posts nothing more.
//
// Threads: construct, call and destroy on the main thread; the work runs on the worker's thread.
#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/media/AudioFolderScan.h"
#include "store/media/LibraryPaths.h"

namespace qv {
class SerialQueue;
}

namespace qv::media {

/// One file made ready for a pad: where the pad points (in place or a library copy) and its length.
struct ProbedFile {
    std::filesystem::path source;
    std::string path;    // empty when the library copy failed
    double duration = 0; // seconds; 0 when unknown
    std::optional<std::string> error;
};

/// A drop's files made ready: the folders walked (their audio files taken in), and every file as probe
/// makes it, in natural order of their full paths.
struct GatheredDrop {
    std::vector<std::filesystem::path> folders; // the dropped folders that could be read
    std::vector<ProbedFile> files;
    bool cancelled = false;
};

class ImportWorker {
public:
    using Progress = std::function<void(int done, int total)>;

    explicit ImportWorker(QObject* context);
    ~ImportWorker();
    ImportWorker(const ImportWorker&) = delete;
    ImportWorker& operator=(const ImportWorker&) = delete;

    /// Walks `folder`; `done` runs on the main thread.
    void scan(std::filesystem::path folder, std::function<void(FolderScanResult)> done);
    /// For each file in order: the library path rule (copying into `libraryFolder` what `index` does not
    /// hold) and the duration. `progress` runs on the main thread now and then, `done` once at the end.
    void probe(std::vector<std::filesystem::path> files, LibraryIndex index, std::filesystem::path libraryFolder,
               Progress progress, std::function<void(std::vector<ProbedFile>)> done);
    /// A drop of files and folders: each folder walked for its audio files, each dropped file with an audio
    /// name taken as it is; then every file as probe() makes it. `done` runs once on the main thread.
    void gather(std::vector<std::filesystem::path> urls, LibraryIndex index, std::filesystem::path libraryFolder,
                Progress progress, std::function<void(GatheredDrop)> done);
    /// Ends the work in flight early; its `done` still runs, with what was finished (a scan: cancelled).
    void cancel();
    /// Blocks until the worker is idle (tests).
    void waitUntilIdle();

private:
    /// The way back to the context: open until the worker goes, which the context outlives.
    struct Line;
    template <class F> static void post(const std::shared_ptr<Line>& line, F&& f);

    std::shared_ptr<Line> line_;
    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

} // namespace qv::media
