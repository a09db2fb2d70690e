#pragma once
// How a failed file operation reads on a status line: the reason first, then what failed on which path,
// so that a line cut short still says why ("No space left on device (cannot write /home/…/Show.quorvale)").
#include <cstring>
#include <string>
#include <string_view>

namespace qv {

inline std::string ioFailure(std::string_view reason, const std::string& what) {
    return std::string(reason) + " (" + what + ")";
}

/// The same for the errno of the call that failed.
inline std::string ioFailure(int error, const std::string& what) { return ioFailure(std::strerror(error), what); }

} // namespace qv
