// The mode strip: pills light with the store's modes and switch them; customising hides and reorders
// pills through the view chrome; the fade menus set the default times.
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "BoardTestSupport.h"
#include "board/BoardParts.h"
#include "board/LongPress.h"
#include "board/modes/ModeStrip.h"
#include "engine/AudioEngine.h"
#include "shell/ShellRoot.h"
#include "shell/theme/QVButton.h"
#include "store/rules/ViewLayoutRules.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

// Drives the mode strip through real clicks, key presses, wheel events and menu actions, and
// compares the result with the modes, the view settings, the engine and the status message. The
// first test checks the ordering rule alone, without a widget; the others build a strip on the
// fixture's store, and one places it in a whole shell window to test scrolling and focus. Cells
// are looked up by pill id, and they are rebuilt when customising starts, so a pointer taken
// before that must be fetched again. Long presses are fired by hand instead of waited for.
struct ModeStripTest : test::BoardFixture {
    QStringList shownTitles(const ModeStrip& strip) {
        QStringList out;
        // The title is passed with its length, so the conversion does not depend on a closing zero
        // byte.
        for (auto p : strip.shownPills())
            out << QString::fromUtf8(title(p).data(), int(title(p).size()));
        return out;
    }
};

TEST(ModePillOrder, VisiblePillsFollowTheListedOrderThenDeclarationOrder) {
    struct Case {
        std::vector<std::string> order;
        std::map<std::string, bool> visible;
        std::vector<ModePillID> expected;
    };
    using P = ModePillID;
    // Reset Page is not among the defaults: it shows only when the visibility map switches it on.
    const std::vector<P> defaults{P::cue,       P::multiPlay, P::fadeIn, P::fadeOut,  P::loop,
                                  P::crossFade, P::rapidFire, P::duck,   P::playlist, P::next,
                                  P::shuffle,   P::equalizer, P::search, P::keys,     P::video};
    // The map is keyed by pill title. All defaults are switched off first, then Loop and Cue are
    // switched on again and Reset Page is added.
    std::map<std::string, bool> onlyThree;
    for (auto p : defaults)
        onlyThree[std::string(title(p))] = false;
    onlyThree["Loop"] = onlyThree["Cue"] = true;
    onlyThree["Reset Page"] = true;
    // In the second case Loop comes first, the unknown name Nope is dropped, Cue follows, the
    // repeated Loop is ignored, and Reset Page, which is visible but not listed, goes to the end.
    // An empty order with an empty map gives the defaults as declared.
    const std::vector<Case> cases{
        {{}, {}, defaults},
        {{"Loop", "Nope", "Cue", "Loop"}, onlyThree, {P::loop, P::cue, P::resetPage}},
        {{"Reset Page"},
         {{"Reset Page", true}},
         [&] {
             // Being listed puts Reset Page in front of all the unlisted pills. The defaults have
             // no entry in the map here and still show, so a missing entry leaves a default pill
             // visible.
             std::vector<P> v{P::resetPage};
             v.insert(v.end(), defaults.begin(), defaults.end());
             return v;
         }()},
    };
    for (const auto& c : cases) {
        ViewChrome vc;
        vc.modePillOrder = c.order;
        vc.modePillVisible = c.visible;
        EXPECT_EQ(rules::visibleModePills(vc), c.expected);
    }
}

TEST_F(ModeStripTest, DefaultPillsLightWithTheirModesAndAClickSwitchesThem) {
    ModeStrip strip(store().playback(), store().view(), store().shell(), store());
    strip.resize(1100, strip.sizeHint().height());
    strip.show();
    EXPECT_EQ(shownTitles(strip),
              QStringList({"Cue", "Multi-Play", "Fade In", "Fade Out", "Loop", "Cross Fade", "Rapid Fire", "Duck",
                           "Playlist", "Next", "Shuffle", "Equalizer", "Search", "Keys", "Video"}));
    EXPECT_FALSE(strip.doneButton()->isVisible());

    // The same pointer is used across both clicks, so switching a mode has to update the pill in
    // place and not rebuild it.
    QVButton* loop = strip.cell(ModePillID::loop)->pill;
    EXPECT_FALSE(loop->isChecked());
    click(loop);
    EXPECT_TRUE(store().playback().modes().isOn(ModePillID::loop));
    // The mode must reach the engine as well as the store, since a lit pill alone changes no
    // playback.
    EXPECT_TRUE(store().engine().loopGlobal());
    EXPECT_TRUE(loop->isChecked());
    click(loop);
    EXPECT_FALSE(store().playback().modes().isOn(ModePillID::loop));
    EXPECT_FALSE(loop->isChecked());

    // Cue and Multi-Play light opposite each other.
    click(strip.cell(ModePillID::cue)->pill);
    EXPECT_FALSE(store().playback().modes().multiPlay());
    EXPECT_TRUE(strip.cell(ModePillID::cue)->pill->isChecked());
    EXPECT_FALSE(strip.cell(ModePillID::multiPlay)->pill->isChecked());

    // Keys: the tooltip follows the store at once.
    const bool keys = store().view().padKeyCommandsEnabled();
    click(strip.cell(ModePillID::keys)->pill);
    EXPECT_NE(store().view().padKeyCommandsEnabled(), keys);
    // The expected state is the opposite of the one read before the click: if key commands were
    // on, the tooltip must no longer start with ON.
    EXPECT_EQ(strip.cell(ModePillID::keys)->pill->toolTip().startsWith("ON"), !keys);
    test::savePng(strip, "mode_strip");
}

TEST_F(ModeStripTest, CustomisingHidesAndReordersPillsAndClicksSwitchNothing) {
    ModeStrip strip(store().playback(), store().view(), store().shell(), store());
    strip.resize(1300, 60);
    strip.show();
    // A long press on an unlit pill starts customising and leaves it unlit.
    QVButton* shuffle = strip.cell(ModePillID::shuffle)->pill;
    // Only the press is sent, with no release, so the long press stays pending and fireNow can
    // complete it without waiting out the hold time.
    QTest::mousePress(shuffle, Qt::LeftButton, {}, shuffle->rect().center());
    ASSERT_TRUE(strip.cell(ModePillID::shuffle)->longPress->pending());
    strip.cell(ModePillID::shuffle)->longPress->fireNow();
    EXPECT_TRUE(store().view().modeStripCustomizing());
    EXPECT_EQ(store().shell().statusMessage(), "Customize mode strip — X hides · arrows reorder · Done when finished");
    // The pill under the press was rebuilt; the release lands on the new one and switches nothing.
    QVButton* shuffleNow = strip.cell(ModePillID::shuffle)->pill;
    QTest::mouseClick(shuffleNow, Qt::LeftButton, {}, shuffleNow->rect().center());
    EXPECT_FALSE(store().playback().modes().isOn(ModePillID::shuffle));
    EXPECT_TRUE(strip.doneButton()->isVisible());
    EXPECT_TRUE(strip.cell(ModePillID::loop)->hide->isVisible());
    EXPECT_TRUE(strip.cell(ModePillID::loop)->left->isVisible());
    // The strip is given the height it now asks for, as the customising controls are part of its
    // layout.
    strip.resize(1300, strip.sizeHint().height());
    test::savePng(strip, "mode_strip_customizing");

    // Hide badge; a pill hidden and shown again returns to its place.
    const QStringList all = shownTitles(strip);
    ASSERT_TRUE(strip.cell(ModePillID::duck)->hide);
    click(strip.cell(ModePillID::duck)->hide);
    EXPECT_FALSE(shownTitles(strip).contains("Duck"));
    EXPECT_EQ(store().shell().statusMessage(), "Hidden · Duck (View menu to restore)");
    // Hiding changes only the visibility and not the order, so Duck returns between Rapid Fire and
    // Playlist and the whole list matches again.
    store().view().setModePillVisible(ModePillID::duck, true);
    EXPECT_EQ(shownTitles(strip), all);
    EXPECT_EQ(store().shell().statusMessage(), "Show · Duck");
    // Duck is hidden again on purpose: the moves below then write an order that lacks it.
    click(strip.cell(ModePillID::duck)->hide);
    // Arrows: Loop one place left; the first pill cannot go further left.
    click(strip.cell(ModePillID::loop)->left);
    // Loop was fifth, behind Fade Out; one step left swaps the two and makes it fourth.
    EXPECT_EQ(shownTitles(strip).mid(0, 5), QStringList({"Cue", "Multi-Play", "Fade In", "Loop", "Fade Out"}));
    click(strip.cell(ModePillID::cue)->left);
    EXPECT_EQ(shownTitles(strip).first(), "Cue");
    // Second-last to last.
    const QStringList before = shownTitles(strip);
    // Keys stands just before Video, so one step right makes it the last pill. The size check
    // shows that a move neither loses nor doubles a pill.
    click(strip.cell(ModePillID::keys)->right);
    EXPECT_EQ(shownTitles(strip).last(), "Keys");
    EXPECT_EQ(shownTitles(strip).size(), before.size());
    // A move writes the shown order first, so a pill hidden before it comes back at the end.
    store().view().setModePillVisible(ModePillID::duck, true);
    // Duck is visible but missing from the written order, so it follows the listed pills, by the
    // same rule as Reset Page in the ordering test.
    EXPECT_EQ(shownTitles(strip).last(), "Duck");

    click(strip.doneButton());
    EXPECT_FALSE(store().view().modeStripCustomizing());
    // Outside customising the hide badge does not exist at all: the pointer is null, not a hidden
    // button.
    EXPECT_FALSE(strip.cell(ModePillID::loop)->hide);
    EXPECT_TRUE(strip.cell(ModePillID::loop)->pill->isVisible());
}

TEST_F(ModeStripTest, AnEmptyStripSaysHowToRestoreAndLongPressStartsCustomising) {
    ModeStrip strip(store().playback(), store().view(), store().shell(), store());
    strip.show();
    ViewChrome vc = store().view().viewChrome();
    // A default pill without an entry would stay visible, so the strip can only become empty when
    // the map names each of them.
    for (auto& [t, on] : vc.modePillVisible)
        on = false;
    store().view().setViewChrome(vc);
    ASSERT_TRUE(strip.emptyLabel());
    EXPECT_TRUE(strip.emptyLabel()->isVisible());
    EXPECT_EQ(strip.emptyLabel()->text(), "Mode strip empty · View menu or long-press empty area");
    QTest::mousePress(strip.emptyLabel(), Qt::LeftButton, {}, strip.emptyLabel()->rect().center());
    // With no pills left there is no pill to press, so the empty label needs a long press of its
    // own to start customising.
    strip.emptyLongPress()->fireNow();
    EXPECT_TRUE(store().view().modeStripCustomizing());
    EXPECT_EQ(strip.emptyLabel()->text(), "All pills hidden — use View → Mode Strip to restore");
    // Done has to stay reachable with no pills shown, or customising could not be ended from the
    // strip.
    EXPECT_TRUE(strip.doneButton()->isVisible());
}

TEST_F(ModeStripTest, PillMenusHideAndSetTheDefaultFadeTimes) {
    ModeStrip strip(store().playback(), store().view(), store().shell(), store());
    strip.show();
    // The caller owns the returned menu, so each one is held in a unique_ptr.
    std::unique_ptr<QMenu> fadeIn(strip.pillContextMenu(ModePillID::fadeIn));
    EXPECT_EQ(texts(fadeIn.get()),
              QStringList({"Hide “Fade In” from Strip", "Customize Mode Strip…", "—", "Default fade-in time", "0.5s",
                           "✓ 1.0s", "1.5s", "2.0s", "3.0s", "—", "Board Settings…"}));
    action(fadeIn.get(), "2.0s")->trigger();
    EXPECT_DOUBLE_EQ(store().engine().fadeInDefault(), 2.0);
    EXPECT_EQ(store().shell().statusMessage(), "Fade In default · 2.0s");
    // The tick is set when a menu is built, so a new one is made to see it move from 1.0s to 2.0s.
    fadeIn.reset(strip.pillContextMenu(ModePillID::fadeIn));
    EXPECT_TRUE(action(fadeIn.get(), "✓ 2.0s"));
    EXPECT_EQ(strip.cell(ModePillID::fadeIn)->pill->toolTip(),
              "MODE: when lit, every cue fades in (2.0s). Long-press to customize strip. Right-click for times.");

    // False selects the fade-out time. 1.2 lies between the listed 1.0 and 1.5, and no entry may
    // be ticked, so the current time is matched and not taken to its nearest neighbour.
    store().playback().modes().setFadeDefault(false, 1.2);
    std::unique_ptr<QMenu> fadeOut(strip.pillContextMenu(ModePillID::fadeOut));
    for (QAction* a : fadeOut->actions())
        EXPECT_FALSE(a->text().startsWith("✓")) << "1.2 s is not on the list";
    EXPECT_TRUE(action(fadeOut.get(), "Fade active now (one-shot)"));
    std::unique_ptr<QMenu> loop(strip.pillContextMenu(ModePillID::loop));
    // The one-shot fade is offered on the Fade Out pill and must not turn up in the menu of
    // another mode such as Loop.
    EXPECT_FALSE(action(loop.get(), "Fade active now (one-shot)"));

    action(loop.get(), "Hide “Loop” from Strip")->trigger();
    EXPECT_FALSE(shownTitles(strip).contains("Loop"));
    // Loop's pill has just been hidden, yet its open menu must still work, so the actions cannot
    // depend on the pill being there.
    action(loop.get(), "Customize Mode Strip…")->trigger();
    EXPECT_TRUE(store().view().modeStripCustomizing());
}

TEST_F(ModeStripTest, TheOneShotFadeFadesTheLastVoiceOrSaysNothingPlays) {
    ModeStrip strip(store().playback(), store().view(), store().shell(), store());
    // No pad has been fired yet, so there is no voice to fade and only the message may change.
    strip.fadeActiveNow();
    EXPECT_EQ(store().shell().statusMessage(), "Nothing playing to fade");

    const auto pads = padsWithAudio();
    // Both pads have to sound together; without multi-play, firing the second could end the first
    // and leave nothing to choose between.
    store().playback().modes().setMultiPlay(true);
    fireUntilSounding(pads[0]);
    fireUntilSounding(pads[1]);
    ASSERT_EQ(store().engine().voices().size(), 2u);
    // A fade of 0.2 s is well over after the 0.6 s advance below, so the faded voice is gone when
    // the voices are counted.
    store().playback().modes().setFadeDefault(false, 0.2);
    strip.fadeActiveNow();
    EXPECT_EQ(store().shell().statusMessage(), "Fading active…");
    rig.advance(0.6);
    ASSERT_EQ(store().engine().voices().size(), 1u) << "one voice faded out";
    EXPECT_TRUE(store().engine().isButtonPlaying(pads[0].id)) << "the last voice is the one faded";
}

TEST_F(ModeStripTest, AtTheSmallestWindowEveryPillIsReachedByTheWheelAndByTheKeyboard) {
    ShellParts parts;
    // The strip comes from the registered board parts, so it gets the width the real window layout
    // leaves it and not one picked by the test.
    addBoardParts(parts);
    ShellRoot root(store(), parts);
    root.resize(1280, 800);
    root.show();
    settle();
    auto* strip = root.findChild<ModeStrip*>();
    ASSERT_NE(strip, nullptr);
    QWidget* viewport = strip->scrollArea()->viewport();
    // Maps the pill into viewport coordinates and asks for its whole rectangle, so a pill cut off
    // at the edge does not count as in view.
    const auto inView = [&](QWidget* pill) {
        const QRect r(pill->mapTo(viewport, QPoint(0, 0)), pill->size());
        return viewport->rect().contains(r);
    };
    const QVButton* last = strip->cell(strip->shownPills().back())->pill;
    // If all the pills fitted, the scrolling checks below would pass without any scrolling.
    ASSERT_FALSE(inView(strip->cell(strip->shownPills().back())->pill)) << "the pills are wider than the strip";
    test::savePng(*strip, "mode_strip_1280_start");

    // A plain (vertical) mouse wheel moves the row sideways until the last pill is in view, and back.
    for (int i = 0; i < 30 && !inView(const_cast<QVButton*>(last)); ++i) {
        const QPoint at = viewport->rect().center();
        // A vertical delta of -120 is one notch of an ordinary wheel. The loop stops after 30
        // notches, so a strip that ignores the wheel fails the next check instead of hanging.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_TRUE(inView(const_cast<QVButton*>(last)));
    test::savePng(*strip, "mode_strip_1280_end");
    QVButton* keys = strip->cell(ModePillID::keys)->pill;
    const bool keysOn = store().view().padKeyCommandsEnabled();
    click(keys);
    EXPECT_NE(store().view().padKeyCommandsEnabled(), keysOn) << "a pill scrolled into view takes clicks";
    // A single event of 30 notches, 3600 units, is as much as the loop above could have used; the
    // scroll bar stops at its minimum, so the value ends at exactly 0.
    QWheelEvent back(viewport->rect().center(), viewport->mapToGlobal(viewport->rect().center()), QPoint(),
                     QPoint(0, 120 * 30), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &back);
    EXPECT_EQ(strip->scrollArea()->horizontalScrollBar()->value(), 0);

    // Tab walks the pills in strip order; each one that takes the focus is scrolled fully into view, and
    // Return presses it.
    QVButton* first = strip->cell(strip->shownPills().front())->pill;
    // The focus reason matters: focus given as if by Tab makes Return press the pill, while window
    // activation, tried at the end, does not.
    first->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i < strip->shownPills().size(); ++i) {
        QVButton* pill = strip->cell(strip->shownPills()[i])->pill;
        // Stops at the first pill that misses the focus, as the keys sent afterwards would reach
        // the wrong widget.
        ASSERT_EQ(QApplication::focusWidget(), pill) << i;
        EXPECT_TRUE(inView(pill)) << title(strip->shownPills()[i]);
        if (strip->shownPills()[i] == ModePillID::keys) {
            QTest::keyClick(pill, Qt::Key_Return);
            // The click further up had switched key commands away from keysOn, so one press by
            // Return brings them back to it.
            EXPECT_EQ(store().view().padKeyCommandsEnabled(), keysOn) << "Return switches the focused pill back";
        }
        // No Tab is sent from the last pill, since that would carry the focus on past the end of
        // the row.
        if (i + 1 < strip->shownPills().size()) QTest::keyClick(pill, Qt::Key_Tab);
    }
    test::savePng(*strip, "mode_strip_1280_keyboard");

    // The window's first focus (no Tab) lands without a ring, and Return there presses nothing.
    const bool multi = store().playback().modes().multiPlay();
    // The first pill is Cue in the default order, so multiPlay is the flag a mistaken press would
    // act on.
    first->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(store().playback().modes().multiPlay(), multi);
}

} // namespace
} // namespace qv
