#pragma once
// An output device as the engine lists it, for the tables of the patch views' rules.
#include <cstdint>
#include <string>

#include "model/AudioBusChannel.h"

namespace qv::test {

/// Device `id` with `outs` outputs, its uid "uid-<id>" and its name "Device <id>".
inline AudioDeviceInfo listedOutput(const std::string& id, std::int64_t outs) {
    AudioDeviceInfo d;
    d.id = id;
    d.uid = "uid-" + id;
    d.name = "Device " + id;
    d.outputChannelCount = outs;
    return d;
}

} // namespace qv::test
