#include "shell/StoreBridge.h"

#include <algorithm>

#include "store/AppStore.h"
#if QV_STORE_HAS_EDITING
#include "store/editing/ViewLayoutRules.h"
#endif
#if QV_STORE_HAS_FILES
#include "store/files/SaveProject.h"
#endif

namespace qv::bridge {

#if QV_STORE_HAS_EDITING
namespace {
/// An out-of-range board selection shows the first board; page operations must act on that one too.
AppStore& onShownBoard(AppStore& s) {
    const auto& show = s.show();
    const auto i = show.selectedGroupIndex;
    if (!show.groups.empty() && (i < 0 || i >= std::int64_t(show.groups.size()))) s.selectGroup(0);
    return s;
}
} // namespace

void toggleActiveLeftRail(AppStore& s) { s.toggleActiveLeftRail(); }
void toggleActiveRightRail(AppStore& s) { s.toggleActiveRightRail(); }
void toggleActiveStageFocus(AppStore& s) { s.toggleActiveStageFocus(); }
void endLayoutDrag(AppStore& s) { s.endLayoutDrag(); }
void applyTheme(AppStore& s, const std::string& id, const std::string& name) { s.applyTheme(id, name); }
void openSettings(AppStore& s, SettingsPane) {
    s.setSettingsPane(qv::SettingsPane::general);
    s.setShown(AppStore::Sheet::showSetup, true);
}
void selectGroup(AppStore& s, std::int64_t i) { s.selectGroup(i); }
void addGroup(AppStore& s) { s.addGroup(); }
void copyBoard(AppStore& s, std::int64_t i) { s.copyBoard(i); }
void pasteBoard(AppStore& s, std::int64_t i) { s.pasteBoard(i); }
void clearBoard(AppStore& s, std::int64_t i) { s.clearBoard(i); }
void selectPage(AppStore& s, std::int64_t i) { onShownBoard(s).selectPage(i); }
void addPage(AppStore& s) { onShownBoard(s).addPage(); }
void copyPage(AppStore& s, std::int64_t i) { onShownBoard(s).copyPage(i); }
void pastePage(AppStore& s, std::int64_t i) { onShownBoard(s).pastePage(i); }
void clearPage(AppStore& s, std::int64_t i) { onShownBoard(s).clearPage(i); }
void deletePage(AppStore& s, std::int64_t i) { onShownBoard(s).deletePage(i); }
void togglePagePlaylist(AppStore& s, std::int64_t i) { onShownBoard(s).togglePagePlaylist(i); }
void renamePage(AppStore& s, std::int64_t i, const std::string& name) { onShownBoard(s).renamePage(i, name); }
void pasteButton(AppStore& s, const Uuid& onto) { s.pasteButton(onto); }
void clearButton(AppStore& s, const Uuid& id) { s.clearButton(id); }
void openAudioPatchSettings(AppStore& s) { s.openAudioPatchSettings(); }
void startGameClock(AppStore& s) { s.startGameClock(); }
void pauseGameClock(AppStore& s) { s.pauseGameClock(); }
void stopGameClock(AppStore& s, bool reset) { s.stopGameClock(reset); }
void startShotClock(AppStore& s) { s.startShotClock(); }
void pauseShotClock(AppStore& s) { s.pauseShotClock(); }
void resetShotClockFull(AppStore& s) { s.resetShotClock(AppStore::ShotClockResetMode::fullReset); }
void openMiniDaw(AppStore& s) { s.openMiniDaw(); }
void syncLibrary(AppStore& s) { s.syncLibrary(); }
void importFolderToPage(AppStore& s, const std::filesystem::path& folder) { s.importFolderToPage(folder); }
#else
// Without the editing part the controls are disabled; a call that arrives anyway changes only what the
// core store already offers.
void toggleActiveLeftRail(AppStore&) {}
void toggleActiveRightRail(AppStore&) {}
void toggleActiveStageFocus(AppStore&) {}
void endLayoutDrag(AppStore& s) { s.setLayoutDragging(false); }
void applyTheme(AppStore&, const std::string&, const std::string&) {}
void openSettings(AppStore& s, SettingsPane) { s.setShown(AppStore::Sheet::showSetup, true); }
void selectGroup(AppStore&, std::int64_t) {}
void addGroup(AppStore&) {}
void copyBoard(AppStore&, std::int64_t) {}
void pasteBoard(AppStore&, std::int64_t) {}
void clearBoard(AppStore&, std::int64_t) {}
void selectPage(AppStore&, std::int64_t) {}
void addPage(AppStore&) {}
void copyPage(AppStore&, std::int64_t) {}
void pastePage(AppStore&, std::int64_t) {}
void clearPage(AppStore&, std::int64_t) {}
void deletePage(AppStore&, std::int64_t) {}
void togglePagePlaylist(AppStore&, std::int64_t) {}
void renamePage(AppStore&, std::int64_t, const std::string&) {}
void pasteButton(AppStore&, const Uuid&) {}
void clearButton(AppStore&, const Uuid&) {}
void openAudioPatchSettings(AppStore&) {}
void startGameClock(AppStore&) {}
void pauseGameClock(AppStore&) {}
void stopGameClock(AppStore&, bool) {}
void startShotClock(AppStore&) {}
void pauseShotClock(AppStore&) {}
void resetShotClockFull(AppStore&) {}
void openMiniDaw(AppStore&) {}
void syncLibrary(AppStore&) {}
void importFolderToPage(AppStore&, const std::filesystem::path&) {}
#endif

bool layoutIsCustomized(const AppStore& s, const std::string& key) {
    const auto& all = s.viewLayouts();
    return std::any_of(all.begin(), all.end(), [&](const SavedViewLayout& l) { return l.factoryKey == key; });
}

std::vector<SavedViewLayout> customViewLayouts(const AppStore& s) {
    std::vector<SavedViewLayout> out;
    for (const auto& l : s.viewLayouts())
        if (!l.factoryKey) out.push_back(l);
    return out;
}

#if QV_STORE_HAS_EDITING
std::vector<BuiltInLayout> builtInLayouts() {
    std::vector<BuiltInLayout> out;
    for (auto l : editing::kOperatorLayouts)
        out.push_back({std::string(editing::layoutKey(l)), std::string(editing::layoutTitle(l))});
    return out;
}
void applyOperatorLayout(AppStore& s, const std::string& key) {
    if (auto l = editing::layoutForKey(key)) s.applyOperatorLayout(*l);
}
void updateFactoryLayout(AppStore& s, const std::string& key) {
    if (auto l = editing::layoutForKey(key)) s.updateFactoryLayout(*l);
}
void resetFactoryLayout(AppStore& s, const std::string& key) {
    s.setActiveFactoryKey(key);
    s.resetActiveFactoryLayout();
}
void saveNewLayout(AppStore& s, const std::string& name) { s.saveNewLayout(name); }
void applySavedLayout(AppStore& s, const Uuid& id) { s.applySavedLayout(id); }
void updateSavedLayout(AppStore& s, const Uuid& id) { s.updateSavedLayout(id); }
void renameSavedLayout(AppStore& s, const Uuid& id, const std::string& name) { s.renameSavedLayout(id, name); }
void deleteSavedLayout(AppStore& s, const Uuid& id) { s.deleteSavedLayout(id); }
#else
std::vector<BuiltInLayout> builtInLayouts() {
    return {{"pads", "Pads"}, {"cues", "Cues"}, {"playlist", "Playlist"}, {"game", "Game"}, {"full", "Full"}};
}
void applyOperatorLayout(AppStore&, const std::string&) {}
void updateFactoryLayout(AppStore&, const std::string&) {}
void resetFactoryLayout(AppStore&, const std::string&) {}
void saveNewLayout(AppStore&, const std::string&) {}
void applySavedLayout(AppStore&, const Uuid&) {}
void updateSavedLayout(AppStore&, const Uuid&) {}
void renameSavedLayout(AppStore&, const Uuid&, const std::string&) {}
void deleteSavedLayout(AppStore&, const Uuid&) {}
#endif

#if QV_STORE_HAS_FILES
void newShow(AppStore& s, bool demo) { s.newShow(demo); }
void presentOpenPanel(AppStore& s) { s.presentOpenPanel(); }
void loadSet(AppStore& s, const std::filesystem::path& file) { s.loadSet(file); }
void presentSavePanel(AppStore& s) { s.presentSavePanel(); }
void openSaveProjectSheetAs(AppStore& s) { s.openSaveProjectSheet(SaveProjectPurpose::saveAs); }
void restorePreviousSession(AppStore& s) { s.restorePreviousSession(); }
std::vector<std::filesystem::path> recentProjectURLs(const AppStore& s) { return s.recentProjectURLs(); }
#else
void newShow(AppStore&, bool) {}
void presentOpenPanel(AppStore&) {}
void loadSet(AppStore&, const std::filesystem::path&) {}
void presentSavePanel(AppStore&) {}
void openSaveProjectSheetAs(AppStore&) {}
void restorePreviousSession(AppStore&) {}
std::vector<std::filesystem::path> recentProjectURLs(const AppStore&) { return {}; }
#endif

#if QV_STORE_HAS_PLAYBACK
std::vector<ShowSet::ListedButton> searchHits(const AppStore& s) { return s.searchHits(); }
#else
std::vector<ShowSet::ListedButton> searchHits(const AppStore&) { return {}; }
#endif

} // namespace qv::bridge
