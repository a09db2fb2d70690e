// The stand-ins of the services the show editing calls.
#include "store/editing/EditingServices.h"

#include <algorithm>
#include <system_error>

#include "model/ShowSet.h"
#include "store/media/MediaFiles.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

// Provides the in-memory services the store can run on without a real library, video outputs or
// MIDI. plain() bundles them: the library and the surfaces keep public lists that their methods
// search and extend, and the MIDI output reports itself off and ignores notes. Relinking is the
// one operation that changes a show, matching missing files against the track list.
class MidiOff final : public MidiOutHook {
public:
    bool masterEnabled() const override { return false; }
    bool outputEnabled() const override { return false; }
    void sendNoteOn(int, int, int) override {}
    void sendNoteOff(int, int) override {}
};

} // namespace

// The three callbacks stay empty, so a caller must test each before calling it.
EditingServices EditingServices::plain() {
    EditingServices s;
    s.library = std::make_shared<PlainMediaLibrary>();
    s.video = std::make_shared<PlainVideoSurfaces>();
    s.midi = std::make_shared<MidiOff>();
    return s;
}

std::optional<LibraryRootInfo> PlainMediaLibrary::addRoot(const fs::path& folder, bool watch) {
    // Normalised as text only, so "/a/b/../c" and "/a/c" are one root. A known root is returned as
    // it is, with its old watch flag.
    const std::string path = folder.lexically_normal().string();
    for (const auto& r : rootList)
        if (r.path == path) return r;
    LibraryRootInfo root;
    root.path = path;
    root.watch = watch;
    root.label = folder.filename().string();
    rootList.push_back(root);
    return root;
}

void PlainMediaLibrary::scanAll(const std::string&, std::function<void()> done) {
    ++scans;
    // Runs before scanAll returns, so the caller must already be ready for it.
    if (done) done();
}

int PlainMediaLibrary::relink(ShowSet& show) {
    int changed = 0;
    for (auto& group : show.groups)
        for (auto& page : group.pages)
            for (auto& pad : page.buttons) {
                if (!pad.filePath || pad.filePath->empty()) continue;
                std::error_code ec;
                // The error_code form does not throw; a path that cannot be checked counts as
                // missing.
                if (fs::exists(*pad.filePath, ec)) continue;
                const std::string name = asciiLower(fs::path(*pad.filePath).filename().string());
                const auto it = std::find_if(trackList.begin(), trackList.end(),
                                             [&](const LibraryTrackInfo& t) { return asciiLower(t.fileName) == name; });
                // The first track with the name wins. One that has the pad's own path would change
                // nothing and is not counted.
                if (it == trackList.end() || it->path == *pad.filePath) continue;
                pad.filePath = it->path;
                ++changed;
            }
    return changed;
}

void PlainVideoSurfaces::ensureNamedSurface(const std::string& name, bool preferSecondary) {
    const std::string wanted = asciiLower(name);
    if (std::any_of(list.begin(), list.end(), [&](const VideoSurfaceInfo& s) { return asciiLower(s.name) == wanted; }))
        return;
    VideoSurfaceInfo s;
    s.name = name;
    // With three screens the result is 1 if a secondary is preferred, else 2; the max keeps it at
    // 0 when there are no screens.
    s.preferredScreenIndex = preferSecondary && screenCount >= 2 ? 1 : std::max(screenCount - 1, 0);
    list.push_back(s);
}

void PlainVideoSurfaces::setSurfaceName(const Uuid& id, const std::string& name) {
    for (auto& s : list)
        if (s.id == id) s.name = name;
}

} // namespace qv
