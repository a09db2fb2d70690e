#pragma once
// Two small enumerations of the store that the records and preferences store as text.
#include "model/json/JsonFwd.h"

namespace qv {

/// The main window's two workspaces.
enum class WorkspaceMode { board, stacks };

/// What a second press on a pad that is already playing does.
enum class PadSecondPressAction { stack, stop };

} // namespace qv

template <>
struct qv::json::EnumStrings<qv::WorkspaceMode> {
    static constexpr std::array<std::pair<qv::WorkspaceMode, std::string_view>, 2> items{
        {{qv::WorkspaceMode::board, "board"}, {qv::WorkspaceMode::stacks, "stacks"}}};
};

template <>
struct qv::json::EnumStrings<qv::PadSecondPressAction> {
    static constexpr std::array<std::pair<qv::PadSecondPressAction, std::string_view>, 2> items{
        {{qv::PadSecondPressAction::stack, "stack"}, {qv::PadSecondPressAction::stop, "stop"}}};
};
