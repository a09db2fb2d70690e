#pragma once
// The Audio Editor as an object without widgets: the session it edits, its selection, zoom, marks,
// sheets and status, the debounced hand-over of the session to the store, and what it does when it
// opens and closes. The editor's widgets read these fields and refresh on `changed`; its commands,
// zoom, ruler, bars and import write them. Main thread only.
#include "audio_editor/EditorZoomGate.h"
#include "model/MiniDawClip.h"
#include "model/MiniDawClipEdit.h"
#include "model/MiniDawSession.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class ShowDocument;
class ShowEditing;
class ShowFiles;
class ShellState;
class ViewServices;
class MiniDawPreview;
} // namespace qv

namespace qv::audioeditor {

/// The side of a selected fade handle.
enum class MiniDawFadeSide { fadeIn, fadeOut };

/// The ghost of a clip being moved or copied.
struct LiveClipDrag {
    std::string name;
    double duration = 0;
    double timelineStart = 0;
    int destTrack = 0;
    bool isCopy = false;
    friend bool operator==(const LiveClipDrag&, const LiveClipDrag&) = default;
};

/// The fade handle last clicked.
struct SelectedFade {
    int trackIndex = 0;
    Uuid clipId;
    MiniDawFadeSide side = MiniDawFadeSide::fadeIn;
    friend bool operator==(const SelectedFade&, const SelectedFade&) = default;
};

/// The page of the channel tools pane.
enum class ChannelToolsPage { dynamics, imaging };
/// "Dynamics" or "Imaging".
const char* text(ChannelToolsPage page);

/// Where a bounce goes.
enum class BounceDestination { file, board, stack };
/// "file", "board" or "stack".
const char* text(BounceDestination destination);

/// Which span a bounce renders.
enum class BounceRangeMode { selection, markers, entireProject };
/// The texts of the bounce sheet: "Bounce from selection", "Bounce from markers", "Bounce entire project".
const char* text(BounceRangeMode mode);

/// Session changes whose bottom-chrome refresh the channel strip handles itself.
struct ProcessorQuiet {
    int skips = 0;
};

class MiniDawEditorState : public QObject {
    Q_OBJECT
public:
    /// What the editor uses of the store.
    struct Store {
        ShowDocument& document;
        ShowFiles& files;
        ShowEditing& editing;
        ShellState& shell;
        ViewServices& services;
    };

    static constexpr const char* kSandboxStatus = "Sandbox — Board & Stacks unchanged until you Export";
    static constexpr double kSessionCommitDelay = 0.12;
    static constexpr double kBottomChromeDelay = 0.16;

    /// `preview` plays the session (AppStore::makeMiniDawPreview in the program, a fake in tests).
    MiniDawEditorState(Store store, std::unique_ptr<MiniDawPreview> preview, MiniDawSession session,
                       QObject* parent = nullptr);
    ~MiniDawEditorState() override;

    Store store;
    MiniDawPreview& preview() const { return *preview_; }

    // ---- The session being edited
    const MiniDawSession& session() const { return session_; }
    /// Replaces the session and runs the change handler (bottom-chrome refresh, debounced commit).
    /// Equal values change nothing.
    void setSession(MiniDawSession session);

    // ---- View state (write, then call touch() so the widgets refresh)
    std::optional<Uuid> selectedTrackId;
    std::optional<Uuid> selectedClipId;
    double pixelsPerSecond = 48;
    double zoomKnob = 48;
    EditorZoomGate zoomGate;
    std::uint64_t bottomChromeEpoch = 0;
    ProcessorQuiet processorQuiet;
    std::vector<double> trackHeights{100, 100, 100, 100};
    MiniDawBounceFormat bounceFormat = MiniDawBounceFormat::wav;
    bool isBusy = false;
    std::string statusLocal = kSandboxStatus;
    std::optional<std::string> lastBounceURL;
    bool didSeedHeights = false;
    bool showFadePrompt = false;
    bool showBouncePrompt = false;
    BounceDestination bounceDestination = BounceDestination::file;
    BounceRangeMode bounceRangeMode = BounceRangeMode::markers;
    bool drawEnvelopeMode = false;
    bool processorExpanded = true;
    bool loopSelection = false;
    double fadePromptIn = 0.5;
    double fadePromptOut = 0.5;
    MiniDawFadeShape fadePromptShape = MiniDawFadeShape::linear;
    /// The key and scroll filters, installed on the application while the editor shows.
    QPointer<QObject> keyMonitor;
    QPointer<QObject> scrollMonitor;
    double zoomFocusTime = 0;
    std::optional<double> rulerDragOrigin;
    bool rulerDidDragRange = false;
    double rulerHoverTime = 0;
    double timelineViewportW = 800;
    double timelineViewportH = 400;
    std::optional<MiniDawEditSelection> editSelection;
    bool transportKeyboardActive = true;
    bool mixNameFocused = false;
    std::optional<int> ctrlVolumeTrackIndex;
    std::optional<MiniDawClip> clipClipboard;
    int clipClipboardTrackIndex = 0;
    std::optional<LiveClipDrag> liveClipDrag;
    std::optional<SelectedFade> selectedFade;

    /// Tells the widgets that view state changed; coalesced to one `changed` per turn of the loop.
    void touch();

    // ---- Derived values
    /// The scrollable length: the fixed length (20 s when unset), the content and the markers plus 60 s,
    /// at most 86400 s and at least 20 s.
    double timelineSeconds() const;
    /// Changes exactly when the timeline area must be rebuilt.
    std::uint64_t timelineToken() const;
    /// Changes exactly when the processor strip and export bar must be rebuilt.
    std::uint64_t bottomChromeToken() const;

    // ---- Debounced work
    void scheduleBottomChrome();
    void scheduleSessionCommit(const MiniDawSession& session);
    /// Moves the stopped playhead back to the selection start when the preference asks for it.
    void parkPlayheadAfterPreviewIfNeeded();

    // ---- Life cycle
    /// The editor opened: chooses and loads its session, selects the first channel, says what it holds.
    void appear();
    /// The editor closed: commits and persists the session, lets go of the preview and the filters.
    void disappear();

signals:
    /// View state changed (coalesced).
    void changed();
    /// The session changed (also emits changed).
    void sessionChanged();
    /// bottomChromeEpoch went up.
    void bottomChromeChanged();

private:
    void onUndoEpoch();
    void onPlayingChanged();

    std::unique_ptr<MiniDawPreview> preview_;
    MiniDawSession session_;
    engine::WorkItemPtr bottomChromeWork_;
    engine::WorkItemPtr sessionCommitWork_;
    bool touchPending_ = false;
};

} // namespace qv::audioeditor
