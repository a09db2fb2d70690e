// The media library and the show: the sync that relinks missing pads, a library track onto the next free
// pad, and the show's theme.
#include <QPointer>

#include "store/AppStore.h"
#include "store/editing/EditingSupport.h"
#include "store/media/MediaIntegrity.h"
#include "store/playback/PlaybackRules.h"

namespace qv {

// The scan finishes through a callback, and the store may be gone by then. QPointer turns null
// when the object is destroyed, so a late callback does nothing.
void AppStore::syncLibrary() {
    QPointer<AppStore> self(this);
    playbackServices_.library->scanAll("sync", [self] {
        if (self) self->syncFromLibrary();
    });
}

// Relinking and the root list are worked out on a copy. Comparing that copy with show_ decides
// whether there was an edit, so a sync that finds nothing new leaves no undo step and no unsaved
// change.
void AppStore::syncFromLibrary() {
    auto show = *show_;
    const int relinked = playbackServices_.library->relink(show);
    // Roots are only added here, each one once. A folder the show lists but the library does not
    // have stays listed.
    for (const auto& root : playbackServices_.library->roots())
        if (std::find(show.libraryFolders.begin(), show.libraryFolders.end(), root.string()) ==
            show.libraryFolders.end())
            show.libraryFolders.push_back(root.string());
    // A relink is an edit of the show like any other: it can be undone and it reaches the draft.
    if (show != *show_) {
        // Registered while show_ is still the show from before the sync.
        registerUndo("Library sync");
        setShow(std::move(show));
        markShowChanged();
    }
    // Counted on the show after setShow, so pads relinked just now are no longer among the
    // missing.
    const std::size_t missing = MediaIntegrity::missingItems(*show_).size();
    // A sync that relinked something reports it and leaves the sheet closed, even if files are
    // still missing. The sheet opens only when nothing was relinked and something is missing.
    if (relinked > 0) {
        setStatusMessage("Library sync: relinked " + std::to_string(relinked) + " · " + std::to_string(missing) +
                         " still missing");
    } else if (missing > 0) {
        setStatusMessage("Library sync: " + std::to_string(missing) + " still missing — open Media Sync…");
        setShown(Sheet::showMissingMedia, true);
    } else {
        setStatusMessage("Library sync: all cues linked (" +
                         std::to_string(playbackServices_.library->tracks().size()) + " tracks indexed)");
    }
}

void AppStore::assignLibraryTrackToNextEmpty(const LibraryTrack& track) {
    const auto board = editing::currentBoardIndex(*show_);
    SoundPage page = currentPage();
    auto freeSound = [](const SoundButton& b) { return b.kind == ButtonKind::sound && !hasFile(b); };
    // The first pass wants a sound pad with neither file nor title. Only when there is none does
    // the second pass take a titled pad without a file, because its title will be overwritten.
    auto target = std::find_if(page.buttons.begin(), page.buttons.end(),
                               [&](const SoundButton& b) { return freeSound(b) && b.title.empty(); });
    if (target == page.buttons.end()) target = std::find_if(page.buttons.begin(), page.buttons.end(), freeSound);
    if (!board || target == page.buttons.end()) {
        setStatusMessage("Current page is full — add a page or clear a button");
        return;
    }
    registerUndo("Add from library");
    // A track indexed without a length has its file measured here. The result also becomes the
    // mark out, so the pad plays from 0 to the end.
    const double duration = track.duration > 0 ? track.duration : WaveformAnalyzer::duration(track.path);
    target->filePath = track.path;
    target->title = track.title;
    target->subtitle = track.folder;
    target->duration = duration;
    target->markIn = 0;
    target->markOut = duration;
    target->kind = ButtonKind::sound;
    // target points into page, which is moved into the show on the next line, so the id has to be
    // taken first.
    const Uuid padId = target->id;
    editShow([&](ShowSet& s) { s.groups[*board].setSelectedPage(std::move(page)); });
    setSelectedButtonId(padId);
    engine_->prefetch({track.path});
    refreshBroadcastWaveform();
    markShowChanged();
    setStatusMessage("Added “" + (track.title.empty() ? track.fileName : track.title) + "” to " + currentPage().name);
}

void AppStore::applyTheme(const std::string& id, const std::string& name) {
    // Choosing the theme already in use must not add an undo step or mark the show changed.
    if (show_->themeId == id) return;
    registerUndo("Theme · " + name);
    editShow([&](ShowSet& s) { s.themeId = id; });
    markShowChanged();
    setStatusMessage("Theme: " + name);
}

} // namespace qv
