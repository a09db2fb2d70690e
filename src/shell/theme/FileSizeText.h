#pragma once
// File sizes as the file manager writes them (the library's lists, the recorder's takes).
#include <cstdint>
#include <string>

namespace qv {

/// In decimal units: "512 bytes", "12 KB", "1.2 MB", "3.45 GB"; "—" below one byte.
std::string formatFileSize(std::int64_t bytes);

} // namespace qv
