// The Audio Editor's lanes: what a lane and its clip blocks hand back ends in its edit (selections, a
// cross-lane move and an Alt-copy, duplicate at own end, paste at the playhead, each with its status and
// one history entry, within the timeline's day), file drops, bad lane indexes, and the lanes rendered.
#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawLaneEdits.h"
#include "audio_editor/views/MiniDawTrackLane.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"
#include "support/EventLoop.h"
#include "support/ViewImages.h"
#include "support/MiniDawClips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>

namespace qv::audioeditor {
namespace {

using qv::test::settleEvents;

// Horn spans 2–5 s and Hit 10–14 s (with a 0.8 s fade-in) on channel 2, Bed 0–4 s on channel 3;
// channels 1 and 4 are empty. The cut to `tracks` comes last, so the clips can be placed by index
// first: mix(2) loses Bed along with its channel.
MiniDawSession mix(int tracks = 4) {
    MiniDawSession s = MiniDawSession::blank("Mix");
    s.ensureFourTracks();
    s.tracks[1].clips = {qv::test::namedClip("Horn", 2, 3), qv::test::namedClip("Hit", 10, 4, 0.8)};
    s.tracks[2].clips = {qv::test::namedClip("Bed", 0, 4)};
    s.tracks.resize(std::size_t(tracks));
    return s;
}

/// Four lanes stacked as the timeline stacks them, refreshed on every change of the state.
struct LanesRig : test::AudioEditorRig {
    explicit LanesRig(MiniDawSession session = mix()) : AudioEditorRig(std::move(session)) {
        // Drops end in this recorder, so a test can read the track, time and paths that were asked
        // for. It is set before the lanes are built, since they are given `parts`.
        parts.addFiles = test::recordAddedFiles(added);
        // Each lane is 100 px high with 4 px below it, which is why 104 px of vertical drag means
        // one lane in these tests.
        host.resize(1000, 4 * 104);
        for (int i = 0; i < 4; ++i) {
            // The host is the parent and deletes the lanes; the vector just lists them by channel
            // index.
            lanes.push_back(new MiniDawTrackLane(*state, parts, i, &host));
            lanes.back()->setGeometry(0, i * 104, 1000, 100);
        }
        // The host as context ends the connection when it is destroyed, which happens before the
        // state in the base goes.
        QObject::connect(state.get(), &MiniDawEditorState::changed, &host, [this] { refresh(); });
        // Nothing has changed yet, so the first fill has to be asked for.
        refresh();
        host.show();
        QCoreApplication::processEvents();
    }
    void refresh() {
        // Links are found once over all tracks and shared by the lanes of this refresh.
        const auto links = MiniDawCrossfade::detect(state->session().tracks);
        for (auto* lane : lanes) lane->refresh(100, links);
    }
    const std::vector<MiniDawClip>& clips(int track) const { return state->session().tracks[std::size_t(track)].clips; }
    // Throws when no clip has the name. The reference leads into the session, so tests that edit
    // keep a copy, as with `horn` and `hit`.
    const MiniDawClip& named(int track, const std::string& name) const {
        for (const auto& c : clips(track))
            if (c.name == name) return c;
        throw std::runtime_error("no clip " + name);
    }
    /// The callbacks the block of `name` on `track` was given.
    ClipCallbacks callbacks(int track, const std::string& name) {
        // Lets pending refreshes reach the blocks first, so the callbacks belong to the clip as it
        // now is.
        settleEvents(2);
        MiniDawClipBlock* block = lanes[std::size_t(track)]->block(named(track, name).id);
        if (!block) throw std::runtime_error("no block " + name);
        return block->callbacks();
    }
    int steps() {
        // Waits for queued work, so the depth includes edits that arrive through the event loop.
        settleEvents(2);
        return store->document().undoDepth();
    }
    std::string lastStep() const { return store->document().undoMenuTitle(); }
    Uuid trackId(int i) const { return state->session().tracks[std::size_t(i)].id; }

    MiniDawWindowParts parts;
    std::vector<test::AddedFiles> added;
    QWidget host;
    std::vector<MiniDawTrackLane*> lanes;
};

// For tests content with the default mix; the bad-input test builds a LanesRig itself to choose
// its own session.
struct Lanes : ::testing::Test, LanesRig {};

// Delivers the event to `target` directly, without Qt looking for the child under the point. A
// press sent to a lane where a block lies therefore reaches the lane, not the block.
void mouse(QWidget* target, QEvent::Type type, double x, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(x, 40);
    // As Qt reports them: a release no longer holds its button, and a move names no changed button
    // but lists the held one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

TEST_F(Lanes, ACrossLaneMoveAndAnAltCopyAreOneStepEach) {
    const MiniDawClip horn = named(1, "Horn");
    MiniDawClipBlock* bed = lanes[2]->block(named(2, "Bed").id);
    ClipCallbacks cb = callbacks(1, "Horn");

    // Dragged 104 px down the ghost lands on the next lane, drawn there only; a repeat changes nothing.
    cb.onLiveDragPreview(5, 104, false);
    // The fields in order are name, length, new start, target lane index and whether it is a copy.
    EXPECT_EQ(state->liveClipDrag, (LiveClipDrag{"Horn", 3, 5, 2, false}));
    settleEvents(2);
    EXPECT_TRUE(lanes[2]->ghost()->isVisible());
    EXPECT_FALSE(lanes[1]->ghost()->isVisible());
    // At 48 px/s, 5 s gives x 240 and 3 s gives width 144; 3 px are left free above and below, so
    // 94 of the lane's 100 px remain.
    EXPECT_EQ(lanes[2]->ghost()->geometry(), QRect(240, 3, 144, 94));
    // Attached after the first preview has settled, so it counts just what the repeated one
    // causes.
    QSignalSpy changed(state.get(), &MiniDawEditorState::changed);
    cb.onLiveDragPreview(5, 104, false);
    settleEvents(2);
    EXPECT_EQ(changed.count(), 0);

    const int before = steps();
    // The clip is passed as it was when picked up; the new start and the vertical travel say where
    // it goes.
    cb.onFinishMove(5, 104, false, horn);
    EXPECT_FALSE(state->liveClipDrag.has_value());
    EXPECT_EQ(clips(1).size(), 1u);
    EXPECT_DOUBLE_EQ(named(2, "Horn").timelineStart, 5);
    EXPECT_EQ(clips(2).back().name, "Horn") << "sorted by start";
    EXPECT_EQ(state->statusLocal, "Moved → channel 3 @ 5.00s");
    EXPECT_EQ(state->selectedTrackId, trackId(2));
    EXPECT_EQ(state->selectedClipId, horn.id);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Undo Audio Editor · move clip");
    EXPECT_FALSE(lanes[2]->ghost()->isVisible());
    EXPECT_EQ(lanes[2]->block(named(2, "Bed").id), bed) << "blocks are kept across refreshes";
    // Blocks are listed from the bottom to the top.
    EXPECT_EQ(lanes[2]->blocks().back(), lanes[2]->block(horn.id)) << "the selected clip lies on top";
    EXPECT_EQ(lanes[1]->block(horn.id), nullptr);

    // Alt-drag from channel 2 onto channel 3: a copy there, the dragged clip stays.
    const MiniDawClip hit = named(1, "Hit");
    callbacks(1, "Hit").onFinishMove(12.5, 104, true, hit);
    EXPECT_DOUBLE_EQ(named(1, "Hit").timelineStart, 10);
    // Starts at 12.5 s, behind Bed at 0 and Horn at 5 s, so it is last in the sorted channel.
    const MiniDawClip& copy = clips(2).back();
    EXPECT_EQ(copy.name, "Hit");
    EXPECT_NE(copy.id, hit.id);
    EXPECT_DOUBLE_EQ(copy.timelineStart, 12.5);
    EXPECT_DOUBLE_EQ(copy.fadeIn, 0.8);
    EXPECT_EQ(state->statusLocal, "Alt copy → channel 3 @ 12.50s · same file");
    EXPECT_EQ(state->selectedClipId, copy.id);
    EXPECT_EQ(state->clipClipboard, hit);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(lastStep(), "Undo Audio Editor · duplicate");

    // One undo takes back the copy and one the move, leaving Bed alone on channel 3 and Horn at 2
    // s again.
    undoInEditor(*state);
    undoInEditor(*state);
    settleEvents(2);
    EXPECT_EQ(clips(2).size(), 1u);
    EXPECT_DOUBLE_EQ(named(1, "Horn").timelineStart, 2);
}

// The cases build on each other in one session: moves shift the same Horn, copies add further
// ones.
TEST_F(Lanes, NewPlacesStayWithinTheTimelineAndStatusesSayWhereTheyLanded) {
    const MiniDawClip horn = named(1, "Horn");
    struct Case {
        double start;
        bool copy;
        double landed;
        const char* status;
    };
    // A start is held between 0 and the day's 86400 s less the clip's length: for the 3 s Horn the
    // last one is 86397. The status gives the start after clamping, not the one asked for.
    for (const Case& c : {Case{-1.2, false, 0, "Moved @ 0.00s"}, Case{90000, false, 86397, "Moved @ 86397.00s"},
                          Case{-3, true, 0, "Alt copy → channel 2 @ 0.00s · same file"},
                          Case{86399, true, 86397, "Alt copy → channel 2 @ 86397.00s · same file"}}) {
        const std::size_t count = clips(1).size();
        callbacks(1, "Horn").onFinishMove(c.start, 0, c.copy, horn);
        EXPECT_EQ(state->statusLocal, c.status);
        EXPECT_EQ(clips(1).size(), count + (c.copy ? 1 : 0));
        // Found by the selection, as the copies share one name.
        const MiniDawClip* placed = nullptr;
        for (const auto& x : clips(1))
            if (state->selectedClipId == x.id) placed = &x;
        ASSERT_NE(placed, nullptr);
        EXPECT_DOUBLE_EQ(placed->timelineStart, c.landed) << c.status;
    }
    // The timeline has grown to the full day and no further.
    EXPECT_DOUBLE_EQ(*state->session().fixedLength, 86400);

    // Dropped where it was: a status, no step.
    callbacks(1, "Horn").onFinishMove(0, 20, false, named(1, "Horn"));
    const int before = steps();
    callbacks(1, "Horn").onFinishMove(0, 20, false, named(1, "Horn"));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(state->statusLocal, "Moved @ 0.00s");

    // Duplicate and paste near the day's end: clamped, and the status says where.
    state->selectedClipId.reset();
    // Hit now ends at 86399 s, so a 4 s duplicate at its end would pass the day and is moved back
    // to 86396.
    callbacks(1, "Hit").onUpdate([](MiniDawClip& x) { x.timelineStart = 86395; });
    callbacks(1, "Hit").onDuplicateAtEnd();
    EXPECT_EQ(state->statusLocal, "Duplicated “Hit” @ 86396.00s · end of track (loop once)");
    preview->setPlayhead(90000);
    // Duplicating has put Hit on the clipboard, so no copy is needed before the paste. The
    // playhead beyond the day is clamped in the same way: 86400 − 4 = 86396.
    pasteClipboardAtPlayhead(*state);
    EXPECT_EQ(state->statusLocal, "Pasted “Hit” @ 86396.00s · channel 2");
    EXPECT_EQ(lastStep(), "Undo Audio Editor · paste");
}

TEST_F(Lanes, DuplicateAtOwnEndAndPasteAtThePlayhead) {
    MiniDawSession s = state->session();
    // Tail runs from 12 to 13 s, inside Hit's 10–14 s: a later start that must not influence where
    // Hit's duplicate goes.
    s.tracks[1].clips.push_back(qv::test::namedClip("Tail", 12, 1, 0.8));
    state->setSession(s);
    // Counted after the session was replaced, so that replacement does not weigh on the result.
    const int before = steps();
    callbacks(1, "Hit").onDuplicateAtEnd();
    const MiniDawClip& dup = clips(1).back();
    // Hit's start plus its length: 10 + 4 = 14.
    EXPECT_DOUBLE_EQ(dup.timelineStart, 14) << "at its own end, over a later clip";
    EXPECT_DOUBLE_EQ(dup.fadeIn, 0.8);
    EXPECT_EQ(state->selectedClipId, dup.id);
    EXPECT_EQ(state->statusLocal, "Duplicated “Hit” @ 14.00s · end of track (loop once)");
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Undo Audio Editor · duplicate");

    // A copy of a 1 s clip with a 0.8 s fade-in gets 0.49 s; with no channel selected it goes to the first.
    callbacks(1, "Tail").onCopyClip();
    EXPECT_EQ(state->statusLocal, "Copied “Tail” · Ctrl+V paste · Ctrl+D at track end");
    state->selectedTrackId.reset();
    preview->setPlayhead(2.5);
    const int copied = steps();
    pasteClipboardAtPlayhead(*state);
    const MiniDawClip& pasted = clips(0).back();
    EXPECT_DOUBLE_EQ(pasted.timelineStart, 2.5);
    // The limit is 0.49 of the clip's length, here 0.49 × 1 s. Hit's duplicate above kept its 0.8
    // s because 4 s allow up to 1.96 s.
    EXPECT_DOUBLE_EQ(pasted.fadeIn, 0.49);
    EXPECT_EQ(state->selectedTrackId, trackId(0));
    EXPECT_EQ(state->statusLocal, "Pasted “Tail” @ 2.50s · channel 1");
    EXPECT_EQ(steps(), copied + 1);
}

// Presses go to the lanes at 48 px/s, so a product such as 7 * 48 reads as "at 7 s".
TEST_F(Lanes, EmptyLaneAreaSelectsTheChannelAndSweepsARange) {
    const Uuid chosen = named(2, "Bed").id;
    // These three start out so that a wrong click shows: the clip selected on another channel has
    // to stay, while both keyboard flags have to flip.
    state->selectedClipId = chosen;
    state->transportKeyboardActive = false;
    state->mixNameFocused = true;
    // The second click at the same place must leave the same result, not toggle the selection off.
    for (int click = 0; click < 2; ++click) {
        // 7 s is free ground between Horn, which ends at 5 s, and Hit, which starts at 10 s.
        mouse(lanes[1], QEvent::MouseButtonPress, 7 * 48);
        mouse(lanes[1], QEvent::MouseButtonRelease, 7 * 48);
        settleEvents(2);
        EXPECT_EQ(state->selectedTrackId, trackId(1));
        EXPECT_EQ(state->selectedClipId, chosen);
        EXPECT_TRUE(state->transportKeyboardActive);
        EXPECT_FALSE(state->mixNameFocused);
        // A click without a sweep is a range whose two ends are equal; the channel is a zero-based
        // index.
        EXPECT_EQ(state->editSelection, (MiniDawEditSelection{MiniDawEditSelection::Channel{1}, 7, 7}));
    }
    // A point: the thin marker at 7 s on that lane only.
    const QImage marked = lanes[1]->grab().toImage(), other = lanes[3]->grab().toImage();
    const QPoint at(int(7 * 48 * marked.devicePixelRatio()), int(50 * marked.devicePixelRatio()));
    EXPECT_NE(marked.pixelColor(at), other.pixelColor(at));
    EXPECT_EQ(marked.pixelColor(at + QPoint(3, 0)), other.pixelColor(at + QPoint(3, 0)));
    // A sweep to the left, ordered; it drops a selected fade.
    state->selectedFade = SelectedFade{2, chosen, MiniDawFadeSide::fadeIn};
    // Pressed at 9 s and released at 7.5 s; the state keeps the smaller end first.
    mouse(lanes[1], QEvent::MouseButtonPress, 9 * 48);
    mouse(lanes[1], QEvent::MouseMove, 8 * 48);
    mouse(lanes[1], QEvent::MouseMove, 7.5 * 48);
    mouse(lanes[1], QEvent::MouseButtonRelease, 7.5 * 48);
    EXPECT_EQ(state->editSelection, (MiniDawEditSelection{MiniDawEditSelection::Channel{1}, 7.5, 9}));
    EXPECT_FALSE(state->selectedFade.has_value());
    // The same ends again (within 1.5 px) leave an all-tracks selection as it is.
    state->editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 7.5, 9};
    // Each end is off by 1.4 px (about 0.03 s) and they come in reverse order. Had it counted as a
    // new range, the scope would have become channel index 3.
    selectLaneRange(*state, 3, 9 + 1.4 / 48, 7.5 - 1.4 / 48);
    EXPECT_TRUE(std::holds_alternative<MiniDawEditSelection::AllTracks>(state->editSelection->scope));
    // Another button, or a press on a block, sweeps nothing.
    state->editSelection.reset();
    mouse(lanes[3], QEvent::MouseButtonPress, 100, Qt::RightButton);
    // 3 s is inside Horn, and the event goes to the lane itself, so the lane has to recognise that
    // a block lies there.
    mouse(lanes[1], QEvent::MouseButtonPress, 3 * 48);
    EXPECT_FALSE(state->editSelection.has_value());
}

TEST_F(Lanes, ClipCallbacksEndInTheirEdits) {
    // Kept through the whole test: the callbacks have to go on working on the clip's current
    // values after earlier edits.
    ClipCallbacks horn = callbacks(1, "Horn");
    const Uuid hornId = named(1, "Horn").id;
    state->editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 1, 2};
    state->selectedFade = SelectedFade{2, named(2, "Bed").id, MiniDawFadeSide::fadeIn};
    horn.onSelect();
    EXPECT_EQ(state->selectedTrackId, trackId(1));
    EXPECT_EQ(state->selectedClipId, hornId);
    EXPECT_FALSE(state->selectedFade.has_value());
    EXPECT_TRUE(state->editSelection.has_value()) << "a click keeps the time selection";

    horn.onEditSelection(4.5, 3);
    // The ends were given from right to left and are stored in order, bound to this clip on this
    // lane.
    EXPECT_EQ(state->editSelection, (MiniDawEditSelection{MiniDawEditSelection::Clip{1, hornId}, 3, 4.5}));
    // A selected fade and a time range exclude each other: choosing the fade drops the range, as
    // sweeping a lane drops a fade.
    horn.onSelectFade(MiniDawFadeSide::fadeOut);
    EXPECT_FALSE(state->editSelection.has_value());
    EXPECT_EQ(state->selectedFade, (SelectedFade{1, hornId, MiniDawFadeSide::fadeOut}));
    EXPECT_EQ(state->statusLocal, "Fade out selected · Delete removes · drag edge to resize");

    // Ctrl hover: a lane clears only its own.
    horn.onCtrlHover(true);
    // Channel 3 reports that the hover ended while channel 2 still holds it; clearing regardless
    // of the owner would hide the curve on the wrong lane.
    callbacks(2, "Bed").onCtrlHover(false);
    EXPECT_EQ(state->ctrlVolumeTrackIndex, 1);
    settleEvents(2);
    EXPECT_TRUE(lanes[1]->block(hornId)->inputs().showVolumeAutomation);
    EXPECT_FALSE(lanes[2]->blocks().front()->inputs().showVolumeAutomation);
    horn.onCtrlHover(false);
    EXPECT_FALSE(state->ctrlVolumeTrackIndex.has_value());

    // A trim to 50 s grows the canvas to 110 s and the automatic Out with it; it never moves back.
    horn.onUpdate([](MiniDawClip& c) { c.duration = 48; });
    EXPECT_DOUBLE_EQ(*state->session().fixedLength, 110);
    EXPECT_DOUBLE_EQ(state->session().exportOut, 50.05);
    // The clip now ends at 32 s, yet Out stays at 50.05. The canvas is measured from Out this
    // time: 50.05 + 60 = 110.05.
    horn.onUpdate([](MiniDawClip& c) { c.duration = 30; });
    EXPECT_DOUBLE_EQ(state->session().exportOut, 50.05);
    EXPECT_DOUBLE_EQ(*state->session().fixedLength, 110.05) << "60 s past the Out mark";

    // Loop on a file of unknown length keeps the length (no infinite duration).
    horn.onToggleLoop();
    EXPECT_TRUE(named(1, "Horn").loop);
    EXPECT_DOUBLE_EQ(named(1, "Horn").duration, 30);

    horn.onFadePrompt();
    EXPECT_TRUE(state->showFadePrompt);
    const int before = steps();
    horn.onRemove();
    // Hit is what remains on the channel.
    EXPECT_EQ(clips(1).size(), 1u) << "no question asked";
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Undo Audio Editor · delete clip");
}

// Checks whether a block is handed a selection at all, not the bounds it gets.
TEST(LaneSelection, ABlockGetsTheSelectionThatConcernsIt) {
    MiniDawClip a = qv::test::namedClip("A", 2, 3), b = qv::test::namedClip("B", 5, 2);
    using S = MiniDawEditSelection;
    struct Case {
        S selection;
        int lane;
        const MiniDawClip* clip;
        bool shown;
    };
    // A is 2–5 s and B 5–7 s. A clip's range also shows on a neighbour of the same lane that it
    // reaches: 3–5 touches B, while the 0.01 s from 4.99 to 5 does not count. Ends match with a
    // small tolerance: 0.00005 s past B's end still shows, 0.001 s does not. An all-tracks range
    // ignores the lane number.
    for (const Case& c : {Case{S{S::Clip{1, a.id}, 3, 4}, 1, &a, true}, Case{S{S::Clip{1, a.id}, 3, 5}, 1, &b, true},
                          Case{S{S::Clip{1, a.id}, 4.99, 5}, 1, &b, false}, Case{S{S::Clip{1, a.id}, 3, 5}, 2, &b, false},
                          Case{S{S::Channel{1}, 7.00005, 8}, 1, &b, true}, Case{S{S::Channel{1}, 7.001, 8}, 1, &b, false},
                          Case{S{S::Channel{2}, 3, 4}, 1, &a, false}, Case{S{S::AllTracks{}, 0, 1.99995}, 3, &a, true},
                          Case{S{S::AllTracks{}, 0, 1.99}, 3, &a, false}}) {
        EXPECT_EQ(selectionOnClip(c.selection, *c.clip, c.lane).has_value(), c.shown)
            << c.clip->name << " on lane " << c.lane << " " << c.selection.a << "…" << c.selection.b;
    }
    EXPECT_FALSE(selectionOnClip(std::nullopt, a, 1).has_value());
}

TEST_F(Lanes, DropsTakeLocalFilesOnlyAndLandAtTheDropPoint) {
    // The files exist but hold a single letter, no audio: taking a drop depends on the names.
    const auto file = [&](const std::string& name) {
        const auto path = rig.folder / name;
        std::ofstream(path) << "x";
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    };
    const QUrl a = file("a.wav"), b = file("b.wav"), c = file("c.mp3");
    const QUrl web("https://example.com/a.wav");
    // Well named but not created on disk.
    const QUrl missing = QUrl::fromLocalFile(QString::fromStdString((rig.folder / "gone.wav").string()));
    struct Case {
        QList<QUrl> urls;
        // The scale at the time of the drop and the drop's x in the lane; `at` below is the second
        // they should give.
        double pps, x;
        bool taken;
        double at;
        std::size_t files;
    };
    // The second is x over the scale: 250 / 100 = 2.5 and 250 / 0.5 = 500. Scales under 0.05 px/s
    // count as 0.05, so both 0.01 and 0 give 250 / 0.05 = 5000 and nothing is divided by zero. The
    // result stops at the day's 86400 s. In a mixed drop the web address is left out and the other
    // two go on.
    for (const Case& k : {Case{{a}, 100, 250, true, 2.5, 1}, Case{{a}, 0.5, 250, true, 500, 1},
                          Case{{a}, 0.01, 250, true, 5000, 1}, Case{{a}, 0, 250, true, 5000, 1},
                          Case{{a}, 1, 1e9, true, 86400, 1}, Case{{a, b, c}, 48, 0, true, 0, 3},
                          // A drag is judged by its names: whether a file is there is asked off the main
                          // thread once it is dropped.
                          Case{{web, a, missing}, 48, 96, true, 2, 2}, Case{{web}, 48, 96, false, 0, 0},
                          Case{{missing}, 48, 96, true, 2, 1}, Case{{}, 48, 96, false, 0, 0}}) {
        added.clear();
        state->selectedTrackId.reset();
        // Written without touch(), so the lane has to read the scale when the drop arrives rather
        // than at its last refresh.
        state->pixelsPerSecond = k.pps;
        // The events hold only a pointer to this, so it has to outlive both of them.
        QMimeData mime;
        mime.setUrls(k.urls);
        // The x is capped for this event only; the drop below carries the full value, and the time
        // is taken from there.
        QDragEnterEvent enter(QPoint(int(std::min(k.x, 1e6)), 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lanes[3], &enter);
        EXPECT_EQ(enter.isAccepted(), k.taken) << k.pps << " " << k.urls.size();
        QDropEvent drop(QPointF(k.x, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lanes[3], &drop);
        EXPECT_EQ(drop.isAccepted(), k.taken);
        ASSERT_EQ(added.size(), k.taken ? 1u : 0u) << "one call for all the files";
        if (!k.taken) {
            EXPECT_FALSE(state->selectedTrackId.has_value()) << "a refused drop changes nothing";
            continue;
        }
        EXPECT_EQ(added[0].track, 3);
        EXPECT_DOUBLE_EQ(added[0].at, k.at) << k.pps << " px/s at " << k.x;
        EXPECT_EQ(added[0].paths.size(), k.files);
        EXPECT_EQ(state->selectedTrackId, trackId(3));
    }
}

TEST(LaneBadInput, FewerThanFourTracksAndAnIndexOutsideThem) {
    // The rig still stacks four lanes, so the lower two stand for channels the session does not
    // have.
    LanesRig e(mix(2));
    EXPECT_TRUE(e.lanes[2]->blocks().empty());
    EXPECT_TRUE(e.lanes[3]->blocks().empty());
    // A full copy, so one comparison at the end covers every clip and setting.
    const MiniDawSession before = e.state->session();
    const int steps = e.steps();
    mouse(e.lanes[3], QEvent::MouseButtonPress, 100);
    mouse(e.lanes[3], QEvent::MouseButtonRelease, 300);
    const MiniDawClip horn = e.named(1, "Horn");
    // Two channels exist, so 3 and 7 lie past the end and -1 before the start. The clip itself is
    // real and sits on channel 2: a callback that found it by id alone, ignoring its lane, would
    // change the session and fail the comparison below.
    for (int lane : {3, -1, 7}) {
        ClipCallbacks cb = clipBlock(*e.state, horn, lane, 100, false).callbacks;
        cb.onSelect();
        cb.onCtrlHover(false);
        cb.onUpdate([](MiniDawClip& c) { c.duration = 1; });
        cb.onRemove();
        cb.onFadePrompt();
        cb.onSelectFade(MiniDawFadeSide::fadeIn);
        cb.onRemoveFade(MiniDawFadeSide::fadeIn);
        cb.onEditSelection(1, 2);
        cb.onSliceSelection();
        cb.onLiveDragPreview(3, 0, false);
        cb.onFinishMove(3, 0, false, horn);
        cb.onFinishMove(3, 0, true, horn);
        cb.onCopyClip();
        cb.onDuplicateAtEnd();
        cb.onLinkedCrossfadeResize(1, MiniDawClipEdit::CrossfadeEdge::end);
        cb.onToggleLoop();
    }
    // Dragged onto a lane that has no channel: nothing moves and nothing is copied.
    ClipCallbacks cb = e.callbacks(1, "Horn");
    // 300 px is almost three lanes below channel 2, past the last channel of this mix.
    cb.onFinishMove(3, 300, false, horn);
    cb.onFinishMove(3, 300, true, horn);
    EXPECT_EQ(e.state->session(), before);
    EXPECT_FALSE(e.state->selectedTrackId.has_value());
    EXPECT_FALSE(e.state->editSelection.has_value());
    EXPECT_FALSE(e.state->liveClipDrag.has_value());
    EXPECT_FALSE(e.state->showFadePrompt);
    EXPECT_EQ(e.steps(), steps);
}

// At 60 px/s the 1000 px wide host shows a little over 16 s; colours are compared at points chosen
// by time.
TEST_F(Lanes, RendersClipsAGhostAndASelection) {
    MiniDawSession s = state->session();
    s.exportIn = 1;
    s.exportOut = 10;
    // Marks the Out at 10 s as the operator's own rather than the automatic one that follows the
    // clips.
    s.exportOutUserSet = true;
    state->setSession(s);
    state->pixelsPerSecond = 60;
    state->selectedClipId = named(1, "Hit").id;
    state->editSelection = MiniDawEditSelection{MiniDawEditSelection::Channel{2}, 5, 8.5};
    // A copy of 3 s from 6 s on the lowest lane, so its ghost covers x 360 to 540 there.
    state->liveClipDrag = LiveClipDrag{"Horn", 3, 6, 3, true};
    // The fields above were assigned directly; this makes the lanes refresh with them.
    state->touch();
    settleEvents(2);
    const QImage image = test::savePng(host, "audio_editor_lanes");
    const double dpr = image.devicePixelRatio();
    // Takes a lane and logical pixels within it, adds the lane's offset and scales to the image's
    // own pixels.
    const auto at = [&](int lane, double x, double y) {
        return image.pixelColor(QPoint(int(x * dpr), int((lane * 104 + y) * dpr)));
    };
    // x 910 is past 15 s, beyond the clips, the Out mark (x 600) and the channel range, so the
    // bare ground shows.
    EXPECT_EQ(at(0, 910, 50), QColor(16, 21, 30)) << "the even lanes' ground";
    EXPECT_EQ(at(1, 910, 50), QColor(14, 19, 27)) << "the odd lanes' ground";
    // In at 1 s lies at x 60: one sample is 5 px inside the range, the other 5 px before it.
    EXPECT_NE(at(0, 65, 50), at(0, 55, 50)) << "the export range from In";
    // x 425 is about 7.1 s, inside the selected 5–8.5 s and clear of Bed. Lanes 0 and 2 share a
    // ground colour, so the tint makes the difference.
    EXPECT_NE(at(2, 7 * 60 + 5, 50), at(0, 7 * 60 + 5, 50)) << "the channel range tints its lane only";
    // Sampled at y 98 because the ghost on lane 3 covers this x but ends 3 px above the lane's
    // bottom edge.
    EXPECT_EQ(at(1, 7 * 60 + 5, 98), at(3, 7 * 60 + 5, 98));
    EXPECT_TRUE(lanes[3]->ghost()->isVisible());
    EXPECT_EQ(lanes[1]->blocks().back(), lanes[1]->block(state->selectedClipId.value()));

    // An all-tracks range tints every lane; a move's ghost has a plain outline and no badge.
    state->liveClipDrag = LiveClipDrag{"Bed", 3.5, 11, 0, false};
    state->editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 12, 15};
    state->touch();
    settleEvents(2);
    const QImage all = test::savePng(host, "audio_editor_lanes_all_tracks");
    for (int lane = 0; lane < 4; ++lane) {
        // 13.5 s is inside the new 12–15 s range but outside the former channel range and export
        // range. At y 98 the point is also below the ghost on lane 0, so the change against the
        // first image is the tint.
        const QPoint p(int(13.5 * 60 * dpr), int((lane * 104 + 98) * dpr));
        EXPECT_NE(all.pixelColor(p), image.pixelColor(p)) << lane;
    }
    EXPECT_TRUE(lanes[0]->ghost()->isVisible());
    EXPECT_FALSE(lanes[3]->ghost()->isVisible());
}

} // namespace
} // namespace qv::audioeditor
