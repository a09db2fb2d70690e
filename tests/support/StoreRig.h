#pragma once
// AppStore on the dummy backend's manual clock, in its own application-support and documents folders and
// an in-memory settings store. The store is built by start() (so a test can prepare folders and settings
// first); advance() renders frames on the device and moves the store's clock in step; settle() runs
// queued main-thread calls. Draft and snapshot writes run on the store's writer queue: waitForWrites()
// brings them to disk.
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/AudioEngine.h"
#include "engine/core/EngineClock.h"
#include "platform/audio/AudioGraphEngine.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "store/AppStore.h"
#include "store/AppStoreOptions.h"
#include "store/demo/StockSFX.h"
#include "store/files/ShowFiles.h"
#include "support/DummyEngineDrive.h"
#include "support/ScriptedPrompter.h"
#include "support/SharedStockPack.h"
#include "support/TestFiles.h"

namespace qv::test {

struct StoreRig : DummyEngineDrive {
    StoreRig() {
        ensureCoreApp();
        installSharedStockPack(folder / "support");
        QuorvalePaths::setBaseFolders(folder / "support", folder / "documents");
        QuorvalePaths::resetMigrationForTesting();
        settings = makeMemorySettingsStore();
        SettingsStore::installStandard(settings);
        prompter = std::make_shared<ScriptedPrompter>();
    }
    ~StoreRig() {
        if (store) store->files().waitForDraftWrites();
        store.reset();
    }

    /// Builds the store (the start-up sequence runs here), on the standard test device or on `devices`
    /// (none: a computer without sound devices).
    AppStore& start(std::vector<audiohw::DummyDeviceConfig> devices = {dummyTestDevice()}) {
        hardware = audiohw::DummyAudioHardware::create(std::move(devices), audiohw::DummyClock::manual);
        clock = std::make_shared<engine::ManualEngineClock>();
        AppStoreOptions options;
        options.settings = storeSettings ? storeSettings : &Settings::standard();
        options.hardware = hardware;
        options.engine.clock = clock;
        options.engine.notifierThread = false;
        options.prompter = prompter;
        options.application = application;
        options.services = services;
        options.qlabImporter = qlabImporter;
        options.recorder = recorder;
        store = std::make_unique<AppStore>(std::move(options));
        if (auto d = hardware->defaultOutputDevice()) device = *d;
        hardware->clearCapture();
        settle();
        return *store;
    }

    void waitForWrites() {
        store->files().waitForDraftWrites();
        settle();
    }

    std::filesystem::path workingDraftFolder() const { return QuorvalePaths::appSupport({"WorkingDraft"}); }
    std::vector<float> channel(int c) const { return hardware->capture(device)[std::size_t(c)]; }

    TempFolder folder;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<ScriptedPrompter> prompter;
    QObject* application = nullptr;
    /// The store's services (set before start()); those not given are the plain stand-ins.
    PlaybackServices services;
    /// The workspace importer (set before start()); none: no workspace import.
    QLabImporter::ImportFunction qlabImporter;
    /// The settings the store is built with (set before start()); none: the standard ones, over `settings`.
    Settings* storeSettings = nullptr;
    /// What the store's recorders capture with (set before start()); none: the run's audio backend.
    recorder::RecorderService::Hardware recorder;
    std::shared_ptr<audiohw::DummyAudioHardware> hardware;
    std::shared_ptr<engine::ManualEngineClock> clock;
    std::unique_ptr<AppStore> store;
    audiohw::DeviceId device = 0;

protected:
    AudioEngine& drivenEngine() override { return store->engine(); }
    audiohw::DummyAudioHardware& drivenHardware() override { return *hardware; }
    engine::ManualEngineClock& drivenClock() override { return *clock; }
};

} // namespace qv::test
