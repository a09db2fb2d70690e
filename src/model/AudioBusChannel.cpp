/*
 * Reads device numbers from text, hashes a discovered audio device and instantiates the JSON codec
 * for bus channels.
 */
#include "model/AudioBusChannel.h"

#include "model/json/FieldCodec.h"

namespace qv {

std::optional<std::uint32_t> parseDeviceNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the value stays below 2^32 before the next multiplication
        // and the 64-bit sum can't wrap, however long the text is; "4294967296" yields nothing.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    // "-0" passes and gives 0, while "-5" is turned down here.
    if (negative && value != 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> AudioDeviceInfo::deviceID() const { return parseDeviceNumber(id); }

} // namespace qv

std::size_t std::hash<qv::AudioDeviceInfo>::operator()(const qv::AudioDeviceInfo& d) const noexcept {
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    const std::hash<std::string> str;
    const std::hash<std::int64_t> num;
    mix(str(d.id));
    mix(str(d.uid));
    mix(str(d.name));
    mix(str(std::string(qv::json::toRaw(d.driver))));
    mix(num(d.inputChannelCount));
    mix(num(d.outputChannelCount));
    mix(d.isDefault ? 1 : 0);
    mix(num(d.maxSampleRate));
    // Presence goes in before the text, so an absent detail and an empty one feed the hash
    // differently.
    mix(d.apiDetail ? 1 : 0);
    if (d.apiDetail) mix(str(*d.apiDetail));
    return h;
}

namespace qv::json {

template struct FieldCodec<AudioBusChannel>;

} // namespace qv::json
