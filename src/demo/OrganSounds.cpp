// The ballpark organ, and the stingers and swells played by the band.
#include "demo/Instruments.h"
#include "demo/StockSounds.h"

namespace qv::synth {

namespace {

// `at` and `length` are in seconds. The recipes fill notes by position, so the order of the fields
// matters.
struct Note {
    double at, length, midi;
};

/// Notes on an organ of its own, through its rotating speaker, into `out`.
void playOrgan(Buffer& out, Rng& rng, const std::vector<Note>& notes, const Drawbars& bars, double gain,
               double leslieHz = 6.3) {
    // The organ gets a buffer of its own, as long as the target, because leslie() works on a whole
    // buffer and would otherwise wobble drums or crowd already in `out`.
    Buffer organ(out.seconds());
    for (const Note& n : notes)
        organNote(organ, rng, n.at, n.length, n.midi, gain, bars);
    leslie(organ, leslieHz, 0.3);
    out.mix(organ, 0);
}

/// A melody in steps of `step` seconds: each pair is a note (or -1, a rest) and its length in steps.
std::vector<Note> line(double start, double step, std::initializer_list<std::pair<double, double>> notes,
                       double legato = 0.85) {
    std::vector<Note> out;
    double t = start;
    for (const auto& [midi, steps] : notes) {
        // A negative note is a rest: it adds nothing, but time still moves on. The sounding length
        // is cut by `legato` while the step is not, which leaves a gap between notes; a 1-step
        // note of 0.2 s sounds for 0.17 s.
        if (midi >= 0) out.push_back({t, steps * step * legato, midi});
        t += steps * step;
    }
    return out;
}

// `more` must be a different vector from `to`, since insert() may not be given iterators into its
// own vector.
void append(std::vector<Note>& to, const std::vector<Note>& more) { to.insert(to.end(), more.begin(), more.end()); }

/// The same chord (MIDI notes) at `at`.
void chord(std::vector<Note>& to, double at, double length, std::initializer_list<double> midis) {
    for (double m : midis)
        to.push_back({at, length, m});
}

// Called last in a recipe, so that organ, drums and crowd share one room.
void ballpark(Buffer& b) { reverb(b, 0.9, 2.0, 0.25, 0.5, 0.03); }

void organCharge(Buffer& b, Rng& rng) {
    // The old cavalry bugle call, as every ballpark organ plays it, and the crowd's answer.
    const double s = 0.13;
    std::vector<Note> notes = line(0, s, {{67, 1}, {72, 1}, {76, 1}, {79, 2.5}, {76, 1}, {79, 5}}, 0.9);
    // Doubles the tune an octave lower. The loop walks a copy because push_back may move the
    // vector's storage and would also keep lengthening the list being walked.
    for (const Note& n : std::vector<Note>(notes))
        notes.push_back({n.at, n.length, n.midi - 12});
    // Meets the tune's long last note, which starts at 0.845 s. It is added after the doubling so
    // that it gets no lower octave.
    chord(notes, 0.85, 0.65, {60, 64});
    playOrgan(b, rng, notes, kBallparkOrgan, 0.3);
    crowdBed(
        b, rng, 1.65, 3.2, [](double t) { return smooth(t, 0, 0.12) * (1 - smooth(t, 0.5, 1.5)); }, 0.3, 0.8);
    // The 45 shouts gather around 1.72 s, after the organ's last chord ends at 1.5 s. About three
    // in ten use the higher pitch range.
    for (int n = 0; n < 45; ++n)
        shout(b, rng, 1.72 + 0.025 * rng.gauss(), rng.range(0.45, 0.65),
              rng.chance(0.3) ? rng.range(300, 420) : rng.range(150, 240), Contour::hey, Vowel::ah, 0.16,
              rng.range(-0.9, 0.9));
    ballpark(b);
}

void organFanfare(Buffer& b, Rng& rng) {
    std::vector<Note> notes = line(0, 0.12, {{72, 1}, {77, 1}, {81, 1}, {84, 4}});
    chord(notes, 0.9, 0.25, {70, 74, 77, 82});
    chord(notes, 1.25, 0.25, {72, 76, 79, 84});
    chord(notes, 1.6, 1.2, {65, 69, 72, 77, 81});
    // The bass notes, one under each chord with the same start and length: B flat, C and F, which
    // lead home to F major.
    append(notes, {{0.9, 0.25, 46}, {1.25, 0.25, 48}, {1.6, 1.2, 41}});
    playOrgan(b, rng, notes, kBallparkOrgan, 0.22);
    ballpark(b);
}

void playBall(Buffer& b, Rng& rng) {
    // Five semitone steps take 0.35 s and lead from G to B, so the C major chord at 0.38 s, with
    // kick and crash, resolves them.
    std::vector<Note> notes = line(0, 0.07, {{67, 1}, {68, 1}, {69, 1}, {70, 1}, {71, 1}});
    chord(notes, 0.38, 0.9, {60, 64, 67, 72, 76});
    notes.push_back({0.38, 0.9, 48});
    playOrgan(b, rng, notes, kBallparkOrgan, 0.22);
    kick(b, 0.38, 0.5);
    crash(b, rng, 0.38, 0.25, 1.8);
    ballpark(b);
}

void organBallpark(Buffer& b, Rng& rng) {
    // A bouncy two-bar tune with an oom-pah left hand, played twice.
    const double e = 0.2;
    std::vector<Note> notes;
    for (int pass = 0; pass < 2; ++pass) {
        // The melody's lengths add up to 16 steps, as do the eight left-hand beats of two steps,
        // so a pass lasts 3.2 s. A change to one must keep the sum.
        const double t0 = pass * 16 * e;
        append(notes, line(t0, e,
                           {{74, 2},
                            {77, 1},
                            {74, 1},
                            {72, 1},
                            {69, 1},
                            {70, 2},
                            {74, 2},
                            {77, 1},
                            {79, 1},
                            {77, 1},
                            {74, 1},
                            {pass ? 70.0 : 72.0, 2}}));
        for (int beat = 0; beat < 8; ++beat) {
            const double at = t0 + beat * 2 * e;
            const bool second = beat >= 4;
            // Even beats take a bass note, odd ones a chord. The first four beats are on B flat,
            // the last four on F.
            if (beat % 2 == 0)
                notes.push_back({at, e * 0.9, second ? 41.0 : 46.0});
            else if (second)
                chord(notes, at, e * 0.8, {57, 60, 65});
            else
                chord(notes, at, e * 0.8, {58, 62, 65});
        }
    }
    // Falls right after the second pass, at 6.4 s. The tune's last note was 70 rather than 72 that
    // time, so it already rests on B flat.
    chord(notes, 32 * e, 0.9, {58, 62, 65, 70});
    notes.push_back({32 * e, 0.9, 46});
    playOrgan(b, rng, notes, kBallparkOrgan, 0.2);
    ballpark(b);
}

void organRiff(Buffer& b, Rng& rng) {
    // A minor shuffle riff that climbs and lands on a seventh chord.
    const double e = 0.2;
    std::vector<Note> notes;
    for (int pass = 0; pass < 2; ++pass)
        append(notes, line(pass * 8 * e, e, {{55, 1}, {58, 1}, {60, 1}, {61, 1}, {62, 2}, {65, 1}, {67, 1}}));
    // The riff fills 8 steps a pass, so this run down starts at step 16 and the closing G minor
    // seventh lands at step 20, 4.0 s in.
    append(notes, line(16 * e, e, {{70, 1}, {67, 1}, {65, 1}, {62, 1}}));
    chord(notes, 20 * e, 1.0, {55, 58, 62, 65, 67});
    notes.push_back({20 * e, 1.0, 43});
    playOrgan(b, rng, notes, kJazzOrgan, 0.28, 6.8);
    ballpark(b);
}

void tensionRise(Buffer& b, Rng& rng) {
    // Stabs climbing a semitone at a time, closer and closer together, until the last big chord.
    std::vector<Note> notes;
    double t = 0, gap = 0.42;
    double root = 48;
    while (t < 4.6) {
        chord(notes, t, std::min(gap * 0.7, 0.25), {root, root + 7, root + 12});
        t += gap;
        // The floor of 0.11 s also ends the loop: gaps shrinking by a tenth for ever would add up
        // to only 4.2 s and not reach 4.6. As it is, 27 stabs bring `t` to about 4.67 s and the
        // root from 48 to 75.
        gap = std::max(0.11, gap * 0.9);
        root += 1;
    }
    // The stabs were bare fifths; the added third makes this one a major chord.
    chord(notes, t + 0.1, 1.0, {root, root + 4, root + 7, root + 12});
    playOrgan(b, rng, notes, kGospelOrgan, 0.22, 7.0);
    crash(b, rng, t + 0.1, 0.2, 1.5);
    ballpark(b);
}

void gameStart(Buffer& b, Rng& rng) {
    // A tom fill into a big brass hit, then the band's three-note call.
    for (int k = 0; k < 8; ++k)
        tom(b, rng, k * 0.065, 0.35 + 0.03 * k, 200 - 12 * k, 0.6 - 0.15 * k);
    const double hit = 0.55;
    boom(b, rng, hit, 0.4);
    kick(b, hit, 0.6);
    crash(b, rng, hit, 0.3, 2.8);
    for (double m : {48.0, 55.0, 60.0, 64.0, 67.0, 72.0})
        brassNote(b, rng, hit, 0.5, m, 0.16);
    powerChord(b, rng, hit, 0.55, 36, 0.25, false);
    // Note serves here as a plain table of start, length and pitch; each brass note is doubled an
    // octave lower.
    for (const auto& [at, len, m] : std::vector<Note>{{1.3, 0.12, 67}, {1.45, 0.12, 69}, {1.6, 1.1, 72}}) {
        brassNote(b, rng, at, len, m, 0.2);
        brassNote(b, rng, at, len, m - 12, 0.14);
        snare(b, rng, at, 0.3);
    }
    kick(b, 1.6, 0.6);
    crash(b, rng, 1.6, 0.25, 2.0, 0.3);
    reverb(b, 0.8, 1.8, 0.22);
}

void powerHit(Buffer& b, Rng& rng) {
    // The swell ends at 0.6 s, exactly where the hits below start; the times must move together.
    riser(b, rng, 0, 0.6, 0.25);
    boom(b, rng, 0.6, 0.6);
    kick(b, 0.6, 0.7, 0.8, 0.5);
    crash(b, rng, 0.6, 0.3, 2.3);
    powerChord(b, rng, 0.6, 1.4, 40, 0.35, false);
    for (double m : {52.0, 55.0, 59.0, 64.0})
        brassNote(b, rng, 0.6, 0.35, m, 0.14);
    reverb(b, 0.85, 2.0, 0.25);
}

void victorySwell(Buffer& b, Rng& rng) {
    // Strings and a cymbal swell up into the full band's last chord, with timpani.
    padChord(b, rng, 0.0, 2.4, {48, 55, 60, 64, 67}, 0.5);
    for (double m : {60.0, 64.0, 67.0})
        brassNote(b, rng, 1.2, 1.2, m, 0.05);
    riser(b, rng, 0.6, 2.5, 0.15);
    // Six strokes from 1.9 to 2.4 s, growing from 0.2 to 0.45 in gain, lead into the hit at 2.5 s.
    for (int k = 0; k < 6; ++k)
        tom(b, rng, 1.9 + k * 0.1, 0.2 + 0.05 * k, 65, 0);
    const double hit = 2.5;
    for (double m : {48.0, 55.0, 60.0, 64.0, 67.0, 72.0, 76.0})
        brassNote(b, rng, hit, 1.6, m, 0.14);
    padChord(b, rng, hit, 1.6, {36, 48, 55, 60, 64, 67, 72}, 0.5);
    boom(b, rng, hit, 0.35);
    crash(b, rng, hit, 0.3, 2.5);
    reverb(b, 0.9, 2.2, 0.28);
}

} // namespace

std::vector<StockSound> organSounds() {
    return {
        {"organ_charge", 3.4, organCharge},   {"organ_fanfare", 3.6, organFanfare},
        {"play_ball", 2.6, playBall},         {"organ_ballpark", 8.4, organBallpark},
        {"organ_riff", 6.0, organRiff},       {"tension_rise", 7.0, tensionRise},
        {"game_start", 3.8, gameStart},       {"power_hit", 3.2, powerHit},
        {"victory_swell", 5.2, victorySwell},
    };
}

} // namespace qv::synth
