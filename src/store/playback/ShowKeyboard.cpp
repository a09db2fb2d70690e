// The show keyboard: the one place that maps a key press to a show action. The shell's key monitor
// hands over every key press of the application before the focused control and the menus see it; a
// press this returns true for goes no further. The rules are tried in order, the first that applies
// decides; Esc comes first, so it stops the show while typing or in a move mode.
// In the stacks workspace GO and the standby arrows work without a click into the step list, but what is
// typed in a text field stays the field's.
#include <QChar>
#include <QString>

#include "engine/EngineFiring.h"
#include "store/command/CommandPath.h"
#include "store/command/ShowCommand.h"
#include "store/command/ShowInput.h"
#include "store/core/StackFacts.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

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

bool Playback::handleShowKey(const ShowKeyEvent& event) {
    auto& focus = *playbackServices_.focus;
    const int key = event.key;
    const auto mods = event.countedModifiers();
    const bool bare = mods == Qt::NoModifier;
    const bool typing = focus.isTypingInTextField();
    const bool stacks = view_.workspaceMode() == WorkspaceMode::stacks;
    const auto endEditing = [&] {
        if (focus.isTypingInTextField()) focus.endTextEditing();
    };

    if (key == Qt::Key_Escape) {
        // An Escape that a window's own Cancel, Close or Done answers never comes here (the shell's key
        // monitor leaves it to that window): every Escape that does stops the show.
        const bool hard = mods.testFlag(Qt::ShiftModifier);
        commands_.performInput(InputRoute::keyboard, hard ? ShowInput::hardStop : ShowInput::fadeStop);
        return true;
    }
    if (key == Qt::Key_Space && bare && shell_.isShown(ShellState::Sheet::showMiniDaw))
        return false; // the editor's transport
    if (key == Qt::Key_Space && bare && focus.activeWindowTakesSpace()) return false;

    if (stacks && bare) {
        const bool goOrArrow = isGoKey(key) || key == Qt::Key_Down || key == Qt::Key_Up;
        // Return typed in a text field confirms the field (which then gives up the focus, so the next Return
        // is GO), and Space types: a cue is never fired by confirming or typing a name. Only the step list's
        // inline cue-number field keeps Space as GO (no number holds a space).
        const bool returnKey = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (typing && (returnKey || (key == Qt::Key_Space && !stacks_.stackCueNumberEditStepId()))) return false;
        if (goOrArrow) {
            commands_.performInput(InputRoute::keyboard, isGoKey(key)          ? ShowInput::go
                                                         : key == Qt::Key_Down ? ShowInput::standbyNext
                                                                               : ShowInput::standbyPrevious);
            endEditing();
            return true;
        }
        if (!typing && !stacks_.stackShowMode() && key == Qt::Key_N && stacks_.selectedStackStepId()) {
            emit cueNumberEditAsked();
            return true;
        }
    }

    const bool textFocus = typing || shell_.boardSearchFocused() || focus.isBoardSearchFocused();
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
    if (chars == "z" && mods == Qt::ControlModifier) return document_.undo();
    if (chars == "z" && mods == (Qt::ControlModifier | Qt::ShiftModifier)) return document_.redo();
    if (stacks && mods == Qt::ControlModifier && !stacks_.stackShowMode()) {
        if (chars != "r") return false;
        shell_.setShown(ShellState::Sheet::stackRenumberSheet, true);
        return true;
    }
    if (!bare) return false;
    if (!isOneCharacter(event.characters) || !view_.padKeyCommandsEnabled()) return false;

    if (stacks) {
        if (const Quorvale* stack = stacks_.activeStackInShow()) {
            for (const auto& step : stack->steps)
                if (step.armed && step.hotkey && lowered(*step.hotkey) == chars) {
                    handleStackStepHotkey(step);
                    return true;
                }
        }
    }
    const auto pads = document_.currentPage().buttons;
    for (const auto& pad : pads)
        if (pad.hotkey && lowered(*pad.hotkey) == chars) {
            commands_.performInput(InputRoute::keyboard, ShowCommand::fire(pad.id));
            return true;
        }
    if (chars.size() == 1 && chars[0] >= '0' && chars[0] <= '9') {
        const std::size_t position = chars[0] == '0' ? 10 : std::size_t(chars[0] - '0');
        if (pads.size() >= position) {
            commands_.performInput(InputRoute::keyboard, ShowCommand::fire(pads[position - 1].id));
            return true;
        }
    }
    return false;
}

bool Playback::performSpaceBarAction() {
    if (modes_->spaceBarAction() != SpaceBarAction::pause) {
        const bool selected = selectedButtonId_ && document_.show().button(*selectedButtonId_);
        commands_.performInput(InputRoute::keyboard, ShowInput::fireSelected);
        return selected;
    }
    commands_.performInput(InputRoute::keyboard, ShowInput::pause);
    if (modes_->paused())
        status_.set("Paused", [this] { return modes_->paused(); });
    else
        status_.set("Resumed");
    return true;
}

void Playback::handleStackStepHotkey(const StackStep& step) {
    const auto pad = step.buttonId ? document_.show().button(*step.buttonId) : std::nullopt;
    if (!pad) {
        status_.set("Hotkey · missing pad");
        return;
    }
    if (firing_.isButtonPlaying(pad->id)) {
        switch (step.secondTrigger) {
        case StackSecondTrigger::doNothing: status_.set("Hotkey · " + step.title + " already playing"); return;
        case StackSecondTrigger::restart: hardStopPad(pad->id); break;
        case StackSecondTrigger::panicThis:
            hardStopPad(pad->id);
            status_.set("Stopped · " + step.title);
            return;
        case StackSecondTrigger::panicAll:
            commands_.perform(ShowCommand::stopAll(true));
            status_.set("Stop all (hotkey)");
            return;
        }
    }
    if (step.fadeStopOthers) emit stepHotkeyFadesOthers();
    modes_->followStepTempo(step.bpm);
    fire(*pad, true);
    status_.set("Hotkey · " + step.title);
}

} // namespace qv
