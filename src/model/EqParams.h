#pragma once
// The 15-band graphic EQ of pads and Audio Editor channels: the band layout, the limits of a band's gain,
// the switch's defaults, and the band gains with their switch as an editor channel holds them
// (MiniDawEQ). A pad keeps its bands as EQBand values in its cue effects, on the same layout.
#include "model/ParamRange.h"

#include <array>
#include <string_view>
#include <vector>

namespace qv {

struct EqParams {
    static constexpr int bandCount = 15;
    /// Centre frequency of each band, lowest first.
    static constexpr std::array<double, bandCount> bandFreqHz{31,   63,   100,  160,  250,   400,   630,  1000,
                                                              1600, 2500, 4000, 6300, 10000, 12500, 16000};
    /// The channel strip's label of each band.
    static constexpr std::array<std::string_view, bandCount> bandLabels{
        "31", "63", "100", "160", "250", "400", "630", "1k", "1.6k", "2.5k", "4k", "6.3k", "10k", "12.5k", "16k"};

    /// A band's gain as an editor channel holds it, in dB.
    static constexpr ParamRange gainDB{-12, 12};
    /// A band's gain as the EQ unit applies it, in dB (a pad's bands are stored as set and limited only
    /// when applied).
    static constexpr ParamRange unitGainDB{-24, 24};

    /// A pad's EQ starts switched off, an editor channel's on.
    static constexpr bool cueEnabledByDefault = false;
    static constexpr bool editorEnabledByDefault = true;

    std::vector<double> gainsDB = std::vector<double>(bandCount, 0.0);
    bool enabled = editorEnabledByDefault;

    /// Exactly `bandCount` bands (0 dB appended, extra bands dropped), each within `gainDB`; a band that
    /// is not a number is flat.
    EqParams clamped() const;

    friend bool operator==(const EqParams&, const EqParams&) = default;
};

} // namespace qv
