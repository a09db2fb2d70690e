#pragma once
// What the Audio Editor's header and transport bars do, without widgets: play from the In mark, the loop
// switch, stop, import, audio taken from the board's pads and the stacks' steps, fit to the window, undo,
// history and close. The operations the bars share with the keys, the zoom, the import and the layout
// are reached through hooks the window connects, so each is written once. Main thread only.
#include "platform/core/Uuid.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QObject;

namespace qv::audioeditor {

class MiniDawEditorState;

/// One entry of the From Board and From Stack menus.
struct AudioSourceItem {
    Uuid id;           // the pad's id (board) or the step's id (stack)
    std::string title; // the menu text and the clip's name
    std::string path;  // the media file: as the show stores it, until a check has found it
    double sourceOffset = 0;
    std::optional<double> duration; // none: the clip's length comes from the file
    friend bool operator==(const AudioSourceItem&, const AudioSourceItem&) = default;
};

/// The From Board menu's pads of one page: the board's and the page's names (each unique among its
/// siblings in the menu) and the entries, whose texts are unique on the page ("Siren", "Siren (2)").
struct AudioSourcePage {
    std::string board;
    std::string page;
    bool onlyBoard = false; // the show has no other board
    bool onlyPage = false;  // the board has no other page
    std::vector<std::pair<std::string, AudioSourceItem>> entries; // the menu text and the item
};

/// One file placed as a clip with its own undo step.
struct ClipPlacement {
    std::string path;
    int trackIndex = 0;
    double at = 0;
    std::string displayName;
    double sourceOffset = 0;
    std::optional<double> durationHint;
};

/// The editor's operations that live with the keys, the zoom, the import and the layout. An empty hook
/// does nothing, except where its comment names a fallback.
struct MiniDawBarHooks {
    /// Space: start or stop the preview.
    std::function<void()> toggleSpacePlayback;
    /// Ctrl+F: crossfade over the selection, else the fade prompt.
    std::function<void()> performCmdF;
    /// The loop range of the selection while Loop is on; empty: none.
    std::function<std::optional<std::pair<double, double>>()> selectionLoopSpan;
    /// The zoom control's request; empty: applied at once within 0.05…1000 px/s.
    std::function<void(double)> noteZoomAbsolute;
    /// The selected channel's index (selecting the first one when none is); empty: the selected
    /// channel's index, else 0.
    std::function<int()> resolvedTrackIndex;
    /// A batch of files end to end on one channel from a time, under one undo step.
    std::function<void(const std::vector<std::string>& paths, int trackIndex, double at)> addFiles;
    /// One file with its own undo step (the From Board and From Stack items).
    std::function<void(const ClipPlacement&)> placeClip;
    /// An existing file for a stored media path in the show saved at the given file; empty: the project's
    /// and the media search's lookup. Asks the disk; called off the main thread too, so it reads nothing
    /// but its arguments.
    std::function<std::optional<std::string>(const std::optional<std::string>&,
                                             const std::optional<std::filesystem::path>& showFile)>
        resolveAudioPath;
    /// Scrolls the timeline to a horizontal offset in points (no animation).
    std::function<void(double x)> scrollTimelineTo;
};

class MiniDawTransport {
public:
    static constexpr double kMinZoom = 0.05;
    static constexpr double kMaxZoom = 1000;

    explicit MiniDawTransport(MiniDawEditorState& state);

    MiniDawBarHooks hooks;

    // ---- Transport
    /// Plays from the earlier of the In and Out marks, on the house device.
    void playFromExportIn();
    void togglePlayback();
    /// Flips Loop; on while playing with a selection, playback restarts looping over it; off, the
    /// running pass plays to its end.
    void toggleLoop();
    /// Stops and parks the playhead at the earlier of the In and Out marks.
    void stopToExportIn();
    void fades();
    void setDrawEnvelopeMode(bool on);

    // ---- Bringing audio in
    /// Asks for files (the store's prompter) and places them on the selected channel at the playhead.
    void importAudio();
    /// Board pads with a media file, in document order, from the show alone (no disk is asked: whether
    /// each file is there is checkSources' to tell).
    std::vector<AudioSourceItem> boardAudioPads() const;
    /// The same pads grouped as the From Board menu shows them: page by page in document order, pages
    /// without such a pad left out.
    std::vector<AudioSourcePage> boardAudioPages() const;
    /// Cue-stack steps whose pad has a media file, each step once, from the show alone.
    std::vector<AudioSourceItem> stackAudioPads() const;
    /// Where each item's file is now, looked for on the threads of its share, one job per share (so a
    /// disk that stopped answering holds back only its own items); `answer` gets each item's index and
    /// the file found (none: missing) on the owner's thread while it lives.
    using SourceAnswer = std::function<void(std::size_t index, std::optional<std::string> found)>;
    void checkSources(const std::vector<AudioSourceItem>& items, QObject* owner, SourceAnswer answer) const;
    /// Places the item's audio at the playhead on the selected channel.
    void placeSource(const AudioSourceItem& item);

    // ---- Zoom
    void setZoomKnob(double value);
    /// Zooms so the selection (0.015 s or longer), else the whole timeline, fills the visible width.
    void fitTimelineToViewport();

    // ---- Header
    void renameMix(const std::string& name);
    void setMixNameFocused(bool focused);
    void undo();
    void showUndoHistory();
    /// Stores the session in the show (and the project's Audio Editor folder) and closes the editor.
    void close();

private:
    /// hooks.resolveAudioPath, else the project's and the media search's lookup; any thread.
    using Resolver = std::function<std::optional<std::string>(const std::optional<std::string>&,
                                                              const std::optional<std::filesystem::path>&)>;
    Resolver resolver() const;
    AudioSourceItem itemFor(const Uuid& id, std::string title, const std::string& path, double markIn,
                            std::optional<double> markOut, double duration) const;
    double playheadForPlacement() const;
    int trackIndex() const;

    MiniDawEditorState& state_;
};

} // namespace qv::audioeditor
