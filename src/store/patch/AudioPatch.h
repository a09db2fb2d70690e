#pragma once
// AudioPatch: the audio I/O patch. Live or draft editing, the dirty mark, health warnings, the applied
// snapshots, applying to the engine, device selection, matrix cells, spread, bus names and gains,
// presets and status lines.
//
// Files: patch/AudioPatchApply.cpp (with setIoPatchLiveMode), patch/AudioPatchEditing.cpp.
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/ShowOptions.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;
struct PlaybackServices;

class AudioPatch final : public StoreGroup {
    Q_OBJECT

public:
    AudioPatch(const GroupBasics& basics, ShowDocument& document, ShellState& shell);
    ~AudioPatch() override;

    // ---- Show options (patch/AudioPatchApply.cpp)
    bool ioPatchLiveMode() const { return ioPatchLiveMode_; }
    void setIoPatchLiveMode(bool on);

    // ---- Audio I/O patch (patch/AudioPatchApply.cpp; patch/AudioPatchEditing.cpp: edits, presets, health)
    bool ioPatchDirty() const { return ioPatchDirty_; }
    const std::vector<std::string>& ioHealthWarnings() const { return ioHealthWarnings_; }
    const std::optional<AudioIoConfig>& ioAppliedSnapshot() const { return ioAppliedSnapshot_; }
    /// Pushes the draft (showOptions().io and buses) into the engine.
    void applyAudioIoConfig();
    /// One apply after the current event.
    void scheduleApplyAudioIoConfig();
    /// After every patch edit: dirty, health, and an apply in live mode (or when forced).
    void noteIoEdit(bool forceLive);
    /// Switches live or draft patch editing, with its status line.
    void switchIoPatchLiveMode(bool on);
    void captureIoAppliedSnapshot();
    void discardIoPatchDraft();
    void selectBroadcastOutputDevice(std::uint32_t deviceID);
    void selectMonitorOutputDevice(std::uint32_t deviceID);
    /// The patch window's house device choice: every bus map but the monitor's follows it, and it waits
    /// for Apply in draft mode. A device no longer listed changes nothing.
    void draftHouseOutputDevice(const std::string& deviceId);
    /// The Devices page's rate and buffer: stored, then the whole patch applied at once (drafts too).
    void selectSampleRate(std::int64_t hz);
    void selectBufferSize(std::int64_t samples);
    /// The recording input: stored only (nothing: none chosen); the engine is not touched.
    void selectInputDevice(const std::optional<std::string>& id);
    void openAudioPatchSettings();
    /// False when the operator cancels the close.
    bool requestCloseAudioPatch(bool performClose);
    void closeAudioPatch();
    void togglePatchCell(AudioBusId bus, std::int64_t channel);
    void autoSpreadPatch();
    void renameBus(AudioBusId bus, const std::string& name);
    void applyBusGainsToEngine();
    void resetPatchToFactory();
    void savePatchPreset(const std::string& name);
    void loadPatchPreset(const Uuid& id);
    void deletePatchPreset(const Uuid& id);
    void refreshIoHealthWarnings();
    std::string ioStatusLine() const;
    std::string patchSummaryLine() const;
    /// Asks the engine to list the devices again; the lists arrive later (LiveSound::devicesChanged).
    void refreshDevices();
    /// One second of the 1 kHz test tone on the bus, with the status "Test · " and the bus's own name.
    void sendBusTestTone(AudioBusId bus);
    /// The rate the house output runs at: its device's, else the engine's stereo format's, else 48000.
    double engineReportedRate() const;

    // ---- Patch edits from the patch window and page (patch/AudioPatchEdits.cpp). An I/O edit (rate,
    // buffer, input, listed channels, routes) is stored and persisted (the show turns dirty), then handled
    // as every patch edit (noteIoEdit: dirty, health, a live apply).
    /// The patch window's draft rate and buffer (the Devices page's selectSampleRate applies at once).
    void setRate(std::int64_t hz);
    void setBufferSize(std::int64_t samples);
    /// The patch window's recording input (nothing: none).
    void setInput(const std::optional<std::string>& id);
    /// Every hardware output listed, not the first 16.
    void setListAllDeviceChannels(bool on);
    enum class RouteSide { left, right };
    /// A bus row's left or right channel pick (see rules::pickLeftChannel); a pick that changes nothing
    /// is no edit.
    void setRouteChannel(AudioBusId bus, RouteSide side, std::int64_t channel);
    /// The page's copy: bus `to` takes the output channels of `from` on the house device.
    void copyRoute(AudioBusId from, AudioBusId to);
    /// The window's copy: bus `to` takes the whole channel map of `from` (device and inputs too).
    void copyBusMap(AudioBusId from, AudioBusId to);
    /// A bus's mix (level, mute, on): the engine's bus gains follow at once. A committed edit is persisted
    /// (the show turns dirty); a fader still moving is only held until commitBusEdits.
    void setBusLevel(AudioBusId bus, float level, bool commit);
    void setBusMute(AudioBusId bus, bool muted);
    void setBusEnabled(AudioBusId bus, bool enabled);
    /// The end of a fader drag: the held bus edits persisted, the show dirty.
    void commitBusEdits();
    /// Missing buses and channel maps filled in for the views to read. Published only: no edit, nothing
    /// marked, applied or saved.
    void fillInDraftMaps();
    /// As fillInDraftMaps, and for the patch window also a house device when none is named (the first of
    /// `outputs`) and a buffer size the engine takes.
    void fillInDraftForWindow(const std::vector<AudioDeviceInfo>& outputs);
    /// The bus a new cue plays on until it picks its own: stored only, nothing for the engine.
    void setDefaultCueBus(CueOutputBus bus);

    // ---- Used by the other groups and the facade
    /// Loading and adopting: apply now, and once more when the device list first arrives.
    void applyIoForLoadedOptions();

signals:
    void ioPatchDirtyChanged();
    void ioHealthWarningsChanged();
    void ioPatchLiveModeChanged();

private:
    EngineRouting& routing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    const PlaybackServices& services_;

    void editIo(const std::function<void(AudioIoConfig&)>& edit);
    void editBus(AudioBusId bus, const std::function<void(AudioBusChannel&)>& edit, bool commit);
    /// Publication only: the filled-in draft is no edit.
    void publishFilledIn(const std::vector<AudioDeviceInfo>* outputsForHouse);

    // ---- Show options, audio I/O and clocks
    bool ioPatchLiveMode_ = false;

    // ---- Show editing (patch/*.cpp)
    void setIoPatchDirty(bool dirty);
    void ioDeviceListChanged();
    /// One apply of the draft. An operator's apply saves the options and marks the show; an apply made
    /// while options are loaded or adopted does neither (it only keeps the show's copy in step).
    void applyIo(bool operatorApply);
    /// What one routing of a patch into the engine made of it.
    struct IoRouting {
        bool routed = false;
        std::optional<std::string> note; // a saved house device was missing (resolvePersistedOutputDevices)
        ShowOptions fitted;              // the patch as the engine plays it
    };
    /// The engine onto `options`' patch as the listed `devices` have it: the house device's rate and
    /// buffer size, House and Monitor where they change, the house channels, the buses' maps and gains.
    IoRouting routeIntoEngine(const ShowOptions& options, const std::vector<AudioDeviceInfo>& devices);
    /// After a device-list change: House and Monitor back on the devices the applied patch saved for them
    /// where the list holds them again (by UID, else numeric id) and the engine plays elsewhere. What the
    /// status line says of it, or nothing when neither moved.
    std::optional<std::string> returnToSavedDevices();
    /// The standing warning while an output plays on a fallback for its missing saved device.
    void refreshOutputFallbackWarning();
    std::optional<double> engineHouseRate() const;
    bool ioPatchDirty_ = false;
    std::vector<std::string> ioHealthWarnings_;
    std::optional<AudioIoConfig> ioAppliedSnapshot_;
    /// The saved house device (id, UID) the last apply found missing and played around.
    std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> ioReplacedHouse_;
    std::optional<std::vector<AudioBusChannel>> busesAppliedSnapshot_;
    bool isApplyingIo_ = false;
    /// The names of the output devices seen, by UID: a saved device that is gone is named by the last.
    std::map<std::string, std::string> deviceNames_;
};

} // namespace qv
