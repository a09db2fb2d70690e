// The store's links. Between the groups, made as soon as they are built: what the groups above do in answer
// to the signals of those below (a group never calls up; see the floors at the top of AppStore.cpp), and
// what a step of the document's history reads of the selection. Once at the end of construction: the
// engine's voice list, master level and pause, playback's direct links to the engine (its voices, its fire note,
// the sound server), the 0.25 s tick, the recovery timer (restarted by a new interval), the deferred start,
// and the application's quit and deactivation. Each link dies with the store (Qt connections to `this` or to
// a group, work items the store holds).
#include <QCoreApplication>

#include "engine/AudioEngine.h"
#include "engine/core/ApplicationStateRelay.h"
#include "platform/settings/Settings.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/core/SettingKeys.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/media/MediaOps.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

void AppStore::linkGroups() {
    // Direct: each answer runs inside the emitting call, at the point the group below emits it (what
    // follows in that call sees the groups above already changed). A link's context is the group it
    // reaches that goes first, so no link runs into a group that is gone.
    ShowDocument& doc = document();
    ShellState& sh = shell();
    ViewPrefs& vw = view();
    Playback& play = playback();
    CueStacks& cues = stacks();
    ShowFiles& fl = files();

    // The document: a step keeps the selection of the groups above; what follows an edit, adopted options
    // and a show put back is theirs.
    doc.setSelectionReader([&play, &cues] {
        return ShowSelection{play.selectedButtonId(), cues.activeStackId(), cues.stackPlayhead(),
                             cues.selectedStackStepId()};
    });
    connect(&doc, &ShowDocument::showEdited, &fl, &ShowFiles::scheduleDraftAutosave, Qt::DirectConnection);
    connect(
        &doc, &ShowDocument::showOptionsAdopted, &patch(),
        [&clk = clocks(), &io = patch()] {
            clk.syncGameClockFromOptions();
            io.applyIoForLoadedOptions();
            clk.refreshSurfaces();
        },
        Qt::DirectConnection);
    connect(
        &doc, &ShowDocument::showPutBack, &cues,
        [&play, &cues](const ShowSelection& selection) {
            play.setSelectedButtonId(selection.selectedButtonId);
            cues.setActiveStackId(selection.activeStackId);
            cues.setStackPlayhead(selection.stackPlayhead);
            cues.setSelectedStackStepId(selection.selectedStackStepId);
            play.followShowPutBack();
        },
        Qt::DirectConnection);

    // The shell and the view: the selection is playback's, the draft the files', the Keys pill the
    // transport's, a stack in front the stacks'.
    connect(&sh, &ShellState::searchFieldWanted, &vw, &ViewPrefs::showTopSearch, Qt::DirectConnection);
    connect(&sh, &ShellState::selectionMoved, &play, &Playback::setSelectedButtonId, Qt::DirectConnection);
    connect(&vw, &ViewPrefs::workspaceStored, &fl, &ShowFiles::scheduleDraftAutosave, Qt::DirectConnection);
    connect(
        &vw, &ViewPrefs::padKeyCommandsSet, &play.modes(),
        [&modes = play.modes()](bool on) { modes.setLit(ModePillID::keys, on); }, Qt::DirectConnection);
    connect(&vw, &ViewPrefs::stacksWorkspaceShown, &cues, &CueStacks::ensureStacksExist, Qt::DirectConnection);

    // The show editing: the playlist, the selection, the prefetch and the hero's waveform are playback's,
    // the Audio Editor's session on disk the files', a step the stacks'.
    ShowEditing& ed = editing();
    connect(
        &ed, &ShowEditing::pageInFrontChanged, &play, [&play] { play.setPlaylistIndex(0); }, Qt::DirectConnection);
    connect(&ed, &ShowEditing::pagePadsChanged, &play, &Playback::prefetchCurrentPage, Qt::DirectConnection);
    connect(&ed, &ShowEditing::selectionMoved, &play, &Playback::setSelectedButtonId, Qt::DirectConnection);
    connect(&ed, &ShowEditing::padFileChanged, &play.nowPlaying(), &NowPlaying::refreshBroadcastWaveform,
            Qt::DirectConnection);
    connect(
        &ed, &ShowEditing::miniDawOpening, &fl, [&fl] { fl.hydrateMiniDawFromShow(); }, Qt::DirectConnection);
    connect(&ed, &ShowEditing::miniDawMediaToCollect, &fl.queue(), &ShowFileQueue::collectMiniDawMediaInBackground,
            Qt::DirectConnection);
    connect(&ed, &ShowEditing::miniDawSessionKept, &fl, &ShowFiles::flushDraftNow, Qt::DirectConnection);
    connect(&ed, &ShowEditing::renderedPadForStack, &cues, &CueStacks::appendStep, Qt::DirectConnection);

    // The media: the selection, the hero's waveform and the prefetch are playback's.
    MediaOps& md = media();
    connect(&md, &MediaOps::selectionMoved, &play, &Playback::setSelectedButtonId, Qt::DirectConnection);
    connect(&md, &MediaOps::padFileChanged, &play.nowPlaying(), &NowPlaying::refreshBroadcastWaveform,
            Qt::DirectConnection);
    connect(&md, &MediaOps::pagePadsChanged, &play, &Playback::prefetchCurrentPage, Qt::DirectConnection);

    // The clocks: a running clock moves playback's tick.
    connect(&clocks(), &Clocks::clockTicked, &play, &Playback::setTick, Qt::DirectConnection);

    // The stacks: the draft keeps their place at once.
    connect(&cues, &CueStacks::placeMoved, &fl, &ShowFiles::flushDraftNow, Qt::DirectConnection);

    // Playback: what the stacks do in answer.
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
