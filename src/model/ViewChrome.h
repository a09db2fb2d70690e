#pragma once
// Which pieces of the main window show, and which mode pills the mode strip shows in which order.
// Kept in the settings store by the interface preferences and copied into saved view layouts.
#include "model/json/FieldList.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// One pill of the mode strip; its title is the one string it is stored, keyed and shown by.
enum class ModePillID {
    cue,
    multiPlay,
    fadeIn,
    fadeOut,
    loop,
    crossFade,
    rapidFire,
    duck,
    playlist,
    next,
    shuffle,
    equalizer,
    search,
    keys,
    video,
    resetPage
};

} // namespace qv

template <> struct qv::json::EnumStrings<qv::ModePillID> {
    static constexpr std::array<std::pair<qv::ModePillID, std::string_view>, 16> items{{
        {qv::ModePillID::cue, "Cue"},
        {qv::ModePillID::multiPlay, "Multi-Play"},
        {qv::ModePillID::fadeIn, "Fade In"},
        {qv::ModePillID::fadeOut, "Fade Out"},
        {qv::ModePillID::loop, "Loop"},
        {qv::ModePillID::crossFade, "Cross Fade"},
        {qv::ModePillID::rapidFire, "Rapid Fire"},
        {qv::ModePillID::duck, "Duck"},
        {qv::ModePillID::playlist, "Playlist"},
        {qv::ModePillID::next, "Next"},
        {qv::ModePillID::shuffle, "Shuffle"},
        {qv::ModePillID::equalizer, "Equalizer"},
        {qv::ModePillID::search, "Search"},
        {qv::ModePillID::keys, "Keys"},
        {qv::ModePillID::video, "Video"},
        {qv::ModePillID::resetPage, "Reset Page"},
    }};
};

namespace qv {

/// The pill's title ("Multi-Play", "Reset Page" …).
constexpr std::string_view title(ModePillID pill) { return json::toRaw(pill); }

/// The titles of the fifteen pills other than "Reset Page", in declaration order.
std::vector<std::string> defaultModePillOrder();
/// Every pill title mapped to true, except "Reset Page" mapped to false.
std::map<std::string, bool> defaultModePillVisibility();

struct ViewChrome {
    bool showTopChrome = true;
    bool showTransportDock = true;
    bool showStageHero = true;
    bool showModeStrip = true;
    bool showBoardGrid = true;
    bool showBoardLeftRail = true;
    bool showBoardRightRail = true;
    bool showStacksLeftRail = true;
    bool showStacksRightRail = true;
    bool showTopBrand = true;
    bool showTopRailToggles = true;
    bool showWorkspaceSwitcher = true;
    bool showShowTitle = true;
    bool showTopSearch = true;
    bool showTopMenus = true;
    bool showTopTheme = true;
    bool showTopSettings = true;
    bool showTopHelp = true;
    bool showHeroNowPlaying = true;
    bool showHeroClocks = true;
    bool showHeroGameClock = true;
    bool showHeroShotClock = true;
    bool showHeroWaveform = true;
    bool showHeroMaster = true;
    bool showDockStop = true;
    bool showDockPause = true;
    bool showDockMulti = true;
    bool showDockQuantize = true;
    bool showDockInstant = true;
    bool showDockMidiLearn = true;
    bool showDockMidiMap = true;
    bool showDockMonitor = true;
    bool showDockDevices = true;
    bool showDockStatus = true;
    bool showDockSoundCount = true;
    /// Pill title -> shown. A pill without an entry counts as shown, except "Reset Page".
    std::map<std::string, bool> modePillVisible = defaultModePillVisibility();
    /// Preferred left-to-right order of pill titles; may lack, repeat or hold unknown titles.
    std::vector<std::string> modePillOrder = defaultModePillOrder();

    /// The default record: every piece shown, the default pills in their default order.
    static ViewChrome defaults() { return ViewChrome{}; }

    /// A copy with an empty pill order replaced by the default order and an entry added for every
    /// pill that has none (true, "Reset Page" false); the flags are untouched.
    ViewChrome normalized() const;

    friend bool operator==(const ViewChrome&, const ViewChrome&) = default;
};

} // namespace qv

/// All 37 keys are required on reading and always written.
template <> struct qv::json::Fields<qv::ViewChrome> {
    using T = qv::ViewChrome;
    static constexpr auto list =
        fieldList(req("showTopChrome", &T::showTopChrome), req("showTransportDock", &T::showTransportDock),
                  req("showStageHero", &T::showStageHero), req("showModeStrip", &T::showModeStrip),
                  req("showBoardGrid", &T::showBoardGrid), req("showBoardLeftRail", &T::showBoardLeftRail),
                  req("showBoardRightRail", &T::showBoardRightRail), req("showStacksLeftRail", &T::showStacksLeftRail),
                  req("showStacksRightRail", &T::showStacksRightRail), req("showTopBrand", &T::showTopBrand),
                  req("showTopRailToggles", &T::showTopRailToggles),
                  req("showWorkspaceSwitcher", &T::showWorkspaceSwitcher), req("showShowTitle", &T::showShowTitle),
                  req("showTopSearch", &T::showTopSearch), req("showTopMenus", &T::showTopMenus),
                  req("showTopTheme", &T::showTopTheme), req("showTopSettings", &T::showTopSettings),
                  req("showTopHelp", &T::showTopHelp), req("showHeroNowPlaying", &T::showHeroNowPlaying),
                  req("showHeroClocks", &T::showHeroClocks), req("showHeroGameClock", &T::showHeroGameClock),
                  req("showHeroShotClock", &T::showHeroShotClock), req("showHeroWaveform", &T::showHeroWaveform),
                  req("showHeroMaster", &T::showHeroMaster), req("showDockStop", &T::showDockStop),
                  req("showDockPause", &T::showDockPause), req("showDockMulti", &T::showDockMulti),
                  req("showDockQuantize", &T::showDockQuantize), req("showDockInstant", &T::showDockInstant),
                  req("showDockMidiLearn", &T::showDockMidiLearn), req("showDockMidiMap", &T::showDockMidiMap),
                  req("showDockMonitor", &T::showDockMonitor), req("showDockDevices", &T::showDockDevices),
                  req("showDockStatus", &T::showDockStatus), req("showDockSoundCount", &T::showDockSoundCount),
                  req("modePillVisible", &T::modePillVisible), req("modePillOrder", &T::modePillOrder));
};

extern template struct qv::json::FieldCodec<qv::ViewChrome>;
