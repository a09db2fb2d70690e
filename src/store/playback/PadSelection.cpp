// Selecting pads and their primary action: a click selects (and with instant play fires) a pad, the
// arrow keys walk the current page's grid, Space and the MIDI and remote "fire selected" commands fire
// the selection.
#include <algorithm>

#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void Playback::padPrimaryAction(const SoundButton& button) {
    setSelectedButtonId(button.id);
    nowPlaying_->refreshBroadcastWaveform();
    // While a learn waits the click picks the pad to learn; it never fires it.
    if (midiLearn_->midiLearnWaiting()) {
        midiLearn_->armMidiLearn(MidiLearnTarget::cue(button.id));
        status_.set("MIDI Learn · " + titleOr(button, "pad") + " — press controller",
                    midiLearn_->whileMidiLearnWaits());
        return;
    }
    if (modes_->instantPlay()) {
        fire(button);
        return;
    }
    status_.set("Armed · " + titleOr(button, "pad") + " · Space to fire", whileSelected(button.id));
    // A field left in editing would take the Space meant to fire the pad.
    if (playbackServices_.focus->isTypingInTextField()) playbackServices_.focus->endTextEditing();
}

void Playback::followShowPutBack() {
    if (selectedButtonId_ && shell_.isShown(ShellState::Sheet::showAEM))
        if (auto pad = document_.show().button(*selectedButtonId_)) shell_.setEditingButton(std::move(pad));
    nowPlaying_->refreshBroadcastWaveform();
    prefetchCurrentPage();
}

std::function<bool()> Playback::whileSelected(const Uuid& padId) {
    return [this, padId] { return selectedButtonId_ == padId; };
}

bool Playback::fireSelectedPad() {
    const auto pad = selectedButtonId_ ? document_.show().button(*selectedButtonId_) : std::nullopt;
    if (!pad) {
        status_.set("Select a pad first (arrows or click)");
        return false;
    }
    fire(*pad);
    return true;
}

bool Playback::moveBoardSelection(int dx, int dy) {
    const auto pads = document_.currentPage().buttons;
    const std::int64_t n = std::int64_t(pads.size());
    if (n == 0) return false;
    const std::int64_t columns = document_.show().gridColumns < 2 ? 1 : document_.show().gridColumns;
    const std::int64_t rows = std::max<std::int64_t>((n + columns - 1) / columns, 1);

    const auto it = selectedButtonId_ ? std::find_if(pads.begin(), pads.end(),
                                                     [&](const SoundButton& b) { return b.id == *selectedButtonId_; })
                                      : pads.end();
    if (it == pads.end() && dx == 0 && dy == 0) {
        setSelectedButtonId(pads.front().id);
        nowPlaying_->refreshBroadcastWaveform();
        return true;
    }
    const std::int64_t from = it == pads.end() ? 0 : std::int64_t(it - pads.begin());
    const std::int64_t column = std::clamp<std::int64_t>(from % columns + dx, 0, columns - 1);
    const std::int64_t row = std::clamp<std::int64_t>(from / columns + dy, 0, rows - 1);
    const auto& pad = pads[std::size_t(std::min(row * columns + column, n - 1))];

    setSelectedButtonId(pad.id);
    nowPlaying_->refreshBroadcastWaveform();
    const std::string name = !pad.title.empty() ? pad.title : hasFile(pad) ? "pad" : "empty";
    status_.set(modes_->instantPlay() ? "Selected · " + name + " · Space stacks"
                                      : "Armed · " + name + " · Space to fire",
                whileSelected(pad.id));
    return true;
}

} // namespace qv
