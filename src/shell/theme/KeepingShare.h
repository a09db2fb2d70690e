#pragma once
// What a thread gives to keeping drawings new to it (KeptPaint's shapes, KeptText's texts). Keeping one
// costs more than drawing it, so a drawing is kept from its second sight on (a hover's passing colour and a
// clock's every reading are drawn once), and the thread gives keeping a share of each frame's time, taken
// in turn (what one took beyond what was left is owed by the frames after): a frame of drawings all new
// to it (a window's first, one just resized) costs little more than drawing them, and they are kept over
// the frames after.
//
// Threads: one share per thread, as the stores are.
#include <algorithm>
#include <chrono>
#include <cstddef>

#include "shell/theme/KeptStore.h"

namespace qv {

class KeepingShare {
public:
    /// Whether a drawing of key hash `seen` may be kept now: not at its first sight (which is noted), and
    /// only while the share lasts. A drawing let through is taken off the noted ones.
    bool mayKeep(std::size_t seen) {
        if (!seen_.find(seen)) {
            seen_.keep(seen, {}, 0);
            return false;
        }
        if (!mayStart()) return false;
        seen_.erase(seen);
        return true;
    }

    /// Whether the share has time left for keeping again one kept before (its ground changed under it).
    bool mayStart() {
        const auto now = std::chrono::steady_clock::now();
        left_ = std::min(left_ + (now - last_) * kShare.count() / kFrame.count(), kShare);
        last_ = now;
        return left_.count() > 0;
    }

    /// What keeping one took, out of the share.
    void spent(std::chrono::nanoseconds took) { left_ -= took; }

    /// The share whole again, nothing noted (a benchmark's cold frames, a switch between kept and afresh).
    void reset(bool forgetSeen) {
        left_ = kShare;
        last_ = std::chrono::steady_clock::now();
        if (forgetSeen) seen_.clear();
    }

private:
    static constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);
    static constexpr auto kShare = std::chrono::nanoseconds(1'000'000);
    // Drawings seen once and not yet kept, by the hash of their key.
    static constexpr std::size_t kMostSeenOnce = 4096;
    struct SeenOnce {};

    std::chrono::nanoseconds left_{kShare};
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    KeptStore<std::size_t, SeenOnce> seen_{0, kMostSeenOnce};
};

/// This thread's share.
inline KeepingShare& keepingShare() {
    thread_local KeepingShare share;
    return share;
}

} // namespace qv
