/*
 * Advises the kernel on the huge pages lying wholly inside a buffer.
 */
#include "platform/core/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace qv {

void preferHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down: 3 MB to 9 MB gives 4 to 8.
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace qv
