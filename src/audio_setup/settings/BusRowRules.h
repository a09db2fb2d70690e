#pragma once
// The rules behind the Patch pane's bus rows: how many channels a row's pickers offer, the route text, a
// left/right channel choice written into the patch, and one bus's route copied to another (the store's
// rules, which the patch group's named operations apply). Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AudioBusChannel.h"
#include "model/AudioIoConfig.h"
#include "store/rules/IoPatchRules.h"

namespace qv::patch {

/// The most channels a picker lists: a stored channel far past any interface widens it no further.
inline constexpr int kMaxPickerChannels = 1024;

/// What a row's channel count reads of the sound besides the patch.
struct ListedOutputs {
    const std::vector<AudioDeviceInfo>& devices;
    std::optional<std::uint32_t> monitorDeviceID; // the monitor engine's device
    int primaryOutputChannelCount = 2;            // the house engine's channels
};

/// Channels a row's pickers offer: the monitor bus its own device's outputs; any other bus (and the
/// monitor when its device is not listed) the house device's, at most 16 unless every device channel is
/// listed; the engine's house channels (at least 2) when the house device is not listed. Widened to the
/// highest channel the bus is patched to, up to kMaxPickerChannels.
int channelCount(AudioBusId bus, const BusChannelMap& map, const AudioIoConfig& io, const ListedOutputs& outputs);

/// The route as a row shows it: "Not patched", "Out 3 · mono" or "Out 1  →  Out 2" (further channels
/// are not shown).
std::string routeLine(const BusChannelMap& map);

/// The picker values of a row: the first and second output channel, −1 for none.
std::int64_t leftChannel(const BusChannelMap& map);
std::int64_t rightChannel(const BusChannelMap& map);

// The route edits are the store's rules (the patch group writes them); named here as the rows know them.
inline bool assign(AudioIoConfig& io, AudioBusId bus, std::int64_t left, std::int64_t right) {
    return rules::assignRoute(io, bus, left, right);
}
inline bool pickLeft(AudioIoConfig& io, AudioBusId bus, std::int64_t channel) {
    return rules::pickLeftChannel(io, bus, channel);
}
inline bool pickRight(AudioIoConfig& io, AudioBusId bus, std::int64_t channel) {
    return rules::pickRightChannel(io, bus, channel);
}
inline void copyRoute(AudioIoConfig& io, AudioBusId from, AudioBusId to) { rules::copyRouteChannels(io, from, to); }

/// The caption after a row's name: "House / PA", "Operator listen", "Aux 1" … "Scoreboard feed".
std::string busRoleCaption(AudioBusId bus);

/// The level readout: the volume in whole percent, truncated ("50" for 0.505); an em dash for a level
/// that is not a number.
std::string levelPercentText(float volume);

} // namespace qv::patch
