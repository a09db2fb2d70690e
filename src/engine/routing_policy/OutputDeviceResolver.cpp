/*
 * Picks one output device from a list by trying saved identifiers in order of trust, then falling
 * back to a default, and reports which rule decided; a small helper chooses the channels for a
 * stereo bus.
 */
#include "engine/routing_policy/OutputDeviceResolver.h"

#include <algorithm>

namespace qv::OutputDeviceResolver {

RoutingDeviceResolution resolve(const std::optional<std::string>& savedNumericID,
                                const std::optional<std::string>& savedUID,
                                const std::vector<RoutingDeviceDescriptor>& devices) {
    using Kind = RoutingDeviceResolution::Kind;
    auto firstWhere = [&](auto pred) { return std::find_if(devices.begin(), devices.end(), pred); };

    if (savedUID) {
        std::string uid = *savedUID;
        // Only the prefix changes, so "coreaudio-id:5" is searched as "server-index:5".
        if (uid.starts_with(kOldServerIndexUidPrefix))
            uid.replace(0, kOldServerIndexUidPrefix.size(), kServerIndexUidPrefix);
        auto it = firstWhere([&](const RoutingDeviceDescriptor& d) { return d.uid == uid; });
        if (it != devices.end()) return {Kind::matchedUID, *it};
    }
    // Also reached when a UID was saved but matched nothing.
    if (savedNumericID) {
        auto it = firstWhere([&](const RoutingDeviceDescriptor& d) { return d.numericID == *savedNumericID; });
        if (it != devices.end()) return {Kind::migratedNumericID, *it};
    }
    // Must come before the fallback, since front() on an empty list is undefined.
    if (devices.empty()) return {Kind::unavailable, std::nullopt};

    auto it = firstWhere([](const RoutingDeviceDescriptor& d) { return d.isDefaultOutput; });
    const RoutingDeviceDescriptor& chosen = it != devices.end() ? *it : devices.front();
    const bool anythingSaved = savedUID.has_value() || savedNumericID.has_value();
    return {anythingSaved ? Kind::defaultedAfterMissingDevice : Kind::defaultedWithoutSavedDevice, chosen};
}

std::vector<int> stereoChannelMap(std::int64_t outputChannelCount) {
    // Every count below two, including zero and negatives, gives the single channel 0.
    if (outputChannelCount >= 2) return {0, 1};
    return {0};
}

} // namespace qv::OutputDeviceResolver
