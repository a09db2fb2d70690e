#pragma once
// Waveform peaks (per-bucket largest and smallest sample) and quick media durations, behind
// process-wide caches guarded by one lock. The synchronous operations may be called from any thread
// and read the file on the caller's thread; views use the asynchronous forms so that the main thread
// never reads audio. The lock is held only for cache look-ups and insertions, never while a file is read.
//
// Cache entries are keyed by the file's stamp (modification time and size), so a file that is written
// again is analysed again; entries under an old stamp age out of the LRU limits.
#include <QFuture>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/WaveformPeaks.h"

namespace qv {

class WaveformAnalyzer {
public:
    /// Peaks of a file or of a time window of it (model/WaveformPeaks.h, shared with the store).
    using Peaks = WaveformPeaks;
    /// Null means "no peaks" (empty path, missing or unreadable file, zero length, no buckets).
    using PeaksPtr = WaveformPeaksPtr;

    static constexpr std::size_t kPeaksCacheLimit = 320;
    static constexpr std::size_t kStickyCacheLimit = 200;
    static constexpr std::size_t kDurationCacheLimit = 400;
    static constexpr int kStickyBuckets = 32768;
    static constexpr int kReadChunkFrames = 32768;

    /// Any thread, blocking. Whole-file peaks with `buckets` buckets, normalised to full scale.
    static PeaksPtr peaks(const std::string& path, std::int64_t buckets);

    /// Any thread, blocking. Peaks of start…end seconds at a resolution derived from the view width
    /// (points) and quality (1…3): 512…16384 buckets. Bounds are quantised to 5 ms so that small
    /// scrolls share a cache entry. Without `normalize` values are clamped to -1…1.
    static PeaksPtr peaksWindow(const std::string& path, double start, double end, double pixelWidth, int quality,
                                bool normalize);
    /// `peaksWindow` on a thread of the file's share (ShareWork, as background work); continue on the main
    /// thread with whenReady.
    static QFuture<PeaksPtr> peaksWindowAsync(const std::string& path, double start, double end, double pixelWidth,
                                              int quality, bool normalize);

    /// Any thread, blocking on a miss. The file's fixed-resolution overview (32768 buckets, not
    /// normalised), kept in its own cache so that it survives the traffic of the others.
    static PeaksPtr stickyOverview(const std::string& path);
    /// Any thread, never reads audio: the overview only when it is already built.
    static PeaksPtr stickyOverviewIfCached(const std::string& path);
    /// `stickyOverview` on a thread of the file's share, as background work.
    static QFuture<PeaksPtr> stickyOverviewAsync(const std::string& path);
    /// Incremented whenever a newly built overview enters its cache. Views compare it with the value
    /// they last saw to know when to look into the cache again. Any thread.
    static std::uint64_t stickyEpoch();

    /// Any thread. Empties the peaks cache (whole-file and window peaks) and its recency order; the
    /// overviews and durations stay. Analyses running now still finish and enter the emptied cache.
    static void clearPeaksCache();
    /// Any thread. The number of entries in the peaks cache.
    static std::size_t peaksCacheSize();

    /// Any thread. Length in seconds from the container, else by opening the file; 0 when unknown.
    static double duration(const std::string& path);
    /// Any thread. Length in seconds from the container only (never decodes, never cached: one open and
    /// a header read); 0 when unknown.
    static double quickDuration(const std::string& path);
    /// The same for a regular file of `size` bytes the caller has open for reading (left open).
    static double quickDurationOfOpen(const std::string& path, int fd, std::int64_t size);

    /// Largest max / smallest min over the buckets under the fraction range u0…u1 (0…1, either
    /// order) of the bucket list; 0 for no buckets. Used to draw one pixel column.
    static float rangeMax(const Peaks& peaks, double u0, double u1);
    static float rangeMin(const Peaks& peaks, double u0, double u1);
};

} // namespace qv
