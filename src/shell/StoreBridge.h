#pragma once
// The store operations the shell's controls call that belong to the store's playback, show-editing and
// show-file parts, with what the shell adds to them (page operations act on the board shown). Everything
// here forwards to AppStore.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/SavedViewLayout.h"
#include "model/ShowSet.h"
#include "platform/core/Uuid.h"

namespace qv {

class AppStore;

namespace bridge {

// Rails and stage focus of the workspace in front.
void toggleActiveLeftRail(AppStore& store);
void toggleActiveRightRail(AppStore& store);
void toggleActiveStageFocus(AppStore& store);
/// A splitter released: dragging off and the workspace's rails persisted.
void endLayoutDrag(AppStore& store);

void applyTheme(AppStore& store, const std::string& id, const std::string& name);

/// The pads the board search finds, in show order.
std::vector<ShowSet::ListedButton> searchHits(const AppStore& store);

// Boards and pages. The page operations act on the board the rail shows: when the selected board index
// names no board, the first board is selected before the operation.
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

// Pads, clocks and tools of the in-window menus (editing part).
void pasteButton(AppStore& store, const Uuid& onto);
void clearButton(AppStore& store, const Uuid& id);
void openAudioPatchSettings(AppStore& store);
void startGameClock(AppStore& store);
void pauseGameClock(AppStore& store);
void stopGameClock(AppStore& store, bool reset);
void startShotClock(AppStore& store);
void pauseShotClock(AppStore& store);
/// Back to the show's full shot-clock length.
void resetShotClockFull(AppStore& store);
void openMiniDaw(AppStore& store);
void syncLibrary(AppStore& store);
void importFolderToPage(AppStore& store, const std::filesystem::path& folder);

// Show files (files part).
void newShow(AppStore& store, bool demo);
void presentOpenPanel(AppStore& store);
void loadSet(AppStore& store, const std::filesystem::path& file);
void presentSavePanel(AppStore& store);
void openSaveProjectSheetAs(AppStore& store);
void restorePreviousSession(AppStore& store);
/// The recent project files, most recent first; empty without the files part.
std::vector<std::filesystem::path> recentProjectURLs(const AppStore& store);

// View layouts (editing part). Built-in layouts are named by their stored key ("pads" …).
struct BuiltInLayout {
    std::string key;
    std::string title;
};
/// The five built-in layouts in menu order.
std::vector<BuiltInLayout> builtInLayouts();
/// The built-in layout has the operator's own version stored.
bool layoutIsCustomized(const AppStore& store, const std::string& key);
/// The operator's named layouts, in list order.
std::vector<SavedViewLayout> customViewLayouts(const AppStore& store);
void applyOperatorLayout(AppStore& store, const std::string& key);
void updateFactoryLayout(AppStore& store, const std::string& key);
/// Makes the layout the active built-in one, then drops the operator's version of it.
void resetFactoryLayout(AppStore& store, const std::string& key);
void saveNewLayout(AppStore& store, const std::string& name);
void applySavedLayout(AppStore& store, const Uuid& id);
void updateSavedLayout(AppStore& store, const Uuid& id);
void renameSavedLayout(AppStore& store, const Uuid& id, const std::string& name);
void deleteSavedLayout(AppStore& store, const Uuid& id);

} // namespace bridge
} // namespace qv
