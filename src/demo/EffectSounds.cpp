// Horns, sirens, buzzers, whistles, bells and the bat crack.
#include <array>

#include "demo/Instruments.h"
#include "demo/StockSounds.h"

namespace qv::synth {

namespace {

// ---- horns ---------------------------------------------------------------------------------------------

void stadium(Buffer& b, double size = 0.85, double decay = 2.2, double mix = 0.3) {
    reverb(b, size, decay, mix, 0.45, 0.03);
}

void goalHorn(Buffer& b, Rng& rng) {
    // The values follow the field order of Horn: pitches, formants, brightness, drive, dip,
    // attack, release, pulseMix, breath. All after the formants are plain doubles, so a double
    // inserted among them in Horn would shift the rest without a compile error.
    Horn h{{116.54, 146.83, 174.61}, {380, 1050, 2400}, 2600, 3.0, 1.2, 0.06, 0.25, 0.55, 0.03};
    playHorn(b, rng, h, 0.0, 3.2, 0.55);
    // The echo comes before the reverb so that its repeats get the hall as well. The horn stops at
    // 3.2 s; the 5.0 s in the table at the end leaves 1.8 s for the tails.
    echo(b, 0.31, 0.3, 0.25, 2500);
    stadium(b, 0.95, 2.8, 0.35);
}

void airHorn(Buffer& b, Rng& rng) {
    // The two pitches lie 13 Hz apart, so their fundamentals beat about 13 times a second and
    // roughen the blare.
    Horn h{{440, 453}, {900, 2300, 3600}, 6000, 4.0, 2.0, 0.02, 0.06, 0.6, 0.03};
    playHorn(b, rng, h, 0.0, 1.45, 0.5);
    stadium(b, 0.7, 1.6, 0.22);
}

void airHorn2(Buffer& b, Rng& rng) {
    Horn h{{466, 480}, {950, 2400, 3700}, 6500, 4.0, 2.0, 0.015, 0.05, 0.6, 0.03};
    // Two blasts of 0.17 s and one of 0.93 s, with 0.09 s between them. The reverb follows once
    // all three are in the buffer.
    playHorn(b, rng, h, 0.00, 0.17, 0.5);
    playHorn(b, rng, h, 0.26, 0.43, 0.5);
    playHorn(b, rng, h, 0.52, 1.45, 0.5);
    stadium(b, 0.7, 1.6, 0.22);
}

void hornBlast(Buffer& b, Rng& rng) {
    Horn h{{233.08, 236.5}, {600, 1500, 2900}, 4500, 5.0, 2.5, 0.015, 0.12, 0.7, 0.04};
    playHorn(b, rng, h, 0.0, 1.6, 0.55);
    stadium(b, 0.8, 2.0, 0.28);
}

void hornDouble(Buffer& b, Rng& rng) {
    // A car horn: two pitches a third apart through a small diaphragm.
    Horn h{{349.2, 440.0}, {800, 2500, 4000}, 7000, 3.0, 0.4, 0.01, 0.03, 0.8, 0.0};
    playHorn(b, rng, h, 0.00, 0.22, 0.5);
    playHorn(b, rng, h, 0.34, 0.60, 0.5);
    reverb(b, 0.5, 0.9, 0.15);
}

void hornParty(Buffer& b, Rng& rng) {
    // A party blower: a kazoo-like buzz that bends up as the paper unrolls, and a second toot.
    for (int toot = 0; toot < 2; ++toot) {
        // The first toot runs from 0 to 0.38 s, the second from 0.55 to 1.10 s. Oscillator and
        // filters are made anew for each, so no filter state carries over.
        const double start = toot * 0.55, end = start + (toot ? 0.55 : 0.38);
        Osc osc(rng.uniform());
        Svf buzz, paper;
        buzz.set(1800, 4);
        paper.set(5000, 1.2);
        Rng noise = rng.fork();
        for (std::size_t i = framesOf(start); i < std::min(b.frames(), framesOf(end + 0.02)); ++i) {
            const double t = double(i) / kRate;
            const double u = (t - start) / (end - start);
            // The bend is in semitones: the pitch starts 1 below 620 Hz (about 585 Hz) and reaches
            // 2 above it (about 696 Hz) after 35 % of the toot. The sine adds a 7 Hz vibrato of
            // 0.15 semitone either way.
            const double f = 620 * std::exp2((3 * smooth(u, 0, 0.35) - 1 + 0.15 * sineOfCycles(7 * t)) / 12);
            const double src = osc.pulse(f, 0.18);
            const double v = (0.5 * src + 1.2 * buzz.peak(src) + 0.1 * paper.band(noise.bipolar())) *
                             gate(t, start, end, 0.015, 0.05);
            b.add(i, saturate(v, 2) * 0.45);
        }
    }
    reverb(b, 0.4, 0.8, 0.15);
}

void hornFan(Buffer& b, Rng& rng) {
    // A section of fans' horns, each a little off pitch, starting and stopping on its own.
    for (int v = 0; v < 9; ++v) {
        const double hz = 233.08 * std::exp2(rng.range(-0.45, 0.45) / 12);
        // With starts up to 0.5 s and ends from 2.3 s on, all nine horns overlap for at least 1.8
        // s.
        const double start = rng.range(0, 0.5), end = rng.range(2.3, 3.1);
        Horn h{{hz}, {520, 1350, 2700}, 3800, 3.0, 1.0, 0.08, 0.2, 0.4, 0.04};
        playHorn(b, rng, h, start, end, 0.22, rng.range(-0.8, 0.8));
    }
    stadium(b, 0.9, 2.2, 0.3);
}

void hornTruck(Buffer& b, Rng& rng) {
    Horn h{{155.56, 196.0, 233.08}, {420, 1100, 2300}, 3000, 3.5, 0.8, 0.05, 0.2, 0.5, 0.02};
    playHorn(b, rng, h, 0.0, 2.1, 0.6);
    echo(b, 0.42, 0.25, 0.2, 2000);
    reverb(b, 0.8, 1.8, 0.22);
}

// ---- sirens --------------------------------------------------------------------------------------------

/// A rotor siren: a tone rich in low harmonics whose pitch follows `hz(t)`.
template <class Pitch> void playSiren(Buffer& b, Rng& rng, double start, double end, Pitch hz, double gain = 0.45) {
    Osc osc(rng.uniform());
    Svf body;
    body.set(1400, 0.8);
    Rng noise = rng.fork();
    double phase = 0;
    for (std::size_t i = framesOf(start); i < std::min(b.frames(), framesOf(end)); ++i) {
        const double t = double(i) / kRate;
        // The pitch function gets the time since `start`, so a sweep keeps its shape wherever it
        // is placed.
        const double f = hz(t - start);
        // The phase is summed frame by frame because the pitch moves: pitch times elapsed time
        // would make the phase jump whenever the pitch changes.
        phase += f / kRate;
        // Dropping whole cycles keeps the number small and precise. The overtones multiply the
        // phase by 2, 3 and 4, so a dropped cycle is a whole number of theirs too and causes no
        // click.
        phase -= std::floor(phase);
        const double tone = sineOfCycles(phase) + 0.45 * sineOfCycles(2 * phase) + 0.25 * sineOfCycles(3 * phase) +
                            0.1 * sineOfCycles(4 * phase);
        const double v =
            (tone + 0.3 * body.low(osc.triangle(f)) + 0.02 * noise.bipolar()) * gate(t, start, end, 0.05, 0.25);
        b.add(i, v * gain);
    }
}

void siren(Buffer& b, Rng& rng) {
    playSiren(b, rng, 0, 5.0, [](double t) {
        // A cycle climbs from 330 to 1150 Hz in 1.5 s and falls back in 1 s. Both branches give 1
        // at the turn, so the pitch is continuous there, and the 5 s hold exactly two cycles.
        const double cycle = std::fmod(t, 2.5) / 2.5; // rise 60 %, fall 40 %
        const double x = cycle < 0.6 ? smooth(cycle, 0, 0.6) : 1 - smooth(cycle, 0.6, 1.0);
        return 330 + 820 * x;
    });
    reverb(b, 0.8, 2.0, 0.25);
}

void sirenShort(Buffer& b, Rng& rng) {
    // Climbs from 380 to 1230 Hz by 0.55 s, holds until 0.7 s and is back at 380 Hz when the tone
    // ends.
    playSiren(b, rng, 0, 1.3, [](double t) { return 380 + 850 * (smooth(t, 0, 0.55) - smooth(t, 0.7, 1.3)); });
    reverb(b, 0.7, 1.5, 0.2);
}

void sirenWail(Buffer& b, Rng& rng) {
    playSiren(b, rng, 0, 6.4, [](double t) {
        // From 300 Hz up to 1150 Hz by 2.4 s, down to about 683 Hz by 3.8 s, up again by 5.0 s,
        // then down to 300 Hz.
        const double x =
            smooth(t, 0, 2.4) - 0.55 * smooth(t, 2.6, 3.8) + 0.55 * smooth(t, 3.9, 5.0) - smooth(t, 5.2, 6.4);
        // The four terms cancel at the end; the clamp keeps a rounding remainder from taking the
        // pitch below 300 Hz.
        return 300 + 850 * std::max(0.0, x);
    });
    reverb(b, 0.85, 2.4, 0.25);
}

void sirenAlert(Buffer& b, Rng& rng) {
    // A yelp: fast sweeps up and down.
    playSiren(b, rng, 0, 2.9, [](double t) {
        // 3.6 sweeps a second, each a straight rise from 620 to 1400 Hz and a straight fall back.
        const double c = std::fmod(t * 3.6, 1.0);
        return 620 + 780 * (c < 0.5 ? 2 * c : 2 - 2 * c);
    });
    reverb(b, 0.6, 1.4, 0.2);
}

// ---- buzzers -------------------------------------------------------------------------------------------

void playBuzzer(Buffer& b, Rng& rng, double start, double end, double hz, double gain = 0.45) {
    Osc a(rng.uniform()), c(rng.uniform()), d(rng.uniform());
    Svf horn, hiss;
    horn.set(900, 1.6);
    hiss.set(3000, 1);
    for (std::size_t i = framesOf(start); i < std::min(b.frames(), framesOf(end + 0.01)); ++i) {
        const double t = double(i) / kRate;
        // The slight mistuning keeps the buzz moving. At 110 Hz the second pulse runs at 111.32 Hz
        // and beats 1.32 times a second with the first; the saw sits just above the octave, at
        // 220.33 Hz.
        const double src = a.pulse(hz, 0.5) + 0.8 * c.pulse(hz * 1.012, 0.4) + 0.4 * d.saw(hz * 2.003);
        const double v = (0.4 * src + horn.peak(src) + 0.2 * hiss.band(src)) * gate(t, start, end, 0.008, 0.04);
        b.add(i, saturate(v, 3) * gain);
    }
}

void buzzerHarsh(Buffer& b, Rng& rng) {
    playBuzzer(b, rng, 0, 1.2, 110);
    reverb(b, 0.75, 1.6, 0.2);
}

void buzzerEnd(Buffer& b, Rng& rng) {
    playBuzzer(b, rng, 0, 1.8, 92.5);
    reverb(b, 0.85, 2.0, 0.25);
}

void buzzerGameEnd(Buffer& b, Rng& rng) {
    // Two buzzers a major third apart, added into the same frames. Their gains are below the
    // default 0.45 because they sum.
    playBuzzer(b, rng, 0, 3.0, 98, 0.35);
    playBuzzer(b, rng, 0, 3.0, 123.5, 0.25);
    reverb(b, 0.9, 2.4, 0.28);
}

// ---- whistles ------------------------------------------------------------------------------------------

/// A referee's pea whistle: a high tone warbled by the pea rolling in the chamber, with breath noise.
void playWhistle(Buffer& b, Rng& rng, double start, double end, double hz = 2900, double gain = 0.4) {
    Osc tone(rng.uniform());
    Wander pea(rng.fork(), 9);
    Svf breath;
    breath.set(hz, 6);
    Rng noise = rng.fork();
    double peaPhase = rng.uniform();
    for (std::size_t i = framesOf(start); i < std::min(b.frames(), framesOf(end + 0.01)); ++i) {
        const double t = double(i) / kRate;
        // The pea rolls about 34 times a second, and the slow wander shifts that rate so the trill
        // isn't mechanical.
        const double rate = 34 + 6 * pea.next();
        peaPhase += rate / kRate;
        const double roll = sineOfCycles(peaPhase);
        const double blow = smooth(t, start, start + 0.04);
        // The roll swings the pitch by 4.5 % either way, about 130 Hz at 2900. The last term
        // starts the note 3 % sharp and lets it settle within 40 ms.
        const double f = hz * (1 + 0.045 * roll + 0.03 * (1 - blow));
        // The same roll drives the loudness between 0.44 and 1, so the tone is loudest where its
        // pitch is highest.
        const double amp = (0.72 + 0.28 * roll) * gate(t, start, end, 0.012, 0.03);
        const double v = tone.sine(f) + 0.25 * breath.peak(noise.bipolar());
        b.add(i, v * amp * gain);
    }
}

void whistleSharp(Buffer& b, Rng& rng) {
    playWhistle(b, rng, 0, 0.45, 3000);
    reverb(b, 0.7, 1.3, 0.2);
}

void whistleShort(Buffer& b, Rng& rng) {
    playWhistle(b, rng, 0, 0.22, 2950);
    reverb(b, 0.7, 1.2, 0.2);
}

void whistleLong(Buffer& b, Rng& rng) {
    playWhistle(b, rng, 0, 1.7, 2900);
    reverb(b, 0.7, 1.4, 0.2);
}

void whistleDouble(Buffer& b, Rng& rng) {
    playWhistle(b, rng, 0, 0.2, 2950);
    playWhistle(b, rng, 0.32, 0.55, 2950);
    reverb(b, 0.7, 1.3, 0.2);
}

// ---- bells ---------------------------------------------------------------------------------------------

struct Partial {
    double ratio, amp, decay; // decay: seconds to 1/e
};

/// A bell: one damped resonator per partial (each a close pair, so they beat as real bells do), struck by
/// impulses and a short noise tap. Several strikes share the resonators, as on a real bell.
class Bell {
public:
    Bell(double f0, std::vector<Partial> partials, double pan = 0)
        : f0_(f0), partials_(std::move(partials)), pan_(pan) {}
    // Strikes must be added in time order: render() takes the first and last entries as the span
    // to compute and walks the list once, without sorting.
    void strike(double at, double gain) { strikes_.push_back({framesOf(at), gain}); }
    void render(Buffer& b, Rng& rng) const {
        // Without a strike, front() and back() below would be undefined.
        if (strikes_.empty()) return;
        const Pan p = Pan::at(pan_);
        for (const Partial& part : partials_) {
            // The second of each pair is 0.3 to 1.5 Hz higher, which gives one beat every 3.3 to
            // 0.67 s. The offset is drawn once per partial, even for one that is then skipped as
            // too high.
            for (double detune : {0.0, rng.range(0.3, 1.5)}) {
                const double f = f0_ * part.ratio + detune;
                // Partials close to half the sample rate are left out, as they could not be
                // represented above it.
                if (f > kRate * 0.45) continue;
                const double w = kTwoPi * f / kRate;
                // The loss per frame: after `decay` seconds the product of all these factors is
                // 1/e.
                const double r = std::exp(-1 / (part.decay * kRate));
                const double a1 = 2 * r * std::cos(w), a2 = r * r;
                // A two-pole resonator answers an impulse with a sine scaled by 1/sin(w).
                // Multiplying by sin(w) cancels that, so `amp` means the same level for low and
                // high partials.
                const double amp = part.amp * (detune == 0 ? 1.0 : 0.6) * std::sin(w);
                // Seven decay times after the last strike the ring is down to about 0.0009 of its
                // start. For a long partial the buffer's end comes first.
                const std::size_t end = std::min(b.frames(), strikes_.back().frame + framesOf(part.decay * 7));
                double y1 = 0, y2 = 0;
                std::size_t next = 0;
                for (std::size_t i = strikes_.front().frame; i < end; ++i) {
                    double x = 0;
                    // A loop rather than a test, so that strikes rounded to the same frame add up.
                    // A strike earlier than the current frame would block the cursor and silence
                    // those after it.
                    while (next < strikes_.size() && strikes_[next].frame == i)
                        x += amp * strikes_[next++].gain;
                    const double y = a1 * y1 - a2 * y2 + x;
                    y2 = y1;
                    y1 = y;
                    b.addStereo(i, y * p.l, y * p.r);
                }
            }
        }
        Svf tap;
        // One filter and one noise stream serve all the taps; each lasts 12 ms and fades in a
        // straight line.
        tap.set(f0_ * 3, 1.2);
        Rng noise = rng.fork();
        const std::size_t n = framesOf(0.012);
        for (const auto& s : strikes_)
            for (std::size_t k = 0; k < n; ++k)
                b.add(s.frame + k, tap.band(noise.bipolar()) * s.gain * 0.8 * (1 - double(k) / double(n)), p);
    }

private:
    struct Strike {
        std::size_t frame;
        double gain;
    };
    double f0_;
    std::vector<Partial> partials_;
    double pan_;
    std::vector<Strike> strikes_; // in time order
};

const std::vector<Partial> kDeskBell{{1, 1, 0.9}, {2.32, 0.5, 0.5}, {4.25, 0.3, 0.25}, {6.63, 0.15, 0.15}};
// The first partial lies an octave below the nominal pitch: for the 392 Hz bell it hums at 196 Hz,
// and it rings longest.
const std::vector<Partial> kChurchBell{{0.5, 0.6, 2.4}, {1, 0.8, 1.8},   {1.19, 0.5, 1.5}, {1.5, 0.35, 1.2},
                                       {2, 0.7, 1.2},   {2.5, 0.2, 0.7}, {3, 0.3, 0.6},    {4.1, 0.15, 0.4}};
const std::vector<Partial> kShipBell{
    {1, 1, 1.3}, {2.01, 0.45, 0.8}, {2.76, 0.3, 0.6}, {5.4, 0.15, 0.3}, {8.9, 0.06, 0.15}};
const std::vector<Partial> kGong{{1, 1, 0.7}, {1.59, 0.5, 0.5}, {2.14, 0.4, 0.4}, {2.65, 0.3, 0.3}, {4.1, 0.15, 0.2}};

void bellRing(Buffer& b, Rng& rng) {
    Bell bell(2093, kDeskBell);
    bell.strike(0, 0.35);
    bell.render(b, rng);
    reverb(b, 0.4, 1.0, 0.15);
}

void bellToll(Buffer& b, Rng& rng) {
    Bell bell(392, kChurchBell, -0.1);
    bell.strike(0.0, 0.3);
    // The second strike adds to the ringing instead of restarting it: the 2.4 s partial is still
    // at about a third of its level.
    bell.strike(2.6, 0.3);
    bell.render(b, rng);
    reverb(b, 0.9, 3.0, 0.3);
}

void bellDesk(Buffer& b, Rng& rng) {
    // A ship's bell, struck twice twice.
    Bell bell(880, kShipBell);
    for (double at : {0.0, 0.32, 1.3, 1.62})
        bell.strike(at, 0.25);
    bell.render(b, rng);
    reverb(b, 0.6, 1.5, 0.2);
}

void bellSchool(Buffer& b, Rng& rng) {
    // An electric bell: a clapper hammering a gong some eighteen times a second.
    Bell bell(1480, kGong);
    // 44 strikes, about 56 ms apart. The jitter of at most 4 ms is far smaller than that gap, so
    // they stay in time order as Bell needs.
    for (double at = 0; at < 2.4; at += 1 / 18.0)
        bell.strike(at + rng.range(0, 0.004), rng.range(0.07, 0.1));
    bell.render(b, rng);
    reverb(b, 0.6, 1.4, 0.2);
}

void bellBoxing(Buffer& b, Rng& rng) {
    Bell bell(1175, kShipBell);
    for (double at : {0.0, 0.22, 0.44})
        bell.strike(at, 0.3);
    bell.render(b, rng);
    reverb(b, 0.8, 1.8, 0.22);
}

// ---- the bat --------------------------------------------------------------------------------------------

void batCrack(Buffer& b, Rng& rng) {
    // Here `ratio` holds hertz, not a multiple: no base pitch is applied to it below.
    const std::vector<Partial> wood{
        {620, 1, 0.05}, {1450, 0.8, 0.03}, {2800, 0.6, 0.018}, {4300, 0.4, 0.01}, {6100, 0.25, 0.007}};
    for (const Partial& p : wood) {
        const double ph = rng.uniform();
        // Eight decay times reach about 0.0003 of the start, so the cut is inaudible. The lowest
        // partial runs for 0.4 s, the highest for 56 ms.
        for (std::size_t i = 0; i < framesOf(p.decay * 8); ++i) {
            const double t = double(i) / kRate;
            b.add(i, p.amp * std::exp(-t / p.decay) * sineOfCycles((p.ratio * t + ph)) * 0.5);
        }
    }
    Svf click;
    click.set(3500, 0.8);
    Rng noise = rng.fork();
    // A 4 ms burst of high-passed noise, fading in a straight line, gives the contact its edge.
    for (std::size_t i = 0; i < framesOf(0.004); ++i)
        b.add(i, click.high(noise.bipolar()) * 0.9 * (1 - double(i) / framesOf(0.004)));
    echo(b, 0.27, 0.3, 0.3, 2500);
    stadium(b, 0.95, 2.0, 0.3);
}

} // namespace

// A row holds the key, the length in seconds and the recipe. The length must cover the last event
// and its tail. The key also seeds the random numbers, so renaming a sound changes its details.
std::vector<StockSound> effectSounds() {
    return {
        {"goal_horn", 5.0, goalHorn},
        {"air_horn", 2.2, airHorn},
        {"air_horn_2", 2.2, airHorn2},
        {"horn_blast", 2.6, hornBlast},
        {"horn_double", 1.4, hornDouble},
        {"horn_party", 1.6, hornParty},
        {"horn_fan", 4.0, hornFan},
        {"horn_truck", 3.4, hornTruck},
        {"siren", 5.8, siren},
        {"siren_short", 2.0, sirenShort},
        {"siren_wail", 7.2, sirenWail},
        {"siren_alert", 3.5, sirenAlert},
        {"buzzer_harsh", 1.9, buzzerHarsh},
        {"buzzer_end", 2.6, buzzerEnd},
        {"buzzer_game_end", 4.0, buzzerGameEnd},
        {"whistle_sharp", 1.2, whistleSharp},
        {"whistle_short", 0.9, whistleShort},
        {"whistle_long", 2.4, whistleLong},
        {"whistle_double", 1.3, whistleDouble},
        {"bell_ring", 3.0, bellRing},
        {"bell", 8.5, bellToll},
        {"bell_desk", 5.0, bellDesk},
        {"bell_school", 4.5, bellSchool},
        {"bell_boxing", 5.0, bellBoxing},
        {"sports_bat_crack", 2.0, batCrack, 0.12},
    };
}

} // namespace qv::synth
