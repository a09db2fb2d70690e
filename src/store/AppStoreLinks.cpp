// The store's links. Between the groups, made as soon as they are built: what the stacks do in answer to
// playback. Once at the end of construction: the engine's voice list, master level and pause, playback's direct
// links to the engine (its voices, its fire note, the sound server), the 0.25 s tick, the recovery timer
// (restarted by a new interval), the deferred start, and the application's quit and deactivation. Each link
// dies with the store (Qt connections to `this` or to a group, work items the store holds).
#include <QCoreApplication>

#include "engine/AudioEngine.h"
#include "engine/core/ApplicationStateRelay.h"
#include "platform/settings/Settings.h"
#include "store/AppStore.h"
#include "store/core/SettingKeys.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"

namespace qv {

void AppStore::linkGroups() {
    // Direct: each answer runs inside the emitting call, at the point playback emits it (what follows in
    // that call, a fire or a stop, sees the stacks already changed).
    Playback& play = playback();
    CueStacks& cues = stacks();
    connect(
        &play, &Playback::stoppedAll, &cues, [&cues] { cues.setStackRunning(false); }, Qt::DirectConnection);
    connect(&play, &Playback::stackPadFired, &cues, &CueStacks::applyStacksToBoardSpill, Qt::DirectConnection);
    connect(
        &play, &Playback::cueNumberEditAsked, &cues,
        [&cues] { cues.setStackCueNumberEditStepId(cues.selectedStackStepId()); }, Qt::DirectConnection);
    connect(&play, &Playback::stepHotkeyFadesOthers, &cues, &CueStacks::fadeOutOthersForStep, Qt::DirectConnection);
    connect(&play.midiLearn(), &MidiLearn::flashShown, &cues, &CueStacks::scheduleFlashClear, Qt::DirectConnection);
}

void AppStore::installLinks() {
    // Delivered on the main loop after the engine published, never inside its publishing call.
    connect(engine_.get(), &AudioEngine::voicesChanged, &playback(), &Playback::voicesPublished, Qt::QueuedConnection);
    connect(engine_.get(), &AudioEngine::masterVolumeChanged, &playback().modes(), &TransportModes::masterPublished,
            Qt::QueuedConnection);
    // Direct: what the stop that ended the pause does next reads the transport unpaused.
    connect(engine_.get(), &AudioEngine::isPausedChanged, &playback().modes(), &TransportModes::pausePublished,
            Qt::DirectConnection);
    // Direct, so every publication is seen: a voice stopped and replaced within one call still ends.
    Playback& play = playback();
    connect(
        engine_.get(), &AudioEngine::voicesChanged, &play.engineLinks(), [&play] { play.voicesChangedForNotes(); },
        Qt::DirectConnection);
    connect(
        engine_.get(), &AudioEngine::lastFireNoteChanged, &play.engineLinks(), [&play] { play.lastFireNoteChanged(); },
        Qt::DirectConnection);
    connect(engine_.get(), &AudioEngine::soundServerChanged, &play.engineLinks(),
            [&play] { play.soundServerChanged(); });
    // The board selection follows the stack's playhead and selected step, whether or not a stacks view
    // exists.
    connect(&stacks(), &CueStacks::stackPlayheadChanged, &stacks(), &CueStacks::selectPadAtPlayhead);
    connect(&stacks(), &CueStacks::selectedStackStepIdChanged, &stacks(), &CueStacks::selectPadOfSelectedStep);

    tickTimer_ = clock().every(kTickInterval, [this] { playback().tickFired(); });
    files().startRecoveryTimer();
    // A new interval, from whichever pane, starts one full new period at once.
    settings_.subscribe(setting::recoveryIntervalMinutes, this, [this](std::int64_t) { files().startRecoveryTimer(); });
    deferredStartWork_ = clock().after(kDeferredStartDelay, [this] { deferredStart(); });

    if (application_) {
        // Direct: the final draft and the "quit" snapshot are written before the application goes on
        // tearing down, not queued behind an event loop that will not turn again.
        connect(application_, &QObject::destroyed, this, [this] { application_ = nullptr; });
        if (auto* app = qobject_cast<QCoreApplication*>(application_))
            connect(app, &QCoreApplication::aboutToQuit, this, &AppStore::applicationWillTerminate,
                    Qt::DirectConnection);
        new engine::ApplicationStateRelay(
            application_,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive) applicationDidResignActive();
            },
            this);
    }
}

void AppStore::deferredStart() {
    deferredStartWork_.reset();
    playback().prefetchCurrentPage();
    playback().nowPlaying().refreshBroadcastWaveform();
    files().flushDraftNow();
}

void AppStore::applicationDidResignActive() {
    if (terminated_) return;
    // Plays still waiting to be logged go into the draft written now.
    playback().writePendingLog();
    files().flushDraftNow();
}

void AppStore::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    // Quitting stops an import: its copies and probes end while the draft and the snapshot are written.
    files().qlab().cancelQLabImport();
    playback().writePendingLog();
    files().flushDraftNow();
    files().writeRecoverySnapshot("quit");
    files().finishDraftWritesWithin(ShowFiles::kLastWritesBound);
}

} // namespace qv
