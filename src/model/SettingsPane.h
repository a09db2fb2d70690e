#pragma once
// The closed list of settings-hub panes: each pane's stable id, sidebar title, header subtitle and symbol
// name, the sidebar's order and groups, and which panes need the wide hub frame. Ids are the stored and
// scripted names and differ from titles for several panes ("gameClock" is Clocks, "audio" is Mix).
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace qv {

/// Declaration order is `allCases` order (not the sidebar's).
enum class SettingsPane {
    general,
    board,
    stacks,
    showOps,
    gameClock,
    surfaces,
    video,
    audioDevices,
    audioPatch,
    audio,
    midi,
    library,
    remote,
    transport,
    safety,
    updates,
    legal,
    about,
};

namespace settings_pane {

inline constexpr std::size_t kCount = 18;

/// Every pane, in declaration order.
extern const std::array<SettingsPane, kCount> allCases;
/// The order the hub's sidebar lists the panes in.
extern const std::array<SettingsPane, kCount> sidebarOrder;
/// The sidebar's group headers, in the order they are shown.
extern const std::array<std::string_view, 7> sidebarGroups;

/// The case name ("gameClock"); also the pane's id.
std::string_view id(SettingsPane pane);
std::string_view title(SettingsPane pane);
std::string_view subtitle(SettingsPane pane);
/// The symbol name drawn beside the title (mapped to an icon by the icon table).
std::string_view systemImage(SettingsPane pane);
/// One of `sidebarGroups`.
std::string_view sidebarGroup(SettingsPane pane);
/// The Devices and Patch panes need the hub's wide frame.
bool isWide(SettingsPane pane);
/// The pane whose id equals `text` exactly (case-sensitive); nothing for any other text.
std::optional<SettingsPane> fromString(std::string_view text);

} // namespace settings_pane
} // namespace qv

/// A pane hashes as its id string.
template <> struct std::hash<qv::SettingsPane> {
    std::size_t operator()(qv::SettingsPane pane) const noexcept {
        return std::hash<std::string_view>{}(qv::settings_pane::id(pane));
    }
};
