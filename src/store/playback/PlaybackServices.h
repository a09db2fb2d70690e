#pragma once
// The services of later parts of the program that firing, the mode pills and the cue stacks call: MIDI
// output and learn, the video engine and its stage windows, the media library (for files dropped onto a
// stack) and the focus state of the window's text fields. Each is an interface the service implements
// when it lands; until then the store runs on the plain stand-ins, which do nothing visible. Tests
// install recording fakes to see that the store calls them.
//
// Threads: main thread only, like the store.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/MidiBinding.h"
#include "model/SoundButton.h"
#include "platform/core/Uuid.h"

namespace qv {

/// MIDI output and learn.
class PlaybackMidi {
public:
    virtual ~PlaybackMidi() = default;
    virtual bool masterEnabled() const = 0;
    virtual bool outputEnabled() const = 0;
    /// Channel 1…16; note 0…127; velocity 1…127. Nothing is sent while MIDI or its output is off.
    virtual void sendNoteOn(int channel, int note, int velocity) = 0;
    virtual void sendNoteOff(int channel, int note) = 0;
    /// All notes off on every channel.
    virtual void midiPanic() = 0;
    /// A learn is waiting for the next note or controller (armed, or the global learn mode).
    virtual bool learnWaiting() const = 0;
    /// Binds the next incoming note or controller to `target`.
    virtual void armLearn(const MidiLearnTarget& target) = 0;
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
};

/// The video engine and the stage-output windows.
class PlaybackVideo {
public:
    virtual ~PlaybackVideo() = default;
    virtual void play(const VideoCueRequest& request) = 0;
    virtual void stopAll() = 0;
    /// The downstage-monitor window exists and is visible.
    virtual bool dsmWindowVisible() const = 0;
    virtual bool videoDeskVisible() const = 0;
    virtual void openVideoDesk() = 0;
    virtual void closeVideoDesk() = 0;
};

/// The media library, as a drop of files onto a cue stack uses it.
class PlaybackLibrary {
public:
    virtual ~PlaybackLibrary() = default;
    /// Adds a watched folder (no duplicate of the same path) and starts its scan.
    virtual void addRoot(const std::filesystem::path& folder, bool watch) = 0;
    /// Rescans every root in the background; returns at once.
    virtual void scanAll(const std::string& reason) = 0;
    /// The file is used where it is (a known track, or inside a root) rather than copied.
    virtual bool holds(const std::filesystem::path& file) const = 0;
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
};

struct PlaybackServices {
    std::shared_ptr<PlaybackMidi> midi;
    std::shared_ptr<PlaybackVideo> video;
    std::shared_ptr<PlaybackLibrary> library;
    std::shared_ptr<PlaybackFocus> focus;

    /// The stand-ins: MIDI off and never learning, no video windows, a library that keeps its roots in
    /// memory and scans nothing, no text field focused. Missing members of `given` are filled with them.
    static PlaybackServices plain(PlaybackServices given = {});
};

/// The media library stand-in: roots are kept in memory, nothing is scanned.
class PlainPlaybackLibrary final : public PlaybackLibrary {
public:
    std::vector<std::filesystem::path> roots;
    std::vector<std::string> scanReasons;

    void addRoot(const std::filesystem::path& folder, bool watch) override;
    void scanAll(const std::string& reason) override { scanReasons.push_back(reason); }
    bool holds(const std::filesystem::path& file) const override;
};

/// True when a video surface of this name is the downstage monitor: trimmed and lower-cased it is "dsm"
/// or "down stage", or contains "downstage". False for no name or an empty one.
bool isDsmSurfaceName(const std::optional<std::string>& name);

} // namespace qv
