#pragma once
// RemoteCommand: one request of a remote client as a value, whatever road it came by: an HTTP request of
// the LAN host (parse) or a write of the Bluetooth companion (parseBle). Both parsers are pure and never
// fail: what they cannot read becomes `Unknown`, an unreadable field of a known command an absent value.
// What each command does, and every reply, is the store's remote handler's (store/remote/RemoteHandler.h).
// Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/Uuid.h"

namespace qv {

struct RemoteCommand {
    // Commands with a payload. Integers are signed 64-bit; the volume is a double.
    /// Fires a pad by id, else by its position on the current page (placeholders count).
    struct Fire {
        std::optional<Uuid> id;
        std::optional<std::int64_t> index;
        friend bool operator==(const Fire&, const Fire&) = default;
    };
    struct SelectBoard {
        std::optional<std::int64_t> index;
        std::optional<std::string> letter;
        friend bool operator==(const SelectBoard&, const SelectBoard&) = default;
    };
    struct SelectPage {
        std::optional<std::int64_t> index;
        friend bool operator==(const SelectPage&, const SelectPage&) = default;
    };
    struct SelectStack {
        std::optional<Uuid> id;
        std::optional<std::int64_t> index;
        friend bool operator==(const SelectStack&, const SelectStack&) = default;
    };
    struct Workspace {
        std::optional<std::string> mode;
        friend bool operator==(const Workspace&, const Workspace&) = default;
    };
    /// Not clamped here: the handler clamps to 0…1.
    struct MasterVolume {
        std::optional<double> value;
        friend bool operator==(const MasterVolume&, const MasterVolume&) = default;
    };
    /// 0 when the request gave no readable delta.
    struct MoveStandby {
        std::int64_t delta = 0;
        friend bool operator==(const MoveStandby&, const MoveStandby&) = default;
    };
    /// A request that names no command: the LAN path as it arrived (query cut, letter case kept); for a
    /// Bluetooth write, its op lower-cased, or "ble" when the write holds no op at all.
    struct Unknown {
        std::string path;
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };
    // Commands without a payload.
    template <int> struct Plain {
        friend bool operator==(const Plain&, const Plain&) = default;
    };
    using Health = Plain<0>;
    using Info = Plain<1>;
    using Status = Plain<2>;
    using Boards = Plain<3>;
    using Pads = Plain<4>;
    using Stacks = Plain<5>;
    using Stop = Plain<6>;
    using Fade = Plain<7>;
    using Go = Plain<8>;
    using Pause = Plain<9>;
    using FireSelected = Plain<10>;
    using ResetPlayhead = Plain<11>;

    using Value = std::variant<Fire, SelectBoard, SelectPage, SelectStack, Workspace, MasterVolume, MoveStandby,
                               Unknown, Health, Info, Status, Boards, Pads, Stacks, Stop, Fade, Go, Pause,
                               FireSelected, ResetPlayhead>;

    Value value;

    template <class T> const T* as() const { return std::get_if<T>(&value); }
    template <class T> bool is() const { return std::holds_alternative<T>(value); }

    /// The LAN route grammar. `method` comes upper-cased and `path` cut at its first "?" (the host does
    /// both); `body` is the request body, possibly empty. Paths match whole and in any letter case, with or
    /// without the "/v1" prefix; a trailing or doubled slash matches nothing.
    static RemoteCommand parse(std::string_view method, std::string_view path, std::string_view body);
    /// One write of the Bluetooth companion: one JSON object with a string "op" (stop, fade, go, pause,
    /// fire, standby, reset), in any letter case; nothing is kept between writes.
    static RemoteCommand parseBle(std::string_view bytes);

    friend bool operator==(const RemoteCommand&, const RemoteCommand&) = default;
};

/// The case's name ("fire", "moveStandby", "unknown" …), for logs and test output.
std::string_view name(const RemoteCommand& command);

} // namespace qv
