#include "board/BoardOps.h"

#include <algorithm>
#include <set>

#include "platform/settings/SettingsStore.h"
#include "store/AppStore.h"
#include "store/playback/PlaybackRules.h"

namespace qv::board {

namespace {

constexpr ModePillID kAllPills[] = {
    ModePillID::cue,      ModePillID::multiPlay, ModePillID::fadeIn,    ModePillID::fadeOut,
    ModePillID::loop,     ModePillID::crossFade, ModePillID::rapidFire, ModePillID::duck,
    ModePillID::playlist, ModePillID::next,      ModePillID::shuffle,   ModePillID::equalizer,
    ModePillID::search,   ModePillID::keys,      ModePillID::video,     ModePillID::resetPage};

std::optional<ModePillID> pillFor(const std::string& t) {
    for (auto p : kAllPills)
        if (title(p) == t) return p;
    return std::nullopt;
}

} // namespace

bool isModePillVisible(const ViewChrome& chrome, ModePillID pill) {
    const auto it = chrome.modePillVisible.find(std::string(title(pill)));
    if (it != chrome.modePillVisible.end()) return it->second;
    return pill != ModePillID::resetPage;
}

std::vector<ModePillID> visibleModePills(const ViewChrome& chrome) {
    std::vector<ModePillID> out;
    std::set<ModePillID> placed;
    const auto add = [&](ModePillID p) {
        if (isModePillVisible(chrome, p) && placed.insert(p).second) out.push_back(p);
    };
    for (const auto& t : chrome.modePillOrder)
        if (auto p = pillFor(t)) add(*p);
    for (auto p : kAllPills)
        add(p);
    return out;
}

void setModePillVisible(AppStore& store, ModePillID pill, bool visible) {
    ViewChrome chrome = store.viewChrome();
    const std::string t(title(pill));
    chrome.modePillVisible[t] = visible;
    if (visible && std::find(chrome.modePillOrder.begin(), chrome.modePillOrder.end(), t) == chrome.modePillOrder.end())
        chrome.modePillOrder.push_back(t);
    store.setViewChrome(std::move(chrome));
    store.setStatusMessage(visible ? "Show · " + t : "Hidden · " + t + " (View menu to restore)");
}

void moveModePill(AppStore& store, ModePillID pill, int direction) {
    ViewChrome chrome = store.viewChrome();
    auto shown = visibleModePills(chrome);
    const auto it = std::find(shown.begin(), shown.end(), pill);
    if (it == shown.end()) return;
    const auto from = std::ptrdiff_t(it - shown.begin());
    const auto to = from + direction;
    if (to < 0 || to >= std::ptrdiff_t(shown.size()) || to == from) return;
    shown.erase(shown.begin() + from);
    shown.insert(shown.begin() + to, pill);
    std::vector<std::string> order;
    for (auto p : shown)
        order.emplace_back(title(p));
    for (const auto& t : chrome.modePillOrder)
        if (auto p = pillFor(t); p && !isModePillVisible(chrome, *p)) order.push_back(t);
    chrome.modePillOrder = std::move(order);
    store.setViewChrome(std::move(chrome));
}

void endLayoutDrag(AppStore& store) {
    store.setLayoutDragging(false);
    SettingsStore::standard().setDouble("qv.ui.board.heroH", store.boardHeroHeight());
}

void updatePad(AppStore& store, const SoundButton& pad, bool recordUndo) {
    if (recordUndo) store.registerUndo("Edit pad", "pad-" + pad.id.string());
    store.editShow([&](ShowSet& s) { s.updateButton(pad); });
    if (store.editingButton() && store.editingButton()->id == pad.id) store.setEditingButton(pad);
    store.markShowChanged();
}

void clearButton(AppStore& store, const Uuid& padId) {
    auto pad = store.show().button(padId);
    if (!pad) return;
    store.registerUndo("Clear pad");
    pad->filePath.reset();
    pad->title.clear();
    pad->subtitle.clear();
    pad->duration = 0;
    pad->markIn = 0;
    pad->markOut.reset();
    updatePad(store, *pad, false);
    store.refreshBroadcastWaveform();
}

void openWaveformStudio(AppStore& store, std::optional<Uuid> padId) {
    std::optional<SoundButton> pad;
    if (padId)
        pad = store.show().button(*padId);
    else if (store.selectedButtonId())
        pad = store.show().button(*store.selectedButtonId());
    if (!pad && !padId)
        if (const auto now = store.engine().nowPlaying()) pad = store.show().button(now->buttonId);
    if (!pad) {
        store.setStatusMessage("Select a pad with audio first");
        return;
    }
    if (!hasFile(*pad)) {
        store.setStatusMessage("No audio on this pad");
        return;
    }
    store.setWaveformStudioButton(pad);
    store.setSelectedButtonId(pad->id);
    store.setShown(AppStore::Sheet::showWaveformStudio, true);
    store.setStatusMessage("Waveform Studio — " + pad->title);
}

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

bool gameClockVisible(const AppStore& store) {
    return store.showOptions().gameClockEnabled && store.viewChrome().showHeroGameClock;
}

bool shotClockVisible(const AppStore& store) {
    return store.showOptions().shotClockEnabled && store.viewChrome().showHeroShotClock;
}

std::string gameClockDisplay(const AppStore& store) {
    if (!store.showOptions().gameClockEnabled) return "—";
    return store.gameClock().format(store.showOptions().gameClockStyle);
}

void setHeroGameClockVisible(AppStore& store, bool visible) {
    ViewChrome chrome = store.viewChrome();
    chrome.showHeroGameClock = visible;
    store.setViewChrome(std::move(chrome));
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
