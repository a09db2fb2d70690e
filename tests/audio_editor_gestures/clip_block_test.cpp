// A clip block as an operator uses it: mouse flows on its gesture layer with recorded callbacks (trim,
// fade corner, move and Alt-copy, range drag), its context menu, the loop toggle, and pictures of blocks
// with fades, a volume line, a selection and a crossfade.
#include "GestureKit.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawLaneEdits.h"
#include "audio_editor/views/ClipToolView.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/MiniDawClipBlock.h"
#include "audio_editor/views/MiniDawWaveThumb.h"
#include "model/audio_editor/MiniDawCrossfade.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"
#include "support/EventLoop.h"
#include "support/Menus.h"
#include "support/TestFiles.h"
#include "support/ViewImages.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::audioeditor {
namespace {

using gesturetest::kInf;
using gesturetest::Recorder;
using gesturetest::threeSecondClip;
using test::menuAction;
using test::menuTexts;

// Runs a real clip block on a plain widget and feeds it mouse events made by hand. The events go
// to the block's tool view, its coordinator turns them into callbacks, and the tests read the
// recorder or the live values. The recorder is declared before the lane and so is destroyed after
// it, which keeps the callbacks' target alive while the lane deletes its block.
class ClipBlockTest : public ::testing::Test, public test::AudioEditorRig {
protected:
    // The clip starts 1 s into its file, so 5 s leaves room for a clip of 4 s at most. The value
    // is read when a callback runs, so a test may change it at any time.
    double fileLength = 5;
    Recorder rec;
    QWidget lane;
    // Owned by the lane as its child. A test may delete it early, which also takes it off the
    // lane.
    MiniDawClipBlock* block = nullptr;

    // At 100 px/s and a lane of 66 px, the 3 s clip becomes a block of 300 × 60 px; the
    // coordinates in the tests rest on this size.
    ClipBlockInputs inputs(const MiniDawClip& clip) {
        ClipBlockInputs in;
        in.clip = clip;
        in.pixelsPerSecond = 100;
        in.laneHeight = 66;
        return in;
    }
    /// The recorded callbacks, with the loop toggle applied through onUpdate for a file of `fileLength`.
    ClipCallbacks callbacks() {
        ClipCallbacks cb = rec.callbacks();
        // Keeps a copy of the recorder's onUpdate, so a loop toggle is recorded as "update" and
        // changes the stored clip. The recorder's own "toggleLoop" note is replaced and does not
        // appear.
        cb.onToggleLoop = [this, update = cb.onUpdate] {
            update([this](MiniDawClip& clip) { toggleLoop(clip, fileLength); });
        };
        return cb;
    }
    /// A block at (20, 30) of a lane stand-in, so window and clip coordinates differ; its files are
    /// `fileLength` long.
    void show(const ClipBlockInputs& in) {
        lane.resize(400, 120);
        block = new MiniDawClipBlock(*state, &lane);
        // Set before any gesture runs, so that trims are limited by fileLength and not by the
        // clip's path, which need not exist.
        block->toolView()->coordinator().environment().measureDuration = [this](const std::string&) {
            return fileLength;
        };
        block->setInputs(in, callbacks());
        block->move(20, 30);
        block->show();
        lane.show();
    }
    // Sends one event straight to the tool view, with p in clip coordinates. Nothing looks up the
    // widget under the pointer, so a drag can go on outside the block, and the event has been
    // handled when the call returns.
    void mouse(QEvent::Type type, QPointF p, Qt::KeyboardModifiers mods = {}, bool buttonHeld = true) {
        ClipToolView* tool = block->toolView();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // Follows Qt's rule for the held buttons: a press and a drag carry the left button, a
        // release no longer does. A move without it is a hover.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || !buttonHeld ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, tool->mapTo(tool->window(), p), tool->mapToGlobal(p), button, held, mods);
        QApplication::sendEvent(tool, &event);
    }
    void press(QPointF p, Qt::KeyboardModifiers m = {}) { mouse(QEvent::MouseButtonPress, p, m); }
    void moveTo(QPointF p, Qt::KeyboardModifiers m = {}) { mouse(QEvent::MouseMove, p, m); }
    void release(QPointF p, Qt::KeyboardModifiers m = {}) { mouse(QEvent::MouseButtonRelease, p, m); }
    void hover(QPointF p) { mouse(QEvent::MouseMove, p, {}, false); }
    Qt::CursorShape shape() const { return block->toolView()->cursor().shape(); }
};

TEST_F(ClipBlockTest, SizeAndStacking) {
    ClipBlockInputs in = inputs(threeSecondClip());
    in.clip.duration = 0.1;
    in.laneHeight = 30;
    // 0.1 s would be 10 px wide; the block stops at 40. The low lane of 30 px likewise gets the
    // least height, 32.
    EXPECT_EQ(MiniDawClipBlock::blockWidth(in), 40);
    EXPECT_EQ(MiniDawClipBlock::blockHeight(in), 32);
    ClipBlockInputs later = inputs(threeSecondClip());
    later.clip.timelineStart = 12;
    // Of two unselected clips the later start lies on top, 12 s over 10 s. Selecting the earlier
    // one then lifts it above the later.
    EXPECT_GT(MiniDawClipBlock::stackOrder(later), MiniDawClipBlock::stackOrder(in));
    in.selected = true;
    EXPECT_GT(MiniDawClipBlock::stackOrder(in), MiniDawClipBlock::stackOrder(later));
    EXPECT_EQ(MiniDawClipBlock::thumbLayoutWidth(2000), 2000);
    // These widths fit rounding to the nearest 200 px with halves going up: 299 is 1.495 steps and
    // gives 200, 300 is 1.5 steps and gives 400.
    EXPECT_EQ(MiniDawClipBlock::thumbLayoutWidth(299), 200);
    EXPECT_EQ(MiniDawClipBlock::thumbLayoutWidth(300), 400);
    // A block not yet shown already measures its gestures on the clip's size.
    MiniDawClipBlock hidden(*state);
    hidden.setInputs(inputs(threeSecondClip()), rec.callbacks());
    // No show() has run here, so the tool view must have taken its size from the inputs alone.
    EXPECT_EQ(hidden.toolView()->size(), QSize(300, 60));
}

TEST_F(ClipBlockTest, TrimTheRightEdgeToTheFilesEnd) {
    show(inputs(threeSecondClip()));
    ASSERT_EQ(block->size(), QSize(300, 60));
    // Hovering shows each zone's cursor; a drawn fade cursor on the corner.
    for (const auto& [p, want] : std::vector<std::pair<QPointF, Qt::CursorShape>>{{{296, 40}, Qt::SizeHorCursor},
                                                                                  {{150, 10}, Qt::IBeamCursor},
                                                                                  {{150, 50}, Qt::OpenHandCursor},
                                                                                  {{5, 5}, Qt::BitmapCursor},
                                                                                  {{18, 18}, Qt::ArrowCursor}}) {
        // The points cover the right edge, the upper body, the lower body and the fade corner;
        // (18, 18) lies just off the corner and gets the plain arrow.
        hover(p);
        EXPECT_EQ(shape(), want) << p.x() << "," << p.y();
    }
    press({296, 40});
    moveTo({346, 40});
    // 50 px to the right is half a second, so 3 s becomes 3.5 s before the button is released.
    EXPECT_NEAR(rec.stored.duration, 3.5, 1e-9) << "a live trim reaches the clip at once";
    // 300 px from the press would ask for 6 s. The file has only 5 − 1 = 4 s after the clip's
    // source offset, and the trim stops there.
    moveTo({596, 40});
    release({596, 40});
    EXPECT_NEAR(rec.stored.duration, 4, 1e-9) << "a 5 s file from 1 s";
    EXPECT_EQ(shape(), Qt::SizeHorCursor) << "after the gesture, the cursor of the zone under the pointer";
    // Pressing an edge selects the clip before the first change to it arrives.
    EXPECT_EQ(rec.calls.front(), "select");
}

TEST_F(ClipBlockTest, FadeCornerShowsTheFadeLiveAndCommitsOnRelease) {
    MiniDawClip clip = threeSecondClip();
    clip.fadeShape = MiniDawFadeShape::equalPower;
    show(inputs(clip));
    press({4, 4});
    moveTo({64, 4});
    // A reference to the coordinator's own live values, not a copy, so the same name shows them
    // cleared after the release.
    const ClipToolLive& live = block->toolView()->coordinator().live();
    // 60 px of travel gives 0.6 s. The −1 makes the check fail plainly when no live fade is set,
    // without reading an empty optional.
    EXPECT_NEAR(live.fadeIn.value_or(-1), 0.6, 1e-9);
    // Unlike a trim, a fade drag leaves the clip alone until the button goes up.
    EXPECT_EQ(rec.updates, 0);
    // The picture is of the lane, so the samples below add the block's place (20, 30) to their
    // clip coordinates. They compare x = 10 with x = 150 at the same height.
    const QImage shown = test::savePng(lane, "clip-live-fade-in").convertToFormat(QImage::Format_ARGB32);
    // Darker under the live curve near its start than in the middle of the clip.
    EXPECT_LT(qGray(shown.pixel(20 + 10, 30 + 55)), qGray(shown.pixel(20 + 150, 30 + 55)));
    release({64, 4});
    EXPECT_FALSE(live.fadeIn);
    EXPECT_NEAR(rec.stored.fadeIn, 0.6, 1e-9);
    // Dragging the corner also selects that fade, once for the whole gesture.
    EXPECT_EQ(rec.selectedFades, std::vector<MiniDawFadeSide>{MiniDawFadeSide::fadeIn});
}

TEST_F(ClipBlockTest, MoveAndAltCopy) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "Alt" : "plain");
        // Assigned in place, so the recorder keeps its address and callbacks already handed out
        // still point to it.
        rec = Recorder{};
        // Deleting null does nothing in the first round; in the second it takes the old block off
        // the lane before show() adds another.
        delete block;
        show(inputs(threeSecondClip()));
        const Qt::KeyboardModifiers mods = copy ? Qt::AltModifier : Qt::NoModifier;
        press({150, 50}, mods);
        // 100 px to the right moves the start from 10 to 11 s, and 120 − 50 gives the 70 px of
        // vertical travel. The vertical part is handed on in pixels, for the callback to turn into
        // a track.
        moveTo({250, 120}, mods);
        release({250, 120}, mods);
        // One move event gives one preview, and the release gives one finish. Neither changes the
        // clip itself, which is why the update count below stays 0.
        ASSERT_EQ(rec.previews.size(), 1u) << ::testing::PrintToString(rec.calls);
        EXPECT_NEAR(rec.previews[0].start, 11, 1e-9);
        EXPECT_EQ(rec.previews[0].dy, 70);
        EXPECT_EQ(rec.previews[0].copy, copy);
        ASSERT_EQ(rec.finishes.size(), 1u);
        EXPECT_NEAR(rec.finishes[0].start, 11, 1e-9);
        EXPECT_EQ(rec.finishes[0].dy, 70);
        EXPECT_EQ(rec.finishes[0].copy, copy);
        EXPECT_EQ(rec.finishes[0].before, block->inputs().clip) << "the clip as it was when the drag began";
        EXPECT_EQ(rec.updates, 0);
    }
}

TEST_F(ClipBlockTest, RangeDragReportsTheSelection) {
    show(inputs(threeSecondClip()));
    // x = 100 is 11 s on the timeline and x = 200 is 12 s: the clip's start of 10 s plus x / 100.
    press({100, 10});
    moveTo({200, 10});
    const ClipToolLive& live = block->toolView()->coordinator().live();
    EXPECT_NEAR(live.selectA.value_or(-1), 11, 1e-9);
    EXPECT_NEAR(live.selectB.value_or(-1), 12, 1e-9);
    test::savePng(lane, "clip-live-range");
    release({200, 10});
    // Two reports for the whole drag: first the bare point at 11 s, then the range from 11 to 12
    // s.
    ASSERT_EQ(rec.selections.size(), 2u);
    EXPECT_NEAR(rec.selections[0].first, 11, 1e-9);
    EXPECT_NEAR(rec.selections[0].second, 11, 1e-9);
    EXPECT_NEAR(rec.selections[1].first, 11, 1e-9);
    EXPECT_NEAR(rec.selections[1].second, 12, 1e-9);
    EXPECT_FALSE(live.selectA);
    // Twice: the second gesture starts clean.
    press({250, 10});
    // A press and release without a move leaves a point: both ends are 12.5 s.
    release({250, 10});
    EXPECT_NEAR(rec.selections.back().first, 12.5, 1e-9);
    EXPECT_NEAR(rec.selections.back().second, 12.5, 1e-9);
}

TEST_F(ClipBlockTest, FadeGesturesOnTheEditorRecordOneStepEach) {
    // Works on a copy of the session and sets it back whole; the clip keeps its id, by which the
    // edits below find it.
    MiniDawSession session = state->session();
    session.tracks[0].clips = {threeSecondClip()};
    state->setSession(session);
    const Uuid id = session.tracks[0].clips[0].id;
    ClipCallbacks wired = rec.callbacks();
    // Changes and fade removals go to the real editor state here, so the undo history can be
    // counted; the other callbacks still record. The lambdas hold locals by reference and may run
    // only within this test.
    wired.onUpdate = [&](const std::function<void(MiniDawClip&)>& change) { updateClip(*state, 0, id, change); };
    wired.onRemoveFade = [&](MiniDawFadeSide side) { removeFade(*state, 0, id, side); };
    // Reads the clip from the session at each call, so it shows the latest edit and not an earlier
    // copy.
    const auto stored = [&] { return state->session().tracks[0].clips[0]; };
    const auto steps = [&] {
        QCoreApplication::processEvents(); // the deferred registrations
        return store->document().undoDepth();
    };
    lane.resize(400, 120);
    // Built here and not through show(), which would wire the recorder's callbacks in place of
    // these.
    block = new MiniDawClipBlock(*state, &lane);
    block->setInputs(inputs(stored()), wired);
    block->move(20, 30);
    lane.show();
    // Counted after the pending events have run, so a step left over from setting the session is
    // not taken for part of the first gesture.
    const int before = steps();

    press({4, 4});
    moveTo({64, 4});
    release({64, 4});
    EXPECT_NEAR(stored().fadeIn, 0.6, 1e-9);
    // Press, move and release together make one step, since only the release writes the fade.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(store->document().undoMenuTitle(), "Undo Audio Editor · clip");

    // Dragged back to almost nothing: the fade goes, as one more step.
    block->setInputs(inputs(stored()), wired);
    rig.advance(1);  // past the store's coalescing of one clip's edits
    // The fade of 0.6 s ends at x = 60, so 62 is close enough to take hold of its line. Going to x
    // = 1 is 61 px back, more than the whole fade.
    press({62, 30}); // on the fade's end line
    moveTo({1, 30});
    release({1, 30});
    // Exactly 0, not merely a very short fade.
    EXPECT_EQ(stored().fadeIn, 0);
    EXPECT_EQ(steps(), before + 2);
}

TEST_F(ClipBlockTest, ContextMenu) {
    show(inputs(threeSecondClip()));
    // A right-click in the upper body puts the edit point there first.
    auto menu = block->toolView()->buildMenu({250, 10});
    // x = 250 is 12.5 s, and both ends of the new selection lie there.
    ASSERT_EQ(rec.selections.size(), 1u);
    EXPECT_NEAR(rec.selections[0].first, 12.5, 1e-9);
    // The full list in order, with "—" for a separator. This clip has no fades, so no items to
    // remove one are shown.
    const QStringList plain{"Slice",
                                     "Delete Selection",
                                     "—",
                                     "Loop to extend",
                                     "Fade prompt…",
                                     "Copy Clip",
                                     "Duplicate at End",
                                     "Clear drawn envelope",
                                     "—",
                                     "Remove Clip"};
    EXPECT_EQ(menuTexts(*menu), plain);
    EXPECT_EQ(menuAction(*menu, "Slice")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    // In the lower body the selection stays; on the fade-out corner of a clip without one, nothing.
    block->toolView()->buildMenu({150, 50});
    block->toolView()->buildMenu({295, 5});
    // Neither of the two menus just built called anything, so the list still holds only the edit
    // point from the first.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"editSelection"}));

    // Each item reaches its callback, twice over.
    for (const auto& [text, call] :
         std::vector<std::pair<QString, std::string>>{{"Slice", "slice"},
                                                      {"Delete Selection", "deleteSelection"},
                                                      {"Fade prompt…", "fadePrompt"},
                                                      {"Copy Clip", "copy"},
                                                      {"Duplicate at End", "duplicate"},
                                                      {"Remove Clip", "remove"}}) {
        for (int i = 0; i < 2; ++i) {
            // Emptied before each trigger, so the list must hold exactly the one call. A menu item
            // that reached two callbacks would fail.
            rec.calls.clear();
            menuAction(*menu, text)->trigger();
            EXPECT_EQ(rec.calls, std::vector<std::string>{call}) << text.toStdString();
        }
    }

    // Loop: a 3 s clip of a 5 s file becomes 10 s; off again it keeps 10 s.
    menuAction(*menu, "Loop to extend")->trigger();
    EXPECT_TRUE(rec.stored.loop);
    // 10 s is twice the 5 s file. Switching the loop off below does not bring back the old 3 s.
    EXPECT_NEAR(rec.stored.duration, 10, 1e-9);
    toggleLoop(rec.stored, 5);
    EXPECT_FALSE(rec.stored.loop);
    EXPECT_NEAR(rec.stored.duration, 10, 1e-9);

    // A clip with fades and a drawn envelope: remove items first, and the envelope clear takes the fades.
    MiniDawClip faded = threeSecondClip();
    faded.fadeIn = 0.5;
    faded.fadeOut = 0.4;
    faded.loop = true;
    faded.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 0.5}, {Uuid::random(), 3, 0.5}};
    // Set together with the inputs: the menu is built from the block's inputs, while the callbacks
    // change the recorder's clip, so both have to start as the same clip.
    rec.stored = faded;
    block->setInputs(inputs(faded), callbacks());
    auto full = block->toolView()->buildMenu({295, 5});
    // (295, 5) is the fade-out corner. This time the clip has a fade there, so the right-click
    // selects it.
    EXPECT_EQ(rec.selectedFades.back(), MiniDawFadeSide::fadeOut);
    const auto texts = menuTexts(*full);
    EXPECT_EQ(std::vector<QString>(texts.begin(), texts.begin() + 3),
              (std::vector<QString>{"Remove Fade In", "Remove Fade Out", "—"}));
    EXPECT_TRUE(menuAction(*full, "Loop · On ✓"));
    menuAction(*full, "Remove Fade Out")->trigger();
    // The removal is only recorded, so the stored clip still has both fades. That is what lets the
    // envelope item below show that it clears them.
    EXPECT_EQ(rec.removedFades.back(), MiniDawFadeSide::fadeOut);
    menuAction(*full, "Clear drawn envelope")->trigger();
    EXPECT_FALSE(rec.stored.volumeEnvelope);
    EXPECT_EQ(rec.stored.fadeIn, 0);
    EXPECT_EQ(rec.stored.fadeOut, 0);

    // An item chosen after its view went does nothing.
    delete block;
    // The block has already gone from the lane; null keeps the pointer from being used again.
    block = nullptr;
    rec.calls.clear();
    // The menu belongs to the test and outlives the block. Its last item must notice that the view
    // is gone before it calls anything.
    full->actions().back()->trigger();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(ClipBlockTest, LoopOnAFileOfUnknownLengthKeepsTheDuration) {
    fileLength = kInf;
    // With no finite length to extend by, the loop goes on but the clip keeps its 3 s; twice
    // infinity would have made an endless clip.
    toggleLoop(rec.stored, kInf);
    EXPECT_TRUE(rec.stored.loop);
    EXPECT_EQ(rec.stored.duration, 3);
    // Back to an unlooped clip, so the same case can run once more through the menu item and the
    // fixture's callback.
    rec.stored = threeSecondClip();
    show(inputs(threeSecondClip()));
    auto menu = block->toolView()->buildMenu({150, 50});
    menuAction(*menu, "Loop to extend")->trigger();
    EXPECT_TRUE(rec.stored.loop);
    EXPECT_EQ(rec.stored.duration, 3);
    EXPECT_TRUE(std::isfinite(rec.stored.duration));
    // Not a number, zero and a negative length are no use for extending either and must leave the
    // duration as it was.
    for (double bad : {std::nan(""), 0.0, -2.0}) {
        MiniDawClip c = threeSecondClip();
        toggleLoop(c, bad);
        EXPECT_EQ(c.duration, 3) << bad;
    }
}

TEST_F(ClipBlockTest, CrossfadeGainMaskAndMark) {
    // A fade-in of 1 s, no fade-out and a clip of 4 s, drawn over 400 px, so each strip covers
    // 0.01 s.
    const CrossfadeGainMask mask{1, 0, 4, MiniDawFadeShape::linear};
    const auto strips = mask.stripOpacities(400, 60);
    ASSERT_EQ(strips.size(), 400u);
    // The first strip's gain would be about 0.005; it is held at 0.04.
    EXPECT_NEAR(strips.front(), 0.04, 1e-9) << "never fully transparent";
    // Strip 50 is measured at its middle: 50.5 × 4 / 400 = 0.505 s, about halfway up the fade of 1
    // s.
    EXPECT_NEAR(strips[50], (50.5 * 4 / 400) / 1, 0.02);
    EXPECT_EQ(strips.back(), 1);
    // A narrow clip still gets at least 32 strips, while a width of 1 px gets none.
    EXPECT_EQ(mask.stripOpacities(20, 60).size(), 32u);
    EXPECT_TRUE(mask.stripOpacities(1, 60).empty());

    CrossfadeXOverlay mark;
    mark.regionStart = 10;
    mark.regionEnd = 12;
    mark.outFadeStartAbs = 10;
    mark.outFadeEndAbs = 12;
    mark.inFadeStartAbs = 10;
    mark.inFadeEndAbs = 12;
    mark.shape = MiniDawFadeShape::equalPower;
    // At 11 s both fades are halfway, and each gain is sin(π/4), about 0.707. The squares add up
    // to 1, which keeps the power level.
    EXPECT_NEAR(mark.outgoingGain(11), std::sin(M_PI / 4), 1e-9);
    EXPECT_NEAR(mark.incomingGain(11), std::sin(M_PI / 4), 1e-9);
    // Outside the region there is no fade: the outgoing clip is at full gain before it, the
    // incoming one after it.
    EXPECT_EQ(mark.outgoingGain(9), 1);
    EXPECT_EQ(mark.incomingGain(13), 1);
}

/// A swelling tone, so the pictures show a waveform.
std::filesystem::path swell(const std::filesystem::path& path, double seconds) {
    const int rate = 22050;
    std::vector<float> tone(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double t = double(i) / rate;
        // The level rises from 0.15 at the ends to 0.9 in the middle, so the samples stay inside
        // ±1 and are not cut off when written as 16 bits.
        tone[i] = float((0.15 + 0.75 * std::sin(M_PI * t / seconds)) * std::sin(2 * M_PI * 110 * t));
    }
    test::writeWav(path, {tone}, rate, 16);
    return path;
}

TEST_F(ClipBlockTest, RenderedBlocks) {
    // 6 s of sound, more than the 4 s that the longest clip below takes from the start of the
    // file.
    const std::string file = swell(rig.folder / "swell.wav", 6).string();
    QWidget view;
    view.resize(760, 230);
    view.setAutoFillBackground(true);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, editorTone::lanesBg);
    view.setPalette(pal);
    // Puts a block where the editor would: the start time times the block's own scale, so 0.2 s at
    // 90 px/s is x = 18. The view owns the blocks and deletes them.
    const auto place = [&](const ClipBlockInputs& in, double y) {
        auto* b = new MiniDawClipBlock(*state, &view);
        b->setInputs(in, rec.callbacks());
        b->move(int(std::lround(in.clip.timelineStart * in.pixelsPerSecond)), int(y));
        return b;
    };

    // Row 1: fades (the fade-out selected), a drawn volume line and a time range.
    MiniDawClip a = threeSecondClip();
    a.filePath = file;
    a.name = "Intro swell";
    a.timelineStart = 0.2;
    a.sourceOffset = 0;
    a.duration = 4;
    a.fadeIn = 0.8;
    a.fadeOut = 1.2;
    a.fadeShape = MiniDawFadeShape::sCurve;
    a.volumeEnvelope = std::vector<EnvelopePoint>{
        {Uuid::random(), 0, 1}, {Uuid::random(), 1.6, 0.6}, {Uuid::random(), 2.6, 1.3}, {Uuid::random(), 4, 1}};
    ClipBlockInputs ina = inputs(a);
    // At 90 px/s both clips of the row fit the 760 px view: this one runs from 18 to 378 px, the
    // loop after it from 441 to 711.
    ina.pixelsPerSecond = 90;
    ina.laneHeight = 76;
    ina.selected = true;
    ina.selectedFadeSide = MiniDawFadeSide::fadeOut;
    ina.editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 1.2, 2.1};
    MiniDawClipBlock* first = place(ina, 6);

    // A loop with a point selection beside it.
    MiniDawClip c = a;
    // A copied clip keeps its source's id, so each copy gets its own; clips are looked up by id.
    c.id = Uuid::random();
    c.name = "Bed loop";
    c.timelineStart = 4.9;
    c.duration = 3;
    c.fadeIn = c.fadeOut = 0;
    c.loop = true;
    c.volumeEnvelope.reset();
    ClipBlockInputs inc = inputs(c);
    inc.pixelsPerSecond = 90;
    inc.laneHeight = 76;
    inc.showVolumeAutomation = true;
    // 5 ms is less than half a pixel at this scale, so the range has no width to draw and must
    // show as a point.
    inc.editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 6, 6.005};
    place(inc, 6);

    // Row 2: two clips crossfading over 1.5 s.
    MiniDawTrack track;
    MiniDawClip out = a, in = a;
    out.id = Uuid::random();
    out.name = "Verse";
    out.timelineStart = 0.5;
    out.duration = 4;
    out.fadeIn = 0;
    // The fade-out equals the overlap: this clip ends at 4.5 s, the next starts at 3 s, and its
    // fade-in is also 1.5 s.
    out.fadeOut = 1.5;
    out.volumeEnvelope.reset();
    in.id = Uuid::random();
    in.name = "Chorus";
    in.timelineStart = 3;
    in.duration = 4;
    in.fadeIn = 1.5;
    in.fadeOut = 0;
    in.volumeEnvelope.reset();
    in.fadeShape = out.fadeShape = MiniDawFadeShape::equalPower;
    track.clips = {out, in};
    const auto links = MiniDawCrossfade::detect({track});
    ASSERT_EQ(links.size(), 1u);
    ClipBlockInputs inOut = inputs(out), inIn = inputs(in);
    for (ClipBlockInputs* x : {&inOut, &inIn}) {
        x->pixelsPerSecond = 90;
        x->laneHeight = 76;
        // Each block has to know its side of the crossfade before it gets its inputs, so the role
        // is looked up here by clip id, ahead of place().
        x->crossfade = MiniDawCrossfade::role(links, x->clip.id, 0);
        ASSERT_TRUE(x->crossfade);
    }
    inIn.selectedFadeSide = MiniDawFadeSide::fadeIn;
    MiniDawClipBlock* outBlock = place(inOut, 116);
    place(inIn, 116);

    view.show();
    // The waveforms are not ready at once, so the picture waits until one block in each row has
    // its peaks, for 15 s at most.
    ASSERT_TRUE(
        test::settleUntil([&] { return first->waveThumb()->paintPeaks() && outBlock->waveThumb()->paintPeaks(); },
                          std::chrono::seconds(15)));
    // One more turn of the event loop, so that repaints asked for when the peaks arrived are done
    // before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = test::savePng(view, "clip-blocks").convertToFormat(QImage::Format_ARGB32);
    // The selected block's outline is the now-playing green.
    const QColor edge = image.pixelColor(int(0.2 * 90) + 1, 6 + 35);
    // The sample lies at x = 19, one pixel inside the block's left edge at 18, halfway down its
    // side. Green must lead red by more than 60, which leaves room for smoothing at the edge.
    EXPECT_GT(edge.green(), edge.red() + 60);
}

} // namespace
} // namespace qv::audioeditor
