#pragma once
#include "platform/audio_hw/OutputStreamBase.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

#include <condition_variable>
#include <thread>

namespace qv::audiohw {

/// A stream on a virtual device. With the manual clock it renders only inside DummyAudioHardware::pump;
/// with the real-time clock its own thread renders one block per block period and discards it.
class DummyOutputStream final : public OutputStreamBase {
public:
    DummyOutputStream(std::shared_ptr<DummyAudioHardware> hardware, RenderSource& source, DeviceId device,
                      int engineChannels);
    ~DummyOutputStream() override;

    /// Pump's thread, clock lock held. Renders `frames` and adds device channel d into dest[d] from
    /// `offset` on.
    void renderInto(std::vector<std::vector<float>>& dest, std::size_t offset, std::int64_t frames);

private:
    Status startBackend(const DeviceInfo& info) override;
    void stopBackend() override;
    void clockLoop(double rate);

    DummyAudioHardware& dummy_;
    std::vector<float> scratch_; // planar device channels, one block each, sized at start
    std::vector<float*> scratchPtrs_;

    std::thread clockThread_;
    std::mutex clockWaitMutex_; // only for the clock thread's timed wait and its wake-up
    std::condition_variable clockWake_;
    bool stopClock_ = false;
};

} // namespace qv::audiohw
