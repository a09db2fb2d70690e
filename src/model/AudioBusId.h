#pragma once
// The eight output buses in their fixed order, and the bus a cue plays on.
#include "model/json/JsonFwd.h"

#include <array>
#include <optional>
#include <string_view>

namespace qv {

enum class AudioBusId { broadcast, monitor, aux1, aux2, aux3, aux4, dsm, scoreboard };

/// The bus a pad plays on. `automatic` is stored as "auto" and names no fixed bus (the engine chooses).
enum class CueOutputBus { automatic, broadcast, monitor, aux1, aux2, aux3, aux4, dsm, scoreboard };

inline constexpr std::array<AudioBusId, 8> kAllAudioBuses{AudioBusId::broadcast, AudioBusId::monitor, AudioBusId::aux1,
                                                          AudioBusId::aux2,      AudioBusId::aux3,    AudioBusId::aux4,
                                                          AudioBusId::dsm,       AudioBusId::scoreboard};

/// The bus's default display name ("Broadcast", "Aux 1", "DSM" …).
constexpr std::string_view title(AudioBusId id) {
    switch (id) {
    case AudioBusId::broadcast: return "Broadcast";
    case AudioBusId::monitor: return "Monitor";
    case AudioBusId::aux1: return "Aux 1";
    case AudioBusId::aux2: return "Aux 2";
    case AudioBusId::aux3: return "Aux 3";
    case AudioBusId::aux4: return "Aux 4";
    case AudioBusId::dsm: return "DSM";
    case AudioBusId::scoreboard: return "Scoreboard";
    }
    return {};
}

/// The fixed bus a cue names, or nothing for `automatic`.
constexpr std::optional<AudioBusId> busOf(CueOutputBus b) {
    if (b == CueOutputBus::automatic) return std::nullopt;
    return static_cast<AudioBusId>(static_cast<int>(b) - 1);
}

} // namespace qv

template <>
struct qv::json::EnumStrings<qv::AudioBusId> {
    static constexpr std::array<std::pair<qv::AudioBusId, std::string_view>, 8> items{{
        {qv::AudioBusId::broadcast, "broadcast"},
        {qv::AudioBusId::monitor, "monitor"},
        {qv::AudioBusId::aux1, "aux1"},
        {qv::AudioBusId::aux2, "aux2"},
        {qv::AudioBusId::aux3, "aux3"},
        {qv::AudioBusId::aux4, "aux4"},
        {qv::AudioBusId::dsm, "dsm"},
        {qv::AudioBusId::scoreboard, "scoreboard"},
    }};
};

template <>
struct qv::json::EnumStrings<qv::CueOutputBus> {
    static constexpr std::array<std::pair<qv::CueOutputBus, std::string_view>, 9> items{{
        {qv::CueOutputBus::automatic, "auto"},
        {qv::CueOutputBus::broadcast, "broadcast"},
        {qv::CueOutputBus::monitor, "monitor"},
        {qv::CueOutputBus::aux1, "aux1"},
        {qv::CueOutputBus::aux2, "aux2"},
        {qv::CueOutputBus::aux3, "aux3"},
        {qv::CueOutputBus::aux4, "aux4"},
        {qv::CueOutputBus::dsm, "dsm"},
        {qv::CueOutputBus::scoreboard, "scoreboard"},
    }};
};
