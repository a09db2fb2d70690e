/*
 * Registers a factory that captures the stage pointer by value, so those windows must still exist
 * whenever the map's entry is later called.
 */
#include "settings/panes/SurfacesParts.h"

#include "settings/panes/SurfacesPane.h"
#include "store/AppStore.h"

namespace qv {

void addSurfacesPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const AppServices& services) {
    StageOutputs* stage = services.stage;
    if (!stage) return;
    panes[SettingsPane::surfaces] = [stage](AppStore& store, QWidget* parent) -> QWidget* {
        return new SurfacesPane(store.document(), store.clocks(), store.prompter(), *stage, parent);
    };
}

} // namespace qv
