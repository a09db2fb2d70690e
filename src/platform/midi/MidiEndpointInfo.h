#pragma once
// One MIDI source or destination as the system lists it: the device layer lists them, the MIDI service
// keeps them, and the store and the MIDI pane show them.
#include <cstdint>
#include <string>

namespace qv {

/// One MIDI source or destination as listed.
struct MidiEndpointInfo {
    /// Stable while the endpoint exists; also its identity.
    std::int32_t uniqueId = 0;
    /// The endpoint's name, or "Endpoint " and its zero-based place in the list when it has none.
    std::string name;
    bool isOnline = true;
    friend bool operator==(const MidiEndpointInfo&, const MidiEndpointInfo&) = default;
};

} // namespace qv
