#include "model/ShowOptions.h"

#include "model/PerBusList.h"
#include "model/detail/Finite.h"
#include "model/json/JsonCodec.h"
#include "model/json/SettingsRecord.h"

#include <cmath>

namespace qv {

std::vector<AudioBusChannel> ShowOptions::defaultBuses() {
    std::vector<AudioBusChannel> out;
    out.reserve(kAllAudioBuses.size());
    for (AudioBusId id : kAllAudioBuses)
        out.push_back(AudioBusChannel::defaultFor(id));
    return out;
}

namespace {
auto findBus(auto& buses, AudioBusId id) { return firstForBus(buses, &AudioBusChannel::id, id); }

float unitOrZero(float x) { return static_cast<float>(detail::clampOr(x, 0, 1, 0)); }
} // namespace

// An empty list gets all eight defaults in bus order, like any other list gets the ones it lacks.
void ShowOptions::ensureBuses() { appendMissingBuses(buses, &AudioBusChannel::id, &AudioBusChannel::defaultFor); }

AudioBusChannel ShowOptions::bus(AudioBusId id) const {
    auto it = findBus(buses, id);
    return it != buses.end() ? *it : AudioBusChannel::defaultFor(id);
}

void ShowOptions::setBus(const AudioBusChannel& channel) {
    ensureBuses();
    auto it = findBus(buses, channel.id);
    AudioBusChannel stored = channel;
    if (!std::isfinite(stored.volume)) {
        const float previous = it != buses.end() ? it->volume : 1.0f;
        stored.volume = std::isfinite(previous) ? previous : 1.0f;
    }
    if (it != buses.end())
        *it = std::move(stored);
    else
        buses.push_back(std::move(stored));
}

float ShowOptions::effectiveBusGain(AudioBusId id, float master) const {
    const AudioBusChannel c = bus(id);
    if (c.muted || !c.enabled) return 0;
    return unitOrZero(c.volume) * unitOrZero(master);
}

std::optional<ShowOptions> readStoredShowOptions(const SettingsStore& store) {
    return json::readSettingsRecord<ShowOptions>(store, ShowOptions::settingsKey);
}

bool writeStoredShowOptions(SettingsStore& store, const ShowOptions& options, std::string* error) {
    return json::writeSettingsRecord(store, ShowOptions::settingsKey, options, error);
}

} // namespace qv

// Every key in field order; all are required but the two marked optional.
#define QV_SHOW_OPTIONS_FIELDS(REQ, OPT)                                                                               \
    REQ(stacksToBoardSpillEnabled)                                                                                     \
    REQ(stacksToBoardSpillMode)                                                                                        \
    REQ(sportProfile)                                                                                                  \
    REQ(gameClockEnabled)                                                                                              \
    REQ(gameClockDirection)                                                                                            \
    REQ(gameClockDurationSec)                                                                                          \
    REQ(gameClockStyle)                                                                                                \
    REQ(gameClockShowInHero)                                                                                           \
    REQ(gameClockShowOnDsm)                                                                                            \
    REQ(gameClockShowOnScoreboard)                                                                                     \
    REQ(gameClockAutoStartOnStackGo)                                                                                   \
    REQ(gameClockPauseOnStopAll)                                                                                       \
    REQ(gameClockHornOnZero)                                                                                           \
    REQ(gameClockFlashOnZero)                                                                                          \
    REQ(shotClockEnabled)                                                                                              \
    REQ(shotClockDurationSec)                                                                                          \
    REQ(shotClockOffensiveReboundSec)                                                                                  \
    REQ(shotClockShowInHero)                                                                                           \
    REQ(shotClockShowOnDsm)                                                                                            \
    REQ(shotClockShowOnScoreboard)                                                                                     \
    REQ(shotClockHornOnZero)                                                                                           \
    REQ(shotClockPauseWithGameClock)                                                                                   \
    REQ(dsmEnabled)                                                                                                    \
    REQ(dsmShowCountdown)                                                                                              \
    REQ(dsmShowStandbyTitle)                                                                                           \
    REQ(dsmShowNotes)                                                                                                  \
    REQ(dsmShowCustomText)                                                                                             \
    REQ(dsmShowGameClock)                                                                                              \
    REQ(dsmShowShotClock)                                                                                              \
    REQ(dsmCustomText)                                                                                                 \
    REQ(dsmTitle)                                                                                                      \
    REQ(dsmGoCountdownSec)                                                                                             \
    REQ(dsmAlwaysOnTop)                                                                                                \
    REQ(dsmScreenIndex)                                                                                                \
    REQ(dsmMuteVideoAudio)                                                                                             \
    REQ(dsmAutoPushOnVideo)                                                                                            \
    REQ(dsmOverlayOnVideo)                                                                                             \
    REQ(dsmCatchUntargetedVideo)                                                                                       \
    REQ(dsmVideoEndAction)                                                                                             \
    REQ(dsmVideoFit)                                                                                                   \
    REQ(dsmOverlayOpacity)                                                                                             \
    REQ(dsmIdleImagePath)                                                                                              \
    REQ(dsmTemplate)                                                                                                   \
    OPT(dsmExtras)                                                                                                     \
    REQ(scoreboardEnabled)                                                                                             \
    REQ(scoreboardShowGameClock)                                                                                       \
    REQ(scoreboardShowShotClock)                                                                                       \
    REQ(scoreboardShowPeriod)                                                                                          \
    REQ(scoreboardShowHomeAway)                                                                                        \
    REQ(scoreboardHomeName)                                                                                            \
    REQ(scoreboardAwayName)                                                                                            \
    REQ(scoreboardHomeScore)                                                                                           \
    REQ(scoreboardAwayScore)                                                                                           \
    REQ(scoreboardPeriodLabel)                                                                                         \
    REQ(scoreboardCustomText)                                                                                          \
    REQ(scoreboardAlwaysOnTop)                                                                                         \
    REQ(scoreboardPossessionHome)                                                                                      \
    REQ(spillNeverStealSelectionInShowMode)                                                                            \
    REQ(buses)                                                                                                         \
    REQ(io)                                                                                                            \
    REQ(patchPresets)                                                                                                  \
    OPT(activePatchPresetId)                                                                                           \
    REQ(defaultCueBus)                                                                                                 \
    REQ(monitorDimAmount)                                                                                              \
    REQ(patchSafeOutChannels)

namespace qv::json {

ShowOptions Codec<ShowOptions>::decode(JsonView j, const Path& p) {
    ObjectReader r(j, p);
    ShowOptions o;
#define QV_READ(name) o.name = r.required<decltype(o.name)>(#name);
#define QV_READ_OPTIONAL(name) o.name = r.optional<decltype(o.name)::value_type>(#name);
    QV_SHOW_OPTIONS_FIELDS(QV_READ, QV_READ_OPTIONAL)
#undef QV_READ
#undef QV_READ_OPTIONAL
    return o;
}

void Codec<ShowOptions>::write(Writer& out, const ShowOptions& v) {
    ObjectWriter w(out);
#define QV_WRITE(name) w.set(#name, v.name);
#define QV_WRITE_OPTIONAL(name) w.setOptional(#name, v.name);
    QV_SHOW_OPTIONS_FIELDS(QV_WRITE, QV_WRITE_OPTIONAL)
#undef QV_WRITE
#undef QV_WRITE_OPTIONAL
    w.end();
}

} // namespace qv::json
