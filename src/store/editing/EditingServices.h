#pragma once
// The services of later parts of the program that the show editing calls: the media library, the video
// surfaces, MIDI output and the stage and patch windows. Each is an interface the service implements
// when it lands; until then the store runs on the plain stand-ins below, which keep lists in memory and
// do nothing visible. Tests install recording fakes to see that the store calls them.
//
// Threads: main thread only, like the store.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Uuid.h"

namespace qv {

struct ShowSet;

struct LibraryRootInfo {
    Uuid id = Uuid::random();
    std::string path;
    bool watch = true;
    std::string label;
};

struct LibraryTrackInfo {
    Uuid id = Uuid::random();
    std::string path;     // absolute
    std::string fileName; // with extension
    std::string title;    // the file name without extension
    std::string folder;   // the folder holding the file; empty directly inside a root
    double duration = 0;  // seconds; 0 when unknown
};

/// The media library as the show editing uses it.
class MediaLibraryHook {
public:
    virtual ~MediaLibraryHook() = default;
    virtual std::vector<LibraryRootInfo> roots() const = 0;
    virtual std::vector<LibraryTrackInfo> tracks() const = 0;
    /// Adds a watched folder (no duplicate of the same path) and starts its scan; the root, or nothing.
    virtual std::optional<LibraryRootInfo> addRoot(const std::filesystem::path& folder, bool watch) = 0;
    /// Rescans every root off the main thread (unless a scan runs already) and calls `done` on the main
    /// thread once the new tracks are published. `reason` is a label only.
    virtual void scanAll(const std::string& reason, std::function<void()> done) = 0;
    /// Points every pad whose file is missing at the track with the same file name (letter case
    /// ignored); the number of pads changed.
    virtual int relink(ShowSet& show) = 0;
};

struct VideoSurfaceInfo {
    Uuid id = Uuid::random();
    std::string name;
    int preferredScreenIndex = 0;
};

/// The named video outputs.
class VideoSurfacesHook {
public:
    virtual ~VideoSurfacesHook() = default;
    virtual std::vector<VideoSurfaceInfo> surfaces() const = 0;
    /// Adds a surface of that name unless one exists (letter case ignored), on screen 1 when
    /// `preferSecondary` and there are two screens or more, else on the last screen.
    virtual void ensureNamedSurface(const std::string& name, bool preferSecondary) = 0;
    virtual void setSurfaceName(const Uuid& id, const std::string& name) = 0;
};

/// MIDI output.
class MidiOutHook {
public:
    virtual ~MidiOutHook() = default;
    virtual bool masterEnabled() const = 0;
    virtual bool outputEnabled() const = 0;
    /// Channel 1…16; note and velocity 0…127.
    virtual void sendNoteOn(int channel, int note, int velocity) = 0;
    virtual void sendNoteOff(int channel, int note) = 0;
};

struct EditingServices {
    std::shared_ptr<MediaLibraryHook> library;
    std::shared_ptr<VideoSurfacesHook> video;
    std::shared_ptr<MidiOutHook> midi;
    /// Redraws the open stage windows (downstage monitor, scoreboard, game clock pop-out).
    std::function<void()> refreshSurfaces;
    /// Orders the audio patch window out and releases it.
    std::function<void()> closeAudioPatchWindow;
    /// The computer's own alert sound; unset, the store sounds the horn through the engine.
    std::function<void()> systemAlert;

    /// The stand-ins: a library of roots without scanning, surfaces in memory on one screen, MIDI off.
    static EditingServices plain();
};

/// The library stand-in: roots are kept, nothing is scanned; tests give it tracks.
class PlainMediaLibrary final : public MediaLibraryHook {
public:
    std::vector<LibraryRootInfo> rootList;
    std::vector<LibraryTrackInfo> trackList;
    int scans = 0;

    std::vector<LibraryRootInfo> roots() const override { return rootList; }
    std::vector<LibraryTrackInfo> tracks() const override { return trackList; }
    std::optional<LibraryRootInfo> addRoot(const std::filesystem::path& folder, bool watch) override;
    void scanAll(const std::string& reason, std::function<void()> done) override;
    int relink(ShowSet& show) override;
};

class PlainVideoSurfaces final : public VideoSurfacesHook {
public:
    std::vector<VideoSurfaceInfo> list;
    int screenCount = 1;

    std::vector<VideoSurfaceInfo> surfaces() const override { return list; }
    void ensureNamedSurface(const std::string& name, bool preferSecondary) override;
    void setSurfaceName(const Uuid& id, const std::string& name) override;
};

} // namespace qv
