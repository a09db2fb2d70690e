// The pad edits the board's tiles offer (drops, loop, second press, paste, clear, placeholder, rename,
// MIDI assignment), in the least form the tiles need until the show-editing operations are on main.
// Each keeps the name and contract the editing operations give it, so those replace these whole.
#include <algorithm>
#include <filesystem>
#include <iterator>

#include "store/AppStore.h"
#include "store/media/MediaFiles.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> audioFilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && isAudioFileName(it->path())) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

} // namespace

void AppStore::handleExternalDrop(const std::vector<fs::path>& files, const Uuid& padId) {
    if (files.empty() || !show_->button(padId)) return;
    std::vector<fs::path> spill;
    if (files.size() == 1) {
        if (!isFolder(files.front())) {
            assignFile(padId, files.front(), false);
            return;
        }
        spill = audioFilesUnder(files.front());
    } else {
        std::vector<fs::path> audio;
        std::copy_if(files.begin(), files.end(), std::back_inserter(audio),
                     [](const fs::path& f) { return isAudioFileName(f); });
        if (audio.size() > 1 && folderDropSpill_) {
            spill = std::move(audio);
        } else if (!audio.empty()) {
            assignFile(padId, audio.front(), false);
            return;
        } else {
            const auto folder = std::find_if(files.begin(), files.end(), isFolder);
            if (folder == files.end()) return;
            spill = audioFilesUnder(*folder);
        }
    }
    if (spill.empty()) {
        setStatusMessage("No audio in drop");
        return;
    }
    // The pad dropped on, then the empty pads after it on its page.
    const auto page = currentPage();
    auto at =
        std::find_if(page.buttons.begin(), page.buttons.end(), [&](const SoundButton& b) { return b.id == padId; });
    std::vector<Uuid> targets;
    if (at != page.buttons.end()) {
        targets.push_back(at->id);
        for (++at; at != page.buttons.end(); ++at)
            if (isBoardPadEmpty(*at)) targets.push_back(at->id);
    } else {
        targets.push_back(padId);
    }
    const std::size_t n = std::min(targets.size(), spill.size());
    for (std::size_t i = 0; i < n; ++i)
        assignFile(targets[i], spill[i], true);
    setStatusMessage("Spilled " + std::to_string(n) + " files" +
                     (n < spill.size() ? " · " + std::to_string(spill.size() - n) + " skipped (page full)" : ""));
}

void AppStore::toggleButtonLoop(const Uuid& padId) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("Loop");
    pad->loop = !pad->loop;
    updateButton(*pad, false);
    markShowChanged();
    setStatusMessage(pad->loop ? "Loop ON · " + titleOr(*pad, "pad") + " — loops until stopped"
                               : "Loop OFF · " + titleOr(*pad, "pad"));
}

void AppStore::toggleButtonStackSecondPress(const Uuid& padId) {
    auto pad = show_->button(padId);
    if (!pad) return;
    const bool setting = padSecondPress_ == PadSecondPressAction::stack;
    const bool now = pad->stackSecondPress.value_or(setting);
    const bool next = !now;
    registerUndo("Stack second press");
    pad->stackSecondPress = next == setting ? std::nullopt : std::optional<bool>(next);
    updateButton(*pad, false);
    markShowChanged();
    setStatusMessage(std::string(next ? "Stack second press ON · " : "Stack second press OFF · ") +
                     titleOr(*pad, "pad") + (pad->stackSecondPress ? " · pad override" : " · follows Settings"));
}

void AppStore::pasteButton(const Uuid& padId) {
    if (!clipboard_) return;
    const auto destination = show_->button(padId);
    if (destination && hasFile(*destination)) {
        StoreAlert alert;
        alert.title = "Replace track on this button?";
        alert.message = "Paste will overwrite “" + destination->title + "”.";
        alert.buttons = {"Replace", "Cancel"};
        if (prompter().alert(alert) != 0) return;
    }
    if (!destination) return;
    registerUndo("Paste pad");
    SoundButton pad = *clipboard_;
    pad.id = padId;
    updateButton(pad, false);
    markShowChanged();
}

void AppStore::clearButton(const Uuid& padId) {
    if (!show_->button(padId)) return;
    registerUndo("Clear pad");
    SoundButton blank;
    blank.id = padId;
    updateButton(blank, false);
    markShowChanged();
}

void AppStore::makePlaceholder(const Uuid& padId, const std::string& label) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("Placeholder");
    SoundButton placeholder;
    placeholder.id = padId;
    placeholder.kind = ButtonKind::placeholder;
    placeholder.title = label;
    updateButton(placeholder, false);
    markShowChanged();
}

bool AppStore::promptRenameButton(const Uuid& padId) {
    auto pad = show_->button(padId);
    if (!pad) return false;
    StoreTextPrompt prompt;
    prompt.title = "Rename pad";
    prompt.message = "Title";
    prompt.text = pad->title;
    prompt.buttons = {"Rename", "Cancel"};
    const auto title = prompter().askText(prompt);
    if (!title) return false;
    registerUndo("Rename pad");
    pad->title = *title;
    updateButton(*pad, false);
    markShowChanged();
    return true;
}

void AppStore::assignMidiChannelNote(const Uuid& padId, int channel, int note) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("MIDI assign");
    MidiBinding binding = pad->midi.value_or(MidiBinding{});
    binding.inChannel = std::uint8_t(std::clamp(channel, 0, 16));
    binding.inNote = std::uint8_t(std::clamp(note, 0, 127));
    binding.inCC.reset();
    pad->midi = binding;
    updateButton(*pad, false);
    markShowChanged();
    setStatusMessage("MIDI " + pad->title + " ← " + binding.inSummary());
}

void AppStore::clearMidiOnButton(const Uuid& padId) {
    auto pad = show_->button(padId);
    if (!pad) return;
    registerUndo("Clear MIDI");
    pad->midi = MidiBinding{};
    updateButton(*pad, false);
    markShowChanged();
    setStatusMessage("MIDI cleared on pad");
}

} // namespace qv
