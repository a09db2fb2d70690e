#pragma once
// The services of later parts of the program that firing, the mode pills, the cue stacks and the show
// editing call: MIDI output and learn, the video engine with its surfaces and stage windows, the media
// library, the focus state of the window's text fields, and the desktop around the show (the audio patch
// window, the computer's alert sound). Each is an interface the service implements when it lands; until
// then the store runs on the plain stand-ins, which do nothing visible (playback/PlaybackServices.cpp: the
// library's runs the media's relink rule). Tests install recording fakes to see that the store calls them.
// Every group has them from its GroupBasics.
//
// Threads: main thread only, like the store.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/MidiBinding.h"
#include "model/ShowSet.h"
#include "model/SoundButton.h"
#include "platform/core/Uuid.h"
#include "store/core/PlaybackMidi.h"

class QObject;

namespace qv {

/// A named video output.
struct VideoSurface {
    Uuid id = Uuid::random();
    std::string name;
    int preferredScreenIndex = 0;
};

/// One video cue as the video engine plays it.
struct VideoCueRequest {
    std::string path;
    Uuid buttonId;
    std::string title;
    bool fullscreen = true;
    std::optional<std::string> surfaceName;
    bool forceDsm = false; // to the downstage monitor, whatever the surface
    VideoCueOptions cue;
    double markIn = 0;
    std::optional<double> markOut;
    bool muteSoundtrack = false;
    /// The caller found `path` a regular file off the main thread: the engine does not ask the disk again.
    bool knownRegular = false;
};

/// The video engine and the stage-output windows.
class PlaybackVideo {
public:
    virtual ~PlaybackVideo() = default;
    /// Starts the cue's video; false when nothing started (the caller keeps the engine's refusal).
    virtual bool play(const VideoCueRequest& request) = 0;
    virtual void stopAll() = 0;
    /// The downstage-monitor window exists and is visible.
    virtual bool dsmWindowVisible() const = 0;
    virtual bool videoDeskVisible() const = 0;
    virtual void openVideoDesk() = 0;
    virtual void closeVideoDesk() = 0;
    /// The named video outputs.
    virtual std::vector<VideoSurface> surfaces() const { return {}; }
    /// Adds a surface of that name unless one exists (letter case ignored): on screen 1 when
    /// `preferSecondary` and there are two screens or more, else on the last screen.
    virtual void ensureNamedSurface(const std::string& /*name*/, bool /*preferSecondary*/) {}
    virtual void setSurfaceName(const Uuid& /*id*/, const std::string& /*name*/) {}
    /// Brings the surfaces' screen indices within the connected screens and adds a surface for each screen
    /// beyond the list (the store calls it once at start-up).
    virtual void refreshScreenIndices() {}
    /// Calls `changed` after each change of the surface list or the default, while `context` lives.
    virtual void observeSurfaces(QObject* /*context*/, std::function<void()> /*changed*/) {}
    /// Redraws the open stage windows (downstage monitor, scoreboard, game clock pop-out).
    virtual void refreshSurfaces() {}
    /// Mutes or unmutes the movie files' own audio of the pictures on screen now.
    virtual void setSoundtrackMuted(bool /*muted*/) {}
};

/// One track the media library has indexed.
struct LibraryTrack {
    std::string path;         // absolute
    std::string fileName;     // with extension
    std::string title;        // the file name without extension
    std::string folder;       // the folder holding the file; empty directly inside a root
    double duration = 0;      // seconds; 0 when unknown
    Uuid id;                  // kept across rescans while the file stays at its path
    std::string relativePath; // below the root ("Crowd/roar.wav"); the file name directly in the root
    Uuid rootId;
    double modified = 0;       // content modification time, seconds since 1970; 0 when unknown
    std::int64_t fileSize = 0; // bytes; 0 when unknown

    friend bool operator==(const LibraryTrack&, const LibraryTrack&) = default;
};

/// One library folder.
struct LibraryRoot {
    Uuid id;
    std::string path;                    // as added; no two roots share one path text
    std::optional<std::string> bookmark; // opaque bytes that reopen the folder in later runs, when the system has them
    bool watch = true;                   // the folder poll looks for changes under it
    std::string label;                   // the folder's name when added

    /// `label`, else the last component of `path`.
    std::string name() const;
    friend bool operator==(const LibraryRoot&, const LibraryRoot&) = default;
};

/// The media library: its watched folders and indexed tracks.
class PlaybackLibrary {
public:
    virtual ~PlaybackLibrary() = default;
    /// Adds a watched folder (no duplicate of the same path: that root's watch flag is set instead) and
    /// starts its scan; the root as it now stands.
    virtual LibraryRoot addRoot(const std::filesystem::path& folder, bool watch) = 0;
    /// Rescans every root in the background (unless a scan runs already); returns at once. `done`, when
    /// given, runs on the main thread once the new tracks are published.
    virtual void scanAll(const std::string& reason, std::function<void()> done = {}) = 0;
    virtual std::vector<std::filesystem::path> roots() const = 0;
    virtual std::vector<LibraryTrack> tracks() const = 0;
    /// Whether a pad's file is there (a regular file), as the caller knows it: the store answers from
    /// what was found off the main thread, so a relink asks the disk nothing.
    using FileThere = std::function<bool(const std::string& path)>;
    /// Points every pad whose file is not there at the track with the same file name, by the one rule
    /// (relinkByFileName); the number of pads changed.
    virtual int relink(ShowSet& show, const FileThere& isThere) = 0;
    /// The file is used where it is (a known track, or inside a root) rather than copied.
    bool holds(const std::filesystem::path& file) const;

    /// The roots with their ids and watch flags, in the order they were added.
    virtual std::vector<LibraryRoot> rootRecords() const;
    /// Removes the root and its tracks (no rescan).
    virtual void removeRoot(const Uuid& /*id*/) {}
    /// Switches whether the folder poll watches the root; an unknown id changes nothing.
    virtual void setWatch(const Uuid& /*id*/, bool /*on*/) {}
    /// The library's one-line status for the views.
    virtual std::string status() const { return {}; }
    virtual bool isScanning() const { return false; }
};

/// Keyboard focus in the window, as the shell's key monitor sees it.
class PlaybackFocus {
public:
    virtual ~PlaybackFocus() = default;
    /// A text field or text view of the active window has the keyboard focus.
    virtual bool isTypingInTextField() const = 0;
    /// The board search field has the keyboard focus.
    virtual bool isBoardSearchFocused() const = 0;
    /// Takes the focus away from the text field being edited, which ends the edit.
    virtual void endTextEditing() = 0;
    /// The active window uses Space for its own command (the game clock pop-out's start and pause), so the
    /// show keyboard leaves it alone.
    virtual bool activeWindowTakesSpace() const { return false; }
};

/// The desktop around the show.
class PlaybackDesktop {
public:
    virtual ~PlaybackDesktop() = default;
    /// Orders the audio patch window out and releases it.
    virtual void closeAudioPatchWindow() = 0;
    /// Sounds the computer's alert sound; false when there is none to sound (the store then sounds the
    /// horn through the engine).
    virtual bool playSystemAlert() = 0;
};

struct PlaybackServices {
    std::shared_ptr<PlaybackMidi> midi;
    std::shared_ptr<PlaybackVideo> video;
    std::shared_ptr<PlaybackLibrary> library;
    std::shared_ptr<PlaybackFocus> focus;
    std::shared_ptr<PlaybackDesktop> desktop;

    /// The stand-ins: MIDI without ports (its switches and learn state are kept, nothing is sent or
    /// received; the application gives the MIDI service), no video windows and surfaces kept in memory on one
    /// screen, a library that keeps its roots in memory and scans nothing, no text field focused, no
    /// patch window and no alert sound. Missing members of `given` are filled with them.
    static PlaybackServices plain(PlaybackServices given = {});
};

/// The media library stand-in: roots are kept in memory, nothing is scanned; tests give it tracks, which it
/// relinks by the library's own rule.
class PlainPlaybackLibrary final : public PlaybackLibrary {
public:
    std::vector<std::filesystem::path> rootList;
    std::vector<LibraryTrack> trackList;
    std::vector<std::string> scanReasons;

    LibraryRoot addRoot(const std::filesystem::path& folder, bool watch) override;
    void scanAll(const std::string& reason, std::function<void()> done = {}) override;
    std::vector<std::filesystem::path> roots() const override { return rootList; }
    std::vector<LibraryTrack> tracks() const override { return trackList; }
    int relink(ShowSet& show, const FileThere& isThere) override;
};

/// The video stand-in: plays nothing; its surfaces are kept in memory.
class PlainPlaybackVideo final : public PlaybackVideo {
public:
    std::vector<VideoSurface> surfaceList;
    int screenCount = 1;
    int refreshes = 0;

    bool play(const VideoCueRequest&) override { return true; }
    void stopAll() override {}
    bool dsmWindowVisible() const override { return false; }
    bool videoDeskVisible() const override { return false; }
    void openVideoDesk() override {}
    void closeVideoDesk() override {}
    std::vector<VideoSurface> surfaces() const override { return surfaceList; }
    void ensureNamedSurface(const std::string& name, bool preferSecondary) override;
    void setSurfaceName(const Uuid& id, const std::string& name) override;
    void refreshSurfaces() override { ++refreshes; }
};

/// True when a video surface of this name is the downstage monitor: trimmed and lower-cased it is "dsm"
/// or "down stage", or contains "downstage". False for no name or an empty one.
bool isDsmSurfaceName(const std::optional<std::string>& name);

} // namespace qv
