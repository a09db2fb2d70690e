// The show's name and theme, and the theme new shows start with.
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"

namespace qv {

void ShowEditing::applyTheme(const std::string& id, const std::string& name) {
    if (store_.document().show().themeId == id) return;
    store_.document().registerUndo("Theme · " + name);
    store_.document().editShow([&](ShowSet& s) { s.themeId = id; });
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Theme: " + name);
}

void ShowEditing::renameShow(const std::string& name) {
    if (store_.document().show().name == name) return;
    store_.document().editShow([&](ShowSet& s) { s.name = name; });
    store_.document().markShowChanged();
}

void ShowEditing::chooseDefaultTheme(const std::string& id) {
    settings().set(UIPrefs::Key::defaultThemeId, id);
    if (store_.document().show().themeId == id) return;
    store_.document().editShow([&](ShowSet& s) { s.themeId = id; });
    store_.document().markShowChanged();
}

} // namespace qv
