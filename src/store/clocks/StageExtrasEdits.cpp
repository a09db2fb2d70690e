// The stage display's extras (typography, positions, clock warnings) changed in one step: every card of
// the stage display editor writes through here, so each edit is stored, persisted and on stage at once.
#include "model/ShowOptions.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

void Clocks::editDsmExtras(const std::function<void(DsmStageExtras&)>& change) {
    auto options = store_.document().showOptions();
    DsmStageExtras extras = options.dsmExtras.value_or(DsmStageExtras{});
    change(extras);
    extras.clampWrapThresholds();
    options.dsmExtras = std::move(extras);
    store_.document().setShowOptions(std::move(options));
    store_.document().persistShowOptions(true);
    refreshSurfaces();
}

} // namespace qv
