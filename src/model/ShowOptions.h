#pragma once
// Show-wide operating options: the stacks-to-board spill, sport and clocks, the stage display and
// scoreboard, the output buses, the audio patch with its presets, the default cue bus. The show
// holds it under "options"; the store also keeps a copy under "qv.showOptions.v1".
#include "model/AudioBusChannel.h"
#include "model/AudioBusId.h"
#include "model/AudioIoConfig.h"
#include "model/GameClockState.h"
#include "model/json/FieldList.h"
#include "model/stage/DsmStageExtras.h"
#include "model/stage/DsmVideo.h"
#include "platform/core/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SettingsStore;

/// How a pad that a cue stack fires is mirrored on the board.
enum class StacksToBoardSpillMode { off, lightPad, lightAndSelect, lightSelectAndNow, fullMirror };

struct ShowOptions {
    bool stacksToBoardSpillEnabled = true; // false: spill off whatever the mode says
    StacksToBoardSpillMode stacksToBoardSpillMode = StacksToBoardSpillMode::lightSelectAndNow;
    SportProfile sportProfile = SportProfile::generic;
    bool gameClockEnabled = false;
    GameClockDirection gameClockDirection = GameClockDirection::countDown;
    double gameClockDurationSec = 900;
    GameClockDisplayStyle gameClockStyle = GameClockDisplayStyle::mmSs;
    bool gameClockShowInHero = true;
    bool gameClockShowOnDsm = true;
    bool gameClockShowOnScoreboard = true;
    bool gameClockAutoStartOnStackGo = false;
    bool gameClockPauseOnStopAll = true;
    bool gameClockHornOnZero = true;
    bool gameClockFlashOnZero = true;
    bool shotClockEnabled = false;
    double shotClockDurationSec = 24;
    double shotClockOffensiveReboundSec = 14;
    bool shotClockShowInHero = true;
    bool shotClockShowOnDsm = true;
    bool shotClockShowOnScoreboard = true;
    bool shotClockHornOnZero = true;
    bool shotClockPauseWithGameClock = true;
    bool dsmEnabled = false; // set while the stage window is open
    bool dsmShowCountdown = true;
    bool dsmShowStandbyTitle = true;
    bool dsmShowNotes = true;
    bool dsmShowCustomText = true;
    bool dsmShowGameClock = true;
    bool dsmShowShotClock = true;
    std::string dsmCustomText;
    std::string dsmTitle = "DOWNSTAGE";
    double dsmGoCountdownSec = 5;
    bool dsmAlwaysOnTop = true;
    std::int64_t dsmScreenIndex = 1;
    bool dsmMuteVideoAudio = true;
    bool dsmAutoPushOnVideo = true;
    bool dsmOverlayOnVideo = true;
    bool dsmCatchUntargetedVideo = false;
    DsmVideoEndAction dsmVideoEndAction = DsmVideoEndAction::confidence;
    DsmVideoFit dsmVideoFit = DsmVideoFit::aspect;
    double dsmOverlayOpacity = 0.55;
    std::string dsmIdleImagePath;        // empty when none
    std::string dsmTemplate = "default"; // raw value of a DsmLayout, kept as any text
    std::optional<DsmStageExtras> dsmExtras;
    bool scoreboardEnabled = false;
    bool scoreboardShowGameClock = true;
    bool scoreboardShowShotClock = true;
    bool scoreboardShowPeriod = true;
    bool scoreboardShowHomeAway = true;
    std::string scoreboardHomeName = "HOME";
    std::string scoreboardAwayName = "AWAY";
    std::int64_t scoreboardHomeScore = 0;
    std::int64_t scoreboardAwayScore = 0;
    std::string scoreboardPeriodLabel = "1";
    std::string scoreboardCustomText;
    bool scoreboardAlwaysOnTop = true;
    bool scoreboardPossessionHome = true;
    bool spillNeverStealSelectionInShowMode = false;
    std::vector<AudioBusChannel> buses = defaultBuses(); // one entry per bus in normal use
    AudioIoConfig io;
    std::vector<AudioPatchPreset> patchPresets;
    std::optional<Uuid> activePatchPresetId; // the preset last saved or loaded
    CueOutputBus defaultCueBus = CueOutputBus::automatic;
    float monitorDimAmount = 0.35f;
    std::vector<std::int64_t> patchSafeOutChannels;

    static constexpr std::string_view settingsKey = "qv.showOptions.v1";

    /// One default channel per bus, in bus order, each named by the bus's title.
    static std::vector<AudioBusChannel> defaultBuses();

    /// Appends the default channel of every bus without an entry (all eight when the list is
    /// empty); existing entries, duplicates included, keep their place and values.
    void ensureBuses();
    /// The first entry of `id`, or its default channel (not stored) when there is none.
    AudioBusChannel bus(AudioBusId id) const;
    /// Replaces the first entry of the channel's bus, or appends it. A volume that is not finite
    /// is not taken: the bus keeps its stored volume, so the options stay savable.
    void setBus(const AudioBusChannel& channel);
    /// The linear gain the bus contributes: 0 when muted or disabled, else volume × master with
    /// both limited to 0…1 (not-a-number counts as 0).
    float effectiveBusGain(AudioBusId id, float master) const;

    friend bool operator==(const ShowOptions&, const ShowOptions&) = default;
};

/// The store's copy of the options in the settings store; nothing when none is stored or it does
/// not decode (never written back).
std::optional<ShowOptions> readStoredShowOptions(const SettingsStore& store);
/// Writes the copy; false (with the reason in `error`) and nothing written when it cannot be encoded.
bool writeStoredShowOptions(SettingsStore& store, const ShowOptions& options, std::string* error = nullptr);

} // namespace qv

template <> struct qv::json::EnumStrings<qv::StacksToBoardSpillMode> {
    static constexpr std::array<std::pair<qv::StacksToBoardSpillMode, std::string_view>, 5> items{
        {{qv::StacksToBoardSpillMode::off, "off"},
         {qv::StacksToBoardSpillMode::lightPad, "lightPad"},
         {qv::StacksToBoardSpillMode::lightAndSelect, "lightAndSelect"},
         {qv::StacksToBoardSpillMode::lightSelectAndNow, "lightSelectAndNow"},
         {qv::StacksToBoardSpillMode::fullMirror, "fullMirror"}}};
};

template <> struct qv::json::Fields<qv::ShowOptions> {
    using T = qv::ShowOptions;
    static constexpr auto list = fieldList(
        req("stacksToBoardSpillEnabled", &T::stacksToBoardSpillEnabled),
        req("stacksToBoardSpillMode", &T::stacksToBoardSpillMode), req("sportProfile", &T::sportProfile),
        req("gameClockEnabled", &T::gameClockEnabled), req("gameClockDirection", &T::gameClockDirection),
        req("gameClockDurationSec", &T::gameClockDurationSec), req("gameClockStyle", &T::gameClockStyle),
        req("gameClockShowInHero", &T::gameClockShowInHero), req("gameClockShowOnDsm", &T::gameClockShowOnDsm),
        req("gameClockShowOnScoreboard", &T::gameClockShowOnScoreboard),
        req("gameClockAutoStartOnStackGo", &T::gameClockAutoStartOnStackGo),
        req("gameClockPauseOnStopAll", &T::gameClockPauseOnStopAll),
        req("gameClockHornOnZero", &T::gameClockHornOnZero), req("gameClockFlashOnZero", &T::gameClockFlashOnZero),
        req("shotClockEnabled", &T::shotClockEnabled), req("shotClockDurationSec", &T::shotClockDurationSec),
        req("shotClockOffensiveReboundSec", &T::shotClockOffensiveReboundSec),
        req("shotClockShowInHero", &T::shotClockShowInHero), req("shotClockShowOnDsm", &T::shotClockShowOnDsm),
        req("shotClockShowOnScoreboard", &T::shotClockShowOnScoreboard),
        req("shotClockHornOnZero", &T::shotClockHornOnZero),
        req("shotClockPauseWithGameClock", &T::shotClockPauseWithGameClock), req("dsmEnabled", &T::dsmEnabled),
        req("dsmShowCountdown", &T::dsmShowCountdown), req("dsmShowStandbyTitle", &T::dsmShowStandbyTitle),
        req("dsmShowNotes", &T::dsmShowNotes), req("dsmShowCustomText", &T::dsmShowCustomText),
        req("dsmShowGameClock", &T::dsmShowGameClock), req("dsmShowShotClock", &T::dsmShowShotClock),
        req("dsmCustomText", &T::dsmCustomText), req("dsmTitle", &T::dsmTitle),
        req("dsmGoCountdownSec", &T::dsmGoCountdownSec), req("dsmAlwaysOnTop", &T::dsmAlwaysOnTop),
        req("dsmScreenIndex", &T::dsmScreenIndex), req("dsmMuteVideoAudio", &T::dsmMuteVideoAudio),
        req("dsmAutoPushOnVideo", &T::dsmAutoPushOnVideo), req("dsmOverlayOnVideo", &T::dsmOverlayOnVideo),
        req("dsmCatchUntargetedVideo", &T::dsmCatchUntargetedVideo), req("dsmVideoEndAction", &T::dsmVideoEndAction),
        req("dsmVideoFit", &T::dsmVideoFit), req("dsmOverlayOpacity", &T::dsmOverlayOpacity),
        req("dsmIdleImagePath", &T::dsmIdleImagePath), req("dsmTemplate", &T::dsmTemplate),
        opt("dsmExtras", &T::dsmExtras), req("scoreboardEnabled", &T::scoreboardEnabled),
        req("scoreboardShowGameClock", &T::scoreboardShowGameClock),
        req("scoreboardShowShotClock", &T::scoreboardShowShotClock),
        req("scoreboardShowPeriod", &T::scoreboardShowPeriod),
        req("scoreboardShowHomeAway", &T::scoreboardShowHomeAway), req("scoreboardHomeName", &T::scoreboardHomeName),
        req("scoreboardAwayName", &T::scoreboardAwayName), req("scoreboardHomeScore", &T::scoreboardHomeScore),
        req("scoreboardAwayScore", &T::scoreboardAwayScore), req("scoreboardPeriodLabel", &T::scoreboardPeriodLabel),
        req("scoreboardCustomText", &T::scoreboardCustomText), req("scoreboardAlwaysOnTop", &T::scoreboardAlwaysOnTop),
        req("scoreboardPossessionHome", &T::scoreboardPossessionHome),
        req("spillNeverStealSelectionInShowMode", &T::spillNeverStealSelectionInShowMode), req("buses", &T::buses),
        req("io", &T::io), req("patchPresets", &T::patchPresets), opt("activePatchPresetId", &T::activePatchPresetId),
        req("defaultCueBus", &T::defaultCueBus), req("monitorDimAmount", &T::monitorDimAmount),
        req("patchSafeOutChannels", &T::patchSafeOutChannels));
};

extern template struct qv::json::FieldCodec<qv::ShowOptions>;
