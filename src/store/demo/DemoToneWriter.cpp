/*
 * Computes a tone sample by sample, encodes it as a WAV and keeps it on disk under a name that
 * later calls find again. The samples are computed only when no whole mono file is there yet.
 */
#include "store/demo/DemoToneWriter.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "demo/WavPcm16.h"

namespace qv {

std::optional<std::string> DemoToneWriter::toneBytes(double frequency, double duration, double sampleRate, bool rich) {
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(sampleRate >= 1) || !std::isfinite(sampleRate) || !std::isfinite(duration) || !std::isfinite(frequency))
        return std::nullopt;
    const double framesExact = std::max(0.0, std::trunc(duration * sampleRate));
    // The RIFF size field counts the sample bytes plus 36 of header, and the byte rate is twice
    // the sample rate. Two seconds at 44100 give 88200 frames and a size of 176436.
    if (framesExact * 2 + 36 > double(std::numeric_limits<std::uint32_t>::max()) ||
        sampleRate * 2 > double(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    const auto frames = std::size_t(framesExact);
    const double w = 2 * std::numbers::pi * frequency;
    std::vector<std::int16_t> samples(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = double(n) / sampleRate;
        // The envelope avoids clicks at both ends: at 0.01 s it is 0.5, and it is back near 0 at
        // the last frame.
        double e = 1;
        if (t < 0.02)
            e = t / 0.02;
        else if (t > duration - 0.05)
            e = std::max(0.0, (duration - t) / 0.05);
        // The rich sum stays below 0.28 × 1.67, about 0.47, so it does not clip.
        const double s = rich ? e * 0.28 * (std::sin(w * t) + 0.45 * std::sin(2 * w * t) + 0.22 * std::sin(3 * w * t)) *
                                    (0.55 + 0.45 * std::sin(7 * std::numbers::pi * t))
                              : e * 0.35 * std::sin(w * t);
        samples[n] = s >= 1 ? std::int16_t(32767) : std::int16_t(std::max(s, -1.0) * 32767);
    }
    return encodeWavPcm16(samples, std::uint32_t(sampleRate), 1);
}

std::filesystem::path DemoToneWriter::writeToneWAV(const std::string& name, double frequency, double duration,
                                                   double sampleRate, bool rich) {
    const auto target = QuorvalePaths::appSupport({kFolder}) / (name + (rich ? "_r2" : "") + ".wav");
    // A tone cut short by a crash or a full disk would otherwise be played for ever: only a whole file counts.
    const auto existing = readWholeWavPcm16Info(target);
    if (existing && existing->channels == 1) return target;
    if (const auto bytes = toneBytes(frequency, duration, sampleRate, rich)) writeFileAtomically(target, *bytes);
    return target;
}

} // namespace qv
