#pragma once
// A backend as the factory sees it: its name, whether it can run here, and how to make one.
#include "platform/audio_hw/AudioHardware.h"

namespace qv::audiohw {

struct BackendDescriptor {
    const char* name;
    /// Main thread. Whether the backend can run on this machine now (pulse: a server answers within
    /// the connect timeout); when not, `reason` says why.
    bool (*available)(std::string* reason);
    /// Main thread. A ready backend, or null with `reason` when it could not start after all.
    std::shared_ptr<AudioHardware> (*create)(std::string* reason);
};

} // namespace qv::audiohw
