#pragma once
// The instruments the stock sounds are played on: a stadium crowd (a babble bed, single voices, clapping
// hands, fans' whistles), horns, a drawbar organ, a drum kit, basses, brass, guitar, keys and leads.
// Each call plays one event into a buffer at a time in seconds; nothing is kept between calls, so the
// recipes stay deterministic. Pure computation on the caller's thread.
#include <array>
#include <functional>
#include <vector>

#include "demo/Synth.h"

namespace qv::synth {

/// A level that changes over the length of a sound (time in seconds → 0…1).
using Curve = std::function<double(double)>;

// ---- crowd ---------------------------------------------------------------------------------------------

enum class Vowel { ah, eh, ee, oh, oo };

/// The murmur and roar of many voices: pink noise through wandering vowel resonances, fluctuating like
/// babble, different on each side. `brightness` 0…1 moves the vowels from "oo" towards "ah"/"eh";
/// `pan(t)` (optional) leans the bed left (-1) or right (+1).
void crowdBed(Buffer& b, Rng& rng, double start, double end, const Curve& level, double gain, double brightness = 0.6,
              const Curve& pan = nullptr);

/// How one voice's pitch moves over its length (u 0…1 → semitones).
enum class Contour { hey, woo, oh, boo, steady };

/// One shouting voice: a glottal buzz with jitter through the resonances of a vowel.
void shout(Buffer& b, Rng& rng, double start, double length, double hz, Contour contour, Vowel vowel, double gain,
           double pan);
/// `count` shouts spread over start…end, pitches of mixed voices, a share of them women's and children's.
void cheer(Buffer& b, Rng& rng, double start, double end, int count, double gain, Vowel vowel = Vowel::ah,
           Contour contour = Contour::hey, double spread = 0.9);

/// Many people clapping, each at their own pace and hand sound; `level(t)` sets how many clap.
void applause(Buffer& b, Rng& rng, double start, double end, int people, const Curve& level, double gain,
              double rate = 4.5);
/// A section clapping together to a rhythm: `pattern` of 'x' (clap) and '.' over steps of `step` seconds.
void rhythmClap(Buffer& b, Rng& rng, double start, double end, const char* pattern, double step, int people,
                double gain);
/// A fan's two-finger whistle.
void fanWhistle(Buffer& b, Rng& rng, double at, double gain, double pan);

// ---- horns ---------------------------------------------------------------------------------------------

/// A reed or diaphragm horn: a buzzy source (saw and pulse) that starts a little flat and settles, shaped
/// by the resonances of its bell, then driven hard like a loud horn is.
struct Horn {
    std::vector<double> hz;                          // one voice per pitch (a chord for stadium horns)
    std::array<double, 3> formants{450, 1200, 2600}; // the bell's resonances
    double brightness = 3500;                        // low-pass of the source
    double drive = 2.5;
    double dip = 1.5; // semitones flat at the attack
    double attack = 0.03, release = 0.08;
    double pulseMix = 0.5;
    double breath = 0.02;
};
void playHorn(Buffer& b, Rng& rng, const Horn& horn, double start, double end, double gain = 0.5, double pan = 0);

// ---- band ----------------------------------------------------------------------------------------------

/// Drawbar levels 0…8 for the footages 16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1'.
using Drawbars = std::array<double, 9>;
inline constexpr Drawbars kBallparkOrgan{8, 6, 8, 8, 6, 6, 4, 4, 6};
inline constexpr Drawbars kJazzOrgan{8, 8, 8, 0, 0, 0, 0, 0, 0};
inline constexpr Drawbars kGospelOrgan{8, 8, 8, 8, 0, 0, 0, 0, 8};

/// An organ note with key click and percussion; run `leslie` over the organ's own buffer afterwards.
void organNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, const Drawbars& bars);
/// A rotating speaker: amplitude and pitch wobble out of phase between the sides.
void leslie(Buffer& b, double hz = 6.3, double depth = 0.35);

void kick(Buffer& b, double at, double gain, double tune = 1, double decay = 0.35);
void snare(Buffer& b, Rng& rng, double at, double gain, double tone = 185);
void handClap(Buffer& b, Rng& rng, double at, double gain, double pan = 0);
void hat(Buffer& b, Rng& rng, double at, double gain, bool open, double pan = 0.25);
void crash(Buffer& b, Rng& rng, double at, double gain, double length = 2.5, double pan = -0.2);
void tom(Buffer& b, Rng& rng, double at, double gain, double hz, double pan = 0);
/// A long sine bass drum with its pitch gliding from `fromMidi` to `midi`.
void sub808(Buffer& b, double at, double length, double midi, double gain, double fromMidi = -1);
/// A sub drop and noise burst: the impact under a stinger.
void boom(Buffer& b, Rng& rng, double at, double gain);
/// A rising noise swell ending at `end`.
void riser(Buffer& b, Rng& rng, double start, double end, double gain);

enum class BassTone { synth, finger, sub, slap };
void bassNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, BassTone tone);

/// A brass section note (three players, slightly apart).
void brassNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, double pan = 0);
/// A distorted power chord (root, fifth, octave) through a guitar cabinet; `mute` for palm-muted chugs.
void powerChord(Buffer& b, Rng& rng, double at, double length, double rootMidi, double gain, bool mute);
/// An electric-piano note (two-operator FM).
void keysNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, double pan = 0);
/// A funky clavinet-like pluck.
void clavNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, double pan = 0);
/// A soft detuned pad chord.
void padChord(Buffer& b, Rng& rng, double at, double length, const std::vector<double>& midis, double gain);

enum class LeadTone { saw, square, whistle };
void leadNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, LeadTone tone, double pan = 0);

} // namespace qv::synth
