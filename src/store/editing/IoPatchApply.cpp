// The audio I/O patch into the engine: apply (live or from the draft), the applied snapshot and discard,
// device choice, device-list changes, and opening and closing the patch.
#include <QMetaObject>
#include <QPointer>

#include "model/UIPrefs.h"
#include "store/AppStore.h"
#include "store/editing/IoPatchRules.h"

namespace qv {

void AppStore::setIoPatchDirty(bool dirty) { assign(ioPatchDirty_, dirty, &AppStore::ioPatchDirtyChanged); }

void AppStore::applyAudioIoConfig() { applyIo(true); }

void AppStore::applyIo(bool operatorApply) {
    if (isApplyingIo_) return;
    isApplyingIo_ = true;
    auto options = showOptions_;
    options.io.ensureMaps();
    options.ensureBuses();
    options.io.bufferSamples = editing::snapBufferSize(options.io.bufferSamples);
    engine_->refreshDevices();
    const auto devices = engine_->detailedOutputDevices();
    // What this computer's devices make of the patch (a present device for a missing one, channels kept
    // on a narrower device) is played, never written back: a venue's patch opened on a laptop stays the
    // venue's until the operator edits it.
    ShowOptions fitted = options;
    const auto note = editing::resolvePersistedOutputDevices(fitted.io, devices);
    QPointer<AppStore> self(this);
    engine_->installDeviceChangeListener([self] {
        if (self) self->ioDeviceListChanged();
    });
    const auto request =
        editing::prepareRouting(fitted, devices, engine_->primaryOutputChannelCount(), engine_->monitorDeviceID());
    const auto buffer = std::uint32_t(options.io.bufferSamples);
    if (request.houseDevice) {
        engine_->setDeviceSampleRate(double(options.io.sampleRate), *request.houseDevice);
        engine_->setDeviceBufferFrames(buffer, *request.houseDevice);
    }
    if (request.monitorDevice && request.monitorDevice != request.houseDevice)
        engine_->setDeviceBufferFrames(buffer, *request.monitorDevice);
    // A device the engine already plays on is not chosen again: choosing it restarts its graph and stops
    // every voice, and taking a show's options in or a live edit of a gain must not cut the sound.
    const auto changed = [](std::optional<std::uint32_t> wanted, std::optional<std::uint32_t> current) {
        return wanted == current ? std::nullopt : wanted;
    };
    const bool routed = engine_->applyFullRouting(
        changed(request.houseDevice, engine_->broadcastDeviceID()), request.houseChannelCount,
        changed(request.monitorDevice, engine_->monitorDeviceID()), request.busMaps, request.busGains);
    setShowOptions(std::move(options));
    if (routed) {
        // A missing saved house device this apply played around is said by its note; it leaves nothing
        // unapplied (a device lost after an apply does).
        ioReplacedHouse_.reset();
        if (note)
            ioReplacedHouse_.emplace(showOptions_.io.primaryOutputDeviceId, showOptions_.io.primaryOutputDeviceUID);
        applyBusGainsToEngine();
        setIoPatchDirty(false);
        captureIoAppliedSnapshot();
        refreshIoHealthWarnings();
    } else {
        setIoPatchDirty(true);
        refreshIoHealthWarnings();
    }
    const std::string line = editing::ioStatusLine(fitted.io, devices);
    // An apply of options being taken in speaks only of trouble; the line keeps what the opening said.
    if (!routed)
        setStatusMessage(engine_->lastRoutingError().value_or("Audio routing could not be applied"));
    else if (operatorApply)
        setStatusMessage(note ? *note + " · " + line : "I/O applied · " + line);
    else if (note)
        setStatusMessage(*note + " · " + line);
    if (operatorApply)
        persistShowOptions(true);
    else
        syncOptionsIntoShowForSave();
    isApplyingIo_ = false;
}

void AppStore::applyIoForLoadedOptions() {
    // Until the engine has listed its devices there is nothing to resolve a saved device against: the
    // patch is applied once the list arrives, or the show would play on whatever device came first.
    if (engine_->detailedOutputDevices().empty()) {
        captureIoAppliedSnapshot();
        QPointer<AppStore> self(this);
        engine_->scheduleHotplugRefresh(
            [self] {
                if (!self || self->engine().detailedOutputDevices().empty()) return;
                self->applyIo(false);
                self->captureIoAppliedSnapshot();
            },
            0.0);
        return;
    }
    applyIo(false);
    captureIoAppliedSnapshot();
}

void AppStore::scheduleApplyAudioIoConfig() {
    QPointer<AppStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->applyAudioIoConfig();
        },
        Qt::QueuedConnection);
}

void AppStore::noteIoEdit(bool forceLive) {
    setIoPatchDirty(true);
    refreshIoHealthWarnings();
    if (forceLive || ioPatchLiveMode_) scheduleApplyAudioIoConfig();
}

void AppStore::switchIoPatchLiveMode(bool on) {
    setIoPatchLiveMode(on);
    if (!on) {
        setStatusMessage("Live I/O off — press Apply to push");
    } else if (ioPatchDirty_) {
        scheduleApplyAudioIoConfig();
        setStatusMessage("Live I/O on — changes apply immediately");
    } else {
        setStatusMessage("Live I/O on");
    }
    refreshIoHealthWarnings();
}

void AppStore::captureIoAppliedSnapshot() {
    auto options = showOptions_;
    options.io.ensureMaps();
    options.ensureBuses();
    ioAppliedSnapshot_ = options.io;
    busesAppliedSnapshot_ = options.buses;
    setShowOptions(std::move(options));
}

void AppStore::discardIoPatchDraft() {
    auto options = showOptions_;
    if (ioAppliedSnapshot_) options.io = *ioAppliedSnapshot_;
    if (busesAppliedSnapshot_) options.buses = *busesAppliedSnapshot_;
    options.ensureBuses();
    options.io.ensureMaps();
    setShowOptions(std::move(options));
    setIoPatchDirty(false);
    persistShowOptions(true);
    refreshIoHealthWarnings();
    setStatusMessage("Discarded unapplied I/O changes");
}

// ---- device choice ---------------------------------------------------------------------------------------

namespace {

/// The listed output device with that numeric id, re-read from the engine; null (with the status line
/// said) while devices settle or when it is gone.
const AudioDeviceInfo* chosenOutputDevice(AudioEngine& engine, std::uint32_t deviceID,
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

void AppStore::selectBroadcastOutputDevice(std::uint32_t deviceID) {
    const auto say = [this](std::string text) { setStatusMessage(std::move(text)); };
    const auto* d = chosenOutputDevice(*engine_, deviceID, say, "Output device is unavailable");
    if (!d) return;
    auto options = showOptions_;
    editing::pointHouseAt(options.io, d->id, d->uid);
    options.io.clampToDevice(std::max<std::int64_t>(d->outputChannelCount, 1));
    setShowOptions(std::move(options));
    persistShowOptions(true);
    applyAudioIoConfig();
}

void AppStore::selectMonitorOutputDevice(std::uint32_t deviceID) {
    const auto say = [this](std::string text) { setStatusMessage(std::move(text)); };
    const auto* d = chosenOutputDevice(*engine_, deviceID, say, "Monitor output device is unavailable");
    if (!d) return;
    auto options = showOptions_;
    const BusChannelMap old = options.io.mapFor(AudioBusId::monitor);
    BusChannelMap m{AudioBusId::monitor, d->id, d->uid, {}, old.inputChannels};
    for (int c : OutputDeviceResolver::stereoChannelMap(std::max<std::int64_t>(d->outputChannelCount, 1)))
        m.outputChannels.push_back(c);
    options.io.setMap(m);
    setShowOptions(std::move(options));
    persistShowOptions(true);
    applyAudioIoConfig();
}

void AppStore::ioDeviceListChanged() {
    QPointer<AppStore> self(this);
    engine_->scheduleHotplugRefresh(
        [self] {
            if (!self) return;
            AppStore& s = *self;
            s.refreshIoHealthWarnings();
            // The engine may have moved to another device; the show's patch still names its own, which an
            // Apply finds again once it is back.
            if (s.engine().devicesBusy())
                s.setStatusMessage("Audio devices settling");
            else if (s.ioPatchDirty())
                s.setStatusMessage("Playback device disappeared — pick an output");
            else
                s.setStatusMessage("Audio devices updated");
        },
        1.0);
}

// ---- the patch window ------------------------------------------------------------------------------------

void AppStore::openAudioPatchSettings() {
    if (!ioAppliedSnapshot_) captureIoAppliedSnapshot();
    setIoPatchLiveMode(UIPrefs::ioPatchLiveMode());
    engine_->refreshDevices();
    setSettingsPane(SettingsPane::audioPatch);
    setShown(Sheet::showSetup, true);
}

bool AppStore::requestCloseAudioPatch(bool performClose) {
    if (ioPatchDirty_ && !ioPatchLiveMode_) {
        const StoreAlert ask{"Unapplied audio patch changes",
                             "Routing or timing changed but was not applied to the live engine.\n\n"
                             "• Apply & Close — push into the engine\n"
                             "• Close Without Applying — keep this draft; reopen shows the same matrix\n"
                             "• Discard — revert draft to last applied",
                             {"Apply & Close", "Close Without Applying", "Discard", "Cancel"}};
        switch (prompter().alert(ask)) {
        case 0: applyAudioIoConfig(); break;
        case 1: persistShowOptions(true); break;
        case 2: discardIoPatchDraft(); break;
        default: return false;
        }
    }
    if (performClose) closeAudioPatch();
    return true;
}

void AppStore::closeAudioPatch() {
    playbackServices_.desktop->closeAudioPatchWindow();
    setShown(Sheet::showAudioPatch, false);
}

} // namespace qv
