// The staggered stereo cascade against the plain recursion, section after section per sample, over every
// stretch of the stagger: cascades shorter and longer than a block, blocks shorter and longer than the
// cascade, one group of sections and several, in both vector forms.
#include "platform/audio/BiquadCascade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace qv::audio;

namespace {

struct CascadeRun {
    std::vector<BiquadCoefficients> coefficients;
    std::vector<std::array<double, 2>> left, right; // s1, s2 of each section
    std::vector<float> l, r;
};

CascadeRun makeRun(int sections, int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
    CascadeRun run;
    for (int k = 0; k < sections; ++k) {
        const auto type = k % 3 == 0 ? EQFilterType::parametric : k % 3 == 1 ? EQFilterType::lowShelf : EQFilterType::bandPass;
        run.coefficients.push_back(designBiquad(type, 48000, 20 * std::pow(1000, unit(rng)), 0.1 + 2 * unit(rng),
                                                -12 + 24 * unit(rng)));
        run.left.push_back({0.01 * unit(rng), -0.01 * unit(rng)});
        run.right.push_back({-0.01 * unit(rng), 0.01 * unit(rng)});
    }
    for (int n = 0; n < frames; ++n) {
        run.l.push_back(sample(rng));
        run.r.push_back(sample(rng));
    }
    return run;
}

// The recursion as written down, one section after the other for each sample.
void reference(CascadeRun& run, double gain = 0.5) {
    for (std::size_t n = 0; n < run.l.size(); ++n) {
        double l = run.l[n], r = run.r[n];
        for (std::size_t k = 0; k < run.coefficients.size(); ++k) {
            const auto& c = run.coefficients[k];
            for (auto [v, s] : {std::pair<double*, std::array<double, 2>*>{&l, &run.left[k]}, {&r, &run.right[k]}}) {
                const double y = c.b0 * *v + (*s)[0];
                (*s)[0] = c.b1 * *v - c.a1 * y + (*s)[1];
                (*s)[1] = c.b2 * *v - c.a2 * y;
                *v = y;
            }
        }
        run.l[n] = static_cast<float>(l * gain);
        run.r[n] = static_cast<float>(r * gain);
    }
}

void staggered(CascadeRun& run) {
    std::vector<StereoSection> sections;
    for (std::size_t k = 0; k < run.coefficients.size(); ++k)
        sections.push_back({&run.coefficients[k], run.left[k].data(), run.right[k].data()});
    // Two calls, so that the states carried from one to the next count too.
    const int frames = static_cast<int>(run.l.size()), first = frames / 3;
    runStereoCascade(sections.data(), int(sections.size()), run.l.data(), run.r.data(), first, 0.5);
    runStereoCascade(sections.data(), int(sections.size()), run.l.data() + first, run.r.data() + first, frames - first,
                     0.5);
}

TEST(BiquadCascade, StaggeredSectionsGiveWhatTheRecursionGivesWhateverTheLengths) {
    for (const bool twoLanes : {false, true}) {
        detail::useTwoLaneCascade(twoLanes);
        for (const int sections : {1, 2, 3, 7, 8, 9, 15, 16, 17, 33, 64})
            for (const int frames : {1, 2, 7, 8, 9, 15, 16, 17, 48, 255, 256, 257, 700}) {
                SCOPED_TRACE(testing::Message() << sections << " sections, " << frames << " frames"
                                                << (twoLanes ? ", two lanes" : ""));
                CascadeRun expected = makeRun(sections, frames, unsigned(sections * 1000 + frames));
                CascadeRun actual = expected;
                reference(expected);
                staggered(actual);
                for (int n = 0; n < frames; ++n) {
                    ASSERT_NEAR(actual.l[n], expected.l[n], 1e-6) << "left at " << n;
                    ASSERT_NEAR(actual.r[n], expected.r[n], 1e-6) << "right at " << n;
                }
                for (int k = 0; k < sections; ++k) {
                    ASSERT_NEAR(actual.left[k][0], expected.left[k][0], 1e-9) << "state of section " << k;
                    ASSERT_NEAR(actual.right[k][1], expected.right[k][1], 1e-9) << "state of section " << k;
                }
            }
    }
    detail::useTwoLaneCascade(false);
}

TEST(BiquadCascade, SectionsWhoseB0sMultiplyPastWhatADoubleHoldsGiveWhatTheRecursionGives) {
    // The vector form divides by the product of the sections' b0: sixty low-passes at 10 Hz (b0 about
    // 4e-7 each) take it below what a double holds, sixty narrow band-passes there (2e-5 each) near it.
    for (const EQFilterType type : {EQFilterType::lowPass, EQFilterType::bandPass}) {
        SCOPED_TRACE(type == EQFilterType::lowPass ? "low-pass" : "band-pass");
        CascadeRun expected = makeRun(60, 300, 60);
        for (auto& c : expected.coefficients)
            c = designBiquad(type, 48000, 10, 0.05, 0);
        CascadeRun actual = expected;
        reference(expected);
        staggered(actual);
        for (std::size_t n = 0; n < actual.l.size(); ++n) {
            ASSERT_TRUE(std::isfinite(actual.l[n]) && std::isfinite(actual.r[n])) << n;
            ASSERT_NEAR(actual.l[n], expected.l[n], 1e-6) << n;
            ASSERT_NEAR(actual.r[n], expected.r[n], 1e-6) << n;
        }
        for (std::size_t k = 0; k < actual.left.size(); ++k) {
            ASSERT_NEAR(actual.left[k][0], expected.left[k][0], 1e-9) << "state of section " << k;
        }
    }
}

TEST(BiquadCascade, LongNoiseThroughNarrowBandsNearTwentyHertzStaysWithinAMillionthOfTheRecursion) {
    // Where the vector form's rounding could pile up most: narrow boosts and cuts at the bottom of the
    // range (poles closest to the unit circle), and in the second cascade a low-pass at 10 Hz (the smallest
    // b0, which the vector form divides by), over seconds of noise in blocks, the states carried from block
    // to block. (Run over 60 s when the form was chosen: the same worst, one float step.)
    struct Band {
        EQFilterType type;
        double hz, octaves, dB;
    };
    const std::vector<Band> narrowLow = {
        {EQFilterType::parametric, 20, 0.05, 12},    {EQFilterType::parametric, 22, 0.05, -12},
        {EQFilterType::parametric, 25, 0.1, 9},      {EQFilterType::lowShelf, 31, 1, 6},
        {EQFilterType::bandStop, 40, 0.05, 0},       {EQFilterType::parametric, 63, 0.55, 3},
        {EQFilterType::parametric, 100, 0.55, -3},   {EQFilterType::parametric, 160, 0.55, -3},
        {EQFilterType::parametric, 400, 0.55, 3},    {EQFilterType::parametric, 1000, 0.55, -3},
        {EQFilterType::parametric, 2500, 0.55, 3},   {EQFilterType::highShelf, 6300, 1, -6},
        {EQFilterType::parametric, 10000, 0.55, 3},  {EQFilterType::highPass, 18, 1, 0},
        {EQFilterType::parametric, 16000, 0.55, -3}};
    std::vector<Band> withLowPass = narrowLow;
    withLowPass[6] = {EQFilterType::lowPass, 10, 1, 0};
    struct Case {
        const std::vector<Band>* bands;
        double gain; // brings what comes out near full scale, so that a millionth is a millionth of it
    };
    constexpr int kSeconds = 6;
    for (const Case& c : {Case{&narrowLow, 1.0}, Case{&withLowPass, 100.0}}) {
        CascadeRun run;
        for (const Band& b : *c.bands) {
            run.coefficients.push_back(designBiquad(b.type, 48000, b.hz, b.octaves, b.dB));
            run.left.push_back({0, 0});
            run.right.push_back({0, 0});
        }
        std::vector<StereoSection> sections;
        for (std::size_t k = 0; k < run.coefficients.size(); ++k)
            sections.push_back({&run.coefficients[k], run.left[k].data(), run.right[k].data()});
        CascadeRun expected = run;
        constexpr int kBlock = 256;
        constexpr int kBlocks = kSeconds * 48000 / kBlock;
        std::mt19937 rng(60);
        std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
        std::vector<float> l(kBlock), r(kBlock);
        double worst = 0, loudest = 0;
        for (int b = 0; b < kBlocks; ++b) {
            for (int n = 0; n < kBlock; ++n) {
                l[static_cast<std::size_t>(n)] = sample(rng);
                r[static_cast<std::size_t>(n)] = sample(rng);
            }
            expected.l = l;
            expected.r = r;
            reference(expected, c.gain);
            runStereoCascade(sections.data(), int(sections.size()), l.data(), r.data(), kBlock, c.gain);
            for (std::size_t n = 0; n < l.size(); ++n) {
                worst = std::max({worst, std::fabs(double(l[n]) - expected.l[n]),
                                  std::fabs(double(r[n]) - expected.r[n])});
                loudest = std::max(loudest, std::fabs(double(l[n])));
            }
        }
        EXPECT_LE(worst, 1e-6) << (c.bands == &withLowPass ? "with" : "without") << " the low-pass";
        EXPECT_GT(loudest, 0.1) << "too little came through to tell";
    }
}

} // namespace
