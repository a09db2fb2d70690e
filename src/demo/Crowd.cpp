// The crowd instruments and the horn.
#include <string_view>

#include "demo/Instruments.h"

namespace qv::synth {

namespace {

// Centre frequencies in hertz of the three resonances that make a vowel. shout uses all three,
// while crowdBed blends the first two and fixes its own third.
struct Formants {
    double f1, f2, f3;
};

Formants formantsOf(Vowel v) {
    switch (v) {
    case Vowel::ah: return {780, 1180, 2500};
    case Vowel::eh: return {600, 1800, 2550};
    case Vowel::ee: return {360, 2200, 2950};
    case Vowel::oh: return {560, 880, 2450};
    case Vowel::oo: return {340, 820, 2300};
    }
    // Reached only by a value outside the listed vowels, and gives a neutral sound instead of
    // leaving the function without a result.
    return {700, 1100, 2500};
}

// Gives the pitch offset in semitones at u, the fraction of the shout that has passed. shout adds
// it to its base pitch, so the same contour fits any length.
double contourSemitones(Contour c, double u) {
    switch (c) {
    case Contour::hey: return 2.5 * smooth(u, 0, 0.18) - 4 * smooth(u, 0.65, 1);
    // Starts 6 semitones low, climbs to 3 above by just over half way, and settles back on the
    // base pitch at the end.
    case Contour::woo: return -6 + 9 * smooth(u, 0, 0.55) - 3 * smooth(u, 0.75, 1);
    case Contour::oh: return 3 - 7 * smooth(u, 0.1, 1);
    case Contour::boo: return -1.5 * smooth(u, 0.3, 1);
    case Contour::steady: return 0;
    }
    return 0;
}

/// One hand clap: a noise burst through the resonance of that person's hands.
void clapAt(Buffer& b, Rng& rng, double at, double gain, double hz, double q, double pan) {
    Svf hands;
    hands.set(hz, q);
    // The decay is drawn afresh for each clap, while pitch, resonance and place come from the
    // caller and stay with the person.
    const double tau = rng.range(0.004, 0.009);
    const std::size_t i0 = framesOf(at), n = framesOf(0.035);
    const Pan p = Pan::at(pan);
    // The clap lasts 35 ms at most, and the second condition cuts it short where the buffer ends.
    for (std::size_t k = 0; k < n && i0 + k < b.frames(); ++k) {
        const double t = double(k) / kRate;
        const double env = std::min(1.0, t / 0.0006) * std::exp(-t / tau);
        // The envelope shapes the noise before the filter, so the resonance can ring on a little
        // after the burst has died.
        const double x = rng.bipolar() * env;
        const double v = (hands.peak(x) * 1.2 + 0.25 * x) * gain;
        b.addStereo(i0 + k, v * p.l, v * p.r);
    }
}

} // namespace

void crowdBed(Buffer& b, Rng& rng, double start, double end, const Curve& level, double gain, double brightness,
              const Curve& pan) {
    const Formants dark = formantsOf(Vowel::oo), bright = formantsOf(Vowel::ah);
    // Blends from a closed "oo" at brightness 0 to an open "ah" at 1. Halfway, the first resonance
    // lies at 560 Hz.
    const double f1 = dark.f1 + (bright.f1 - dark.f1) * brightness;
    const double f2 = dark.f2 + (bright.f2 - dark.f2) * brightness;
    // Each side gets its own noise and its own movement. The same noise on both would collapse
    // into the middle instead of sounding like a wide stand.
    for (int side = 0; side < 2; ++side) {
        PinkNoise noise(rng.fork());
        Wander babble(rng.fork(), 7), move1(rng.fork(), 2.5), move2(rng.fork(), 2.0), swell(rng.fork(), 0.7);
        std::array<Svf, 3> res;
        Svf body;
        body.set(300 + 900 * brightness, 0.6);
        double lvl = 0, lean = 1;
        const std::size_t i1 = std::min(b.frames(), framesOf(end));
        for (std::size_t i = framesOf(start); i < i1; ++i) {
            // Levels and filters are refreshed once in 64 frames, counted from the start so that
            // the first frame sets them. The level curve receives time from the start of the bed,
            // not of the buffer.
            if (((i - framesOf(start)) & 63) == 0) {
                const double t = double(i) / kRate;
                lvl = level(t - start);
                lean = 1;
                // The pan curve is optional, and an empty one leaves both sides at full level.
                if (pan) {
                    const double pn = std::clamp(pan(t - start), -1.0, 1.0);
                    // Constant power: the squares of the two gains add up to 2. In the centre both
                    // are 1, and fully right gives 0 and about 1.41.
                    lean = side == 0 ? std::sqrt(std::max(0.0, 1 - pn)) : std::sqrt(std::max(0.0, 1 + pn));
                }
                res[0].set(f1 * (1 + 0.18 * move1.next()), 3);
                res[1].set(f2 * (1 + 0.12 * move2.next()), 4);
                res[2].set(2600, 4);
            }
            const double x = noise.next();
            const double v = 0.35 * body.low(x) + res[0].peak(x) + 0.7 * res[1].peak(x) + 0.3 * res[2].peak(x);
            const double am = (1 + 0.3 * babble.next()) * (1 + 0.15 * swell.next());
            const double out = v * am * lvl * lean * gain * 1.6;
            if (side == 0)
                b.addStereo(i, out, 0);
            else
                b.addStereo(i, 0, out);
        }
    }
}

// One voice: a saw with some breath passes through three vowel resonances, while pitch and level
// follow the contour.
void shout(Buffer& b, Rng& rng, double start, double length, double hz, Contour contour, Vowel vowel, double gain,
           double pan) {
    // Higher voices get all resonances raised by 15 percent, as for a smaller throat. Without it
    // they would sound like a low voice played faster.
    const double female = hz > 280 ? 1.15 : 1.0;
    const Formants f = formantsOf(vowel);
    std::array<Svf, 3> res;
    // Each shout shifts its resonances by a few percent, so a crowd made of many calls does not
    // sound like copies of one person.
    res[0].set(f.f1 * female * rng.range(0.93, 1.07), 6);
    res[1].set(f.f2 * female * rng.range(0.93, 1.07), 9);
    res[2].set(f.f3 * female * rng.range(0.95, 1.05), 12);
    Osc glottis(rng.uniform());
    OnePole tilt;
    tilt.set(900);
    // The jitter is read once in 32 frames, so its rate carries the same factor of 32. The two
    // must change together.
    Wander jitter(rng.fork(), 9 * 32);
    Rng breath = rng.fork();
    const Pan p = Pan::at(pan);
    const std::size_t i0 = framesOf(start), i1 = std::min(b.frames(), framesOf(start + length));
    const double vibRate = rng.range(4.5, 6.5);
    double pitch = hz, env = 0;
    for (std::size_t i = i0; i < i1; ++i) {
        if (((i - i0) & 31) == 0) { // pitch and level at a control rate
            const double t = double(i) / kRate - start;
            const double semis =
                contourSemitones(contour, t / length) + 0.35 * jitter.next() + 0.2 * sineOfCycles(vibRate * t);
            pitch = hz * std::exp2(semis / 12);
            // The release is at most 0.3 s and at most 40 percent of the shout: a length of 0.5 s
            // fades over 0.2 s, which leaves room for the attack.
            env = gate(t, 0, length, 0.07, std::min(0.3, length * 0.4));
        }
        // The breath joins after the tilt filter, so it keeps its highs, but it still passes
        // through the vowel resonances.
        const double src = tilt.low(glottis.saw(pitch)) * 2.5 + 0.15 * breath.bipolar();
        const double v = (res[0].peak(src) + 0.8 * res[1].peak(src) + 0.45 * res[2].peak(src)) * env * gain;
        b.addStereo(i, v * p.l, v * p.r);
    }
}

void cheer(Buffer& b, Rng& rng, double start, double end, int count, double gain, Vowel vowel, Contour contour,
           double spread) {
    static constexpr std::array<Vowel, 4> kOthers{Vowel::ah, Vowel::eh, Vowel::oh, Vowel::ee};
    for (int n = 0; n < count; ++n) {
        const double length = rng.range(0.6, 1.8);
        // Shouts may overrun end by half their length: with a window of 5 s, one of 1 s starts by
        // 4.5 s. If the window is shorter than half the length, the shout begins exactly at start.
        const double at = start + rng.uniform() * std::max(0.0, end - start - length * 0.5);
        const bool high = rng.chance(0.3);
        const double hz = high ? rng.range(300, 470) : rng.range(150, 260);
        // About two thirds take the requested vowel. The rest draw from a list that may contain it
        // too, so its real share can be somewhat higher.
        const Vowel v = rng.chance(0.65) ? vowel : kOthers[std::size_t(rng.next() % kOthers.size())];
        const Contour c = rng.chance(0.7) ? contour : (rng.chance(0.5) ? Contour::woo : Contour::hey);
        shout(b, rng, at, length, hz, c, v, gain * rng.range(0.5, 1.0), rng.range(-spread, spread));
    }
}

// Each person is a separate stream of claps with a fixed sound, place, loudness and pace; rate is
// in claps per second before the personal factor.
void applause(Buffer& b, Rng& rng, double start, double end, int people, const Curve& level, double gain, double rate) {
    for (int n = 0; n < people; ++n) {
        Rng person = rng.fork();
        const double hz = person.range(700, 2600), q = person.range(1.2, 2.6), pan = person.range(-0.95, 0.95);
        const double pace = rate * person.range(0.75, 1.3);
        const double loud = person.range(0.5, 1.0);
        // The first clap falls at random within one period, so people do not start together. The
        // level is then the chance that a clap sounds: at 0.25 a quarter of them do, which thins
        // the applause instead of turning it down.
        for (double t = start + person.uniform() / pace; t < end; t += (1 + 0.12 * person.gauss()) / pace)
            if (person.uniform() < level(t - start)) clapAt(b, person, t, gain * loud, hz, q, pan);
    }
}

// Each character of the pattern is one step, where 'x' claps and anything else rests. With
// "x.x.xxx." and a step of 0.25 s the claps fall at 0, 0.5, 1, 1.25 and 1.5 s, repeating every 2
// s. The pattern must not be empty, because its size is the divisor of the index, and step must be
// above zero for the loop to end.
void rhythmClap(Buffer& b, Rng& rng, double start, double end, const char* pattern, double step, int people,
                double gain) {
    const std::string_view p(pattern);
    for (int n = 0; n < people; ++n) {
        Rng person = rng.fork();
        const double hz = person.range(800, 2200), q = person.range(1.2, 2.2), pan = person.range(-0.9, 0.9);
        const double loud = person.range(0.6, 1.0);
        std::size_t k = 0;
        // The small timing error is added to the clap and not to t, so people stay with the beat
        // instead of drifting as in applause.
        for (double t = start; t < end; t += step, ++k)
            if (p[k % p.size()] == 'x') clapAt(b, person, t + 0.012 * person.gauss(), gain * loud, hz, q, pan);
    }
}

void fanWhistle(Buffer& b, Rng& rng, double at, double gain, double pan) {
    const bool wolf = rng.chance(0.4);
    const double base = rng.range(1700, 2300), top = base * rng.range(1.4, 1.7);
    const double length = wolf ? 0.9 : rng.range(0.6, 1.2);
    Osc tone(rng.uniform());
    Svf air;
    air.set(base * 1.3, 3);
    const Pan p = Pan::at(pan);
    for (std::size_t i = framesOf(at); i < std::min(b.frames(), framesOf(at + length)); ++i) {
        const double t = double(i) / kRate - at;
        const double u = t / length;
        double f;
        // The second branch starts anew from 0.9 of base, a jump from top at u = 0.3. The parts
        // cancel at u = 1, so the fall lands exactly on base.
        if (wolf) // up, drop, then the long fall
            f = u < 0.3 ? base + (top - base) * smooth(u, 0, 0.25)
                        : base * 0.9 + (top - base * 0.9) * smooth(u, 0.45, 0.6) - (top - base) * smooth(u, 0.65, 1);
        else
            f = base + (top - base) * smooth(u, 0, 0.3) - 0.1 * base * smooth(u, 0.8, 1);
        // The wolf whistle drops to 15 percent between its two calls, which covers the pitch jump
        // and sounds like a breath.
        const double env = gate(t, 0, length, 0.03, 0.1) * (wolf && u > 0.3 && u < 0.45 ? 0.15 : 1.0);
        const double v =
            (tone.sine(f * (1 + 0.004 * sineOfCycles(6 * t))) + 0.1 * air.band(rng.bipolar())) * env * gain;
        b.addStereo(i, v * p.l, v * p.r);
    }
}

// Sounds all notes of the horn together, each a blend of saw and pulse with its own drift, then
// shapes the sum with shared filters. The horn needs at least one frequency, since the sum is
// divided by their number.
void playHorn(Buffer& out, Rng& rng, const Horn& h, double start, double end, double gain, double pan) {
    const std::size_t i0 = framesOf(start), i1 = std::min(out.frames(), framesOf(end + 0.01));
    // These three lists run in parallel with h.hz: entry v of each belongs to the same note.
    std::vector<Osc> saws, pulses;
    std::vector<Wander> drift;
    for (std::size_t v = 0; v < h.hz.size(); ++v) {
        saws.emplace_back(rng.uniform());
        pulses.emplace_back(rng.uniform());
        drift.emplace_back(rng.fork(), 6);
    }
    std::array<Svf, 3> res;
    Svf tone;
    tone.set(h.brightness, 0.7);
    for (std::size_t k = 0; k < 3; ++k)
        res[k].set(h.formants[k], 2.5 + double(k));
    Rng noise = rng.fork();
    const Pan p = Pan::at(pan);
    for (std::size_t i = i0; i < i1; ++i) {
        // Time counts from the start of the buffer here, unlike in the other instruments, so gate
        // and smooth are given start and end themselves.
        const double t = double(i) / kRate;
        const double env = gate(t, start, end, h.attack, h.release);
        // In semitones: the horn begins flat by dip and reaches its pitch after 90 ms, as when the
        // air pressure builds up.
        const double bend = -h.dip * (1 - smooth(t, start, start + 0.09));
        double src = 0;
        for (std::size_t v = 0; v < h.hz.size(); ++v) {
            const double f = h.hz[v] * std::exp2((bend + 0.04 * drift[v].next()) / 12);
            src += (1 - h.pulseMix) * saws[v].saw(f) + h.pulseMix * pulses[v].pulse(f, 0.32);
        }
        src = tone.low(src / double(h.hz.size()) + h.breath * noise.bipolar());
        const double shaped = 0.45 * src + 0.9 * res[0].peak(src) + 0.6 * res[1].peak(src) + 0.35 * res[2].peak(src);
        // The envelope comes before the saturation, so the horn grows rougher as it swells and
        // cleaner as it dies.
        const double v = saturate(shaped * env, h.drive) * gain;
        out.addStereo(i, v * p.l, v * p.r);
    }
}

} // namespace qv::synth
