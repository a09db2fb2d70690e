#pragma once
// What the EQ tab and the EQ studio share of a pad's 15-band graphic EQ: the band labels, the preset
// curves, the band write rules and the readout texts. Plain functions over CueEffects, no widgets.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/CueEffects.h"

namespace qv {

inline constexpr std::size_t kEQBands = CueEffects::kBandCount;

/// The label of band i, or "—" when `freqs` has no entry i.
std::string eqBandLabel(const std::vector<std::string>& freqs, std::size_t i);
/// The sheet's fifteen band labels (CueEditorModel::freqs) as a list: what an opener hands the studio.
std::vector<std::string> eqBandLabels();

/// A one-click curve: one gain per band, in dB. "Flat" also switches the EQ off.
struct EQPreset {
    std::string_view name;
    std::array<float, kEQBands> gains;
};

/// The EQ tab's presets: Flat, Bass+, Mid+, Air+, Voice, Punch.
const std::vector<EQPreset>& eqTabPresets();
/// The studio's: the tab's, then Cut rumble and Bright.
const std::vector<EQPreset>& eqStudioPresets();

/// The gain band i reads, in dB: 0 for a band the stored list lacks.
double eqBandGain(const CueEffects& fx, std::size_t i);
/// A fader of band i set to `db`: the list is brought to 15 bands first, the gain is narrowed to single
/// precision, and touching a band switches the EQ on.
void writeEQBand(CueEffects& fx, std::size_t i, double db);
/// Writes the first min(gains, 15) gains over a list brought to 15 bands; later bands keep theirs and
/// the EQ switch is left alone.
void applyEQ(CueEffects& fx, const std::vector<float>& gains);
/// `gains` padded with zeros and cut to exactly `bandCount` entries.
std::vector<float> padEQGains(std::vector<float> gains, std::size_t bandCount);
/// A preset press, by exact name among `offered`: the list is brought to 15 bands and the EQ switched on;
/// "Flat" zeroes the first `bandCount` bands and switches the EQ off; a curve replaces the first
/// `bandCount` gains (never adds to them); a name not offered only leaves the EQ on. It does not push.
void applyNamedEQ(CueEffects& fx, std::string_view name, const std::vector<EQPreset>& offered,
                  std::size_t bandCount = kEQBands);

/// The band readout: whole decibels with a sign ("+0", "-12").
std::string eqGainText(double db);
/// The readout takes the highlight colour above 0.05 dB either way.
bool eqGainHighlighted(double db);

/// The analyser level bar i shows: the published level, 0 where the list is shorter, held to 0…1.
float rtaBarLevel(const std::vector<float>& spectrum, std::size_t i);
/// A bar's height: a 2-point stub at least, so a silent band still shows.
double rtaBarHeight(double maxHeight, float level);

} // namespace qv
