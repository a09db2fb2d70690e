#pragma once
// The arithmetic of a clip's waveform thumbnail, without widgets: which peaks to draw, when the
// overview is too coarse for the clip's width, the detail window to ask for, and the outline's points.
#include "model/WaveformPeaks.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace qv::audioeditor {

/// What the clip block hands its thumbnail.
struct WaveThumbInputs {
    std::optional<Uuid> clipId;
    std::string path;
    double sourceOffset = 0; // seconds into the file
    double clipDuration = 0; // seconds the clip plays
    bool loop = false;
    double layoutWidth = 0; // the block's (quantised) width hint
    friend bool operator==(const WaveThumbInputs&, const WaveThumbInputs&) = default;
};

/// The peaks to draw: the detail when it covers the clip (0.02 s slack), else the overview, else the
/// analyser's cached overview; null when none has a bucket.
const WaveformPeaks* choosePaintPeaks(const WaveformPeaks* detail, const WaveformPeaks* overview,
                                      const WaveformPeaks* cached, const WaveThumbInputs& in);

/// Fewer than 1.5 buckets per pixel (at least 72 buckets) for the clip's part of the peaks.
bool isSparse(const WaveformPeaks* peaks, double width, double clipDuration);

/// The file window a detail load asks for, rounded to 1/50 s with a 20 % (at least 0.05 s) margin.
struct DetailRequest {
    double start = 0;
    double end = 0;
    int pixelWidth = 64;
};
/// `fileDuration` is the file's measured length (0 when unknown).
DetailRequest detailRequest(const WaveThumbInputs& in, double pixelWidth, double fileDuration);

/// The columns of the filled outline: top points left to right, bottom points in the same order.
struct WaveOutline {
    struct Point {
        double x = 0;
        double y = 0;
    };
    int columns = 0; // columns computed (some may fall outside the peaks and add no point)
    std::vector<Point> top;
    std::vector<Point> bottom;
};
/// At most 1200 columns (720 on canvases wider than 2400 points); a looping clip repeats the file from
/// its offset; columns past the peaks add nothing.
WaveOutline waveOutline(const WaveformPeaks& peaks, const WaveThumbInputs& in, double fileDuration, double width,
                        double height);

} // namespace qv::audioeditor
