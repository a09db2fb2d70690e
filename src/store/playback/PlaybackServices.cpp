// The plain stand-ins of the playback services, and the downstage surface name rule.
#include "store/core/PlaybackServices.h"

#include <algorithm>
#include <cctype>

#include "model/TextTrim.h"
#include "store/core/MediaFiles.h"
#include "store/media/LibraryPaths.h"
#include "store/media/LibraryRelink.h"

namespace qv {

namespace {

// No ports: the switches and the learn state are kept, nothing is sent or received.
class PlainMidi final : public PlaybackMidi {
public:
    bool masterEnabled() const override { return master_; }
    bool outputEnabled() const override { return output_; }
    bool inputEnabled() const override { return input_; }
    void setMasterEnabled(bool on) override { master_ = on; }
    void setInputEnabled(bool on) override { input_ = on; }
    void setOutputEnabled(bool on) override { output_ = on; }
    // Switching the master off only stores the flag; this call is what then clears input. Output
    // keeps its value, and input does not come back by itself when the master is switched on
    // again.
    void applyEnableFlags() override {
        if (!master_) input_ = false;
    }
    void sendNoteOn(int, int, int) override {}
    void sendNoteOff(int, int) override {}
    void midiPanic() override {}
    bool learnWaiting() const override { return learnArmed() || globalLearnMode(); }
    void armLearn(const MidiLearnTarget& target) override {
        setLearnTarget(target);
        setLearnArmed(true);
    }

private:
    bool master_ = false;
    bool input_ = false;
    bool output_ = false;
};

class PlainFocus final : public PlaybackFocus {
public:
    // With this answer, padPrimaryAction never reaches its endTextEditing call.
    bool isTypingInTextField() const override { return false; }
    bool isBoardSearchFocused() const override { return false; }
    void endTextEditing() override {}
};

class PlainDesktop final : public PlaybackDesktop {
public:
    void closeAudioPatchWindow() override {}
    bool playSystemAlert() override { return false; }
};

} // namespace

// Fills only the null members, so a service passed in is kept. Playback dereferences midi and
// focus without a null check and relies on this having run.
PlaybackServices PlaybackServices::plain(PlaybackServices given) {
    if (!given.midi) given.midi = std::make_shared<PlainMidi>();
    if (!given.video) given.video = std::make_shared<PlainPlaybackVideo>();
    if (!given.library) given.library = std::make_shared<PlainPlaybackLibrary>();
    if (!given.focus) given.focus = std::make_shared<PlainFocus>();
    if (!given.desktop) given.desktop = std::make_shared<PlainDesktop>();
    return given;
}

// The index is rebuilt from every root and track on each call, so testing many files in a loop
// repeats that whole cost.
bool PlaybackLibrary::holds(const std::filesystem::path& file) const {
    media::LibraryIndex index;
    index.roots = roots();
    for (const auto& t : tracks())
        index.trackPaths.insert(t.path);
    return index.holds(file);
}

std::vector<LibraryRoot> PlaybackLibrary::rootRecords() const {
    std::vector<LibraryRoot> records;
    for (const auto& folder : roots()) {
        LibraryRoot root;
        root.path = folder.string();
        records.push_back(std::move(root));
    }
    return records;
}

std::string LibraryRoot::name() const {
    if (!label.empty()) return label;
    std::filesystem::path p(path);
    // A trailing separator leaves an empty last component: "/music/fx/" steps up to "/music/fx"
    // and yields "fx". A bare "/" has no relative part, which ends the loop and gives an empty
    // name.
    while (!p.empty() && !p.has_filename() && p.has_relative_path())
        p = p.parent_path();
    return p.filename().string();
}

// A folder already listed is not added twice, yet the caller gets a record either way. The watch
// flag lives only in that returned record; rootList keeps just the path.
LibraryRoot PlainPlaybackLibrary::addRoot(const std::filesystem::path& folder, bool watch) {
    if (std::find(rootList.begin(), rootList.end(), folder) == rootList.end()) rootList.push_back(folder);
    LibraryRoot root;
    root.path = folder.string();
    root.watch = watch;
    root.label = folder.filename().string();
    return root;
}

// The callback runs before this returns, so whatever it touches must be ready before the call.
void PlainPlaybackLibrary::scanAll(const std::string& reason, std::function<void()> done) {
    scanReasons.push_back(reason);
    if (done) done();
}

int PlainPlaybackLibrary::relink(ShowSet& show, const FileThere& isThere) {
    return relinkByFileName(show, trackList, isThere);
}

// Names match without regard to ASCII case, and an existing surface keeps its spelling and screen.
void PlainPlaybackVideo::ensureNamedSurface(const std::string& name, bool preferSecondary) {
    const std::string wanted = asciiLower(name);
    if (std::any_of(surfaceList.begin(), surfaceList.end(),
                    [&](const VideoSurface& s) { return asciiLower(s.name) == wanted; }))
        return;
    VideoSurface s;
    s.name = name;
    // With three screens the index is 1 when the secondary is preferred and 2 otherwise; with one
    // or none it is 0.
    s.preferredScreenIndex = preferSecondary && screenCount >= 2 ? 1 : std::max(screenCount - 1, 0);
    surfaceList.push_back(s);
}

void PlainPlaybackVideo::setSurfaceName(const Uuid& id, const std::string& name) {
    for (auto& s : surfaceList)
        if (s.id == id) s.name = name;
}

// "dsm" and "down stage" must be the whole trimmed name, while "downstage" may stand anywhere:
// "Downstage Left" matches, "DSM 2" does not.
bool isDsmSurfaceName(const std::optional<std::string>& name) {
    if (!name) return false;
    std::string n = trimmingWhitespace(*name);
    // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes of
    // non-ASCII names can be as plain char.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (n.empty()) return false;
    return n == "dsm" || n == "down stage" || n.find("downstage") != std::string::npos;
}

} // namespace qv
