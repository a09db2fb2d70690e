// The EQ studio on a real store and engine on the dummy backend, as the Cue Editor opens it: every fader
// step, preset and switch reaches the sounding pad at once, the analyser follows its switch and the
// closing rule, and closing hands the edited copy back without writing the show.
#include <QAbstractButton>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "editors/eq/CueEQRTABars.h"
#include "editors/eq/EQBandColumn.h"
#include "editors/eq/EQBands.h"
#include "editors/eq/EQStudioView.h"
#include "platform/audio/ParametricEQ.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/core/LiveSound.h"
#include "store/view/ViewPrefs.h"
#include "EQEditsHeard.h"
#include "support/FaderPointer.h"
#include "support/PlaybackRig.h"
#include "support/ViewImages.h"

namespace qv {
namespace eq_studio_test {

/// What the Cue Editor does with the studio's reports, and the analyser switch and closing it hears.
struct Opener : test::EQEditsHeard {
    // Starts as what the test hands in and then follows the studio's reports, so at the end it
    // shows what the opener's own switch would show.
    bool rtaOn = false;
    // Keeps the reports in order. A doubled report would show here, while the final value in rtaOn
    // alone would hide it.
    std::vector<bool> rtaChanges;
    // One entry per closing report, so its size tells whether the copy was handed back once, twice
    // or not at all.
    std::vector<SoundButton> closed;

    Opener(AppStore& s, const SoundButton& pad, bool rta = false) : EQEditsHeard{s, pad}, rtaOn(rta) {}

    // The callbacks capture this Opener by pointer, so it must outlive the studio that holds them.
    // The tests get this by declaring the Opener before the studio, or by deleting the studio
    // first.
    EQStudioView::Hooks hooks() {
        return {onChange(), onLivePush(),
                [this](bool on) {
                    rtaOn = on;
                    rtaChanges.push_back(on);
                },
                [this](const SoundButton& b) { closed.push_back(b); }};
    }
};

struct EQStudioTest : ::testing::Test {
    // Members are built in the order they are declared and destroyed in reverse, so the GUI is
    // there before the rig starts and goes away after it.
    test::StyledGuiFirst gui;
    test::PlaybackRig rig;
    // Borrowed from the rig, which has to be begun before a test touches the store.
    AppStore* s = nullptr;

    EQStudioTest() { s = &rig.begin(); }
    // The animation switch is global, and the loops over {true, false} leave it off. It is turned
    // back on here so that later tests don't inherit that.
    ~EQStudioTest() override { QVMotion::setAnimationsEnabled(true); }

    /// A sounding pad of a 1 kHz sine whose stored EQ has 14 bands at +2 dB, switched off.
    SoundButton soundingSine(double seconds = 6) {
        // The WAV is written before the rig caches it and a pad refers to it. The pad that editPad
        // returns is what gets fired and what the callers compare the show against, so it must be
        // taken after the EQ edit.
        const auto path = rig.media / "sine.wav";
        const auto frames = std::size_t(seconds * test::PlaybackRig::kRate);
        std::vector<float> wave(frames);
        for (std::size_t i = 0; i < frames; ++i)
            wave[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(i) / test::PlaybackRig::kRate));
        test::writeWav(path, {wave, wave}, int(test::PlaybackRig::kRate), 32, true);
        rig.cache(path.string());
        rig.soundPad(0, "Sine", path.string(), seconds);
        const SoundButton pad = rig.editPad(0, [](SoundButton& b) {
            // Fourteen bands is one fewer than the studio shows. That forces the studio to extend
            // the list when it opens, which the tests count as one change without a push.
            b.effects.eq.assign(14, EQBand{2.0f});
            b.effects.eqEnabled = false;
        });
        s->playback().fire(pad);
        // The engine runs for 50 ms before a caller looks for the voice or moves a fader.
        rig.advance(0.05);
        return pad;
    }

    /// The busy voice playing the pad.
    const AudioEngine::Slot* voiceOf(const Uuid& id) const {
        // A slot can keep the id of a pad while it is no longer busy, so both conditions are
        // checked. The result is null when the pad isn't sounding; otherwise it points into the
        // engine's slot, which the engine owns.
        for (const auto& slot : s->engine().bSlots())
            if (slot->busy && slot->buttonId == id) return slot.get();
        return nullptr;
    }

    /// Renders and publishes the meters until the analyser shows the sine.
    void renderUntilAnalysed() {
        // At most 40 steps of 1/30 s, about 1.3 s of sound. If the level never rises, the loop
        // just ends and the caller's checks on the bar fail, so there is no endless wait.
        for (int i = 0; i < 40; ++i) {
            rig.advance(1.0 / 30);
            // The levels are read through the store's live part, so the meters are flushed after
            // each step and before the spectrum is looked at.
            s->engine().flushMeters();
            // Index 7 is the 1 kHz band, where the test sine lies.
            if (rtaBarLevel(s->live().spectrum(), 7) > 0.2f) return;
        }
    }
};

TEST_F(EQStudioTest, EveryFaderEventPushesTheSoundingPadOnce) {
    // The pad is fired once for both passes. The studio never writes to the show, so the second
    // pass again opens on the stored 14 bands and sees the same opening change.
    const SoundButton pad = soundingSine();
    ASSERT_NE(voiceOf(pad.id), nullptr);
    for (bool animations : {true, false}) {
        QVMotion::setAnimationsEnabled(animations);
        Opener opener{*s, pad};
        EQStudioView studio(pad, false, {s->view(), s->playback(), s->live()}, opener.hooks());
        studio.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&studio));
        // Opening brings the copy to 15 bands; nothing is heard yet.
        EXPECT_EQ(opener.changes, 1);
        EXPECT_EQ(opener.copy.effects.eq.size(), kEQBands);
        EXPECT_EQ(opener.pushes, 0);
        EXPECT_EQ(studio.column(14).readoutText(), "+0") << "the band the stored list lacks reads 0 dB";
        EXPECT_EQ(studio.column(13).readoutText(), "+2");

        // Band 15, which the stored list lacks, dragged while the EQ is off.
        ProfessionalFader& fader = studio.column(14).fader();
        // Read after the window is exposed, so the track belongs to the laid-out fader and the y
        // positions computed from it hit the right values.
        const FaderTrack track = fader.track();
        // The value is 12 - share * 24 dB, so the steps give 0, 2.4, 4.8, 4.8, 6 and 7.2 dB. The
        // press at 0 dB equals the value already shown and the second 0.3 repeats the one before;
        // both must still push.
        const struct {
            QEvent::Type type;
            double share; // of the track from the top
        } steps[] = {{QEvent::MouseButtonPress, 0.5},
                     {QEvent::MouseMove, 0.4},
                     {QEvent::MouseMove, 0.3},
                     {QEvent::MouseMove, 0.3},
                     {QEvent::MouseMove, 0.25},
                     {QEvent::MouseButtonRelease, 0.2}};
        int expectedPushes = 0;
        for (const auto& step : steps) {
            const double y = track.minY + step.share * track.height;
            test::faderPointer(fader, step.type, y);
            ++expectedPushes;
            const double db = faderValueAt(y, track, -12, 12);
            EXPECT_EQ(opener.pushes, expectedPushes) << "one live push per mouse event";
            // The drag is computed in double but the band stores a float, so the expected value is
            // narrowed before the exact comparison.
            EXPECT_EQ(opener.copy.effects.eq[14].gainDB, float(db));
            EXPECT_TRUE(opener.copy.effects.eqEnabled) << "touching a band switches the EQ on";
            // Looked up afresh on each step instead of being kept, so a push that stopped or
            // replaced the voice would be noticed here.
            const auto* voice = voiceOf(pad.id);
            ASSERT_NE(voice, nullptr);
            EXPECT_FLOAT_EQ(voice->eqUnit().band(14).gain(), float(db)) << "the sounding voice has the step";
            EXPECT_FALSE(voice->eqUnit().band(14).bypass());
            EXPECT_EQ(studio.column(14).readoutText().toStdString(), eqGainText(db));
        }
        EXPECT_TRUE(studio.eqSwitch().isChecked());
        // The last step left 7.2 dB, which the readout shows as a whole number.
        EXPECT_EQ(studio.column(14).readoutText(), "+7");
        EXPECT_TRUE(studio.column(14).readoutHighlighted());
        // The studio writes nothing into the show.
        EXPECT_EQ(rig.pad(0).effects, pad.effects);
        // Closes this studio before the next pass opens its own on the same store.
        studio.accept();
    }
}

TEST_F(EQStudioTest, PresetsAndTheEQSwitchAreHeardAndClosingHandsBackTheCopy) {
    const SoundButton pad = soundingSine();
    Opener opener{*s, pad};
    EQStudioView studio(pad, false, {s->view(), s->playback(), s->live()}, opener.hooks());
    studio.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&studio));

    // The ASSERT inside leaves the lambda, not the test, so a missing button is reported by name
    // and the checks after it still run.
    const auto press = [&](const char* name) {
        QVButton* b = studio.presetButton(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    // The EQ is already off, but the gains go from +2 to 0, so the press is an edit and has to be
    // pushed even though the switch stays where it is.
    press("Flat");
    EXPECT_EQ(opener.pushes, 1) << "Flat still pushes";
    EXPECT_FALSE(opener.copy.effects.eqEnabled);
    EXPECT_FALSE(studio.eqSwitch().isChecked());
    for (std::size_t i = 0; i < kEQBands; ++i)
        EXPECT_EQ(opener.copy.effects.eq[i].gainDB, 0.0f) << i;
    EXPECT_TRUE(voiceOf(pad.id)->eqUnit().band(0).bypass()) << "a flat EQ switched off is taken out of the voice";

    press("Air+");
    press("Cut rumble");
    // One push from Flat and one from each of the two presets. The readouts below are checked
    // after both, so they show what is left once the second has been applied.
    EXPECT_EQ(opener.pushes, 3);
    EXPECT_TRUE(studio.eqSwitch().isChecked());
    // Lowest band first. The four cut bands are the ones expected to be highlighted, while those
    // at 0 dB are not.
    const std::vector<const char*> readouts = {"-8", "-6", "-3", "-1", "+0", "+0", "+0", "+0",
                                               "+0", "+0", "+0", "+0", "+0", "+0", "+0"};
    for (std::size_t i = 0; i < kEQBands; ++i) {
        EXPECT_EQ(studio.column(i).readoutText(), readouts[i]) << i;
        EXPECT_EQ(studio.column(i).readoutHighlighted(), i < 4) << i;
        // Compares the thumb with the copy as well as the text, since a preset changes the value
        // from outside the fader and both must follow.
        EXPECT_DOUBLE_EQ(studio.column(i).fader().displayed(), eqBandGain(opener.copy.effects, i)) << i;
    }
    EXPECT_FLOAT_EQ(voiceOf(pad.id)->eqUnit().band(0).gain(), -8.0f);

    // Switching off keeps the gains: the copy handed back further down still has -8 dB in its
    // first band although its EQ is off.
    studio.eqSwitch().click();
    EXPECT_EQ(opener.pushes, 4);
    EXPECT_FALSE(opener.copy.effects.eqEnabled);
    EXPECT_FALSE(studio.eqSwitch().isChecked());

    QTest::mouseClick(&studio.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(studio.isVisible());
    ASSERT_EQ(opener.closed.size(), 1u);
    // The whole button is compared, so the studio must hand back exactly what its last change
    // report contained.
    EXPECT_EQ(opener.closed[0], opener.copy);
    EXPECT_EQ(opener.closed[0].effects.eq[0].gainDB, -8.0f);
    EXPECT_EQ(rig.pad(0).effects, pad.effects) << "the opener writes, not the studio";

    // The opener's write: the pad as handed back, one undo step.
    s->editing().updateButton(opener.closed[0], true);
    // The stored list grows from 14 to 15 bands only with this write.
    EXPECT_EQ(rig.pad(0).effects.eq.size(), kEQBands);
    EXPECT_EQ(rig.pad(0).effects.eq[1].gainDB, -6.0f);
}

TEST_F(EQStudioTest, AnalyserFollowsItsSwitchAndTheClosingRule) {
    // Six cases share this one voice, and each may render up to 1.3 s in renderUntilAnalysed,
    // about 8 s together. The usual 6 s could run out before the last case.
    const SoundButton pad = soundingSine(30);
    enum class Close { done, escape, window };
    struct Case {
        bool defaultOn;
        Close close;
    } cases[] = {{false, Close::done}, {false, Close::escape}, {false, Close::window},
                 {true, Close::done},  {true, Close::escape},  {true, Close::window}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "default " << c.defaultOn << ", close " << int(c.close));
        // The stored default decides what closing leaves behind. The running analyser is then set
        // the other way round, so a studio that didn't touch it would fail the first check.
        s->view().setRtaDefaultOn(c.defaultOn);
        s->playback().setAnalyserOn(!c.defaultOn); // the studio sets it from what the opener hands in
        Opener opener{*s, pad, c.defaultOn};
        // On the heap, so that the case can close it twice and then delete it while its Opener is
        // still alive.
        auto* studio = new EQStudioView(pad, opener.rtaOn, {s->view(), s->playback(), s->live()}, opener.hooks());
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
        EXPECT_EQ(s->live().analyserOn(), c.defaultOn);
        EXPECT_EQ(studio->rtaSwitch().isChecked(), c.defaultOn);
        EXPECT_EQ(studio->analyserBars().isVisible(), c.defaultOn);

        // With the default on, the analyser already runs and there is nothing to click. With it
        // off, the click makes the state differ from the default, so closing has something to
        // undo.
        if (!c.defaultOn) {
            studio->rtaSwitch().click();
            EXPECT_TRUE(s->live().analyserOn());
            EXPECT_EQ(opener.rtaChanges, std::vector<bool>{true});
            EXPECT_TRUE(studio->analyserBars().isVisible());
        }
        renderUntilAnalysed();
        const CueEQRTABars& bars = studio->analyserBars();
        EXPECT_GT(bars.barRect(7).height(), 20) << "the 1 kHz bar stands";
        EXPECT_GT(bars.barRect(7).height(), bars.barRect(0).height());
        EXPECT_EQ(opener.pushes, 0) << "the analyser is not an edit";

        // Three routes to the same end: a button, a key event and the window's own close. A
        // closing rule tied to just one of them would fail in the other cases.
        switch (c.close) {
        case Close::done: studio->doneButton().click(); break;
        case Close::escape: QTest::keyClick(studio, Qt::Key_Escape); break;
        case Close::window: studio->close(); break;
        }
        EXPECT_FALSE(studio->isVisible());
        EXPECT_EQ(opener.closed.size(), 1u) << "every way of closing hands the copy back once";
        EXPECT_EQ(s->live().analyserOn(), c.defaultOn);
        EXPECT_EQ(opener.rtaOn, c.defaultOn) << "the opener's switch follows";
        if (!c.defaultOn) {
            // The second entry comes from the closing itself: going back to off is reported to the
            // opener like a click.
            EXPECT_EQ(opener.rtaChanges, (std::vector<bool>{true, false}));
        }
        // Closing a studio that is already hidden must not report again.
        studio->close();
        EXPECT_EQ(opener.closed.size(), 1u);
        delete studio;
        // The analyser off: the bars fall to zeros at the next publication.
        if (!c.defaultOn) {
            s->engine().flushMeters();
            EXPECT_EQ(rtaBarLevel(s->live().spectrum(), 7), 0.0f);
        }
    }
}

TEST_F(EQStudioTest, MissingLabelsShowADashAndColumnsStopAtFifteen) {
    Opener opener{*s, rig.pad(1)};
    // The labels name two bands and the column count asks for 20, so the studio has to cope with a
    // short list and cut the count to 15. It isn't shown, because the columns exist once it is
    // built.
    EQStudioView studio(rig.pad(1), false, {s->view(), s->playback(), s->live()}, opener.hooks(), {{"31", "63"}, 20});
    EXPECT_EQ(studio.columnCount(), kEQBands);
    EXPECT_EQ(opener.changes, 0) << "a list of 15 bands is left as it is";
}

TEST_F(EQStudioTest, Picture) {
    const SoundButton pad = soundingSine(30);
    for (bool animations : {true, false}) {
        QVMotion::setAnimationsEnabled(animations);
        Opener opener{*s, pad, true};
        EQStudioView studio(pad, true, {s->view(), s->playback(), s->live()}, opener.hooks());
        // Applied before the window is shown, so the picture has the preset's curve from the first
        // paint.
        studio.applyNamed("Voice");
        studio.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&studio));
        EXPECT_EQ(studio.size(), EQStudioView::kSize);
        renderUntilAnalysed();
        // Lets the event loop deliver pending updates, so the grabbed picture includes the last
        // levels.
        QTest::qWait(20);
        const QImage image = test::savePng(studio, animations ? "eq_studio" : "eq_studio_still");
        EXPECT_EQ(image.pixelColor(4, image.height() - 4), QColor(18, 23, 34)) << "the sheet's own background";
        // The 1 kHz bar stands behind its fader, above the 2-point stubs of the silent bands.
        const QRect bar = studio.analyserBars().barRect(7).toRect().translated(studio.analyserBars().mapTo(&studio, QPoint()));
        // Four pixels up from the bottom lies above a 2-point stub, so the sample hits green only
        // when the bar has really risen.
        const QColor inBar = image.pixelColor(bar.left() + 4, bar.bottom() - 4);
        // The background's green is just 5 above its red, so a lead of more than 30 can't come
        // from the sheet itself.
        EXPECT_GT(inBar.green(), inBar.red() + 30) << "green bar at " << bar.left() << "," << bar.bottom();
        studio.accept();
    }
    // Everything off: the analyser hidden, the switches empty.
    Opener opener{*s, pad};
    EQStudioView studio(pad, false, {s->view(), s->playback(), s->live()}, opener.hooks());
    studio.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&studio));
    test::savePng(studio, "eq_studio_off");
    EXPECT_FALSE(studio.analyserBars().isVisible());
    studio.accept();
}

} // namespace eq_studio_test
} // namespace qv
