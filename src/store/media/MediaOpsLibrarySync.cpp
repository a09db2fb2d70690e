// The media library and the show: the sync that relinks missing pads, a library track onto the next free
// pad, and the show's name and theme.
#include <QPointer>

#include <unordered_set>

#include "engine/EngineCache.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "model/CueKind.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaIntegrity.h"
#include "store/media/MediaOps.h"
#include "store/rules/EditingSupport.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void MediaOps::syncLibrary() {
    QPointer<MediaOps> self(this);
    services_.library->scanAll("sync", [self] {
        if (self) self->syncFromLibrary();
    });
}

void MediaOps::syncFromLibrary() {
    // Every pad's file is asked about off the main thread, one share at a time; a share that does not answer
    // within the deadline leaves its pads as they are, and the status says so.
    QPointer<MediaOps> self(this);
    checks().check(MediaChecks::padPaths(document_.show()), [self] {
        if (self) self->finishLibrarySync();
    });
}

void MediaOps::finishLibrarySync() {
    auto show = document_.show();
    auto& library = *services_.library;
    // A file not known (its share does not answer) counts as there: its pad is left alone.
    const int relinked = library.relink(show, [this](const std::string& path) {
        const auto state = checks().known(path);
        return !state || state->regular;
    });
    for (const auto& root : library.roots())
        if (std::find(show.libraryFolders.begin(), show.libraryFolders.end(), root.string()) ==
            show.libraryFolders.end())
            show.libraryFolders.push_back(root.string());
    // A relink is an edit of the show like any other: it can be undone and it reaches the draft.
    if (show != document_.show()) {
        document_.registerUndo("Library sync");
        document_.setShow(std::move(show));
        document_.markShowChanged();
    }
    // The pads just pointed at library tracks were found by the library's own scan.
    std::unordered_set<std::string> tracks;
    for (const auto& t : library.tracks())
        tracks.insert(t.path);
    const auto known = checks().playable();
    const std::size_t missing =
        MediaIntegrity::missingCount(document_.show(), [&](const std::string& path) -> std::optional<bool> {
            if (tracks.count(path)) return true;
            return known(path);
        });
    const std::string unanswered = checks().notAnsweringText();
    const std::string tail =
        unanswered.empty() ? std::string() : " · " + unanswered + " — its pads are left as they are";
    if (relinked > 0) {
        status_.set("Library sync: relinked " + std::to_string(relinked) + " · " + std::to_string(missing) +
                    " still missing" + tail);
    } else if (missing > 0) {
        status_.set("Library sync: " + std::to_string(missing) + " still missing — open Media Sync…" + tail);
        shell_.setShown(ShellState::Sheet::showMissingMedia, true);
    } else {
        status_.set("Library sync: all cues linked (" + std::to_string(library.tracks().size()) + " tracks indexed)" +
                    tail);
    }
}

void MediaOps::assignLibraryTrackToNextEmpty(const LibraryTrack& track) {
    const auto board = rules::currentBoardIndex(document_.show());
    SoundPage page = document_.currentPage();
    auto freeSound = [](const SoundButton& b) { return playsAudio(b.kind) && !hasFile(b); };
    auto target = std::find_if(page.buttons.begin(), page.buttons.end(),
                               [&](const SoundButton& b) { return freeSound(b) && b.title.empty(); });
    if (target == page.buttons.end()) target = std::find_if(page.buttons.begin(), page.buttons.end(), freeSound);
    if (!board || target == page.buttons.end()) {
        status_.set("Current page is full — add a page or clear a button");
        return;
    }
    document_.registerUndo("Add from library");
    // A track the library has no length for is measured off the main thread; the pad takes it when it is back.
    const double duration = track.duration > 0 ? track.duration : 0;
    target->filePath = track.path;
    target->title = track.title;
    target->subtitle = track.folder;
    target->duration = duration;
    target->markIn = 0;
    target->markOut = duration;
    target->kind = ButtonKind::sound;
    const Uuid padId = target->id;
    document_.editShow([&](ShowSet& s) { s.groups[*board].setSelectedPage(std::move(page)); });
    emit selectionMoved(padId);
    cache_.prefetchNext(track.path);
    emit padFileChanged();
    document_.markShowChanged();
    status_.set("Added “" + (track.title.empty() ? track.fileName : track.title) + "” to " +
                document_.currentPage().name);
    if (duration <= 0) takeDurationLater(padId, track.path, true);
}

} // namespace qv
