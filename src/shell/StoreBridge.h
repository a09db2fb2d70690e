#pragma once
// The store operations the shell's controls call that belong to the store's playback and show-editing
// parts. Those parts land on their own; until a part is in the build its controls show disabled
// (available() is false) rather than doing nothing. Everything here forwards to AppStore.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "platform/core/Uuid.h"

#if __has_include("store/editing/SettingsPane.h")
#define QV_STORE_HAS_EDITING 1
#else
#define QV_STORE_HAS_EDITING 0
#endif
#if __has_include("store/playback/ShowKeyEvent.h")
#define QV_STORE_HAS_PLAYBACK 1
#else
#define QV_STORE_HAS_PLAYBACK 0
#endif

namespace qv {

class AppStore;

namespace bridge {

enum class Part { editing, playback };
/// The store part is in the build.
constexpr bool available(Part part) {
    return part == Part::editing ? QV_STORE_HAS_EDITING != 0 : QV_STORE_HAS_PLAYBACK != 0;
}

// Rails and stage focus of the workspace in front.
void toggleActiveLeftRail(AppStore& store);
void toggleActiveRightRail(AppStore& store);
void toggleActiveStageFocus(AppStore& store);
/// A splitter released: dragging off and the workspace's rails persisted.
void endLayoutDrag(AppStore& store);

void applyTheme(AppStore& store, const std::string& id, const std::string& name);

/// The settings hub's panes the shell opens it on.
enum class SettingsPane { general, board, stacks };
/// Chooses the pane, then shows the hub.
void openSettings(AppStore& store, SettingsPane pane);

/// The pads the board search finds, in show order.
std::vector<ShowSet::ListedButton> searchHits(const AppStore& store);

// Boards and pages (page operations act on the selected board).
void selectGroup(AppStore& store, std::int64_t index);
void addGroup(AppStore& store);
void copyBoard(AppStore& store, std::int64_t index);
void pasteBoard(AppStore& store, std::int64_t index);
void clearBoard(AppStore& store, std::int64_t index);
void selectPage(AppStore& store, std::int64_t index);
void addPage(AppStore& store);
void copyPage(AppStore& store, std::int64_t index);
void pastePage(AppStore& store, std::int64_t index);
void clearPage(AppStore& store, std::int64_t index);
void deletePage(AppStore& store, std::int64_t index);
void togglePagePlaylist(AppStore& store, std::int64_t index);
void renamePage(AppStore& store, std::int64_t index, const std::string& name);

} // namespace bridge
} // namespace qv
