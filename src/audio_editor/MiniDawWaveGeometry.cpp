/*
 * Works out in plain numbers how a clip's waveform is drawn, from its offset, length and loop
 * flag. One function picks the peaks, another judges whether given peaks have too few buckets for
 * a width, a third computes the file window to load in finer detail, and the last samples peaks
 * into outline points. They share no state and change none of their inputs. Times are seconds into
 * the file until waveOutline maps them to canvas points.
 */
#include "audio_editor/MiniDawWaveGeometry.h"

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

bool hasBuckets(const WaveformPeaks* p) { return p && !p->max.empty(); }

bool isWindow(const WaveformPeaks& p) { return p.windowStart < p.windowEnd; }

double roundToFiftieth(double seconds) { return std::round(seconds * 50) / 50; } // halves away from zero

} // namespace

const WaveformPeaks* choosePaintPeaks(const WaveformPeaks* detail, const WaveformPeaks* overview,
                                      const WaveformPeaks* cached, const WaveThumbInputs& in) {
    const double a = std::max(in.sourceOffset, 0.0);
    const double b = a + std::max(in.clipDuration, 0.05);
    if (hasBuckets(detail)) {
        // Peaks without a window are taken to run from 0 to their duration. A clip at 2 s lasting
        // 4 s needs 2 to 6, so a window of 2.01 to 5.99 still passes within the slack, while 2 to
        // 5.5 falls through to the overview.
        const bool covers = isWindow(*detail) ? a >= detail->windowStart - 0.02 && b <= detail->windowEnd + 0.02
                                              : a >= -0.02 && b <= detail->duration + 0.02;
        if (covers) return detail;
    }
    if (hasBuckets(overview)) return overview;
    if (hasBuckets(cached)) return cached;
    return nullptr;
}

bool isSparse(const WaveformPeaks* peaks, double width, double clipDuration) {
    if (!hasBuckets(peaks)) return true;
    const double n = double(peaks->max.size());
    const double c = std::max(clipDuration, 0.05);
    const double full = std::max({peaks->duration, peaks->windowEnd - peaks->windowStart, 0.05});
    double fraction = c / full;
    // When the window is shorter than the whole file, the buckets lie in the window alone, so the
    // clip's share is taken of the window. With 1000 buckets, a 4 s clip of a 40 s file gets 100
    // of them from an overview, but 800 from a 5 s window.
    if (peaks->windowEnd > peaks->windowStart + 0.001) {
        const double span = std::max(peaks->windowEnd - peaks->windowStart, 0.05);
        if (std::fabs(span - full) > 0.05) fraction = std::min(c / span, 1.0);
    }
    return 1.5 * std::max(width, 48.0) > fraction * n;
}

DetailRequest detailRequest(const WaveThumbInputs& in, double pixelWidth, double fileDuration) {
    DetailRequest r;
    r.pixelWidth = int(std::clamp(std::ceil(pixelWidth), 64.0, 4096.0));
    const double durQ = roundToFiftieth(std::max(in.clipDuration, 0.05));
    // An offset of 1 s and a length of 2 s give a pad of 0.4 and a request of 0.6 to 3.4. If the
    // file is known to be 3 s long, the end drops to 3.
    const double pad = std::max(0.2 * durQ, 0.05);
    const double startQ = in.sourceOffset < 0 ? 0 : roundToFiftieth(in.sourceOffset);
    const double winEnd = startQ + durQ + pad;
    r.start = std::max(startQ - pad, 0.0);
    double end = 0;
    if (in.loop) {
        end = std::max({fileDuration, r.start + durQ + pad, r.start + 0.05}); // a loop may show any part
    } else {
        end = std::min(winEnd, std::max(fileDuration > 0 ? fileDuration : winEnd, r.start + 0.05));
    }
    r.end = std::max(end, r.start + 0.02);
    return r;
}

WaveOutline waveOutline(const WaveformPeaks& p, const WaveThumbInputs& in, double fileDuration, double W, double H) {
    WaveOutline out;
    if (p.max.empty() || W <= 1 || H <= 2) return out;
    double ws = 0, span = 0, wEnd = 0;
    if (isWindow(p)) {
        ws = p.windowStart;
        span = std::max(p.windowEnd - p.windowStart, 0.0001);
        wEnd = p.windowEnd;
    } else if (p.duration <= 0.001) {
        span = wEnd = 0.001;
    } else {
        span = std::max(p.duration, 0.0001);
        wEnd = p.duration;
    }
    const double fl = fileDuration > 0.001 ? fileDuration : std::max(p.duration, wEnd);
    // The offset stays at least 1 ms before the file's end, which keeps loopLength positive for
    // the fmod below. Lengths under 1 ms skip the clamp, as its upper bound would fall below its
    // lower one.
    const double off = fl < 0.001 ? 0 : std::clamp(in.sourceOffset, 0.0, fl - 0.001);
    const double vis = std::max(in.clipDuration > 0 ? in.clipDuration : span, 0.05);

    const double E = std::max(std::ceil(W), 2.0);
    const double cap = W > 2400 ? 720 : 1200;
    // Columns widen in whole points to stay under the cap: a width of 3000 gives a step of 5 and
    // 600 columns, a width of 1500 a step of 2 and 750.
    const double step = std::max(std::ceil(E / cap), 1.0);
    const int K = int(std::max(std::ceil(E / step), 2.0));
    out.columns = K;
    const double mid = H / 2;
    const double scale = 0.92 * mid;
    const double loopLength = std::max(fl - off, 0.0001);
    out.top.reserve(std::size_t(K));
    out.bottom.reserve(std::size_t(K));
    for (int i = 0; i < K; ++i) {
        double t0 = double(i) / K * vis;
        double t1 = double(i + 1) / K * vis;
        if (in.loop) {
            // With a 3 s loop, a column from 2.9 to 3.1 folds to 2.9 and 0.1, and the check below
            // turns it into 2.9 to 3.
            t0 = std::fmod(t0, loopLength);
            t1 = std::fmod(t1, loopLength);
            // The column where a pass ends shows that pass's tail, not the whole file at once.
            if (t1 < t0) t1 = loopLength;
        }
        t0 += off;
        t1 += off;
        double u0 = (std::min(t0, t1) - ws) / span;
        double u1 = (std::max(t0, t1) - ws) / span;
        // A skipped column adds to neither list, so top and bottom keep equal lengths and matching
        // x values.
        if (u1 < -0.001 || u0 > 1.001) continue;
        u0 = std::max(u0, 0.0);
        u1 = std::min(u1, 1.0);
        const double x = (i + 0.5) / K * W;
        // Canvas y grows downwards, so positive peaks are subtracted from the middle. At a height
        // of 100 a peak of 1 lands at y = 4, leaving a small margin.
        out.top.push_back({x, mid - peaksRangeMax(p, u0, u1) * scale});
        out.bottom.push_back({x, mid - peaksRangeMin(p, u0, u1) * scale});
    }
    return out;
}

} // namespace qv::audioeditor
