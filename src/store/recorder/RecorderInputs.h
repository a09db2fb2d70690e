#pragma once
// What the recorder can capture: the system mix, one application, or an input device.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::recorder {

enum class SourceMode { system, application, device };

/// One entry of the source list: the system mix or one application.
struct CaptureSource {
    std::string id;
    std::string name;
    std::string detail;
    std::optional<std::int32_t> processID;
    friend bool operator==(const CaptureSource&, const CaptureSource&) = default;
};

struct InputDevice {
    std::string id;
    std::string name;
    friend bool operator==(const InputDevice&, const InputDevice&) = default;
};

inline constexpr std::string_view kSystemSourceID = "system-mix";

/// The built-in source of the whole system mix; always first in the recorder's source list.
CaptureSource systemSource();

} // namespace qv::recorder
