/*
 * Turns stored mix settings into linear gains with stateless functions. A track's trim and fader
 * multiply into a level, which segmentVolume combines with the limited clip gain, while panGains
 * splits a level over two sides. Separately, clipFrameGain multiplies fades, drawn envelope and
 * the clip's gain for one moment of clip time.
 */
#include "engine/minidaw/MiniDawMixLaw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/CueEffects.h"

namespace qv::minidaw {

double clampPan(double pan) {
    // std::clamp would hand NaN back unchanged, because both of its comparisons are false.
    if (std::isnan(pan))
        return 0;
    return std::clamp(pan, -1.0, 1.0);
}

StereoGains panGains(double pan, float level) {
    const auto theta = static_cast<float>((clampPan(pan) + 1.0) * std::numbers::pi / 4.0);
    return {std::cos(theta) * level, std::sin(theta) * level};
}

float channelGain(double db) {
    if (std::isnan(db) || db <= -59.95)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, std::min(db, 12.0) / 20.0));
}

float trackVolume(double volume) {
    // Negated so that NaN, for which every comparison is false, also ends here.
    if (!(volume > 0))
        return 0.0f;
    return static_cast<float>(std::min(volume, 2.0));
}

float trackLevel(const MiniDawTrack& track) {
    return channelGain(track.channelGainDB) * trackVolume(track.volume);
}

float clipGain(double gain) {
    if (!(gain > 0))
        return 0.0f;
    return static_cast<float>(std::min(gain, 4.0));
}

float segmentVolume(const MiniDawClip& clip, float level) {
    // The product is limited, not the factors: 4 * 0.25 passes as 1, 4 * 1 becomes 2.
    return std::clamp(clipGain(clip.gain) * level, 0.0f, 2.0f);
}

bool trackSounds(const MiniDawSession& session, const MiniDawTrack& track) {
    if (track.mute)
        return false;
    const bool anySolo = std::any_of(session.tracks.begin(), session.tracks.end(),
                                     [](const MiniDawTrack& t) { return t.solo; });
    return !anySolo || track.solo;
}

double fadeGain(const MiniDawClip& clip, double t) {
    const double d = std::max(clip.duration, 0.02);
    const double tc = std::clamp(t, 0.0, d);
    // Two capped fades can't overlap: 3 s fades on a 4 s clip become 1.92 s each.
    const double fi = std::min(clip.fadeIn, 0.48 * d);
    const double fo = std::min(clip.fadeOut, 0.48 * d);
    double g = 1;
    if (fi > 0.001 && tc < fi)
        g = unit(clip.fadeShape, tc / fi);
    if (fo > 0.001 && tc > d - fo)
        g *= unit(clip.fadeShape, 1.0 - (tc - (d - fo)) / fo);
    return g;
}

double envelopeGain(const MiniDawClip& clip, double t) {
    if (!clip.volumeEnvelope || clip.volumeEnvelope->size() < 2)
        return 1;
    return CueEffects::gain(t, clip.automationEnvelopePoints());
}

float clipFrameGain(const MiniDawClip& clip, double t) {
    return static_cast<float>(fadeGain(clip, t) * envelopeGain(clip, t)) * static_cast<float>(clip.gain);
}

} // namespace qv::minidaw
