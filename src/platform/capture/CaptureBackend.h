#pragma once
// The capture side of the audio backend chosen for the run (QUORVALES_AUDIO_BACKEND, as for the audio
// hardware): pulse record streams and the server's application and input lists, or, on the dummy
// backend (headless runs, tests), a capture that delivers silence in real time and lists no application
// or input. A pulse capture without a server fails to start with the server's reason.
#include "platform/audio_hw/CaptureDirectory.h"
#include "platform/audio_hw/CaptureSource.h"

#include <memory>

namespace qv::capture {

/// Main thread. A stopped capture of `target`. Never null.
std::unique_ptr<audiohw::CaptureSource> openCaptureSource(const audiohw::CaptureTarget& target);
/// Main thread. The lists of what can be captured. Never null: when the pulse lists cannot start at
/// all, an empty directory whose applications are unavailable, with the reason.
std::unique_ptr<audiohw::CaptureDirectory> openCaptureDirectory();

} // namespace qv::capture
