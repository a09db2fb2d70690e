// The real stock pack, installed once: every sound opens as audio with its exact length, is loud enough but
// never clips, starts and ends without a click, and sounds like its name in what can be measured — a
// whistle is a high steady tone, a horn a low pitched one, a siren's pitch sweeps, a bell dies away, a
// walk-on has a beat, a crowd is noise rather than one pitch.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>

#include "demo/StockSounds.h"
#include "platform/audio/AudioFile.h"
#include "store/core/MediaFiles.h"
#include "store/demo/DemoFactory.h"
#include "store/demo/StockSFX.h"
#include "support/SharedStockPack.h"
#include "support/StoreFolders.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
constexpr double kRate = 44100;

/// The pack in a folder of its own: the build's shared copy (the same recipes give the same samples), and
/// a fresh installation of its own for the test that checks what the installation made.
class RealPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        test::installSharedStockPack(folder_->path() / "support");
        QuorvalePaths::setBaseFolders(folder_->path() / "support", folder_->path() / "documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override { QuorvalePaths::setBaseFolders(folder_->path() / "support", folder_->path() / "documents"); }

    /// Installs the pack anew in `fresh`, which then holds the sounds the tests read.
    static StockSFX::Report installFresh(const test::TempFolder& fresh) {
        QuorvalePaths::setBaseFolders(fresh.path() / "support", fresh.path() / "documents");
        const auto report = StockSFX().ensureInstalled(false);
        std::printf("stock pack: %d sounds made in %.2f s\n", report.generated, report.seconds);
        return report;
    }

    /// The sound's samples, both channels mixed.
    static std::vector<float> mono(const std::string& key) {
        const auto file = StockSFX::destinationFor(key + ".wav");
        const auto audio = audio::AudioFile::openForReading(file);
        if (!audio) return {};
        const auto frames = audio->length();
        std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
        float* planes[2] = {l.data(), r.data()};
        audio->readFrames(0, planes, frames);
        for (std::size_t i = 0; i < l.size(); ++i)
            l[i] = 0.5f * (l[i] + r[i]);
        return l;
    }

    static test::TempFolder* folder_;
};

test::TempFolder* RealPack::folder_ = nullptr;

/// Power at `hz` over samples [from, to) seconds (Goertzel), normalised per sample.
double powerAt(const std::vector<float>& x, double hz, double from, double to) {
    const auto a = std::size_t(from * kRate), b = std::min(x.size(), std::size_t(to * kRate));
    const double c = 2 * std::cos(2 * M_PI * hz / kRate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / double(std::max<std::size_t>(1, b - a));
}

/// The strongest frequency between 60 Hz and 6 kHz (twenty-fourth-octave steps) over a stretch.
double dominantHz(const std::vector<float>& x, double from, double to) {
    double best = 0, bestHz = 0;
    for (double hz = 60; hz < 6000; hz *= std::exp2(1.0 / 24)) {
        const double p = powerAt(x, hz, from, to);
        if (p > best) best = p, bestHz = hz;
    }
    return bestHz;
}

/// How strongly the sound's onsets (rises of the 10 ms loudness of its slope, so that drums count more than
/// a held bass) repeat at `period` seconds: the mean
/// normalised autocorrelation of the onset strength at one to four periods, and the same between the
/// sixteenth-note grid points, where a steady beat has little.
struct Beat {
    double onGrid, offGrid;
};
Beat beatAt(const std::vector<float>& x, double period) {
    const std::size_t hop = 441; // 10 ms
    std::vector<double> level;
    for (std::size_t i = 0; i + hop <= x.size(); i += hop) {
        double sum = 0;
        for (std::size_t k = std::max<std::size_t>(i, 1); k < i + hop; ++k)
            sum += double(x[k] - x[k - 1]) * (x[k] - x[k - 1]);
        level.push_back(std::sqrt(sum / hop));
    }
    std::vector<double> onset(level.size(), 0);
    for (std::size_t i = 1; i < level.size(); ++i)
        onset[i] = std::max(0.0, level[i] - level[i - 1]);
    const double mean = std::accumulate(onset.begin(), onset.end(), 0.0) / double(onset.size());
    for (double& v : onset)
        v -= mean;
    double r0 = 0;
    for (double v : onset)
        r0 += v * v;
    auto r = [&](double lagSeconds) {
        const auto lag = std::size_t(std::lround(lagSeconds * 100));
        double sum = 0;
        for (std::size_t i = lag; i < onset.size(); ++i)
            sum += onset[i] * onset[i - lag];
        return sum / r0;
    };
    Beat b{0, 0};
    for (int k = 1; k <= 4; ++k) {
        b.onGrid += r(k * period) / 4;
        b.offGrid += (r((k - 1 + 0.37) * period) + r((k - 1 + 0.62) * period)) / 8;
    }
    return b;
}

/// How tonal a stretch is: the strongest twenty-fourth-octave band's power over the median band's, from
/// 60 Hz to 6 kHz. Pitched sounds (horns, bells, chords) stand far above noise (crowds, applause).
double tonality(const std::vector<float>& x, double from, double to) {
    std::vector<double> p;
    for (double hz = 60; hz < 6000; hz *= std::exp2(1.0 / 24))
        p.push_back(powerAt(x, hz, from, to));
    const double top = *std::max_element(p.begin(), p.end());
    std::nth_element(p.begin(), p.begin() + long(p.size() / 2), p.end());
    return top / (p[p.size() / 2] + 1e-30);
}

double rms(const std::vector<float>& x, double from, double to) {
    const auto a = std::size_t(from * kRate), b = std::min(x.size(), std::size_t(to * kRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(std::max<std::size_t>(1, b - a)));
}

TEST_F(RealPack, EverySoundIsWholeLoudEnoughAndCleanAtItsEnds) {
    test::TempFolder fresh;
    const auto report = installFresh(fresh);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(report.generated, int(synth::stockSounds().size()));
    for (const auto& sound : synth::stockSounds()) {
        const auto file = StockSFX::destinationFor(sound.key + ".wav");
        const auto audio = audio::AudioFile::openForReading(file);
        ASSERT_TRUE(audio) << sound.key;
        EXPECT_EQ(audio->length(), std::int64_t(synth::framesOf(sound.seconds))) << sound.key;
        EXPECT_EQ(audio->processingFormat().channelCount(), 2u) << sound.key;
        const auto x = mono(sound.key);
        float peak = 0;
        for (float v : x)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.2f) << sound.key;
        EXPECT_LE(peak, 0.9f) << sound.key;
        EXPECT_LT(std::abs(x.front()), 0.01f) << sound.key;
        EXPECT_LT(rms(x, sound.seconds - 0.01, sound.seconds), 0.01) << sound.key << " ends abruptly";
    }
}

TEST_F(RealPack, EachSoundIsWhatItsNameSays) {
    {
        SCOPED_TRACE("Whistles are high steady tones.");
        for (const char* key : {"whistle_sharp", "whistle_short", "whistle_long", "whistle_double"}) {
            const auto x = mono(key);
            const double hz = dominantHz(x, 0.03, 0.18);
            EXPECT_GT(hz, 2500) << key;
            EXPECT_LT(hz, 3500) << key;
        }
    }
    {
        SCOPED_TRACE("Horns and buzzers are pitched tones in their range.");
        struct Case {
            const char* key;
            double lowHz, highHz;
        };
        for (const Case& c : std::vector<Case>{{"goal_horn", 80, 600},
                                               {"air_horn", 300, 1000},
                                               {"air_horn_2", 300, 1000},
                                               {"horn_blast", 150, 800},
                                               {"horn_truck", 100, 800},
                                               {"horn_double", 250, 1000},
                                               {"horn_fan", 150, 800},
                                               {"horn_party", 500, 2000},
                                               {"buzzer_harsh", 80, 1000},
                                               {"buzzer_end", 80, 1000},
                                               {"buzzer_game_end", 80, 1000}}) {
            const auto x = mono(c.key);
            const double hz = dominantHz(x, 0.05, 0.45);
            EXPECT_GT(hz, c.lowHz) << c.key;
            EXPECT_LT(hz, c.highHz) << c.key;
            EXPECT_GT(tonality(x, 0.05, 0.45), 1000) << c.key;
        }
    }
    {
        SCOPED_TRACE("Sirens sweep their pitch.");
        for (const char* key : {"siren", "siren_short", "siren_wail", "siren_alert"}) {
            const auto x = mono(key);
            const auto& s = *synth::findStockSound(key);
            double lo = 1e9, hi = 0;
            for (double t = 0.05; t + 0.05 < s.seconds * 0.7; t += 0.05) {
                const double hz = dominantHz(x, t, t + 0.05);
                lo = std::min(lo, hz);
                hi = std::max(hi, hz);
            }
            EXPECT_GT(hi / lo, 1.6) << key;
        }
    }
    {
        SCOPED_TRACE("Bells ring and die away.");
        for (const char* key : {"bell_ring", "bell", "bell_desk", "bell_boxing", "bell_school"}) {
            const auto x = mono(key);
            const double len = synth::findStockSound(key)->seconds;
            double loudest = 0;
            for (double t = 0; t + 0.4 < len; t += 0.1)
                loudest = std::max(loudest, rms(x, t, t + 0.4));
            EXPECT_LT(rms(x, len * 0.8, len), loudest / 3) << key;
            EXPECT_GT(tonality(x, 0.05, 0.45), 1000) << key;
        }
    }
    {
        SCOPED_TRACE("Walk-ons have a beat at their tempo; crowds are noise, not one pitch.");
        int walkons = 0;
        for (const auto& sound : synth::stockSounds()) {
            if (sound.key.rfind("walkon", 0) != 0) continue;
            ++walkons;
            ASSERT_GT(sound.bpm, 0) << sound.key;
            const Beat beat = beatAt(mono(sound.key), 60 / sound.bpm);
            EXPECT_GT(beat.onGrid, 0.2) << sound.key;
            EXPECT_GT(beat.onGrid, 4 * std::max(beat.offGrid, 0.02)) << sound.key << " off grid " << beat.offGrid;
            EXPECT_GT(sound.seconds, 10) << sound.key;
        }
        EXPECT_EQ(walkons, 24);
        for (const char* key : {"crowd_roar", "crowd_big_roar", "applause_big", "crowd_applause_long", "crowd_outdoor",
                                "clap_crowd", "crowd_excited", "crowd_whistle_cheer"}) {
            const auto x = mono(key);
            EXPECT_LT(tonality(x, 1.0, 2.5), 300) << key;
        }
    }
}

TEST_F(RealPack, TheDemoShowPlaysAStockSoundOnEveryFilledPad) {
    // The pack is in place: building the demo only checks each sound's header and reads durations.
    StockSFX stock;
    DemoFactory factory(stock);
    const auto started = std::chrono::steady_clock::now();
    const ShowSet show = factory.buildDemoShow();
    std::printf("demo show built in %.3f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    int pads = 0;
    for (const auto& page : show.groups[0].pages)
        for (const auto& pad : page.buttons) {
            if (!pad.filePath) continue;
            ++pads;
            EXPECT_TRUE(isPathInside(*pad.filePath, StockSFX::folder())) << pad.title;
            EXPECT_NEAR(pad.duration, StockSFX::duration(*pad.filePath), 1e-9) << pad.title;
            EXPECT_LE(*pad.markOut, pad.duration) << pad.title;
        }
    EXPECT_EQ(pads, 19 + 13 + 14 + 14 + 18 + 24);
    EXPECT_FALSE(fs::exists(QuorvalePaths::appSupport({"DemoAudio"}) / "fallback_crowd_roar_r2.wav"));
    EXPECT_EQ(show.groups[0].pages[0].buttons[3].markOut, 8); // the slot's eight seconds of the roar
}

TEST(StockSounds, TheSameRecipeGivesTheSameSamples) {
    for (const char* key : {"air_horn", "crowd_gasp"}) {
        const auto& s = *synth::findStockSound(key);
        EXPECT_EQ(synth::renderStockSound(s), synth::renderStockSound(s)) << key;
    }
}

} // namespace
} // namespace qv
