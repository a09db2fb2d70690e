// Editing the audio patch draft: matrix cells, pair spread, bus names and gains, the factory patch and
// saved patch presets; and the health warnings and status lines of the patch.
#include <QMetaObject>
#include <QPointer>

#include "model/TextTrim.h"
#include "platform/audio/AudioGraphEngine.h"
#include "store/AppStore.h"
#include "store/editing/IoPatchRules.h"

namespace qv {

// Like the other edits here, this changes a copy of the options, stores it whole and saves it.
// noteIoEdit then marks the patch as unapplied, and the engine hears of it only in live mode.
void AppStore::togglePatchCell(AudioBusId bus, std::int64_t channel) {
    auto options = showOptions_;
    editing::togglePatchCell(options.io, bus, channel);
    setShowOptions(std::move(options));
    persistShowOptions(true);
    noteIoEdit(false);
}

void AppStore::autoSpreadPatch() {
    auto options = showOptions_;
    const std::int64_t n =
        editing::spreadChannelCount(options.io, engine_->detailedOutputDevices(), engine_->primaryOutputChannelCount());
    options.io.autoSpreadStereoPairs(n, options.io.primaryOutputDeviceId);
    // Uses the same count as the spread, so no map keeps a channel beyond the n outputs.
    options.io.clampToDevice(n);
    setShowOptions(std::move(options));
    persistShowOptions(true);
    noteIoEdit(false);
    setStatusMessage("Auto-spread · " + std::to_string(n) + " outs" + (ioPatchLiveMode_ ? "" : " — Apply to push"));
}

void AppStore::renameBus(AudioBusId bus, const std::string& name) {
    auto options = showOptions_;
    AudioBusChannel channel = options.bus(bus);
    // A blank name brings back the bus title. Any other name is kept as typed, outer spaces
    // included.
    channel.name = trimmingWhitespace(name).empty() ? std::string(title(bus)) : name;
    options.setBus(channel);
    setShowOptions(std::move(options));
    persistShowOptions(true);
    noteIoEdit(false);
}

// Sends gains alone, without touching the routing; applyIo calls it after the routing has
// succeeded.
void AppStore::applyBusGainsToEngine() { engine_->setBusGains(editing::busGainTable(showOptions_)); }

// Goes to the engine even when live mode is off. The patch counts as unapplied until the queued
// apply succeeds.
void AppStore::resetPatchToFactory() {
    auto options = showOptions_;
    options.io = editing::factoryIoConfig(options.io, engine_->detailedOutputDevices());
    options.buses = ShowOptions::defaultBuses();
    options.io.ensureMaps();
    setShowOptions(std::move(options));
    persistShowOptions(true);
    setIoPatchDirty(true);
    refreshIoHealthWarnings();
    QPointer<AppStore> self(this);
    // Queued so that the apply runs from the event loop, by which time the store may be gone;
    // hence the guarded pointer. The message follows the apply because that writes its own status
    // line.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->applyAudioIoConfig();
            self->setStatusMessage("I/O reset to defaults");
        },
        Qt::QueuedConnection);
}

// Saves the draft as it stands, applied or not, with missing buses and maps filled in first. Names
// are not compared, so one used twice gives two entries.
void AppStore::savePatchPreset(const std::string& name) {
    auto options = showOptions_;
    options.ensureBuses();
    options.io.ensureMaps();
    AudioPatchPreset preset;
    preset.name = name;
    preset.io = options.io;
    preset.buses = options.buses;
    preset.createdAt = clock().now();
    // The id has to be read before the preset is moved into the list.
    options.activePatchPresetId = preset.id;
    options.patchPresets.push_back(std::move(preset));
    setShowOptions(std::move(options));
    persistShowOptions(true);
    setStatusMessage("Patch preset · " + name);
}

void AppStore::loadPatchPreset(const Uuid& id) {
    const auto& presets = showOptions_.patchPresets;
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id == id; });
    if (it == presets.end()) return;
    // Copied because setShowOptions below replaces the list that the iterator points into.
    const std::string name = it->name;
    auto options = showOptions_;
    options.io = it->io;
    options.buses = it->buses;
    options.activePatchPresetId = id;
    options.ensureBuses();
    options.io.ensureMaps();
    setShowOptions(std::move(options));
    persistShowOptions(true);
    // Forces an apply, so a loaded preset does not wait for live mode or the Apply button.
    noteIoEdit(true);
    setStatusMessage("Loaded patch · " + name);
}

// Only the saved entry and its active mark go. The current routing stays, so nothing is marked as
// unapplied.
void AppStore::deletePatchPreset(const Uuid& id) {
    auto options = showOptions_;
    std::erase_if(options.patchPresets, [&](const auto& p) { return p.id == id; });
    if (options.activePatchPresetId == id) options.activePatchPresetId.reset();
    setShowOptions(std::move(options));
    persistShowOptions(true);
}

// ---- health and lines ------------------------------------------------------------------------------------

std::optional<double> AppStore::engineHouseRate() const {
    double rate = engine_->broadcast().sampleRate();
    if (rate > 1000) return rate;
    rate = engine_->stereoFormat().sampleRate();
    if (rate > 1000) return rate;
    return std::nullopt;
}

void AppStore::refreshIoHealthWarnings() {
    const auto& devices = engine_->detailedOutputDevices();
    // True while the patch still names the missing house device that the last successful apply
    // played around. Choosing another device breaks the match.
    const bool appliedAround =
        ioReplacedHouse_ &&
        *ioReplacedHouse_ == std::pair{showOptions_.io.primaryOutputDeviceId, showOptions_.io.primaryOutputDeviceUID};
    const auto health = editing::checkIoHealth(
        showOptions_.io, {&devices, engineHouseRate(), ioPatchDirty_, ioPatchLiveMode_, appliedAround});
    // A device lost after an apply leaves the patch unapplied. ioDeviceListChanged relies on this,
    // calling here before it reads the flag for its message. This method never clears the flag.
    if (health.savedDeviceMissing && !appliedAround) setIoPatchDirty(true);
    assign(ioHealthWarnings_, health.warnings, &AppStore::ioHealthWarningsChanged);
}

// Describes the patch as saved, whereas applyIo reports on a copy fitted to the devices present.
std::string AppStore::ioStatusLine() const {
    return editing::ioStatusLine(showOptions_.io, engine_->detailedOutputDevices());
}

std::string AppStore::patchSummaryLine() const { return editing::patchSummaryLine(showOptions_.io); }

} // namespace qv
