#pragma once
// The whole program in this process, as its entry builds it (every window part, the settings hub, the
// workspace importer), offscreen on the dummy backend's real-time clock, in the folders the caller set up,
// with a scripted prompter and no termination signals, advertising or Bluetooth.
#include <QCoreApplication>

#include <memory>

#include "app/QuorvaleApp.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_setup/AudioSetupParts.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "control/hosts/BlePeripheral.h"
#include "editors/EditorsParts.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "help/views/HelpParts.h"
#include "import/ImportParts.h"
#include "import/qlab/QLabImporter.h"
#include "library/views/LibraryParts.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "platform/credentials/MemorySecretStore.h"
#include "recorder/views/RecorderParts.h"
#include "settings/SettingsParts.h"
#include "shell/ShowKeymap.h"
#include "shell/midi/MidiMapParts.h"
#include "stacks/StacksParts.h"
#include "stage/outputs/StageOutputsParts.h"
#include "support/DummyEngineDrive.h"
#include "support/RecordingAdvertiser.h"
#include "support/ScriptedPrompter.h"

namespace qv::bench {

struct ProgramScene {
    ProgramScene() {
        app::SceneOptions options;
        options.arguments = {"quorvales"};
        options.hardware =
            audiohw::DummyAudioHardware::create({test::dummyTestDevice()}, audiohw::DummyClock::realtime);
        options.prompter = prompter;
        addBoardParts(options.parts, [](AppStore& store, QWidget* parent) -> QWidget* {
            return new PadGridView(store.playback(), store.document(), store.shell(), store.view(), store.media(),
                                   store.editing(), store.stacks(), store, parent);
        });
        addStacksParts(options.parts);
        addStageOutputs(options.parts);
        addEditorsParts(options.parts);
        addImportParts(options.parts);
        addLibraryParts(options.parts);
        addAudioEditorParts(options.parts);
        addRecorderParts(options.parts);
        addAudioPatchWindow(options.parts);
        addMidiMapParts(options.parts);
        addHelpParts(options.parts);
        options.serviceParts = addSettingsPartsWithServices;
        options.qlabImporter = [](const std::filesystem::path& picked) {
            return QLabImporter::importShow(picked, {{}, WaveformAnalyzer::duration});
        };
        options.remote = RemoteControlOptions{nullptr, std::make_shared<MemorySecretStore>(),
                                              std::make_shared<test::RecordingAdvertiser>(),
                                              []() -> std::unique_ptr<BlePeripheral> { return nullptr; }};
        options.catchTerminationSignals = false;
        options.standardFolders = false;
        options.endEventLoop = [](int) {};
        scene = std::make_unique<app::QuorvaleApp>(std::move(options));
    }
    ~ProgramScene() {
        scene.reset();
        ShowKeymap::uninstallForTesting();
    }
    /// Starts the program and runs the event loop once, so the window is up and the start-up's queued
    /// work has run.
    bool start() {
        if (!scene->start()) return false;
        QCoreApplication::processEvents();
        return true;
    }
    AppStore& store() { return scene->store(); }

    std::shared_ptr<test::ScriptedPrompter> prompter = std::make_shared<test::ScriptedPrompter>();
    std::unique_ptr<app::QuorvaleApp> scene;
};

} // namespace qv::bench
