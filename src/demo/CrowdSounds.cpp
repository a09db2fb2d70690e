// The crowd: roars, cheers, reactions, applause and clapping.
#include "demo/Instruments.h"
#include "demo/StockSounds.h"

namespace qv::synth {

namespace {

/// Rises over `rise`, holds, then falls to `floor` between `fallFrom` and `fallTo`.
Curve swell(double rise, double fallFrom, double fallTo, double floor = 0) {
    // The parameters are captured by value because the curve outlives this call. With floor 0.1
    // the level ends at 1 - 0.9 = 0.1 and stays there; with the default 0 it ends in silence.
    return [=](double t) { return smooth(t, 0, rise) * (1 - (1 - floor) * smooth(t, fallFrom, fallTo)); };
}

// The shared hall. It works on what the buffer already holds, so it comes last in the sounds that
// use it; a layer added later would stand dry in front of the crowd.
void arena(Buffer& b) { reverb(b, 0.92, 2.2, 0.28, 0.5, 0.025); }

// The range limits where whistles begin. Each then runs for its own length and may sound past end.
void whistles(Buffer& b, Rng& rng, double start, double end, int count, double gain) {
    for (int n = 0; n < count; ++n)
        fanWhistle(b, rng, rng.range(start, end), gain * rng.range(0.5, 1), rng.range(-0.9, 0.9));
}

// The pattern of most sounds here: a noise bed for the mass, single voices and claps on top for
// detail, then the hall over everything.
void crowdRoar(Buffer& b, Rng& rng) {
    crowdBed(b, rng, 0, 8, swell(0.7, 4.5, 7.9, 0.0), 0.5, 0.75);
    cheer(b, rng, 0.1, 5.0, 45, 0.22);
    // Curve times count from the start of the layer. As the applause starts at 1.0 s, the 4.5 in
    // its curve means 5.5 s in the buffer.
    applause(b, rng, 1.0, 7.5, 40, swell(1.5, 4.5, 7.5), 0.12);
    whistles(b, rng, 0.8, 4.0, 5, 0.06);
    arena(b);
}

void crowdCheerShort(Buffer& b, Rng& rng) {
    crowdBed(b, rng, 0, 2.5, swell(0.15, 0.9, 2.4), 0.4, 0.7);
    cheer(b, rng, 0.0, 1.4, 24, 0.25, Vowel::eh, Contour::hey);
    applause(b, rng, 0.2, 2.3, 25, swell(0.3, 1.0, 2.2), 0.1);
    arena(b);
}

void crowdOh(Buffer& b, Rng& rng) {
    // Everybody at once: "oh!" falling away in disappointment or surprise.
    crowdBed(b, rng, 0, 3, swell(0.12, 0.6, 2.8), 0.35, 0.3);
    // The window of 0.5 s is shorter than half of most shouts, so those of 1 s or longer begin
    // exactly at 0 and the latest at 0.2 s. That makes the crowd answer as one.
    cheer(b, rng, 0.0, 0.5, 40, 0.25, Vowel::oh, Contour::oh, 0.95);
    arena(b);
}

void crowdBigRoar(Buffer& b, Rng& rng) {
    crowdBed(b, rng, 0, 10, swell(1.0, 6.0, 9.9, 0.0), 0.55, 0.8);
    cheer(b, rng, 0.2, 6.5, 70, 0.2);
    applause(b, rng, 1.0, 9.5, 60, swell(1.5, 6.0, 9.5), 0.12);
    whistles(b, rng, 0.5, 6.0, 8, 0.06);
    arena(b);
}

void crowdCheerWave(Buffer& b, Rng& rng) {
    // The wave rolls round the stands from left to right and back a little.
    const Curve pan = [](double t) {
        // Goes from hard left at 0.5 s to hard right at 5 s, then back to 0.7 by 6.5 s.
        return std::clamp(-1.0 + 2.0 * smooth(t, 0.5, 5.0) - 0.3 * smooth(t, 5.0, 6.5), -1.0, 1.0);
    };
    const Curve level = [](double t) {
        // The middle factor swells from 0.55 to 1 at 3.25 s, when the wave is near the centre, and
        // the last factor fades the sound out before 7 s.
        return smooth(t, 0, 1.0) * (0.55 + 0.45 * std::sin(std::numbers::pi * std::clamp(t / 6.5, 0.0, 1.0))) *
               (1 - smooth(t, 5.8, 6.9));
    };
    crowdBed(b, rng, 0, 7, level, 0.5, 0.75, pan);
    // Single voices read the same two curves at their own start time, so they are loudest and
    // placed where the bed is at that moment. This works because the bed starts at 0.
    for (int n = 0; n < 50; ++n) {
        const double at = rng.range(0.3, 5.8);
        shout(b, rng, at, rng.range(0.6, 1.4), rng.chance(0.3) ? rng.range(300, 460) : rng.range(150, 250),
              rng.chance(0.6) ? Contour::woo : Contour::hey, rng.chance(0.5) ? Vowel::oo : Vowel::ah, 0.22 * level(at),
              std::clamp(pan(at) + rng.range(-0.25, 0.25), -1.0, 1.0));
    }
    arena(b);
}

void crowdApplauseLong(Buffer& b, Rng& rng) {
    applause(b, rng, 0, 10, 90, swell(0.6, 7.0, 9.8), 0.14);
    crowdBed(b, rng, 0, 10, swell(0.5, 5.0, 9.5, 0.1), 0.15, 0.5);
    cheer(b, rng, 0.2, 3.0, 12, 0.12);
    arena(b);
}

void crowdHappy(Buffer& b, Rng& rng) {
    applause(b, rng, 0, 6, 60, swell(0.3, 4.0, 5.9), 0.13);
    crowdBed(b, rng, 0, 6, swell(0.3, 3.5, 5.8), 0.25, 0.8);
    cheer(b, rng, 0.0, 4.0, 25, 0.16, Vowel::eh, Contour::woo);
    whistles(b, rng, 0.3, 3.5, 6, 0.06);
    arena(b);
}

void crowdOutdoor(Buffer& b, Rng& rng) {
    // A day game from up in the stands: a steady far murmur, a shout here and there, scattered claps.
    const Curve steady = [](double t) { return smooth(t, 0, 0.8) * (1 - smooth(t, 9.0, 10)); };
    crowdBed(b, rng, 0, 10, steady, 0.25, 0.45);
    for (int n = 0; n < 10; ++n)
        shout(b, rng, rng.range(0.5, 9), rng.range(0.4, 0.9), rng.range(150, 380), Contour::hey, Vowel::eh, 0.08,
              rng.range(-0.9, 0.9));
    // A constant level of 0.15 means that 12 people at about 3 claps a second yield only some five
    // claps a second in total.
    applause(
        b, rng, 0, 10, 12, [](double) { return 0.15; }, 0.05, 3);
    // Takes a copy of the mix and silences the original, because the filtered signal is added back
    // and not written over. Without scale(0) the near, bright sound would remain underneath.
    Buffer far(b.seconds());
    far.mix(b, 0);
    b.scale(0);
    // Distance: the highs fall away, and the open air gives a long thin echo instead of a hall.
    Svf l, r;
    l.set(2500, 0.7);
    r.set(2500, 0.7);
    for (std::size_t i = 0; i < far.frames(); ++i)
        b.addStereo(i, l.low(far.left()[i]), r.low(far.right()[i]));
    // Echo and reverb follow the low-pass filters, so the reflections are made from the sound that
    // is already dulled.
    echo(b, 0.45, 0.2, 0.2, 1500);
    reverb(b, 0.8, 1.5, 0.15);
}

void crowdBooIsh(Buffer& b, Rng& rng) {
    crowdBed(b, rng, 0, 4.5, swell(0.4, 2.8, 4.4), 0.3, 0.1);
    // Long boos that all begin within 0.8 s and last up to 3.2 s, so they end by 4 s at the
    // latest. The pitches are all low, below the limit at which shout raises its resonances.
    for (int n = 0; n < 40; ++n)
        shout(b, rng, rng.range(0, 0.8), rng.range(1.8, 3.2), rng.range(105, 175), Contour::boo, Vowel::oo, 0.2,
              rng.range(-0.9, 0.9));
    arena(b);
}

void crowdReaction(Buffer& b, Rng& rng) {
    // A gasp of "oh" that turns into a cheer.
    crowdBed(
        b, rng, 0, 5,
        [](double t) {
            // Two parts added together: the gasp falls to half its level by 1.2 s and holds there,
            // and the cheer adds 0.6 from 1.4 s on, for a total of 1.1 at the peak.
            return smooth(t, 0, 0.15) * (1 - 0.5 * smooth(t, 0.5, 1.2)) +
                   0.6 * smooth(t, 1.4, 2.0) * (1 - smooth(t, 3.2, 4.9));
        },
        0.45, 0.6);
    cheer(b, rng, 0.0, 0.4, 25, 0.22, Vowel::oh, Contour::oh);
    // Starts at 1.4 s, the moment when the second part of the bed's curve begins to rise.
    cheer(b, rng, 1.4, 3.4, 30, 0.22, Vowel::ah, Contour::hey);
    applause(b, rng, 1.6, 4.8, 35, swell(0.5, 2.2, 3.2), 0.11);
    arena(b);
}

void crowdGasp(Buffer& b, Rng& rng) {
    // A sharp intake of breath across the stands, then a low "ooh".
    for (int side = 0; side < 2; ++side) {
        Svf breath;
        breath.set(1500, 1.0);
        // A separate noise for each side spreads the breath across the stands.
        Rng noise = rng.fork();
        for (std::size_t i = 0; i < framesOf(0.7); ++i) {
            const double t = double(i) / kRate;
            // The breath swells over 0.12 s and fades from 0.25 s on, just when the voices below
            // begin, so one turns into the other.
            const double v = breath.band(noise.bipolar()) * smooth(t, 0, 0.12) * (1 - smooth(t, 0.25, 0.7)) * 0.4;
            b.addStereo(i, side ? 0 : v, side ? v : 0);
        }
    }
    cheer(b, rng, 0.25, 0.6, 30, 0.14, Vowel::oo, Contour::oh);
    crowdBed(b, rng, 0.2, 2.5, swell(0.2, 0.6, 2.2), 0.2, 0.2);
    arena(b);
}

void crowdWhistleCheer(Buffer& b, Rng& rng) {
    crowdBed(b, rng, 0, 6, swell(0.4, 3.8, 5.9), 0.4, 0.75);
    cheer(b, rng, 0.0, 4.0, 30, 0.18);
    whistles(b, rng, 0.1, 4.2, 18, 0.09);
    applause(b, rng, 0.5, 5.5, 30, swell(0.5, 3.5, 5.5), 0.1);
    arena(b);
}

void applauseBig(Buffer& b, Rng& rng) {
    applause(b, rng, 0, 8, 110, swell(0.4, 5.5, 7.9), 0.13);
    crowdBed(b, rng, 0, 8, swell(0.4, 4.0, 7.5, 0.1), 0.3, 0.75);
    cheer(b, rng, 0.0, 4.5, 30, 0.15);
    whistles(b, rng, 0.3, 4.0, 6, 0.06);
    arena(b);
}

void clapCrowd(Buffer& b, Rng& rng) {
    // A section clapping together: clap, clap, clap-clap-clap.
    rhythmClap(b, rng, 0.05, 5.3, "x.x.xxx.", 0.25, 45, 0.18);
    crowdBed(b, rng, 0, 6, swell(0.5, 4.5, 5.9), 0.12, 0.5);
    // These voices come in late, as the clapping draws to its end, and lead into the fade of the
    // bed.
    cheer(b, rng, 4.4, 5.0, 10, 0.12);
    arena(b);
}

void crowdExcited(Buffer& b, Rng& rng) {
    const Curve surge = [](double t) {
        // The sine makes the level surge between 0.5 and 1 once in 2.2 s. The applause uses the
        // same curve from 0.2 s on, so its surges trail the bed slightly.
        return smooth(t, 0, 0.4) * (0.75 + 0.25 * sineOfCycles(t / 2.2)) * (1 - smooth(t, 4.5, 5.9));
    };
    crowdBed(b, rng, 0, 6, surge, 0.5, 0.85);
    cheer(b, rng, 0.0, 4.6, 55, 0.2, Vowel::eh, Contour::woo);
    applause(b, rng, 0.2, 5.8, 50, surge, 0.12, 5.5);
    whistles(b, rng, 0.2, 4.5, 8, 0.07);
    arena(b);
}

void celebration(Buffer& b, Rng& rng) {
    // The big moment: horns, the crowd erupting, a brass hit on top.
    Horn air{{440, 453}, {900, 2300, 3600}, 6000, 4.0, 2.0, 0.02, 0.06, 0.6, 0.03};
    // The same horn twice, 0.2 s apart and on opposite sides, so the blasts overlap and sound like
    // two people in the stands.
    playHorn(b, rng, air, 0.0, 0.9, 0.22, -0.5);
    playHorn(b, rng, air, 0.2, 1.1, 0.18, 0.5);
    crowdBed(b, rng, 0, 6, swell(0.3, 3.8, 5.9), 0.45, 0.8);
    cheer(b, rng, 0.0, 4.0, 45, 0.2);
    applause(b, rng, 0.3, 5.8, 50, swell(0.5, 3.5, 5.8), 0.11);
    // A first chord, followed below by one a step higher. It has died away by about 0.84 s
    // including its release, so the second enters at 0.85 s without a clash.
    for (double m : {60.0, 64.0, 67.0, 72.0})
        brassNote(b, rng, 0.05, 0.7, m, 0.1);
    for (double m : {62.0, 65.0, 69.0, 74.0})
        brassNote(b, rng, 0.85, 1.2, m, 0.1);
    // The argument order is gain before length: a quiet crash of 0.12 that lasts 2.5 s, struck
    // with the first chord.
    crash(b, rng, 0.05, 0.12, 2.5);
    arena(b);
}

} // namespace

// Lists each sound under its name with its length in seconds and the function that renders it. The
// length equals the time at which that function ends its crowd bed, for example 4.5 for
// crowd_boo_ish, so a change to one calls for a change to the other.
std::vector<StockSound> crowdSounds() {
    return {
        {"crowd_roar", 8.0, crowdRoar},
        {"crowd_cheer_short", 2.5, crowdCheerShort},
        {"crowd_oh", 3.0, crowdOh},
        {"crowd_big_roar", 10.0, crowdBigRoar},
        {"crowd_cheer_wave", 7.0, crowdCheerWave},
        {"crowd_applause_long", 10.0, crowdApplauseLong, 0.14},
        {"crowd_happy", 6.0, crowdHappy},
        {"crowd_outdoor", 10.0, crowdOutdoor, 0.1},
        {"crowd_boo_ish", 4.5, crowdBooIsh},
        {"crowd_reaction", 5.0, crowdReaction},
        {"crowd_gasp", 2.5, crowdGasp, 0.14},
        {"crowd_whistle_cheer", 6.0, crowdWhistleCheer},
        {"applause_big", 8.0, applauseBig, 0.15},
        {"clap_crowd", 6.0, clapCrowd, 0.15},
        {"crowd_excited", 6.0, crowdExcited},
        {"celebration", 6.0, celebration},
    };
}

} // namespace qv::synth
