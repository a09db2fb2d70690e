// The media library and the show: the sync that relinks missing pads, a library track onto the next free
// pad, and the show's name and theme.
#include <QPointer>

#include "engine/AudioEngine.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/editing/EditingSupport.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaIntegrity.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/playback/PlaybackRules.h"
#include "store/shell/ShellState.h"

namespace qv {

void MediaOps::syncLibrary() {
    QPointer<MediaOps> self(this);
    store_.playback().playbackServices().library->scanAll("sync", [self] {
        if (self) self->syncFromLibrary();
    });
}

void MediaOps::syncFromLibrary() {
    auto show = store_.document().show();
    const int relinked = store_.playback().playbackServices().library->relink(show);
    for (const auto& root : store_.playback().playbackServices().library->roots())
        if (std::find(show.libraryFolders.begin(), show.libraryFolders.end(), root.string()) ==
            show.libraryFolders.end())
            show.libraryFolders.push_back(root.string());
    // A relink is an edit of the show like any other: it can be undone and it reaches the draft.
    if (show != store_.document().show()) {
        store_.document().registerUndo("Library sync");
        store_.document().setShow(std::move(show));
        store_.document().markShowChanged();
    }
    const std::size_t missing = MediaIntegrity::missingItems(store_.document().show()).size();
    if (relinked > 0) {
        store_.shell().setStatusMessage("Library sync: relinked " + std::to_string(relinked) + " · " +
                                        std::to_string(missing) + " still missing");
    } else if (missing > 0) {
        store_.shell().setStatusMessage("Library sync: " + std::to_string(missing) +
                                        " still missing — open Media Sync…");
        store_.shell().setShown(ShellState::Sheet::showMissingMedia, true);
    } else {
        store_.shell().setStatusMessage("Library sync: all cues linked (" +
                                        std::to_string(store_.playback().playbackServices().library->tracks().size()) +
                                        " tracks indexed)");
    }
}

void MediaOps::assignLibraryTrackToNextEmpty(const LibraryTrack& track) {
    const auto board = editing::currentBoardIndex(store_.document().show());
    SoundPage page = store_.document().currentPage();
    auto freeSound = [](const SoundButton& b) { return b.kind == ButtonKind::sound && !hasFile(b); };
    auto target = std::find_if(page.buttons.begin(), page.buttons.end(),
                               [&](const SoundButton& b) { return freeSound(b) && b.title.empty(); });
    if (target == page.buttons.end()) target = std::find_if(page.buttons.begin(), page.buttons.end(), freeSound);
    if (!board || target == page.buttons.end()) {
        store_.shell().setStatusMessage("Current page is full — add a page or clear a button");
        return;
    }
    store_.document().registerUndo("Add from library");
    const double duration = track.duration > 0 ? track.duration : WaveformAnalyzer::duration(track.path);
    target->filePath = track.path;
    target->title = track.title;
    target->subtitle = track.folder;
    target->duration = duration;
    target->markIn = 0;
    target->markOut = duration;
    target->kind = ButtonKind::sound;
    const Uuid padId = target->id;
    store_.document().editShow([&](ShowSet& s) { s.groups[*board].setSelectedPage(std::move(page)); });
    store_.playback().setSelectedButtonId(padId);
    store_.engine().prefetchNext(track.path);
    store_.playback().nowPlaying().refreshBroadcastWaveform();
    store_.document().markShowChanged();
    store_.shell().setStatusMessage("Added “" + (track.title.empty() ? track.fileName : track.title) + "” to " +
                                    store_.document().currentPage().name);
}

} // namespace qv
