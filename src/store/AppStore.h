#pragma once
// AppStore: the application's one state object. It owns the show document, the Audio Editor session,
// the playback engine and every piece of interface state; views read it and change the show only
// through its operations. Every published field has a change signal (`<field>Changed`), emitted after
// the field took a new value.
//
// Threads: a QObject of the main thread; every field is read and written there. Work from other threads
// (engine publications, draft writes, background analysis) reaches it through queued calls.
//
// The show is held immutable and shared: an edit copies the show once, changes the copy and writes it
// back whole, so an undo snapshot or a draft write takes the show without copying it.
//
// Time: timers and deferred work run on the engine's EngineClock (Qt timers in the application, a manual
// clock in tests), so autosave, recovery and tick timers are tested without sleeping.
//
// Which file implements what (one concern per file):
//   AppStore.cpp            construction, the start-up sequence and the start show
//   AppStoreLinks.cpp       engine subscriptions, tick timer, deferred start, application life cycle
//   AppStoreSettings.cpp    persisted transport and interface settings: change handlers, start-up reads
//   AppStoreProperties.cpp  the show, status and the setters of published fields without behaviour
//   AppStoreHistory.cpp     document history: register, undo, redo, jump, publication
//   AppStoreHealing.cpp     start-up healing and hydration
//   AppStoreDraft.cpp       working draft, recovery snapshots and restoring one
//   AppStoreShowOptions.cpp show options between the show, the settings and the store
//   AppStoreReadouts.cpp    now-playing readouts: the broadcast waveform, prefetch; cue-stack sequence work
//   playback/PadFiring.cpp       the one fire operation, Note Offs of ended voices, the play log
//   playback/ModePills.cpp       mode pills, stop-all, instant play, master volume
//   playback/Playlist.cpp        the page playlist
//   playback/PadSelection.cpp    pad selection and primary action, MIDI learn of pads
//   playback/ShowKeyboard.cpp    the show keyboard, the board's Space action, step hotkeys
//   playback/BoardMoveMode.cpp   long-press move and swap of board pads
//   playback/StackMoveMode.cpp   long-press move of stack steps
//   stacks/StackSequencing.cpp   cue-stack GO, pre-waits, continue modes, standby, playhead
//   stacks/StackManagement.cpp   adding, renaming, duplicating and deleting stacks
//   stacks/StackStepEditing.cpp  editing, duplicating, removing and reordering steps
//   stacks/StackNumbering.cpp    cue numbers of steps: setting one, renumbering, the next one
//   stacks/StackStepAdding.cpp   steps from pads and from dropped files and folders
//   editing/                     show editing: pad writes, boards and pages, file assignment, folder
//                                import and spill, library sync, the Audio Editor session, rendered audio,
//                                view chrome and layouts, show options, clocks, stage texts, the
//                                stacks-to-board spill and the audio I/O patch (one file per concern)
//   playback/PadEditStandIns.cpp a pad's MIDI note from the tiles' menu, until MIDI learn lands
//   shell/ShellPanels.cpp   clearing the play log and the document history from their panels
//   files/AppStoreDocuments.cpp        show documents: the open panel, opening, saving, recent projects
//   files/AppStoreNewShow.cpp          new show, the leave and quit confirmations, replacing the show
//   files/AppStoreProjectSave.cpp      the project sheet's side in the store, media collection, reveal
//   files/AppStorePreviousSession.cpp  restoring the previous session
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/core/EngineClock.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "model/BoardTheme.h"
#include "model/DsmLayout.h"
#include "model/GameClockState.h"
#include "model/ImagingPreset.h"
#include "model/MiniDawSession.h"
#include "model/SavedViewLayout.h"
#include "model/ShowOptions.h"
#include "model/ShowSet.h"
#include "model/ViewChrome.h"
#include "platform/core/Date.h"
#include "platform/core/Uuid.h"
#include "store/core/StorePrompter.h"
#include "store/core/StoreTypes.h"
#include "store/demo/DefaultShow.h"
#include "store/demo/DemoFactory.h"
#include "store/demo/StockSFX.h"
#include "store/editing/ImportWorker.h"
#include "store/editing/SettingsPane.h"
#include "store/editing/SpillPlan.h"
#include "store/editing/ViewLayoutRules.h"
#include "store/files/SaveProject.h"
#include "store/history/DocumentHistory.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ProjectPackage.h"
#include "store/playback/PlaybackServices.h"
#include "store/playback/ShowKeyEvent.h"

namespace qv {

class DraftWriter;

/// What the store is built on. The application passes a hardware backend and its Qt application; tests
/// pass the dummy backend, a manual clock and a scripted prompter.
struct AppStoreOptions {
    std::shared_ptr<audiohw::AudioHardware> hardware;
    /// The engine's options; its clock is the store's clock too.
    AudioEngineOptions engine;
    /// Modal questions and panels; without one every alert answers its last button (cancel) and every
    /// panel is cancelled.
    std::shared_ptr<StorePrompter> prompter;
    /// Whose aboutToQuit() and applicationStateChanged(Qt::ApplicationState) the store observes; the
    /// running application when not given.
    QObject* application = nullptr;
};

class AppStore final : public QObject {
    Q_OBJECT

public:
    using QuickTab = qv::QuickTab;

    static constexpr float kStartMasterVolume = 0.87f;
    static constexpr double kTickInterval = 0.25;
    static constexpr double kDeferredStartDelay = 0.15;
    static constexpr double kDraftDebounce = 0.75;
    static constexpr const char* kBlankMiniDawName = "Untitled Mix";

    explicit AppStore(AppStoreOptions options = {}, QObject* parent = nullptr);
    ~AppStore() override;

    // =====================================================================================================
    // Show and services (AppStoreProperties.cpp)
    // =====================================================================================================
    const ShowSet& show() const { return *show_; }
    /// The show as an immutable shared value (undo snapshots, draft writes).
    const std::shared_ptr<const ShowSet>& sharedShow() const { return show_; }
    /// Replaces the show whole; notifies when it differs. Marks nothing dirty (see commitShowEdit).
    void setShow(ShowSet show);
    void setShow(std::shared_ptr<const ShowSet> show);
    /// Edits a copy of the show and writes it back whole, without history or dirty mark.
    template <class F> void editShow(F&& edit) {
        auto copy = std::make_shared<ShowSet>(*show_);
        edit(*copy);
        setShow(std::shared_ptr<const ShowSet>(std::move(copy)));
    }
    /// The end of every changing operation: unless suppressDirty, marks the show dirty and schedules the
    /// draft autosave.
    void markShowChanged();

    AudioEngine& engine() const { return *engine_; }
    /// The stock sound pack (installed at start-up) and the demo show built from it.
    StockSFX& stockSounds() { return stock_; }
    DemoFactory& demoFactory() { return demoFactory_; }
    engine::EngineClock& clock() const { return engine_->clock(); }
    StorePrompter& prompter() const { return *prompter_; }

    // =====================================================================================================
    // Transport flags (AppStoreSettings.cpp; persisted ones write their key on every assignment)
    // =====================================================================================================
    bool multiPlay() const { return multiPlay_; }
    void setMultiPlay(bool on);
    bool quantizeStack() const { return quantizeStack_; }
    void setQuantizeStack(bool on);
    double quantizeBPM() const { return quantizeBPM_; }
    /// Kept within 40…300 (the clamped value is what is stored and mirrored).
    void setQuantizeBPM(double bpm);
    QuantizeGrid quantizeGrid() const { return quantizeGrid_; }
    void setQuantizeGrid(QuantizeGrid grid);
    /// Mode tags read by the interface ("Multi-Play", "Cue", "Keys", "Pause" …).
    const std::set<std::string>& flags() const { return flags_; }
    void setFlags(std::set<std::string> flags);
    bool instantPlay() const { return instantPlay_; }
    void setInstantPlay(bool on);
    PadSecondPressAction padSecondPress() const { return padSecondPress_; }
    void setPadSecondPress(PadSecondPressAction action);
    bool volumeNorm() const { return volumeNorm_; }
    void setVolumeNorm(bool on);
    bool stereo() const { return stereo_; }
    void setStereo(bool on);
    bool monitorMode() const { return monitorMode_; }
    void setMonitorMode(bool on);
    SpaceBarAction spaceBarAction() const { return spaceBarAction_; }
    void setSpaceBarAction(SpaceBarAction action);
    bool folderDropSpill() const { return folderDropSpill_; }
    void setFolderDropSpill(bool on);
    bool fixMonoOnImport() const { return fixMonoOnImport_; }
    void setFixMonoOnImport(bool on);
    const std::optional<ImagingPreset>& imagingClipboard() const { return imagingClipboard_; }
    void setImagingClipboard(std::optional<ImagingPreset> preset);

    // =====================================================================================================
    // Search and selection (AppStoreProperties.cpp)
    // =====================================================================================================
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text);
    int searchFocusRequest() const { return searchFocusRequest_; }
    void requestSearchFocus();
    int searchBlurRequest() const { return searchBlurRequest_; }
    bool boardSearchFocused() const { return boardSearchFocused_; }
    void setBoardSearchFocused(bool focused);
    /// Drops the board search field's focus (the shell's key monitor clears the typing focus on it).
    void blurBoardSearch();
    QuickTab quickTab() const { return quickTab_; }
    void setQuickTab(QuickTab tab);
    const std::optional<Uuid>& selectedButtonId() const { return selectedButtonId_; }
    void setSelectedButtonId(std::optional<Uuid> id);
    /// Working copy of the pad open in the cue effects editor.
    const std::optional<SoundButton>& editingButton() const { return editingButton_; }
    void setEditingButton(std::optional<SoundButton> button);

    // =====================================================================================================
    // Sheets, windows and panels shown (AppStoreProperties.cpp)
    // =====================================================================================================
    /// Each case is named as the flag it stands for ("showAEM": the cue effects editor is shown).
    enum class Sheet {
        showAEM,
        showWaveformStudio,
        showThemes,
        showLog,
        showLibrary,
        showSetup,
        showNewShowSetup,
        showSaveProject,
        showMiniDaw,
        showSystemAudioRecorder,
        showHelp,
        showLayoutManager,
        showMidiMap,
        showUndoHistory,
        showRecoveryBrowser,
        showMissingMedia,
        showEQStudio,
        showAudioPatch,
        stackRenumberSheet,
    };
    Q_ENUM(Sheet)
    /// True while the sheet, window or panel is shown.
    bool isShown(Sheet sheet) const { return shown_.count(sheet) != 0; }
    void setShown(Sheet sheet, bool shown);
    const std::optional<SoundButton>& waveformStudioButton() const { return waveformStudioButton_; }
    void setWaveformStudioButton(std::optional<SoundButton> button);
    const std::optional<Uuid>& eqStudioButtonId() const { return eqStudioButtonId_; }
    void setEqStudioButtonId(std::optional<Uuid> id);
    const std::optional<std::string>& helpArticleId() const { return helpArticleId_; }
    void setHelpArticleId(std::optional<std::string> id);

    // =====================================================================================================
    // Status (AppStoreProperties.cpp)
    // =====================================================================================================
    const std::string& statusMessage() const { return statusMessage_; }
    void setStatusMessage(std::string message);
    /// What the start-up found that the operator must know and a later status would hide: the data folder
    /// or the stock pack's folder takes no files. Nothing when all is well.
    const std::optional<std::string>& startNotice() const { return startNotice_; }
    /// The show document file the show was opened from or saved to.
    const std::optional<std::filesystem::path>& setURL() const { return setURL_; }
    void setSetURL(std::optional<std::filesystem::path> url);
    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool dirty);
    const std::optional<Date>& lastSavedAt() const { return lastSavedAt_; }
    void setLastSavedAt(std::optional<Date> at);
    /// Moves while audio plays or a stack runs; views refresh elapsed-time readouts from it.
    const Date& tick() const { return tick_; }
    /// Pads that have a voice in the engine.
    const std::set<Uuid>& audiblyPlayingButtonIds() const { return audiblyPlayingButtonIds_; }
    /// The show's name, the document's file name and a dirty bullet.
    std::string windowTitle() const;
    const BoardTheme& theme() const;
    /// The selected page of the selected board (the first board when the index is out of range); an
    /// empty page for a show without boards.
    SoundPage currentPage() const;

    // =====================================================================================================
    // Clipboards and playlist (AppStoreProperties.cpp)
    // =====================================================================================================
    const std::optional<SoundButton>& clipboard() const { return clipboard_; }
    void setClipboard(std::optional<SoundButton> pad);
    const std::optional<SoundGroup>& boardClipboard() const { return boardClipboard_; }
    void setBoardClipboard(std::optional<SoundGroup> board);
    const std::optional<SoundPage>& pageClipboard() const { return pageClipboard_; }
    void setPageClipboard(std::optional<SoundPage> page);
    int playlistIndex() const { return playlistIndex_; }
    void setPlaylistIndex(int index);
    bool playlistActive() const { return playlistActive_; }
    void setPlaylistActive(bool active);

    // =====================================================================================================
    // Workspace and cue stacks (AppStoreSettings.cpp for the workspace, AppStoreProperties.cpp)
    // =====================================================================================================
    WorkspaceMode workspaceMode() const { return workspaceMode_; }
    /// A different mode is written to the show and the settings, and schedules the draft autosave.
    void setWorkspaceMode(WorkspaceMode mode);
    const std::optional<Uuid>& activeStackId() const { return activeStackId_; }
    void setActiveStackId(std::optional<Uuid> id);
    std::int64_t stackPlayhead() const { return stackPlayhead_; }
    void setStackPlayhead(std::int64_t index);
    const std::optional<Uuid>& selectedStackStepId() const { return selectedStackStepId_; }
    void setSelectedStackStepId(std::optional<Uuid> id);
    bool stackRunning() const { return stackRunning_; }
    void setStackRunning(bool running);
    bool stackShowMode() const { return stackShowMode_; }
    void setStackShowMode(bool on);
    const std::optional<Uuid>& stackCueNumberEditStepId() const { return stackCueNumberEditStepId_; }
    void setStackCueNumberEditStepId(std::optional<Uuid> id);
    const std::string& stackFilter() const { return stackFilter_; }
    void setStackFilter(std::string filter);

    // =====================================================================================================
    // View chrome and layout (AppStoreSettings.cpp)
    // =====================================================================================================
    const WorkspaceChromeState& boardChrome() const { return boardChrome_; }
    void setBoardChrome(WorkspaceChromeState chrome);
    const WorkspaceChromeState& stacksChrome() const { return stacksChrome_; }
    void setStacksChrome(WorkspaceChromeState chrome);
    double stackStripHeight() const { return stackStripHeight_; }
    void setStackStripHeight(double height);
    double boardHeroHeight() const { return boardHeroHeight_; }
    void setBoardHeroHeight(double height);
    /// A rail or splitter is being dragged; the engine pauses its interface publications meanwhile.
    bool layoutDragging() const { return layoutDragging_; }
    void setLayoutDragging(bool dragging);
    double boardPadFontSize() const { return boardPadFontSize_; }
    void setBoardPadFontSize(double size);
    double boardPadGap() const { return boardPadGap_; }
    void setBoardPadGap(double gap);
    double boardPadCorner() const { return boardPadCorner_; }
    void setBoardPadCorner(double corner);
    double boardPadInnerPad() const { return boardPadInnerPad_; }
    void setBoardPadInnerPad(double inner);
    bool boardShowSubtitle() const { return boardShowSubtitle_; }
    void setBoardShowSubtitle(bool on);
    bool boardShowDuration() const { return boardShowDuration_; }
    void setBoardShowDuration(bool on);
    bool boardShowHotkey() const { return boardShowHotkey_; }
    void setBoardShowHotkey(bool on);
    bool padKeyCommandsEnabled() const { return padKeyCommandsEnabled_; }
    void setPadKeyCommandsEnabled(bool on);
    bool boardShowEmptyTitles() const { return boardShowEmptyTitles_; }
    void setBoardShowEmptyTitles(bool on);
    double stacksListFontSize() const { return stacksListFontSize_; }
    void setStacksListFontSize(double size);
    bool showTrackBPM() const { return showTrackBPM_; }
    void setShowTrackBPM(bool on);
    const StackListColumns& stackListColumns() const { return stackListColumns_; }
    void setStackListColumns(StackListColumns columns);
    const ViewChrome& viewChrome() const { return viewChrome_; }
    /// A change from the interface, stored at once.
    void setViewChrome(ViewChrome chrome);
    const std::vector<SavedViewLayout>& viewLayouts() const { return viewLayouts_; }
    void setViewLayouts(std::vector<SavedViewLayout> layouts);
    const std::optional<Uuid>& activeViewLayoutID() const { return activeViewLayoutID_; }
    void setActiveViewLayoutID(std::optional<Uuid> id);
    const std::optional<std::string>& activeFactoryKey() const { return activeFactoryKey_; }
    void setActiveFactoryKey(std::optional<std::string> key);
    bool modeStripCustomizing() const { return modeStripCustomizing_; }
    void setModeStripCustomizing(bool on);
    bool rtaDefaultOn() const { return rtaDefaultOn_; }
    void setRtaDefaultOn(bool on);

    // =====================================================================================================
    // MIDI learn and flashes (AppStoreProperties.cpp)
    // =====================================================================================================
    const std::optional<Uuid>& stackFlashStepId() const { return stackFlashStepId_; }
    void setStackFlashStepId(std::optional<Uuid> id);
    const std::optional<std::string>& midiLearnBanner() const { return midiLearnBanner_; }
    void setMidiLearnBanner(std::optional<std::string> text);
    const std::optional<Uuid>& midiFlashButtonId() const { return midiFlashButtonId_; }
    void setMidiFlashButtonId(std::optional<Uuid> id);
    const std::optional<std::string>& midiFlashCommandRaw() const { return midiFlashCommandRaw_; }
    void setMidiFlashCommandRaw(std::optional<std::string> raw);

    // =====================================================================================================
    // Now-playing readouts and prefetch (AppStoreReadouts.cpp)
    // =====================================================================================================
    const WaveformAnalyzer::PeaksPtr& nowPlayingPeaks() const { return nowPlayingPeaks_; }
    const WaveformAnalyzer::PeaksPtr& broadcastPeaks() const { return broadcastPeaks_; }
    /// Loads the current page's audio into the engine's cache, then the rest of the show's.
    void prefetchCurrentPage();
    void prefetchAllShowAudio();
    /// Loads the peaks of the pad playing on the broadcast bus in the background when its file changed.
    void refreshBroadcastWaveform();
    /// Cancels every pending pre-wait and auto-continue of the cue stacks.
    void cancelSequenceTimers();

    // =====================================================================================================
    // Audio Editor session (AppStoreProperties.cpp)
    // =====================================================================================================
    const MiniDawSession& miniDawSession() const { return *miniDawSession_; }
    void setMiniDawSession(MiniDawSession session);

    // =====================================================================================================
    // Document history (AppStoreHistory.cpp)
    // =====================================================================================================
    /// Call before changing the show. Same-key calls within 0.65 s are one step.
    void registerUndo(const std::string& label, std::optional<std::string> coalesceKey = std::nullopt);
    /// Call before changing the Audio Editor session, with the session from before the change.
    void registerMiniDawUndo(const std::string& label, const MiniDawSession& session,
                             std::optional<std::string> coalesceKey = std::nullopt);
    bool undo();
    bool redo();
    /// Moves to the history row whose timelineIndex is `index`.
    bool jumpToHistoryIndex(int index);
    /// Recomputes the published history fields (the rows only while the panel is shown).
    void refreshUndoPublished();
    /// A show replaced whole: both stacks emptied, coalescing forgotten, publication refreshed.
    void resetHistory();
    bool suppressDirty() const { return suppressDirty_; }
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    const std::string& undoMenuTitle() const { return undoMenuTitle_; }
    const std::string& redoMenuTitle() const { return redoMenuTitle_; }
    const std::vector<UndoHistoryItem>& undoHistoryItems() const { return undoHistoryItems_; }
    int undoDepth() const { return undoDepth_; }
    int undoCapacity() const { return DocumentHistory::maxUndoLevels; }
    std::uint64_t undoEpoch() const { return undoEpoch_; }
    const DocumentHistory& history() const { return history_; }

    // =====================================================================================================
    // Working draft and recovery (AppStoreDraft.cpp)
    // =====================================================================================================
    /// Writes both draft files from the show as it is now (the write runs on the store's writer queue).
    void flushDraftNow();
    /// A flush 0.75 s after the last request.
    void scheduleDraftAutosave();
    ProjectDraft::SessionUI currentSessionUI() const;
    /// Writes one snapshot after a draft flush. The write runs on the writer queue; once it is on disk
    /// `lastRecoveryAt` and `lastRecoveryFile` say so (a failure is logged). The timer's snapshot is
    /// skipped while the show is unchanged since the last snapshot.
    void writeRecoverySnapshot(const std::string& reason);
    /// The same, pruning the folder to `extraKept` snapshots more than the keep count.
    void writeRecoverySnapshot(const std::string& reason, int extraKept);
    void startRecoveryTimer();
    /// Makes the snapshot stored in `file` the current show.
    void restoreRecoveryFile(const std::filesystem::path& file);
    const std::optional<Date>& lastRecoveryAt() const { return lastRecoveryAt_; }
    /// The file of the last snapshot written.
    const std::optional<std::filesystem::path>& lastRecoveryFile() const { return lastRecoveryFile_; }
    /// Blocks until every draft, snapshot and stash write asked for so far is on disk (quit, tests).
    void waitForDraftWrites();
    /// The application is terminating: the final draft and the "quit" snapshot are written before this
    /// returns.
    void applicationWillTerminate();
    /// The application went to the background: the draft is flushed.
    void applicationDidResignActive();

    // =====================================================================================================
    // Start-up healing and hydration (AppStoreHealing.cpp)
    // =====================================================================================================
    void applyWorkspaceFromShowOrDefault();
    void applySessionUI(const std::optional<ProjectDraft::SessionUI>& ui);
    /// Repairs moved media paths; returns the number of pads changed.
    int healMediaPaths(bool announce);
    void hydrateMiniDawFromShow();
    void ensureWorkingBoardSelection();
    /// Repairs durations and mark-outs of stock-pack pads that no longer fit their files.
    int healTruncatedStockMarks();
    void ensureStacksExist();
    /// True when the file has audible sound after `after` seconds (up to 2 s read).
    static bool fileHasEnergy(double after, const std::string& path, double fileDur);

    // =====================================================================================================
    // Show options (AppStoreShowOptions.cpp)
    // =====================================================================================================
    const ShowOptions& showOptions() const { return showOptions_; }
    void setShowOptions(ShowOptions options);
    /// Options from the show, else from the settings copy (written into the show too).
    void loadShowOptions();
    /// The show's options become the store's (a show without options gets the store's).
    void adoptOptionsFromShow();
    /// Store options and scores into the show before it is written.
    void syncOptionsIntoShowForSave();
    bool ioPatchLiveMode() const { return ioPatchLiveMode_; }
    void setIoPatchLiveMode(bool on);
    const GameClockState& gameClock() const { return gameClock_; }
    const ShotClockState& shotClock() const { return shotClock_; }

    float masterVolume() const { return masterVolume_; }

    // =====================================================================================================
    // Pad firing (playback/PadFiring.cpp): every route that turns a pad into output ends here.
    // =====================================================================================================
    /// Fires the pad: a MIDI note, a video cue or a voice by its kind; a sounding pad takes its second-
    /// press action. `onComplete` (cue stacks only) runs once on the main thread when the pad has
    /// finished: at once for MIDI, light and file-less video cues, after a video clip's length, or when a
    /// sound voice reaches its end; never for a voice stopped earlier.
    void fire(const SoundButton& button, bool fromStack = false, std::function<void()> onComplete = {});
    const PlaybackServices& playbackServices() const { return playbackServices_; }
    /// Later subsystems plug in here; missing members keep their stand-ins.
    void setPlaybackServices(PlaybackServices services);

    // =====================================================================================================
    // Mode pills, stop-all and playlists (playback/ModePills.cpp, playback/Playlist.cpp)
    // =====================================================================================================
    void toggleFlag(const std::string& name);
    bool isFlagOn(const std::string& name) const;
    /// Stops every video and voice (fading over the default fade-out time when `fade`) and ends the
    /// playlist, the pause and the running state. Pending cue-stack work is its callers' to cancel.
    void stopAllSounds(bool fade);
    /// Plays the next (or, with "Shuffle", a random) playable pad of the current page.
    void playlistSkip();
    void startPlaylistFromSelection();
    void toggleInstantPlay();
    /// Clamped to 0…1; a value that is not a number changes nothing.
    void setMasterVolume(float value);
    /// The current page's pads a playlist plays: sound pads with a file path, in page order.
    std::vector<SoundButton> playablePads() const;

    // =====================================================================================================
    // Pad selection and primary action (playback/PadSelection.cpp)
    // =====================================================================================================
    /// A click on a pad: selects it, and fires it with instant play on (teaches it while MIDI learn waits).
    void padPrimaryAction(const SoundButton& button);
    bool fireSelectedPad();
    /// Moves the selection through the current page's grid; false when the page has no pads.
    bool moveBoardSelection(int dx, int dy);
    void armMidiLearn(const MidiLearnTarget& target);

    // =====================================================================================================
    // Show keyboard (playback/ShowKeyboard.cpp)
    // =====================================================================================================
    /// One key press of the application; true when it was used (the event goes no further).
    bool handleShowKey(const ShowKeyEvent& event);
    bool performSpaceBarAction();
    /// Plays one step's pad by the step's hotkey, outside the GO sequence.
    void handleStackStepHotkey(const StackStep& step);

    // =====================================================================================================
    // Now-playing readouts, search and totals (AppStoreReadouts.cpp)
    // =====================================================================================================
    std::string nowPlayingTitle() const;
    std::string nextUpTitle() const;
    double broadcastTotal() const;
    double broadcastElapsed() const;
    double broadcastRemaining() const;
    double broadcastWaveProgress() const;
    /// The pad the stage hero shows: the sounding one, else the selected one, else the page's first with
    /// audio.
    std::optional<SoundButton> broadcastWaveButton() const;
    double broadcastMarkOut() const;
    std::vector<ShowSet::ListedButton> searchHits() const;
    void focusBoardSearch();
    int soundCount() const;
    double totalDuration() const;

    // =====================================================================================================
    // Board pad move mode (playback/BoardMoveMode.cpp)
    // =====================================================================================================
    enum class BoardCueRelocateMode { swap, replace };
    const std::optional<Uuid>& boardMoveSourceId() const { return boardMoveSourceId_; }
    const std::optional<Uuid>& boardMoveHoverTargetId() const { return boardMoveHoverTargetId_; }
    /// The pad grid reports its tiles' frames in window coordinates, replacing the previous report.
    void setBoardPadGlobalFrames(std::map<Uuid, QRectF> frames) { boardPadGlobalFrames_ = std::move(frames); }
    void scheduleBoardMoveArm(const Uuid& padId);
    void cancelBoardMoveArmTimer();
    void beginBoardMoveMode(const Uuid& padId, bool toggleOffIfSame);
    void cancelBoardMoveMode(bool silent);
    std::optional<Uuid> boardPadId(QPointF atGlobal, const std::optional<Uuid>& excluding) const;
    void updateBoardMoveHover(QPointF atGlobal, const Uuid& sourceId);
    void completeBoardMoveDrag(const Uuid& sourceId, QPointF atGlobal);
    /// True when a relocation was carried out (the operator may be asked how).
    bool proposeBoardCueRelocation(const Uuid& sourceId, const Uuid& destinationId);
    /// No file, no title and not a placeholder.
    static bool isBoardPadEmpty(const SoundButton& pad);

    // =====================================================================================================
    // Stack step move mode (playback/StackMoveMode.cpp)
    // =====================================================================================================
    struct StackStepMoveLocation {
        Uuid stackId;
        std::size_t index = 0;
        friend bool operator==(const StackStepMoveLocation&, const StackStepMoveLocation&) = default;
    };
    const std::optional<Uuid>& stackMoveSourceId() const { return stackMoveSourceId_; }
    const std::optional<Uuid>& stackMoveHoverStepId() const { return stackMoveHoverStepId_; }
    const std::optional<Uuid>& stackMoveHoverStackId() const { return stackMoveHoverStackId_; }
    bool stackMoveInsertAfter() const { return stackMoveInsertAfter_; }
    void setStackStepGlobalFrames(std::map<Uuid, QRectF> frames) { stackStepGlobalFrames_ = std::move(frames); }
    void setStackRailGlobalFrames(std::map<Uuid, QRectF> frames) { stackRailGlobalFrames_ = std::move(frames); }
    void scheduleStackMoveArm(const Uuid& stepId);
    void cancelStackMoveArmTimer();
    void beginStackMoveMode(const Uuid& stepId, bool toggleOffIfSame);
    void cancelStackMoveMode(bool silent);
    std::optional<StackStepMoveLocation> stackStepLocation(const Uuid& stepId) const;
    std::optional<Uuid> stackRailId(QPointF atGlobal) const;
    std::optional<Uuid> stackStepId(QPointF atGlobal, const std::optional<Uuid>& excluding) const;
    void updateStackMoveHover(QPointF atGlobal, const Uuid& sourceId);
    void completeStackMoveDrag(const Uuid& sourceId, QPointF atGlobal);
    /// Moves the step, whole, to `index` of the target stack (counted before the step left its place).
    void moveStackStep(const Uuid& stepId, const Uuid& toStack, std::int64_t index);

    // =====================================================================================================
    // Cue stack GO and sequencing (stacks/StackSequencing.cpp)
    // =====================================================================================================
    /// The stack with the active id, else the first stack; nothing when the show has none.
    std::optional<Quorvale> activeStack() const;
    void stackGo();
    void stackGoFromSelection();
    void stackResetPlayhead();
    void moveStackPlayhead(std::int64_t delta);
    void setAllStepsArmed(bool armed);
    void selectStack(const Uuid& id);
    void armMidiLearnCommand(MidiCommand command);
    /// The standby step's title for remote replies: its pad's title when it has one; "" past the end.
    std::string stackStandbyTitle() const;

    // =====================================================================================================
    // Cue stack management (stacks/StackManagement.cpp)
    // =====================================================================================================
    std::optional<std::size_t> resolvedActiveStackIndex();
    void addStack(const std::string& name);
    void renameActiveStack(const std::string& name);
    /// Renames the stack with `id`; the active stack stays as it is.
    void renameStack(const Uuid& id, const std::string& name);
    void deleteActiveStack();
    /// Deletes the stack with `id` (never the last one); when it was active the first stack takes over.
    void deleteStack(const Uuid& id);
    void duplicateActiveStack();
    /// Appends a copy of the stack with `id` and makes the copy active.
    void duplicateStack(const Uuid& id);
    void updateActiveStackNotes(const std::string& notes);
    void setActiveStackDefaultContinue(StackContinueMode mode);

    // =====================================================================================================
    // Stack step editing (stacks/StackStepEditing.cpp)
    // =====================================================================================================
    void updateStackStep(const StackStep& step);
    bool promptRenameStackStep(const Uuid& stepId, bool syncPad);
    void duplicateStackStep(const Uuid& stepId);
    void removeStackStep(const Uuid& stepId);
    /// Moves the steps at `positions` as one block to before the step at `destination` (the step count:
    /// to the end).
    void moveStackSteps(const std::set<std::size_t>& positions, std::size_t destination);
    void refreshStepTitlesFromPads();
    void fireSelectedStackStepOnly();

    // =====================================================================================================
    // Cue numbers of steps (stacks/StackNumbering.cpp)
    // =====================================================================================================
    /// True when the number was stored or cleared; a number another step of the stack holds is refused.
    bool setStackCueNumber(const Uuid& stepId, const std::string& raw);
    void renumberActiveStack(const std::string& start, double increment, const std::string& prefix,
                             const std::string& suffix, bool includeBlank);
    /// The number a new step of a stack with these steps gets, by the automatic-numbering settings.
    std::optional<std::string> autoCueNumber(const std::vector<StackStep>& steps) const;

    // =====================================================================================================
    // Adding stack steps (stacks/StackStepAdding.cpp)
    // =====================================================================================================
    void appendStep(const SoundButton& pad);
    void appendStepFromPadId(const Uuid& padId);
    void addSelectedPadToStack();
    /// Files and folders dropped onto the active stack: each audio file fills the next empty pad of the
    /// current page and gets a step.
    void appendStepsFromDroppedURLs(const std::vector<std::filesystem::path>& urls);
    std::optional<Uuid> firstEmptyPadId() const;
    /// A pad's MIDI trigger from the tiles' menu (playback/PadEditStandIns.cpp, until MIDI learn lands).
    void assignMidiChannelNote(const Uuid& padId, int channel, int note);
    void clearMidiOnButton(const Uuid& padId);

    // =====================================================================================================
    // ==== Play log and history panels (shell/ShellPanels.cpp)
    // =====================================================================================================
    /// Empties the show's play log as one undoable edit that marks the show changed.
    void clearPlayLog();
    /// Forgets every undo and redo step (the show stays as it is), with the status "History cleared".
    void clearUndoHistory();

    // ==== Show files and project folders (files/AppStoreDocuments.cpp, files/AppStoreNewShow.cpp,
    // files/AppStoreProjectSave.cpp, files/AppStorePreviousSession.cpp)
    /// The open panel (show documents, the legacy set files, JSON); the chosen file goes to openDocument.
    void presentOpenPanel();
    /// Opens a show document named by a path (the open panel, the command line, the file manager): only a
    /// file of a type the open panel offers; a relative path is taken from the working folder.
    void openDocument(const std::filesystem::path& path);
    /// Makes the file the current show after the leave confirmation. The file is read and decoded first:
    /// a file that cannot be opened changes nothing (playback, draft, previous session stay as they are).
    void loadSet(const std::filesystem::path& file);
    /// Writes the show to `url` (else to the show's file) atomically, copying outside media into the
    /// project first with `copyMedia`. On failure the old file stays and the show is as before, apart
    /// from media already collected. True when written.
    bool saveSet(std::optional<std::filesystem::path> url, bool copyMedia);
    /// Names the show after the file, then saves there.
    bool saveSetAs(const std::filesystem::path& url, bool copyMedia);
    /// Opens the project sheet (Save As without a file, else Save); the write happens when it finishes.
    bool presentSavePanel();
    /// The recent project files that still exist, most recent first, at most 8.
    std::vector<std::filesystem::path> recentProjectURLs() const;

    /// True when the show may be replaced now: clean, saved, or the operator chose not to save.
    bool confirmLeaveCurrentShow(const std::string& action);
    /// A blank show, or the demo show rebuilt from the stock pack.
    void newShow(bool demo);
    /// True when the application may quit now.
    bool confirmSaveBeforeQuit();

    /// Fills the project sheet for `purpose` and shows it.
    void openSaveProjectSheet(SaveProjectPurpose purpose);
    /// The sheet's answer (called once per sheet).
    void finishSaveProject(const SaveProjectSheetResult& result);
    /// The open sheet's content; kept one event-loop turn after the sheet closed.
    const std::optional<SaveProjectModel>& saveProjectModel() const { return saveProjectModel_; }
    /// The sheet's lines about the show's media: pads with audio, stock sounds, outside, in the project,
    /// missing.
    std::string mediaSaveSummary() const;
    /// One row per pad with media, in show order, with where its file was found: in the project's "Media"
    /// folder, outside it, or nowhere (a path that leads out of the project counts as missing).
    std::vector<ProjectPackage::MediaEntry> projectMediaInventory() const;
    /// Copies the show's outside media into its project and saves; true when it ran.
    bool collectProjectMedia();
    /// Shows the project's "Media" folder in the file manager.
    void revealProjectMediaFolder();

    /// Swaps the current show and the previous session after a confirmation; true when swapped.
    bool restorePreviousSession();

    // =====================================================================================================
    // ==== Show editing (editing/*.cpp): pads, boards, files, folders, library, session, chrome, layouts,
    // show options, clocks, stage texts, stacks-to-board spill, the audio I/O patch
    // =====================================================================================================

    // ---- The settings hub's pane (editing/ShowOptionsEditing.cpp)
    /// The settings hub's pane to open on (with Sheet::showSetup).
    SettingsPane settingsPane() const { return settingsPane_; }
    void setSettingsPane(SettingsPane pane);

    // ---- Pad writes and pad edits (editing/PadEdits.cpp)
    /// The one write of a pad: replaces the pad with the same id everywhere the store holds a copy.
    void updateButton(const SoundButton& button, bool recordUndo);
    void toggleButtonLoop(const Uuid& id);
    void toggleButtonStackSecondPress(const Uuid& id);
    /// No subtitle given: the subtitle stays.
    void renameButton(const Uuid& id, const std::string& title, std::optional<std::string> subtitle, bool announce);
    bool promptRenameButton(const Uuid& id);
    void pasteButton(const Uuid& onto);
    void clearButton(const Uuid& id);

    // ---- Boards, pages and the grid (editing/BoardsAndPages.cpp)
    void selectGroup(std::int64_t index);
    void selectPage(std::int64_t index);
    void addGroup();
    void copyBoard(std::int64_t index);
    void pasteBoard(std::int64_t onto);
    void clearBoard(std::int64_t index);
    void copyPage(std::int64_t index);
    void pastePage(std::int64_t onto);
    void clearPage(std::int64_t index);
    void deletePage(std::int64_t index);
    void addPage();
    void renamePage(std::int64_t index, const std::string& name);
    void togglePagePlaylist(std::int64_t index);
    /// Columns are kept within 3…12 and rows within 3…14.
    void setBoardGrid(std::int64_t columns, std::int64_t rows, bool allPages);

    // ---- File assignment and relinking (editing/FileAssignment.cpp)
    void assignFile(const Uuid& padId, const std::filesystem::path& file, bool force);
    void makePlaceholder(const Uuid& padId, const std::string& label);
    void relinkButton(const Uuid& padId, const std::string& path);
    void relinkButtonPanel(const Uuid& padId);
    void relinkMissingFromFolderPanel();
    void openWaveformStudio(std::optional<Uuid> padId = std::nullopt);
    /// "Library" in the application-support folder: where files from outside the media library are copied.
    static std::filesystem::path libraryCopyFolder();

    // ---- Folder import and spill (editing/FolderImport.cpp)
    /// A folder walk or file probes in flight: files done of total, for the interface's progress readout.
    struct ImportProgress {
        bool active = false;
        std::string label;
        int done = 0;
        int total = 0;
        friend bool operator==(const ImportProgress&, const ImportProgress&) = default;
    };
    const ImportProgress& importProgress() const { return importProgress_; }
    /// Lays the files onto the current page from the pad on. The probes run off the main thread; the
    /// page changes once they are back (one undo step "Import files").
    void spillAudioFiles(std::vector<std::filesystem::path> files, const Uuid& startPadId,
                         const std::string& sourceLabel);
    void importFolderToPage(const std::filesystem::path& folder);
    void spillFolder(const std::filesystem::path& folder, const Uuid& startPadId);
    void handleExternalDrop(const std::vector<std::filesystem::path>& urls, const Uuid& ontoPadId);
    /// Stops the import in flight; the board stays as it was.
    void cancelImport();
    /// Blocks until the import worker is idle (tests; the results still arrive as queued calls).
    void waitForImportWork();
    /// The audio files below a folder in natural order, hidden entries skipped (blocking; the cue-stack
    /// drop's folders).
    static std::vector<std::filesystem::path> collectAudioFiles(const std::filesystem::path& folder);

    // ---- Library sync and theme (editing/LibrarySync.cpp)
    void syncLibrary();
    void syncFromLibrary();
    void assignLibraryTrackToNextEmpty(const LibraryTrack& track);
    void applyTheme(const std::string& id, const std::string& name);

    // ---- Audio Editor session (editing/MiniDawSync.cpp)
    void openMiniDaw();
    void openAudioEditor();
    void commitMiniDawSession(MiniDawSession session);
    void syncMiniDawSessionWithoutDirtying(MiniDawSession session);
    void persistMiniDawSession(MiniDawSession session, const std::string& reason);

    // ---- Rendered audio import (editing/RenderedImport.cpp)
    /// The filled pad, or nothing when the current page has no empty pad.
    std::optional<Uuid> importRenderedAudioToBoard(const std::filesystem::path& file, const std::string& title,
                                                   const std::string& sourceLabel);
    void importRenderedAudioToStack(const std::filesystem::path& file, const std::string& title,
                                    const std::string& sourceLabel);

    // ---- View chrome (editing/ViewChromeOps.cpp)
    /// Switches single-key pad firing with its status line (the pad-keys pill and menu).
    void switchPadKeyCommands(bool on);
    void persistStackListColumns();
    void resetViewChromeDefaults();
    void setBoardLeftRailOpen(bool open);
    void setBoardRightRailOpen(bool open);
    void setStacksLeftRailOpen(bool open);
    void setStacksRightRailOpen(bool open);
    void toggleActiveLeftRail();
    void toggleActiveRightRail();
    void toggleActiveStageFocus();
    void setModePillVisible(ModePillID pill, bool visible);
    /// -1 one place left, +1 one place right among the shown pills.
    void moveModePill(ModePillID pill, int direction);
    void persistBoardChrome();
    void persistStacksChrome();
    void endLayoutDrag();

    // ---- Saved view layouts (editing/ViewLayouts.cpp)
    std::vector<SavedViewLayout> customViewLayouts() const;
    bool layoutIsCustomized(editing::OperatorLayout layout) const;
    void applyOperatorLayout(editing::OperatorLayout layout);
    void applySavedLayout(const Uuid& id);
    void promptSaveNewLayout();
    void saveNewLayout(const std::string& name);
    void updateActiveLayout();
    void updateSavedLayout(const Uuid& id);
    void updateFactoryLayout(editing::OperatorLayout layout);
    void resetActiveFactoryLayout();
    void deleteSavedLayout(const Uuid& id);
    void renameSavedLayout(const Uuid& id, const std::string& name);
    ViewLayoutSnapshot captureLayoutSnapshot() const;

    // ---- Show options (AppStoreShowOptions.cpp; editing/ShowOptionsEditing.cpp)
    /// After every edit of showOptions(): into the show and the settings copy; dirty only when asked.
    void persistShowOptions(bool markShowDirty);
    /// An option edit from a settings page: stores the options, then persistShowOptions(true).
    void editShowOptions(const std::function<void(ShowOptions&)>& edit);
    void setHeroGameClockVisible(bool visible);
    void setHeroShotClockVisible(bool visible);
    bool gameClockVisible() const;
    bool shotClockVisible() const;
    void commitVideoSurfaceRename(const Uuid& surfaceId, const std::string& from);

    // ---- Game and shot clocks (editing/GameClocks.cpp)
    enum class ShotClockResetMode { fullReset, offensiveRebound, custom };
    static constexpr double kClockTickInterval = 0.05;
    static constexpr double kZeroFlashSeconds = 1.2;
    static constexpr double kHornNoteOffDelay = 0.15;
    static constexpr double kHornSeconds = 0.5;
    void startGameClock();
    void pauseGameClock();
    void stopGameClock(bool reset);
    void setLiveClock(double seconds);
    void nudgeGameClock(double delta);
    void tickGameClockOnce();
    void playOperatorHorn();
    void startShotClock();
    void pauseShotClock();
    void resetShotClock(ShotClockResetMode mode);
    void tickShotClockOnce();
    void syncGameClockFromOptions();
    void syncShotClockFromOptions();
    std::string gameClockDisplay() const;
    void applySportProfile(SportProfile profile);
    /// A preset whose length is not a number, negative or beyond a day is refused with a status line.
    void applyPeriodPreset(const PeriodPreset& preset);
    bool clockZeroFlash() const { return clockZeroFlash_; }
    /// Asks the stage windows to redraw (every clock and option change ends here).
    void refreshSurfaces();

    // ---- Stage display texts (editing/StageTexts.cpp)
    void applyDsmLayoutRecipe(const DsmLayoutRecipe& recipe);
    std::string dsmCountdownDisplay() const;
    std::string dsmStandbyTitle() const;
    std::string dsmNotesLine() const;
    std::string dsmNextTitle() const;

    // ---- Stacks-to-board spill (editing/StacksSpill.cpp)
    StacksToBoardSpillMode effectiveSpillMode() const;
    void applyStacksToBoardSpill(const SoundButton& pad);
    void setStacksSpillEnabled(bool on);
    void setStacksSpillMode(StacksToBoardSpillMode mode);

    // ---- Audio I/O patch (editing/IoPatchApply.cpp; editing/IoPatchEditing.cpp: edits, presets, health)
    bool ioPatchDirty() const { return ioPatchDirty_; }
    const std::vector<std::string>& ioHealthWarnings() const { return ioHealthWarnings_; }
    const std::optional<AudioIoConfig>& ioAppliedSnapshot() const { return ioAppliedSnapshot_; }
    /// Pushes the draft (showOptions().io and buses) into the engine.
    void applyAudioIoConfig();
    /// One apply after the current event.
    void scheduleApplyAudioIoConfig();
    /// After every patch edit: dirty, health, and an apply in live mode (or when forced).
    void noteIoEdit(bool forceLive);
    /// Switches live or draft patch editing, with its status line.
    void switchIoPatchLiveMode(bool on);
    void captureIoAppliedSnapshot();
    void discardIoPatchDraft();
    void selectBroadcastOutputDevice(std::uint32_t deviceID);
    void selectMonitorOutputDevice(std::uint32_t deviceID);
    void openAudioPatchSettings();
    /// False when the operator cancels the close.
    bool requestCloseAudioPatch(bool performClose);
    void closeAudioPatch();
    void togglePatchCell(AudioBusId bus, std::int64_t channel);
    void autoSpreadPatch();
    void renameBus(AudioBusId bus, const std::string& name);
    void applyBusGainsToEngine();
    void resetPatchToFactory();
    void savePatchPreset(const std::string& name);
    void loadPatchPreset(const Uuid& id);
    void deletePatchPreset(const Uuid& id);
    void refreshIoHealthWarnings();
    std::string ioStatusLine() const;
    std::string patchSummaryLine() const;

signals:
    void settingsPaneChanged();
    void importProgressChanged();
    void clockZeroFlashChanged();
    /// The stage windows should redraw (clock ticks, option changes).
    void surfacesRefreshRequested();
    void ioPatchDirtyChanged();
    void ioHealthWarningsChanged();

signals:
    void showChanged();
    void multiPlayChanged();
    void quantizeStackChanged();
    void quantizeBPMChanged();
    void quantizeGridChanged();
    void flagsChanged();
    void instantPlayChanged();
    void padSecondPressChanged();
    void volumeNormChanged();
    void stereoChanged();
    void monitorModeChanged();
    void spaceBarActionChanged();
    void folderDropSpillChanged();
    void fixMonoOnImportChanged();
    void imagingClipboardChanged();
    void searchTextChanged();
    void searchFocusRequestChanged();
    void searchBlurRequestChanged();
    void boardSearchFocusedChanged();
    void quickTabChanged();
    void selectedButtonIdChanged();
    void editingButtonChanged();
    void shownChanged(qv::AppStore::Sheet sheet);
    void waveformStudioButtonChanged();
    void eqStudioButtonIdChanged();
    void helpArticleIdChanged();
    void statusMessageChanged();
    void setURLChanged();
    void isDirtyChanged();
    void lastSavedAtChanged();
    void tickChanged();
    void audiblyPlayingButtonIdsChanged();
    void clipboardChanged();
    void boardClipboardChanged();
    void pageClipboardChanged();
    void playlistIndexChanged();
    void playlistActiveChanged();
    void workspaceModeChanged();
    void activeStackIdChanged();
    void stackPlayheadChanged();
    void selectedStackStepIdChanged();
    void stackRunningChanged();
    void stackShowModeChanged();
    void stackCueNumberEditStepIdChanged();
    void stackFilterChanged();
    void boardChromeChanged();
    void stacksChromeChanged();
    void stackStripHeightChanged();
    void boardHeroHeightChanged();
    void layoutDraggingChanged();
    void boardPadFontSizeChanged();
    void boardPadGapChanged();
    void boardPadCornerChanged();
    void boardPadInnerPadChanged();
    void boardShowSubtitleChanged();
    void boardShowDurationChanged();
    void boardShowHotkeyChanged();
    void padKeyCommandsEnabledChanged();
    void boardShowEmptyTitlesChanged();
    void stacksListFontSizeChanged();
    void showTrackBPMChanged();
    void stackListColumnsChanged();
    void viewChromeChanged();
    void viewLayoutsChanged();
    void activeViewLayoutIDChanged();
    void activeFactoryKeyChanged();
    void modeStripCustomizingChanged();
    void rtaDefaultOnChanged();
    void stackFlashStepIdChanged();
    void midiLearnBannerChanged();
    void midiFlashButtonIdChanged();
    void midiFlashCommandRawChanged();
    void nowPlayingPeaksChanged();
    void broadcastPeaksChanged();
    void miniDawSessionChanged();
    void canUndoChanged();
    void canRedoChanged();
    void undoMenuTitleChanged();
    void redoMenuTitleChanged();
    void undoHistoryItemsChanged();
    void undoDepthChanged();
    void undoEpochChanged();
    void lastRecoveryAtChanged();
    void showOptionsChanged();
    void ioPatchLiveModeChanged();
    void masterVolumeChanged();
    void boardMoveSourceIdChanged();
    void boardMoveHoverTargetIdChanged();
    void stackMoveSourceIdChanged();
    void stackMoveHoverStepIdChanged();
    void stackMoveHoverStackIdChanged();
    void stackMoveInsertAfterChanged();
    // Show files and project folders
    void saveProjectModelChanged();

private:
    // Start-up (AppStore.cpp)
    void chooseStartShow();
    void readTransportSettings();
    void loadUIPrefs();
    // Links (AppStoreLinks.cpp)
    void installLinks();
    void voicesPublished();
    void masterPublished();
    void tickFired();
    void deferredStart();
    // History (AppStoreHistory.cpp)
    ShowSnapshot currentSnapshot(const std::string& label) const;
    void applySnapshot(const ShowSnapshot& snapshot);
    bool step(bool undoing);
    // Draft (AppStoreDraft.cpp)
    ProjectDraft::Meta draftMeta(const Date& now) const;
    void hardStopEverything();
    /// Unsaved work in a working draft about to be discarded: kept as a recovery snapshot and as the
    /// previous session (waits for the writes).
    void keepWorkingDraftAside(const std::string& reason);
    // Healing (AppStoreHealing.cpp)
    /// The open project's own look-up of a stored media path (none without a project file).
    MediaIntegrity::ProjectLookup projectLookup() const;

    // ---- Playback and cue stacks (playback/, stacks/) ------------------------------------------------------
    // Firing (playback/PadFiring.cpp)
    /// The engine links of playback, made once at construction (from installLinks).
    void installPlaybackLinks();
    void fireWithoutFile(const SoundButton& button, const std::function<void()>& onComplete);
    void fireVideo(const SoundButton& button, bool fromStack, std::function<void()> onComplete);
    void fireSound(const SoundButton& button, bool fromStack, std::function<void()> onComplete);
    /// Sends the pad's out note when its binding asks for it, with the Note Off 0.12 s later when
    /// `noteOffLater`; false when nothing was sent.
    bool sendPadNote(const SoundButton& button, bool noteOffLater);
    void soundEnded(bool fromStack, std::uint64_t playlistGeneration, const std::function<void()>& onComplete);
    void scheduleLogPlay(const SoundButton& button);
    /// The engine's voice list changed: every voice that ended sends its pad's Note Off when due.
    void voicesChangedForNotes();
    /// Hard-stops every voice of the pad (of every pad without one), house voices first.
    void hardStopPad(const std::optional<Uuid>& padId);
    /// Fades out every sounding voice for a step that stops the others (hard stop while paused).
    void fadeOutOthersForStep();
    /// Runs `work` after `delay` seconds on the store's clock unless the store is gone by then.
    void runLater(double delay, std::function<void()> work);
    void flash(const std::string& name);
    // Cue stacks (stacks/StackSequencing.cpp)
    const Quorvale* activeStackInShow() const;
    const Quorvale* stackInShow(const Uuid& id) const;
    void goAt(double intendedAt);
    void scheduleFireStackStep(const StackStep& step, const Uuid& stackId, double dueAt);
    void fireStackStep(const StackStep& step, const Uuid& stackId, double dueAt);
    void handleStackContinue(const StackStep& step, const Uuid& stackId, bool audioEnded, double firedAt);
    void scheduleFlashClear();
    /// Writes the edited stack list into the show and marks the show changed.
    void commitStacks(std::vector<Quorvale> stacks);
    std::vector<Quorvale> stacksCopy() const;
    StackStep makeStep(const SoundButton& pad, const Quorvale& stack) const;
    // Move modes: end a mode without a message
    void endBoardMoveMode();
    void endStackMoveMode();
    void moveBoardCue(const Uuid& sourceId, const Uuid& destinationId, BoardCueRelocateMode mode);

    /// Assigns and emits the change signal when the value differs; true when it changed.
    template <class T, class U> bool assign(T& field, U&& value, void (AppStore::*changed)()) {
        if (field == value) return false;
        field = std::forward<U>(value);
        emit(this->*changed)();
        return true;
    }

    // Services
    std::shared_ptr<StorePrompter> prompter_;
    std::unique_ptr<AudioEngine> engine_;
    StockSFX stock_;
    DemoFactory demoFactory_{stock_};
    DefaultShow defaultShow_;
    int stockRefreshToken_ = 0;
    std::shared_ptr<const ShowSet> show_;
    std::shared_ptr<const MiniDawSession> miniDawSession_;

    // Transport
    bool multiPlay_ = true;
    bool quantizeStack_ = false;
    double quantizeBPM_ = 120;
    QuantizeGrid quantizeGrid_ = QuantizeGrid::beat;
    std::set<std::string> flags_{"Multi-Play"};
    bool instantPlay_ = true;
    PadSecondPressAction padSecondPress_ = PadSecondPressAction::stack;
    bool volumeNorm_ = true;
    bool stereo_ = true;
    bool monitorMode_ = false;
    SpaceBarAction spaceBarAction_ = SpaceBarAction::stack;
    bool folderDropSpill_ = true;
    bool fixMonoOnImport_ = true;
    std::optional<ImagingPreset> imagingClipboard_;

    // Search and selection
    std::string searchText_;
    int searchFocusRequest_ = 0;
    int searchBlurRequest_ = 0;
    bool boardSearchFocused_ = false;
    QuickTab quickTab_ = QuickTab::search;
    std::optional<Uuid> selectedButtonId_;
    std::optional<SoundButton> editingButton_;

    // Sheets
    std::set<Sheet> shown_;
    std::optional<SoundButton> waveformStudioButton_;
    std::optional<Uuid> eqStudioButtonId_;
    std::optional<std::string> helpArticleId_{"home"};

    // Status
    std::string statusMessage_ = "Ready";
    std::optional<std::filesystem::path> setURL_;
    bool isDirty_ = false;
    std::optional<Date> lastSavedAt_;
    Date tick_;
    std::set<Uuid> audiblyPlayingButtonIds_;

    // Clipboards and playlist
    std::optional<SoundButton> clipboard_;
    std::optional<SoundGroup> boardClipboard_;
    std::optional<SoundPage> pageClipboard_;
    int playlistIndex_ = 0;
    bool playlistActive_ = false;

    // Workspace and cue stacks
    WorkspaceMode workspaceMode_ = WorkspaceMode::board;
    std::optional<Uuid> activeStackId_;
    std::int64_t stackPlayhead_ = 0;
    std::optional<Uuid> selectedStackStepId_;
    bool stackRunning_ = false;
    bool stackShowMode_ = true;
    std::optional<Uuid> stackCueNumberEditStepId_;
    std::string stackFilter_;
    /// Pending pre-wait and auto-continue work of running stacks.
    std::map<Uuid, engine::WorkItemPtr> sequenceTokens_;

    // View chrome and layout
    WorkspaceChromeState boardChrome_{true, true, false, 176, 272};
    WorkspaceChromeState stacksChrome_{true, true, false, 200, 300};
    double stackStripHeight_ = 40;
    double boardHeroHeight_ = 86;
    bool layoutDragging_ = false;
    double boardPadFontSize_ = 11;
    double boardPadGap_ = 4;
    double boardPadCorner_ = 8;
    double boardPadInnerPad_ = 8;
    bool boardShowSubtitle_ = true;
    bool boardShowDuration_ = true;
    bool boardShowHotkey_ = true;
    bool padKeyCommandsEnabled_ = true;
    bool boardShowEmptyTitles_ = true;
    double stacksListFontSize_ = 12.5;
    bool showTrackBPM_ = false;
    StackListColumns stackListColumns_;
    ViewChrome viewChrome_;
    std::vector<SavedViewLayout> viewLayouts_;
    std::optional<Uuid> activeViewLayoutID_;
    std::optional<std::string> activeFactoryKey_;
    bool modeStripCustomizing_ = false;
    bool rtaDefaultOn_ = false;

    // MIDI learn and flashes
    std::optional<Uuid> stackFlashStepId_;
    std::optional<std::string> midiLearnBanner_;
    std::optional<Uuid> midiFlashButtonId_;
    std::optional<std::string> midiFlashCommandRaw_;
    engine::WorkItemPtr flashClearWork_;

    // Waveform peaks
    WaveformAnalyzer::PeaksPtr nowPlayingPeaks_;
    WaveformAnalyzer::PeaksPtr broadcastPeaks_;
    std::optional<std::string> peaksPath_;
    std::optional<std::string> broadcastPeaksPath_;

    // Document history
    DocumentHistory history_;
    bool suppressDirty_ = false;
    bool isApplyingUndoRedo_ = false;
    bool canUndo_ = false;
    bool canRedo_ = false;
    std::string undoMenuTitle_ = "Undo";
    std::string redoMenuTitle_ = "Redo";
    std::vector<UndoHistoryItem> undoHistoryItems_;
    int undoDepth_ = 0;
    std::uint64_t undoEpoch_ = 0;

    // Timers, links and recovery
    engine::WorkItemPtr tickTimer_;
    engine::WorkItemPtr deferredStartWork_;
    engine::WorkItemPtr draftTimer_;
    engine::WorkItemPtr recoveryTimer_;
    std::unique_ptr<DraftWriter> draftWriter_;
    std::optional<Date> lastRecoveryAt_;
    std::optional<std::filesystem::path> lastRecoveryFile_;
    /// The show the last timer snapshot was taken of: an unchanged show is not snapshotted again.
    std::shared_ptr<const ShowSet> lastSnapshotShow_;
    bool draftFailing_ = false; // the last working-draft write failed
    std::optional<std::string> startNotice_;
    float masterVolume_ = kStartMasterVolume;
    QObject* application_ = nullptr;
    bool terminated_ = false;

    // Show options, audio I/O and clocks
    ShowOptions showOptions_;
    bool ioPatchLiveMode_ = false;
    GameClockState gameClock_;
    ShotClockState shotClock_;

    // ---- Playback and cue stacks (playback/, stacks/) ------------------------------------------------------
    PlaybackServices playbackServices_ = PlaybackServices::plain();
    /// Context of the direct engine links: it goes before the engine does, and the links with it.
    std::unique_ptr<QObject> playbackLinks_ = std::make_unique<QObject>();
    /// Bumped by every cancel of the sequence: completions and pending steps made under an older
    /// generation do nothing.
    std::uint64_t sequenceGeneration_ = 0;
    /// Bumped by every stop-all: a board voice ending after it does not advance the playlist.
    std::uint64_t playlistGeneration_ = 0;
    /// Depth of GOs running inside one another (continuations that run at once); deep chains hop to
    /// the next turn of the loop instead.
    int goDepth_ = 0;
    /// One-shot work on the store's clock (Note Offs, video completions, pill flashes, arm timers),
    /// each dropping its own handle when it runs; dropped with the store, so none runs after it.
    std::map<std::uint64_t, engine::WorkItemPtr> laterWork_;
    std::uint64_t laterSequence_ = 0;
    /// Play-log entries waiting for the next turn of the loop, inserted together.
    std::vector<PlayLogEntry> pendingLog_;
    /// The voices last published (slot id → pad id), to see which ended.
    std::map<Uuid, Uuid> soundingVoices_;
    bool lastFireNoteTouched_ = false;
    std::optional<Uuid> boardMoveSourceId_;
    std::optional<Uuid> boardMoveHoverTargetId_;
    std::map<Uuid, QRectF> boardPadGlobalFrames_;
    engine::WorkItemPtr boardMoveArmTimer_;
    std::optional<Uuid> boardMoveArmPendingId_;
    std::optional<Uuid> stackMoveSourceId_;
    std::optional<Uuid> stackMoveHoverStepId_;
    std::optional<Uuid> stackMoveHoverStackId_;
    bool stackMoveInsertAfter_ = false;
    std::map<Uuid, QRectF> stackStepGlobalFrames_;
    std::map<Uuid, QRectF> stackRailGlobalFrames_;
    engine::WorkItemPtr stackMoveArmTimer_;
    std::optional<Uuid> stackMoveArmPendingId_;
    // ---- Show files and project folders (files/) ----
    /// Before a show is replaced: draft flushed, a snapshot with `snapshotReason` (none: no snapshot),
    /// the draft stashed as the previous session, every voice and stack stopped.
    void setAsideCurrentShow(const std::optional<std::string>& snapshotReason);
    /// Puts a replacement show in place without history or dirty marking, and empties the history.
    void installReplacementShow(ShowSet show, std::optional<std::filesystem::path> url, bool dirty,
                                std::optional<Date> lastSaved);
    /// "Replace existing project?" for a target other than the show's own file that exists; true to go on.
    bool confirmReplaceProject(const std::filesystem::path& target);
    /// The answer to a save question whose buttons are save, don't save, cancel: saves (a show without a
    /// file goes to the project sheet, which ends the question), or lets the show go as clean; true to go
    /// on with what asked.
    bool actOnSaveAnswer(int answer, bool copyMedia);
    bool confirmRestorePreviousSession();
    std::optional<SaveProjectModel> saveProjectModel_;

    // ==== Show editing (editing/*.cpp)
    void setImportProgress(ImportProgress progress);
    void setClockZeroFlash(bool on);
    void setIoPatchDirty(bool dirty);
    /// The library path rule for one file on the main thread: in place, or a copy; nothing on failure.
    std::optional<std::string> libraryPathFor(const std::filesystem::path& file, std::string* error);
    editing::LibraryIndex libraryIndex() const;
    /// Fills the planned pads once the probes are back (the question was asked before they started).
    struct PendingSpill {
        Uuid pageId;
        Uuid startPadId;
        std::vector<editing::SpillTarget> targets;
        std::vector<Uuid> askedAbout; // pads that held a file when the question was asked
        std::size_t offered = 0;
        std::string label;
    };
    void finishSpill(const PendingSpill& spill, std::vector<editing::ProbedFile> probed);
    /// Walks the folder off the main thread; a readable folder becomes a library root and a show library
    /// folder, then `then` runs with its audio files.
    void scanFolderThen(const std::filesystem::path& folder, bool markForFolderList,
                        std::function<void(std::vector<std::filesystem::path>)> then);
    editing::ImportWorker& importWorker();
    void ioDeviceListChanged();
    /// One apply of the draft. An operator's apply saves the options and marks the show; an apply made
    /// while options are loaded or adopted does neither (it only keeps the show's copy in step).
    void applyIo(bool operatorApply);
    /// Loading and adopting: apply now, and once more when the device list first arrives.
    void applyIoForLoadedOptions();
    std::optional<double> engineHouseRate() const;
    void setViewChromeSaved(ViewChrome chrome);
    void setHeroClockVisible(bool gameClock, bool visible);
    void setRailOpen(bool stacks, bool left, bool open);
    void toggleActiveRail(bool left);
    void applyLayoutSnapshot(const ViewLayoutSnapshot& snapshot, std::optional<Uuid> id,
                             std::optional<std::string> factoryKey, const std::string& announce);
    void applyFactoryLayout(editing::OperatorLayout layout);
    void storeFactoryOverride(editing::OperatorLayout layout);
    void saveViewLayouts();
    void persistActiveLayout();
    void stopGameClockTimer();
    void onGameClockZero();
    void stopShotClockTimer();

    SettingsPane settingsPane_ = SettingsPane::general;
    ImportProgress importProgress_;
    std::unique_ptr<editing::ImportWorker> importWorker_;
    engine::WorkItemPtr gameClockTimer_;
    engine::WorkItemPtr shotClockTimer_;
    engine::WorkItemPtr zeroFlashWork_;
    engine::WorkItemPtr hornNoteOffWork_;
    bool clockZeroFlash_ = false;
    bool ioPatchDirty_ = false;
    std::vector<std::string> ioHealthWarnings_;
    std::optional<AudioIoConfig> ioAppliedSnapshot_;
    std::optional<std::vector<AudioBusChannel>> busesAppliedSnapshot_;
    bool isApplyingIo_ = false;
};

} // namespace qv
