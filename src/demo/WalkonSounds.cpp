// Walk-on music: short instrumentals in the styles a game operator reaches for (arena rock, hype, trap,
// hip-hop, mellow grooves, funk, boogie), each played by a small generated band from a style (drum, bass and
// comping patterns, instruments) and a song (tempo, key, scale, chords, seed for the lead riff).
#include <string_view>

#include "demo/Instruments.h"
#include "demo/StockSounds.h"

namespace qv::synth {

namespace {

// Selects the branch in Band::comp and the closing chord: guitar and pad end on their own sound,
// the rest on brass.
enum class Comp { guitar, brassStabs, keys, clav, pad, organ };
enum class Lead { saw, square, whistle, brass, organ, guitar };

/// Sixteen-step patterns: 'x' a hit ('X' accented), '.' nothing; for hats 'r' two hits and 't' three in
/// the step, 'o' an open hat. The bass pattern holds chord-relative notes: '0' root, '3' third, '4'
/// fourth, '5' fifth, '6' sixth, '7' flat seventh, '8' octave, 'b' the flat seventh below, '-' a held
/// note; the comping pattern holds 'x' (short chord), 'X' (long chord), 'm' (a muted chug).
struct Style {
    // An empty drum pattern silences that piece; otherwise it needs 16 characters, since steps 0
    // to 15 are indexed without a length check. Bass and comping have no test for empty, so they
    // must be filled.
    std::string_view kick, snare, clap, hats;
    std::string_view bass;
    BassTone bassTone;
    Comp comp;
    std::string_view comping;
    Lead lead;
    double swing = 0; // fraction of a step the off-steps are late
    // Sets how full the riff is: makeRiff adds 0.25 to this chance on the beats and takes 0.1 off
    // elsewhere, so 0.45 means 0.70 and 0.35.
    double leadDensity = 0.45;
    bool sub808 = false; // the bass is a gliding 808 following the kick
};

// Values match the fields of Style by position, so a field inserted there shifts these tables; a
// trailing sub808 left out stays false.
const Style kArenaRock{"x.......x.x.....",
                       "....x.......x...",
                       "",
                       "x.x.x.x.x.x.x.x.",
                       "0.0.0.0.0.0.0.0.",
                       BassTone::finger,
                       Comp::guitar,
                       "X.m.m.m.X.m.m.m.",
                       Lead::guitar,
                       0,
                       0.4};
// Kick, bass and guitar all play steps 0, 3, 6, 8, 11 and 14; changing one pattern alone breaks
// the unison.
const Style kHypeRock{"x..x..x.x..x..x.",
                      "....x.......x...",
                      "....x.......x...",
                      "x.x.x.x.x.x.x.x.",
                      "0..0..0.0..0..0.",
                      BassTone::synth,
                      Comp::guitar,
                      "X..X..X.X..X..X.",
                      Lead::square,
                      0,
                      0.5};
const Style kElectro{"x...x...x...x...",
                     "",
                     "....x.......x...",
                     "..o...o...o...o.",
                     "0.00.00.0.00.00.",
                     BassTone::synth,
                     Comp::brassStabs,
                     "x.....x.....x...",
                     Lead::saw,
                     0,
                     0.5};
// The bass follows the kick only because both patterns name steps 0, 7 and 10; no code links them,
// so move them together. The lone snare on step 8 gives the half-time feel.
const Style kTrap{"x......x..x.....",
                  "........x.......",
                  "........x.......",
                  "x.x.x.x.xrx.x.tx",
                  "0......0..0.....",
                  BassTone::sub,
                  Comp::pad,
                  "X...............",
                  Lead::whistle,
                  0,
                  0.3,
                  true};
// Swing delays odd steps only, so here it moves step 13 of kick and bass, plus odd riff notes: at
// 94 BPM, 0.16 of a step is about 26 ms.
const Style kHipHop{"x.....x...x..x..",
                    "....x.......x...",
                    "",
                    "x.x.x.x.x.x.x.x.",
                    "0.....0...5..7..",
                    BassTone::finger,
                    Comp::keys,
                    "X.......X.......",
                    Lead::square,
                    0.16,
                    0.35};
const Style kMellow{"x......x..x.....",
                    "....x.......x...",
                    "",
                    "x.xxx.xxx.xxx.xx",
                    "0.....5.7...5...",
                    BassTone::finger,
                    Comp::keys,
                    "X.....X.........",
                    Lead::whistle,
                    0.12,
                    0.3};
// Snares on 7, 9 and 15 fall between beats, so drums() plays them as quiet ghost notes; 4 and 12
// stay full.
const Style kFunk{"x..x..x...x..x..",
                  "....x..x.x..x..x",
                  "",
                  "xxxxxxxxxxxxxxxx",
                  "0..0.8.0..7.0.5.",
                  BassTone::slap,
                  Comp::clav,
                  "x.x..x.x.x..x.x.",
                  Lead::brass,
                  0.06,
                  0.5};
// Drums and bass are copies of kFunk's patterns, so a change to that groove has to be made here
// too.
const Style kFunkBrass{"x..x..x...x..x..",
                       "....x..x.x..x..x",
                       "",
                       "xxxxxxxxxxxxxxxx",
                       "0..0.8.0..7.0.5.",
                       BassTone::slap,
                       Comp::brassStabs,
                       "x..x......x..x..",
                       Lead::brass,
                       0.06,
                       0.55};
const Style kDisco{"x...x...x...x...",
                   "....x.......x...",
                   "....x.......x...",
                   "x.o.x.o.x.o.x.o.",
                   "0.8.0.8.0.8.0.8.",
                   BassTone::finger,
                   Comp::clav,
                   ".x.x.x.x.x.x.x.x",
                   Lead::square,
                   0,
                   0.5};
const Style kBoogie{"x...x...x...x...",
                    "....x.......x...",
                    "",
                    "x..xx..xx..xx..x",
                    "0.3.5.6.7.6.5.3.",
                    BassTone::finger,
                    Comp::organ,
                    "..x...x...x...x.",
                    Lead::organ,
                    0.18,
                    0.45};

struct Song {
    std::string key;
    double bpm;
    int root;                  // MIDI note of the key's tonic, bass octave
    std::array<int, 7> scale;  // semitones of the scale degrees
    // Degrees count from 0. A six-bar song plays entries 0 to 3, then 0 and 1 again, before the
    // ending returns to the tonic.
    std::array<int, 4> chords; // scale degree of each bar's chord, repeating
    const Style* style;

    double barSeconds() const { return 240.0 / bpm; }
    // Doubling a rounded half keeps the count even, aiming near 11 s: at 138 BPM a bar lasts 1.74
    // s, 5.5 / 1.74 rounds to 3, giving 6 bars; at 84 BPM it gives 4.
    int bars() const { return std::clamp(2 * int(std::lround(5.5 / barSeconds())), 4, 8); }
    // The extra 2.4 s holds the ending, whose longest piece is the 2.3 s crash recording.
    double seconds() const { return bars() * barSeconds() + 2.4; }
};

constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
// One note away from kMinor, the sixth (9 against 8), which turns the chord on degree 3 from minor
// into major: 5, 9, 12.
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr std::array<int, 7> kMixolydian{0, 2, 4, 5, 7, 9, 10};

/// The chord on a scale degree: semitones above the key's root (root, third, fifth, seventh).
std::array<int, 4> chordOf(const Song& s, int degree) {
    std::array<int, 4> out{};
    for (int k = 0; k < 4; ++k) {
        // Stacks every other scale note, adding an octave on each wrap past the seventh degree.
        // Degree 5 of kMinor visits degrees 5, 7, 9 and 11 and gives 8, 12, 15, 19, a major chord.
        const int d = degree + 2 * k;
        out[std::size_t(k)] = s.scale[std::size_t(d % 7)] + 12 * (d / 7);
    }
    return out;
}

// Only the third follows the chord; the other letters are fixed distances whatever the chord's
// quality. '0' and unknown letters give the root.
int bassInterval(char c, const std::array<int, 4>& chord) {
    const int third = chord[1] - chord[0];
    switch (c) {
    case '3': return third;
    case '4': return 5;
    case '5': return 7;
    case '6': return 9;
    case '7': return 10;
    case '8': return 12;
    case 'b': return -2;
    default: return 0;
    }
}

/// Steps a note held with '-' lasts.
int heldSteps(std::string_view pattern, int step) {
    // Stops at step 16, so a held note never ties into the next bar.
    int n = 1;
    while (step + n < 16 && pattern[std::size_t(step + n)] == '-')
        ++n;
    return n;
}

// Plays one song into a buffer: the constructor records the kit, then play() lays the parts over
// it bar by bar. Use one Band per rendering and call play() once, because makeRiff appends to
// riff_. The buffer, generator and song are held by reference and must outlive it. All parts draw
// from the same generator, so adding or moving a random draw changes everything played after it.
class Band {
public:
    Band(Buffer& out, Rng& rng, const Song& song) : out_(out), rng_(rng), song_(song), style_(*song.style) {
        stepSeconds_ = song.barSeconds() / 16;
        // The kit is recorded once and each hit is a copy of a recording (a few takes of the busy pieces).
        kick(kick_, 0, 1);
        crash(crash_, rng_, 0, 1, 2.3);
        for (auto& b : snares_)
            snare(b, rng_, 0, 1);
        for (auto& b : claps_)
            handClap(b, rng_, 0, 1);
        for (auto& b : hats_)
            hat(b, rng_, 0, 1, false);
        hat(openHat_, rng_, 0, 1, true);
        for (std::size_t k = 0; k < toms_.size(); ++k)
            tom(toms_[k], rng_, 0, 1, 180 - 25 * double(k), 0.45 - 0.3 * double(k));
    }

    void play() {
        const int bars = song_.bars();
        // Must come before the bars, since lead() reads riff_ each time. The band builds up: drums
        // and bass from the start, comping from the second bar, lead from the third.
        makeRiff();
        for (int bar = 0; bar < bars; ++bar) {
            const bool last = bar == bars - 1;
            drums(bar, last);
            bass(bar);
            if (bar >= 1) comp(bar);
            // The answering bars are the last and the third from last. In a four-bar song the
            // latter is bar 1, before the lead enters, so only the last one answers.
            if (bar >= 2) lead(bar, bar == bars - 1 || bar == bars - 3);
        }
        ending(bars);
        // Applied once after everything is mixed, so the whole band shares one room and the ending
        // gets its tail.
        reverb(out_, 0.5, 1.2, 0.14, 0.4, 0.01);
    }

private:
    double time(int bar, double step) const {
        // For kBoogie at 120 BPM a step is 0.125 s, so step 3 moves from 0.375 to 0.3975 s.
        const double swing = (int(step) % 2 == 1) ? style_.swing * stepSeconds_ : 0;
        return bar * song_.barSeconds() + step * stepSeconds_ + swing;
    }
    // A deviation of 3 ms; gauss() is bounded, so the shift stays within about 10.4 ms either way.
    double human() { return 0.003 * rng_.gauss(); }
    double vel(double base) { return base * rng_.range(0.85, 1.0); }
    std::array<int, 4> chordAt(int bar) const { return chordOf(song_, song_.chords[std::size_t(bar % 4)]); }

    // human() can push a hit on the first step below zero. Unclamped, that time would become a
    // huge unsigned frame and mix() would drop the whole hit.
    void hit(const Buffer& take, double t, double gain) { out_.mix(take, framesOf(std::max(0.0, t)), gain); }
    template <std::size_t N> const Buffer& take(const std::array<Buffer, N>& takes) {
        return takes[std::size_t(rng_.next() % N)];
    }

    void drums(int bar, bool fill) {
        for (int s = 0; s < 16; ++s) {
            const double t = time(bar, s);
            const bool inFill = fill && s >= 12;
            // The kick gets no human() shift, so it holds the grid the other pieces drift around.
            if (!style_.kick.empty() && style_.kick[std::size_t(s)] != '.') hit(kick_, t, vel(0.55));
            // In the last bar steps 12 to 15 go to the four toms in turn, replacing snare, clap
            // and hats while the kick carries on.
            if (inFill) {
                hit(toms_[std::size_t(s - 12)], t + human(), vel(0.3));
                continue;
            }
            if (!style_.snare.empty() && style_.snare[std::size_t(s)] != '.') {
                const bool ghost = s % 4 != 0;
                hit(take(snares_), t + human(), ghost ? vel(0.12) : vel(0.45));
            }
            if (!style_.clap.empty() && style_.clap[std::size_t(s)] != '.') hit(take(claps_), t + human(), vel(0.3));
            if (!style_.hats.empty()) {
                const char h = style_.hats[std::size_t(s)];
                const double accent = s % 4 == 0 ? 1.0 : 0.7;
                if (h == 'x') hit(take(hats_), t + human(), vel(0.16 * accent));
                if (h == 'o') hit(openHat_, t + human(), vel(0.18));
                if (h == 'r' || h == 't') {
                    const int n = h == 'r' ? 2 : 3;
                    // Rolls split the step evenly and skip human(), which would blur the spacing:
                    // three hits at 140 BPM are about 36 ms apart.
                    for (int k = 0; k < n; ++k)
                        hit(take(hats_), t + k * stepSeconds_ / n, vel(0.13));
                }
            }
        }
        if (bar == 0) hit(crash_, time(0, 0), 0.16);
    }

    void bass(int bar) {
        const auto chord = chordAt(bar);
        const std::string_view p = style_.bass;
        for (int s = 0; s < 16; ++s) {
            const char c = p[std::size_t(s)];
            if (c == '.' || c == '-') continue;
            const double midi = song_.root + chord[0] + bassInterval(c, chord);
            const double len = heldSteps(p, s) * stepSeconds_ * 0.9;
            if (style_.sub808) {
                // An 808 rings four times its written length, so a one-step note lasts 3.6 steps;
                // the cap of 12.8 steps takes effect once a note is held for four.
                const double length = std::min(len * 4, 1.6 * stepSeconds_ * 8);
                // Started without human(), to stay locked to the kick. After the first note, 30 %
                // of notes are handed the previous pitch; the others get -1.
                sub808(out_, time(bar, s), length, midi, vel(0.5), lastBass_ > 0 && rng_.chance(0.3) ? lastBass_ : -1);
            } else {
                bassNote(out_, rng_, time(bar, s) + human(), len, midi, vel(0.45), style_.bassTone);
            }
            lastBass_ = midi;
        }
    }

    /// The chord voiced in the middle register, close to the key's root.
    std::vector<double> voicing(int bar) const {
        const auto chord = chordAt(bar);
        std::vector<double> v;
        const int base = song_.root + 24;
        const bool seventh = style_.comp == Comp::keys || style_.comp == Comp::pad || style_.comp == Comp::clav;
        for (int k = 0; k < (seventh ? 4 : 3); ++k) {
            // Folding keeps notes between base and an octave above, so chords change with small
            // moves. With root 40 and chord 8, 12, 15, 19, base is 64 and the notes become 72, 76,
            // 67, 71: not in ascending order.
            int m = base + chord[std::size_t(k)];
            while (m > base + 12)
                m -= 12;
            v.push_back(m);
        }
        return v;
    }

    void comp(int bar) {
        const std::string_view p = style_.comping;
        const auto chord = chordAt(bar);
        for (int s = 0; s < 16; ++s) {
            const char c = p[std::size_t(s)];
            if (c == '.' || c == '-') continue;
            // Drawn once per chord, so its notes start together; only their strengths differ.
            const double t = time(bar, s) + human();
            const bool isLong = c == 'X';
            const double len = isLong ? stepSeconds_ * 7 : stepSeconds_ * 1.2;
            switch (style_.comp) {
            case Comp::guitar:
                powerChord(out_, rng_, t, c == 'm' ? stepSeconds_ * 1.5 : len, song_.root + 12 + chord[0], vel(0.3),
                           c == 'm');
                break;
            case Comp::brassStabs:
                for (double m : voicing(bar))
                    brassNote(out_, rng_, t, stepSeconds_ * 1.4, m + 12, vel(0.09));
                break;
            case Comp::keys:
                for (double m : voicing(bar))
                    keysNote(out_, rng_, t, len, m + 12, vel(0.12), 0.2);
                break;
            case Comp::clav:
                for (double m : voicing(bar))
                    clavNote(out_, rng_, t, stepSeconds_ * 0.8, m + 12, vel(0.12), -0.3);
                break;
            case Comp::pad: padChord(out_, rng_, t, song_.barSeconds() * 0.95, voicing(bar), 0.35); break;
            case Comp::organ: {
                // The notes are played at time 0 in a scratch buffer and placed by mix(). Because
                // comping starts at bar 1, t is positive here, as the unsigned frame number
                // requires.
                Buffer organ(0.6);
                for (double m : voicing(bar))
                    organNote(organ, rng_, 0, stepSeconds_ * 1.5, m + 12, vel(0.1), kBallparkOrgan);
                out_.mix(organ, framesOf(t));
                break;
            }
            }
        }
    }

    /// A one-bar motif from the key's pentatonic scale; the lead plays it, varies it and answers it.
    void makeRiff() {
        // A third of 3 semitones marks kMinor and kDorian, so the riff's pentatonic agrees with
        // the chords.
        const bool minor = song_.scale[2] == 3;
        const std::array<int, 5> pent = minor ? std::array<int, 5>{0, 3, 5, 7, 10} : std::array<int, 5>{0, 2, 4, 7, 9};
        int degree = int(rng_.next() % 3);
        for (int s = 0; s < 16; ++s) {
            const bool strong = s % 4 == 0;
            if (!rng_.chance(strong ? style_.leadDensity + 0.25 : style_.leadDensity - 0.1)) continue;
            degree = std::clamp(degree + int(rng_.next() % 5) - 2, -2, 7);
            // Turns a degree from -2 to 7 into an octave and a note. In minor, -2 gives octave -1
            // and index 3, so 7 - 12 = -5; 7 gives octave 1 and index 2, so 5 + 12 = 17.
            const int octave = degree < 0 ? -1 : degree / 5;
            const int idx = ((degree % 5) + 5) % 5;
            riff_.push_back({s, pent[std::size_t(idx)] + 12 * octave});
        }
        // Guarantees the lead at least one note, the tonic on step 0.
        if (riff_.empty()) riff_.push_back({0, 0});
    }

    void lead(int bar, bool answer) {
        // Built on the key's root, not the bar's chord, so the motif keeps its pitches while the
        // harmony moves under it.
        const int base = song_.root + 36;
        for (std::size_t k = 0; k < riff_.size(); ++k) {
            const auto [s, semis] = riff_[k];
            // Each note lasts until the next one or the bar's end; this relies on riff_ being in
            // step order, as makeRiff leaves it.
            const int next = k + 1 < riff_.size() ? riff_[k + 1].first : 16;
            double midi = base + semis;
            // An answer keeps the first half of the motif, plays steps 8 to 11 two semitones lower
            // and turns steps 12 to 15 into the tonic.
            if (answer && s >= 8) midi = base + (s >= 12 ? 0 : riff_[k].second - 2); // resolve home
            const double len = (next - s) * stepSeconds_ * 0.85;
            const double t = time(bar, s) + human();
            switch (style_.lead) {
            case Lead::saw: leadNote(out_, rng_, t, len, midi, vel(0.16), LeadTone::saw, 0.15); break;
            case Lead::square: leadNote(out_, rng_, t, len, midi, vel(0.14), LeadTone::square, 0.15); break;
            case Lead::whistle: leadNote(out_, rng_, t, len, midi + 12, vel(0.12), LeadTone::whistle, 0.2); break;
            case Lead::brass: brassNote(out_, rng_, t, len, midi, vel(0.2), 0.1); break;
            case Lead::guitar: powerChord(out_, rng_, t, len, midi - 12, vel(0.12), false); break;
            case Lead::organ: {
                // Each note has its own buffer because leslie() works on a whole buffer and would
                // otherwise colour the rest of the band.
                Buffer organ(len + 0.2);
                organNote(organ, rng_, 0, len, midi, vel(0.16), kBallparkOrgan);
                leslie(organ, 6.5, 0.3);
                out_.mix(organ, framesOf(t));
                break;
            }
            }
        }
    }

    void ending(int bars) {
        const double t = bars * song_.barSeconds();
        // Closes on the tonic whatever chord the progression stopped on, right where the bar after
        // the last would begin.
        const auto chord = chordOf(song_, 0);
        hit(kick_, t, 0.6);
        hit(crash_, t, 0.22);
        bassNote(out_, rng_, t, 1.2, song_.root + chord[0], 0.45,
                 style_.bassTone == BassTone::sub ? BassTone::synth : style_.bassTone);
        const std::vector<double> v = [&] {
            std::vector<double> notes;
            for (int k = 0; k < 3; ++k)
                notes.push_back(song_.root + 24 + chord[std::size_t(k)]);
            return notes;
        }();
        switch (style_.comp) {
        case Comp::guitar: powerChord(out_, rng_, t, 1.6, song_.root + 12, 0.3, false); break;
        case Comp::pad: padChord(out_, rng_, t, 1.4, v, 0.4); break;
        default:
            for (double m : v)
                brassNote(out_, rng_, t, 1.2, m + 12, 0.1);
            break;
        }
    }

    Buffer& out_;
    Rng& rng_;
    const Song& song_;
    const Style& style_;
    double stepSeconds_ = 0.1;
    double lastBass_ = -1;
    Buffer kick_{1.6}, crash_{2.3}, openHat_{1.2};
    std::array<Buffer, 3> snares_{Buffer(0.4), Buffer(0.4), Buffer(0.4)};
    std::array<Buffer, 2> claps_{Buffer(0.25), Buffer(0.25)};
    std::array<Buffer, 4> hats_{Buffer(0.18), Buffer(0.18), Buffer(0.18), Buffer(0.18)};
    std::array<Buffer, 4> toms_{Buffer(0.6), Buffer(0.6), Buffer(0.6), Buffer(0.6)};
    std::vector<std::pair<int, int>> riff_; // step, semitones above the lead's root
};

const std::vector<Song>& songs() {
    // Static, so each Song keeps its address for the life of the program; the recipes and Band
    // refer to these entries directly. Roots stay between 36 and 47, one octave of bass notes.
    static const std::vector<Song> all{
        {"walkon_sports_highlights", 138, 40, kMinor, {0, 5, 6, 0}, &kArenaRock},
        {"walkon_sports_rock", 146, 45, kMinor, {0, 6, 5, 6}, &kHypeRock},
        {"walkon_rough_ready", 128, 38, kMinor, {0, 5, 2, 6}, &kElectro},
        {"walkon_infected_vibes", 126, 41, kMinor, {0, 0, 5, 6}, &kElectro},
        {"walkon_action", 150, 38, kMinor, {0, 3, 5, 6}, &kHypeRock},
        {"walkon_ko", 132, 36, kMinor, {0, 5, 3, 4}, &kElectro},
        {"walkon_trap_electro", 140, 42, kMinor, {0, 5, 0, 6}, &kTrap},
        {"walkon_hiphop", 94, 43, kMinor, {0, 3, 0, 4}, &kHipHop},
        {"walkon_ambition", 90, 39, kMajor, {0, 5, 3, 4}, &kTrap},
        {"walkon_rb_groove", 88, 46, kMajor, {1, 4, 0, 5}, &kMellow},
        {"walkon_dirty_thinkin", 84, 45, kDorian, {0, 3, 0, 3}, &kMellow},
        {"walkon_gimme_groove", 98, 40, kDorian, {0, 3, 0, 6}, &kFunk},
        {"walkon_punch_line", 112, 45, kDorian, {0, 0, 3, 4}, &kFunk},
        {"walkon_brass_pocket", 108, 46, kMixolydian, {0, 3, 0, 4}, &kFunkBrass},
        {"walkon_pocket_party", 116, 36, kMixolydian, {0, 3, 4, 3}, &kDisco},
        {"walkon_easy_stride", 100, 43, kMixolydian, {0, 3, 0, 4}, &kHipHop},
        {"walkon_clean_pocket", 104, 38, kDorian, {0, 3, 6, 3}, &kFunk},
        {"walkon_second_step", 114, 40, kDorian, {0, 6, 5, 6}, &kFunkBrass},
        {"walkon_short_swing", 118, 41, kMajor, {0, 4, 5, 3}, &kDisco},
        {"walkon_on_the_rail", 106, 47, kDorian, {0, 0, 3, 4}, &kFunk},
        {"walkon_ready_roll", 120, 36, kMixolydian, {0, 0, 3, 0}, &kBoogie},
        {"walkon_step_in", 110, 43, kDorian, {0, 3, 0, 6}, &kFunk},
        {"walkon_first_call", 124, 38, kMixolydian, {0, 6, 3, 0}, &kFunkBrass},
        {"walkon_boardroom", 126, 45, kMixolydian, {0, 3, 0, 4}, &kBoogie},
    };
    return all;
}

} // namespace

std::vector<StockSound> walkonSounds() {
    std::vector<StockSound> out;
    // The loop must bind by reference: the recipe captures that reference and runs long after this
    // function returns. The Band is built inside the recipe, so listing the songs synthesises
    // nothing, and the buffer passed in is expected to last song.seconds().
    for (const Song& song : songs())
        out.push_back(
            {song.key, song.seconds(), [&song](Buffer& b, Rng& rng) { Band(b, rng, song).play(); }, 0.2, song.bpm});
    return out;
}

} // namespace qv::synth
