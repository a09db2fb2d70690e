#pragma once
// Routing of a source's two channels, shared by the cue effects and the Audio Editor imaging.
#include "model/json/JsonFwd.h"

#include <string_view>

namespace qv {

enum class ChannelMode { stereo, monoSum, monoLeft, monoRight, swap };

/// The mode's display name ("Stereo", "Mono from L" …).
constexpr std::string_view title(ChannelMode mode) {
    switch (mode) {
    case ChannelMode::stereo: return "Stereo";
    case ChannelMode::monoSum: return "Mono Sum";
    case ChannelMode::monoLeft: return "Mono from L";
    case ChannelMode::monoRight: return "Mono from R";
    case ChannelMode::swap: return "Swap L/R";
    }
    return "Stereo";
}

} // namespace qv

template <> struct qv::json::EnumStrings<qv::ChannelMode> {
    static constexpr std::array<std::pair<qv::ChannelMode, std::string_view>, 5> items{{
        {qv::ChannelMode::stereo, "stereo"},
        {qv::ChannelMode::monoSum, "monoSum"},
        {qv::ChannelMode::monoLeft, "monoLeft"},
        {qv::ChannelMode::monoRight, "monoRight"},
        {qv::ChannelMode::swap, "swap"},
    }};
};
