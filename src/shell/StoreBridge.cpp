/*
 * Passes each call on to the part of the store that does the work: view, editing, patch, clocks,
 * media, files or shell. Page operations go through onShownBoard first, so they may change the
 * selected board as well as the page. Layouts are either the operator's own, named by id, or
 * built-in ones, named by a string key; a stored entry with a factory key is the operator's
 * version of a built-in one. Nothing is kept here between calls.
 */
#include "shell/StoreBridge.h"

#include <algorithm>

#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/editing/ShowEditing.h"
#include "store/editing/ViewLayoutRules.h"
#include "store/files/SaveProject.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::bridge {

namespace {
/// An out-of-range board selection shows the first board; page operations must act on that one too.
AppStore& onShownBoard(AppStore& s) {
    const auto& show = s.document().show();
    const auto i = show.selectedGroupIndex;
    // With three groups, an index of -1 or 3 selects group 0, while 0 to 2 stay as they are. An
    // empty show is left alone, as it has no group to select.
    if (!show.groups.empty() && (i < 0 || i >= std::int64_t(show.groups.size()))) s.editing().selectGroup(0);
    return s;
}
} // namespace

void toggleActiveLeftRail(AppStore& s) { s.view().toggleActiveLeftRail(); }
void toggleActiveRightRail(AppStore& s) { s.view().toggleActiveRightRail(); }
void toggleActiveStageFocus(AppStore& s) { s.view().toggleActiveStageFocus(); }
void endLayoutDrag(AppStore& s) { s.view().endLayoutDrag(); }
void applyTheme(AppStore& s, const std::string& id, const std::string& name) { s.editing().applyTheme(id, name); }
void selectGroup(AppStore& s, std::int64_t i) { s.editing().selectGroup(i); }
void addGroup(AppStore& s) { s.editing().addGroup(); }
// Board operations are given the board's own index, so they skip onShownBoard and leave a
// selection that is out of range as it is.
void copyBoard(AppStore& s, std::int64_t i) { s.editing().copyBoard(i); }
void pasteBoard(AppStore& s, std::int64_t i) { s.editing().pasteBoard(i); }
void clearBoard(AppStore& s, std::int64_t i) { s.editing().clearBoard(i); }
// onShownBoard has to finish before the page call, because i counts pages within the selected
// board. With selected index 7 in a show of two boards, board 0 is selected first and i then names
// one of its pages. The new selection stays after the call.
void selectPage(AppStore& s, std::int64_t i) { onShownBoard(s).editing().selectPage(i); }
void addPage(AppStore& s) { onShownBoard(s).editing().addPage(); }
void copyPage(AppStore& s, std::int64_t i) { onShownBoard(s).editing().copyPage(i); }
void pastePage(AppStore& s, std::int64_t i) { onShownBoard(s).editing().pastePage(i); }
void clearPage(AppStore& s, std::int64_t i) { onShownBoard(s).editing().clearPage(i); }
void deletePage(AppStore& s, std::int64_t i) { onShownBoard(s).editing().deletePage(i); }
void togglePagePlaylist(AppStore& s, std::int64_t i) { onShownBoard(s).editing().togglePagePlaylist(i); }
void renamePage(AppStore& s, std::int64_t i, const std::string& name) { onShownBoard(s).editing().renamePage(i, name); }
// Pads are named by id, not by position, so the two pad calls need no corrected board selection.
void pasteButton(AppStore& s, const Uuid& onto) { s.editing().pasteButton(onto); }
void clearButton(AppStore& s, const Uuid& id) { s.editing().clearButton(id); }
void openAudioPatchSettings(AppStore& s) { s.patch().openAudioPatchSettings(); }
void startGameClock(AppStore& s) { s.clocks().startGameClock(); }
void pauseGameClock(AppStore& s) { s.clocks().pauseGameClock(); }
void stopGameClock(AppStore& s, bool reset) { s.clocks().stopGameClock(reset); }
void startShotClock(AppStore& s) { s.clocks().startShotClock(); }
void pauseShotClock(AppStore& s) { s.clocks().pauseShotClock(); }
// The reset mode is fixed here, which keeps the Clocks types out of the bridge's header.
void resetShotClockFull(AppStore& s) { s.clocks().resetShotClock(Clocks::ShotClockResetMode::fullReset); }
void openMiniDaw(AppStore& s) { s.editing().openMiniDaw(); }
void syncLibrary(AppStore& s) { s.media().syncLibrary(); }
void importFolderToPage(AppStore& s, const std::filesystem::path& folder) { s.media().importFolderToPage(folder); }

bool layoutIsCustomized(const AppStore& s, const std::string& key) {
    const auto& all = s.view().viewLayouts();
    // An entry without a factory key equals no key, not even an empty string, so the operator's
    // named layouts never count as a customised built-in.
    return std::any_of(all.begin(), all.end(), [&](const SavedViewLayout& l) { return l.factoryKey == key; });
}

// The counterpart of layoutIsCustomized: entries with a factory key are left out, since they stand
// for built-in layouts. The result holds copies, so changing it does not touch the store.
std::vector<SavedViewLayout> customViewLayouts(const AppStore& s) {
    std::vector<SavedViewLayout> out;
    for (const auto& l : s.view().viewLayouts())
        if (!l.factoryKey) out.push_back(l);
    return out;
}

// The order is that of kOperatorLayouts, and key and title are copied into strings that the result
// owns.
std::vector<BuiltInLayout> builtInLayouts() {
    std::vector<BuiltInLayout> out;
    for (auto l : editing::kOperatorLayouts)
        out.push_back({std::string(editing::layoutKey(l)), std::string(editing::layoutTitle(l))});
    return out;
}
// A key that layoutForKey does not know gives an empty result, and the call then does nothing and
// reports nothing; updateFactoryLayout below does the same.
void applyOperatorLayout(AppStore& s, const std::string& key) {
    if (auto l = editing::layoutForKey(key)) s.view().applyOperatorLayout(*l);
}
void updateFactoryLayout(AppStore& s, const std::string& key) {
    if (auto l = editing::layoutForKey(key)) s.view().updateFactoryLayout(*l);
}
void resetFactoryLayout(AppStore& s, const std::string& key) {
    // The reset takes no key and works on the active one, so this line must come first; the other
    // way round, the layout active before the call would lose its stored version.
    s.view().setActiveFactoryKey(key);
    s.view().resetActiveFactoryLayout();
}
void saveNewLayout(AppStore& s, const std::string& name) { s.view().saveNewLayout(name); }
void applySavedLayout(AppStore& s, const Uuid& id) { s.view().applySavedLayout(id); }
void updateSavedLayout(AppStore& s, const Uuid& id) { s.view().updateSavedLayout(id); }
void renameSavedLayout(AppStore& s, const Uuid& id, const std::string& name) { s.view().renameSavedLayout(id, name); }
void deleteSavedLayout(AppStore& s, const Uuid& id) { s.view().deleteSavedLayout(id); }

void newShow(AppStore& s, bool demo) { s.files().newShow(demo); }
void presentOpenPanel(AppStore& s) { s.files().presentOpenPanel(); }
void loadSet(AppStore& s, const std::filesystem::path& file) { s.files().loadSet(file); }
void presentSavePanel(AppStore& s) { s.files().presentSavePanel(); }
void openSaveProjectSheetAs(AppStore& s) { s.files().openSaveProjectSheet(SaveProjectPurpose::saveAs); }
void restorePreviousSession(AppStore& s) { s.files().restorePreviousSession(); }
std::vector<std::filesystem::path> recentProjectURLs(const AppStore& s) { return s.files().recentProjectURLs(); }

std::vector<ShowSet::ListedButton> searchHits(const AppStore& s) { return s.shell().searchHits(); }

} // namespace qv::bridge
