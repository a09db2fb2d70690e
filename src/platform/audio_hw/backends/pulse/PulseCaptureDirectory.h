#pragma once
#include "platform/audio_hw/CaptureDirectory.h"
#include "platform/audio_hw/backends/pulse/PulseConnection.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace qv::audiohw {

/// The applications (sink inputs) and input devices (sources that are not monitors) of the server,
/// read once at open and kept current from the sink-input, source and server subscriptions on this
/// object's own loop thread, so that asking never waits for the server. When the server goes away the
/// applications are unavailable until it returns; a new connection is tried every
/// PulseConnection::kReconnectInterval.
class PulseCaptureDirectory final : public CaptureDirectory {
public:
    /// Main thread. Null (with the reason) only when libpulse itself cannot start; without a server it
    /// opens empty and keeps trying.
    static std::unique_ptr<PulseCaptureDirectory> open(std::string* why = nullptr);
    ~PulseCaptureDirectory() override;

    std::optional<std::vector<CaptureApplication>> applications(std::string* error = nullptr) const override;
    std::vector<CaptureInput> inputDevices() const override;
    void setChangeListener(std::function<void()> listener) override;

private:
    PulseCaptureDirectory() = default;
    // Loop thread, lock held.
    void requestLists();
    void serverStateChanged(pa_context_state_t state);
    void notify();
    static void subscriptionEvent(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index, void* self);
    static void sinkInputInfo(pa_context* c, const pa_sink_input_info* info, int eol, void* self);
    static void sourceInfo(pa_context* c, const pa_source_info* info, int eol, void* self);

    PulseConnection connection_;
    std::function<void()> listener_; // loop lock held

    mutable std::mutex mutex_; // guards what follows; held only to copy or change it
    bool listed_ = false;      // the server answered the application list
    std::string unavailable_;  // why there is no list
    std::map<std::uint32_t, CaptureApplication> applications_;
    std::map<std::uint32_t, CaptureInput> inputs_;
};

} // namespace qv::audiohw
