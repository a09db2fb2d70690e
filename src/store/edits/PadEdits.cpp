// The one write of a pad, and the small pad edits built on it: loop, second press, rename, paste, clear.
#include "engine/EngineFiring.h"
#include "model/TextTrim.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

// Loop, second press, rename and clear copy a pad out of the document, change the copy and hand it
// to updateButton; paste starts from the clipboard's copy instead. updateButton writes the pad
// into the show, refreshes the shell's copies of it and marks the show changed. An edit with its
// own undo name registers that step before the write and passes false for recordUndo, so one
// action does not register two. Live effect changes also go to the firing engine after the write.
std::string padName(const SoundButton& pad) { return pad.title.empty() ? "pad" : pad.title; }

} // namespace

void ShowEditing::updateButton(const SoundButton& button, bool recordUndo) {
    if (recordUndo) document_.registerUndo("Edit pad", "pad-" + button.id.string());
    if (const auto before = document_.show().button(button.id))
        document_.editShow([&](ShowSet& s) {
            s.updateButton(button);
            // The steps that show the pad's title follow its new one, in the same history step; a step given
            // a title of its own keeps it.
            if (before->title == button.title || !s.stacks) return;
            // With a pad going from "Rain" to "Storm", a step titled titleForPad("Rain") becomes
            // titleForPad("Storm"), while one titled "Act 2 rain" stays.
            for (auto& stack : *s.stacks)
                for (auto& step : stack.steps)
                    if (step.buttonId == button.id && step.title == StackStep::titleForPad(before->title))
                        step.title = StackStep::titleForPad(button.title);
        });
    // The shell holds its own copies of the pad being edited; left stale, they would still show
    // the values from before this write.
    if (shell_.editingButton() && shell_.editingButton()->id == button.id) shell_.setEditingButton(button);
    if (shell_.waveformStudioButton() && shell_.waveformStudioButton()->id == button.id)
        shell_.setWaveformStudioButton(button);
    document_.markShowChanged();
}

// Registers no undo step itself, so a caller that wants the change undoable has to register one
// first.
void ShowEditing::updateButtonEffectsLive(const SoundButton& button) {
    updateButton(button, false);
    pushEffectsLive(button.id, button.effects);
}

void ShowEditing::pushEffectsLive(const Uuid& padId, const CueEffects& effects) {
    firing_.updateEffects(padId, effects);
    emit effectsPushedLive(padId);
}

void ShowEditing::toggleButtonLoop(const Uuid& id) {
    auto pad = document_.show().button(id);
    if (!pad) return;
    pad->loop = !pad->loop;
    updateButton(*pad, true);
    status_.set(pad->loop ? "Loop ON · " + padName(*pad) + " — loops until stopped" : "Loop OFF · " + padName(*pad));
}

void ShowEditing::toggleButtonStackSecondPress(const Uuid& id) {
    auto pad = document_.show().button(id);
    if (!pad) return;
    const bool global = playback_.padSecondPress() == PadSecondPressAction::stack;
    const bool current = pad->stackSecondPress.value_or(global);
    // If Settings say stack and the pad has no override, the first toggle stores false; the second
    // finds false against true and drops the override, so the pad stacks again and follows later
    // Settings changes.
    const bool followsSettings = current != global; // an override that is dropped
    if (followsSettings)
        pad->stackSecondPress.reset();
    else
        pad->stackSecondPress = !current;
    updateButton(*pad, true);
    status_.set(std::string(current ? "Stack second press OFF · " : "Stack second press ON · ") + padName(*pad) +
                (followsSettings ? " · follows Settings" : " · pad override"));
}

void ShowEditing::renameButton(const Uuid& id, const std::string& title, std::optional<std::string> subtitle,
                               bool announce) {
    auto pad = document_.show().button(id);
    if (!pad) return;
    pad->title = trimmingWhitespace(title);
    // Without a subtitle the old one stays; an empty string overwrites it.
    if (subtitle) pad->subtitle = trimmingWhitespace(*subtitle);
    updateButton(*pad, true);
    if (announce) status_.set(pad->title.empty() ? "Pad renamed (empty title)" : "Renamed · " + pad->title);
}

bool ShowEditing::promptRenameButton(const Uuid& id) {
    const auto pad = document_.show().button(id);
    if (!pad) return false;
    StoreTextPrompt prompt;
    prompt.title = "Rename pad";
    prompt.message = "Title and subtitle appear on the board and in the inspector.";
    prompt.text = pad->title;
    prompt.placeholder = "Title";
    prompt.moreFields = {{pad->subtitle, "Subtitle (optional)"}};
    prompt.buttons = {"Rename", "Cancel"};
    const auto texts = prompter_.askTexts(prompt);
    if (!texts || texts->empty()) return false;
    // The subtitle is always given: an emptied field clears it.
    renameButton(id, (*texts)[0], texts->size() > 1 ? (*texts)[1] : std::string(), true);
    return true;
}

void ShowEditing::pasteButton(const Uuid& onto) {
    if (!clipboard_) return;
    const auto target = document_.show().button(onto);
    if (target && hasFile(*target)) {
        const StoreAlert ask{
            "Replace track on this button?", "Paste will overwrite “" + target->title + "”.", {"Replace", "Cancel"}};
        // 0 is the index of "Replace"; any other answer leaves before the undo step is registered,
        // so a refused paste leaves no history.
        if (prompter_.alert(ask) != 0) return;
    }
    document_.registerUndo("Paste pad");
    SoundButton pasted = *clipboard_;
    // The write goes by id, so the copy must take the target's; with its own it would land on the
    // pad it was copied from.
    pasted.id = onto;
    updateButton(pasted, false);
}

void ShowEditing::clearButton(const Uuid& id) {
    auto pad = document_.show().button(id);
    if (!pad) return;
    document_.registerUndo("Clear pad");
    // Only the fields reset here are emptied; colour, hotkey, MIDI, loop and effects stay with the
    // pad.
    pad->title.clear();
    pad->subtitle.clear();
    pad->filePath.reset();
    pad->duration = 0;
    pad->markIn = 0;
    pad->markOut.reset();
    updateButton(*pad, false);
    emit padFileChanged(); // the hero may have shown this pad's file
}

} // namespace qv
