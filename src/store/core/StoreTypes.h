#pragma once
// The store's own small enumerations: transport and workspace choices stored by their raw strings, and
// the quick panel's tabs. A raw string that matches no case (letter case counts) yields no value.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "model/WorkspaceMode.h"

namespace qv {

/// Unit of the quantize grid.
enum class QuantizeGrid { bar, half, beat, eighth, sixteenth };
/// What Space does in the board workspace.
enum class SpaceBarAction { stack, pause };
/// The quick panel's tabs.
enum class QuickTab { search, notes, roster, lineup, hotkeys };

/// Length of one grid unit in beats.
constexpr double quantizeGridBeats(QuantizeGrid g) {
    switch (g) {
    case QuantizeGrid::bar: return 4;
    case QuantizeGrid::half: return 2;
    case QuantizeGrid::beat: return 1;
    case QuantizeGrid::eighth: return 0.5;
    case QuantizeGrid::sixteenth: return 0.25;
    }
    return 1;
}

/// Every case in order with its raw string, for the enumerations the store persists or shows.
template <class E> struct StoreEnumCases;

template <> struct StoreEnumCases<QuantizeGrid> {
    static constexpr std::array<std::pair<QuantizeGrid, std::string_view>, 5> items{
        {{QuantizeGrid::bar, "bar"},
         {QuantizeGrid::half, "half"},
         {QuantizeGrid::beat, "beat"},
         {QuantizeGrid::eighth, "eighth"},
         {QuantizeGrid::sixteenth, "sixteenth"}}};
};
template <> struct StoreEnumCases<SpaceBarAction> {
    static constexpr std::array<std::pair<SpaceBarAction, std::string_view>, 2> items{
        {{SpaceBarAction::stack, "stack"}, {SpaceBarAction::pause, "pause"}}};
};
template <> struct StoreEnumCases<PadSecondPressAction> {
    static constexpr std::array<std::pair<PadSecondPressAction, std::string_view>, 2> items{
        {{PadSecondPressAction::stack, "stack"}, {PadSecondPressAction::stop, "stop"}}};
};
template <> struct StoreEnumCases<WorkspaceMode> {
    static constexpr std::array<std::pair<WorkspaceMode, std::string_view>, 2> items{
        {{WorkspaceMode::board, "board"}, {WorkspaceMode::stacks, "stacks"}}};
};

template <> struct StoreEnumCases<QuickTab> {
    static constexpr std::array<std::pair<QuickTab, std::string_view>, 5> items{{{QuickTab::search, "Search"},
                                                                                 {QuickTab::notes, "Notes"},
                                                                                 {QuickTab::roster, "Roster"},
                                                                                 {QuickTab::lineup, "Lineup"},
                                                                                 {QuickTab::hotkeys, "Hotkeys"}}};
};

template <class E> constexpr std::string_view rawValue(E value) {
    for (const auto& [e, raw] : StoreEnumCases<E>::items)
        if (e == value) return raw;
    return {};
}
template <class E> constexpr std::optional<E> fromRawValue(std::string_view raw) {
    for (const auto& [e, r] : StoreEnumCases<E>::items)
        if (r == raw) return e;
    return std::nullopt;
}

} // namespace qv
