// The video desk in its window over a fake video engine: what is on screen with a stop per row and for
// all, the stage display's push and close, the soundtrack mute kept in the show, the engine given late,
// and the picture of the desk.
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "SurfacesFixture.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "stage/videodesk/DeskControls.h"
#include "stage/videodesk/VideoDeskView.h"
#include "stage/videodesk/VideoDisplayEditor.h"
#include "stage/videodesk/VideoNowPlayingCard.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "support/ShowOptionsEdit.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

using Surface = SurfacePushController::Surface;

// Builds a real VideoDeskView inside the controller's window and drives it with mouse clicks,
// while a fake engine records what the desk asked for. The constructor registers the content
// factory before it opens the desk, so the window has a view for desk() to find. Tests then start
// cues on the engine and compare three things: the card's rows, the button and switch states, and
// the show's options. The engine belongs to this derived fixture, so it is destroyed before
// anything the base fixture owns.
struct VideoDeskTest : test::SurfacesFixture {
    VideoDeskTest() {
        // The factory lambda outlives this constructor, so it captures this plain pointer by
        // value; the controller must stay alive as long as a desk built from it.
        SurfacePushController* outputs = controller.get();
        show->setContent(Surface::videoDesk, [outputs](AppStore& s, QWidget* parent) -> QWidget* {
            return new VideoDeskView(s.document(), s.clocks(), *outputs, parent);
        });
        controller->setVideoEngine(&engine);
        controller->openVideoDesk();
        settle();
    }
    // Looks the view up afresh on each call and does not check the window for null, so it may only
    // be used once the desk has been opened.
    VideoDeskView* desk() { return controller->window(Surface::videoDesk)->findChild<VideoDeskView*>(); }
    VideoNowPlayingCard* card() { return desk()->nowPlaying(); }
    Uuid play(const std::string& title, const std::string& surface) { return engine.playNew(title, surface); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    test::FakeVideoEngine engine;
};

TEST_F(VideoDeskTest, TheDeskIsTheVideoDeskWindowsContentAndShowsNothingOnScreen) {
    QWidget* window = controller->window(Surface::videoDesk);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvales \u00b7 Video Desk"));
    EXPECT_EQ(window->size(), QSize(820, 640));
    ASSERT_NE(desk(), nullptr);
    // isVisibleTo() asks whether the label would show if the card did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(card()->emptyText()->isVisibleTo(card()));
    EXPECT_EQ(card()->emptyText()->text(), "Nothing on screen");
    EXPECT_TRUE(card()->rows().empty());
    // Stop-all stays enabled with nothing listed, and both clicks must reach the engine: the count
    // ends at 2, not 0 or 1.
    EXPECT_TRUE(desk()->stopAllButton()->isEnabled());
    click(desk()->stopAllButton());
    click(desk()->stopAllButton());
    EXPECT_EQ(engine.stopAlls, 2);
}

TEST_F(VideoDeskTest, RowsListWhatPlaysAndEachStopEndsItsOwn) {
    QVMotion::setAnimationsEnabled(true);
    // The empty title is deliberate: the row must fall back to "Video" instead of showing a blank.
    const Uuid first = play("", "Main Display");
    const Uuid second = play("A very long video title that keeps going well past the width of its row on the "
                             "desk, so that it has to wrap and then end",
                             "DSM");
    ASSERT_EQ(card()->rows().size(), 2u);
    EXPECT_FALSE(card()->emptyText()->isVisibleTo(card()));
    EXPECT_EQ(static_cast<LineLimitedLabel*>(card()->rows()[0].title)->fullText(), "Video");
    EXPECT_EQ(card()->rows()[0].surface->text(), "Main Display");
    EXPECT_EQ(card()->rows()[1].surface->text(), "DSM");
    QWidget* window = controller->window(Surface::videoDesk);
    window->show();
    settle();
    // The wrap is measured at the width the layout gave the label, which is why the window is
    // shown and settled first.
    const auto lines =
        static_cast<LineLimitedLabel*>(card()->rows()[1].title)->linesAt(card()->rows()[1].title->width());
    EXPECT_LE(lines.size(), 2);
    test::savePng(*window, "video_desk");

    click(card()->rows()[0].stop);
    // Comparing the whole list proves that the click stopped the first cue and nothing else.
    EXPECT_EQ(engine.stopped, std::vector<Uuid>{first});
    settle();
    ASSERT_EQ(card()->rows().size(), 1u);
    EXPECT_EQ(card()->rows()[0].id, second);
    click(desk()->stopAllButton());
    settle();
    EXPECT_TRUE(card()->rows().empty());
    EXPECT_TRUE(card()->emptyText()->isVisibleTo(card()));
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(VideoDeskTest, AnEngineGivenLaterIsFollowed) {
    test::FakeVideoEngine later;
    // The desk already exists and followed the fixture's engine; from here the card must list the
    // new one's cues without being rebuilt.
    controller->setVideoEngine(&later);
    VideoCueRequest r;
    r.buttonId = Uuid::random();
    r.title = "Intro";
    later.play(r);
    ASSERT_EQ(card()->rows().size(), 1u);
    controller->setVideoEngine(nullptr);
    EXPECT_TRUE(card()->rows().empty());
    {
        // This engine dies at the end of the block while the controller still has it and a cue is
        // listed. The card has to drop that row by itself, as nobody calls setVideoEngine(nullptr)
        // here.
        test::FakeVideoEngine brief;
        controller->setVideoEngine(&brief);
        brief.play(r);
        ASSERT_EQ(card()->rows().size(), 1u);
    }
    EXPECT_TRUE(card()->rows().empty()) << "the engine went";
    click(desk()->stopAllButton()); // no engine: nothing, no crash
}

TEST_F(VideoDeskTest, TheDsmButtonPushesAndClosesAndReadsTheWindow) {
    QVButton* dsm = desk()->dsmButton();
    EXPECT_EQ(dsm->text(), "Push DSM");
    click(dsm);
    EXPECT_TRUE(controller->dsmVisible());
    EXPECT_EQ(dsm->text(), "Close DSM");
    click(dsm);
    // Closing is checked only after the event loop has run, whereas the push above is visible at
    // once.
    settle();
    EXPECT_FALSE(controller->dsmVisible());
    EXPECT_EQ(dsm->text(), "Push DSM");

    // Hidden by its own close button: the window is kept, the desk reads "Push DSM" and shows it again.
    click(dsm);
    QWidget* window = controller->window(Surface::dsm);
    ASSERT_NE(window, nullptr);
    // Closes the window without going through the desk's button, so the label can only be right if
    // it follows the window itself.
    window->close();
    settle();
    EXPECT_EQ(dsm->text(), "Push DSM");
    click(dsm);
    // The same pointer as before the close shows that the window was reused and not built again.
    EXPECT_EQ(controller->window(Surface::dsm), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dsm->text(), "Close DSM");
}

TEST_F(VideoDeskTest, TheMuteIsKeptInTheShowAndReachesTheEngineAtOnce) {
    const bool initially = options().dsmMuteVideoAudio;
    EXPECT_EQ(desk()->muteSwitch()->isChecked(), initially);
    // Goes to the opposite value and back: if the option starts false, the passes expect true,
    // then false.
    for (const bool expected : {!initially, initially}) {
        store().document().setIsDirty(false);
        // The engine is set to the wrong value and the dirty flag cleared beforehand, so neither
        // check below can pass on a leftover from the previous pass.
        engine.muted = !expected;
        click(desk()->muteSwitch());
        EXPECT_EQ(options().dsmMuteVideoAudio, expected);
        EXPECT_EQ(engine.muted, expected);
        EXPECT_TRUE(store().document().isDirty());
        EXPECT_EQ(desk()->muteSwitch()->isChecked(), expected);
    }
    // From the show: the switch follows.
    test::editShowOptions(store().document(), [&](ShowOptions& o) { o.dsmMuteVideoAudio = !initially; });
    // The loop left the option at its initial value, so this edit is a real change, and the switch
    // must show it without a click.
    EXPECT_EQ(desk()->muteSwitch()->isChecked(), !initially);
}

TEST_F(VideoDeskTest, EveryControlPressedTwiceWithAnimationsOn) {
    QVMotion::setAnimationsEnabled(true);
    play("Intro", "Main Display");
    play("Walk-on", "DSM");
    QWidget* window = controller->window(Surface::videoDesk);
    // isVisible() is false for a button in a window that is not shown, and the press loop would
    // then skip it.
    window->show();
    settle();
    // The buttons are collected before the first click, and some are deleted by later ones.
    // QPointer turns null when that happens, so the loop can notice it instead of using a dangling
    // pointer.
    std::vector<QPointer<QAbstractButton>> controls;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        controls.emplace_back(b);
    // A lower bound, so the test cannot pass by finding few or no buttons to press.
    ASSERT_GE(controls.size(), 15u);
    for (const auto& control : controls)
        for (int press = 0; press < 2; ++press) {
            // A row's own button may have taken its row away.
            if (!control || !control->isVisible()) break;
            click(control);
            settle();
        }
    EXPECT_TRUE(card()->rows().empty());
    EXPECT_GE(surfaces().surfaces().size(), 1u);
    // Whatever the presses did to the list of displays, the editor must still have one row per
    // surface.
    EXPECT_EQ(desk()->displayEditor()->rowIds().size(), surfaces().surfaces().size());
    // Runs the callbacks the fixture held back instead of waiting for them; the identify panels
    // must be gone afterwards.
    for (auto& run : delayed)
        run();
    EXPECT_TRUE(controller->identifyPanels().empty());
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(VideoDeskTest, ManyDisplaysScrollInsideTheFixedDesk) {
    for (int i = 0; i < 6; ++i)
        surfaces().addSurface("Extra " + std::to_string(i));
    QWidget* window = controller->window(Surface::videoDesk);
    window->show();
    settle();
    EXPECT_EQ(window->size(), QSize(820, 640));
    // A maximum above 0 means the content is taller than the viewport: the six extra rows went
    // into scrolling and not into a larger window.
    EXPECT_GT(desk()->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(desk()->displayEditor()->rowIds().size(), surfaces().surfaces().size());
}

} // namespace
} // namespace qv
