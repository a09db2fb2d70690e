#include "shell/StoreBridge.h"

#include <algorithm>

#include "store/AppStore.h"
#include "store/editing/ViewLayoutRules.h"
#include "store/files/SaveProject.h"

namespace qv::bridge {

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

void newShow(AppStore& s, bool demo) { s.newShow(demo); }
void presentOpenPanel(AppStore& s) { s.presentOpenPanel(); }
void loadSet(AppStore& s, const std::filesystem::path& file) { s.loadSet(file); }
void presentSavePanel(AppStore& s) { s.presentSavePanel(); }
void openSaveProjectSheetAs(AppStore& s) { s.openSaveProjectSheet(SaveProjectPurpose::saveAs); }
void restorePreviousSession(AppStore& s) { s.restorePreviousSession(); }
std::vector<std::filesystem::path> recentProjectURLs(const AppStore& s) { return s.recentProjectURLs(); }

std::vector<ShowSet::ListedButton> searchHits(const AppStore& s) { return s.searchHits(); }

} // namespace qv::bridge
