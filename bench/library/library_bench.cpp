// The media library over 10,000 generated WAV files in 100 folders: a scan that reads every duration
// against a bare walk of the same tree (every entry listed, nothing opened) in the same run, and one
// unchanged poll as a share of the poll's 5 s period. The scan runs as the service runs it, on the global
// pool, as the first scan of a new folder (no earlier tracks to carry ids from); durations are not
// cached, so every scan reads every header again. Walk and scan are each the median of five runs; the
// first scan of the process (it starts the pool's threads and grows their heaps) is printed beside it,
// with a scan that reads no duration and the header reads alone, one file after the other.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include <QtConcurrent/QtConcurrentRun>

#include "engine/waveform/WaveformAnalyzer.h"
#include "library/LibraryQueries.h"
#include "library/LibraryScan.h"
#include "library/LibrarySnapshot.h"
#include "platform/core/AtomicFile.h"
#include "platform/audio/AudioFile.h"
#include "support/BenchTiming.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

int main() {
    using namespace qv;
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
    bool differ = false;
    const double poll = bench::medianSeconds(5, [&] { differ = library::fingerprintsDiffer(roots, result.fingerprints); });
    if (differ) {
        std::fprintf(stderr, "the unchanged poll saw a change\n");
        return 1;
    }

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
                "without durations: %.2f ms; header reads alone, one at a time: %.2f ms; poll: %.2f ms\n",
                entries, walk * 1e3, scan * 1e3, first * 1e3, listing * 1e3, headers * 1e3, poll * 1e3);
    std::printf("figure library_scan_vs_walk %.2f x target <=5\n", scan / walk);
    std::printf("figure library_poll_share %.3f percent target <=1\n", 100.0 * poll / pollPeriod);
    return 0;
}
