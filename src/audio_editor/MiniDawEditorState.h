#pragma once
// The Audio Editor as an object without widgets: a view of the session it edits (the show document's
// open session), its selection, zoom, marks, drag figures, sheets and status, the debounced hand-over of
// the session to the store, and what it does when it opens and closes. The editor's widgets read these
// fields and refresh on `changed`; its commands, zoom, ruler, bars and import write them. Main thread only.
#include "audio_editor/EditorZoomGate.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/audio_editor/MiniDawClipEdit.h"
#include "model/audio_editor/MiniDawSession.h"
#include "platform/core/Uuid.h"
#include "shell/frame/RefreshOnce.h"
#include "store/core/EngineFwd.h"
#include "store/history/UndoAt.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class ShowDocument;
class ShowEditing;
class ShowFiles;
class Settings;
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
        Settings& settings;
    };

    static constexpr const char* kSandboxStatus = "Sandbox — Board & Stacks unchanged until you Export";
    static constexpr double kSessionCommitDelay = 0.12;
    static constexpr double kBottomChromeDelay = 0.16;

    /// What the editor's layout does for it when it opens and when files arrive; each may be left empty.
    struct LayoutHooks {
        /// Seeds the four row heights from one lane height.
        std::function<void(double laneHeight)> syncTrackHeights;
        /// Installs the key and scroll filters (and stores them in keyMonitor and scrollMonitor).
        std::function<void()> installKeyMonitor;
        /// Whether a text field has the keyboard focus, and taking that focus away.
        std::function<bool()> isTypingInTextField;
        std::function<void()> dropTextFocus;
        /// The background warm-ups of waveform overviews and preview media.
        std::function<void()> warmWaveformOverviews;
        std::function<void()> warmPreviewMedia;
    };

    /// `preview` plays the session (AppStore::makeMiniDawPreview in the program, a fake in tests).
    MiniDawEditorState(Store store, std::unique_ptr<MiniDawPreview> preview, MiniDawSession session,
                       QObject* parent = nullptr);
    ~MiniDawEditorState() override;

    Store store;
    LayoutHooks layout;
    MiniDawPreview& preview() const { return *preview_; }

    // ---- The session being edited: the document's open session (a closed editor's own copy)
    const MiniDawSession& session() const;
    /// Replaces the session and runs the change handler (bottom-chrome refresh, debounced commit).
    /// Equal values change nothing; a closed editor commits nothing and keeps the change to itself.
    void setSession(MiniDawSession session);

    // ---- Edits with an undo step: the show document records the step (ShowDocument::editOpenMiniDawSession)
    using UndoAt = qv::UndoAt;
    /// Like setSession, as the undo step `label` holding the session as the edit found it (same-key steps
    /// within 0.65 s are one), recorded at once or on the next turn. A closed editor records no step: its
    /// session is no longer the show's.
    void writeEdit(MiniDawSession session, const std::string& label,
                   std::optional<std::string> coalesceKey = std::nullopt, UndoAt when = UndoAt::now);
    /// The undo step `label` of an edit whose setSession writes follow (a paste, a duplicate, an import):
    /// it holds the session as it is now. Nothing for a closed editor.
    void beginEdit(const std::string& label, std::optional<std::string> coalesceKey = std::nullopt);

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
    /// The pending re-application of live mix changes to the running preview (held by the channel strip).
    engine::WorkItemPtr previewReapplyWork;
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
    ChannelToolsPage channelToolsPage = ChannelToolsPage::dynamics; // kept while the strip is rebuilt

    /// Tells the widgets that view state changed; coalesced to one `changed` per turn of the loop.
    void touch();

    // ---- Derived values
    /// The scrollable length: the fixed length (20 s when unset), the content and the markers plus 60 s,
    /// at most 86400 s and at least 20 s.
    double timelineSeconds() const;
    /// Changes exactly when the timeline area must be rebuilt. The drag ghost is not part of it: the
    /// lanes move their ghost on every change without rebuilding.
    std::uint64_t timelineToken() const;
    /// Changes exactly when the processor strip and export bar must be rebuilt.
    std::uint64_t bottomChromeToken() const;

    // ---- Debounced work
    void scheduleBottomChrome();
    void scheduleSessionCommit(const MiniDawSession& session);
    /// Moves the stopped playhead back to the selection start when the preference asks for it.
    void parkPlayheadAfterPreviewIfNeeded();

    // ---- Sheets
    /// The undo history shows only while the editor and the store's history flag are both up.
    bool undoHistoryShown() const;
    /// The sheet's binding: false (dismissed) lowers the store's flag; true is ignored, only the store
    /// opens the history.
    void setUndoHistoryShown(bool shown);

    /// Takes a key or scroll filter off the application and clears the field.
    static void removeMonitor(QPointer<QObject>& monitor);

    // ---- Life cycle
    /// The session the editor opens with: the show's, unless the store's holds more clips; four tracks.
    static MiniDawSession chooseSession(const MiniDawSession& stored, const std::optional<MiniDawSession>& shown);
    /// The editor opened: chooses and loads its session, selects the first channel, says what it holds.
    void appear();
    /// The editor closed: commits and persists the session, lets go of the preview, the waveform peaks
    /// and the filters, and lowers the store's editor and history flags.
    void disappear();
    /// Between disappear() and the next appear().
    bool isClosed() const { return closed_; }

signals:
    /// View state changed (coalesced).
    void changed();
    /// The session changed (also emits changed).
    void sessionChanged();
    /// bottomChromeEpoch went up.
    void bottomChromeChanged();
    /// undoHistoryShown() may have changed.
    void undoHistoryShownChanged();

private:
    void onUndoEpoch();
    void onPlayingChanged();

    /// Writes a session that differs from the current one, through `toDocument` while open, then runs
    /// the change handling.
    template <class ToDocument> void write(MiniDawSession session, ToDocument&& toDocument);
    /// The session's change handling: the bottom-chrome refresh, the debounced commit, the signals.
    void sessionWritten();

    std::unique_ptr<MiniDawPreview> preview_;
    /// What a closed editor holds: the session as it closed, and its late changes (an import finishing).
    MiniDawSession closedSession_;
    engine::WorkItemPtr bottomChromeWork_;
    engine::WorkItemPtr sessionCommitWork_;
    /// Pending value of sessionCommitWork_, so a reopening editor can hand it over before loading.
    std::optional<MiniDawSession> pendingCommit_;
    engine::WorkItemPtr leaveTextEntryWork_;
    RefreshOnce touchOnce_{this, [this] { emit changed(); }}; // one changed() per loop turn
    /// Between disappear() and the next appear().
    bool closed_ = false;
};

} // namespace qv::audioeditor
