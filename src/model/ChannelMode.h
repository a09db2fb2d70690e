#pragma once
// Routing of a source's two channels, shared by the cue effects and the Audio Editor imaging.
#include "model/json/JsonFwd.h"

namespace qv {

enum class ChannelMode { stereo, monoSum, monoLeft, monoRight, swap };

} // namespace qv

template <>
struct qv::json::EnumStrings<qv::ChannelMode> {
    static constexpr std::array<std::pair<qv::ChannelMode, std::string_view>, 5> items{{
        {qv::ChannelMode::stereo, "stereo"},
        {qv::ChannelMode::monoSum, "monoSum"},
        {qv::ChannelMode::monoLeft, "monoLeft"},
        {qv::ChannelMode::monoRight, "monoRight"},
        {qv::ChannelMode::swap, "swap"},
    }};
};
