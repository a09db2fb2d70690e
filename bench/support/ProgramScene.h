#pragma once
// The whole program in this process, with the parts its entry puts in its windows (app/program), offscreen
// on the dummy backend's real-time clock, in the folders the caller set up, with a scripted prompter and no
// termination signals, advertising or Bluetooth.
#include <QCoreApplication>

#include <memory>

#include "app/QuorvaleApp.h"
#include "app/program/ProgramParts.h"
#include "control/hosts/BlePeripheral.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "platform/credentials/MemorySecretStore.h"
#include "shell/ShowKeymap.h"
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
        app::addProgramParts(options);
        options.remote =
            RemoteControlOptions{std::make_shared<MemorySecretStore>(), std::make_shared<test::RecordingAdvertiser>(),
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
