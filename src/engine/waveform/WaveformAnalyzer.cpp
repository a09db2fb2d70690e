/*
 * Computes peak envelopes and durations of audio files and keeps them in process-wide caches. A
 * cached request builds a key from its parameters and the file's stamp, looks it up under the
 * lock, and on a miss reads the file with the lock released, then takes it again to store the
 * result. Whole files, windows and overviews all go through `buildPeaks` and differ in window,
 * bucket count and scaling. Overviews have a map of their own and a counter that tells views when
 * a new one has arrived.
 */
#include "engine/waveform/WaveformAnalyzer.h"

#include "engine/waveform/PeakReader.h"
#include "platform/audio/AudioFile.h"
#include "platform/core/BoundedMap.h"
#include "platform/core/OffMainThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace qv {
namespace {

// Starting values that the first ordinary sample replaces. The largest-so-far starts at the
// negated maximum because `numeric_limits<float>::min()` is a tiny positive number and would hide
// negative samples.
constexpr float kUnsetMax = -std::numeric_limits<float>::max();
constexpr float kUnsetMin = std::numeric_limits<float>::max();

using PeaksPtr = WaveformAnalyzer::PeaksPtr;
using KeptPeaks = BoundedMap<std::string, PeaksPtr>;

// `lock` guards the three maps. The epoch is atomic so that views can poll it without waiting for
// the lock.
struct Caches {
    std::mutex lock;
    KeptPeaks peaks{WaveformAnalyzer::kPeaksCacheLimit};
    KeptPeaks sticky{WaveformAnalyzer::kStickyCacheLimit};
    BoundedMap<std::string, double> durations{WaveformAnalyzer::kDurationCacheLimit};
    std::atomic<std::uint64_t> stickyEpoch{0};
};

/// The peaks kept for `key`, now the most lately used; null when none are.
PeaksPtr keptIn(KeptPeaks& kept, const std::string& key) {
    // The found pointer refers into the map, so the caller must hold the lock. The returned handle
    // shares ownership and keeps the peaks alive after an eviction.
    const PeaksPtr* found = kept.find(key);
    return found ? *found : nullptr;
}

Caches& caches() {
    // Never destroyed: a peak job still running on the global thread pool at process exit writes here,
    // and a static would already be gone (the pool is only waited for when the application object goes).
    static Caches* c = new Caches;
    return *c;
}

/// Shortest decimal that reads back to the same double, always with a fractional part ("1.0").
std::string decimal(double x) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x);
    std::string s(buf, res.ptr);
    // The letter n covers "nan" and "inf", which, like exponent forms, must not get a ".0"
    // appended.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// Modification time (seconds since 1970, to the nanosecond the file system keeps) and size, so that a
/// rewrite within one clock tick that changes the length is still seen; then which file it is and when its
/// status last changed, so that another file renamed into place with the old size and time is seen too.
/// "0" when unreadable.
std::string fileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "0";
    const double mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
    return decimal(mtime) + ":" + std::to_string(static_cast<long long>(st.st_size)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ":" +
           std::to_string(static_cast<long long>(st.st_ctim.tv_sec)) + "." +
           std::to_string(static_cast<long long>(st.st_ctim.tv_nsec));
}

PeaksPtr cacheGet(const std::string& key) {
    Caches& c = caches();
    std::lock_guard g(c.lock);
    return keptIn(c.peaks, key);
}

void cachePut(const std::string& key, PeaksPtr p) {
    Caches& c = caches();
    std::lock_guard g(c.lock);
    c.peaks.put(key, std::move(p));
}

/// Reads the window and folds every frame into its bucket. No lock is held: this reads the file.
PeaksPtr buildPeaks(const std::string& path, double start, std::optional<double> end, std::int64_t buckets,
                    bool normalize) {
    auto reader = PeakReader::open(path);
    if (!reader) return nullptr;
    const std::int64_t frames = reader->frames();
    const double rate = reader->sampleRate();
    // Written as a negated comparison so that a NaN rate is refused too.
    if (frames <= 0 || buckets <= 0 || !(rate > 0)) return nullptr;

    auto out = std::make_shared<WaveformAnalyzer::Peaks>();
    out->path = path;
    out->duration = static_cast<double>(frames) / rate;
    // The window is forced into the file and kept at least 1 ms long. With a 10 s file, a request
    // for 12 to 15 s becomes 10 to 10.001 s; the reads then find no frames and the envelope is
    // flat.
    out->windowStart = std::max(std::min(start, out->duration), 0.0);
    out->windowEnd = std::max(std::min(end.value_or(out->duration), out->duration), out->windowStart + 0.001);

    // Rounding outwards keeps frames that the window only partly covers: at 44100 Hz a start of
    // 0.005 s falls on 220.5, so reading begins at frame 220.
    const auto first = static_cast<std::int64_t>(std::floor(rate * out->windowStart));
    const auto last = static_cast<std::int64_t>(std::ceil(rate * out->windowEnd));
    const std::int64_t span = std::max<std::int64_t>(last - first, 1);

    std::vector<float>& mx = out->max;
    std::vector<float>& mn = out->min;
    try {
        mx.assign(static_cast<std::size_t>(buckets), kUnsetMax);
        mn.assign(static_cast<std::size_t>(buckets), kUnsetMin);
    } catch (const std::exception&) { // an absurd bucket count is a failure like any other
        return nullptr;
    }

    // Frame k (from the window start) belongs to bucket floor(k × buckets ÷ span); walk the bucket
    // boundaries instead of dividing per frame. Buckets that no frame reaches keep their unset marks.
    std::int64_t bucket = 0;
    // The first frame after bucket b, that is (b + 1) × span ÷ buckets rounded up. For 10 frames
    // in 4 buckets the boundaries are 3, 5, 8 and 10, so the buckets hold frames 0-2, 3-4, 5-7 and
    // 8-9.
    auto boundaryAfter = [&](std::int64_t b) { return ((b + 1) * span + buckets - 1) / buckets; };
    std::int64_t nextBoundary = boundaryAfter(0);

    std::vector<float> mono(WaveformAnalyzer::kReadChunkFrames);
    for (std::int64_t pos = first; pos < last;) {
        const int want = static_cast<int>(std::min<std::int64_t>(last - pos, WaveformAnalyzer::kReadChunkFrames));
        const int got = reader->readMono(pos, want, mono.data());
        // The end of the file or a read error stops the walk. What was folded so far is kept, and
        // buckets not reached become 0 below.
        if (got <= 0) break;
        std::int64_t k = pos - first;
        for (int i = 0; i < got;) {
            // A loop, not a single step, because with fewer frames than buckets some buckets are
            // passed over: 2 frames in 4 buckets land in buckets 0 and 2. The bound on `bucket`
            // keeps the index inside the arrays.
            while (k >= nextBoundary && bucket < buckets - 1)
                nextBoundary = boundaryAfter(++bucket);
            // The run ends at the bucket's boundary or the end of the chunk, whichever comes
            // first; the last bucket takes whatever is left.
            const int run =
                static_cast<int>(bucket == buckets - 1 ? got - i : std::min<std::int64_t>(nextBoundary - k, got - i));
            // A bucket can stretch over several chunks, so the fold resumes from the stored
            // values.
            float hi = mx[bucket], lo = mn[bucket];
            for (int j = i; j < i + run; ++j) {
                hi = std::max(hi, mono[j]);
                lo = std::min(lo, mono[j]);
            }
            mx[bucket] = hi;
            mn[bucket] = lo;
            i += run;
            k += run;
        }
        pos += got;
    }

    float largest = 0;
    for (std::size_t b = 0; b < mx.size(); ++b) {
        // Must come before `largest` is updated, or the huge unset marks would count as the
        // loudest sample and scale the real ones to nothing.
        if (mx[b] == kUnsetMax) mx[b] = mn[b] = 0;
        largest = std::max({largest, std::fabs(mx[b]), std::fabs(mn[b])});
    }
    if (normalize) {
        // A loudest value of 0.25 gives a scale of 4. At 0.0001 or less the scale is 0, so near
        // silence is drawn flat instead of being blown up to full height.
        const float scale = largest > 0.0001f ? 1.0f / largest : 0.0f;
        for (std::size_t b = 0; b < mx.size(); ++b) {
            mx[b] *= scale;
            mn[b] *= scale;
        }
    } else {
        for (std::size_t b = 0; b < mx.size(); ++b) {
            mx[b] = std::clamp(mx[b], -1.0f, 1.0f);
            mn[b] = std::clamp(mn[b], -1.0f, 1.0f);
        }
    }
    return out;
}

// Rounds to steps of 1/200 s: 1.2337 × 200 is 246.74, which rounds to 247 and gives 1.235.
double quantise5ms(double x) { return std::round(x * 200.0) / 200.0; }

} // namespace

PeaksPtr WaveformAnalyzer::peaks(const std::string& path, std::int64_t buckets) {
    if (path.empty() || !fileExists(path)) return nullptr;
    // The stamp is taken before the file is read. If the file is rewritten meanwhile, the result
    // sits under the old stamp and the next request, with a new stamp, misses it. The "full"
    // prefix keeps these entries apart from window peaks in the same map.
    const std::string key = "full|" + path + "|" + std::to_string(buckets) + "|n1|" + fileStamp(path);
    if (PeaksPtr hit = cacheGet(key)) return hit;
    PeaksPtr built = buildPeaks(path, 0, std::nullopt, buckets, true);
    if (built) cachePut(key, built);
    return built;
}

PeaksPtr WaveformAnalyzer::peaksWindow(const std::string& path, double start, double end, double pixelWidth,
                                       int quality, bool normalize) {
    if (path.empty() || !fileExists(path)) return nullptr;
    const std::int64_t px = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(pixelWidth)), 64);
    // A width of 300.2 at quality 2 gives 301 × 2 = 602 buckets; a width of 100 at quality 1 is
    // raised to 512.
    const std::int64_t buckets = std::clamp<std::int64_t>(px * std::clamp(quality, 1, 3), 512, 16384);
    const double qs = quantise5ms(start), qe = quantise5ms(end);
    const std::string key = "win|" + path + "|" + decimal(qs) + "|" + decimal(qe) + "|" + std::to_string(buckets) +
                            "|n" + (normalize ? "1" : "0") + "|" + fileStamp(path);
    if (PeaksPtr hit = cacheGet(key)) return hit;
    // Built from the rounded bounds, not the requested ones, so that the result matches its key
    // whichever caller came first.
    PeaksPtr built = buildPeaks(path, qs, qe, buckets, normalize);
    if (built) cachePut(key, built);
    return built;
}

QFuture<PeaksPtr> WaveformAnalyzer::peaksWindowAsync(const std::string& path, double start, double end,
                                                     double pixelWidth, int quality, bool normalize) {
    // The capture copies `path` and the numbers, since the job may run after the caller's string
    // is gone.
    return offMainThreadFor(path, [=] { return peaksWindow(path, start, end, pixelWidth, quality, normalize); });
}

PeaksPtr WaveformAnalyzer::stickyOverviewIfCached(const std::string& path) {
    if (path.empty()) return nullptr;
    // The stamp needs a file system call, so it is made before the lock is taken; a slow disk then
    // does not hold up other threads.
    const std::string key = path + "|" + fileStamp(path);
    Caches& c = caches();
    std::lock_guard g(c.lock);
    PeaksPtr hit = keptIn(c.sticky, key);
    return hit && !hit->max.empty() ? hit : nullptr;
}

PeaksPtr WaveformAnalyzer::stickyOverview(const std::string& path) {
    if (path.empty() || !fileExists(path)) return nullptr;
    if (PeaksPtr hit = stickyOverviewIfCached(path)) return hit;
    const std::string key = path + "|" + fileStamp(path);
    PeaksPtr built = buildPeaks(path, 0, std::nullopt, kStickyBuckets, false);
    if (!built || built->max.empty()) return nullptr;
    Caches& c = caches();
    {
        std::lock_guard g(c.lock);
        c.sticky.put(key, built);
        // Raised after the insertion and under the same lock, so a view that sees the new number
        // finds the overview in place. Raised earlier, a view could look, miss, and remember the
        // number as already handled.
        c.stickyEpoch.fetch_add(1, std::memory_order_release);
    }
    return built;
}

QFuture<PeaksPtr> WaveformAnalyzer::stickyOverviewAsync(const std::string& path) {
    return offMainThreadFor(path, [=] { return stickyOverview(path); });
}

void WaveformAnalyzer::clearPeaksCache() {
    Caches& c = caches();
    std::lock_guard g(c.lock);
    // Peaks still held by a view stay valid; only the cache's own handles go.
    c.peaks.clear();
}

std::size_t WaveformAnalyzer::peaksCacheSize() {
    Caches& c = caches();
    std::lock_guard g(c.lock);
    return c.peaks.size();
}

std::uint64_t WaveformAnalyzer::stickyEpoch() { return caches().stickyEpoch.load(std::memory_order_acquire); }

namespace {

std::optional<double> cachedDuration(const std::string& key) {
    Caches& c = caches();
    std::lock_guard g(c.lock);
    const double* kept = c.durations.find(key);
    if (!kept) return std::nullopt;
    return *kept;
}

void storeDuration(const std::string& key, double seconds) {
    Caches& c = caches();
    std::lock_guard g(c.lock);
    c.durations.put(key, seconds);
}

// NaN, infinity, zero and negative lengths all count as unknown.
bool usable(double seconds) { return std::isfinite(seconds) && seconds > 0; }

} // namespace

double WaveformAnalyzer::duration(const std::string& path) {
    if (path.empty()) return 0;
    const std::string key = path + "|" + fileStamp(path);
    // Tests whether an entry exists, not its value, so a stored 0 is a hit.
    if (auto hit = cachedDuration(key)) return *hit;
    const double probed = PeakReader::containerDuration(path);
    if (usable(probed)) {
        storeDuration(key, probed);
        return probed;
    }
    auto reader = PeakReader::open(path);
    if (!reader || !(reader->sampleRate() > 0)) return 0;
    const double seconds = static_cast<double>(reader->frames()) / reader->sampleRate();
    // A file that opens but has no frames is stored as 0. One that cannot be opened returned above
    // without an entry, so the next call tries it again.
    storeDuration(key, seconds);
    return seconds;
}

double WaveformAnalyzer::quickDuration(const std::string& path) {
    // Not cached: the header read costs about what the file stamp a cache key needs would.
    if (path.empty()) return 0;
    const double probed = PeakReader::containerDuration(path);
    return usable(probed) ? probed : 0;
}

double WaveformAnalyzer::quickDurationOfOpen(const std::string& path, int fd, std::int64_t size) {
    // Turns away an invalid descriptor or an empty file before probing; the descriptor remains the
    // caller's to close.
    if (fd < 0 || size <= 0) return 0;
    const double probed = audio::probeOpenMediaDuration(fd, size, path).value_or(0.0);
    return usable(probed) ? probed : 0;
}

float WaveformAnalyzer::rangeMax(const Peaks& p, double u0, double u1) { return peaksRangeMax(p, u0, u1); }

float WaveformAnalyzer::rangeMin(const Peaks& p, double u0, double u1) { return peaksRangeMin(p, u0, u1); }

} // namespace qv
