#pragma once
// Which output device a show's saved patch means on this computer now. Numeric device ids change between
// starts and machines; UIDs are stable, so a UID match wins, a numeric id match migrates an older save,
// and otherwise the system default (or the first device) is taken. Pure policy: no hardware access, no
// state, nothing else of the system; callable from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// The uid of a device the sound server names no stable name for: this prefix and its server index.
inline constexpr std::string_view kServerIndexUidPrefix = "server-index:";
/// The prefix such uids had in shows saved before; a saved uid with it means the same device.
inline constexpr std::string_view kOldServerIndexUidPrefix = "coreaudio-id:";

/// One present output device as the resolver sees it.
struct RoutingDeviceDescriptor {
    std::string numericID; // the hardware layer's device id as decimal text
    std::string uid;       // persistent device UID
    bool isDefaultOutput = false;

    bool operator==(const RoutingDeviceDescriptor&) const = default;
};

/// The resolver's decision: which device, and how it was reached.
struct RoutingDeviceResolution {
    enum class Kind {
        matchedUID,                  // the saved UID was found
        migratedNumericID,           // no UID match, the saved numeric id was found
        defaultedAfterMissingDevice, // something was saved, nothing matched
        defaultedWithoutSavedDevice, // nothing was saved
        unavailable                  // no devices at all
    };

    Kind kind = Kind::unavailable;
    /// The chosen device; none only for `unavailable`.
    std::optional<RoutingDeviceDescriptor> device;

    /// True when the saved device was not found (or nothing was saved, or nothing is present).
    bool usedFallback() const { return kind != Kind::matchedUID && kind != Kind::migratedNumericID; }

    bool operator==(const RoutingDeviceResolution&) const = default;
};

namespace OutputDeviceResolver {

/// Rules in order: the first device whose uid equals the saved UID exactly (a saved server-index uid
/// with the old prefix read as the same uid with today's); else the first whose
/// numeric id text equals the saved one exactly (no number parsing: "05" is not "5"); else, with
/// devices present, the first marked default or the first of the list. A saved value counts as saved
/// when present, even empty. `devices` is in the caller's order.
RoutingDeviceResolution resolve(const std::optional<std::string>& savedNumericID,
                                const std::optional<std::string>& savedUID,
                                const std::vector<RoutingDeviceDescriptor>& devices);

/// 0-based device channels for a stereo bus: {0, 1} on a device with two or more outputs, else {0}.
std::vector<int> stereoChannelMap(std::int64_t outputChannelCount);

} // namespace OutputDeviceResolver
} // namespace qv
