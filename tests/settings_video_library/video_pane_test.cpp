// The Video pane over a real store with the stage controller and a fake video engine: its cards and
// defaults, each show option written, persisted and marking the show changed, the soundtrack mute reaching
// the picture playing now and the overlay redrawing it, the stage display button following its window,
// and the buttons that mark nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "PaneServicesRig.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "settings/panes/VideoPane.h"
#include "shell/icons/ShellIcons.h"
#include "shell/widgets/SettingsCard.h"
#include "stage/videodesk/VideoDisplayEditor.h"
#include "stage/videodesk/VideoNowPlayingCard.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {
namespace {

using Surface = SurfacePushController::Surface;

// Opens the Video pane over the rig's store and stage controller. Once open has run, the tests
// reach the pane's controls by name through control and click and compare the result with the
// store, the fake engine or the controller.
struct VideoPaneTest : PaneServicesRig {
    VideoPane& open() { return showPane(new VideoPane(store().document(), store().clocks(), *controller)); }
    // Starts a picture on the named surface and runs the event loop once, so that slots queued by
    // the start have run before the test looks at the pane. Works before open as well as after it.
    Uuid play(const std::string& title, const std::string& surface) {
        const Uuid id = engine.playNew(title, surface);
        QApplication::processEvents();
        return id;
    }
    // Resets the dirty flag, so that a later isDirty speaks only for what the test did after this
    // call.
    void clean() { store().document().setIsDirty(false); }
};

// The surface and the picture exist before the pane is built, so the pane has to pick up what is
// already playing and not just later changes.
TEST_F(VideoPaneTest, ShowsItsCardsWithTheShowDefaults) {
    controller->surfaceList().addSurface("Projector");
    play("Opening titles", "Projector");
    VideoPane& p = open();
    QStringList titles;
    for (auto* card : p.findChildren<SettingsCard*>())
        titles << card->titleLabel()->text();
    // The list comparison covers order and count: a missing, extra or moved card fails here.
    EXPECT_EQ(titles, (QStringList{"Soundtrack", "Now playing", "Displays", "Show defaults", "Downstage monitor"}));
    EXPECT_TRUE(control<QCheckBox>("videoMuteSoundtrack")->isChecked());
    EXPECT_EQ(control<QComboBox>("videoFit")->currentText(), "Fit (letterbox)");
    EXPECT_EQ(control<QComboBox>("videoEndAction")->currentText(), "Back to confidence");
    EXPECT_TRUE(control<QCheckBox>("videoAutoPushDsm")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("videoOverlayOnDsm")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("videoCatchUntargeted")->isChecked());
    EXPECT_EQ(control<QPushButton>("videoPushDsm")->text(), "Push DSM");
    EXPECT_EQ(control<QPushButton>("videoEditDsm")->text(), "Edit DSM\u2026");
    EXPECT_EQ(control<QPushButton>("videoOpenDesk")->text(), "Video Desk\u2026");
    EXPECT_EQ(control<QPushButton>("videoStopAll")->text(), "Stop all picture");
    QStringList fits, ends;
    // The item positions matter beyond the labels, because the other tests choose by index:
    // activated(1) on videoFit means Fill, and on videoEndAction it means Hold last frame.
    for (int i = 0; i < 3; ++i) {
        fits << control<QComboBox>("videoFit")->itemText(i);
        ends << control<QComboBox>("videoEndAction")->itemText(i);
    }
    EXPECT_EQ(fits, (QStringList{"Fit (letterbox)", "Fill", "Stretch"}));
    EXPECT_EQ(ends, (QStringList{"Black", "Hold last frame", "Back to confidence"}));
    auto* card = p.findChild<VideoNowPlayingCard*>();
    ASSERT_NE(card, nullptr);
    // One picture was started, so exactly one row is expected.
    ASSERT_EQ(card->rows().size(), 1u);
    EXPECT_FALSE(p.findChild<VideoDisplayEditor*>()->rowIds().empty());
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    savePng("video_pane");
}

// Runs each control through the same steps: clean the show, act, then look for the new value in
// the live options, the settings copy and the show itself. The pane stays open across the cases,
// so their changes add up.
TEST_F(VideoPaneTest, EachSettingIsWrittenPersistedAndMarksTheShowChanged) {
    struct Case {
        const char* name;
        std::function<void()> act;
        // True only once the option has left the value the pane opened with. Toggles that start
        // checked are therefore tested for false, and videoCatchUntargeted for true.
        std::function<bool(const ShowOptions&)> changed;
    };
    // The pickers are driven by emitting activated, the signal Qt sends for a choice made by the
    // user. The emit does not move the combo box's own index; it only runs the slots connected to
    // it.
    const std::vector<Case> cases{
        {"videoAutoPushDsm", [this] { click("videoAutoPushDsm"); },
         [](const ShowOptions& o) { return !o.dsmAutoPushOnVideo; }},
        {"videoOverlayOnDsm", [this] { click("videoOverlayOnDsm"); },
         [](const ShowOptions& o) { return !o.dsmOverlayOnVideo; }},
        {"videoCatchUntargeted", [this] { click("videoCatchUntargeted"); },
         [](const ShowOptions& o) { return o.dsmCatchUntargetedVideo; }},
        {"videoFit", [this] { emit control<QComboBox>("videoFit")->activated(1); },
         [](const ShowOptions& o) { return o.dsmVideoFit == DsmVideoFit::fill; }},
        {"videoEndAction", [this] { emit control<QComboBox>("videoEndAction")->activated(1); },
         [](const ShowOptions& o) { return o.dsmVideoEndAction == DsmVideoEndAction::holdLast; }},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in every round: the case before has left the show dirty, which would make the
        // isDirty check pass without this control doing anything.
        clean();
        c.act();
        EXPECT_TRUE(c.changed(options()));
        EXPECT_TRUE(store().document().isDirty());
        // The settings copy holds the new value too.
        EXPECT_TRUE(c.changed(readStoredShowOptions(*rig.settings).value_or(ShowOptions{})));
        // The options in the show are optional. If none were written, value_or puts default
        // options in their place, and the predicate judges those.
        EXPECT_TRUE(c.changed(store().document().show().options.value_or(ShowOptions{})));
    }
    // The pickers' other items, and the toggles back.
    emit control<QComboBox>("videoFit")->activated(2);
    EXPECT_EQ(options().dsmVideoFit, DsmVideoFit::stretch);
    // The emit left the index alone, so the text "Stretch" shows that the picker was brought into
    // line with the stored option.
    EXPECT_EQ(control<QComboBox>("videoFit")->currentText(), "Stretch");
    emit control<QComboBox>("videoEndAction")->activated(0);
    EXPECT_EQ(options().dsmVideoEndAction, DsmVideoEndAction::black);
    // The table clicked each of these once, so this second click has to bring back the opening
    // values: on, on and off.
    click("videoAutoPushDsm");
    click("videoOverlayOnDsm");
    click("videoCatchUntargeted");
    EXPECT_TRUE(options().dsmAutoPushOnVideo);
    EXPECT_TRUE(options().dsmOverlayOnVideo);
    EXPECT_FALSE(options().dsmCatchUntargetedVideo);
}

TEST_F(VideoPaneTest, TheMuteReachesThePicturePlayingNow) {
    open();
    // Set by hand, so that the change to false after the click is visible on the engine.
    engine.muted = true;
    play("Loop", "Display");
    // Comes after play, so that the dirty check below answers for the click alone.
    clean();
    click("videoMuteSoundtrack");
    EXPECT_FALSE(options().dsmMuteVideoAudio);
    EXPECT_FALSE(engine.muted); // heard at once
    EXPECT_TRUE(store().document().isDirty());
    EXPECT_EQ(engine.nowPlaying().size(), 1u); // the picture keeps playing
    click("videoMuteSoundtrack");
    EXPECT_TRUE(options().dsmMuteVideoAudio);
    EXPECT_TRUE(engine.muted);
}

TEST_F(VideoPaneTest, TheOverlayRedrawsTheStageWindowsAtOnce) {
    open();
    QSignalSpy redraws(&store().clocks(), &Clocks::surfacesRefreshRequested);
    // The overlay starts on, so the first click gives false and the second true; the loop values
    // are the states expected after each click.
    for (const bool on : {false, true}) {
        // Each round counts its own requests; without this the second click could pass on the
        // signal of the first.
        redraws.clear();
        click("videoOverlayOnDsm");
        EXPECT_EQ(options().dsmOverlayOnVideo, on);
        EXPECT_GE(redraws.count(), 1) << "the picture playing now is drawn with the overlay " << (on ? "on" : "off");
    }
}

TEST_F(VideoPaneTest, TheOptionsFollowTheStoreWithoutWritingBack) {
    VideoPane& p = open();
    (void)p;
    // Counts the settings changes during an edit made outside the pane. The connection is made
    // after open and cut before the lambda returns, so neither building the pane nor the later
    // checks are counted.
    const int writes = [&] {
        int n = 0;
        auto c = QObject::connect(&Settings::standard(), &Settings::changed, [&] { ++n; });
        // Starts from the current options and alters three of them, each away from what the pane
        // shows, so all three controls have to move.
        ShowOptions o = options();
        o.dsmVideoFit = DsmVideoFit::stretch;
        o.dsmCatchUntargetedVideo = true;
        o.dsmMuteVideoAudio = false;
        test::seedShowOptions(store().document(), o);
        // Comes before the disconnect, so that a write the pane had queued would still be counted.
        QApplication::processEvents();
        QObject::disconnect(c);
        return n;
    }();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(control<QComboBox>("videoFit")->currentText(), "Stretch");
    EXPECT_TRUE(control<QCheckBox>("videoCatchUntargeted")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("videoMuteSoundtrack")->isChecked());
    EXPECT_TRUE(engine.muted == false); // the pane did not act on a change it only shows
}

TEST_F(VideoPaneTest, TheButtonsActTwiceAndMarkNothing) {
    open();
    play("A", "Display");
    play("B", "Display");
    clean();

    // The second click finds nothing playing and must still reach the engine, hence two calls
    // counted below.
    click("videoStopAll");
    click("videoStopAll");
    EXPECT_EQ(engine.stopAlls, 2);
    EXPECT_TRUE(engine.nowPlaying().empty());
    // isVisibleTo asks whether the text would show if the pane were shown, so the answer does not
    // depend on the pane being on screen.
    EXPECT_TRUE(pane->findChild<VideoNowPlayingCard*>()->emptyText()->isVisibleTo(pane.get()));

    // One button does both: it pushes while the window is closed and closes it while it is open,
    // and its label names the next action.
    click("videoPushDsm");
    EXPECT_TRUE(controller->dsmVisible());
    EXPECT_EQ(store().shell().statusMessage(), "DSM pushed");
    EXPECT_EQ(control<QPushButton>("videoPushDsm")->text(), "Close DSM");
    click("videoPushDsm");
    EXPECT_FALSE(controller->dsmVisible());
    EXPECT_EQ(store().shell().statusMessage(), "DSM closed");
    EXPECT_EQ(control<QPushButton>("videoPushDsm")->text(), "Push DSM");

    // A window hidden by its own close button counts as closed: the click shows it again.
    controller->openDsm();
    QApplication::processEvents();
    EXPECT_EQ(control<QPushButton>("videoPushDsm")->text(), "Close DSM");
    // Hides the window without going through closeDsm, then emits windowsChanged by hand to tell
    // the pane. The label must follow the window's real visibility, not the last push.
    controller->window(Surface::dsm)->hide();
    emit controller->windowsChanged();
    EXPECT_EQ(control<QPushButton>("videoPushDsm")->text(), "Push DSM");
    click("videoPushDsm");
    EXPECT_TRUE(controller->dsmVisible());
    controller->closeDsm();

    // The second round clicks with both windows already open; they must stay open, not toggle shut
    // as the DSM does.
    for (int i = 0; i < 2; ++i) {
        click("videoEditDsm");
        EXPECT_TRUE(controller->isOpen(Surface::dsmEditor));
        click("videoOpenDesk");
        EXPECT_TRUE(controller->isOpen(Surface::videoDesk));
    }
    // The show was last cleaned before the first button, so this one check covers all the clicks
    // above.
    EXPECT_FALSE(store().document().isDirty());
}

} // namespace
} // namespace qv::test
