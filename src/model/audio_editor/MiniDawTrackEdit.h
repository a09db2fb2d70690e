#pragma once
// The arithmetic of an Audio Editor channel's live changes: how a change is written (at once, a turn
// later, with a strip rebuild, with a preview restart), the fader and channel-gain laws with their
// readouts, and the EQ presets and band edits. Nothing here touches the session, the preview or the
// undo history; the editor's track updates apply these.
#include "model/audio_editor/MiniDawProcessing.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct MiniDawTrackEdit {
    MiniDawTrackEdit() = delete;

    /// How a track change reaches the session.
    enum class Write {
        quietNow,      ///< written at once; no strip rebuild, no preview restart
        quietDeferred, ///< written on the next loop turn; no strip rebuild, no preview restart
        stripRefresh,  ///< written at once and the strip rebuilt
        full,          ///< written at once and the running preview restarted (strip rebuilt when asked)
    };
    /// `commitNow` counts only for a live change that leaves the strip alone.
    static Write outcome(bool liveEQOnly, bool refreshStrip, bool commitNow);

    /// Fader and channel gain levels at or below this read "−∞" and are silence.
    static constexpr double silentDB = -59.95;
    /// A linear level at or below this counts as silence when rescaling players.
    static constexpr double silentGain = 0.00001;
    static constexpr double faderMaxDB = 6;
    static constexpr double channelGainMinDB = -60;
    static constexpr double channelGainMaxDB = 12;

    /// The fader position of a channel volume: -60 for silence, else 20·log10(volume).
    static double faderLevelDB(double volume);
    /// The channel volume a fader position sets: at most +6 dB, 0 at or below -59.95 dB; nothing for a
    /// value that is not a number (the fader is left where it is).
    static std::optional<double> faderGain(double dB);
    /// The channel gain within -60…+12 dB; nothing for a value that is not a number.
    static std::optional<double> clampChannelGain(double dB);
    /// The linear factor of a channel gain: 0 at or below -59.95 dB.
    static double channelGainLinear(double dB);
    /// The pan within -1…+1; nothing for a value that is not a number.
    static std::optional<double> clampPan(double pan);
    /// "−∞" at or below -59.95 dB, else "+1.5 dB".
    static std::string levelText(double dB);

    // ---- EQ
    static constexpr std::array<std::string_view, 6> eqPresetNames{"Flat", "Bass+", "Mid+", "Air+", "Voice", "Punch"};
    /// The gains of a preset by its exact name; any other name is flat.
    static std::array<double, MiniDawConstants::eqBandCount> eqPreset(std::string_view name);
    /// Sets the preset's gains, switches the EQ on and normalises it.
    static void applyEqPreset(MiniDawEQ& eq, std::string_view name);
    /// Normalises the EQ, sets band `band` (when it is one of the 15) to `gainDB` within ±12 dB and
    /// switches the EQ on.
    static void setEqBand(MiniDawEQ& eq, int band, double gainDB);
    /// The gain of band `band` as the strip shows it: 0 dB for a band the list does not hold.
    static double eqBandGain(const MiniDawEQ& eq, int band);
    /// A band's readout: signed, no decimals ("+3", "-0").
    static std::string eqBandText(double gainDB);
};

} // namespace qv
