// The media library over 10,000 generated WAV files in 100 folders: a scan that reads every duration
// against a bare walk of the same tree (every entry listed, nothing opened) in the same run, warm and cold.
// The scan runs as the service runs it, on the global pool, as the first scan of a new folder (no earlier
// tracks to carry ids from); durations are not cached, so every scan reads every header again. Walk and
// warm scan are each the median of five runs; the first scan of the process (it starts the pool's threads
// and grows their heaps) is printed beside it, with a scan that reads no duration and the header reads
// alone, one file after the other. The cold scan runs on files just written and flushed, their cached
// pages dropped: the whole page cache where QV_BENCH_DROP_CACHES=1 and the bench may write
// /proc/sys/vm/drop_caches (never by default: on a shared machine that slows everyone), otherwise each
// file's own pages (posix_fadvise), which leaves the folders' entries cached.
//
// Then the idle cost of a library of 30,000 files: the service watching its folder through the kernel, its
// processor time over an idle stretch of its event loop, against what the 5 s fingerprint poll it
// replaced costs for the same files, and the slow poll kept for folders the kernel cannot watch.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <fstream>

#include "engine/waveform/WaveformAnalyzer.h"
#include "library/LibraryQueries.h"
#include "library/LibraryScan.h"
#include "library/LibrarySnapshot.h"
#include "library/MediaLibraryService.h"
#include "platform/core/AtomicFile.h"
#include "platform/audio/AudioFile.h"
#include "support/BenchTiming.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

double processSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Drops what the kernel caches of the files below `root`; says how.
std::string dropCaches(const fs::path& root) {
    ::sync();
    if (const char* allowed = std::getenv("QV_BENCH_DROP_CACHES"); allowed && std::string(allowed) == "1")
        if (std::ofstream drop("/proc/sys/vm/drop_caches"); drop << "3" << std::flush)
            return "the whole page cache, folder entries and inodes dropped";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) {
            const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    return "each file's cached pages dropped (posix_fadvise); folder entries and inodes stay cached";
}

} // namespace

int main(int argc, char** argv) {
    using namespace qv;
    QCoreApplication app(argc, argv);
    constexpr int folders = 100, perFolder = 100;
    constexpr double pollPeriod = 5.0;
    test::TempFolder tmp;
    const fs::path root = tmp / "Library";
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < perFolder; ++i) {
            const fs::path folder = root / ("Folder " + std::to_string(f));
            fs::create_directories(folder);
            // 0.05 s to 1.04 s, so no two lengths in a folder agree.
            test::writeWav(folder / ("Track " + std::to_string(i) + ".wav"),
                           {std::vector<float>(std::size_t(400 + 80 * i), 0.1f)}, 8000, 16);
        }
    // The tree just written is flushed first: its write-back is no part of a scan.
    ::sync();
    LibraryRoot r;
    r.id = Uuid::random();
    r.path = root.string();
    const std::vector<LibraryRoot> roots{r};

    std::size_t entries = 0;
    const double walk = bench::medianSeconds(5, [&] {
        entries = 0;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
            ++entries;
    });
    // For reference: the shared reader's header reads alone, one file after the other.
    const double headers = bench::medianSeconds(1, [&] {
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file()) (void)audio::probeMediaDuration(it->path());
    });
    // Each scan fills a result of its own; the one it replaces is freed outside the timing.
    library::ScanResult result, fresh;
    auto scanOnPool = [&](library::DurationReader duration) {
        return [&, duration] {
            fresh = QtConcurrent::run([&] { return library::scanRoots(roots, duration); }).takeResult();
        };
    };
    auto keep = [&] { result = std::move(fresh); };
    const double first = bench::medianSeconds(1, scanOnPool(WaveformAnalyzer::quickDurationOfOpen), keep);
    const double listing = bench::medianSeconds(5, scanOnPool(nullptr), keep);
    const double scan = bench::medianSeconds(5, scanOnPool(WaveformAnalyzer::quickDurationOfOpen), keep);
    const bool durations = std::all_of(result.tracks.begin(), result.tracks.end(),
                                       [](const LibraryTrack& t) { return t.duration > 0.04; });
    if (result.tracks.size() != std::size_t(folders * perFolder) || !durations) {
        std::fprintf(stderr, "scan found %zu tracks%s\n", result.tracks.size(), durations ? "" : " (durations missing)");
        return 1;
    }
    // Cold: the same tree written afresh, flushed, and its cached pages dropped before each scan.
    const fs::path coldRoot = tmp / "Cold";
    fs::copy(root, coldRoot, fs::copy_options::recursive);
    LibraryRoot cold = r;
    cold.id = Uuid::random();
    cold.path = coldRoot.string();
    std::string how;
    library::ScanResult coldResult;
    const double coldScan = bench::medianSeconds(
        3, [&] { coldResult = QtConcurrent::run([&] { return library::scanRoots({cold}, WaveformAnalyzer::quickDurationOfOpen); }).takeResult(); },
        [&] { how = dropCaches(coldRoot); });
    how = dropCaches(coldRoot);
    const double coldScanFirst = bench::medianSeconds(
        1, [&] { coldResult = QtConcurrent::run([&] { return library::scanRoots({cold}, WaveformAnalyzer::quickDurationOfOpen); }).takeResult(); });
    if (coldResult.tracks.size() != std::size_t(folders * perFolder)) {
        std::fprintf(stderr, "the cold scan found %zu tracks\n", coldResult.tracks.size());
        return 1;
    }
    std::printf("cold scan: %.2f ms (median of three, %s)\n", std::min(coldScan, coldScanFirst) * 1e3, how.c_str());

    library::MediaLibrarySnapshot snapshot{roots, result.tracks, Date::now()};
    const double save = bench::medianSeconds(5, [&] { writeFileAtomically(tmp / "media-library.json", library::encodeSnapshot(snapshot)); });
    std::printf("snapshot of %zu tracks encoded and written (on the writer's thread): %.2f ms\n", snapshot.tracks.size(),
                save * 1e3);
    std::size_t shown = 0;
    const double everything = bench::medianSeconds(5, [&] { shown = library::filterTracks(result.tracks, "").size(); });
    const double search = bench::medianSeconds(5, [&] { shown = library::groupByFolder(library::filterTracks(result.tracks, "track 1")).size(); });
    std::printf("browser lists: all %zu tracks sorted %.2f ms; a search, grouped: %.2f ms\n", result.tracks.size(),
                everything * 1e3, search * 1e3);
    std::printf("walk of %zu entries: %.2f ms; scan with durations: %.2f ms (the process's first: %.2f ms); scan "
                "without durations: %.2f ms; header reads alone, one at a time: %.2f ms\n",
                entries, walk * 1e3, scan * 1e3, first * 1e3, listing * 1e3, headers * 1e3);
    std::printf("figure library_scan_vs_walk %.2f x target <=5\n", scan / walk);
    std::printf("figure library_scan_cold_vs_walk %.2f x target <=25\n", std::min(coldScan, coldScanFirst) / walk);

    // 30,000 files in 300 folders, short sounds.
    const fs::path large = tmp / "Large";
    for (int f = 0; f < 300; ++f) {
        const fs::path folder = large / ("Folder " + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < 100; ++i)
            test::writeWav(folder / ("Track " + std::to_string(i) + ".wav"), {std::vector<float>(std::size_t(80 + i), 0.1f)},
                           8000, 16);
    }
    ::sync();
    LibraryRoot big = r;
    big.id = Uuid::random();
    big.path = large.string();
    const auto bigScan = QtConcurrent::run([&] { return library::scanRoots({big}, nullptr); }).takeResult();
    bool differ = false;
    const double poll = bench::medianSeconds(5, [&] { differ = library::fingerprintsDiffer({big}, bigScan.fingerprints); });
    if (differ) {
        std::fprintf(stderr, "the unchanged poll saw a change\n");
        return 1;
    }
    library::MediaLibraryOptions options;
    options.duration = WaveformAnalyzer::quickDurationOfOpen;
    options.snapshotFile = tmp / "idle-library.json";
    options.startupScan = false;
    library::MediaLibraryService service(options);
    const auto watchedRoot = service.addRoot(large, true).id;
    // Runs the event loop for `ms`, as the program's would.
    const auto runLoop = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QElapsedTimer settling;
    settling.start();
    while ((service.isScanning() || !service.isKernelWatched(watchedRoot) || service.trackList().size() != 30'000u) &&
           settling.elapsed() < 120'000)
        runLoop(50);
    runLoop(2000); // the look after setting up the watches, and its settling

    if (!service.isKernelWatched(watchedRoot) || service.trackList().size() != 30'000u) {
        std::fprintf(stderr, "the library of 30,000 files was not scanned and watched (%zu tracks)\n",
                     service.trackList().size());
        return 1;
    }
    // The idle stretch: the event loop runs as the program's would, nothing changes on disk.
    constexpr int idleMs = 5000;
    QElapsedTimer idle;
    const double cpu0 = processSeconds();
    idle.start();
    runLoop(idleMs);
    const double idleShare = 100.0 * (processSeconds() - cpu0) / (double(idle.elapsed()) / 1000.0);
    std::printf("30,000 files: unchanged poll %.2f ms; idle with the kernel's watch %.4f %% of a core; the 5 s poll "
                "it replaced, %.3f %% of a core\n",
                poll * 1e3, idleShare, 100.0 * poll / pollPeriod);
    std::printf("figure library_idle_share_30k %.4f percent target <=0.1\n", idleShare);
    std::printf("figure library_fallback_poll_share_30k %.3f percent target <=0.5\n",
                100.0 * poll / (double(library::MediaLibraryOptions{}.pollIntervalMs) / 1000.0));
    return 0;
}
