#pragma once
// One output bus's mix settings, the kinds of audio driver, and one audio device as the device
// discovery reports it.
#include "model/AudioBusId.h"
#include "model/json/FieldList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

/// The mix settings the show keeps for one bus. Effective gain (mute, enabled, clamping, master)
/// is worked out by ShowOptions::effectiveBusGain.
struct AudioBusChannel {
    AudioBusId id = AudioBusId::broadcast;
    std::string name = std::string(title(id)); // the operator's name; the bus's title by default
    float volume = 1.0f;                       // linear, 1 = unity
    bool muted = false;
    bool enabled = true;
    std::optional<std::string> deviceLabel;

    /// The channel a bus has when the show keeps no entry for it.
    static AudioBusChannel defaultFor(AudioBusId bus) { return AudioBusChannel{.id = bus}; }

    friend bool operator==(const AudioBusChannel&, const AudioBusChannel&) = default;
};

/// `systemDefault` is the system's default audio path; `soundServer` a device reached directly
/// through the sound server (stored as "coreAudio", the text the documents already written hold).
enum class AudioDriverKind { systemDefault, soundServer };

/// One audio device as discovered; not part of the show document.
struct AudioDeviceInfo {
    std::string id;  // the server's numeric identifier, in decimal
    std::string uid; // stable across restarts and reconnection
    std::string name;
    AudioDriverKind driver = AudioDriverKind::systemDefault;
    std::int64_t inputChannelCount = 0;
    std::int64_t outputChannelCount = 0;
    bool isDefault = false;
    std::int64_t maxSampleRate = 0; // hertz
    std::optional<std::string> apiDetail;

    /// `id` read as an unsigned 32-bit decimal number; nothing when it is not one. Every place that
    /// addresses a listed device by number takes it from here.
    std::optional<std::uint32_t> deviceID() const;

    friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

/// The standard decimal parse of an unsigned 32-bit number: optional sign, digits only, "-" only
/// for zero.
std::optional<std::uint32_t> parseDeviceNumber(std::string_view text);

} // namespace qv

template <> struct std::hash<qv::AudioDeviceInfo> {
    std::size_t operator()(const qv::AudioDeviceInfo& d) const noexcept;
};

template <> struct qv::json::EnumStrings<qv::AudioDriverKind> {
    static constexpr std::array<std::pair<qv::AudioDriverKind, std::string_view>, 2> items{
        {{qv::AudioDriverKind::systemDefault, "systemDefault"}, {qv::AudioDriverKind::soundServer, "coreAudio"}}};
};

template <> struct qv::json::Fields<qv::AudioBusChannel> {
    using T = qv::AudioBusChannel;
    static constexpr auto list =
        fieldList(req("id", &T::id), req("name", &T::name), req("volume", &T::volume), req("muted", &T::muted),
                  req("enabled", &T::enabled), opt("deviceLabel", &T::deviceLabel));
};

extern template struct qv::json::FieldCodec<qv::AudioBusChannel>;
