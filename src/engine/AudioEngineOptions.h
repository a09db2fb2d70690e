#pragma once
// The construction choices of an AudioEngine, apart from the engine: what builds an engine (the store's
// options, tests) names them without including the engine.
#include <memory>

#include "engine/core/EngineClock.h"
#include "engine/decode/StreamOpening.h"

class QObject;

namespace qv {

/// Construction choices of an AudioEngine; the application uses the defaults, tests a manual clock and no
/// notifier threads.
struct AudioEngineOptions {
    /// Main-thread time; Qt timers when not given.
    std::shared_ptr<engine::EngineClock> clock;
    /// Let each graph deliver completions and taps on its own thread. Off, the owner delivers them with
    /// AudioEngine::deliverNotifications().
    bool notifierThread = true;
    /// Whose applicationStateChanged(Qt::ApplicationState) signal tells that the application became
    /// active; the running application when not given (a GUI application has the signal, a core one
    /// does not, and then nothing is observed).
    QObject* application = nullptr;
    /// How files are opened for streaming (cache queue); AudioFile::openForReading when not given.
    StreamFileOpener openStreamFile;
};

} // namespace qv
