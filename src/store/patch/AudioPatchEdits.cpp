// The patch window's and page's edits of the draft: each runs its own follow-ups (persisting, the patch
// edit's health and live apply, the engine's bus gains), so no view has to remember them.
#include "store/document/ShowDocument.h"
#include "store/rules/IoPatchRules.h"
#include "store/patch/AudioPatch.h"

namespace qv {

// The path shared by the io setters below: the edit runs on the document's options first, then
// noteIoEdit follows it up. The callback runs inside editShowOptions and should change only the
// config it is given.
void AudioPatch::editIo(const std::function<void(AudioIoConfig&)>& edit) {
    document_.editShowOptions([&edit](ShowOptions& o) { edit(o.io); });
    noteIoEdit(false);
}

void AudioPatch::editBus(AudioBusId bus, const std::function<void(AudioBusChannel&)>& edit, bool commit) {
    // The edit works on a copy of the channel, so nothing reaches the options until setBus writes
    // it back. Both branches below use this same step.
    const auto change = [&](ShowOptions& o) {
        AudioBusChannel b = o.bus(bus);
        edit(b);
        o.setBus(b);
    };
    ShowDocument& document = document_;
    // Without commit the options are stored but not persisted here, which suits a run of changes:
    // levels 0.2, 0.5 and 0.8 can each be stored, then persisted by one commitBusEdits.
    if (commit) {
        document.editShowOptions(change);
    } else {
        ShowOptions options = document.showOptions();
        change(options);
        document.setShowOptions(std::move(options));
    }
    // Runs for uncommitted edits too, so a level is heard while it is still moving.
    applyBusGainsToEngine();
}

void AudioPatch::setRate(std::int64_t hz) {
    editIo([hz](AudioIoConfig& io) { io.sampleRate = hz; });
}

void AudioPatch::setBufferSize(std::int64_t samples) {
    editIo([samples](AudioIoConfig& io) { io.bufferSamples = samples; });
}

void AudioPatch::setInput(const std::optional<std::string>& id) {
    // An empty id is no device, as in selectInputDevice.
    editIo([&id](AudioIoConfig& io) { io.primaryInputDeviceId = id && !id->empty() ? id : std::nullopt; });
}

void AudioPatch::setListAllDeviceChannels(bool on) {
    editIo([on](AudioIoConfig& io) { io.useAllDeviceChannels = on; });
}

void AudioPatch::setRouteChannel(AudioBusId bus, RouteSide side, std::int64_t channel) {
    // The pick is tried on a copy. If the rule reports no change, the return skips editIo, and
    // with it the store and noteIoEdit.
    AudioIoConfig io = document_.showOptions().io;
    const bool changed = side == RouteSide::left ? rules::pickLeftChannel(io, bus, channel)
                                                 : rules::pickRightChannel(io, bus, channel);
    if (!changed) return;
    editIo([&io](AudioIoConfig& draft) { draft = std::move(io); });
}

void AudioPatch::copyRoute(AudioBusId from, AudioBusId to) {
    editIo([from, to](AudioIoConfig& io) { rules::copyRouteChannels(io, from, to); });
}

void AudioPatch::copyBusMap(AudioBusId from, AudioBusId to) {
    editIo([from, to](AudioIoConfig& io) {
        BusChannelMap map = io.mapFor(from);
        // The copied map still names its source bus; without this line setMap would receive it as
        // the map of `from`.
        map.bus = to;
        io.setMap(map);
    });
}

void AudioPatch::setBusLevel(AudioBusId bus, float level, bool commit) {
    editBus(
        bus, [level](AudioBusChannel& b) { b.volume = level; }, commit);
}

void AudioPatch::setBusMute(AudioBusId bus, bool muted) {
    editBus(
        bus, [muted](AudioBusChannel& b) { b.muted = muted; }, true);
}

void AudioPatch::setBusEnabled(AudioBusId bus, bool enabled) {
    editBus(
        bus, [enabled](AudioBusChannel& b) { b.enabled = enabled; }, true);
}

void AudioPatch::commitBusEdits() { document_.persistShowOptions(true); }

// A null list fills in maps and buses only; a list, even an empty one, also snaps the buffer size.
// Nothing is persisted or passed to noteIoEdit here.
void AudioPatch::publishFilledIn(const std::vector<AudioDeviceInfo>* outputsForHouse) {
    ShowDocument& document = document_;
    ShowOptions options = document.showOptions();
    options.io.ensureMaps();
    options.ensureBuses();
    if (outputsForHouse) {
        // Only an unset output is filled, with the id and UID of the same first device. A saved
        // choice is kept even when the list lacks it.
        if (!options.io.primaryOutputDeviceId && !outputsForHouse->empty()) {
            options.io.primaryOutputDeviceId = outputsForHouse->front().id;
            options.io.primaryOutputDeviceUID = outputsForHouse->front().uid;
        }
        options.io.bufferSamples = rules::snapBufferSize(options.io.bufferSamples);
    }
    // Stores only when something was filled in, so repeated calls on a complete draft do not set
    // the options again.
    if (!(options == document.showOptions())) document.setShowOptions(std::move(options));
}

void AudioPatch::fillInDraftMaps() { publishFilledIn(nullptr); }

void AudioPatch::fillInDraftForWindow(const std::vector<AudioDeviceInfo>& outputs) { publishFilledIn(&outputs); }

void AudioPatch::setDefaultCueBus(CueOutputBus bus) {
    document_.editShowOptions([bus](ShowOptions& o) { o.defaultCueBus = bus; });
}

} // namespace qv
