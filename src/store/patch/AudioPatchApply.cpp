// The audio I/O patch into the engine: apply (live or from the draft), the applied snapshot and discard,
// device choice, device-list changes, and opening and closing the patch.
#include <QMetaObject>
#include <QPointer>

#include "engine/EngineRouting.h"
#include "engine/routing_policy/OutputDeviceResolver.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/PlaybackServices.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/rules/IoPatchRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void AudioPatch::setIoPatchDirty(bool dirty) { assign(ioPatchDirty_, dirty, &AudioPatch::ioPatchDirtyChanged); }

void AudioPatch::applyAudioIoConfig() { applyIo(true); }

void AudioPatch::applyIo(bool operatorApply) {
    if (isApplyingIo_) return;
    isApplyingIo_ = true;
    auto options = document_.showOptions();
    options.io.ensureMaps();
    options.ensureBuses();
    options.io.bufferSamples = rules::snapBufferSize(options.io.bufferSamples);
    routing_.refreshDevices();
    const auto devices = routing_.detailedOutputDevices();
    QPointer<AudioPatch> self(this);
    routing_.installDeviceChangeListener([self] {
        if (self) self->ioDeviceListChanged();
    });
    const auto [routed, note, fitted] = routeIntoEngine(options, devices);
    document_.setShowOptions(std::move(options));
    if (routed) {
        // A missing saved house device this apply played around is said by its note; it leaves nothing
        // unapplied (a device lost after an apply does).
        ioReplacedHouse_.reset();
        if (note) {
            const auto& io = document_.showOptions().io;
            ioReplacedHouse_.emplace(io.primaryOutputDeviceId, io.primaryOutputDeviceUID);
        }
        applyBusGainsToEngine();
        setIoPatchDirty(false);
        captureIoAppliedSnapshot();
        refreshIoHealthWarnings();
    } else {
        setIoPatchDirty(true);
        refreshIoHealthWarnings();
    }
    const std::string line = rules::ioStatusLine(fitted.io, devices);
    // An apply of options being taken in speaks only of trouble; the line keeps what the opening said.
    if (!routed)
        status_.set(routing_.lastRoutingError().value_or("Audio routing could not be applied"));
    else if (operatorApply)
        status_.set(note ? *note + " · " + line : "I/O applied · " + line);
    else if (note)
        status_.set(*note + " · " + line);
    if (operatorApply)
        document_.persistShowOptions(true);
    else
        document_.syncOptionsIntoShowForSave();
    isApplyingIo_ = false;
}

AudioPatch::IoRouting AudioPatch::routeIntoEngine(const ShowOptions& options,
                                                  const std::vector<AudioDeviceInfo>& devices) {
    // What this computer's devices make of the patch (a present device for a missing one, channels kept
    // on a narrower device) is played, never written back: a venue's patch opened on a laptop stays the
    // venue's until the operator edits it.
    IoRouting r{false, std::nullopt, options};
    r.note = rules::resolvePersistedOutputDevices(r.fitted.io, devices);
    const auto request =
        rules::prepareRouting(r.fitted, devices, routing_.primaryOutputChannelCount(), routing_.monitorDeviceID());
    const auto buffer = std::uint32_t(r.fitted.io.bufferSamples);
    if (request.houseDevice) {
        routing_.setDeviceSampleRate(double(options.io.sampleRate), *request.houseDevice);
        routing_.setDeviceBufferFrames(buffer, *request.houseDevice);
    }
    if (request.monitorDevice && request.monitorDevice != request.houseDevice)
        routing_.setDeviceBufferFrames(buffer, *request.monitorDevice);
    // A device the engine already plays on is not chosen again: choosing it restarts its graph and stops
    // every voice, and taking a show's options in or a live edit of a gain must not cut the sound.
    const auto changed = [](std::optional<std::uint32_t> wanted, std::optional<std::uint32_t> current) {
        return wanted == current ? std::nullopt : wanted;
    };
    r.routed = routing_.applyFullRouting(
        changed(request.houseDevice, routing_.broadcastDeviceID()), request.houseChannelCount,
        changed(request.monitorDevice, routing_.monitorDeviceID()), request.busMaps, request.busGains);
    return r;
}

void AudioPatch::applyIoForLoadedOptions() {
    // Until the engine has listed its devices there is nothing to resolve a saved device against: the
    // patch is applied once the list arrives, or the show would play on whatever device came first.
    if (routing_.detailedOutputDevices().empty()) {
        captureIoAppliedSnapshot();
        QPointer<AudioPatch> self(this);
        routing_.scheduleHotplugRefresh(
            [self] {
                if (!self || self->routing_.detailedOutputDevices().empty()) return;
                self->applyIo(false);
                self->captureIoAppliedSnapshot();
            },
            0.0);
        return;
    }
    applyIo(false);
    captureIoAppliedSnapshot();
}

void AudioPatch::scheduleApplyAudioIoConfig() {
    QPointer<AudioPatch> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->applyAudioIoConfig();
        },
        Qt::QueuedConnection);
}

void AudioPatch::noteIoEdit(bool forceLive) {
    setIoPatchDirty(true);
    refreshIoHealthWarnings();
    if (forceLive || ioPatchLiveMode_) scheduleApplyAudioIoConfig();
}

void AudioPatch::setIoPatchLiveMode(bool on) {
    assign(ioPatchLiveMode_, on, &AudioPatch::ioPatchLiveModeChanged);
    settings().set(UIPrefs::Key::ioPatchLiveMode, on);
}

void AudioPatch::switchIoPatchLiveMode(bool on) {
    setIoPatchLiveMode(on);
    if (!on) {
        status_.set("Live I/O off — press Apply to push");
    } else if (ioPatchDirty_) {
        scheduleApplyAudioIoConfig();
        status_.set("Live I/O on — changes apply immediately");
    } else {
        status_.set("Live I/O on");
    }
    refreshIoHealthWarnings();
}

void AudioPatch::captureIoAppliedSnapshot() {
    auto options = document_.showOptions();
    options.io.ensureMaps();
    options.ensureBuses();
    ioAppliedSnapshot_ = options.io;
    busesAppliedSnapshot_ = options.buses;
    document_.setShowOptions(std::move(options));
}

void AudioPatch::discardIoPatchDraft() {
    auto options = document_.showOptions();
    if (ioAppliedSnapshot_) options.io = *ioAppliedSnapshot_;
    if (busesAppliedSnapshot_) options.buses = *busesAppliedSnapshot_;
    options.ensureBuses();
    options.io.ensureMaps();
    document_.setShowOptions(std::move(options));
    setIoPatchDirty(false);
    document_.persistShowOptions(true);
    refreshIoHealthWarnings();
    status_.set("Discarded unapplied I/O changes");
}

// ---- device choice ---------------------------------------------------------------------------------------

namespace {

/// The listed output device with that numeric id, re-read from the engine; null (with the status line
/// said) while devices settle or when it is gone.
const AudioDeviceInfo* chosenOutputDevice(EngineRouting& engine, std::uint32_t deviceID,
                                          const std::function<void(std::string)>& say, const std::string& gone) {
    if (engine.devicesBusy()) {
        say("Audio devices are still settling");
        return nullptr;
    }
    engine.refreshDevices();
    const auto& devices = engine.detailedOutputDevices();
    const auto d =
        std::find_if(devices.begin(), devices.end(), [&](const auto& x) { return x.deviceID() == deviceID; });
    if (d == devices.end()) {
        say(gone);
        return nullptr;
    }
    return &*d;
}

} // namespace

void AudioPatch::selectBroadcastOutputDevice(std::uint32_t deviceID) {
    const auto say = [this](std::string text) { status_.set(std::move(text)); };
    const auto* d = chosenOutputDevice(routing_, deviceID, say, "Output device is unavailable");
    if (!d) return;
    auto options = document_.showOptions();
    rules::pointHouseAt(options.io, d->id, d->uid);
    options.io.clampToDevice(std::max<std::int64_t>(d->outputChannelCount, 1));
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    applyAudioIoConfig();
}

void AudioPatch::draftHouseOutputDevice(const std::string& deviceId) {
    // The device as listed now, so the id and uid stored are one device's; a device that went away since
    // the picker was drawn changes nothing.
    const AudioDeviceInfo* d = rules::deviceWithId(routing_.detailedOutputDevices(), deviceId);
    if (!d) {
        status_.set("Output device is unavailable");
        return;
    }
    auto options = document_.showOptions();
    options.io.primaryOutputDeviceId = d->id;
    options.io.primaryOutputDeviceUID = d->uid;
    options.io.clampToDevice(std::max<std::int64_t>(d->outputChannelCount, 1));
    for (auto& map : options.io.busMaps) {
        if (map.bus == AudioBusId::monitor) continue;
        map.deviceId = d->id;
        map.deviceUID = d->uid;
    }
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    noteIoEdit(false);
}

void AudioPatch::selectMonitorOutputDevice(std::uint32_t deviceID) {
    const auto say = [this](std::string text) { status_.set(std::move(text)); };
    const auto* d = chosenOutputDevice(routing_, deviceID, say, "Monitor output device is unavailable");
    if (!d) return;
    auto options = document_.showOptions();
    const BusChannelMap old = options.io.mapFor(AudioBusId::monitor);
    BusChannelMap m{AudioBusId::monitor, d->id, d->uid, {}, old.inputChannels};
    for (int c : OutputDeviceResolver::stereoChannelMap(std::max<std::int64_t>(d->outputChannelCount, 1)))
        m.outputChannels.push_back(c);
    options.io.setMap(m);
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(true);
    applyAudioIoConfig();
}

void AudioPatch::ioDeviceListChanged() {
    QPointer<AudioPatch> self(this);
    routing_.scheduleHotplugRefresh(
        [self] {
            if (!self) return;
            // The engine moves off a device that went; the show's patch still names its own, and House and
            // Monitor go back to it once it is listed again.
            const auto back = self->returnToSavedDevices();
            self->refreshIoHealthWarnings();
            if (self->routing_.devicesBusy())
                self->status_.set("Audio devices settling", [self] { return self && self->routing_.devicesBusy(); });
            else if (back)
                self->status_.set(*back);
            else if (self->ioPatchDirty())
                self->status_.set("Playback device disappeared — pick an output");
            else
                self->status_.set("Audio devices updated");
        },
        1.0);
}

std::optional<std::string> AudioPatch::returnToSavedDevices() {
    if (!ioAppliedSnapshot_ || isApplyingIo_ || routing_.devicesBusy() || !routing_.soundServerUp())
        return std::nullopt;
    const auto devices = routing_.detailedOutputDevices();
    const auto house = rules::savedHouseDevice(*ioAppliedSnapshot_, devices);
    const auto monitor = rules::savedMonitorDevice(*ioAppliedSnapshot_, devices);
    const auto back = [](const rules::SavedDevice& saved, std::optional<std::uint32_t> playsOn) {
        return saved.listed && saved.listed->deviceID() != playsOn;
    };
    const bool houseBack = back(house, routing_.broadcastDeviceID());
    const bool monitorBack = back(monitor, routing_.monitorDeviceID());
    if (!houseBack && !monitorBack) return std::nullopt;
    // The patch as it was applied, not a draft waiting for its Apply.
    ShowOptions applied = document_.showOptions();
    applied.io = *ioAppliedSnapshot_;
    if (busesAppliedSnapshot_) applied.buses = *busesAppliedSnapshot_;
    isApplyingIo_ = true;
    const auto routing = routeIntoEngine(applied, devices);
    isApplyingIo_ = false;
    if (!routing.routed) return routing_.lastRoutingError().value_or("Audio routing could not be applied");
    applyBusGainsToEngine();
    if (houseBack) ioReplacedHouse_.reset();
    // A patch marked unapplied only because its device was gone is applied again now.
    if (document_.showOptions().io == *ioAppliedSnapshot_ &&
        (!busesAppliedSnapshot_ || document_.showOptions().buses == *busesAppliedSnapshot_))
        setIoPatchDirty(false);
    const auto on = [](const rules::SavedDevice& saved) { return "“" + saved.listed->name + "”"; };
    if (houseBack && monitorBack)
        return house.listed == monitor.listed ? "House and Monitor back on " + on(house)
                                              : "House back on " + on(house) + " · Monitor back on " + on(monitor);
    return houseBack ? "House back on " + on(house) : "Monitor back on " + on(monitor);
}

// ---- the patch window ------------------------------------------------------------------------------------

void AudioPatch::openAudioPatchSettings() {
    if (!ioAppliedSnapshot_) captureIoAppliedSnapshot();
    setIoPatchLiveMode(UIPrefs::ioPatchLiveMode());
    routing_.refreshDevices();
    shell_.openSettings(SettingsPane::audioPatch);
}

bool AudioPatch::requestCloseAudioPatch(bool performClose) {
    if (ioPatchDirty_ && !ioPatchLiveMode_) {
        const StoreAlert ask{"Unapplied audio patch changes",
                             "Routing or timing changed but was not applied to the live engine.\n\n"
                             "• Apply & Close — push into the engine\n"
                             "• Close Without Applying — keep this draft; reopen shows the same matrix\n"
                             "• Discard — revert draft to last applied",
                             {"Apply & Close", "Close Without Applying", "Discard", "Cancel"}};
        switch (prompter_.alert(ask)) {
        case 0: applyAudioIoConfig(); break;
        case 1: document_.persistShowOptions(true); break;
        case 2: discardIoPatchDraft(); break;
        default: return false;
        }
    }
    if (performClose) closeAudioPatch();
    return true;
}

void AudioPatch::closeAudioPatch() {
    services_.desktop->closeAudioPatchWindow();
    shell_.setShown(ShellState::Sheet::showAudioPatch, false);
}

} // namespace qv
