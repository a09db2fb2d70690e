#pragma once
// What the Devices page shows of a device list and the I/O configuration, with no widgets: the fixed
// rate and buffer choices and their texts, the output pickers' entry titles and the detail line under
// them, and the input picker's entries. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AudioBusChannel.h"
#include "store/core/LiveSound.h"

namespace qv::devices {

/// The sample rates offered, in Hz.
inline constexpr std::int64_t kSampleRates[] = {44100, 48000, 88200, 96000};

/// "44.1 kHz"; a whole number of kHz as "48 kHz"; anything else as "88200 Hz".
std::string rateLabel(std::int64_t hz);
/// "256 samples".
std::string bufferLabel(std::int64_t samples);

/// The listed device with that numeric id; null when none (ids that are not numbers never match).
const AudioDeviceInfo* deviceWithNumber(const std::vector<AudioDeviceInfo>& devices, std::uint32_t id);

/// "Desk · 8 out", with " · system default" for the default device; the bare name when the detailed
/// list does not hold the device.
std::string outputTitle(const LiveSound::Device& device, const std::vector<AudioDeviceInfo>& detailed);

/// "8 output channels" for a listed device; "No device selected" for none or one not listed.
std::string deviceDetail(std::optional<std::uint32_t> id, const std::vector<AudioDeviceInfo>& detailed);

/// One entry of the input picker: the stored value ("" for none) and its text.
struct InputChoice {
    std::string id;
    std::string title;
};
/// "None" first, then "Mic · 2 in" for each listed input device.
std::vector<InputChoice> inputChoices(const std::vector<AudioDeviceInfo>& inputs);

/// "Engine reports 48000 Hz".
std::string engineRateLine(double hz);

} // namespace qv::devices
