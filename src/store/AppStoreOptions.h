#pragma once
// What the store is built on. Only the code that builds a store includes this (AppStore.cpp, the
// application, tests and benchmarks): it names the engine's construction options by value.
#include <QObject>

#include <memory>

#include "engine/AudioEngineOptions.h"
#include "store/core/PlaybackServices.h"
#include "store/core/StorePrompter.h"
#include "store/files/QLabImport.h"
#include "store/recorder/RecorderService.h"

namespace qv::audiohw {
class AudioHardware;
}

namespace qv {

class Settings;

/// The application passes a hardware backend, its Qt application and its services; tests pass the dummy
/// backend, a manual clock, a scripted prompter and recording fakes.
struct AppStoreOptions {
    /// The settings the store and its groups read and write: the application's, or a test's own. Required.
    Settings* settings = nullptr;
    std::shared_ptr<audiohw::AudioHardware> hardware;
    /// The engine's options; its clock is the store's clock too.
    AudioEngineOptions engine;
    /// Modal questions and panels; without one every alert answers its last button (cancel) and every
    /// panel is cancelled.
    std::shared_ptr<StorePrompter> prompter;
    /// Whose aboutToQuit() and applicationStateChanged(Qt::ApplicationState) the store observes; the
    /// running application when not given.
    QObject* application = nullptr;
    /// MIDI, video, library, focus and desktop, there before the start-up steps that talk to them (the
    /// video surfaces the show options name, for one); those not given are the plain stand-ins.
    PlaybackServices services;
    /// The QLab workspace importer, run on a worker thread; none: the import is not offered.
    QLabImporter::ImportFunction qlabImporter;
    /// What the recorder captures with: the application passes its audio backend's capture, tests their
    /// fakes; not given, the run's audio backend.
    recorder::RecorderService::Hardware recorder;
};

} // namespace qv
