/*
 * Looks up and updates the output buses of the show options, and moves the options to and from the
 * settings store. Reading a bus takes its first entry or a default and leaves the list unchanged,
 * while setting one first fills in the missing buses. The gain calculation builds on such a read.
 */
#include "model/ShowOptions.h"

#include "model/PerBusList.h"
#include "model/detail/Finite.h"
#include "model/json/FieldCodec.h"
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
    // Runs before the search, because appending can reallocate the list and invalidate an iterator
    // into it.
    ensureBuses();
    auto it = findBus(buses, channel.id);
    AudioBusChannel stored = channel;
    // The stored volume may itself not be finite, so it is checked too, with 1.0 as the last
    // resort.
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
    // Each factor is limited before multiplying: volume 1.5 with master 0.5 gives 0.5, not 0.75.
    return unitOrZero(c.volume) * unitOrZero(master);
}

std::optional<ShowOptions> readStoredShowOptions(const SettingsStore& store) {
    return json::readSettingsRecord<ShowOptions>(store, ShowOptions::settingsKey);
}

bool writeStoredShowOptions(SettingsStore& store, const ShowOptions& options, std::string* error) {
    return json::writeSettingsRecord(store, ShowOptions::settingsKey, options, error);
}

} // namespace qv

namespace qv::json {

template struct FieldCodec<ShowOptions>;

} // namespace qv::json
