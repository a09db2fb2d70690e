#pragma once
// The show's audio patch: devices, rate, buffer and the device channels each bus plays to, and
// named saved copies of it.
#include "model/AudioBusChannel.h"
#include "model/AudioBusId.h"
#include "model/json/FieldList.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

/// The first of a bus's two default output channels (0-based); the second has the lowest bit set.
constexpr std::int64_t defaultFirstOutputChannel(AudioBusId bus) {
    switch (bus) {
    case AudioBusId::broadcast:
    case AudioBusId::monitor: return 0;
    case AudioBusId::aux1: return 2;
    case AudioBusId::aux2: return 4;
    case AudioBusId::aux3: return 6;
    case AudioBusId::aux4: return 8;
    case AudioBusId::dsm: return 10;
    case AudioBusId::scoreboard: return 12;
    }
    return 0;
}

/// The device channels of one bus. Channels are 0-based.
struct BusChannelMap {
    AudioBusId bus = AudioBusId::broadcast;
    std::optional<std::string> deviceId;  // numeric identifier in decimal
    std::optional<std::string> deviceUID; // finds the device again when its number changes
    std::vector<std::int64_t> outputChannels;
    std::vector<std::int64_t> inputChannels;

    /// The map a bus has in a fresh configuration: its default pair, no device, no inputs.
    static BusChannelMap defaultFor(AudioBusId bus);
    std::string_view id() const { return json::toRaw(bus); }
    /// The outputs as the patch page lists them: 1-based, joined with "+"; an em dash when none.
    std::string channelsLabel() const;

    friend bool operator==(const BusChannelMap&, const BusChannelMap&) = default;
};

struct AudioIoConfig {
    AudioDriverKind preferredDriver = AudioDriverKind::soundServer;
    std::optional<std::string> primaryOutputDeviceId; // the house (broadcast) device
    std::optional<std::string> primaryOutputDeviceUID;
    std::optional<std::string> primaryInputDeviceId;
    std::int64_t sampleRate = 48000;
    std::int64_t bufferSamples = 256;
    bool exclusiveMode = false;
    std::vector<BusChannelMap> busMaps = defaultBusMaps();
    bool useAllDeviceChannels = true;

    /// One default map per bus, in bus order.
    static std::vector<BusChannelMap> defaultBusMaps();

    /// Appends the default map of every bus that has none; existing maps stay as they are.
    void ensureMaps();
    /// The first map of `bus` (its default map when the configuration lacks one); changes nothing.
    BusChannelMap mapFor(AudioBusId bus) const;
    /// Replaces the first map of the same bus in place, or appends.
    void setMap(const BusChannelMap& map);
    /// Keeps every output channel inside a device of `outputChannelCount` outputs; no-op for 0 or less.
    void clampToDevice(std::int64_t outputChannelCount);
    /// Gives the buses the device's stereo pairs in bus order, wrapping around, all on device `deviceId`.
    void autoSpreadStereoPairs(std::int64_t outputChannelCount, const std::optional<std::string>& deviceId);

    friend bool operator==(const AudioIoConfig&, const AudioIoConfig&) = default;
};

/// A named, saved patch with the bus settings that belong to it.
struct AudioPatchPreset {
    Uuid id = Uuid::random();
    std::string name;
    AudioIoConfig io;
    std::vector<AudioBusChannel> buses;
    Date createdAt = Date::now();

    friend bool operator==(const AudioPatchPreset&, const AudioPatchPreset&) = default;
};

} // namespace qv

template <> struct qv::json::Fields<qv::BusChannelMap> {
    using T = qv::BusChannelMap;
    static constexpr auto list =
        fieldList(req("bus", &T::bus), opt("deviceId", &T::deviceId), opt("deviceUID", &T::deviceUID),
                  req("outputChannels", &T::outputChannels), req("inputChannels", &T::inputChannels));
};

extern template struct qv::json::FieldCodec<qv::BusChannelMap>;

template <> struct qv::json::Fields<qv::AudioIoConfig> {
    using T = qv::AudioIoConfig;
    static constexpr auto list =
        fieldList(req("preferredDriver", &T::preferredDriver), opt("primaryOutputDeviceId", &T::primaryOutputDeviceId),
                  opt("primaryOutputDeviceUID", &T::primaryOutputDeviceUID),
                  opt("primaryInputDeviceId", &T::primaryInputDeviceId), req("sampleRate", &T::sampleRate),
                  req("bufferSamples", &T::bufferSamples), req("exclusiveMode", &T::exclusiveMode),
                  req("busMaps", &T::busMaps), req("useAllDeviceChannels", &T::useAllDeviceChannels));
};

extern template struct qv::json::FieldCodec<qv::AudioIoConfig>;

template <> struct qv::json::Fields<qv::AudioPatchPreset> {
    using T = qv::AudioPatchPreset;
    static constexpr auto list = fieldList(req("id", &T::id), req("name", &T::name), req("io", &T::io),
                                           req("buses", &T::buses), req("createdAt", &T::createdAt));
};

extern template struct qv::json::FieldCodec<qv::AudioPatchPreset>;
