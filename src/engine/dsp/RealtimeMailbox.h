#pragma once
// Hands the newest value of a control record to the render thread without locks (a triple buffer).
// The writer side may run on any non-render thread but callers serialise their publishes (the owner's
// control mutex); the render thread is the only reader. Values published while the reader is not
// looking are superseded, so a record must carry everything the reader needs (latest state plus
// generation counters for one-shot requests), never a delta.
#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace qv::dsp {

template <class T> class RealtimeMailbox {
    static_assert(std::is_trivially_copyable_v<T>, "the render thread copies nothing that allocates");

public:
    explicit RealtimeMailbox(const T& initial = T{}) {
        for (auto& s : slots_)
            s.value = initial;
    }

    /// Writer side (serialised by the caller). Never blocks the reader.
    void publish(const T& v) {
        slots_[back_].value = v;
        const auto previous = middle_.exchange(static_cast<std::uint8_t>(back_ | kFresh), std::memory_order_acq_rel);
        back_ = previous & kIndexMask;
    }

    /// Render thread only. The newest value published since the last call, or nullptr. The value stays
    /// valid until the next call.
    const T* take() noexcept {
        if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return nullptr;
        const auto previous = middle_.exchange(static_cast<std::uint8_t>(front_), std::memory_order_acq_rel);
        front_ = previous & kIndexMask;
        return &slots_[front_].value;
    }

private:
    static constexpr std::uint8_t kIndexMask = 0x3;
    static constexpr std::uint8_t kFresh = 0x4;

    struct alignas(64) Slot {
        T value;
    };
    std::array<Slot, 3> slots_{};
    std::uint8_t back_ = 0;              // writer's slot
    alignas(64) std::uint8_t front_ = 1; // reader's slot
    alignas(64) std::atomic<std::uint8_t> middle_{2};
};

} // namespace qv::dsp
