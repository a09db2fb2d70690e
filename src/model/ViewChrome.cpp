#include "model/ViewChrome.h"

#include "model/json/JsonCodec.h"

namespace qv {

namespace {

// The flags in declaration order with their JSON keys.
constexpr std::array<std::pair<std::string_view, bool ViewChrome::*>, 35> kFlags{{
    {"showTopChrome", &ViewChrome::showTopChrome},
    {"showTransportDock", &ViewChrome::showTransportDock},
    {"showStageHero", &ViewChrome::showStageHero},
    {"showModeStrip", &ViewChrome::showModeStrip},
    {"showBoardGrid", &ViewChrome::showBoardGrid},
    {"showBoardLeftRail", &ViewChrome::showBoardLeftRail},
    {"showBoardRightRail", &ViewChrome::showBoardRightRail},
    {"showStacksLeftRail", &ViewChrome::showStacksLeftRail},
    {"showStacksRightRail", &ViewChrome::showStacksRightRail},
    {"showTopBrand", &ViewChrome::showTopBrand},
    {"showTopRailToggles", &ViewChrome::showTopRailToggles},
    {"showWorkspaceSwitcher", &ViewChrome::showWorkspaceSwitcher},
    {"showShowTitle", &ViewChrome::showShowTitle},
    {"showTopSearch", &ViewChrome::showTopSearch},
    {"showTopMenus", &ViewChrome::showTopMenus},
    {"showTopTheme", &ViewChrome::showTopTheme},
    {"showTopSettings", &ViewChrome::showTopSettings},
    {"showTopHelp", &ViewChrome::showTopHelp},
    {"showHeroNowPlaying", &ViewChrome::showHeroNowPlaying},
    {"showHeroClocks", &ViewChrome::showHeroClocks},
    {"showHeroGameClock", &ViewChrome::showHeroGameClock},
    {"showHeroShotClock", &ViewChrome::showHeroShotClock},
    {"showHeroWaveform", &ViewChrome::showHeroWaveform},
    {"showHeroMaster", &ViewChrome::showHeroMaster},
    {"showDockStop", &ViewChrome::showDockStop},
    {"showDockPause", &ViewChrome::showDockPause},
    {"showDockMulti", &ViewChrome::showDockMulti},
    {"showDockQuantize", &ViewChrome::showDockQuantize},
    {"showDockInstant", &ViewChrome::showDockInstant},
    {"showDockMidiLearn", &ViewChrome::showDockMidiLearn},
    {"showDockMidiMap", &ViewChrome::showDockMidiMap},
    {"showDockMonitor", &ViewChrome::showDockMonitor},
    {"showDockDevices", &ViewChrome::showDockDevices},
    {"showDockStatus", &ViewChrome::showDockStatus},
    {"showDockSoundCount", &ViewChrome::showDockSoundCount},
}};

} // namespace

std::vector<std::string> defaultModePillOrder() {
    std::vector<std::string> out;
    for (auto pill : json::allCases<ModePillID>())
        if (pill != ModePillID::resetPage) out.emplace_back(title(pill));
    return out;
}

std::map<std::string, bool> defaultModePillVisibility() {
    std::map<std::string, bool> out;
    for (auto pill : json::allCases<ModePillID>())
        out.emplace(title(pill), pill != ModePillID::resetPage);
    return out;
}

ViewChrome ViewChrome::normalized() const {
    ViewChrome out = *this;
    if (out.modePillOrder.empty()) out.modePillOrder = defaultModePillOrder();
    for (const auto& [title, visible] : defaultModePillVisibility())
        out.modePillVisible.try_emplace(title, visible);
    return out;
}

} // namespace qv

namespace qv::json {

ViewChrome Codec<ViewChrome>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    ViewChrome v;
    for (const auto& [key, flag] : kFlags)
        v.*flag = r.required<bool>(key);
    v.modePillVisible = r.required<std::map<std::string, bool>>("modePillVisible");
    v.modePillOrder = r.required<std::vector<std::string>>("modePillOrder");
    return v;
}

void Codec<ViewChrome>::write(Writer& out, const ViewChrome& v) {
    ObjectWriter w(out);
    for (const auto& [key, flag] : kFlags)
        w.set(key, v.*flag);
    w.set("modePillVisible", v.modePillVisible);
    w.set("modePillOrder", v.modePillOrder);
    w.end();
}

} // namespace qv::json
