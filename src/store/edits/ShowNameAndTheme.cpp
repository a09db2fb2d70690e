// The show's name and theme, and the theme new shows start with.
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {

// Edits the show's name and theme id through the document, then marks the show changed; an equal
// value leaves the show untouched. Only applyTheme registers an undo step, before its edit.
void ShowEditing::applyTheme(const std::string& id, const std::string& name) {
    if (document_.show().themeId == id) return;
    document_.registerUndo("Theme · " + name);
    document_.editShow([&](ShowSet& s) { s.themeId = id; });
    document_.markShowChanged();
    status_.set("Theme: " + name);
}

void ShowEditing::renameShow(const std::string& name) {
    if (document_.show().name == name) return;
    document_.editShow([&](ShowSet& s) { s.name = name; });
    document_.markShowChanged();
}

void ShowEditing::chooseDefaultTheme(const std::string& id) {
    // Set before the equality check, so the default is stored even when the open show already has
    // this theme.
    settings().set(UIPrefs::Key::defaultThemeId, id);
    if (document_.show().themeId == id) return;
    document_.editShow([&](ShowSet& s) { s.themeId = id; });
    document_.markShowChanged();
}

} // namespace qv
