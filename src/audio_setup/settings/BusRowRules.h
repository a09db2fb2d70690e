#pragma once
// The rules behind the Patch pane's bus rows: how many channels a row's pickers offer, the route text, a
// left/right channel choice written into the patch, and one bus's route copied to another. Pure: they
// edit a copy of the I/O configuration, which the page then stores through the store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AudioBusChannel.h"
#include "model/AudioIoConfig.h"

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

/// Patches `bus` to `left` and `right` (−1: mono; the left channel again: mono too). The monitor bus
/// stays on its own device, every other bus moves to the house device; input channels are kept. False,
/// with nothing changed, for a left channel below 0.
bool assign(AudioIoConfig& io, AudioBusId bus, std::int64_t left, std::int64_t right);
/// The left picker's choice: `channel` with the bus's present right channel.
bool pickLeft(AudioIoConfig& io, AudioBusId bus, std::int64_t channel);
/// The right picker's choice (−1: "Mono"); on a bus without a left channel, a channel patches it mono
/// there and "Mono" changes nothing.
bool pickRight(AudioIoConfig& io, AudioBusId bus, std::int64_t channel);

/// Gives bus `to` every output channel of bus `from`, on the house device (the monitor keeps its own),
/// keeping its input channels.
void copyRoute(AudioIoConfig& io, AudioBusId from, AudioBusId to);

/// The caption after a row's name: "House / PA", "Operator listen", "Aux 1" … "Scoreboard feed".
std::string busRoleCaption(AudioBusId bus);

/// The level readout: the volume in whole percent, truncated ("50" for 0.505); an em dash for a level
/// that is not a number.
std::string levelPercentText(float volume);

} // namespace qv::patch
