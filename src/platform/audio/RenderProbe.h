#pragma once
// Where one render call spent its time, for the benchmarks that look for what a rare long block did.
// A thread that renders a graph points `current` at a probe of its own before the call; the graph then
// stamps, on the steady clock, the applying of queued commands and each node's own render (its inputs'
// time taken out). Without a probe nothing is stamped: the render thread pays two loads per block.
// Fixed size: filled on the render thread without allocating.
#include <chrono>
#include <cstdint>

namespace qv::audio {

class AudioNode;

struct RenderProbe {
    static constexpr int kMaxEntries = 256;

    std::int64_t commandsNs = 0; // queued commands applied, every node's
    std::int64_t renderNs = 0;   // the whole plan rendered
    int entries = 0;             // the plan's entries stamped below (at most kMaxEntries)
    const AudioNode* node[kMaxEntries] = {};
    std::int64_t selfNs[kMaxEntries] = {}; // a node's own render, without its inputs'
    std::int64_t childNs = 0;              // the inputs' time of the entry being rendered

    /// The render call's probe on this thread; null for none.
    static inline thread_local RenderProbe* current = nullptr;

    static std::int64_t now() noexcept {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    /// Clears the render's stamps for a plan of `count` entries (the commands, applied before, keep theirs).
    void begin(int count) noexcept {
        entries = count < kMaxEntries ? count : kMaxEntries;
        renderNs = childNs = 0;
        for (int i = 0; i < entries; ++i) {
            node[i] = nullptr;
            selfNs[i] = 0;
        }
    }
};

} // namespace qv::audio
