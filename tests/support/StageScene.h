#pragma once
// The application scene with the stage outputs as the program wires them: the stage controller added to
// the parts before the scene is built (so it is the store's video service from the store's first
// moment), on the dummy backend's manual clock, in folders of its own with in-memory settings.
#include <QCoreApplication>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/QuorvaleApp.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "shell/ShowKeymap.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/AppStore.h"
#include "store/files/ShowFiles.h"
#include "support/DummyEngineDrive.h"
#include "support/GuiApp.h"
#include "support/ScriptedPrompter.h"
#include "support/SharedStockPack.h"
#include "support/TestFiles.h"

namespace qv::test {

struct StageScene {
    /// `adjust` changes the scene's options before the scene is built (more parts, the service parts).
    explicit StageScene(const std::function<void(app::SceneOptions&)>& adjust = {}) {
        guiApp();
        installSharedStockPack(folder / "support");
        QuorvalePaths::setBaseFolders(folder / "support", folder / "documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());
        controller = addStageOutputs(parts);
        app::SceneOptions options;
        options.arguments = {"quorvales"};
        options.hardware = audiohw::DummyAudioHardware::create({dummyTestDevice()}, audiohw::DummyClock::manual);
        options.prompter = prompter;
        options.parts = parts;
        options.catchTerminationSignals = false;
        options.standardFolders = false;
        options.endEventLoop = [this](int status) { ended.push_back(status); };
        if (adjust) adjust(options);
        scene = std::make_unique<app::QuorvaleApp>(std::move(options));
        EXPECT_TRUE(scene->start());
        QCoreApplication::processEvents();
    }
    ~StageScene() {
        scene->store().files().waitForDraftWrites();
        scene.reset();
        ShowKeymap::uninstallForTesting();
    }
    AppStore& store() { return scene->store(); }

    TempFolder folder;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ShellParts parts;
    std::shared_ptr<SurfacePushController> controller;
    std::unique_ptr<app::QuorvaleApp> scene;
    /// The statuses the scene asked its event loop to end with.
    std::vector<int> ended;
};

} // namespace qv::test
