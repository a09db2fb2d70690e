/*
 * Reads a pad's file length, playhead and waveform from LiveSound and brings them into the form
 * the pad editors use. Lengths and positions that are not usable numbers are filtered out here,
 * before they reach the pad or the screen. Waveforms arrive later through futures, and a request
 * counter decides whether a result still matters.
 */
#include "editors/PadSound.h"

#include <QFuture>

#include <algorithm>
#include <cmath>

#include "platform/core/WhenReady.h"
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
    // Written as a negation so that NaN is turned away too; the second test turns away infinity.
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
    // The negated comparison also catches equal marks: in 5 and out 5 on a 12 s file moves the out
    // point to 12.
    if (!pad.markOut || !(pad.markIn < *pad.markOut))
        pad.markOut = pad.duration > 0 ? std::optional<double>(pad.duration) : std::nullopt;
}

void takeTrim(SoundButton& into, const SoundButton& from) {
    into.markIn = from.markIn;
    into.markOut = from.markOut;
    into.effects.fadeIn = from.effects.fadeIn;
    into.effects.fadeOut = from.effects.fadeOut;
    into.effects.volumeEnvelope = from.effects.volumeEnvelope;
    into.loop = from.loop;
}

double fullFileProgress(const LiveSound& live, const SoundButton& pad) {
    if (!live.isButtonPlaying(pad.id) || !(pad.duration > 0.001)) return 0;
    const double span = std::max(pad.outPoint() - pad.markIn, 0.001);
    double p = live.playheadProgress(pad.id);
    // NaN is handled apart because std::clamp would pass it through; it counts as the end of the
    // trimmed span.
    p = std::isnan(p) ? 1.0 : std::clamp(p, 0.0, 1.0);
    // Marks 2 and 6 on a 10 s file with the voice halfway give (0.5 * 4 + 2) / 10 = 0.4.
    const double result = std::min((p * span + pad.markIn) / pad.duration, 1.0);
    return result >= 0 ? result : 0; // NaN and negatives give 0
}

void PeaksLoader::load(const LiveSound& live, const SoundButton& pad, QObject* context,
                       std::function<void(WaveformPeaksPtr)> apply) {
    // Counted before the file check, so clearing the waveform also outdates loads still under way.
    const int request = ++request_;
    if (!hasFile(pad)) {
        apply(nullptr);
        return;
    }
    const std::string path = *pad.filePath;
    // This does not end the request: the overview below is applied as well, so apply can run twice
    // for one load.
    if (auto cached = live.overviewIfCached(path); cached && !cached->max.empty()) apply(cached);
    // Results reach the context only while it lives (the loader is its member, so `this` lives as long).
    whenReady(live.overview(path), context, [this, request, path, context, sound = &live, apply](WaveformPeaksPtr overview) {
        if (request != request_) return;
        if (overview) return apply(std::move(overview));
        // The request is tested again in this callback, since another load may start while the
        // peaks are being made.
        whenReady(sound->peaks(path, kFallbackBuckets), context, [this, request, apply](WaveformPeaksPtr peaks) {
            if (request == request_) apply(std::move(peaks));
        });
    });
}

} // namespace qv::pad_sound
