// The band: organ, drums, basses, brass, guitar, keys, pads and leads.
#include <string_view>

#include "demo/Instruments.h"

namespace qv::synth {

namespace {

/// A sine by recursion (two multiplies a sample) for the many fixed partials of organ and keys.
struct SineRecursion {
    // The oscillator is only two neighbouring samples, s now and sp one step back, plus the factor
    // c. Frequency is baked into c and amplitude into the pair, so neither can be altered by
    // setting a single field midway.
    double s, sp, c;
    // Seeds the recursion sin(w(n+1)) = 2 cos(w) sin(wn) - sin(w(n-1)). It needs two true samples
    // of the same sine one step apart, or the output would have the wrong phase and amplitude.
    SineRecursion(double hz, double phase) {
        const double w = kTwoPi * hz / kRate;
        s = sineOfCycles(phase);
        // sineOfCycles takes cycles while w is in radians per sample, so w is divided by kTwoPi to
        // step back exactly one sample.
        sp = sineOfCycles(phase - w / kTwoPi);
        c = 2 * std::cos(w);
    }
    // Returns the sample held before the step, so the first call gives the sine at the phase
    // passed to the constructor. It must be called once per output sample, since skipped calls
    // would delay the wave.
    double next() {
        const double v = s;
        const double n = c * s - sp;
        sp = s;
        s = n;
        return v;
    }
};

// Cuts a note off at the end of the buffer. A note that starts beyond it gets a start index no
// lower than this limit, so its loop does not run at all.
std::size_t endFrame(const Buffer& b, double t) { return std::min(b.frames(), framesOf(t)); }

} // namespace

// Builds the note from fixed sines, one for each drawbar that is pulled out, and adds a decaying
// percussion tone and a short noise click at the key press.
void organNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, const Drawbars& bars) {
    // Frequency of each drawbar relative to the played note, in the order of bars: 0.5 is an
    // octave below, 1.5 a fifth above, 8 three octaves above.
    static constexpr std::array<double, 9> kRatios{0.5, 1.5, 1, 2, 3, 4, 5, 6, 8};
    const double f0 = noteHz(midi);
    std::vector<SineRecursion> partials;
    std::vector<double> amps;
    for (std::size_t k = 0; k < 9; ++k) {
        // Closed bars cost nothing, and partials near half the sample rate are dropped because
        // they would alias. A random number is drawn only for the partials kept, so the drawbars
        // and the pitch affect what later users of rng receive.
        if (bars[k] <= 0 || f0 * kRatios[k] > kRate * 0.45) continue;
        partials.emplace_back(f0 * kRatios[k], rng.uniform());
        // A bar at 8 gives 10^0 / 4 = 0.25. Each push here pairs with the one into partials, which
        // lets the sample loop use one index for both lists.
        amps.push_back(std::pow(10.0, (bars[k] - 8) * 3 / 20) / 4);
    }
    SineRecursion perc(f0 * 3, rng.uniform());
    Svf click;
    click.set(2500, 1);
    // The 0.03 s added here is the release time handed to gate below, so the key-off fade comes
    // after the nominal length and does not shorten the note.
    const std::size_t i0 = framesOf(at), i1 = endFrame(b, at + length + 0.03);
    for (std::size_t i = i0; i < i1; ++i) {
        const double t = double(i) / kRate - at;
        double v = 0;
        for (std::size_t k = 0; k < partials.size(); ++k)
            v += amps[k] * partials[k].next();
        v += 0.25 * perc.next() * std::exp(-t / 0.18);
        // Noise is drawn only during the first 4 ms, while the factor 1 - t / 0.004 runs from 1 to
        // 0 so that the click ends without a step.
        if (t < 0.004) v += 0.3 * click.band(rng.bipolar()) * (1 - t / 0.004);
        b.add(i, v * gate(t, 0, length + 0.03, 0.004, 0.03) * gain);
    }
}

void leslie(Buffer& b, double hz, double depth) {
    // Amplitude and a short modulated delay, a quarter turn apart on the two sides.
    const std::size_t n = b.frames();
    // The delay reads behind the write position, so it needs untouched copies. Reading from the
    // buffer itself would pick up samples that are already modulated.
    std::vector<float> dryL(b.left(), b.left() + n), dryR(b.right(), b.right() + n);
    // Both values are in frames. The delay moves between 0.8 and 1.6 ms, and because swing is
    // smaller than base it never reaches into the future.
    const double base = 0.0012 * kRate, swing = 0.0004 * kRate;
    for (std::size_t i = 0; i < n; ++i) {
        const double ph = kTwoPi * hz * double(i) / kRate;
        for (int side = 0; side < 2; ++side) {
            const double rot = std::sin(ph + side * std::numbers::pi / 2);
            const double d = base + swing * rot;
            const double pos = double(i) - d;
            double v = 0;
            // During the first moments the delayed position lies before the buffer starts, and the
            // output there is silence.
            if (pos >= 0) {
                const auto k = std::size_t(pos);
                const double frac = pos - double(k);
                const std::vector<float>& dry = side ? dryR : dryL;
                // Linear interpolation between two frames: position 100.25 takes 0.75 of frame 100
                // and 0.25 of frame 101. Without it the slowly moving delay would jump in whole
                // frames and crackle.
                v = dry[k] * (1 - frac) + (k + 1 < n ? dry[k + 1] : 0.f) * frac;
            }
            (side ? b.right() : b.left())[i] = float(v * (1 - depth * 0.5 + depth * 0.5 * rot));
        }
    }
}

// A sine whose pitch drops quickly. The loop ends after five time constants, when the envelope is
// down to about 0.7 percent.
void kick(Buffer& b, double at, double gain, double tune, double decay) {
    double phase = 0;
    for (std::size_t i = framesOf(at); i < endFrame(b, at + decay * 5); ++i) {
        const double t = double(i) / kRate - at;
        const double f = (48 + 120 * std::exp(-t / 0.03)) * tune;
        // With a tune of 1 the pitch falls from 168 to 48 Hz. Phase is summed step by step because
        // computing it as f * t would bend the pitch wrongly while f changes.
        phase += f / kRate;
        double v = sineOfCycles(phase) * std::exp(-t / decay);
        if (t < 0.002) v += 0.4 * (1 - t / 0.002);
        // The envelope is already in v when it reaches the saturation, so the loud start is driven
        // harder than the tail.
        b.add(i, saturate(v * 1.3, 1.5) * gain);
    }
}

// Two short sines give the drum's body and filtered noise gives the wires. The noise decays more
// slowly, with 0.1 s against 0.06 s, so it is what remains at the end.
void snare(Buffer& b, Rng& rng, double at, double gain, double tone) {
    const Pan pp = Pan::at(0.05);
    Svf wires;
    OnePole air;
    wires.set(3500, 0.7);
    air.set(9000); // the wires' hiss, not a hiss up to the top of hearing
    double ph1 = 0, ph2 = 0;
    for (std::size_t i = framesOf(at); i < endFrame(b, at + 0.4); ++i) {
        const double t = double(i) / kRate - at;
        ph1 += tone / kRate;
        // The second mode sits at 1.63 times the first, which is no whole multiple, so the body
        // sounds like a skin and not like a note with harmonics.
        ph2 += tone * 1.63 / kRate;
        const double body = (sineOfCycles(ph1) + 0.5 * sineOfCycles(ph2)) * std::exp(-t / 0.06);
        const double noise = air.low(wires.high(rng.bipolar())) * std::exp(-t / 0.1);
        // The noise would start at full strength, so a ramp of 0.8 ms takes the step out of the
        // first samples.
        b.add(i, (0.5 * body + 0.8 * noise) * gain * std::min(1.0, t / 0.0008), pp);
    }
}

void handClap(Buffer& b, Rng& rng, double at, double gain, double pan) {
    const Pan pp = Pan::at(pan);
    Svf band;
    band.set(1200, 1.4);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + 0.25); ++i) {
        const double t = double(i) / kRate - at;
        // The comparison counts as 0 or 1 and holds the tail back until 21 ms. Without it the
        // exponential would be above 1 before that time and drown the bursts.
        double env = std::exp(-(t - 0.021) / 0.08) * (t >= 0.021);
        // Two bursts of 10 ms, at 0 and 10 ms, come before the tail and make one clap sound like
        // several hands. From 20 to 21 ms the envelope is zero.
        for (double burst : {0.0, 0.01})
            env += (t >= burst && t < burst + 0.01) ? std::exp(-(t - burst) / 0.003) : 0;
        b.add(i, band.peak(rng.bipolar()) * env * gain * 1.5, pp);
    }
}

namespace {
/// The metallic square cluster of analogue cymbals.
double metal(std::array<Osc, 6>& o, double scale) {
    // These values go to pulse as hertz, before scale is applied: 800.0 is an 800 Hz pulse for the
    // hat and 1680 Hz for the crash, which passes 2.1. They are not multiples of one another,
    // which gives the clangour.
    static constexpr std::array<double, 6> kHz{205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double v = 0;
    for (std::size_t k = 0; k < 6; ++k)
        v += o[k].pulse(kHz[k] * scale);
    return v / 6;
}
} // namespace

void hat(Buffer& b, Rng& rng, double at, double gain, bool open, double pan) {
    const Pan pp = Pan::at(pan);
    // The oscillators live outside the loop because metal advances their phases on each call.
    // Making them anew for each sample would stop them from oscillating.
    std::array<Osc, 6> o{};
    Svf hp;
    hp.set(7500, 0.9);
    // The decay also sets the length, since the loop runs for five time constants: 1.1 s when open
    // and 0.175 s when closed.
    const double decay = open ? 0.22 : 0.035;
    for (std::size_t i = framesOf(at); i < endFrame(b, at + decay * 5); ++i) {
        const double t = double(i) / kRate - at;
        const double v = hp.high(0.6 * metal(o, 1.0) + 0.5 * rng.bipolar());
        b.add(i, v * std::exp(-t / decay) * gain * std::min(1.0, t / 0.0005), pp);
    }
}

void crash(Buffer& b, Rng& rng, double at, double gain, double length, double pan) {
    const Pan pp = Pan::at(pan);
    std::array<Osc, 6> o{};
    Svf hp, sizzle;
    hp.set(3500, 0.7);
    sizzle.set(9000, 0.8);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length); ++i) {
        const double t = double(i) / kRate - at;
        const double x = 0.5 * metal(o, 2.1) + rng.bipolar();
        const double v = hp.high(x) + 0.4 * sizzle.band(x);
        // The exponential still stands at about 0.036 at the end of length, whatever the length
        // is, so gate fades the last 0.2 s. Its attack is 0 because the 2 ms ramp already does
        // that work.
        const double env = std::exp(-t / (length * 0.3)) * std::min(1.0, t / 0.002) * gate(t, 0, length, 0, 0.2);
        b.add(i, v * env * gain * 0.7, pp);
    }
}

void tom(Buffer& b, Rng& rng, double at, double gain, double hz, double pan) {
    const Pan pp = Pan::at(pan);
    double phase = 0;
    Svf skin;
    skin.set(hz * 4, 1);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + 0.6); ++i) {
        const double t = double(i) / kRate - at;
        // The pitch starts at one and a half times hz and settles to hz with a time constant of 40
        // ms, like a skin relaxing after the stroke.
        phase += hz * (1 + 0.5 * std::exp(-t / 0.04)) / kRate;
        const double v =
            sineOfCycles(phase) * std::exp(-t / 0.18) + 0.3 * skin.band(rng.bipolar()) * std::exp(-t / 0.02);
        b.add(i, v * gain, pp);
    }
}

void sub808(Buffer& b, double at, double length, double midi, double gain, double fromMidi) {
    double phase = 0;
    // A fromMidi of 0 or less means no slide: from equals to, and the pitch formula below becomes
    // constant.
    const double to = noteHz(midi), from = fromMidi > 0 ? noteHz(fromMidi) : to;
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length); ++i) {
        const double t = double(i) / kRate - at;
        // The slide is exponential in hertz. Coming from one octave up, f starts at 2 times the
        // target and is at about 1.37 times after 60 ms.
        const double f = to + (from - to) * std::exp(-t / 0.06);
        phase += f / kRate;
        const double env = gate(t, 0, length, 0.002, 0.04) * (0.6 + 0.4 * std::exp(-t / 0.25));
        // The saturation comes before the envelope here, unlike in kick, so the added harmonics
        // stay the same while the note gets quieter.
        b.add(i, saturate(sineOfCycles(phase) * 1.4, 2.0) * env * gain);
    }
}

void boom(Buffer& b, Rng& rng, double at, double gain) {
    double phase = 0;
    Svf thud;
    thud.set(700, 0.7);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + 2.0); ++i) {
        const double t = double(i) / kRate - at;
        // The pitch sinks from 82 to 32 Hz, slowly enough to be heard as a fall, while the noise
        // thud is mostly gone after a few tenths of a second.
        phase += (32 + 50 * std::exp(-t / 0.15)) / kRate;
        const double v = sineOfCycles(phase) * std::exp(-t / 0.6) + 0.6 * thud.low(rng.bipolar()) * std::exp(-t / 0.12);
        b.add(i, saturate(v, 1.5) * gain * std::min(1.0, t / 0.001));
    }
}

void riser(Buffer& b, Rng& rng, double start, double end, double gain) {
    Svf sweep;
    Pan pp;
    for (std::size_t i = framesOf(start); i < endFrame(b, end); ++i) {
        // Progress through the sweep from 0 to 1. An end equal to start gives an empty loop, so
        // the division by zero is never evaluated.
        const double u = (double(i) / kRate - start) / (end - start);
        // Filter and pan are refreshed once in 32 frames. Both change slowly, and computing them
        // for each sample would cost far more than it adds.
        if ((i & 31) == 0) {
            // The sweep is even in pitch, not in hertz: 300 Hz at the start, about 1640 Hz halfway
            // and 9000 Hz at the end.
            sweep.set(300 * std::pow(30.0, u), 2.5);
            pp = Pan::at(std::sin(u * 9) * 0.5);
        }
        // The squared progress keeps the noise low for long: halfway through, it has just a
        // quarter of its final level.
        b.add(i, sweep.band(rng.bipolar()) * u * u * gain * 2, pp);
    }
}

void bassNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, BassTone tone) {
    const double f = noteHz(midi);
    // The two main oscillators start at random phases so that repeated notes differ. The low sine
    // starts at phase 0, so the fundamental begins the same way each time.
    Osc a(rng.uniform()), c(rng.uniform()), s(0);
    Svf filter;
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length + 0.02); ++i) {
        const double t = double(i) / kRate - at;
        const double env = gate(t, 0, length + 0.02, 0.003, 0.02);
        double v = 0;
        // Each tone uses its own choice of oscillators, and the ones it leaves out stand still.
        // The tone is fixed for the whole call, so this causes no jumps.
        switch (tone) {
        case BassTone::synth:
            if ((i & 15) == 0) filter.set(180 + 2200 * std::exp(-t / 0.1), 2.2);
            // The second saw is about 10 cents sharp, which beats slowly against the first. The
            // sine is added after the filter and keeps the bottom steady while the cutoff falls.
            v = filter.low(0.5 * a.saw(f) + 0.5 * c.saw(f * 1.006)) + 0.6 * s.sine(f);
            break;
        case BassTone::finger:
            if ((i & 15) == 0) filter.set(500 + 900 * std::exp(-t / 0.08), 1.0);
            v = filter.low(0.7 * a.triangle(f) + 0.4 * c.saw(f)) * (0.55 + 0.45 * std::exp(-t / 0.4)) + 0.3 * s.sine(f);
            break;
        // The only tone that bypasses the filter, which is why it has no cutoff update.
        case BassTone::sub: v = s.sine(f) + 0.12 * a.triangle(2 * f); break;
        case BassTone::slap:
            // The cutoff falls from 4900 to 400 Hz with a time constant of 50 ms, the fastest and
            // widest sweep of the three filtered tones.
            if ((i & 15) == 0) filter.set(400 + 4500 * std::exp(-t / 0.05), 1.6);
            v = filter.low(0.6 * a.saw(f) + 0.4 * c.pulse(f, 0.3)) * (0.5 + 0.5 * std::exp(-t / 0.25)) +
                0.4 * s.sine(f);
            break;
        }
        b.add(i, saturate(v, 1.3) * env * gain);
    }
}

// Three players share each note. Each has its own detuning of up to 7 cents, a start up to 12 ms
// late, and its own place in the stereo field.
void brassNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, double pan) {
    for (int player = 0; player < 3; ++player) {
        const double f = noteHz(midi) * std::exp2(rng.range(-0.07, 0.07) / 12);
        const double start = at + rng.range(0, 0.012);
        Osc o(rng.uniform());
        Svf lip;
        // next() is called once in 16 frames below, so the rate is multiplied by 16 to keep the
        // wobble at the intended speed. Change it together with the control interval.
        Wander wobble(rng.fork(), 5 * 16);
        // Players sit 0.3 apart and are held inside the stereo field: a pan of 0.8 puts them at
        // 0.5, 0.8 and 1.0.
        const double pp = std::clamp(pan + (player - 1) * 0.3, -1.0, 1.0);
        const Pan p = Pan::at(pp);
        double pitch = f, env = 0;
        const std::size_t i0 = framesOf(start);
        for (std::size_t i = i0; i < endFrame(b, start + length + 0.08); ++i) {
            // Counting from i0 makes the first frame of the note an update. Otherwise env would
            // stay at its starting 0 for up to 15 frames and then jump.
            if (((i - i0) & 15) == 0) { // the lips' pitch, brightness and level at a control rate
                const double t = double(i) / kRate - start;
                lip.set(500 + 2800 * smooth(t, 0, 0.06) * (1 - 0.3 * smooth(t, 0.06, 0.3)), 1.1);
                // In semitones: the note enters 0.8 flat and slides up to pitch within 50 ms.
                const double scoop = -0.8 * (1 - smooth(t, 0, 0.05));
                pitch = f * std::exp2((scoop + 0.05 * wobble.next()) / 12);
                env = gate(t, 0, length + 0.08, 0.025, 0.08);
            }
            const double v = lip.low(o.saw(pitch));
            // Dividing by 3 keeps the section as loud as one player at this gain.
            const double out = saturate(v * 1.5, 1.4) * env * gain / 3;
            b.addStereo(i, out * p.l, out * p.r);
        }
    }
}

void powerChord(Buffer& b, Rng& rng, double at, double length, double rootMidi, double gain, bool mute) {
    std::array<Osc, 6> o{};
    for (auto& osc : o)
        osc = Osc(rng.uniform());
    static constexpr std::array<double, 3> kIntervals{0, 7, 12};
    Svf cab1, cab2, mid, pick;
    cab1.set(mute ? 1600 : 4200, 0.8);
    cab2.set(mute ? 1800 : 4800, 0.7);
    mid.set(1500, 1.2);
    pick.set(3000, 1);
    // Two oscillators for each interval: k / 2 picks the interval and k % 2 the detuning. A root
    // of 40 gives notes 40, 40, 47, 47, 52 and 52.
    std::array<double, 6> hz{};
    for (std::size_t k = 0; k < 6; ++k)
        hz[k] = noteHz(rootMidi + kIntervals[k / 2]) * (k % 2 ? 1.004 : 0.997);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length + 0.05); ++i) {
        const double t = double(i) / kRate - at;
        double src = 0;
        for (std::size_t k = 0; k < 6; ++k)
            src += o[k].saw(hz[k]);
        src = src / 6 + (t < 0.01 ? 0.5 * pick.band(rng.bipolar()) * (1 - t / 0.01) : 0);
        // A muted chord dies away with a time constant of 90 ms. An open one only sinks from 1 to
        // 0.7 and then holds until the release.
        const double env =
            gate(t, 0, length + 0.05, 0.003, 0.05) * (mute ? std::exp(-t / 0.09) : 0.7 + 0.3 * std::exp(-t / 0.3));
        // The envelope acts before the distortion, so a fading chord becomes cleaner as well as
        // quieter. There is no further envelope after this point.
        const double dist = saturate(src * env * 8, 1);
        // The two low-pass filters in series cut the harsh top of the distortion, and the separate
        // mid peak brings back some bite.
        const double v = cab2.low(cab1.low(dist)) + 0.4 * mid.peak(dist);
        b.add(i, v * gain * 0.6);
    }
}

void keysNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, double pan) {
    const Pan pp = Pan::at(pan);
    const double f = noteHz(midi);
    // Carrier and modulator advance at the same rate, so the spectrum stays harmonic. Only the
    // carrier's starting phase is random.
    double pc = rng.uniform(), pm = 0;
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length + 0.1); ++i) {
        const double t = double(i) / kRate - at;
        pm += f / kRate;
        pc += f / kRate;
        const double index = 1.8 * std::exp(-t / 0.25) + 0.3;
        // The index is a phase shift in cycles, falling from 2.1 to 0.3, so the note starts bright
        // and mellows. The brief second sine lies two octaves above the note.
        const double v = sineOfCycles(pc + index * sineOfCycles(pm)) + 0.2 * sineOfCycles(4 * pm) * std::exp(-t / 0.05);
        const double env =
            gate(t, 0, length + 0.1, 0.002, 0.1) * std::exp(-t / 1.2) * (1 + 0.15 * sineOfCycles(4.5 * t));
        b.add(i, v * env * gain, pp);
    }
}

void clavNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, double pan) {
    const Pan pp = Pan::at(pan);
    const double f = noteHz(midi);
    Osc o(rng.uniform());
    Svf body, low;
    // Despite its name this filter is used through its high output: it removes what lies below
    // about 180 Hz and leaves the thin, plucked character.
    low.set(180, 0.7);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length + 0.02); ++i) {
        const double t = double(i) / kRate - at;
        if ((i & 15) == 0) body.set(900 + 2600 * std::exp(-t / 0.06), 2.0);
        const double x = o.pulse(f, 0.25);
        const double v = low.high(body.band(x) * 1.5 + 0.3 * x);
        b.add(i, v * gate(t, 0, length + 0.02, 0.001, 0.02) * std::exp(-t / 0.3) * gain, pp);
    }
}

void padChord(Buffer& b, Rng& rng, double at, double length, const std::vector<double>& midis, double gain) {
    // Each note gets two saws, 9 cents below and above pitch, placed left and right. An empty list
    // produces nothing, so the division by its size is never reached.
    for (double m : midis)
        for (int k = 0; k < 2; ++k) {
            Osc o(rng.uniform());
            Svf soft;
            soft.set(1400, 0.6);
            const double f = noteHz(m) * std::exp2((k ? 0.09 : -0.09) / 12);
            const Pan p = Pan::at(k ? 0.5 : -0.5);
            // The extra 0.6 s is the release, so chords played back to back overlap and blend into
            // each other.
            for (std::size_t i = framesOf(at); i < endFrame(b, at + length + 0.6); ++i) {
                const double t = double(i) / kRate - at;
                const double v = soft.low(o.saw(f)) * gate(t, 0, length + 0.6, 0.35, 0.6) * gain / double(midis.size());
                b.addStereo(i, v * p.l, v * p.r);
            }
        }
}

void leadNote(Buffer& b, Rng& rng, double at, double length, double midi, double gain, LeadTone tone, double pan) {
    const double f = noteHz(midi);
    Osc a(rng.uniform()), c(rng.uniform());
    Svf filter;
    filter.set(tone == LeadTone::square ? 2400 : 3800, 0.9);
    // Breath noise has its own generator, taken for each tone although only the whistle draws from
    // it. The choice of tone therefore does not alter how rng is used here.
    Rng breath = rng.fork();
    const Pan p = Pan::at(pan);
    for (std::size_t i = framesOf(at); i < endFrame(b, at + length + 0.05); ++i) {
        const double t = double(i) / kRate - at;
        // Vibrato grows from nothing at 0.15 s to a quarter of a semitone at 0.4 s, so short notes
        // stay straight and held ones begin to sing.
        const double vib = std::exp2(0.25 * smooth(t, 0.15, 0.4) * sineOfCycles(5.5 * t) / 12);
        double v = 0;
        switch (tone) {
        case LeadTone::saw: v = filter.low(0.5 * a.saw(f * vib) + 0.5 * c.saw(f * vib * 1.003)); break;
        case LeadTone::square: v = filter.low(a.pulse(f * vib, 0.5)) * (0.6 + 0.4 * std::exp(-t / 0.2)); break;
        case LeadTone::whistle: v = a.sine(f * vib) + 0.08 * breath.bipolar(); break;
        }
        const double out = v * gate(t, 0, length + 0.05, 0.006, 0.05) * gain;
        b.addStereo(i, out * p.l, out * p.r);
    }
}

} // namespace qv::synth
