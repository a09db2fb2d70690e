// The one write of a pad, and the small pad edits built on it: loop, second press, rename, paste, clear.
#include "model/TextTrim.h"
#include "store/AppStore.h"
#include "store/editing/EditingSupport.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

namespace {

std::string padName(const SoundButton& pad) { return pad.title.empty() ? "pad" : pad.title; }

} // namespace

// With recordUndo false the undo step is left to the caller: pasteButton and clearButton register
// theirs under their own label before calling.
void AppStore::updateButton(const SoundButton& button, bool recordUndo) {
    if (recordUndo) registerUndo("Edit pad", "pad-" + button.id.string());
    if (show_->button(button.id)) editShow([&](ShowSet& s) { s.updateButton(button); });
    // The pad editor and the waveform studio hold their own copies of a pad. Both are refreshed
    // here, or they would go on showing, and could later write back, the old values.
    if (editingButton_ && editingButton_->id == button.id) setEditingButton(button);
    if (waveformStudioButton_ && waveformStudioButton_->id == button.id) setWaveformStudioButton(button);
    markShowChanged();
}

void AppStore::toggleButtonLoop(const Uuid& id) {
    auto pad = show_->button(id);
    if (!pad) return;
    pad->loop = !pad->loop;
    updateButton(*pad, true);
    setStatusMessage(pad->loop ? "Loop ON · " + padName(*pad) + " — loops until stopped"
                               : "Loop OFF · " + padName(*pad));
}

// The pad's setting has three states: on, off, or unset, which follows Settings. With stacking on
// in Settings, an unset pad gets the override "off" on the first toggle. The second finds off
// differing from Settings and drops the override, which turns it on again.
void AppStore::toggleButtonStackSecondPress(const Uuid& id) {
    auto pad = show_->button(id);
    if (!pad) return;
    const bool global = padSecondPress_ == PadSecondPressAction::stack;
    const bool current = pad->stackSecondPress.value_or(global);
    const bool followsSettings = current != global; // an override that is dropped
    if (followsSettings)
        pad->stackSecondPress.reset();
    else
        pad->stackSecondPress = !current;
    updateButton(*pad, true);
    // current is the state before the toggle, so the two texts appear the other way round.
    setStatusMessage(std::string(current ? "Stack second press OFF · " : "Stack second press ON · ") + padName(*pad) +
                     (followsSettings ? " · follows Settings" : " · pad override"));
}

// Without a subtitle the old one stays, while an empty string clears it. Both texts are trimmed,
// so a title of spaces becomes empty.
void AppStore::renameButton(const Uuid& id, const std::string& title, std::optional<std::string> subtitle,
                            bool announce) {
    auto pad = show_->button(id);
    if (!pad) return;
    pad->title = trimmingWhitespace(title);
    if (subtitle) pad->subtitle = trimmingWhitespace(*subtitle);
    updateButton(*pad, true);
    if (announce) setStatusMessage(pad->title.empty() ? "Pad renamed (empty title)" : "Renamed · " + pad->title);
}

bool AppStore::promptRenameButton(const Uuid& id) {
    const auto pad = show_->button(id);
    if (!pad) return false;
    StoreTextPrompt prompt;
    prompt.title = "Rename pad";
    prompt.message = "Title and subtitle appear on the board and in the inspector.";
    prompt.text = pad->title;
    prompt.placeholder = "Title";
    prompt.moreFields = {{pad->subtitle, "Subtitle (optional)"}};
    prompt.buttons = {"Rename", "Cancel"};
    // The answers come in the order of the fields: the title first, then the subtitle from
    // moreFields. No answer means cancelled, and the pad is left as it was.
    const auto texts = prompter().askTexts(prompt);
    if (!texts || texts->empty()) return false;
    // The subtitle is always given: an emptied field clears it.
    renameButton(id, (*texts)[0], texts->size() > 1 ? (*texts)[1] : std::string(), true);
    return true;
}

void AppStore::pasteButton(const Uuid& onto) {
    if (!clipboard_) return;
    const auto target = show_->button(onto);
    // Only a pad with a file is worth a question; one with just a title is overwritten without
    // asking. The alert answers with the button's index, so anything but 0 keeps the pad.
    if (target && hasFile(*target)) {
        const StoreAlert ask{
            "Replace track on this button?", "Paste will overwrite “" + target->title + "”.", {"Replace", "Cancel"}};
        if (prompter().alert(ask) != 0) return;
    }
    registerUndo("Paste pad");
    SoundButton pasted = *clipboard_;
    // The pasted pad takes the id of the place it lands on. This is how updateButton finds that
    // place, and it lets one copied pad be pasted onto several others without repeating an id.
    pasted.id = onto;
    updateButton(pasted, false);
}

// Empties title, subtitle, file and times only. The id, kind, loop flag and effects stay with the
// pad.
void AppStore::clearButton(const Uuid& id) {
    auto pad = show_->button(id);
    if (!pad) return;
    registerUndo("Clear pad");
    pad->title.clear();
    pad->subtitle.clear();
    pad->filePath.reset();
    pad->duration = 0;
    pad->markIn = 0;
    pad->markOut.reset();
    updateButton(*pad, false);
    refreshBroadcastWaveform(); // the hero may have shown this pad's file
}

} // namespace qv
