// The show keyboard: the one place that maps a key press to a show action. The shell's key monitor
// hands over every key press of the application before the focused control and the menus see it; a
// press this returns true for goes no further. The rules are tried in order, the first that applies
// decides; Esc comes first, so it stops the show while typing, in a move mode or in the Audio Editor.
#include <QChar>
#include <QString>

#include "store/AppStore.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

namespace {

std::string lowered(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

/// One character: a single code point (one UTF-16 unit or a surrogate pair).
bool isOneCharacter(const std::string& text) {
    const auto ucs4 = QString::fromStdString(text).toUcs4();
    return ucs4.size() == 1;
}

bool isGoKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

} // namespace

bool AppStore::handleShowKey(const ShowKeyEvent& event) {
    auto& focus = *playbackServices_.focus;
    const int key = event.key;
    const auto mods = event.countedModifiers();
    const bool bare = mods == Qt::NoModifier;
    const bool typing = focus.isTypingInTextField();
    const bool stacks = workspaceMode_ == WorkspaceMode::stacks;
    const auto endEditing = [&] {
        if (focus.isTypingInTextField()) focus.endTextEditing();
    };

    if (key == Qt::Key_Escape) {
        const bool hard = mods.testFlag(Qt::ShiftModifier);
        setStackCueNumberEditStepId(std::nullopt);
        if (boardMoveSourceId_) cancelBoardMoveMode(true);
        if (stackMoveSourceId_) cancelStackMoveMode(true);
        stopAllSounds(!hard);
        cancelSequenceTimers();
        setStackRunning(false);
        setStatusMessage(hard ? "Hard Stop" : "Fade Stop · " + fixedText(engine_->fadeOutDefault(), 1) + "s");
        return true;
    }
    if (key == Qt::Key_Space && bare && isShown(Sheet::showMiniDaw)) return false; // the editor's transport

    if (stacks && bare) {
        const bool goOrArrow = isGoKey(key) || key == Qt::Key_Down || key == Qt::Key_Up;
        // The inline cue-number field commits its text on Return itself.
        if (typing && stackCueNumberEditStepId_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) return false;
        if (goOrArrow) {
            if (isGoKey(key))
                stackGo();
            else
                moveStackPlayhead(key == Qt::Key_Down ? 1 : -1);
            endEditing();
            return true;
        }
        if (!typing && !stackShowMode_ && key == Qt::Key_N && selectedStackStepId_) {
            setStackCueNumberEditStepId(selectedStackStepId_);
            return true;
        }
    }

    const bool textFocus = typing || boardSearchFocused_ || focus.isBoardSearchFocused();
    if (!stacks && !textFocus && bare) {
        switch (key) {
        case Qt::Key_Left: return moveBoardSelection(-1, 0);
        case Qt::Key_Right: return moveBoardSelection(1, 0);
        case Qt::Key_Down: return moveBoardSelection(0, 1);
        case Qt::Key_Up: return moveBoardSelection(0, -1);
        default: break;
        }
    }
    if (!stacks && key == Qt::Key_Space && bare) return textFocus ? false : performSpaceBarAction();
    if (textFocus) return false;

    const std::string chars = lowered(event.characters);
    if (chars == "z" && mods == Qt::ControlModifier) return undo();
    if (chars == "z" && mods == (Qt::ControlModifier | Qt::ShiftModifier)) return redo();
    if (stacks && mods == Qt::ControlModifier && !stackShowMode_) {
        if (chars != "r") return false;
        setShown(Sheet::stackRenumberSheet, true);
        return true;
    }
    if (!bare) return false;
    if (!isOneCharacter(event.characters) || !padKeyCommandsEnabled_) return false;

    if (stacks) {
        if (const Quorvale* stack = activeStackInShow()) {
            for (const auto& step : stack->steps)
                if (step.armed && step.hotkey && lowered(*step.hotkey) == chars) {
                    handleStackStepHotkey(step);
                    return true;
                }
        }
    }
    const auto pads = currentPage().buttons;
    for (const auto& pad : pads)
        if (pad.hotkey && lowered(*pad.hotkey) == chars) {
            fire(pad);
            return true;
        }
    if (chars.size() == 1 && chars[0] >= '0' && chars[0] <= '9') {
        const std::size_t position = chars[0] == '0' ? 10 : std::size_t(chars[0] - '0');
        if (pads.size() >= position) {
            fire(pads[position - 1]);
            return true;
        }
    }
    return false;
}

bool AppStore::performSpaceBarAction() {
    if (spaceBarAction_ != SpaceBarAction::pause) return fireSelectedPad();
    toggleFlag("Pause");
    setStatusMessage(engine_->isPaused() ? "Paused" : "Resumed");
    return true;
}

void AppStore::handleStackStepHotkey(const StackStep& step) {
    const auto pad = step.buttonId ? show_->button(*step.buttonId) : std::nullopt;
    if (!pad) {
        setStatusMessage("Hotkey · missing pad");
        return;
    }
    if (engine_->isButtonPlaying(pad->id)) {
        switch (step.secondTrigger) {
        case StackSecondTrigger::doNothing: setStatusMessage("Hotkey · " + step.title + " already playing"); return;
        case StackSecondTrigger::restart: hardStopPad(pad->id); break;
        case StackSecondTrigger::panicThis:
            hardStopPad(pad->id);
            setStatusMessage("Stopped · " + step.title);
            return;
        case StackSecondTrigger::panicAll:
            cancelSequenceTimers();
            setStackRunning(false);
            stopAllSounds(true);
            setStatusMessage("Stop all (hotkey)");
            return;
        }
    }
    if (step.fadeStopOthers) fadeOutOthersForStep();
    if (!engine_->isPlaying()) engine_->setQuantizeBPM(StackStep::clampedBpm(step.bpm));
    fire(*pad, true);
    setStatusMessage("Hotkey · " + step.title);
}

} // namespace qv
