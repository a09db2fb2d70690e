// The Mix pane: the master slider reaches both bus mixers and follows a change made elsewhere, the duck
// residual is heard on a ducked bed, the fade steppers stop at their bounds, the switches write their
// owners, and the two buttons turn the hub to the Devices and Patch panes.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <limits>

#include "PaneOnPlaybackRig.h"
#include "engine/AudioEngine.h"
#include "model/SettingsPane.h"
#include "model/UIPrefs.h"
#include "settings/PaneTestSupport.h"
#include "settings/SettingsControls.h"
#include "settings/panes/MixPane.h"
#include "store/command/ShowCommand.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

// Drives the Mix pane through its own controls, found by object name, and checks each change
// against the store, the audio engine, the kept settings or the rendered sound as well as the
// pane's labels. A test calls open() first, since the control lookups need a shown pane, and then
// either presses a control and reads the owner, or sets the owner and reads the control. `s` is
// filled in SetUp, so it may be used before open(). Extreme values are tried by key, click or
// direct call, and several steps run twice to catch a control that works just once.
struct MixPaneTest : PaneOnPlaybackRig {
    MixPane& open() { return showPane(new MixPane(s->playback(), s->view(), s->patch(), s->shell(), *s)); }
    QString text(const QString& name) const { return control<QLabel>(name)->text(); }
    /// The operator's keys on a focused slider.
    void key(const QString& slider, Qt::Key k) {
        // Home and End jump to the slider's ends, which lets a test reach both bounds without
        // knowing the slider's units. Events are processed afterwards so that posted work is done
        // before the labels are read.
        auto* w = control<QSlider>(slider);
        w->setFocus();
        QTest::keyClick(w, k);
        QApplication::processEvents();
    }
};

TEST_F(MixPaneTest, ShowsItsCardsAndReadouts) {
    // The volume is set by its named constant, which ties the 87% readout below to that constant
    // and not to whatever the rig left behind.
    s->playback().modes().setMasterVolume(TransportModes::kStartMasterVolume);
    open();
    EXPECT_EQ(cardTitles(*pane), (QStringList{"Equalizer", "Master", "Devices and patch"}));
    EXPECT_EQ(text("masterReadout"), "87%");
    EXPECT_EQ(text("duckReadout"), "35%");
    EXPECT_EQ(control<SettingsStepper>("fadeInDefault")->text(), "1.0");
    EXPECT_EQ(control<SettingsStepper>("fadeOutDefault")->text(), "1.0");
    EXPECT_TRUE(control<QCheckBox>("fixMonoOnImport")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("rtaDefaultOn")->isChecked());
    // These four are not kept past the session, and the pane says so.
    const QString session = text("sessionValuesNote");
    for (const char* word : {"session only", "master volume", "default fades", "duck residual"})
        EXPECT_TRUE(session.contains(QString::fromUtf8(word))) << word;
    savePng("mix_pane");
}

TEST_F(MixPaneTest, MasterReachesBothBusMixersAndFollowsOtherCallers) {
    open();
    AudioEngine& e = s->engine();
    // The second round starts from full instead of the start volume, so the way back down to zero
    // is covered too.
    for (int round = 0; round < 2; ++round) {
        key("masterVolume", Qt::Key_Home);
        EXPECT_FLOAT_EQ(s->playback().modes().masterVolume(), 0.0f);
        EXPECT_FLOAT_EQ(e.bBus()->outputVolume(), 0.0f);
        EXPECT_FLOAT_EQ(e.mBus()->outputVolume(), 0.0f);
        EXPECT_EQ(text("masterReadout"), "0%");
        key("masterVolume", Qt::Key_End);
        // At full master each mixer sits at its own bus gain, which need not be 1. The master
        // scales the two buses and doesn't overwrite their balance.
        EXPECT_FLOAT_EQ(e.bBus()->outputVolume(), e.broadcastBusGain());
        EXPECT_FLOAT_EQ(e.mBus()->outputVolume(), e.monitorBusGain());
        EXPECT_EQ(text("masterReadout"), "100%");
    }
    s->perform(ShowCommand::masterVolume(0.5f)); // the stage hero, the stacks strip, the remote
    // The slider counts in whole steps of kSliderScale, so a volume of 0.5 stands at half the
    // scale.
    EXPECT_EQ(control<QSlider>("masterVolume")->value(), MixPane::kSliderScale / 2);
    EXPECT_EQ(text("masterReadout"), "50%");
    // A NaN volume must not reach the label: the readout keeps the last good value, 50%.
    s->playback().modes().setMasterVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(text("masterReadout"), "50%");
}

TEST_F(MixPaneTest, DuckResidualIsHeardOnADuckedBedAndStaysInItsRange) {
    open();
    const auto bed = rig.cachedPad(0, "Bed", 0.5f, 5);
    s->playback().fire(bed);
    s->playback().modes().toggle(ModePillID::duck);
    // The slider works in thousandths: 200 / 1000 gives a residual of 0.2.
    control<QSlider>("duckAmount")->setValue(200); // a drag to 20 %
    EXPECT_FLOAT_EQ(s->engine().duckAmount(), 0.2f);
    EXPECT_EQ(text("duckReadout"), "20%");
    // The capture is emptied after the duck change so that the level read below comes from audio
    // rendered with the new residual. The bed's tone of 0.5 times 0.2 should give 0.1, within
    // 0.002.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_NEAR(rig.levelAt(0.05), 0.5f * 0.2f, 2e-3);

    for (int round = 0; round < 2; ++round) {
        // The range is narrower than 0 to 1: Home stops at 0.05, so a ducked bed is never silenced
        // by this slider, and End stops at 0.9.
        key("duckAmount", Qt::Key_Home);
        EXPECT_FLOAT_EQ(s->engine().duckAmount(), 0.05f);
        EXPECT_EQ(text("duckReadout"), "5%");
        key("duckAmount", Qt::Key_End);
        EXPECT_FLOAT_EQ(s->engine().duckAmount(), 0.9f);
        EXPECT_EQ(text("duckReadout"), "90%");
    }
    // NaN is refused here too, and the engine keeps the 0.9 left by the last End key.
    s->playback().modes().setDuckAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s->engine().duckAmount(), 0.9f);
}

TEST_F(MixPaneTest, FadeSteppersMoveByTenthsAndStopAtTheirBounds) {
    struct Case {
        const char* name;
        bool fadeIn;
        double max;
    };
    open();
    for (const Case c : {Case{"fadeInDefault", true, 10.0}, Case{"fadeOutDefault", false, 15.0}}) {
        SCOPED_TRACE(c.name);
        auto* stepper = control<SettingsStepper>(c.name);
        // Reads the owner afresh on each call, so the same expression serves before and after a
        // step.
        const auto live = [&] {
            return c.fadeIn ? s->playback().modes().fadeInDefault() : s->playback().modes().fadeOutDefault();
        };
        // From the default 1.0, two steps of 0.1 give 1.2.
        click(stepper->upButton());
        click(stepper->upButton());
        EXPECT_DOUBLE_EQ(live(), 1.2);
        EXPECT_EQ(stepper->text(), "1.2");
        s->playback().modes().setFadeDefault(c.fadeIn, 0.1);
        EXPECT_FALSE(stepper->downButton()->isEnabled());
        // One step below the bound, 9.9 for the fade in and 14.9 for the fade out, so a single
        // click lands exactly on the maximum and must disable the button.
        s->playback().modes().setFadeDefault(c.fadeIn, c.max - 0.1);
        click(stepper->upButton());
        EXPECT_DOUBLE_EQ(live(), c.max);
        EXPECT_FALSE(stepper->upButton()->isEnabled());
        s->playback().modes().chooseFadeDefault(c.fadeIn, 2.0); // the mode strip's menu
        EXPECT_EQ(stepper->text(), "2.0");
    }
}

TEST_F(MixPaneTest, SwitchesWriteTheirOwnersAndButtonsTurnTheHub) {
    open();
    // The two switches start opposite, RTA off and mono fix on. The first press therefore gives
    // true and false, and the second puts both back.
    for (const bool on : {true, false}) {
        click("rtaDefaultOn");
        EXPECT_EQ(s->view().rtaDefaultOn(), on);
        EXPECT_EQ(rig.settings->boolValue(UIPrefs::Key::rtaDefaultOn.name), on);
        click("fixMonoOnImport");
        EXPECT_EQ(s->playback().modes().fixMonoOnImport(), !on);
    }
    // In the second round the sheet is already open, so the buttons must change its pane without
    // closing it.
    for (int round = 0; round < 2; ++round) {
        click("openDevices");
        EXPECT_EQ(s->shell().settingsPane(), SettingsPane::audioDevices);
        EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showSetup));
        click("openPatch");
        EXPECT_EQ(s->shell().settingsPane(), SettingsPane::audioPatch);
        EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showSetup));
    }
}

} // namespace
} // namespace qv::test
