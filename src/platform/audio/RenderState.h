#pragma once
// The render half of a stage (its buffers, tables, filter and delay memory) for one format, swapped in
// whole by pointer, the way the graph swaps its render plan. A stage builds the new state off the audio
// thread, while the old one may still be rendering; a render call reads the pointer once and finishes on
// the state it began with. The state replaced is handed back to the caller, who frees it once the
// render thread has let go of it (RenderGate), so no state is ever freed on the render thread.
#include <atomic>
#include <memory>

namespace qv::audio {

/// What a stage's prepare hands back: its previous render state (or nothing). A graph retires it until
/// the render thread has let go; a caller that prepares while nothing renders may simply drop it.
using RetiredState = std::shared_ptr<void>;

template <class State> class RenderState {
public:
    /// Non-audio thread (one at a time). Publishes `next`; returns the state it replaces.
    RetiredState swap(std::unique_ptr<State> next) {
        RetiredState old = std::move(owned_);
        owned_ = std::move(next);
        live_.store(owned_.get(), std::memory_order_release);
        return old;
    }
    /// Audio thread: the state to render with, read once per render call. Null before the first swap.
    State* live() const noexcept { return live_.load(std::memory_order_acquire); }
    /// Non-audio thread: the state last published (for work that never overlaps a render call).
    State* owned() const noexcept { return owned_.get(); }

private:
    std::shared_ptr<State> owned_;
    std::atomic<State*> live_{nullptr};
};

} // namespace qv::audio
