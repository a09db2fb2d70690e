// The MIDI learn banner over a real store: no text, no room; the text wrapped to two lines at most;
// Cancel ends the learn; the slide and fade with animations on; its place in the main window.
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "MidiMapFixture.h"
#include "shell/MotionTestSupport.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "shell/dock/TransportDock.h"
#include "shell/icons/ShellIcons.h"
#include "shell/midi/MidiLearnBanner.h"
#include "shell/midi/MidiMapParts.h"
#include "shell/midi/MidiMapSheet.h"
#include "shell/theme/LineLimitedLabel.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "store/AppStore.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

// These tests set the store's MIDI learn state, by direct call or by clicking a button or chip,
// and check the banner's text, height, opacity and effect on the body below. Most of them put the
// banner in BannerHost, a bare column; the last two build a whole ShellRoot. After a change the
// event queue is settled before geometry is read, and with MotionOn in force the animation must
// also be held or run to its end. kLong is sized to overflow two lines at the host's 720 pixels
// yet fit on one at 2400.
const std::string kLong = "MIDI LEARN · click a pad, stack step, or control — then press controller. The "
                          "mapping is written to the show and can be undone; the banner stays until the "
                          "learn ends, however long this sentence becomes, and it never grows past two lines.";

/// The banner above a body, as the main window stacks them.
struct BannerHost {
    // Zero margins and spacing leave the banner as the only thing that can push the body down, so
    // the body's y equals the banner's height. The stretch of 1 gives the body the remaining room.
    explicit BannerHost(Playback& playback) {
        window.resize(720, 240);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        banner = new MidiLearnBanner(playback, &window);
        body = new QWidget(&window);
        column->addWidget(banner);
        column->addWidget(body, 1);
        window.show();
        QApplication::processEvents();
    }
    // Activating the layout applies any pending change at once; without it y() could still be the
    // position from before the banner changed.
    int bodyTop() {
        window.layout()->activate();
        return body->y();
    }
    QWidget window;
    // Both pointers are children of window, which deletes them, so they are valid only as long as
    // the host.
    MidiLearnBanner* banner;
    QWidget* body;
};

struct MidiLearnBannerTest : test::MidiMapFixture {
    // Sets the text alone without entering a learn mode, so a test can choose any wording. nullopt
    // removes the banner.
    void setBanner(std::optional<std::string> text) {
        store().playback().midiLearn().setMidiLearnBanner(std::move(text));
        settle();
    }
};

// The text is cleared before the host is built, so the first checks cover a banner that starts out
// hidden and the later ones cover the change in both directions.
TEST_F(MidiLearnBannerTest, WithoutATextTheBannerTakesNoRoom) {
    setBanner(std::nullopt);
    BannerHost host(store().playback());
    EXPECT_FALSE(host.banner->isVisible());
    // The hint is checked on its own because a box layout skips hidden widgets: the body would sit
    // at 0 even if the hint were wrong.
    EXPECT_EQ(host.banner->sizeHint().height(), 0);
    EXPECT_EQ(host.bodyTop(), 0);
    setBanner("MIDI LEARN · waiting for controller (cue)");
    EXPECT_TRUE(host.banner->isVisible());
    EXPECT_GT(host.banner->height(), 0);
    EXPECT_EQ(host.bodyTop(), host.banner->height());
    setBanner(std::nullopt);
    EXPECT_FALSE(host.banner->isVisible());
    EXPECT_EQ(host.bodyTop(), 0) << "the room is given back";
}

TEST_F(MidiLearnBannerTest, TheTextWrapsToTwoLinesAtMostWithTheRestCut) {
    BannerHost host(store().playback());
    setBanner("MIDI LEARN · waiting for controller (cue)");
    LineLimitedLabel* text = host.banner->textLabel();
    // Heights are compared in units of the label's own line spacing, so the expectations hold for
    // whatever font the platform supplies.
    const int line = QFontMetrics(text->font()).lineSpacing();
    EXPECT_EQ(text->text(), "MIDI LEARN · waiting for controller (cue)");
    EXPECT_EQ(text->height(), line);
    const int oneLine = host.banner->height();
    EXPECT_EQ(oneLine, host.banner->fullHeight());
    EXPECT_TRUE(ShellIcons::resolves("pianokeys"));
    EXPECT_FALSE(host.banner->symbol()->pixmap().isNull());
    test::savePng(host.window, "midi_learn_banner_short");

    setBanner(kLong);
    // text() holds the lines as drawn, joined by newlines, while fullText() keeps the uncut
    // sentence. The size must be asserted before lines[1] is read.
    const QStringList lines = text->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…")));
    EXPECT_TRUE(QString::fromStdString(kLong).startsWith(lines[0]));
    EXPECT_EQ(text->fullText().toStdString(), kLong);
    EXPECT_EQ(text->toolTip().toStdString(), kLong) << "the whole text stays readable";
    EXPECT_EQ(text->height(), 2 * line);
    // The strip is its insets around the row's tallest item, now the two lines.
    EXPECT_GT(host.banner->height(), oneLine);
    // The insets add up to 36. With a line spacing of 16 and a button 24 high, for example, the
    // row is max(32, 24) = 32 and the banner 68; on one line the button would decide and give 60.
    EXPECT_EQ(host.banner->height(), 8 + 10 + std::max(2 * line, host.banner->cancelButton()->height()) + 10 + 8);
    EXPECT_EQ(host.bodyTop(), host.banner->height());
    test::savePng(host.window, "midi_learn_banner_two_lines");

    // Narrower: still two lines; wide enough: one.
    for (const int width : {420, 2400}) {
        // Only the width changes here, not the text, so the label has to wrap again on resize and
        // the banner's height has to follow the new line count.
        host.window.resize(width, 240);
        settle();
        const QStringList shown = text->text().split('\n');
        EXPECT_EQ(shown.size(), width == 420 ? 2 : 1) << width;
        EXPECT_EQ(host.banner->height(), 36 + std::max(int(shown.size()) * line, host.banner->cancelButton()->height()))
            << width;
    }
}

TEST_F(MidiLearnBannerTest, CancelEndsTheLearnAndTheBannerGoes) {
    BannerHost host(store().playback());
    // The second round shows that Cancel leaves nothing behind that would stop a new learn from
    // bringing the banner back.
    for (int round = 0; round < 2; ++round) {
        store().playback().midiLearn().toggleGlobalMidiLearn();
        settle();
        ASSERT_TRUE(host.banner->isVisible()) << round;
        EXPECT_EQ(host.banner->textLabel()->fullText(),
                  "MIDI LEARN · click a pad, stack step, or control — then press controller");
        QTest::mouseClick(host.banner->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_FALSE(store().playback().midiLearn().globalMidiLearn());
        EXPECT_FALSE(store().playback().midiLearn().midiLearnBanner());
        EXPECT_FALSE(host.banner->isVisible());
        EXPECT_EQ(host.bodyTop(), 0);
    }
}

TEST_F(MidiLearnBannerTest, WithAnimationsOnItSlidesInAndOutWithAFade) {
    // Declared before the host so that it is destroyed after it and animations stay on for the
    // banner's whole life.
    test::MotionOn motion;
    BannerHost host(store().playback());
    MidiLearnBanner* banner = host.banner;
    const auto curve = QVMotion::micro();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        setBanner("MIDI LEARN · waiting for controller (cue)");
        // fullHeight() is the height the slide is heading for, so it can be read while the banner
        // is still short of it.
        const int full = banner->fullHeight();
        ASSERT_TRUE(banner->presence()->isMoving());
        // holdAt stops the presence value halfway through its time and returns the eased value
        // there. Height and opacity must both follow that one value: a share of 0.7 with a full
        // height of 60 gives 42 pixels and an opacity of 0.7.
        const double share = test::holdAt(banner->presence(), 0.5);
        EXPECT_NEAR(share, test::along(curve, 0, 1, 0.5), 1e-6);
        EXPECT_EQ(banner->height(), int(std::lround(share * full)));
        EXPECT_NEAR(banner->opacity(), share, 1e-6);
        if (round == 0) test::savePng(host.window, "midi_learn_banner_sliding_in");
        // The strip keeps its lower inset of 8 while the banner is short, so its top lies above
        // the banner's edge. A strip 44 high in a banner currently 42 high sits at y = 42 - 8 - 44
        // = -10.
        EXPECT_EQ(banner->strip()->mapTo(banner, QPoint(0, 0)).y() + banner->strip()->height() + 8, banner->height())
            << "the strip comes down from above: its lower edge leads";
        test::runToEnd(*banner);
        EXPECT_EQ(banner->height(), full);
        EXPECT_EQ(banner->opacity(), 1.0);
        if (round == 0) test::savePng(host.window, "midi_learn_banner_animated_in");

        // The store's text is already gone here, so the banner has to keep its own copy and stay
        // visible until the slide out has ended.
        setBanner(std::nullopt);
        EXPECT_TRUE(banner->isVisible()) << "it slides out";
        EXPECT_EQ(banner->textLabel()->fullText(), "MIDI LEARN · waiting for controller (cue)")
            << "with the text it had";
        test::holdAt(banner->presence(), 0.5);
        EXPECT_GT(banner->height(), 0);
        EXPECT_LT(banner->height(), full);
        EXPECT_LT(banner->opacity(), 1.0);
        test::runToEnd(*banner);
        EXPECT_FALSE(banner->isVisible());
        EXPECT_EQ(banner->height(), 0);
        EXPECT_EQ(host.bodyTop(), 0);
    }
    // A text that comes back mid-slide turns the slide around from where it is.
    setBanner("MIDI LEARN · Stacks GO — press controller");
    // The value on reversal must equal the value just held; restarting from 0 or 1 would show as a
    // jump.
    const double inAt = test::holdAt(banner->presence(), 0.6);
    setBanner(std::nullopt);
    EXPECT_NEAR(banner->presence()->value(), inAt, 1e-6);
    setBanner("MIDI LEARN · Stacks GO — press controller");
    test::runToEnd(*banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->height(), banner->fullHeight());
}

TEST_F(MidiLearnBannerTest, TheMainWindowGivesItItsOwnRoomAboveTheWorkspace) {
    // Emptied first so that the check at the end reports only icons requested while this window
    // was built and used.
    ShellIcons::clearUnresolvedRequests();
    ShellParts parts;
    addMidiMapParts(parts);
    ShellRoot root(store(), parts);
    root.show();
    settle();
    auto* banner = qobject_cast<MidiLearnBanner*>(root.midiLearnBanner());
    ASSERT_NE(banner, nullptr);
    // Positions are mapped to the root's coordinates because the body, the banner and the top
    // chrome need not share a parent.
    const auto bodyTop = [&] { return root.body()->mapTo(&root, QPoint(0, 0)).y(); };
    const int without = bodyTop();
    EXPECT_FALSE(banner->isVisible());
    store().playback().midiLearn().toggleGlobalMidiLearn();
    settle();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->mapTo(&root, QPoint(0, 0)).y(),
              root.topChrome()->mapTo(&root, QPoint(0, 0)).y() + root.topChrome()->height());
    EXPECT_EQ(bodyTop(), without + banner->height()) << "the body makes room below it, so it covers nothing";
    EXPECT_FALSE(QRect(banner->mapTo(&root, QPoint(0, 0)), banner->size())
                     .intersects(QRect(root.body()->mapTo(&root, QPoint(0, 0)), root.body()->size())));
    test::savePng(root, "midi_learn_banner_in_window");
    QTest::mouseClick(banner->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(bodyTop(), without);
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
}

// As operators run it: animations on, the real dock's chips pressed more than once. The learn chip brings
// the banner in and takes it out again; the map chip opens the sheet, whose learn button drives the same
// mode and banner.
TEST_F(MidiLearnBannerTest, TheDocksChipsDriveTheBannerAndTheSheetWithAnimationsOn) {
    ShowKeymap::uninstallForTesting();
    test::MotionOn motion;
    ShellParts parts;
    addMidiMapParts(parts);
    // Supplies the real dock through the parts' factory, which is what makes the static_cast to
    // TransportDock below valid. It has to be set before ShellRoot is built from the parts.
    parts.transportDock = [](AppStore& s, QWidget* parent) -> QWidget* {
        return new TransportDock(s.playback(), s.stacks(), s.view(), s.shell(), s.document(), s.patch(), s, parent);
    };
    ShellRoot root(store(), parts);
    root.show();
    settle();
    auto* dock = static_cast<TransportDock*>(root.transportDock());
    auto* banner = static_cast<MidiLearnBanner*>(root.midiLearnBanner());
    const auto bodyTop = [&] { return root.body()->mapTo(&root, QPoint(0, 0)).y(); };
    const int without = bodyTop();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(dock->chip(TransportDock::Chip::midiLearn), Qt::LeftButton);
        settle();
        EXPECT_TRUE(store().playback().midiLearn().globalMidiLearn());
        ASSERT_TRUE(banner->isVisible());
        EXPECT_TRUE(banner->presence()->isMoving()) << "it slides in";
        // Runs the animations under the whole window, not just the banner's, so the layout is at
        // rest when the body's position is compared with the baseline taken before the loop.
        test::runToEnd(root);
        settle();
        EXPECT_EQ(banner->height(), banner->fullHeight());
        EXPECT_EQ(bodyTop(), without + banner->height()) << "the body makes room below it";
        if (round == 0) test::savePng(root, "midi_learn_banner_window_animated");

        QTest::mouseClick(dock->chip(TransportDock::Chip::midiLearn), Qt::LeftButton);
        settle();
        EXPECT_FALSE(store().playback().midiLearn().globalMidiLearn());
        EXPECT_TRUE(banner->presence()->isMoving()) << "it slides out";
        test::runToEnd(root);
        settle();
        EXPECT_FALSE(banner->isVisible());
        EXPECT_EQ(bodyTop(), without);

        QTest::mouseClick(dock->chip(TransportDock::Chip::midiMap), Qt::LeftButton);
        settle();
        QDialog* dialog = root.sheet(ShellState::Sheet::showMidiMap);
        ASSERT_NE(dialog, nullptr);
        auto* sheet = dialog->findChild<MidiMapSheet*>();
        ASSERT_NE(sheet, nullptr);
        // The learn mode is off at this point, since the chip's second click ended it, so this
        // click turns it on.
        QTest::mouseClick(sheet->learnButton(), Qt::LeftButton);
        test::runToEnd(root);
        settle();
        EXPECT_EQ(sheet->learnButton()->text(), "Learn ON");
        EXPECT_EQ(banner->height(), banner->fullHeight()) << "the banner comes with the sheet's learn too";
        // The sheet is modal on the window: its own button ends the mode under it.
        QTest::mouseClick(sheet->learnButton(), Qt::LeftButton);
        test::runToEnd(root);
        settle();
        EXPECT_EQ(sheet->learnButton()->text(), "Start Learn");
        EXPECT_FALSE(banner->isVisible());
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        settle();
        // The closed sheet is no longer handed out by the root, so the next round's chip click has
        // to open it afresh.
        EXPECT_EQ(root.sheet(ShellState::Sheet::showMidiMap), nullptr);
    }
    ShowKeymap::uninstallForTesting();
}

} // namespace
} // namespace qv
