#include "editors/PadSound.h"

#include <QFuture>

#include <algorithm>
#include <cmath>
#include <memory>

#include "store/core/LiveSound.h"

namespace qv::pad_sound {

namespace {

/// When no overview can be made.
constexpr std::int64_t kFallbackBuckets = 16384;

bool hasFile(const SoundButton& pad) { return pad.filePath && !pad.filePath->empty(); }

} // namespace

std::optional<double> measuredDuration(const LiveSound& live, const SoundButton& pad) {
    if (!hasFile(pad)) return std::nullopt;
    const double seconds = live.duration(*pad.filePath);
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

bool hydrateDuration(const LiveSound& live, SoundButton& pad) {
    if (pad.duration > 0) return false;
    const auto seconds = measuredDuration(live, pad);
    if (!seconds) return false;
    pad.duration = *seconds;
    if (!pad.markOut) pad.markOut = *seconds;
    return true;
}

void repairMarksForPlay(SoundButton& pad) {
    if (!pad.markOut || !(pad.markIn < *pad.markOut))
        pad.markOut = pad.duration > 0 ? std::optional<double>(pad.duration) : std::nullopt;
}

double fullFileProgress(const LiveSound& live, const SoundButton& pad) {
    if (!live.isButtonPlaying(pad.id) || !(pad.duration > 0.001)) return 0;
    const double span = std::max(pad.outPoint() - pad.markIn, 0.001);
    double p = live.playheadProgress(pad.id);
    p = std::isnan(p) ? 1.0 : std::clamp(p, 0.0, 1.0);
    const double result = std::min((p * span + pad.markIn) / pad.duration, 1.0);
    return result >= 0 ? result : 0; // NaN and negatives give 0
}

void PeaksLoader::load(const LiveSound& live, const SoundButton& pad, QObject* context,
                       std::function<void(WaveformPeaksPtr)> apply) {
    const int request = ++request_;
    if (!hasFile(pad)) {
        apply(nullptr);
        return;
    }
    const std::string path = *pad.filePath;
    if (auto cached = live.overviewIfCached(path); cached && !cached->max.empty()) apply(cached);
    // The loader lives in the context's object, so both are checked through the context.
    QPointer<QObject> alive(context);
    auto shared = std::make_shared<std::function<void(WaveformPeaksPtr)>>(std::move(apply));
    const LiveSound* sound = &live;
    live.overview(path).then(context, [this, alive, request, path, sound, shared](WaveformPeaksPtr overview) {
        if (!alive || request != request_) return;
        if (overview) return (*shared)(std::move(overview));
        sound->peaks(path, kFallbackBuckets).then(alive.data(), [this, alive, request, shared](WaveformPeaksPtr peaks) {
            if (alive && request == request_) (*shared)(std::move(peaks));
        });
    });
}

} // namespace qv::pad_sound
