#pragma once
// The capture side of the audio backend in use: pulse record streams and the server's application and
// input lists, or, on the dummy backend (headless runs, tests), a capture that delivers silence in real
// time and lists no application or input.
#include "platform/audio_hw/CaptureDirectory.h"
#include "platform/audio_hw/CaptureSource.h"

#include <memory>

namespace qv::audiohw {
class AudioHardware;
}

namespace qv::capture {

/// Main thread. A stopped capture of `target` on `hardware`'s backend. Never null.
std::unique_ptr<audiohw::CaptureSource> openCaptureSource(const audiohw::AudioHardware& hardware,
                                                          const audiohw::CaptureTarget& target);
/// Main thread. The lists of what can be captured on `hardware`'s backend. Never null: when the pulse
/// lists cannot start at all, an empty directory that says why.
std::unique_ptr<audiohw::CaptureDirectory> openCaptureDirectory(const audiohw::AudioHardware& hardware);

} // namespace qv::capture
