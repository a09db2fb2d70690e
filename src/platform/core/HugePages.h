#pragma once
// Large buffers that are written once from end to end (a show's text): backed by 2 MB pages where the
// kernel allows, so that filling 45 MB costs some twenty page faults instead of eleven thousand. Only
// a hint: where transparent huge pages are off, nothing changes. Any thread.
#include <cstddef>

namespace qv {

/// Asks for huge pages for the whole 2 MB pages inside [data, data + bytes), before they are touched.
void preferHugePages(void* data, std::size_t bytes);

} // namespace qv
