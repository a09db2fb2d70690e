/*
 * Holds the rules for reading, writing and presetting the band gains, and for turning gains and
 * levels into what the widgets show. The functions that change gains first normalise the band
 * count, so a short stored list does not lose a write; reading leaves the list as it is. A preset
 * press runs through applyNamedEQ, padEQGains and applyEQ in that order.
 */
#include "editors/eq/EQBands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editors/cue/CueEditorModel.h"

namespace qv {

std::string eqBandLabel(const std::vector<std::string>& freqs, std::size_t i) {
    return i < freqs.size() ? freqs[i] : std::string("—");
}

std::vector<std::string> eqBandLabels() {
    return {CueEditorModel::freqs.begin(), CueEditorModel::freqs.end()};
}

namespace {

// The empty braces give 0 dB for every band. In the curves below, position i is the gain of band
// i.
const EQPreset kFlat{"Flat", {}};
const EQPreset kBassPlus{"Bass+", {6, 5, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const EQPreset kMidPlus{"Mid+", {0, 0, 0, 1, 2, 4, 5, 5, 3, 1, 0, 0, 0, 0, 0}};
const EQPreset kAirPlus{"Air+", {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 6, 6}};
const EQPreset kVoice{"Voice", {-3, -2, -1, 0, 2, 3, 4, 4, 3, 1, 0, -1, -1, -2, -2}};
const EQPreset kPunch{"Punch", {5, 4, 2, 1, 0, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0}};
const EQPreset kCutRumble{"Cut rumble", {-8, -6, -3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const EQPreset kBright{"Bright", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 4}};

} // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The order here is the order offered.
const std::vector<EQPreset>& eqTabPresets() {
    static const std::vector<EQPreset> presets{kFlat, kBassPlus, kMidPlus, kAirPlus, kVoice, kPunch};
    return presets;
}

const std::vector<EQPreset>& eqStudioPresets() {
    static const std::vector<EQPreset> presets{kFlat,  kBassPlus, kMidPlus,   kAirPlus,
                                               kVoice, kPunch,    kCutRumble, kBright};
    return presets;
}

double eqBandGain(const CueEffects& fx, std::size_t i) { return i < fx.eq.size() ? double(fx.eq[i].gainDB) : 0.0; }

void writeEQBand(CueEffects& fx, std::size_t i, double db) {
    fx.normalizeEQBandCount();
    // An index past the list changes no gain, yet the EQ is still switched on below.
    if (i < fx.eq.size()) fx.eq[i].gainDB = float(db);
    fx.eqEnabled = true;
}

void applyEQ(CueEffects& fx, const std::vector<float>& gains) {
    fx.normalizeEQBandCount();
    const std::size_t n = std::min(gains.size(), fx.eq.size());
    for (std::size_t i = 0; i < n; ++i)
        fx.eq[i].gainDB = gains[i];
}

std::vector<float> padEQGains(std::vector<float> gains, std::size_t bandCount) {
    // resize does both jobs: 3 gains for 5 bands gain two zeros, and 20 gains for 15 bands lose
    // the last five.
    gains.resize(bandCount, 0.0f);
    return gains;
}

void applyNamedEQ(CueEffects& fx, std::string_view name, const std::vector<EQPreset>& offered, std::size_t bandCount) {
    fx.normalizeEQBandCount();
    // Set before the lookup, so that an unknown name also leaves the EQ on.
    fx.eqEnabled = true;
    const auto preset =
        std::find_if(offered.begin(), offered.end(), [name](const EQPreset& p) { return p.name == name; });
    if (preset == offered.end()) return;
    // With a bandCount of 10, bands 0 to 9 take the curve and bands 10 to 14 keep their gains.
    applyEQ(fx, padEQGains({preset->gains.begin(), preset->gains.end()}, std::min(bandCount, kEQBands)));
    // Has to follow the general switch-on above, which would otherwise undo it.
    if (preset->name == kFlat.name) fx.eqEnabled = false;
}

std::string eqGainText(double db) {
    char buf[400]; // room for any double in %f
    // 2.6 reads "+3" and -0.3 reads "-0", as the sign survives rounding.
    std::snprintf(buf, sizeof buf, "%+.0f", db);
    return buf;
}

// Tests the gain and not the text: 0.3 is highlighted although it reads "+0".
bool eqGainHighlighted(double db) { return std::fabs(db) > 0.05; }

float rtaBarLevel(const std::vector<float>& spectrum, std::size_t i) {
    // Non-finite levels are caught first because clamp would let a NaN through to the bar's
    // height.
    if (i >= spectrum.size() || !std::isfinite(spectrum[i])) return 0;
    return std::clamp(spectrum[i], 0.0f, 1.0f);
}

// At a maximum of 72 a level of 0.5 gives 36, while 0.01 gives 0.72 and is raised to 2.
double rtaBarHeight(double maxHeight, float level) { return std::max(maxHeight * double(level), 2.0); }

} // namespace qv
