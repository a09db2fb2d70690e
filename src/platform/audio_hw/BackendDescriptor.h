#pragma once
// A backend as the factory sees it: its name and how to make one.
#include "platform/audio_hw/AudioHardware.h"

namespace qv::audiohw {

struct BackendDescriptor {
    const char* name;
    /// Main thread. The backend, or null with `note` saying why it cannot run here. A backend that
    /// runs but lacks something for now (pulse: no sound server yet) says so in `note` too.
    std::shared_ptr<AudioHardware> (*create)(std::string* note);
};

} // namespace qv::audiohw
