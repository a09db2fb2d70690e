// The library browser's store side: previewing a track through a pad that is never stored, and adding
// a library folder.
#include <algorithm>

#include "engine/EngineFiring.h"
#include "store/core/PlaybackFacts.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"

namespace qv {

SoundButton MediaOps::libraryPreviewPad(const LibraryTrack& track) {
    SoundButton pad;
    pad.id = Uuid::random();
    pad.title = track.title;
    pad.subtitle.clear();
    pad.filePath = track.path;
    pad.duration = track.duration;
    pad.markIn = 0;
    pad.markOut = track.duration > 0 ? std::optional<double>(track.duration) : std::nullopt;
    pad.hotkey.reset();
    pad.kind = ButtonKind::sound;
    pad.effects = CueEffects::flat();
    pad.loop = false;
    pad.stackSecondPress.reset();
    pad.colorOverride.reset();
    pad.midi = MidiBinding{};
    pad.videoSurface.reset();
    pad.videoFullscreen.reset();
    pad.videoOptions.reset();
    return pad;
}

void MediaOps::previewLibraryTrack(const LibraryTrack& track) {
    // A file that cannot play starts nothing; the engine says so through its own failure path, the
    // status still names what was asked for.
    firing_.play(libraryPreviewPad(track), playback_.multiPlay());
    status_.set("Preview: " + (track.title.empty() ? track.fileName : track.title));
}

void MediaOps::addLibraryFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    services_.library->addRoot(folder, true);
    const std::string path = folder.string();
    const auto& listed = document_.show().libraryFolders;
    if (std::find(listed.begin(), listed.end(), path) != listed.end()) return;
    document_.editShow([&](ShowSet& s) { s.libraryFolders.push_back(path); });
}

} // namespace qv
