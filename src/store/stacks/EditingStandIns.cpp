// The few show-editing operations the cue stacks and firing call, in the least form they need, until
// the show-editing operations themselves are on main: storing an edited pad, assigning a file to a pad,
// the stacks-to-board spill of a fired pad, opening the audio editor on a pad and starting the game
// clock. Each keeps the name and contract the editing operations give it, so those replace these whole.
#include <algorithm>
#include <filesystem>

#include "engine/decode/AudioFileDecoder.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/AppStore.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

/// Copies `file` into `folder` under its own name through a temporary file renamed into place; an
/// identical file already there is used as it is. The copy's path, or nothing on failure.
std::optional<fs::path> copyIntoFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path destination = folder / file.filename();
    if (fs::exists(destination, ec) && fs::file_size(destination, ec) == fs::file_size(file, ec) && !ec)
        return destination;
    const fs::path temporary = folder / ("." + file.filename().string() + ".part");
    if (!fs::copy_file(file, temporary, fs::copy_options::overwrite_existing, ec)) return std::nullopt;
    fs::rename(temporary, destination, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return std::nullopt;
    }
    return destination;
}

} // namespace

void AppStore::updateButton(const SoundButton& pad, bool recordUndo) {
    if (recordUndo) registerUndo("Edit pad", "pad-" + pad.id.string());
    editShow([&](ShowSet& s) { s.updateButton(pad); });
    if (editingButton_ && editingButton_->id == pad.id) setEditingButton(pad);
}

void AppStore::assignFile(const Uuid& padId, const fs::path& file, bool force) {
    auto pad = show_->button(padId);
    if (!pad) return;
    const bool replacing = pad->kind == ButtonKind::sound && hasFile(*pad);
    if (replacing && !force) {
        StoreAlert alert;
        alert.title = "Replace track on this button?";
        alert.buttons = {"Replace", "Cancel"};
        if (prompter().alert(alert) != 0) {
            setStatusMessage("Replace cancelled");
            return;
        }
    }
    fs::path path = file;
    if (!playbackServices_.library->holds(file)) {
        const auto copy = copyIntoFolder(file, QuorvalePaths::appSupport({"Library"}));
        if (!copy) {
            setStatusMessage("Could not copy " + file.filename().string() + " into the library");
            return;
        }
        path = *copy;
    }
    registerUndo(replacing ? "Replace audio" : "Assign audio");
    const double duration = AudioFileDecoder::probeAudioDuration(path.string());
    pad->filePath = path.string();
    pad->title = path.stem().string();
    pad->subtitle.clear();
    pad->duration = duration;
    pad->markIn = 0;
    pad->markOut = duration > 0.05 ? std::optional<double>(duration) : std::nullopt;
    pad->kind = ButtonKind::sound;
    pad->effects = CueEffects::flat();
    pad->loop = false;
    updateButton(*pad, false);
    markShowChanged();
    setSelectedButtonId(padId);
    // A file replaced under the same path must not play from the old decoded copy.
    engine_->invalidateBufferCache(path.string());
    engine_->prefetch({path.string()});
    refreshBroadcastWaveform();
    setStatusMessage((replacing ? "Replaced with " : "Loaded ") + path.filename().string());
}

StacksToBoardSpillMode AppStore::effectiveSpillMode() const {
    return showOptions_.stacksToBoardSpillEnabled ? showOptions_.stacksToBoardSpillMode : StacksToBoardSpillMode::off;
}

void AppStore::applyStacksToBoardSpill(const SoundButton& pad) {
    const auto mode = effectiveSpillMode();
    if (mode == StacksToBoardSpillMode::off || mode == StacksToBoardSpillMode::lightPad) return;
    const bool keepSelection =
        showOptions_.spillNeverStealSelectionInShowMode && stackShowMode_ && workspaceMode_ == WorkspaceMode::stacks;
    if (!keepSelection) setSelectedButtonId(pad.id);
    if (mode == StacksToBoardSpillMode::lightSelectAndNow || mode == StacksToBoardSpillMode::fullMirror)
        refreshBroadcastWaveform();
}

void AppStore::openAudioEditor() {
    std::optional<SoundButton> pad = selectedButtonId_ ? show_->button(*selectedButtonId_) : std::nullopt;
    if (!pad)
        if (const auto now = engine_->nowPlaying()) pad = show_->button(now->buttonId);
    if (!pad)
        for (const auto& b : currentPage().buttons)
            if (hasFile(b)) {
                pad = b;
                break;
            }
    if (!pad) {
        setStatusMessage("Select a sound button to edit");
        return;
    }
    setEditingButton(pad);
    setShown(Sheet::showAEM, true);
}

void AppStore::startGameClock() {
    if (!showOptions_.gameClockEnabled || gameClock_.running()) return;
    gameClock_.startedAt = clock().now();
    gameClock_.setRunning(true);
    setStatusMessage("Game clock · run");
}

} // namespace qv
