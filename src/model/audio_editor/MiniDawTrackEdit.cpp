/*
 * Turns raw control values of a channel into values fit to store, and stored values into readouts.
 * Setters for fader, gain and pan return nothing on NaN, so the caller can keep the old value,
 * while the conversions for sound and display map NaN to silence or zero. The EQ edits change the
 * passed record in place and leave it switched on.
 */
#include "model/audio_editor/MiniDawTrackEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

// The tests run in order of precedence: a change that is not live-EQ-only is a full write whatever
// the other two flags say.
MiniDawTrackEdit::Write MiniDawTrackEdit::outcome(bool liveEQOnly, bool refreshStrip, bool commitNow) {
    if (!liveEQOnly) return Write::full;
    if (refreshStrip) return Write::stripRefresh;
    return commitNow ? Write::quietNow : Write::quietDeferred;
}

// The negated comparison also sends NaN, zero and negative volumes to -60, so log10 only sees
// positive input.
double MiniDawTrackEdit::faderLevelDB(double volume) {
    if (!(volume > 0.0001)) return -60;
    return 20 * std::log10(volume);
}

std::optional<double> MiniDawTrackEdit::faderGain(double dB) {
    if (std::isnan(dB)) return std::nullopt;
    if (dB <= silentDB) return 0.0;
    // Limiting dB before the power keeps +infinity finite: +6 dB gives about 1.995, just under the
    // fader's top of 2.
    return std::min(std::pow(10.0, std::min(dB, faderMaxDB) / 20), 2.0);
}

std::optional<double> MiniDawTrackEdit::clampChannelGain(double dB) {
    if (std::isnan(dB)) return std::nullopt;
    return std::clamp(dB, channelGainMinDB, channelGainMaxDB);
}

double MiniDawTrackEdit::channelGainLinear(double dB) {
    if (!(dB > silentDB)) return 0;
    return std::pow(10.0, std::min(dB, channelGainMaxDB) / 20);
}

std::optional<double> MiniDawTrackEdit::clampPan(double pan) {
    if (std::isnan(pan)) return std::nullopt;
    return std::clamp(pan, -1.0, 1.0);
}

std::string MiniDawTrackEdit::levelText(double dB) {
    if (!(dB > silentDB)) return "\u2212\u221e";
    char text[64];
    // The cap keeps +infinity printing as a number; NaN has already returned as silence above.
    std::snprintf(text, sizeof text, "%+.1f dB", std::min(dB, 1e6));
    return text;
}

std::array<double, MiniDawConstants::eqBandCount> MiniDawTrackEdit::eqPreset(std::string_view name) {
    using Row = std::array<double, MiniDawConstants::eqBandCount>;
    if (name == "Bass+") return Row{6, 5, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (name == "Mid+") return Row{0, 0, 0, 1, 2, 4, 5, 5, 3, 1, 0, 0, 0, 0, 0};
    if (name == "Air+") return Row{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 6, 6};
    if (name == "Voice") return Row{-3, -2, -1, 0, 2, 3, 4, 4, 3, 1, 0, -1, -1, -2, -2};
    if (name == "Punch") return Row{5, 4, 2, 1, 0, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0};
    return Row{};
}

void MiniDawTrackEdit::applyEqPreset(MiniDawEQ& eq, std::string_view name) {
    const auto row = eqPreset(name);
    eq.gainsDB.assign(row.begin(), row.end());
    eq.enabled = true;
    eq.normalize();
}

void MiniDawTrackEdit::setEqBand(MiniDawEQ& eq, int band, double gainDB) {
    eq.normalize();
    // Checked after normalising, since that may resize the list; a band outside it changes no
    // gain, yet the EQ is still switched on.
    if (band >= 0 && band < int(eq.gainsDB.size()))
        eq.gainsDB[std::size_t(band)] = MiniDawEQ::gainDB.clamp(gainDB, eq.gainsDB[std::size_t(band)]);
    eq.enabled = true;
}

double MiniDawTrackEdit::eqBandGain(const MiniDawEQ& eq, int band) {
    if (band < 0 || band >= int(eq.gainsDB.size())) return 0;
    return eq.gainsDB[std::size_t(band)];
}

std::string MiniDawTrackEdit::eqBandText(double gainDB) {
    char text[64];
    // NaN is replaced first because std::clamp would pass it through; -0.4 rounds to "-0".
    std::snprintf(text, sizeof text, "%+.0f", std::clamp(std::isnan(gainDB) ? 0.0 : gainDB, -1e6, 1e6));
    return text;
}

} // namespace qv
