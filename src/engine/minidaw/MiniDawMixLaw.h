#pragma once
// The level and pan arithmetic of the Audio Editor, shared by the preview engine and the offline bounce
// so that both make the same mix: the channel trim, fader and clip gain limits, the equal-power pan
// law, and the per-frame clip gain (fades by shape and the drawn envelope). No Qt, no graph; any thread.
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawSession.h"

namespace qv::minidaw {

/// Gains of the two sides of a stereo mix.
struct StereoGains {
    float left = 1;
    float right = 1;
};

/// Pan limited to -1 (left) … +1 (right); a value that is not a number counts as centre.
double clampPan(double pan);

/// Equal-power pan: theta = (pan + 1) * pi / 4 (double precision, then single), left = cos theta * level,
/// right = sin theta * level. Centre gives 0.7071 * level on both sides; -1 gives the left side only.
StereoGains panGains(double pan, float level = 1.0f);

/// The channel trim as a linear gain: 0 at or below -59.95 dB, otherwise 10^(min(dB, 12) / 20).
float channelGain(double db);

/// The channel fader limited to 0…2 (negative or not a number: 0).
float trackVolume(double volume);

/// A track's level on its clips: channelGain * trackVolume, in single precision.
float trackLevel(const MiniDawTrack& track);

/// A clip's gain limited to 0…4 (negative or not a number: 0).
float clipGain(double gain);

/// The level a clip plays at on its track: clipGain * trackLevel, limited to 0…2.
float segmentVolume(const MiniDawClip& clip, float trackLevel);

/// Whether a track sounds: not muted, and either nothing in the session is soloed or it is (mute wins).
bool trackSounds(const MiniDawSession& session, const MiniDawTrack& track);

/// The fade gain of a clip at clip-local time t (seconds, not wrapped for loops): fades capped at
/// 48 % of the duration (at least 0.02 s), shaped by the clip's fade shape.
double fadeGain(const MiniDawClip& clip, double t);

/// The drawn envelope's gain at clip-local time t; 1 without an envelope of two or more points.
double envelopeGain(const MiniDawClip& clip, double t);

/// The gain of one frame of a clip: float(fadeGain * envelopeGain) * float(clip gain).
float clipFrameGain(const MiniDawClip& clip, double t);

} // namespace qv::minidaw
