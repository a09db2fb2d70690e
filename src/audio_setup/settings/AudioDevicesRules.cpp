/*
 * Turns device records and numbers into the texts of the Devices page, looking devices up by their
 * numeric id and falling back to a plain text when the lookup fails.
 */
#include "audio_setup/settings/AudioDevicesRules.h"

#include <cmath>
#include <cstdio>

namespace qv::devices {

std::string rateLabel(std::int64_t hz) {
    // 44100 is not a whole number of kHz and would otherwise end in the last line as "44100 Hz".
    if (hz == 44100) return "44.1 kHz";
    if (hz % 1000 == 0) return std::to_string(hz / 1000) + " kHz";
    return std::to_string(hz) + " Hz";
}

std::string bufferLabel(std::int64_t samples) { return std::to_string(samples) + " samples"; }

const AudioDeviceInfo* deviceWithNumber(const std::vector<AudioDeviceInfo>& devices, std::uint32_t id) {
    // The result points into the list, so it is valid only while that list lives unchanged.
    for (const auto& d : devices)
        if (d.deviceID() == id) return &d;
    return nullptr;
}

std::string outputTitle(const LiveSound::Device& device, const std::vector<AudioDeviceInfo>& detailed) {
    const AudioDeviceInfo* d = deviceWithNumber(detailed, device.id);
    if (!d) return device.name;
    return d->name + " · " + std::to_string(d->outputChannelCount) + " out" + (d->isDefault ? " · system default" : "");
}

std::string deviceDetail(std::optional<std::uint32_t> id, const std::vector<AudioDeviceInfo>& detailed) {
    // No id and an id that is not listed both end as null, and so give the same text.
    const AudioDeviceInfo* d = id ? deviceWithNumber(detailed, *id) : nullptr;
    if (!d) return "No device selected";
    return std::to_string(d->outputChannelCount) + " output channels";
}

std::vector<InputChoice> inputChoices(const std::vector<AudioDeviceInfo>& inputs) {
    std::vector<InputChoice> out{{"", "None"}};
    for (const auto& d : inputs)
        out.push_back({d.id, d.name + " · " + std::to_string(d.inputChannelCount) + " in"});
    return out;
}

std::string engineRateLine(double hz) {
    char text[64];
    // The rate is rounded to whole hertz, so 44099.6 reads as 44100.
    std::snprintf(text, sizeof text, "Engine reports %.0f Hz", hz);
    return text;
}

} // namespace qv::devices
