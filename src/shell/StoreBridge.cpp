#include "shell/StoreBridge.h"

#include "store/AppStore.h"

namespace qv::bridge {

#if QV_STORE_HAS_EDITING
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
void selectPage(AppStore& s, std::int64_t i) { s.selectPage(i); }
void addPage(AppStore& s) { s.addPage(); }
void copyPage(AppStore& s, std::int64_t i) { s.copyPage(i); }
void pastePage(AppStore& s, std::int64_t i) { s.pastePage(i); }
void clearPage(AppStore& s, std::int64_t i) { s.clearPage(i); }
void deletePage(AppStore& s, std::int64_t i) { s.deletePage(i); }
void togglePagePlaylist(AppStore& s, std::int64_t i) { s.togglePagePlaylist(i); }
void renamePage(AppStore& s, std::int64_t i, const std::string& name) { s.renamePage(i, name); }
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
#endif

#if QV_STORE_HAS_PLAYBACK
std::vector<ShowSet::ListedButton> searchHits(const AppStore& s) { return s.searchHits(); }
#else
std::vector<ShowSet::ListedButton> searchHits(const AppStore&) { return {}; }
#endif

} // namespace qv::bridge
