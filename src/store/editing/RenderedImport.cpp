// A rendered or recorded file onto the first empty pad of the current page, and onto the active stack.
#include "store/AppStore.h"
#include "store/editing/EditingSupport.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

// Returns the id of the pad that was filled, or nothing when the page had no room, in which case
// the show is untouched.
std::optional<Uuid> AppStore::importRenderedAudioToBoard(const std::filesystem::path& file, const std::string& title,
                                                         const std::string& sourceLabel) {
    const std::string path = file.string();
    const double duration = WaveformAnalyzer::duration(path);
    const auto board = editing::currentBoardIndex(*show_);
    SoundPage page = currentPage();
    // Takes the first sound pad without a file, whether or not it has a title.
    auto pad = std::find_if(page.buttons.begin(), page.buttons.end(),
                            [](const SoundButton& b) { return b.kind == ButtonKind::sound && !hasFile(b); });
    // The page is written back to the selected board; with no valid board there is nowhere to write.
    if (!board || pad == page.buttons.end()) {
        setStatusMessage("No empty pad — free a pad or add a page first");
        return std::nullopt;
    }
    registerUndo(sourceLabel + " → Board");
    pad->title = title.empty() ? editing::stemOf(file) : title;
    pad->subtitle = sourceLabel;
    pad->filePath = path;
    pad->kind = ButtonKind::sound;
    pad->duration = duration;
    pad->markIn = 0;
    // A length of 0.05 s or less, such as 0 from a file that could not be measured, sets no mark
    // out. A 3.2 s file gets 3.2.
    pad->markOut = duration > 0.05 ? std::optional<double>(duration) : std::nullopt;
    // An emptied pad can still carry the effects of its former file, and these must not colour the
    // new one.
    pad->effects = CueEffects::flat();
    // pad points into page, which is moved into the show below, so the id and title are copied
    // first.
    const Uuid id = pad->id;
    const std::string padTitle = pad->title;
    editShow([&](ShowSet& s) { s.groups[*board].setSelectedPage(std::move(page)); });
    setSelectedButtonId(id);
    // A new render may reuse the path of an earlier one. The cached audio is dropped before the
    // prefetch, which could otherwise find the old sound.
    engine_->invalidateBufferCache(path);
    engine_->prefetch({path});
    markShowChanged();
    refreshBroadcastWaveform();
    setStatusMessage(sourceLabel + " → Board · " + padTitle);
    return id;
}

void AppStore::importRenderedAudioToStack(const std::filesystem::path& file, const std::string& title,
                                          const std::string& sourceLabel) {
    // The step is built from a board pad, so a full page stops the import to the stack too. The
    // pad is read back from the show after the write, and the status set last replaces the
    // board's.
    const auto id = importRenderedAudioToBoard(file, title, sourceLabel);
    if (!id) return;
    const auto pad = show_->button(*id);
    if (!pad) return;
    appendStep(*pad);
    setWorkspaceMode(WorkspaceMode::stacks);
    setStatusMessage(sourceLabel + " → Stack · " + pad->title);
}

} // namespace qv
