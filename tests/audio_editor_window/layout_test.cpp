// The timeline's numbers, the rows as the window lays them out at two sizes, the processor strip taking
// its height from the rows, the refresh gates of the timeline and the bottom chrome, drops on a lane and
// on a header cell, the playhead line, and the window rendered with four channels of clips.
#include <QMimeData>
#include <QScrollArea>

#include "EditorWindowKit.h"
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/MiniDawInspectorStrip.h"
#include "audio_editor/views/MiniDawTimelineArea.h"
#include "shell/widgets/ProfessionalFader.h"
#include "support/ViewImages.h"

namespace qv::aewindowtest {
namespace {

// Pure arithmetic on the layout functions, with no window involved. The other tests in this suite
// compare real widgets with the same constants (197, 40, 48), so a changed constant has to be
// changed in both places.
TEST(EditorLayoutNumbers, TimelineRowsColumnsAndFaders) {
    struct Area {
        double w, h, viewport, lane, content;
    };
    // The viewport is the width less 197, at least 120, so 1000 gives 803 and 250 gives 120 rather
    // than 53. A lane is a quarter of the height less 40, at least 48: (600 - 40) / 4 = 140, while
    // 220 would give 45 and is raised to 48. Content height reverses this as 4 * lane + 40, so at
    // the floor it is 232 and outgrows the 220 available.
    for (const Area& a : {Area{1000, 600, 803, 140, 600}, Area{1000, 300, 803, 65, 300},
                          Area{250, 220, 120, 48, 232}}) {
        EXPECT_DOUBLE_EQ(layout::viewportWidth(a.w), a.viewport) << a.w;
        EXPECT_DOUBLE_EQ(layout::laneHeight(a.h), a.lane) << a.h;
        EXPECT_DOUBLE_EQ(layout::contentHeight(layout::laneHeight(a.h)), a.content) << a.h;
    }
    // The lane is as wide as its seconds times pixels per second, but never narrower than the
    // viewport: 20 * 48 = 960 wins over 800, while 20 * 10 = 200 loses to it.
    EXPECT_DOUBLE_EQ(layout::laneWidth(800, 20, 48), 960);
    EXPECT_DOUBLE_EQ(layout::laneWidth(800, 20, 10), 800);
    struct Row {
        double h, fader;
        bool compact;
    };
    // The fader takes 72 % of the row with a floor of 40, so a 48 row gets 40 and not 34.56. The
    // rows of 100 and 104 bracket the switch from compact to full.
    for (const Row& r : {Row{100, 72, true}, Row{200, 144, false}, Row{48, 40, true}, Row{104, 104 * 0.72, false}}) {
        EXPECT_DOUBLE_EQ(layout::faderHeight(r.h), r.fader) << r.h;
        EXPECT_EQ(layout::compactRow(r.h), r.compact) << r.h;
    }
    EXPECT_DOUBLE_EQ(layout::dropTime(480, 48), 10);
    EXPECT_DOUBLE_EQ(layout::dropTime(5, 0.5), 10); // below 1 px/s too: x / pps
    EXPECT_DOUBLE_EQ(layout::dropTime(-20, 48), 0);
    const std::vector<double> heights{90, 91, 92, 93};
    const double forced = 120;
    // A forced height wins over the stored one, and an index past the end of the list falls back
    // to 100 instead of reading out of range.
    EXPECT_DOUBLE_EQ(layout::rowHeight(heights, 2, nullptr), 92);
    EXPECT_DOUBLE_EQ(layout::rowHeight(heights, 7, nullptr), 100);
    EXPECT_DOUBLE_EQ(layout::rowHeight(heights, 2, &forced), 120);
}

// One session is changed step by step, so each expectation depends on the assignments above it and
// the order matters.
TEST(EditorLayoutNumbers, EffectiveMarksFollowTheContentUnlessTheOperatorSetOut) {
    MiniDawSession s = MiniDawSession::blank("m");
    s.exportOut = 0.5;
    EXPECT_DOUBLE_EQ(s.effectiveExportOut(), 1); // never below one second without content
    s.tracks[0].clips.push_back(MiniDawClip{});
    s.tracks[0].clips[0].timelineStart = 3;
    s.tracks[0].clips[0].duration = 4;
    // The clip ends at 3 + 4 = 7 and the mark lands 0.05 s after it. The stored exportOut of 0.5
    // is ignored while exportOutUserSet is false.
    EXPECT_DOUBLE_EQ(s.effectiveExportOut(), 7.05);
    // Once the operator has set the out mark, the stored value counts even below one second and
    // before the clip's end. An in mark of 2 lies past that out of 0.5, so clampedIn pulls it back
    // to 0.5.
    s.exportOutUserSet = true;
    s.exportIn = 2;
    EXPECT_DOUBLE_EQ(s.effectiveExportOut(), 0.5);
    EXPECT_DOUBLE_EQ(layout::clampedIn(s), 0.5);
    // A negative out mark set by the operator is held at zero.
    s.exportOut = -3;
    EXPECT_DOUBLE_EQ(s.effectiveExportOut(), 0);
}

class EditorWindowLayout : public ::testing::Test, public EditorWindowRig {};

// Heights of 30 and 40 are both raised to 48. That makes the second call's seed equal to the rows
// already stored, which is the case being checked.
TEST_F(EditorWindowLayout, SyncTrackHeightsSeedsFourEqualRowsOfAtLeast48) {
    MiniDawEditorState state(groups(), std::make_unique<test::FakeMiniDawPreview>(), MiniDawSession::blank("m"));
    syncTrackHeights(state, 30);
    EXPECT_EQ(state.trackHeights, (std::vector<double>{48, 48, 48, 48}));
    EXPECT_TRUE(state.didSeedHeights);
    // Clearing the flag by hand makes a write visible: had the second call stored its equal seed,
    // the flag would be true again.
    state.didSeedHeights = false;
    syncTrackHeights(state, 40);
    EXPECT_EQ(state.trackHeights, (std::vector<double>{48, 48, 48, 48}));
    EXPECT_FALSE(state.didSeedHeights) << "an equal seed changes nothing";
}

// Compares the widgets with the layout formulas after a real resize. The second size shows that
// the numbers are worked out again and not kept from when the window was made.
TEST_F(EditorWindowLayout, RowsColumnAndViewportFollowTheWindowAtTwoSizes) {
    auto w = makeWindow({1280, 820});
    for (QSize size : {QSize(1280, 820), QSize(1000, 640)}) {
        w->resize(size);
        QCoreApplication::processEvents();
        MiniDawTimelineArea& area = *w->timeline();
        const double H = area.rowsHeight();
        // The expected lane is written out here instead of calling layout::laneHeight, so a
        // mistake in that function cannot hide in both sides of the comparison.
        const double lane = std::max((H - 40) * 0.25, 48.0);
        EXPECT_DOUBLE_EQ(area.laneHeight(), lane) << size.width();
        EXPECT_DOUBLE_EQ(w->state().timelineViewportW, std::max(area.width() - 197.0, 120.0));
        EXPECT_DOUBLE_EQ(w->state().timelineViewportH, H);
        EXPECT_EQ(w->state().trackHeights, std::vector<double>(4, lane));
        EXPECT_EQ(area.headerColumn()->width(), 196);
        EXPECT_EQ(area.scrollArea()->x(), 197);
        EXPECT_EQ(area.scrollArea()->viewport()->height(), int(H));
        EXPECT_EQ(area.lanesContent()->height(), int(std::lround(4 * lane + 40)));
        // The lanes fill the viewport when the timeline is short and otherwise grow to its seconds
        // times the zoom. Rounding up keeps a fraction of a pixel at the end inside the content.
        EXPECT_EQ(area.lanesContent()->width(),
                  int(std::ceil(std::max(w->state().timelineViewportW,
                                         w->state().timelineSeconds() * w->state().pixelsPerSecond))));
        for (int i = 0; i < 4; ++i) {
            // Rows start at 28 with gaps of 4, and 28 + 3 * 4 makes up the 40 in the height
            // formula. A lane of 140 puts the cells at 28, 172, 316 and 460, the last one ending
            // at 600.
            EXPECT_EQ(area.cells()[std::size_t(i)]->geometry(),
                      QRect(0, int(std::lround(28 + i * (lane + 4))), 196, int(std::lround(lane))));
            // The header cells and the lanes sit in different parents, so equal y values are what
            // keeps a channel's header level with its clips.
            EXPECT_EQ(area.lanes()[std::size_t(i)]->y(), area.cells()[std::size_t(i)]->y());
        }
    }
}

// The first click closes the strip and the second opens it again, so the rows must come back to
// exactly the height they had before.
TEST_F(EditorWindowLayout, TheProcessorStripTakesItsHeightFromTheRows) {
    auto w = makeWindow({1280, 900});
    ASSERT_TRUE(w->state().processorExpanded);
    EXPECT_TRUE(w->bottomChrome()->processorStrip()->isVisible());
    EXPECT_EQ(w->bottomChrome()->processorStrip()->height(), 218);
    const double open = w->timeline()->laneHeight();
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(w->bottomChrome()->processorBar(), Qt::LeftButton);
        settle();
        QCoreApplication::processEvents();
        const bool expanded = click == 1;
        EXPECT_EQ(w->state().processorExpanded, expanded);
        EXPECT_EQ(w->bottomChrome()->processorStrip()->isVisible(), expanded);
        // The strip's 218 pixels are shared by four rows, 54.5 each. The sum comes out exactly
        // only while the rows are above their floor of 48, so the window has to be tall enough.
        EXPECT_DOUBLE_EQ(w->timeline()->laneHeight(), expanded ? open : open + 218 / 4.0);
        EXPECT_EQ(w->bottomChrome()->processorBar()->toolTip().startsWith(expanded ? "Hide processor" : "Show processor"),
                  true);
    }
}

// The counts are read after the window is up and later checks compare against them, so the
// refreshes done while opening do not matter. Each step changes state, calls touch() and settles
// before it counts.
TEST_F(EditorWindowLayout, TheTimelineAndBottomChromeRefreshOnlyWhenTheirTokensChange) {
    auto w = makeWindow();
    MiniDawEditorState& state = w->state();
    const int rows = w->timeline()->refreshes();
    const int chrome = w->bottomChrome()->rebuilds();

    state.statusLocal = "something else";
    state.rulerHoverTime = 4;
    state.touch();
    settle();
    EXPECT_EQ(w->timeline()->refreshes(), rows) << "status and hover are not in the timeline token";
    EXPECT_EQ(w->bottomChrome()->rebuilds(), chrome);

    // Zoom belongs to the timeline's token alone: the rows refresh once, the chrome stays as it
    // is, and the content is as wide as the new zoom asks.
    state.pixelsPerSecond = 96;
    state.touch();
    settle();
    EXPECT_EQ(w->timeline()->refreshes(), rows + 1);
    EXPECT_EQ(w->bottomChrome()->rebuilds(), chrome);
    EXPECT_EQ(w->timeline()->lanesContent()->width(), int(std::ceil(state.timelineSeconds() * 96)));

    // The bounce format is the opposite case, one rebuild of the chrome and none of the timeline.
    state.bounceFormat = MiniDawBounceFormat::aiff;
    state.touch();
    settle();
    EXPECT_EQ(w->timeline()->refreshes(), rows + 1);
    EXPECT_EQ(w->bottomChrome()->rebuilds(), chrome + 1);
}

// One mime object carries a local file, a web address and a local path with no file behind it, so
// a single drop shows which of them are handed to the addFiles hook.
TEST_F(EditorWindowLayout, DropsOnALaneLandAtTheDropTimeAndOnAHeaderCellAtThePlayhead) {
    auto w = makeWindow();
    MiniDawEditorState& state = w->state();
    const auto file = folder / "dropped.wav";
    test::writeWav(file, {std::vector<float>(480, 0.f)}, 48000, 16);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string())), QUrl("https://example.com/a.wav"),
                  QUrl::fromLocalFile(QString::fromStdString((folder / "missing.wav").string()))});
    // Qt delivers a drop to the widget that accepted the drag enter before it, so the enter has to
    // be sent first. A QDropEvent starts out ignored, which means the returned value is true only
    // if a handler accepted it.
    const auto drop = [&](QWidget* target, QPointF at, const QMimeData& data) {
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        settle();
        return dropped.isAccepted();
    };

    // The zoom is fixed so that the drop's x has a known time: 480 / 48 = 10 s.
    state.pixelsPerSecond = 48;
    EXPECT_TRUE(drop(w->timeline()->lanes()[2], {480, 20}, mime));
    ASSERT_EQ(added.size(), 1u);
    // Local files by their names: whether one is there is asked off the main thread once it is dropped.
    EXPECT_EQ(added[0].paths, (std::vector<std::string>{file.string(), (folder / "missing.wav").string()}))
        << "local media names only";
    EXPECT_EQ(added[0].track, 2);
    EXPECT_DOUBLE_EQ(added[0].at, 10);
    EXPECT_EQ(state.selectedTrackId, state.session().tracks[2].id);

    // On a header cell the x of the drop says nothing about time. At 48 pixels per second x = 100
    // would be about 2.08 s, but the files go to the playhead at 3.5 s.
    preview->setPlayhead(3.5);
    EXPECT_TRUE(drop(w->timeline()->cells()[1], {100, 20}, mime));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].track, 1);
    EXPECT_DOUBLE_EQ(added[1].at, 3.5);
    EXPECT_EQ(state.selectedTrackId, state.session().tracks[1].id);

    // With no local file in the drop it is refused, and the hook is not called, so the count stays
    // at two.
    QMimeData remote;
    remote.setUrls({QUrl("https://example.com/a.wav")});
    EXPECT_FALSE(drop(w->timeline()->lanes()[0], {10, 10}, remote));
    EXPECT_EQ(added.size(), 2u);
}

// The channels go into the store before the window is made, because the editor loads its session
// from there when it appears.
TEST_F(EditorWindowLayout, HeaderCellsSelectAndWriteTheirChannel) {
    fourChannelsOfClips();
    auto w = makeWindow();
    MiniDawEditorState& state = w->state();
    MiniDawTrackHeaderCell* cell = w->timeline()->cells()[2];
    // Channel 2 was stored with volume 0.5, a linear gain, and the fader shows it in decibels,
    // about -6.02.
    EXPECT_DOUBLE_EQ(cell->fader()->displayed(), 20 * std::log10(0.5));
    // The second click on the same cell must leave it selected, so selecting is not a toggle.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, 4));
        settle();
        EXPECT_EQ(state.selectedTrackId, state.session().tracks[2].id);
        EXPECT_TRUE(cell->selected());
        EXPECT_FALSE(w->timeline()->cells()[0]->selected());
    }
    // A press on the fader's top sets the most it gives, +6 dB; a second press at the foot silences it.
    ProfessionalFader* fader = cell->fader();
    const FaderTrack track = fader->track();
    // The top is cut down and the foot rounded up to whole pixels, so both presses land on or just
    // past the ends of the track and give the end values.
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, int(track.minY)));
    settle();
    EXPECT_NEAR(state.session().tracks[2].volume, std::pow(10.0, 6 / 20.0), 1e-6);
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, int(std::ceil(track.maxY))));
    settle();
    EXPECT_DOUBLE_EQ(state.session().tracks[2].volume, 0);
    EditorGrabSlider* pan = cell->panSlider();
    // The press can only hit a whole pixel, so the pan comes near 0.5 and the check allows 0.02.
    // The preview must then have received exactly the value the session holds.
    QTest::mouseClick(pan, Qt::LeftButton, {}, QPoint(int(std::lround(pan->xForValue(0.5))), pan->height() / 2));
    settle();
    EXPECT_NEAR(state.session().tracks[2].pan, 0.5, 0.02);
    ASSERT_FALSE(preview->pans.empty());
    EXPECT_EQ(preview->pans.back().first, 2);
    EXPECT_DOUBLE_EQ(preview->pans.back().second, state.session().tracks[2].pan);
    // A lane click leaves text entry and selects its channel.
    state.transportKeyboardActive = false;
    state.mixNameFocused = true;
    QTest::mouseClick(w->timeline()->lanes()[3], Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(state.transportKeyboardActive);
    EXPECT_FALSE(state.mixNameFocused);
    EXPECT_EQ(state.selectedTrackId, state.session().tracks[3].id);
}

// The line moves without the rows being rebuilt, and it lets mouse events through so that it does
// not block clicks on the lanes under it.
TEST_F(EditorWindowLayout, ThePlayheadLineRunsItsOwnTimerWhilePlaying) {
    auto w = makeWindow();
    PlayheadHairline* line = w->timeline()->hairline();
    EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(line->ticking());
    preview->setPlayhead(2);
    EXPECT_DOUBLE_EQ(line->lineX(), 2 * w->state().pixelsPerSecond);
    const int rows = w->timeline()->refreshes();
    preview->play(w->state().session(), 1, std::nullopt, std::nullopt);
    // While playing, the line follows the preview's live position and no longer the playhead of 2
    // set above, so its x moves to 4 times the zoom.
    preview->live = 4;
    EXPECT_TRUE(line->ticking());
    EXPECT_DOUBLE_EQ(line->lineX(), 4 * w->state().pixelsPerSecond);
    settle();
    EXPECT_EQ(w->timeline()->refreshes(), rows + 1) << "starting the preview refreshes once";
    // touch() asks for a refresh on purpose here: the timeline must turn it down because only the
    // live position has changed.
    preview->live = 4.5;
    w->state().touch();
    settle();
    EXPECT_EQ(w->timeline()->refreshes(), rows + 1) << "the moving line does not refresh the rows";
    EXPECT_DOUBLE_EQ(line->lineX(), 4.5 * w->state().pixelsPerSecond);
    preview->stop();
    EXPECT_FALSE(line->ticking());
}

// Saves three pictures and checks a few pixels in them. The sampled places assume 48 pixels per
// second and an unscrolled timeline, so a change to either moves them off their clips.
TEST_F(EditorWindowLayout, RendersFourChannelsOfClips) {
    fourChannelsOfClips();
    // The crowd's two clips cross over from 7.5 s to 9 s.
    MiniDawSession s = store->document().miniDawSession();
    // The first clip runs from 0 to 9 s and the second is moved from 11 to 7.5 s. They overlap by
    // 1.5 s, the length of both fades.
    s.tracks[0].clips[0].fadeOut = 1.5;
    s.tracks[0].clips[1].timelineStart = 7.5;
    s.tracks[0].clips[1].fadeIn = 1.5;
    store->document().setMiniDawSession(s);
    // The program's bars, ruler and strip, as the operator sees them.
    auto w = makeWindow({1280, 820}, programWindowParts());
    w->state().selectedTrackId = w->state().session().tracks[1].id;
    w->state().editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 2, 5};
    preview->setPlayhead(6.5);
    w->state().touch();
    settle();
    QCoreApplication::processEvents();
    const QImage image = test::savePng(*w, "audio_editor_window");
    EXPECT_EQ(image.size(), QSize(1280, 820) * image.devicePixelRatio());
    QWidget* lane = w->timeline()->lanes()[0];
    // x = 3 * 48 + 10 = 154 is about 3.2 s, well inside the first clip. Widget coordinates are
    // logical, so they are multiplied by the device pixel ratio to find the pixel in the image.
    const QPoint clipAt = lane->mapTo(w.get(), QPoint(3 * 48 + 10, lane->height() / 2)) * image.devicePixelRatio();
    EXPECT_NE(image.pixelColor(clipAt), QColor(12, 16, 24)) << "the first clip covers the lane's ground";
    // A range on one clip, that clip's channel in the strip, on its imaging page.
    MiniDawEditorState& state = w->state();
    const MiniDawClip& theme = state.session().tracks[2].clips[0];
    state.selectedTrackId = state.session().tracks[2].id;
    state.selectedClipId = theme.id;
    state.editSelection = MiniDawEditSelection{MiniDawEditSelection::Clip{2, theme.id}, 9.5, 12};
    state.touch();
    settle();
    // The bottom chrome follows a new channel only after a delay, so time is moved just past it
    // before the pane is looked up.
    advance(MiniDawEditorState::kBottomChromeDelay + 0.05); // the strip follows the channel
    settle();
    auto* pane = w->findChild<ChannelToolsPane*>();
    ASSERT_TRUE(pane);
    pane->setPage(ChannelToolsPage::imaging);
    QCoreApplication::processEvents();
    const QImage imaging = test::savePng(*w, "audio_editor_window_imaging");
    QWidget* themeLane = w->timeline()->lanes()[2];
    // Gives the colour at a time on the third lane, halfway down, using the same 48 pixels per
    // second and the same device pixel scaling as above.
    const auto shade = [&](const QImage& picture, double seconds) {
        const QPoint p = themeLane->mapTo(w.get(), QPoint(int(seconds * 48), themeLane->height() / 2));
        return picture.pixelColor(p * picture.devicePixelRatio());
    };
    // The clip runs from 1 to 16 s and the range from 9.5 to 12 s, so 11 and 13 both lie on the
    // clip but only 11 lies in the range. The difference therefore comes from the highlight and
    // not from the lane's ground.
    EXPECT_GT(shade(imaging, 11).lightness() - shade(imaging, 13).lightness(), 25) << "the range stands out on the clip";
    // At the sheet's smallest size the rows are at their minimum and the cells compact.
    w->resize(960, 640);
    QCoreApplication::processEvents();
    test::savePng(*w, "audio_editor_window_small");
    EXPECT_DOUBLE_EQ(w->timeline()->laneHeight(), layout::laneHeight(w->timeline()->rowsHeight()));
}

} // namespace
} // namespace qv::aewindowtest
