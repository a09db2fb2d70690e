// The ruler: clicks set a focus and the playhead (seeking while playing), drags select an all-tracks
// range, the flags and the menu move the marks, and its picture.
#include "ZoomKit.h"

#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawRulerActions.h"
#include "audio_editor/views/MiniDawProcessorHeaderLabel.h"
#include "audio_editor/views/MiniDawRulerView.h"
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "shell/icons/ShellIcons.h"
#include "support/ViewImages.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace qv::zoomtest {
namespace {

using audioeditor::MiniDawChannelRulerHeader;
using audioeditor::MiniDawProcessorHeaderLabel;
using audioeditor::MiniDawRulerView;

// The ruler is a member of the derived rig, so it is built after the state it refers to and
// destroyed before the base destructor resets that state. Keep this order if you move it.
struct RulerRig : EditorRig {
    MiniDawRulerView ruler{*state};

    RulerRig() {
        // At 48 px/s a width of 960 covers 0 to 20 s, so the times a test clicks have to stay
        // below 20 unless it changes the zoom.
        ruler.resize(960, MiniDawRulerView::kHeight);
        ruler.show();
        QApplication::processEvents();
    }
    // At the default 48 px/s one second is 48 px.
    static QPoint at(double seconds) { return QPoint(int(std::lround(seconds * 48)), 14); }
    void click(double seconds) { QTest::mouseClick(&ruler, Qt::LeftButton, Qt::NoModifier, at(seconds)); }
    // A move event has no button of its own, hence NoButton, while the held-buttons argument says
    // the left one is still down. That is what makes it a drag and not a hover.
    void moveHeld(QPoint to) {
        QMouseEvent e(QEvent::MouseMove, QPointF(to), ruler.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&ruler, &e);
    }
    // Presses at the first point, moves through the others and releases at the last one. The path
    // needs at least one point, since the first is read without a check.
    void drag(std::initializer_list<QPoint> path) {
        auto it = path.begin();
        QTest::mousePress(&ruler, Qt::LeftButton, Qt::NoModifier, *it);
        QPoint last = *it;
        // The assignment inside the call keeps the latest point, so the release lands where the
        // last move went.
        for (++it; it != path.end(); ++it) moveHeld(last = *it);
        QTest::mouseRelease(&ruler, Qt::LeftButton, Qt::NoModifier, last);
    }
    const MiniDawEditSelection& selection() const { return *state->editSelection; }
};

bool isAllTracks(const MiniDawEditSelection& s) { return std::holds_alternative<MiniDawEditSelection::AllTracks>(s.scope); }

TEST(RulerClick, SetsAZeroLengthFocusAndParksThePlayhead) {
    RulerRig r;
    // Leftovers from earlier work: a clip selection, a drag flag and a drag origin. The click has
    // to replace or clear all three.
    r.state->editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{0, Uuid::random()}, 1, 3};
    r.state->rulerDidDragRange = true;
    r.state->rulerDragOrigin = 2;
    for (int pass = 0; pass < 2; ++pass) { // clicking twice is the same
        r.click(12);
        ASSERT_TRUE(r.state->editSelection);
        EXPECT_TRUE(isAllTracks(r.selection()));
        // Exact comparison works because 12 s maps to pixel 576, and 576 / 48 is 12 again.
        EXPECT_EQ(r.selection().a, 12);
        EXPECT_EQ(r.selection().b, 12);
        EXPECT_EQ(r.preview->head, 12);
        EXPECT_EQ(r.state->zoomFocusTime, 12);
        EXPECT_FALSE(r.state->rulerDragOrigin);
        EXPECT_FALSE(r.state->rulerDidDragRange);
        EXPECT_EQ(r.state->statusLocal, "Timeline · 0:12.00 · Space = play · drag = selection");
    }
    // Parking the playhead shows up in the preview's head, while a seek is recorded separately in
    // seeks. This list staying empty tells the two apart.
    EXPECT_TRUE(r.preview->seeks.empty());
}

TEST(RulerClick, SeeksWhilePlayingWhenThePreferenceSaysSo) {
    struct Case {
        bool seekPref;
        bool playing;
        bool seeks;
        const char* status;
    };
    // Preference and playback have to be on together for a seek; with either one off, the click
    // parks the playhead and shows the ordinary timeline status.
    const Case cases[] = {
        {true, true, true, "Seek · 0:12.00 · playing"},
        {false, true, false, "Timeline · 0:12.00 · Space = play · drag = selection"},
        {true, false, false, "Timeline · 0:12.00 · Space = play · drag = selection"},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so the recorded seeks start from none and the count belongs to
        // this click.
        RulerRig r;
        r.rig.settings->setBool(UIPrefs::Key::audioEditorRulerSeekWhilePlaying, c.seekPref);
        r.preview->playing = c.playing;
        r.click(12);
        EXPECT_EQ(r.preview->seeks.size(), c.seeks ? 2u : 0u) << c.status; // press and release both report
        if (c.seeks) {
            EXPECT_EQ(r.preview->seeks.back(), 12);
        }
        EXPECT_EQ(r.state->statusLocal, c.status);
    }
}

TEST(RulerClick, EndsTypingInATextField) {
    RulerRig r;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    // A widget reports keyboard focus only while its window is active, so the test waits here
    // before it relies on hasFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    // Both flags start opposite to what the click must leave, so a click that did not touch them
    // would fail the checks.
    r.state->mixNameFocused = true;
    r.state->transportKeyboardActive = false;
    r.click(3);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(r.state->mixNameFocused);
    EXPECT_TRUE(r.state->transportKeyboardActive);
}

TEST(RulerDrag, SelectsAnAllTracksRangeInEitherDirection) {
    RulerRig r;
    for (int pass = 0; pass < 2; ++pass) {
        // The drag runs right to left, from pixel 480 to 192. The range still comes out ordered as
        // 4 to 10, the playhead goes to the earlier edge and the zoom focus to the middle, (4 +
        // 10) / 2 = 7. The second pass repeats it over an existing selection.
        r.drag({RulerRig::at(10), RulerRig::at(8), RulerRig::at(4)});
        EXPECT_TRUE(isAllTracks(r.selection()));
        EXPECT_EQ(r.selection().a, 4);
        EXPECT_EQ(r.selection().b, 10);
        EXPECT_EQ(r.preview->head, 4);
        EXPECT_EQ(r.state->zoomFocusTime, 7);
        EXPECT_EQ(r.state->statusLocal, "Timeline select 4.00s–10.00s · I/O separate · I / O keys or right-click");
    }
}

TEST(RulerDrag, ShowsTheRangeWhileDraggingAndIgnoresSubPixelMoves) {
    RulerRig r;
    QTest::mousePress(&r.ruler, Qt::LeftButton, Qt::NoModifier, RulerRig::at(2));
    r.moveHeld(RulerRig::at(2) + QPoint(2, 0)); // under 3 px: still a click
    // The press has already set a zero-length focus at 2 s, so an ignored move leaves the end at
    // 2.
    EXPECT_EQ(r.selection().b, 2);
    r.moveHeld(RulerRig::at(6));
    EXPECT_EQ(r.selection().a, 2);
    EXPECT_EQ(r.selection().b, 6);
    EXPECT_EQ(r.preview->head, 2) << "the playhead stays while dragging";
    audioeditor::provisionalTimelineSelect(*r.state, 2, 6.02); // 1 px at 48 px/s
    EXPECT_EQ(r.selection().b, 6);
    // 0.05 s past the shown end is 2.4 px at 48 px/s, enough to update the range, while the 0.02 s
    // step before it was 0.96 px and was dropped.
    audioeditor::provisionalTimelineSelect(*r.state, 2, 6.05);
    EXPECT_EQ(r.selection().b, 6.05);
    // The release commits the pointer's own position, so the end goes back from 6.05 to 6.
    QTest::mouseRelease(&r.ruler, Qt::LeftButton, Qt::NoModifier, RulerRig::at(6));
    EXPECT_EQ(r.selection().b, 6);
}

TEST(RulerDrag, OutAndBackCommitsAOneMillisecondRange) {
    RulerRig r;
    // Going 10 px out passes the 3 px threshold, so this stays a drag even though it ends where it
    // began. The empty range is then widened to 5.001 s, which the status, with two decimals,
    // still prints as 5.00.
    r.drag({RulerRig::at(5), RulerRig::at(5) + QPoint(10, 0), RulerRig::at(5)});
    EXPECT_EQ(r.selection().a, 5);
    EXPECT_NEAR(r.selection().b, 5.001, 1e-12);
    EXPECT_EQ(r.state->statusLocal, "Timeline select 5.00s–5.00s · I/O separate · I / O keys or right-click");
}

TEST(RulerDrag, NearTheEndGrowsTheCanvas) {
    struct Case {
        std::optional<double> fixedLength;
        double a, b;
        std::optional<double> expected;
    };
    // An end at 79 lies past 80 - 2 = 78, so the length becomes 79 + 60 = 139; 77 does not reach
    // that mark. In the last case 86399 + 60 would be 86459, which is held at 86400.
    const Case cases[] = {
        {std::nullopt, 50, 79, 139},          // within 2 s of the 80 s timeline (Out at 20 s + a minute)
        {std::nullopt, 50, 77, std::nullopt}, // not near the end
        {86400, 86000, 86399, 86400},         // never beyond a day
    };
    for (const auto& c : cases) {
        EditorRig r;
        MiniDawSession s = r.state->session();
        s.fixedLength = c.fixedLength;
        r.state->setSession(s);
        audioeditor::commitTimelineSelection(*r.state, c.a, c.b);
        QApplication::processEvents();
        // An empty expected value means the length must stay as the case set it, so the comparison
        // falls back to the starting value.
        EXPECT_EQ(r.state->session().fixedLength, c.expected.has_value() ? c.expected : c.fixedLength) << c.b;
        // The committed end is kept as given, whether or not the canvas grew.
        EXPECT_EQ(r.state->editSelection->b, c.b);
    }
}

TEST(RulerDrag, GrowingTheCanvasKeepsTheScrollPosition) {
    EditorRig r;
    Timeline t(*r.state);
    t.area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.area));
    // The content is 80 × 48 = 3840 px wide at this point and the view about 1000, so 2000 is
    // within the scroll range and is not cut back.
    t.area.horizontalScrollBar()->setValue(2000);
    audioeditor::commitTimelineSelection(*r.state, 50, 79);
    QApplication::processEvents();
    // A second round of events lets work queued during the first one run before the position is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(r.state->session().fixedLength, 139);
    EXPECT_EQ(t.content->width(), 139 * 48);
    EXPECT_EQ(t.x(), 2000);
}

TEST(RulerFlags, DraggingTheInFlagIsOneUndoStep) {
    RulerRig r;
    r.withClip(1, 4);
    MiniDawSession s = r.state->session();
    s.exportIn = 2;
    r.state->setSession(s);
    r.tick(5); // the clip's own commit settles
    // Depth and status are read after the setup has settled, so the later checks measure the drag
    // alone.
    const int depth = r.store->document().undoDepth();
    const std::string status = r.state->statusLocal;
    // The press lands 4 px right of the mark, and the moves and the release carry the same 4 px.
    // The mark follows the pointer's travel, so it ends at exactly 3 s and not 4 px beyond.
    QTest::mousePress(&r.ruler, Qt::LeftButton, Qt::NoModifier, RulerRig::at(2) + QPoint(4, 0));
    for (int step = 0; step < 20; ++step) { // back and forth for two seconds
        r.moveHeld(RulerRig::at(step % 2 ? 3 : 4) + QPoint(4, 0));
        r.tick(0.1);
    }
    QTest::mouseRelease(&r.ruler, Qt::LeftButton, Qt::NoModifier, RulerRig::at(3) + QPoint(4, 0));
    EXPECT_EQ(r.state->session().exportIn, 3);
    // The drag covers 20 moves and two seconds of store clock, with settling in between, yet it
    // must add a single undo entry.
    EXPECT_EQ(r.store->document().undoDepth(), depth + 1);
    EXPECT_EQ(r.state->statusLocal, status) << "a flag drag says nothing";
    EXPECT_FALSE(r.state->editSelection) << "a flag drag selects nothing";
    EXPECT_EQ(r.preview->head, 0);
}

TEST(RulerFlags, ADraggedFlagStaysUnderThePointerAtEveryZoom) {
    RulerRig r;
    MiniDawSession s = r.state->session();
    // The longest canvas leaves room for the drag at the smallest zoom, where pixel 620 already
    // stands for 12400 s.
    s.fixedLength = MiniDawSession::maxCanvasSeconds;
    r.state->setSession(s);
    for (const double zoom : {0.05, 0.3, 1.0, 48.0, 400.0}) {
        r.state->pixelsPerSecond = zoom;
        // Dividing by the zoom puts the flag at the same pixel each time: 6000 s at 0.05 px/s,
        // 0.75 s at 400 px/s.
        audioeditor::setMarkIn(*r.state, 300 / zoom); // the In flag 300 px in
        r.settle();
        r.drag({QPoint(300, 14), QPoint(420, 14), QPoint(620, 14)});
        // Within the pixel the mouse event carries.
        EXPECT_NEAR(r.state->session().exportIn * zoom, 620, 1) << zoom << " px/s";
        if (zoom == 0.05) test::savePng(r.ruler, "ruler-flag-dragged-0.05pps");
    }
}

TEST(RulerFlags, DraggingTheOutFlagMakesItTheOperators) {
    RulerRig r;
    MiniDawSession s = r.state->session();
    s.exportOut = 8;
    r.state->setSession(s);
    // Giving the session an Out time does not mark it as set by the user; the drag below has to do
    // that.
    ASSERT_FALSE(r.state->session().exportOutUserSet);
    r.drag({RulerRig::at(8), RulerRig::at(9), RulerRig::at(12)});
    EXPECT_EQ(r.state->session().exportOut, 12);
    EXPECT_TRUE(r.state->session().exportOutUserSet);
    EXPECT_EQ(r.state->session().exportIn, 0);
}

TEST(RulerMenu, SetsTheMarksAndLeavesTheSelection) {
    RulerRig r;
    audioeditor::commitTimelineSelection(*r.state, 2, 6);
    // The playhead sits at 9, away from the 7.5 s the menu is built for, so each result shows
    // which of the two times an item used.
    r.preview->head = 9;
    // The menu is built without a parent, so the test owns it and the pointer deletes it.
    std::unique_ptr<QMenu> menu(r.ruler.buildMenu(7.5, nullptr));
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Add In Marker Here", "Add Out Marker Here", "-", "Set In at Playhead",
                                  "Set Out at Playhead"}));
    // Indexes count the separator at 2, so the two playhead items are 3 and 4.
    const auto trigger = [&](int i) { menu->actions().at(i)->trigger(); };
    trigger(0);
    EXPECT_EQ(r.state->session().exportIn, 7.5);
    EXPECT_EQ(r.state->statusLocal, "In marker → 0:07.50");
    trigger(4);
    EXPECT_EQ(r.state->session().exportOut, 9);
    EXPECT_TRUE(r.state->session().exportOutUserSet);
    EXPECT_EQ(r.state->statusLocal, "Out marker → 0:09.00");
    trigger(1);
    EXPECT_EQ(r.state->session().exportOut, 7.5);
    // The playhead moves after the menu was built, and the item must use 1, not 9: it reads the
    // position when triggered.
    r.preview->head = 1;
    trigger(3);
    EXPECT_EQ(r.state->session().exportIn, 1);
    EXPECT_EQ(r.selection().a, 2);
    EXPECT_EQ(r.selection().b, 6);

    // Times outside a day are limited.
    audioeditor::setMarkIn(*r.state, -3);
    EXPECT_EQ(r.state->session().exportIn, 0);
    audioeditor::setMarkOut(*r.state, 90000);
    EXPECT_EQ(r.state->session().exportOut, 86400);
    // An Out mark beyond the canvas lengthens the canvas to hold it, up to the same limit as the
    // mark.
    EXPECT_EQ(r.state->session().fixedLength, 86400);
}

TEST(RulerHelp, NamesTheGesturesAndTheFlags) {
    RulerRig r;
    MiniDawSession s = r.state->session();
    s.exportIn = 2;
    s.exportOut = 8;
    r.state->setSession(s);
    EXPECT_EQ(r.ruler.helpTextAt(5 * 48).toStdString(),
              "Timeline ruler · Click = playhead (seeks while playing) · drag = selection · I / O · right-click "
              "In/Out · Alt+scroll zoom");
    // Pixel 86 is 10 px left of the In mark and pixel 394 is 10 px right of the Out mark, so each
    // flag answers on the outer side of its mark too.
    EXPECT_EQ(r.ruler.helpTextAt(2 * 48 - 10).toStdString(), "Drag I · or playhead + I key");
    EXPECT_EQ(r.ruler.helpTextAt(8 * 48 + 10).toStdString(), "Drag O · or playhead + O key");
}

TEST(RulerPicture, ShowsBandSelectionFocusAndFlags) {
    RulerRig r;
    r.withClip(1, 9);
    MiniDawSession s = r.state->session();
    s.exportIn = 2;
    r.state->setSession(s);
    audioeditor::commitTimelineSelection(*r.state, 4, 7);
    r.state->zoomFocusTime = 5.5;
    QApplication::processEvents();
    const QImage image = test::savePng(r.ruler, "ruler");
    // Converts at 48 px/s, so colours have to be sampled before the zoom changes below.
    const auto at = [&](double seconds, int y) { return image.pixelColor(int(seconds * 48), y); };
    EXPECT_EQ(at(0.6, 26), QColor(10, 14, 22)) << "background before the band";
    // At 3 s there is the export band, which starts at 2, but not yet the selection, which starts
    // at 4. The background's green is 14, so anything above it comes from the band.
    EXPECT_GT(at(3, 26).green(), 14) << "the export band is green";
    // 6 s lies inside the 4 to 7 selection and half a second clear of the focus line at 5.5. The
    // background's blue is 22, well under the limit of 40.
    EXPECT_GT(at(6, 26).blue(), 40) << "the selection is blue";
    EXPECT_EQ(image.height(), MiniDawRulerView::kHeight);
    r.state->pixelsPerSecond = 400;
    // repaint draws at once, without waiting for the event loop.
    r.ruler.repaint();
    test::savePng(r.ruler, "ruler-400pps");

    QWidget strip;
    auto* column = new QVBoxLayout(&strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new MiniDawChannelRulerHeader;
    header->setFixedSize(196, 28);
    auto* bar = new MiniDawProcessorHeaderLabel(*r.state);
    column->addWidget(header);
    column->addWidget(bar);
    strip.setStyleSheet("background: #1a2030");
    strip.resize(420, 28 + bar->sizeHint().height());
    strip.show();
    r.state->selectedTrackId = r.state->session().tracks[1].id;
    QApplication::processEvents();
    test::savePng(strip, "processor-header");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    r.state->processorExpanded = false;
    QApplication::processEvents();
    test::savePng(strip, "processor-header-closed");
}

TEST(ProcessorHeaderLabel, NamesTheSelectedChannelAndLetsClicksThrough) {
    EditorRig r;
    QPushButton button;
    auto* column = new QVBoxLayout(&button);
    auto* label = new MiniDawProcessorHeaderLabel(*r.state);
    column->addWidget(label);
    int presses = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++presses; });
    button.resize(400, label->sizeHint().height() + 8);
    button.show();
    EXPECT_TRUE(label->channelName().isEmpty());
    r.state->selectedTrackId = r.state->session().tracks[2].id;
    // No events run between the change and this read, so the name has to be current immediately.
    EXPECT_EQ(label->channelName(), QString::fromStdString(r.state->session().tracks[2].name));
    // A random id matches no track, and the label must then go empty and not keep the previous
    // channel's name.
    r.state->selectedTrackId = Uuid::random();
    EXPECT_TRUE(label->channelName().isEmpty()) << "a channel the session does not hold";
    const QPoint inside = label->mapTo(&button, label->rect().center());
    // childAt finds no child although the label covers this point, which means the label does not
    // take mouse events. The clicks below are sent to the button itself, so this check is the one
    // that covers the label.
    EXPECT_EQ(button.childAt(inside), nullptr) << "a click on the row reaches the bar";
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(presses, 2);
}

} // namespace
} // namespace qv::zoomtest
