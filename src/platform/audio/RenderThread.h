#pragma once
// Marks the thread that is inside a graph's render call, so that work which must never run there (the
// time-stretcher, say) can tell and be counted.
namespace qv::audio {

class RenderThread {
public:
    /// True on a thread while it renders a graph.
    static bool active() noexcept { return depth_ > 0; }

    /// Held for the length of one render call.
    class Scope {
    public:
        Scope() noexcept { ++depth_; }
        ~Scope() { --depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline thread_local int depth_ = 0;
};

} // namespace qv::audio
