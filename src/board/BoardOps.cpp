#include "board/BoardOps.h"

#include <algorithm>

#include "store/AppStore.h"

namespace qv::board {

void selectOutputDevice(AppStore& store, std::uint32_t deviceId, bool monitor) {
    auto& engine = store.engine();
    if (engine.devicesBusy()) {
        store.setStatusMessage("Audio devices are still settling");
        return;
    }
    const auto& devices = engine.outputDevices();
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.id == deviceId; });
    if (it == devices.end()) {
        store.setStatusMessage(monitor ? "Monitor output device is unavailable" : "Output device is unavailable");
        return;
    }
    const auto house = monitor ? engine.broadcastDeviceID() : std::optional<std::uint32_t>(deviceId);
    const auto mon = monitor ? std::optional<std::uint32_t>(deviceId) : engine.monitorDeviceID();
    engine.applyFullRouting(house, engine.houseChannelCount(), mon, engine.busPhysicalMaps(), engine.busGainTable());
    store.setStatusMessage((monitor ? "Monitor output · " : "Output · ") + it->name);
}

std::string gameClockDisplay(const AppStore& store) {
    if (!store.showOptions().gameClockEnabled) return "—";
    return store.gameClock().format(store.showOptions().gameClockStyle);
}

// Until the MIDI service keeps the global learn mode, its banner stands for it.
bool globalMidiLearn(const AppStore& store) { return store.midiLearnBanner().has_value(); }

bool midiLearnLit(const AppStore& store) {
    return globalMidiLearn(store) || store.playbackServices().midi->learnWaiting();
}

void toggleGlobalMidiLearn(AppStore& store) {
    if (globalMidiLearn(store)) {
        store.setMidiLearnBanner(std::nullopt);
        store.setStatusMessage("MIDI Learn OFF");
        return;
    }
    store.setMidiLearnBanner("MIDI LEARN · click a pad, stack step, or control — then press controller");
    store.setStatusMessage("MIDI Learn ON · click a pad or control, then press controller");
}

} // namespace qv::board
