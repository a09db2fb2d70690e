#pragma once
// What can be captured right now: the applications that play (one entry per playback stream) and the
// input devices, kept current from the sound server, with a notification after every change. No
// libpulse header is included here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::audiohw {

/// One application's playback stream.
struct CaptureApplication {
    std::uint32_t stream = 0;              // pulse: the sink input's index (a CaptureTarget::application)
    std::optional<std::uint32_t> client;   // the server's client index; none for a stream a module made
    std::optional<std::int32_t> processId; // as the application reports it
    std::string name;                      // the application's name as it reports it, untrimmed
    bool operator==(const CaptureApplication&) const = default;
};

/// One input device (monitors of outputs are not input devices).
struct CaptureInput {
    std::string uid;  // pulse: the source's name (a CaptureTarget::inputDevice)
    std::string name; // its description
    bool operator==(const CaptureInput&) const = default;
};

class CaptureDirectory {
public:
    virtual ~CaptureDirectory() = default;
    /// Any thread. The playing applications in the server's order; nothing while the server cannot be
    /// asked (not running, or gone away), with the reason in `error`.
    virtual std::optional<std::vector<CaptureApplication>> applications(std::string* error = nullptr) const = 0;
    /// Any thread. The input devices in the server's order; empty without a server.
    virtual std::vector<CaptureInput> inputDevices() const = 0;
    /// Any thread. `listener` runs on a non-main thread after each change of the applications, the input
    /// devices or the server (its defaults, its loss, its return), once the lists show it. Replaces the
    /// previous listener; once this returns the previous one no longer runs. Empty removes it.
    virtual void setChangeListener(std::function<void()> listener) = 0;
};

} // namespace qv::audiohw
