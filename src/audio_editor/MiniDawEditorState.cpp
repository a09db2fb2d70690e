/*
 * Keeps the Audio Editor's state around one open session, which lives in the document while the
 * editor is open and in a private copy once it is closed. `setSession` and `writeEdit` share one
 * path that drops equal values, stores the new one, announces it and schedules a delayed commit to
 * the store. Undo and redo arrive as a signal, on which the session is read back from the store
 * and selections of vanished items are dropped. `appear` and `disappear` bracket a showing: the
 * first chooses and loads the session, the second commits it and releases the preview. The two
 * tokens condense state into a number for cheap change checks.
 */
#include "audio_editor/MiniDawEditorState.h"

#include "model/UIPrefs.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/core/MiniDawPreview.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

#include <QCoreApplication>

#include <algorithm>

namespace qv::audioeditor {

const char* text(ChannelToolsPage page) { return page == ChannelToolsPage::dynamics ? "Dynamics" : "Imaging"; }

const char* text(BounceDestination destination) {
    switch (destination) {
    case BounceDestination::file: return "file";
    case BounceDestination::board: return "board";
    case BounceDestination::stack: return "stack";
    }
    // Reached only for a value outside the enumerators. Leaving `default` out of the switch lets a
    // compiler warn when a new enumerator has no case.
    return "file";
}

const char* text(BounceRangeMode mode) {
    switch (mode) {
    case BounceRangeMode::selection: return "Bounce from selection";
    case BounceRangeMode::markers: return "Bounce from markers";
    case BounceRangeMode::entireProject: return "Bounce entire project";
    }
    return "Bounce from markers";
}

MiniDawEditorState::MiniDawEditorState(Store store_, std::unique_ptr<MiniDawPreview> preview, MiniDawSession session,
                                       QObject* parent)
    : QObject(parent), store(store_), preview_(std::move(preview)) {
    store.document.setOpenMiniDawSession(std::move(session));
    connect(&store.document, &ShowDocument::undoEpochChanged, this, &MiniDawEditorState::onUndoEpoch);
    connect(preview_.get(), &MiniDawPreview::isPlayingChanged, this, &MiniDawEditorState::onPlayingChanged);
    // A run that ends by itself on a problem (the files it waited for could not be opened) says so, rather
    // than leaving the "Play · …" of the press that started it.
    connect(preview_.get(), &MiniDawPreview::transportNoteChanged, this, [this] {
        const std::string note = preview_->transportNote();
        // Stays quiet while a run is still playing, and when the note is empty or already on the
        // status line.
        if (note.empty() || preview_->isPlaying() || statusLocal == note) return;
        statusLocal = note;
        touch();
    });
    connect(&store.shell, &ShellState::shownChanged, this, [this](ShellState::Sheet sheet) {
        // Either sheet can change the answer of undoHistoryShown, which needs both to be shown.
        if (sheet != ShellState::Sheet::showUndoHistory && sheet != ShellState::Sheet::showMiniDaw) return;
        emit undoHistoryShownChanged();
        touch();
    });
}

MiniDawEditorState::~MiniDawEditorState() = default;

// The reference points into whichever holder is current, and a later write changes what it shows.
// Take a copy to keep the session from before an edit.
const MiniDawSession& MiniDawEditorState::session() const {
    return closed_ ? closedSession_ : store.document.openMiniDawSession();
}

template <class ToDocument> void MiniDawEditorState::write(MiniDawSession session, ToDocument&& toDocument) {
    if (session == this->session()) return;
    // A closed editor keeps late changes (an import finishing) to itself: the store may hold another
    // show's mix, or another editor's, by now.
    if (closed_)
        closedSession_ = std::move(session);
    else
        toDocument(std::move(session));
    // Comes after the store step because sessionWritten reads the new value back through
    // session().
    sessionWritten();
}

// Records no undo step, which is why onUndoEpoch can use it to put a restored session in place.
void MiniDawEditorState::setSession(MiniDawSession session) {
    write(std::move(session), [this](MiniDawSession s) { store.document.setOpenMiniDawSession(std::move(s)); });
}

// The lambda may capture by reference and move `coalesceKey` out, because `write` calls it at most
// once and before returning.
void MiniDawEditorState::writeEdit(MiniDawSession session, const std::string& label,
                                   std::optional<std::string> coalesceKey, UndoAt when) {
    write(std::move(session), [&](MiniDawSession s) {
        store.document.editOpenMiniDawSession(std::move(s), label, std::move(coalesceKey), when);
    });
}

// Records the step for a change the caller is about to make, so it must run before the session is
// written. It does nothing once closed, as the document's session may no longer be this editor's.
void MiniDawEditorState::beginEdit(const std::string& label, std::optional<std::string> coalesceKey) {
    if (!closed_) store.document.beginOpenMiniDawEdit(label, std::move(coalesceKey));
}

void MiniDawEditorState::sessionWritten() {
    // Each write uses up one skip instead of refreshing the bottom chrome: with `skips` at 2, the
    // next two writes leave it alone and the third schedules it.
    if (processorQuiet.skips < 1) {
        scheduleBottomChrome();
    } else {
        --processorQuiet.skips;
    }
    if (!closed_) scheduleSessionCommit(session());
    emit sessionChanged();
    touch();
}

void MiniDawEditorState::touch() { touchOnce_.request(); }

// Leaves 60 s of room after the content and the later marker, within 20 to 86400 s. With no fixed
// length, content ending at 100 s and Out at 130 s, the result is max(20, 160, 190) = 190 s.
double MiniDawEditorState::timelineSeconds() const {
    const MiniDawSession& s = session();
    const double fixed = s.fixedLength.value_or(20.0);
    double seconds = std::max({fixed, s.contentEnd() + 60, std::max(s.exportIn, s.exportOut) + 60});
    seconds = std::min(seconds, 86400.0);
    return std::max(seconds, 20.0);
}

// Replacing the handle drops the refresh still waiting, so a burst of writes ends in one refresh.
void MiniDawEditorState::scheduleBottomChrome() {
    bottomChromeWork_ = store.services.after(kBottomChromeDelay, [this] {
        bottomChromeWork_.reset();
        // Raised before the signal, so a listener that asks for bottomChromeToken already gets the
        // new value.
        ++bottomChromeEpoch;
        emit bottomChromeChanged();
        touch();
    });
}

void MiniDawEditorState::scheduleSessionCommit(const MiniDawSession& session) {
    // Only the last value of a burst reaches the store.
    pendingCommit_ = session;
    sessionCommitWork_ = store.services.after(kSessionCommitDelay, [this] {
        sessionCommitWork_.reset();
        if (!pendingCommit_) return;
        // The value is taken out and `pendingCommit_` cleared before the commit, so a commit
        // scheduled in the course of this one is not wiped afterwards.
        MiniDawSession value = std::move(*pendingCommit_);
        pendingCommit_.reset();
        store.editing.commitMiniDawSession(std::move(value));
    });
}

bool MiniDawEditorState::undoHistoryShown() const {
    return store.shell.isShown(ShellState::Sheet::showUndoHistory) && store.shell.isShown(ShellState::Sheet::showMiniDaw);
}

// Only hides the sheet; passing true does nothing here. The command showUndoHistory opens it.
void MiniDawEditorState::setUndoHistoryShown(bool shown) {
    if (!shown && store.shell.isShown(ShellState::Sheet::showUndoHistory))
        store.shell.setShown(ShellState::Sheet::showUndoHistory, false);
}

// The QPointer is null once the object has been destroyed elsewhere, and then there is nothing to
// do. Removing the filter at once stops further events although the object itself is deleted
// later.
void MiniDawEditorState::removeMonitor(QPointer<QObject>& monitor) {
    if (!monitor) return;
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(monitor);
    // Later: the filter may be the caller (a key that closes the editor).
    monitor->deleteLater();
    monitor.clear();
}

} // namespace qv::audioeditor

namespace qv::audioeditor {

namespace {

int clipCount(const MiniDawSession& session) {
    int n = 0;
    for (const auto& track : session.tracks) n += int(track.clips.size());
    return n;
}

} // namespace

// Ties go to the show: 3 clips against 3 picks `shown`, 2 against 3 picks `stored`. Without a
// `shown` session the stored one is used.
MiniDawSession MiniDawEditorState::chooseSession(const MiniDawSession& stored, const std::optional<MiniDawSession>& shown) {
    // The show's session wins unless the store's holds more clips.
    MiniDawSession chosen = shown && clipCount(*shown) >= clipCount(stored) ? *shown : stored;
    chosen.ensureFourTracks();
    return chosen;
}

// The selection's ends may lie in either order, so the smaller is its start. The result is kept
// within the timeline.
void MiniDawEditorState::parkPlayheadAfterPreviewIfNeeded() {
    if (!UIPrefs::audioEditorPauseReturnsToSelection() || !editSelection || preview_->isPlaying()) return;
    const double start = std::min(editSelection->a, editSelection->b);
    preview_->setPlayhead(std::max(0.0, std::min(start, timelineSeconds())));
}

// Also covers runs that end by themselves, where no stop command has placed the playhead.
void MiniDawEditorState::onPlayingChanged() {
    if (!preview_->isPlaying()) parkPlayheadAfterPreviewIfNeeded();
    touch();
}

// Refreshes the bottom chrome at once instead of after the delay. The session is restored before
// the selections are checked, because those checks look ids up in session().
void MiniDawEditorState::onUndoEpoch() {
    bottomChromeWork_.reset();
    ++bottomChromeEpoch;
    emit bottomChromeChanged();
    MiniDawSession restored = store.document.miniDawSession();
    restored.ensureFourTracks();
    setSession(std::move(restored));
    if (selectedClipId) {
        bool found = false;
        for (const auto& track : session().tracks) {
            for (const auto& clip : track.clips) found = found || clip.id == *selectedClipId;
        }
        if (!found) selectedClipId.reset();
    }
    // A vanished channel is replaced by the first one, while a vanished clip above simply leaves
    // no clip selected.
    if (selectedTrackId) {
        const bool found = std::any_of(session().tracks.begin(), session().tracks.end(),
                                       [&](const MiniDawTrack& t) { return t.id == *selectedTrackId; });
        if (!found) {
            const auto& tracks = session().tracks;
            selectedTrackId = tracks.empty() ? std::nullopt : std::optional<Uuid>(tracks.front().id);
        }
    }
    statusLocal = "Undo/redo applied · mix restored";
    touch();
}

// Clearing `closed_` comes first, since session() would otherwise keep returning the private copy
// instead of the document's session.
void MiniDawEditorState::appear() {
    closed_ = false;
    // A commit still pending from an earlier showing goes to the store before the store is read.
    if (sessionCommitWork_ && pendingCommit_) {
        sessionCommitWork_.reset();
        MiniDawSession value = std::move(*pendingCommit_);
        pendingCommit_.reset();
        store.editing.commitMiniDawSession(std::move(value));
    }
    store.files.hydrateMiniDawFromShow();
    // Written straight to the document and not through setSession, so loading schedules no commit;
    // sessionChanged is therefore emitted by hand below.
    store.document.setOpenMiniDawSession(
        chooseSession(store.document.miniDawSession(), store.document.show().miniDawSession));
    closedSession_ = {};
    emit sessionChanged();
    selectedTrackId = session().tracks.empty() ? std::nullopt : std::optional<Uuid>(session().tracks.front().id);
    // The chosen session can differ from the one the store held, so the store is brought level
    // with it.
    store.editing.syncMiniDawSessionWithoutDirtying(session());
    zoomFocusTime = preview_->playhead();
    // Gives each track a quarter of the remaining height: a viewport of 440 yields (440 − 28 − 12)
    // × 0.25 = 100. The hooks in `layout` may be empty, so each is tested before it is called.
    if (timelineViewportH > 40 && layout.syncTrackHeights)
        layout.syncTrackHeights(std::max(timelineViewportH - 28 - 12, 1.0) * 0.25);
    if (layout.installKeyMonitor) layout.installKeyMonitor();
    // On the next turn: whatever field had the keyboard while the window opened gives it back to the
    // transport keys.
    leaveTextEntryWork_ = store.services.after(0, [this] {
        leaveTextEntryWork_.reset();
        mixNameFocused = false;
        transportKeyboardActive = true;
        if (layout.isTypingInTextField && layout.isTypingInTextField() && layout.dropTextFocus) layout.dropTextFocus();
        touch();
    });
    const int clips = clipCount(session());
    statusLocal = clips > 0 ? "Restored mix · " + std::to_string(clips) + " clip(s) · Space = play/pause · Alt+drag copy"
                            : "Audio Editor · drop audio · Space = play/pause · mix saves with project";
    if (layout.warmWaveformOverviews) layout.warmWaveformOverviews();
    if (layout.warmPreviewMedia) layout.warmPreviewMedia();
    touch();
}

// The session is copied before `closed_` is set, because session() switches to that copy from then
// on. A repeated call keeps the copy from the first.
void MiniDawEditorState::disappear() {
    if (!closed_) closedSession_ = session();
    closed_ = true;
    // The delayed commit can be dropped because the current session is committed directly below.
    sessionCommitWork_.reset();
    pendingCommit_.reset();
    leaveTextEntryWork_.reset();
    store.editing.commitMiniDawSession(session());
    store.editing.persistMiniDawSession(session(), "close");
    preview_->releaseResources();
    store.editing.releaseMiniDawWaveformPeaks();
    removeMonitor(keyMonitor);
    removeMonitor(scrollMonitor);
    if (store.shell.isShown(ShellState::Sheet::showMiniDaw)) store.shell.setShown(ShellState::Sheet::showMiniDaw, false);
    if (store.shell.isShown(ShellState::Sheet::showUndoHistory)) store.shell.setShown(ShellState::Sheet::showUndoHistory, false);
}

} // namespace qv::audioeditor

namespace qv::audioeditor {

namespace {

// FNV-1a over the values' bytes; the tokens are compared within one run only.
struct TokenHash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    // Hashes the value's raw bytes, which suits plain numbers, flags and enums. Types that hold
    // pointers or padding need an overload of their own, as strings have.
    template <class T> void add(const T& value) { bytes(&value, sizeof value); }
    void add(const std::string& text) {
        // The length goes in first, so "ab" followed by "c" does not hash like "a" followed by
        // "bc".
        add(text.size());
        bytes(text.data(), text.size());
    }
    void add(const Uuid& id) { bytes(id.bytes().data(), id.bytes().size()); }
    template <class T> void add(const std::optional<T>& value) {
        // The presence flag keeps an empty optional apart from one that holds zero.
        add(value.has_value());
        if (value) add(*value);
    }
};

} // namespace

// Equal tokens mean, hash collisions aside, that none of the values added here has changed. A
// field that is not added can change without the token showing it.
std::uint64_t MiniDawEditorState::timelineToken() const {
    TokenHash t;
    t.add(pixelsPerSecond);
    t.add(processorExpanded);
    t.add(timelineViewportW);
    t.add(timelineViewportH);
    t.add(selectedTrackId);
    t.add(selectedClipId);
    t.add(editSelection.has_value());
    if (editSelection) {
        t.add(editSelection->a);
        t.add(editSelection->b);
        // The scope's kind is added too, so a selection on channel 2 differs from one on a clip of
        // channel 2.
        t.add(editSelection->scope.index());
        if (const auto* c = std::get_if<MiniDawEditSelection::Channel>(&editSelection->scope)) t.add(c->trackIndex);
        if (const auto* c = std::get_if<MiniDawEditSelection::Clip>(&editSelection->scope)) {
            t.add(c->trackIndex);
            t.add(c->clipId);
        }
    }
    t.add(preview_->isPlaying());
    t.add(preview_->playhead());
    t.add(zoomFocusTime);
    t.add(selectedFade.has_value());
    if (selectedFade) {
        t.add(selectedFade->trackIndex);
        t.add(selectedFade->clipId);
        t.add(selectedFade->side);
    }
    t.add(ctrlVolumeTrackIndex);
    for (const auto& track : session().tracks) {
        t.add(track.id);
        for (const auto& clip : track.clips) {
            t.add(clip.id);
            t.add(clip.timelineStart);
            t.add(clip.duration);
            t.add(clip.sourceOffset);
            t.add(clip.filePath);
            t.add(clip.name);
            t.add(clip.fadeIn);
            t.add(clip.fadeOut);
            t.add(clip.fadeShape);
            t.add(clip.loop);
            t.add(clip.gain);
            t.add(clip.volumeEnvelope.has_value());
            if (clip.volumeEnvelope) {
                // The point count marks where one envelope ends and the next clip's values begin.
                t.add(clip.volumeEnvelope->size());
                for (const auto& point : *clip.volumeEnvelope) {
                    t.add(point.time);
                    t.add(point.level);
                }
            }
        }
    }
    return t.h;
}

// Session edits enter through `bottomChromeEpoch` and not by their content, so they show only when
// the delayed refresh or an undo raises it.
std::uint64_t MiniDawEditorState::bottomChromeToken() const {
    TokenHash t;
    t.add(bottomChromeEpoch);
    t.add(processorExpanded);
    t.add(isBusy);
    t.add(bounceFormat);
    t.add(selectedTrackId);
    t.add(selectedClipId);
    return t.h;
}

} // namespace qv::audioeditor
