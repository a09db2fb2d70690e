/*
 * Splits one job over plain threads, all joined before the call returns.
 */
#include "platform/core/FanOut.h"

#include <thread>
#include <vector>

namespace qv {

void fanOut(std::size_t shares, const std::function<void(std::size_t share)>& work) {
    std::vector<std::thread> others;
    // With no shares, shares - 1 would wrap to a huge size.
    others.reserve(shares > 1 ? shares - 1 : 0);
    for (std::size_t share = 1; share < shares; ++share)
        others.emplace_back(work, share);
    if (shares > 0) work(0);
    for (auto& thread : others)
        thread.join();
}

} // namespace qv
