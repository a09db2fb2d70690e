// The EQ page of one channel over the editor state: every control pressed twice as an operator does, what
// is heard live and what is written, the page following undo and presets, and its picture.
#include "StripRig.h"

#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/InstantControls.h"
#include "audio_editor/views/MiniDawEqPage.h"
#include "model/audio_editor/MiniDawTrackEdit.h"
#include "shell/theme/QVButton.h"
#include "shell/widgets/ProfessionalFader.h"
#include "support/FaderPointer.h"
#include "support/ViewImages.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

using audioeditor::MiniDawEqPage;

// Shows one page over the rig's state in a host window, channel 1 unless told otherwise. The base
// classes are built first and destroyed last, so the application and the state outlive the host
// and the page it owns. Calling make() on this rig would destroy the state the page was built on.
struct EqPageRig : StripRig {
    explicit EqPageRig(int index = 1) {
        host.setStyleSheet("background: #1A2030");
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(12, 10, 12, 10);
        page = new MiniDawEqPage(*state, index, &host);
        layout->addWidget(page);
        host.resize(900, 180);
        host.show();
        QCoreApplication::processEvents();
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The position y is in the fader's own coordinates. With release false the band stays held,
    // and the caller has to send the release itself.
    void pressBand(int band, double y, bool release = true) {
        auto* f = page->band(band)->fader();
        faderPointer(*f, QEvent::MouseButtonPress, y);
        if (release) faderPointer(*f, QEvent::MouseButtonRelease, y);
    }
    // Presses and releases at one point with no move between, so the press alone has to carry the
    // knob there. An x outside the slider, such as -10 or its width plus 10, ends at the limit of
    // the range.
    void dragGain(double x) {
        auto* g = page->gainSlider();
        const QPoint at(int(x), g->height() / 2);
        QTest::mousePress(g, Qt::LeftButton, {}, at);
        QTest::mouseRelease(g, Qt::LeftButton, {}, at);
    }
    // Reads the session and not the page, so that a test can tell what is written from what is
    // merely displayed.
    const MiniDawTrack& shown() const { return track(page->trackIndex()); }

    QWidget host;
    MiniDawEqPage* page = nullptr;
};

TEST(AudioEditorEqPage, PictureOfAShapedChannelAndOfTheEqOff) {
    EqPageRig rig;
    rig.updates().applyEQPreset("Voice", 1);
    rig.updates().setChannelGainQuiet(1, -3.5);
    rig.settle();
    EXPECT_EQ(rig.page->gainReadout()->text(), "-3.5 dB");
    EXPECT_EQ(rig.page->band(6)->readout()->text(), "+4");
    EXPECT_EQ(rig.page->band(0)->label()->text(), "31");
    EXPECT_EQ(rig.page->band(14)->label()->text(), "16k");
    const QImage on = savePng(rig.host, "eq_page");
    EXPECT_FALSE(on.isNull());
    rig.click(rig.page->eqSwitch());
    const QImage off = savePng(rig.host, "eq_page_off");
    // The two pictures are compared with each other and not with a stored one, so this proves just
    // that switching the EQ off changes the look.
    EXPECT_NE(on, off);
}

TEST(AudioEditorEqPage, TheSwitchDimsAtOnceAndWritesLaterTwice) {
    EqPageRig rig;
    // The first click is expected to give false because the blank mix opens with its EQ on. Until
    // settle() runs the queue, the page shows the new state and the session still holds the old
    // one, hence the comparison with !expected.
    for (bool expected : {false, true}) {
        rig.forget();
        rig.click(rig.page->eqSwitch());
        EXPECT_EQ(rig.page->isOn(), expected);
        EXPECT_DOUBLE_EQ(rig.page->bandRowOpacity(), expected ? 1.0 : MiniDawEqPage::kOffOpacity);
        EXPECT_EQ(rig.page->bandRow()->testAttribute(Qt::WA_TransparentForMouseEvents), !expected);
        EXPECT_EQ(rig.shown().eq.enabled, !expected) << "the session hears it later";
        EXPECT_TRUE(rig.fake->eqs.empty());
        rig.settle();
        ASSERT_FALSE(rig.fake->eqs.empty()) << "heard before the session write";
        EXPECT_EQ(rig.fake->eqs.front().second.enabled, expected);
        EXPECT_EQ(rig.shown().eq.enabled, expected);
        EXPECT_EQ(rig.page->isOn(), expected);
    }
    // Both presses fall into one merging window on the same channel, so a single undo takes back
    // the pair.
    EXPECT_EQ(rig.store->document().undoDepth(), 1) << "one channel within 0.65 s";
}

TEST(AudioEditorEqPage, PresetsTwiceEachTurnTheEqOnAndShowTheirGains) {
    EqPageRig rig;
    for (int i = 0; i < 6; ++i) {
        const auto name = MiniDawTrackEdit::eqPresetNames[std::size_t(i)];
        const auto row = MiniDawTrackEdit::eqPreset(name);
        for (int press = 0; press < 2; ++press) {
            // The click toggles, so it turns the EQ off just because the round before left it on.
            // The assertion below stops the test if that no longer holds.
            rig.click(rig.page->eqSwitch()); // EQ off first; the preset turns it back on
            rig.settle();
            ASSERT_FALSE(rig.shown().eq.enabled);
            // Taken after the settle, right before the preset is pressed. The rise by one is then
            // checked without moving the clock, so a preset refreshes the chrome without the usual
            // delay.
            const auto epoch = rig.state->bottomChromeEpoch;
            rig.click(rig.page->presetButton(i));
            EXPECT_EQ(rig.state->bottomChromeEpoch, epoch + 1) << name << ": the strip is rebuilt";
            EXPECT_EQ(rig.shown().eq.gainsDB, std::vector<double>(row.begin(), row.end())) << name;
            EXPECT_TRUE(rig.shown().eq.enabled);
            rig.settle();
            EXPECT_TRUE(rig.page->isOn()) << name << ": the switch follows";
            for (int b = 0; b < 15; ++b) EXPECT_DOUBLE_EQ(rig.page->band(b)->shownValue(), row[std::size_t(b)]) << name;
        }
    }
}

TEST(AudioEditorEqPage, BandDragIsHeardLiveAndWrittenOnReleaseTwice) {
    EqPageRig rig;
    auto* band = rig.page->band(3);
    const auto track = band->fader()->track();
    // The points lie 5 px beyond the fader's travel and are held to its ends: +12 above the top,
    // -12 below the bottom. Going from one end to the other also ensures that the session's gain
    // differs from the new one while the band is held.
    for (const auto& [y, gain, text] : {std::tuple{track.minY - 5, 12.0, "+12"}, std::tuple{track.maxY + 5, -12.0, "-12"}}) {
        rig.forget();
        rig.pressBand(3, y, false);
        ASSERT_FALSE(rig.fake->eqs.empty());
        EXPECT_EQ(rig.fake->eqs.back().second.gainsDB[3], gain);
        EXPECT_TRUE(rig.fake->eqs.back().second.enabled);
        EXPECT_NE(rig.shown().eq.gainsDB[3], gain) << "the session waits for the release";
        EXPECT_EQ(band->readout()->text(), text);
        faderPointer(*band->fader(), QEvent::MouseButtonRelease, y);
        EXPECT_EQ(rig.shown().eq.gainsDB[3], gain);
        EXPECT_FALSE(band->dragging());
        rig.settle();
        EXPECT_EQ(band->shownValue(), gain);
    }
    // A model change during a drag (an undo) leaves the band under the hand.
    rig.pressBand(0, track.minY + track.height / 4, false);
    const double dragged = rig.page->band(0)->shownValue();
    MiniDawSession undone = rig.state->session();
    undone.tracks[1].eq.gainsDB[0] = -9;
    // The session says -9 while the band is still held. Following it would pull the fader away
    // from the pointer, so the band keeps its value, and the release then writes that value over
    // the -9.
    rig.state->setSession(undone);
    EXPECT_EQ(rig.page->band(0)->shownValue(), dragged);
    EXPECT_EQ(rig.page->band(0)->fader()->displayed(), dragged);
    faderPointer(*rig.page->band(0)->fader(), QEvent::MouseButtonRelease, track.minY + track.height / 4);
    EXPECT_NEAR(rig.shown().eq.gainsDB[0], dragged, 1e-9);
    // Undo after the drag: the band follows.
    undone = rig.state->session();
    undone.tracks[1].eq.gainsDB[0] = -9;
    // The same change as before, but nothing is held now, so the band and its readout take the -9.
    rig.state->setSession(undone);
    EXPECT_EQ(rig.page->band(0)->shownValue(), -9);
    EXPECT_EQ(rig.page->band(0)->readout()->text(), "-9");
}

TEST(AudioEditorEqPage, ChannelGainEndsTwice) {
    EqPageRig rig;
    rig.fake->playing = true;
    auto* g = rig.page->gainSlider();
    for (int press = 0; press < 2; ++press) {
        rig.dragGain(g->width() + 10);
        EXPECT_EQ(rig.shown().channelGainDB, 12);
        EXPECT_EQ(rig.page->gainReadout()->text(), "+12.0 dB");
        rig.forget();
        // The low end of -60 dB counts as silence. The scale sent is exactly 0, where the plain
        // formula would give 10^(-60/20) = 0.001, and the readout shows minus infinity.
        rig.dragGain(-10);
        EXPECT_EQ(rig.shown().channelGainDB, -60);
        EXPECT_EQ(rig.page->gainReadout()->text(), "\u2212\u221e");
        ASSERT_FALSE(rig.fake->scales.empty());
        EXPECT_EQ(rig.fake->scales.back().second, 0.0f) << "scaled to silence";
        rig.forget();
        // A signal scaled to 0 cannot be brought back by another factor, so the raise needs a new
        // plan, which is counted once the clock has moved on. The forget() before it limits the
        // count to this raise.
        rig.dragGain(g->width() + 10);
        rig.wait(0.05);
        EXPECT_EQ(rig.fake->reapplies, 1) << "raised from silence: planned anew";
    }
    EXPECT_DOUBLE_EQ(rig.shown().volume, 1) << "the fader is untouched";
    // Undo moves the slider back.
    ASSERT_TRUE(g->holding() || !g->dragging());
    MiniDawSession undone = rig.state->session();
    undone.tracks[1].channelGainDB = -6;
    // The slider stood at +12 after the loop. With no drag in progress it has to follow the
    // session to -6.
    rig.state->setSession(undone);
    EXPECT_EQ(g->value(), -6);
    EXPECT_EQ(rig.page->gainReadout()->text(), "-6.0 dB");
}

TEST(AudioEditorEqPage, AChannelWithFewOrManyGainsShowsFifteenBands) {
    StripRig base;
    MiniDawSession s = MiniDawSession::blank("Mix");
    // A list of one gain is filled up with zeros, so band 14 reads 0. The list of twenty below is
    // shown for its first fifteen. Both lists go into the state before the pages are built on it.
    s.tracks[1].eq.gainsDB = {3};
    s.tracks[2].eq.gainsDB = std::vector<double>(20, -2);
    base.make(s);
    MiniDawEqPage few(*base.state, 1);
    EXPECT_EQ(few.band(0)->shownValue(), 3);
    EXPECT_EQ(few.band(14)->shownValue(), 0);
    MiniDawEqPage many(*base.state, 2);
    EXPECT_EQ(many.band(14)->shownValue(), -2);
}

} // namespace
} // namespace qv::test
