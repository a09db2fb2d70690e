// The one command path: AppStore::perform runs each operator command through the groups that own it, and
// performInput runs an input of a route by the route's rule (command/ShowInput.h). Every stop cancels the
// cue stacks' pending pre-waits, post-waits and auto-continues first, so nothing starts while the rest
// stops or fades.
#include "model/MidiBinding.h"
#include "store/AppStore.h"
#include "store/command/ShowCommand.h"
#include "store/command/ShowInput.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/BoardMoveMode.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

/// The workspace in front; the stacks workspace always has a stack in front.
void showWorkspace(ViewPrefs& view, ShowFiles& files, WorkspaceMode mode) {
    view.setWorkspaceMode(mode);
    if (mode == WorkspaceMode::stacks) files.ensureStacksExist();
}

} // namespace

void AppStore::press(const ShowCommand& command) {
    if (playback().midiLearn().midiLearnWaiting())
        if (const auto midi = midiCommandOf(command)) {
            stacks().armMidiLearnCommand(*midi);
            return;
        }
    perform(command);
}

void AppStore::stopShow(bool fade) {
    stacks().cancelSequenceTimers();
    stacks().setStackRunning(false);
    playback().stopAllSounds(fade);
}

void AppStore::perform(const ShowCommand& command) {
    using K = ShowCommand::Kind;
    // The route's rule is part of the command: the stacks come forward, then it runs, reported once.
    if (command.stacksFirst) showWorkspace(view(), files(), WorkspaceMode::stacks);
    Playback& play = playback();
    CueStacks& cues = stacks();
    switch (command.kind) {
    case K::stopAllSounds:
        stopShow(command.fade);
        // A faded stop names the time it fades over (raised to 1 s by the stop when it was near zero).
        shell().setStatusMessage(command.fade ? "Fade Stop · " + fixedText(play.modes().fadeOutDefault(), 1) + "s"
                                              : "Stop All");
        break;
    case K::hardStop:
        stopShow(false);
        shell().setStatusMessage("Hard Stop");
        break;
    case K::release:
        stopShow(true);
        shell().setStatusMessage("Release");
        break;
    case K::clear:
        stopShow(true);
        shell().setStatusMessage("Clear — audio released");
        break;
    case K::panic:
        stopShow(false);
        shell().setStatusMessage("Panic · everything stopped");
        break;
    case K::togglePause: play.modes().togglePause(); break;
    case K::stackGo: cues.stackGo(); break;
    case K::stackGoFromSelection: cues.stackGoFromSelection(); break;
    case K::stackGoFromStep:
        // The GO that follows is performed as every GO is, and is what commandPerformed reports.
        if (command.stepId) cues.setStackPlayheadToStep(command.steps, *command.stepId);
        return perform(ShowCommand::of(K::stackGo));
    case K::standbyNext: cues.moveStackPlayhead(1); break;
    case K::standbyPrevious: cues.moveStackPlayhead(-1); break;
    case K::moveStandby: cues.moveStackPlayhead(command.steps); break;
    case K::stackResetPlayhead: cues.stackResetPlayhead(); break;
    case K::firePad: {
        // The pad is read where the show holds it: the show is kept alive here while the fire runs, even
        // if the fire edits the document meanwhile.
        const auto show = document().sharedShow();
        if (const SoundButton* pad = command.padId ? show->findButton(*command.padId) : nullptr)
            play.fire(*pad);
        else
            shell().setStatusMessage("Fire · missing pad");
        break;
    }
    case K::fireSelectedPad: play.fireSelectedPad(); break;
    case K::toggleFlag: play.modes().toggle(command.pill); break;
    case K::toggleInstantPlay: play.modes().toggleInstantPlay(); break;
    case K::toggleMultiPlay: play.modes().toggle(ModePillID::multiPlay); break;
    case K::toggleQuantizeStack: play.modes().toggleQuantizeStack(); break;
    case K::toggleMonitorMode: play.modes().toggleMonitorMode(); break;
    case K::fadeActiveNow: play.fadeActiveNow(command.seconds); break;
    case K::setMasterVolume: play.modes().setMasterVolume(command.value); break;
    case K::setWorkspaceMode: showWorkspace(view(), files(), command.workspace); break;
    case K::playlistSkip: play.playlistSkip(); break;
    case K::resetPage: play.resetPage(); break;
    }
    emit commandPerformed(command);
}

void AppStore::performInput(InputRoute route, const ShowCommand& command) {
    if (endsMovesAndEdits(route, command)) {
        CueStacks& cues = stacks();
        cues.setStackCueNumberEditStepId(std::nullopt);
        if (cues.stackMoveSourceId()) cues.cancelStackMoveMode(true);
        BoardMoveMode& board = playback().boardMove();
        if (board.boardMoveSourceId()) board.cancelBoardMoveMode(true);
    }
    // One command, the route's rule carried in it.
    ShowCommand withRule = command;
    if (bringsStacksForward(route, command)) withRule.stacksFirst = true;
    perform(withRule);
}

bool AppStore::performInput(InputRoute route, ShowInput input) {
    const auto command = commandFor(input, view().workspaceMode());
    if (!command) return false;
    performInput(route, *command);
    return true;
}

} // namespace qv
