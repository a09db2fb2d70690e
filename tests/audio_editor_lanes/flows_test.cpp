// The Audio Editor as an operator edits clips: mouse flows on the real window over a real store (dummy
// backend, manual clock), the program's key monitor and context menus, each ending in its status text
// and exactly one history entry.
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/ClipToolView.h"
#include "audio_editor/views/MiniDawTimelineArea.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "model/audio_editor/MiniDawCrossfade.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorWindow.h"
#include "support/GuiApp.h"
#include "support/Menus.h"
#include "support/MiniDawClips.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv::audioeditor {
namespace {

// One pixel is 0.01 s at this scale, so two-decimal times in the flows fall on whole pixels and
// the status texts can be compared exactly. FlowRig gives the window the same scale; if the two
// differed, at() would aim at the wrong seconds.
constexpr double kPps = 100;

/// The editor's window at 100 px/s on channels 1–3 of clips of one 20 s file: "Bed" 1–5 s, "Verse"
/// 0–10 s, and "Intro" 0–6 s overlapping "Chorus" 4.5–10.5 s.
struct FlowRig : test::GuiFirst, test::StoreRig {
    // Order matters here: the store runs first, the session is in the document before the window
    // is built over it, and the step count is read last.
    FlowRig() {
        start();
        const auto take = folder / "take.wav";
        // 960,000 samples of one constant level make 20 s at 48 kHz, longer than the furthest clip
        // length used here (10 s).
        test::writeWav(take, {std::vector<float>(std::size_t(48000 * 20), 0.2f)}, 48000, 16);
        MiniDawSession s = MiniDawSession::blank("Flows");
        // Makes indexes 0 to 3 valid before the clips go in. Channel 4 stays empty, so the move
        // and copy flows can expect exactly one clip there.
        s.ensureFourTracks();
        s.tracks[0].clips = {test::fileClip(take, "Bed", 1, 4)};
        s.tracks[1].clips = {test::fileClip(take, "Verse", 0, 10)};
        s.tracks[2].clips = {test::fileClip(take, "Intro", 0, 6), test::fileClip(take, "Chorus", 4.5, 6)};
        store->document().setMiniDawSession(s);
        window = test::showEditorWindow(*this, programWindowParts());
        state().pixelsPerSecond = kPps;
        // The scale is written straight into a field, so touch() has to announce it; the flush
        // after it lets the lanes lay out their blocks at 100 px/s before a gesture measures them.
        state().touch();
        flush();
        // Taken after the set-up has settled, so a history entry made by loading the session
        // cannot count towards the flow.
        stepsBefore = steps();
    }
    // The window goes first, while the store it works on still exists; settle() then runs what its
    // closing left queued.
    ~FlowRig() {
        window.reset();
        settle();
    }

    MiniDawEditorState& state() const { return window->state(); }
    // The second pass handles events that were posted while the first one ran.
    void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Flushes before reading, so an edit that reaches the history through queued events is
    // counted.
    int steps() {
        flush();
        return store->document().undoDepth();
    }
    // Refers into the live session: take a copy of a clip that is needed across an edit, as
    // sweep() does.
    const std::vector<MiniDawClip>& clips(int track) const { return state().session().tracks[std::size_t(track)].clips; }
    // Gives the first clip of that name in track order, or null. The pointer leads into the
    // session's vector, so look the clip up again after an edit.
    const MiniDawClip* named(int track, const std::string& name) const {
        for (const auto& c : clips(track))
            if (c.name == name) return &c;
        return nullptr;
    }
    // The distance from one lane's top to the next: the lane's height plus a 4 px gap. A drag of n
    // pitches ends n channels further down.
    double lanePitch() const { return window->timeline()->laneHeight() + 4; }
    MiniDawTrackLane* lane(int track) const { return window->timeline()->lanes()[std::size_t(track)]; }

    /// The gesture layer of clip `name` on `track`.
    ClipToolView* tool(int track, const std::string& name) {
        // Blocks follow the session through events, so they are brought up to date before the
        // lookup by id.
        flush();
        const MiniDawClip* clip = named(track, name);
        MiniDawClipBlock* block = clip ? lane(track)->block(clip->id) : nullptr;
        // Callers hand the result straight to QTest, so a missing block ends the test with its
        // name rather than with a null widget.
        if (!block) throw std::runtime_error("no block " + name);
        return block->toolView();
    }
    /// A point of the clip at timeline second `t`, in its upper (range) or lower (move) body.
    static QPoint at(ClipToolView* view, const MiniDawClip& clip, double t, bool upper) {
        // The view's x starts at the clip's own start, hence the subtraction. Rounding is needed:
        // 4.8 s on "Chorus" (from 4.5 s) computes to just under 30 px, and plain truncation would
        // press at 29, which is 4.79 s.
        return QPoint(int(std::lround((t - clip.timelineStart) * kPps)), int(view->height() * (upper ? 0.3 : 0.8)));
    }
    /// Press, two moves and release, all with `mods` held at the press and the release.
    void drag(ClipToolView* view, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {},
              const std::function<void()>& midway = {}) {
        QTest::mousePress(view, Qt::LeftButton, mods, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        flush();
        // Runs while the button is still down, after the flush has let the lanes show the ghost. A
        // failing ASSERT inside the callback leaves only the callback, so the release below still
        // happens.
        if (midway) midway();
        QTest::mouseRelease(view, Qt::LeftButton, mods, to);
        flush();
    }
    /// A range swept across the upper body of clip `name` from `a` to `b` seconds.
    void sweep(int track, const std::string& name, double a, double b) {
        ClipToolView* view = tool(track, name);
        // A copy, because the drag changes the state while the clip's start is still needed for
        // both end points.
        const MiniDawClip clip = *named(track, name);
        drag(view, at(view, clip, a, true), at(view, clip, b, true));
    }
    /// Right-clicks the clip at `p` and picks `item` from the menu that pops up.
    void pick(ClipToolView* view, QPoint p, const QString& item) {
        // The press has to return with the menu still open, so that it can be found as the active
        // popup.
        QTest::mousePress(view, Qt::RightButton, {}, p);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) throw std::runtime_error("no menu");
        QAction* action = test::menuAction(*menu, item);
        if (!action) throw std::runtime_error("no menu item " + item.toStdString());
        // No events run between close and trigger. A menu that deletes itself on closing does so
        // through the event loop and would take the action with it.
        menu->close();
        action->trigger();
        flush();
    }
    /// A key stroke where the keyboard is: the clip last pressed has the focus.
    void key(int key, Qt::KeyboardModifiers mods = {}) {
        QWidget* focus = QApplication::focusWidget();
        // With no focused widget the stroke goes to the window itself.
        QTest::keyClick(focus ? focus : window.get(), Qt::Key(key), mods);
        flush();
    }

    std::unique_ptr<MiniDawWindow> window;
    int stepsBefore = 0;
};

// One row of the table: `act` performs the gesture, `status` and `step` are the texts it must
// leave, and `check` looks at the resulting clips and selection. The loop at the end of the test
// runs them in that order.
struct Flow {
    const char* name;
    std::function<void(FlowRig&)> act;
    std::string status;
    // The history title without its "Undo " prefix, which the loop adds.
    std::string step;
    std::function<void(FlowRig&)> check;
};

TEST(AudioEditorFlows, EachEndsInItsStatusAndOneHistoryEntry) {
    const Flow flows[] = {
        {"fade prompt from a 3 s range on a 4 s clip",
         [](FlowRig& r) {
             // The range runs from x 50 to x 350 in the block, 3 s of the clip's 4 s.
             r.sweep(0, "Bed", 1.5, 4.5);
             ClipToolView* view = r.tool(0, "Bed");
             // At 3 s the click lies inside the swept range, in the lower body.
             r.pick(view, FlowRig::at(view, *r.named(0, "Bed"), 3, false), "Fade prompt…");
             QDialog* sheet = r.window->fadePromptSheet();
             ASSERT_TRUE(sheet && sheet->isVisible());
             QPushButton* apply = nullptr;
             for (auto* b : sheet->findChildren<QPushButton*>())
                 if (b->text() == "Apply") apply = b;
             ASSERT_TRUE(apply);
             QTest::mouseClick(apply, Qt::LeftButton);
             r.flush();
             // Passes both when the sheet is gone and when it is merely hidden.
             EXPECT_FALSE(r.window->fadePromptSheet() && r.window->fadePromptSheet()->isVisible());
         },
         "Shape Linear · times from selection (3.00s)", "Audio Editor · clip",
         [](FlowRig& r) {
             // Each fade stops at 0.49 of the clip's length: 0.49 × 4 s = 1.96 s, so the two
             // together (3.92 s) do not meet. The status still quotes the 3 s that were selected.
             EXPECT_NEAR(r.clips(0)[0].fadeIn, 1.96, 1e-9);
             EXPECT_NEAR(r.clips(0)[0].fadeOut, 1.96, 1e-9);
         }},
        {"a point split from the clip's menu",
         [](FlowRig& r) {
             ClipToolView* view = r.tool(1, "Verse");
             // No range was swept, so the cut falls at the click: x 400, which is 4 s.
             r.pick(view, FlowRig::at(view, *r.named(1, "Verse"), 4, true), "Slice");
         },
         "Split → 2 clips · Ctrl+E", "Audio Editor · slice",
         [](FlowRig& r) {
             ASSERT_EQ(r.clips(1).size(), 2u);
             EXPECT_NEAR(r.clips(1)[0].end(), 4, 1e-9);
             EXPECT_NEAR(r.clips(1)[1].timelineStart, 4, 1e-9);
             EXPECT_EQ(r.state().selectedClipId, r.clips(1)[0].id) << "the left piece";
             // The cut leaves a point selection, with both ends at 4 s, bound to the left piece.
             const auto& sel = r.state().editSelection;
             ASSERT_TRUE(sel);
             EXPECT_EQ(sel->scope, MiniDawEditSelection::Scope(MiniDawEditSelection::Clip{1, r.clips(1)[0].id}));
             EXPECT_NEAR(sel->a, 4, 1e-9);
             EXPECT_NEAR(sel->b, 4, 1e-9);
         }},
        {"a three-way slice by Ctrl+E",
         [](FlowRig& r) {
             // Cuts at both ends of the range: 0–10 s becomes 0–2, 2–5 and 5–10 s.
             r.sweep(1, "Verse", 2, 5);
             r.key(Qt::Key_E, Qt::ControlModifier);
         },
         "Sliced → 3 clips · Ctrl+E", "Audio Editor · slice",
         [](FlowRig& r) {
             ASSERT_EQ(r.clips(1).size(), 3u);
             const MiniDawClip& middle = r.clips(1)[1];
             EXPECT_NEAR(middle.timelineStart, 2, 1e-9);
             EXPECT_NEAR(middle.end(), 5, 1e-9);
             EXPECT_EQ(r.state().selectedClipId, middle.id) << "a second Ctrl+E or a delete acts on it";
             // The range survives the slice but now belongs to the middle piece, whose bounds it
             // matches.
             EXPECT_EQ(r.state().editSelection,
                       (MiniDawEditSelection{MiniDawEditSelection::Clip{1, middle.id}, 2, 5}));
         }},
        {"a range delete by the Delete key leaves a gap",
         [](FlowRig& r) {
             // Takes 3–6 s out of 0–10 s, which leaves 0–3 s and 6–10 s.
             r.sweep(1, "Verse", 3, 6);
             r.key(Qt::Key_Delete);
         },
         "Deleted 3.00s–6.00s on clip", "Audio Editor · delete selection",
         [](FlowRig& r) {
             ASSERT_EQ(r.clips(1).size(), 2u);
             EXPECT_NEAR(r.clips(1)[0].end(), 3, 1e-9);
             EXPECT_NEAR(r.clips(1)[1].timelineStart, 6, 1e-9);
             EXPECT_NEAR(r.clips(1)[1].end(), 10, 1e-9) << "nothing closes up";
             EXPECT_EQ(r.state().selectedClipId, r.clips(1)[0].id);
             EXPECT_FALSE(r.state().editSelection);
         }},
        {"a range crossfade by Ctrl+F",
         [](FlowRig& r) {
             // The range lies inside the overlap of the two clips (4.5–6 s) and its 1 s becomes
             // the length named in the status.
             r.sweep(2, "Chorus", 4.8, 5.8);
             r.key(Qt::Key_F, Qt::ControlModifier);
         },
         "Crossfade 1.00s · selection · “Intro” → “Chorus” · Linear", "Audio Editor · crossfade",
         [](FlowRig& r) {
             // The crossfade is read back from the clips themselves: the earlier clip is the
             // outgoing side, the later one the incoming.
             const auto links = MiniDawCrossfade::detect(r.state().session().tracks);
             ASSERT_EQ(links.size(), 1u);
             EXPECT_EQ(links[0].outClipId, r.named(2, "Intro")->id);
             EXPECT_EQ(links[0].inClipId, r.named(2, "Chorus")->id);
             EXPECT_EQ(r.state().selectedClipId, r.named(2, "Chorus")->id);
             // With a range to work from, Ctrl+F applies the fade without opening the prompt.
             EXPECT_FALSE(r.window->fadePromptSheet() && r.window->fadePromptSheet()->isVisible());
         }},
        {"a move two channels down",
         [](FlowRig& r) {
             ClipToolView* view = r.tool(1, "Verse");
             const MiniDawClip verse = *r.named(1, "Verse");
             const QPoint from = FlowRig::at(view, verse, 3, false);
             // 200 px to the right is 2 s, so the clip goes from 0 to 2.00 s; two pitches down
             // lead from index 1 to index 3, shown as channel 4.
             r.drag(view, from, from + QPoint(200, int(2 * r.lanePitch())), {}, [&] {
                 // The throttle may have held back the last step: the ghost is where the state says.
                 ASSERT_TRUE(r.state().liveClipDrag.has_value());
                 // Copied, so the loop and the position check compare against one and the same
                 // step of the drag.
                 const LiveClipDrag ghost = *r.state().liveClipDrag;
                 for (int i = 0; i < 4; ++i) EXPECT_EQ(r.lane(i)->ghost()->isVisible(), i == ghost.destTrack) << i;
                 EXPECT_EQ(r.lane(ghost.destTrack)->ghost()->x(), std::lround(ghost.timelineStart * kPps));
             });
             // Letting go takes the ghost off whichever lane showed it.
             for (int i = 0; i < 4; ++i) EXPECT_FALSE(r.lane(i)->ghost()->isVisible()) << i;
         },
         "Moved → channel 4 @ 2.00s", "Audio Editor · move clip",
         [](FlowRig& r) {
             EXPECT_TRUE(r.clips(1).empty());
             ASSERT_EQ(r.clips(3).size(), 1u);
             EXPECT_NEAR(r.clips(3)[0].timelineStart, 2, 1e-9);
         }},
        {"an Alt-copy three channels down",
         [](FlowRig& r) {
             ClipToolView* view = r.tool(0, "Bed");
             const QPoint from = FlowRig::at(view, *r.named(0, "Bed"), 2, false);
             // From 1 s by 200 px to 3.00 s, and from index 0 by three pitches to index 3.
             r.drag(view, from, from + QPoint(200, int(3 * r.lanePitch())), Qt::AltModifier,
                    [&] {
                        ASSERT_TRUE(r.state().liveClipDrag.has_value());
                        EXPECT_TRUE(r.state().liveClipDrag->isCopy);
                        EXPECT_TRUE(r.lane(r.state().liveClipDrag->destTrack)->ghost()->isVisible());
                    });
         },
         "Alt copy → channel 4 @ 3.00s · same file", "Audio Editor · duplicate",
         [](FlowRig& r) {
             ASSERT_EQ(r.clips(0).size(), 1u);
             EXPECT_NEAR(r.clips(0)[0].timelineStart, 1, 1e-9) << "the source stays";
             ASSERT_EQ(r.clips(3).size(), 1u);
             EXPECT_NEAR(r.clips(3)[0].timelineStart, 3, 1e-9);
             EXPECT_NE(r.clips(3)[0].id, r.clips(0)[0].id);
         }},
    };
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.name);
        // A new store and window for each flow, so the session, selection, status and step count
        // of one cannot reach the next. An ASSERT failing inside `act` or `check` leaves just that
        // function; the remaining rows still run.
        FlowRig r;
        flow.act(r);
        EXPECT_EQ(r.state().statusLocal, flow.status);
        EXPECT_EQ(r.steps(), r.stepsBefore + 1);
        EXPECT_EQ(r.store->document().undoMenuTitle(), "Undo " + flow.step);
        flow.check(r);
    }
}

} // namespace
} // namespace qv::audioeditor
