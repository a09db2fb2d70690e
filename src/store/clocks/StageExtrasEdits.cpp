// The stage display's extras (typography, positions, clock warnings) changed in one step: every card of
// the stage display editor and the Surfaces page writes through here, so each edit is stored, persisted
// and on stage at once.
#include "model/ShowOptions.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

void Clocks::editDsmExtras(const std::function<void(DsmStageExtras&)>& change) {
    auto options = document_.showOptions();
    DsmStageExtras extras = options.dsmExtras.value_or(DsmStageExtras{});
    change(extras);
    extras.clampWrapThresholds();
    options.dsmExtras = std::move(extras);
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    refreshSurfaces();
}

void Clocks::setStageExtraSwitch(StageExtraSwitch which, bool on) {
    editDsmExtras([which, on](DsmStageExtras& x) {
        switch (which) {
        case StageExtraSwitch::timeOfDay: x.showTimeOfDay = on; return;
        case StageExtraSwitch::progress: x.showProgress = on; return;
        case StageExtraSwitch::nextCue: x.showNext = on; return;
        case StageExtraSwitch::stageName: x.showStageTitle = on; return;
        }
    });
}

void Clocks::setStageClockScale(DsmClockScale scale) {
    editDsmExtras([scale](DsmStageExtras& x) { x.clockScale = scale; });
}

void Clocks::setStageExtraNumber(std::optional<double> DsmStageExtras::*field, double value) {
    editDsmExtras([field, value](DsmStageExtras& x) { x.*field = value; });
}

void Clocks::setStageExtraText(std::optional<std::string> DsmStageExtras::*field, const std::string& value) {
    editDsmExtras([field, &value](DsmStageExtras& x) { x.*field = value; });
}

void Clocks::setStageMessagePlace(DsmMessagePlace place, double y) {
    editDsmExtras([place, y](DsmStageExtras& x) {
        x.messagePlace = std::string(json::toRaw(place));
        x.messageY = y;
    });
}

} // namespace qv
