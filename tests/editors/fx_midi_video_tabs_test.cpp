// The Cue Editor's FX, MIDI and Video pages on a real store and engine (dummy device): which edits are
// heard at once and how often they reach the engine, the value texts, the MIDI binding that appears only
// once edited, the video surface's downstage-monitor rules, and pictures of the three pages.
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

#include "CueEditorTest.h"
#include "editors/EditorsParts.h"
#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/tabs/FxTab.h"
#include "editors/cue/tabs/MidiTab.h"
#include "editors/cue/tabs/TabControls.h"
#include "editors/cue/tabs/VideoTab.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "shell/top/StageOutputs.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/ViewImages.h"

// Its own namespace: the suite is built as one unit with the other editors' tests.
namespace qv::fx_midi_video_tabs_test {
namespace {

using Fader = FxTab::Fader;

// Every test here that needs a store builds on this. The base fixture supplies the rig and the
// store `s`; this layer adds a running count of live effect pushes, so a test can tell an edit
// that reached the engine from one that stayed in the sheet.
struct FxMidiVideoTabsTest : test::CueEditorTest {
    void SetUp() override {
        QVMotion::setAnimationsEnabled(true); // as operators run the program
        CueEditorTest::SetUp();
        // The pad id in the signal is ignored, so a push for any pad raises the count. With the
        // editing object as context, Qt drops the connection when that object is destroyed.
        QObject::connect(&s->editing(), &ShowEditing::effectsPushedLive, &s->editing(),
                         [this](const Uuid&) { ++pushes; });
    }
    // Grows over the whole test. A test that checks single steps has to compare the count before
    // and after each one.
    int pushes = 0;
};

/// The operator drags the slider to the position of `value` and lets go.
void drag(BoundSlider* slider, double value, double lo, double hi) {
    // While the slider is down, Qt treats a position change as a drag and emits the moved signal;
    // lifting it emits the released signal. Setting the value directly would skip the press and
    // release that a real drag produces.
    slider->setSliderDown(true);
    // Maps the value linearly onto the slider's steps: 120 in 0 to 400 is 0.3 of kSteps, and 12000
    // in 2000 to 18000 is 0.625. Rounding picks the nearest step, so the value read back can
    // differ slightly from the one asked for and callers compare with a tolerance. `lo` and `hi`
    // must be the control's own range and must differ.
    slider->setSliderPosition(int(std::lround((value - lo) / (hi - lo) * BoundSlider::kSteps)));
    slider->setSliderDown(false);
}

// Sends one left-button event at height `y`, in the middle of the fader's width.
void mouse(ProfessionalFader* f, QEvent::Type type, double y) {
    const QPointF at(f->width() / 2.0, y);
    // Follows Qt's convention for mouse events: a move names no causing button but reports the
    // left one as held, while a release names the left button and reports none as held any more.
    QMouseEvent e(type, at, f->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    // sendEvent delivers before it returns, so the event may live on the stack and the caller can
    // check the result on its next line.
    QApplication::sendEvent(f, &e);
}

/// The operator presses the fader at `from`, drags to `to` and lets go.
void dragFader(EffectFader* fader, double from, double to, double lo, double hi) {
    ProfessionalFader* f = fader->fader();
    // The track is read once, before the press, so all three events are placed on the same
    // geometry. The fader needs its final size by then, which is why pages driven this way are
    // shown in a Host first.
    const FaderTrack track = f->track();
    // The press lands at `from`, which need not be the value the fader holds, so the press can
    // itself change the value. The release repeats the position of the move. A drag therefore
    // carries two different values, which is the count of two pushes expected for the faders
    // below.
    mouse(f, QEvent::MouseButtonPress, faderThumbY(from, track, lo, hi));
    mouse(f, QEvent::MouseMove, faderThumbY(to, track, lo, hi));
    mouse(f, QEvent::MouseButtonRelease, faderThumbY(to, track, lo, hi));
}

/// A page as the sheet shows it: in the dark style, in its box where the sheet frames it.
struct Host {
    QWidget window;
    /// The window takes the page.
    template <class Page> Page& add(Page* page, const char* box = nullptr) {
        ShellStyle::applyTo(&window);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, toQColor(QVColor::appBg));
        window.setPalette(p);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(10, 10, 10, 10);
        // The cast gives both branches of the conditional one common type, as a page pointer and a
        // box pointer would not convert to each other.
        column->addWidget(box ? static_cast<QWidget*>(groupBox(QString::fromUtf8(box), page)) : page);
        window.resize(500, 600);
        // Showing the window lays the page out, which gives the faders real track heights, and it
        // is needed for isVisible() to be true on any child.
        window.show();
        return *page;
    }
};

// ---- Shared pieces

TEST(CueTabPieces, PercentTruncatesInTheFieldsPrecision) {
    // 0.35f is slightly below 0.35. Multiplied by 100 in double it gives 34.9999994, which would
    // truncate to 34%; the single-precision product rounds to exactly 35 first.
    EXPECT_EQ(wholePercent(0.35f), "35%") << "0.35f times 100 in single precision is 35";
    EXPECT_EQ(wholePercent(0.8f), "80%");
    EXPECT_EQ(wholePercent(2.0f), "200%");
    // 99.9 is cut to 99, not rounded up, so a level just short of full does not read as 100%.
    EXPECT_EQ(wholePercent(0.999f), "99%");
    EXPECT_EQ(wholePercent(0.5), "50%");
    EXPECT_EQ(wholePercent(-0.255), "-25%") << "towards zero";
    // Not-a-number, infinity and values too large for a whole number show a dash. Converting them
    // to an integer would be undefined behaviour in C++.
    EXPECT_EQ(wholePercent(std::nan("")), "\u2014%");
    EXPECT_EQ(wholePercent(1e300), "\u2014%");
    EXPECT_EQ(wholePercent(std::numeric_limits<float>::infinity()), "\u2014%");
}

TEST(CueTabPieces, StepperStaysOnTheGridAndInsideTheRange) {
    // Adding 0.1 over and over in double drifts: ten additions give 0.9999999999999999. The exact
    // comparison with 8.0 holds only if each step returns to the grid. The 85 presses are five
    // more than needed, so the upper stop is covered too.
    double v = 0;
    for (int i = 0; i < 85; ++i)
        v = stepperStepped(v, 0, 8, 0.1, true);
    EXPECT_EQ(v, 8.0) << "eighty tenths land on 8 and stop there";
    v = 0;
    for (int i = 0; i < 3; ++i)
        v = stepperStepped(v, 0, 8, 0.1, true);
    // Three tenths in double is not exactly the literal 0.3, hence the tolerance here, while the
    // text with one decimal must still be right.
    EXPECT_NEAR(v, 0.3, 1e-12);
    EXPECT_EQ(QString::asprintf("%.1f", v), "0.3");
    // One step down from 0.05 would pass zero, so the result is held at the lower end.
    EXPECT_EQ(stepperStepped(0.05, 0, 8, 0.1, false), 0.0);
    EXPECT_EQ(stepperStepped(60, 0, 127, 1, true), 61);
    EXPECT_EQ(stepperStepped(127, 0, 127, 1, true), 127);
    EXPECT_EQ(stepperStepped(200, 1, 127, 1, false), 127) << "a stored value past the end comes back into range";
}

// ---- FX

TEST(FxTabTexts, ReverbToneCaptionsAndTheLowPassOffEncoding) {
    // One frequency is read through both captions, because the two filters mean different things
    // by it. 25 Hz and 30 Hz count as off for the high-pass but are real settings for the
    // low-pass; 18000 Hz is the reverse. Negative values read as off for both.
    struct Case {
        float hz;
        const char* hpf;
        const char* lpf;
    } cases[] = {
        {0, "Verb HPF off", "Verb LPF off"},
        {25, "Verb HPF off", "Verb LPF 25 Hz"},
        {30, "Verb HPF off", "Verb LPF 30 Hz"},
        {120, "Verb HPF 120 Hz", "Verb LPF 120 Hz"},
        {12000, "Verb HPF 12000 Hz", "Verb LPF 12000 Hz"},
        {18000, "Verb HPF 18000 Hz", "Verb LPF off"},
        {-5, "Verb HPF off", "Verb LPF off"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reverbHpfCaption(c.hz), c.hpf) << c.hz;
        EXPECT_EQ(reverbLpfCaption(c.hz), c.lpf) << c.hz;
    }
    // An off low-pass is stored as 0, yet its slider runs up to 18000 with off at the right. These
    // two helpers convert between the forms: 0 or less is shown at 18000, and positions from 17500
    // up are stored as 0, while 17499 is still kept as a frequency. So 0 goes to 18000 and comes
    // back as 0.
    EXPECT_EQ(reverbLpfSliderValue(0), 18000) << "off sits at the right end";
    EXPECT_EQ(reverbLpfSliderValue(-1), 18000);
    EXPECT_EQ(reverbLpfSliderValue(5000), 5000);
    EXPECT_EQ(reverbLpfStored(12000), 12000.0f);
    EXPECT_EQ(reverbLpfStored(17499), 17499.0f);
    EXPECT_EQ(reverbLpfStored(17500), 0.0f);
    EXPECT_EQ(reverbLpfStored(18000), 0.0f);
}

// Runs a table of operator actions against one open sheet while the pad sounds. Each row states
// how many pushes the action may cause and what the sheet's copy must hold afterwards.
TEST_F(FxMidiVideoTabsTest, FxControlsPushOncePerChangeButVarispeedWaitsForTheFire) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 8.0);
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new FxTab(*model));
    // The pad is fired before any edit so that the rows act on a playing voice; if it does not
    // play, the test stops here.
    s->playback().fire(pad);
    ASSERT_TRUE(s->engine().isButtonPlaying(pad.id));
    // Returns a fresh copy at each call, so a row's check sees the effects as they are after its
    // action.
    const auto fx = [&] { return model->button().effects; };

    // The rows depend on their order. Reverb goes on first, because the type segments and tone
    // sliders are disabled while it is off and a click on a disabled button does nothing. "lpf
    // off" drags to 17800, past the 17500 limit, and so stores 0. "tempo off" needs the drag
    // before it, which switched tempo on, and shows that the dragged 1.25 survives the switch.
    // Varispeed changes the copy with no push at all.
    struct Step {
        const char* what;
        std::function<void()> act;
        int pushes;
        std::function<bool()> holds;
    } steps[] = {
        {"reverb on", [&] { tab.reverbSwitch()->click(); }, 1, [&] { return fx().reverbOn && fx().reverb == 0.35f; }},
        {"type plate", [&] { tab.reverbTypeSegment(ReverbType::plate)->click(); }, 1,
         [&] { return fx().reverbType == ReverbType::plate; }},
        {"wet", [&] { drag(tab.wetSlider(), 0.6, 0, 1); }, 1, [&] { return std::fabs(fx().reverb - 0.6f) < 1e-3f; }},
        {"hpf", [&] { drag(tab.hpfSlider(), 120, 0, 400); }, 1,
         [&] { return std::fabs(fx().reverbHpfHz - 120) < 0.1f; }},
        {"lpf", [&] { drag(tab.lpfSlider(), 12000, 2000, 18000); }, 1,
         [&] { return std::fabs(fx().reverbLpfHz - 12000) < 1; }},
        {"lpf off", [&] { drag(tab.lpfSlider(), 17800, 2000, 18000); }, 1, [&] { return fx().reverbLpfHz == 0; }},
        {"volume drag", [&] { dragFader(tab.fader(Fader::volume), 1.5, 0.5, 0, 2); }, 2,
         [&] { return std::fabs(fx().volume - 0.5f) < 0.02f; }},
        {"volume switch", [&] { tab.fader(Fader::volume)->toggle()->click(); }, 0,
         [&] { return tab.fader(Fader::volume)->toggle()->isChecked(); }},
        {"tempo drag", [&] { dragFader(tab.fader(Fader::tempo), 1.5, 1.25, 0.5, 2); }, 2,
         [&] { return fx().tempoOn && std::fabs(fx().tempo - 1.25f) < 0.02f; }},
        {"tempo off", [&] { tab.fader(Fader::tempo)->toggle()->click(); }, 1,
         [&] { return !fx().tempoOn && std::fabs(fx().tempo - 1.25f) < 0.02f; }},
        {"pitch drag", [&] { dragFader(tab.fader(Fader::pitch), 6, -3, -12, 12); }, 2,
         [&] { return fx().pitchOn && std::fabs(fx().pitchSemitones + 3) < 0.2f; }},
        {"duck switch", [&] { tab.fader(Fader::duck)->toggle()->click(); }, 1, [&] { return fx().duckOn; }},
        {"varispeed", [&] { tab.varispeed()->click(); }, 0, [&] { return fx().varispeedOn; }},
        {"varispeed off", [&] { tab.varispeed()->click(); }, 0, [&] { return !fx().varispeedOn; }},
    };
    for (const Step& step : steps) {
        // Only the difference counts, so the pushes of earlier rows do not leak into this one.
        const int before = pushes;
        step.act();
        EXPECT_EQ(pushes - before, step.pushes) << step.what;
        EXPECT_TRUE(step.holds()) << step.what;
    }
    EXPECT_EQ(stored(pad), pad) << "the show keeps the pad until the sheet writes it";
}

// Measures the output level itself, where the previous test only counts pushes.
TEST_F(FxMidiVideoTabsTest, FxVolumeIsHeardAtOnceOnTheSoundingVoice) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 8.0);
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new FxTab(*model));
    s->playback().fire(pad);
    EXPECT_NEAR(levelNow(), 0.5f, 0.01f);
    dragFader(tab.fader(Fader::volume), 1.0, 0.5, 0, 2);
    // The expected level uses the volume the model really took, since a fader position gives only
    // roughly 0.5. With the tone at 0.5, that is a level near 0.25.
    EXPECT_NEAR(levelNow(), 0.5f * model->button().effects.volume, 0.01f);
    EXPECT_EQ(tab.fader(Fader::volume)->displayText(), wholePercent(model->button().effects.volume));
    // Varispeed is stored without a push, so the voice already sounding must keep its level.
    tab.varispeed()->click();
    EXPECT_NEAR(levelNow(), 0.5f * model->button().effects.volume, 0.01f);
}

TEST_F(FxMidiVideoTabsTest, FxShowsTheStoredValuesAndDisablesTheReverbToneWhileOff) {
    auto pad = rig.cachedPad(0, "Tone", 0.5f, 2.0);
    // The values are written to the show before the sheet opens, so the page has to read them from
    // the pad. The tempo and pitch are set but switched off, to show that a fader displays its
    // stored value either way.
    pad = rig.editPad(0, [](SoundButton& b) {
        b.effects = CueEffects::flat();
        b.effects.reverbHpfHz = 25;
        b.effects.tempo = 1.25f;
        b.effects.pitchSemitones = -3;
    });
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new FxTab(*model));
    EXPECT_EQ(tab.wetText(), "0%");
    EXPECT_EQ(tab.hpfCaption(), "Verb HPF off") << "25 Hz is stored but counts as off";
    EXPECT_EQ(tab.lpfCaption(), "Verb LPF off");
    EXPECT_EQ(tab.lpfSlider()->value(), BoundSlider::kSteps) << "an off low-pass sits at the right end";
    // The volume is not set above, so this 80% comes from the flat effects.
    EXPECT_EQ(tab.fader(Fader::volume)->displayText(), "80%");
    EXPECT_EQ(tab.fader(Fader::volume)->stateWord(), "ON");
    EXPECT_EQ(tab.fader(Fader::tempo)->displayText(), QString("1.25\u00d7"));
    EXPECT_EQ(tab.fader(Fader::tempo)->stateWord(), "OFF");
    EXPECT_EQ(tab.fader(Fader::pitch)->displayText(), "-3.0 st");
    EXPECT_EQ(tab.fader(Fader::duck)->displayText(), "50%");
    // The stored type stays marked even though the segment cannot be clicked while the reverb is
    // off.
    EXPECT_TRUE(tab.reverbTypeSegment(ReverbType::hall)->isChecked());
    EXPECT_FALSE(tab.reverbTypeSegment(ReverbType::hall)->isEnabled());
    EXPECT_FALSE(tab.hpfSlider()->isEnabled());
    EXPECT_FALSE(tab.lpfSlider()->isEnabled());
    // The wet slider stays usable with the reverb off because moving it is another way to turn the
    // reverb on, as the drags further down show.
    EXPECT_TRUE(tab.wetSlider()->isEnabled());

    // The stored wet level is 0, so switching on with it would be inaudible; the switch raises it
    // to 35%.
    tab.reverbSwitch()->click();
    EXPECT_EQ(tab.wetText(), "35%");
    EXPECT_TRUE(tab.hpfSlider()->isEnabled());
    tab.reverbSwitch()->click();
    EXPECT_EQ(model->button().effects.reverb, 0.35f) << "switching off keeps the wet level";
    EXPECT_FALSE(tab.reverbTypeSegment(ReverbType::room)->isEnabled());
    EXPECT_TRUE(tab.wetSlider()->isEnabled());

    drag(tab.lpfSlider(), 12000, 2000, 18000);
    EXPECT_EQ(tab.lpfCaption(), "Verb LPF 12000 Hz") << "a disabled slider still moves when driven";
    // The reverb is off at this point and the wet level goes back to 0, so it is the drag to 1%
    // alone that must turn it on.
    model->edit([](SoundButton& b) { b.effects.reverb = 0; }, CueEditorModel::Push::none);
    drag(tab.wetSlider(), 0.01, 0, 1);
    EXPECT_TRUE(model->button().effects.reverbOn) << "wet above 0.1% turns the reverb on";
    drag(tab.wetSlider(), 0, 0, 1);
    EXPECT_TRUE(model->button().effects.reverbOn) << "and back to 0 leaves it on";
    EXPECT_EQ(tab.wetText(), "0%");

    // The reverb is on here, so the first click turns it off. A level of 0.5 differs from the 35%
    // the switch supplies, which tells keeping the level from resetting it.
    model->edit([](SoundButton& b) { b.effects.reverb = 0.5f; }, CueEditorModel::Push::none);
    tab.reverbSwitch()->click(); // off
    tab.reverbSwitch()->click(); // on again at an audible level: kept
    EXPECT_EQ(model->button().effects.reverb, 0.5f);

    dragFader(tab.fader(Fader::volume), 0.8, 2, 0, 2);
    // The percentage truncates, so even 1.999 would read 199%. The drag has to reach the end of
    // the range exactly.
    EXPECT_EQ(tab.fader(Fader::volume)->displayText(), "200%");
    test::savePng(host.window, "cue_tab_fx");
}

// ---- MIDI

struct MidiTabTest : FxMidiVideoTabsTest {
    // Takes the binding off explicitly, so these tests do not depend on what cachedPad gives a
    // pad, and returns the pad as it stands after that edit.
    SoundButton unbound() {
        rig.cachedPad(0, "Tone", 0.5f, 2.0);
        return rig.editPad(0, [](SoundButton& b) { b.midi = std::nullopt; });
    }
};

TEST_F(MidiTabTest, APadWithoutBindingShowsTheDefaultsAndGetsOneOnlyWhenEdited) {
    const auto pad = unbound();
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new MidiTab(*model), "MIDI");
    using S = MidiTab::Stepper;
    // These texts come from a pad with no binding. The notes show a dash because none is set,
    // while the channels and velocity show the values that a first edit would store.
    EXPECT_EQ(tab.stepper(S::inChannel)->labelText(), "Omni");
    EXPECT_EQ(tab.stepper(S::inNote)->labelText(), "\u2014");
    EXPECT_EQ(tab.stepper(S::outChannel)->labelText(), "1");
    EXPECT_EQ(tab.stepper(S::outNote)->labelText(), "\u2014");
    EXPECT_EQ(tab.stepper(S::velocity)->labelText(), "100");
    EXPECT_FALSE(tab.sendOnFire()->isChecked());
    EXPECT_TRUE(tab.noteOffOnStop()->isChecked());
    EXPECT_FALSE(tab.stepper(S::inChannel)->button(false)->isEnabled()) << "Omni is the bottom";
    EXPECT_FALSE(tab.stepper(S::outChannel)->button(false)->isEnabled());
    model->edit([](SoundButton& b) { b.title = "Other"; }, CueEditorModel::Push::none); // a refresh
    EXPECT_FALSE(model->button().midi.has_value()) << "showing the defaults writes nothing";
    test::savePng(host.window, "cue_tab_midi");

    // The first edit stores the defaults with its own change.
    const auto withDefaults = [](auto change) {
        MidiBinding m;
        change(m);
        return m;
    };
    // A note that is not set steps as if it were 60, so the first press gives 61 or 59. The other
    // steppers start from what they show: Omni is stored as 0 and goes to 1, the out channel from
    // 1 to 2, the velocity from 100 to 99.
    struct Case {
        const char* what;
        std::function<void(MidiTab&)> act;
        MidiBinding expect;
    } cases[] = {
        {"send on fire", [](MidiTab& t) { t.sendOnFire()->click(); },
         withDefaults([](MidiBinding& m) { m.sendOnFire = true; })},
        {"note off", [](MidiTab& t) { t.noteOffOnStop()->click(); },
         withDefaults([](MidiBinding& m) { m.sendNoteOffOnStop = false; })},
        {"in note +", [](MidiTab& t) { t.stepper(S::inNote)->button(true)->click(); },
         withDefaults([](MidiBinding& m) { m.inNote = 61; })},
        {"in note -", [](MidiTab& t) { t.stepper(S::inNote)->button(false)->click(); },
         withDefaults([](MidiBinding& m) { m.inNote = 59; })},
        {"out note +", [](MidiTab& t) { t.stepper(S::outNote)->button(true)->click(); },
         withDefaults([](MidiBinding& m) { m.outNote = 61; })},
        {"in ch +", [](MidiTab& t) { t.stepper(S::inChannel)->button(true)->click(); },
         withDefaults([](MidiBinding& m) { m.inChannel = 1; })},
        {"out ch +", [](MidiTab& t) { t.stepper(S::outChannel)->button(true)->click(); },
         withDefaults([](MidiBinding& m) { m.outChannel = 2; })},
        {"vel -", [](MidiTab& t) { t.stepper(S::velocity)->button(false)->click(); },
         withDefaults([](MidiBinding& m) { m.outVelocity = 99; })},
    };
    for (const Case& c : cases) {
        // Each case opens the pad anew, so its click is the first edit of an unbound pad. The page
        // needs no window, as click() works on a hidden button provided it is enabled.
        auto fresh = open(pad);
        MidiTab page(*fresh);
        c.act(page);
        ASSERT_TRUE(fresh->button().midi.has_value()) << c.what;
        EXPECT_EQ(*fresh->button().midi, c.expect) << c.what;
    }
    EXPECT_EQ(stored(pad), pad) << "nothing reaches the show while editing";
    EXPECT_TRUE(rig.midi->events.empty()) << "and nothing is sent";
    EXPECT_EQ(pushes, 0);
}

TEST_F(MidiTabTest, SteppersStopAtTheirEndsAndKeepALearnedController) {
    auto pad = unbound();
    // Starts each value one step from an end, so a few presses reach the stop and go on pressing
    // against it.
    pad = rig.editPad(0, [](SoundButton& b) {
        MidiBinding m;
        m.inChannel = 1;
        m.inCC = 7;
        m.outChannel = 2;
        m.outVelocity = 126;
        b.midi = m;
    });
    auto model = open(pad);
    MidiTab tab(*model);
    using S = MidiTab::Stepper;
    const auto press = [&](S which, bool up, int times) {
        // Further presses at an end do nothing, because the stepper's button is disabled there.
        for (int i = 0; i < times; ++i)
            tab.stepper(which)->button(up)->click();
    };
    press(S::inChannel, false, 3);
    EXPECT_EQ(tab.stepper(S::inChannel)->labelText(), "Omni");
    EXPECT_EQ(model->button().midi->inChannel, 0);
    // The out channel stops at 1, unlike the in channel: Omni exists for listening, not for
    // sending.
    press(S::outChannel, false, 3);
    EXPECT_EQ(model->button().midi->outChannel, 1);
    press(S::velocity, true, 3);
    EXPECT_EQ(model->button().midi->outVelocity, 127);
    EXPECT_FALSE(tab.stepper(S::velocity)->button(true)->isEnabled());
    // From 127 it takes 126 presses to reach 1, and the remaining four must change nothing. In
    // MIDI a note-on with velocity 0 counts as a note-off, so 0 is not on offer.
    press(S::velocity, false, 130);
    EXPECT_EQ(model->button().midi->outVelocity, 1);
    // From Omni, 16 presses reach the last channel and four more hit the stop.
    press(S::inChannel, true, 20);
    EXPECT_EQ(model->button().midi->inChannel, 16);
    EXPECT_EQ(model->button().midi->inCC, std::optional<std::uint8_t>(7)) << "the controller stays through every edit";
}

TEST_F(MidiTabTest, LearnArmsTheStoreAndALearnedInputSurvivesSave) {
    const auto pad = unbound();
    auto model = open(pad);
    MidiTab tab(*model);
    tab.stepper(MidiTab::Stepper::outNote)->button(true)->click(); // the operator's own edit: out note 61
    tab.learnButton()->click();
    // Learn registers exactly one target, which carries this pad's id, so the next controller
    // input is meant for this pad.
    ASSERT_EQ(rig.midi->armed.size(), 1u);
    EXPECT_EQ(rig.midi->armed.front(), MidiLearnTarget::cue(pad.id));
    EXPECT_EQ(s->shell().statusMessage(), "MIDI Learn \u00b7 press controller for Tone");

    // The learn lands in the show, as the MIDI service writes it.
    SoundButton learned = stored(pad);
    // The learned binding has no out note, and the show knows nothing of the operator's unsaved
    // 61. The open sheet must therefore merge: input from the show, output from its own copy.
    // Taking the whole binding would lose the 61, and ignoring it would let Save overwrite what
    // was learned.
    MidiBinding in;
    in.inChannel = 3;
    in.inCC = 21;
    learned.midi = in;
    s->editing().updateButton(learned, false);

    ASSERT_TRUE(model->button().midi.has_value());
    EXPECT_EQ(model->button().midi->inChannel, 3);
    EXPECT_EQ(model->button().midi->inCC, std::optional<std::uint8_t>(21));
    EXPECT_EQ(model->button().midi->outNote, std::optional<std::uint8_t>(61)) << "the operator's edit stays";
    model->save();
    EXPECT_EQ(stored(pad).midi->inCC, std::optional<std::uint8_t>(21)) << "Save does not drop what was learned";
    EXPECT_EQ(stored(pad).midi->outNote, std::optional<std::uint8_t>(61));
}

// The counterpart of the learn test: the same kind of write to the show arrives, but Learn was not
// pressed in this sheet, so its working copy stays as it was.
TEST_F(MidiTabTest, WithoutALearnOtherWritesOfThePadAreNotTakenIn) {
    const auto pad = unbound();
    auto model = open(pad);
    MidiTab tab(*model);
    SoundButton other = stored(pad);
    other.midi = MidiBinding{};
    other.midi->inNote = 40;
    s->editing().updateButton(other, false);
    EXPECT_FALSE(model->button().midi.has_value());
}

// ---- Video

struct FakeStage final : StageOutputs {
    int dsmOpens = 0;
    // Reports the monitor as visible from the first opening on; closeDsm does not reset it.
    bool dsmVisible() const override { return dsmOpens > 0; }
    bool scoreboardVisible() const override { return false; }
    bool gameClockVisible() const override { return false; }
    void openDsm() override { ++dsmOpens; }
    void closeDsm() override {}
    void openDsmEditor() override {}
    void identifyDisplay(int) override {}
    void openScoreboard() override {}
    void closeScoreboard() override {}
    void openScoreboardDesk() override {}
    void openGameClockWindow() override {}
    void closeGameClockWindow() override {}
    void openVideoDesk() override {}
    void refreshSurfaces() override {}
};

struct VideoTabTest : FxMidiVideoTabsTest {
    void SetUp() override {
        FxMidiVideoTabsTest::SetUp();
        // Three surfaces give a picker of four entries, since the one named DSM is covered by the
        // fixed downstage entry.
        for (const char* name : {"Projector", "DSM", "Downstage Left"})
            rig.video->surfaceList.push_back({Uuid::random(), name, 0});
        pad = rig.cachedPad(0, "Tone", 0.5f, 2.0);
    }
    std::shared_ptr<FakeStage> stage = std::make_shared<FakeStage>();
    SoundButton pad;
};

TEST(VideoSurfaces, EntriesListEverySurfaceOnceAfterDefaultAndDsm) {
    // The two spellings of DSM differ only in case. The upper-case one merges into the fixed
    // entry, while the lower-case one keeps its own line, because the stored value is the exact
    // name.
    const std::vector<VideoSurface> surfaces{{Uuid::random(), "Projector", 0},
                                             {Uuid::random(), "DSM", 1},
                                             {Uuid::random(), "dsm", 1},
                                             {Uuid::random(), "Downstage Left", 0}};
    const auto entries = videoSurfaceEntries(surfaces);
    const std::vector<VideoSurfaceEntry> expect{{"Default", ""},
                                                {"DSM (downstage)", "DSM"},
                                                {"Projector", "Projector"},
                                                {"dsm", "dsm"},
                                                {"Downstage Left", "Downstage Left"}};
    EXPECT_EQ(entries, expect) << "only a surface named exactly DSM is left out";
    EXPECT_EQ(videoSurfaceIndex(entries, std::nullopt), 0);
    EXPECT_EQ(videoSurfaceIndex(entries, std::string("DSM")), 1);
    EXPECT_EQ(videoSurfaceIndex(entries, std::string("Downstage Left")), 4);
    // An unknown name gives -1, not 0, so a pad tied to a missing surface is not shown as if it
    // used Default.
    EXPECT_EQ(videoSurfaceIndex(entries, std::string("Gone")), -1);
    EXPECT_EQ(videoSurfaceEntries({}).size(), 2u);
}

TEST_F(VideoTabTest, FullscreenOnFireFollowsTheDownstageMonitorRules) {
    // The name is compared without regard to case or surrounding blanks. "dsm" and "down stage"
    // must be the whole name, whereas "downstage" counts anywhere in it. So "dsm2" and "down stage
    // left" keep the fullscreen choice, but "SR DOWNSTAGE monitor" loses it. An empty name acts
    // like no surface.
    struct Case {
        std::optional<std::string> surface;
        bool applies;
    } cases[] = {
        {std::nullopt, true},
        {"", true},
        {"DSM", false},
        {"  dsm\n", false},
        {"Downstage", false},
        {"Downstage Left", false},
        {"SR DOWNSTAGE monitor", false},
        {"down stage", false},
        {" Down Stage ", false},
        {"down stage left", true}, // the spaced form counts only on its own
        {"Projector", true},
        {"dsm2", true},
        {"Stage", true},
    };
    for (const Case& c : cases) {
        SoundButton p = pad;
        p.videoSurface = c.surface;
        // Set to false, against the default of on, so the check below proves that the box shows
        // the stored value even while it is disabled.
        p.videoFullscreen = false;
        EXPECT_EQ(videoFullscreenApplies(p), c.applies) << c.surface.value_or("(none)");
        CueEditorModel model(cueEditorStore(*s), p);
        VideoTab tab(model, stage);
        EXPECT_EQ(tab.fullscreen()->isEnabled(), c.applies) << c.surface.value_or("(none)");
        EXPECT_FALSE(tab.fullscreen()->isChecked()) << "the stored choice shows either way";
    }
}

TEST_F(VideoTabTest, ThePickerFollowsSurfacesChangedElsewhere) {
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new VideoTab(*model, stage), "Video surface");
    ASSERT_EQ(tab.surfacePicker()->count(), 4);
    rig.video->surfaceList.push_back({Uuid::random(), "Lobby", 1});
    rig.video->surfaceList.front().name = "Projector 2";
    // The list was changed behind the page's back; this announcement makes the picker rebuild
    // while the page is already on screen.
    rig.video->announceSurfaces();
    ASSERT_EQ(tab.surfacePicker()->count(), 5);
    // Index 2 is the first real surface, after the two fixed entries.
    EXPECT_EQ(tab.surfacePicker()->itemText(2), "Projector 2");
    EXPECT_EQ(tab.surfacePicker()->itemText(4), "Lobby");
    EXPECT_EQ(model->button(), stored(pad)) << "following the list edits nothing";
}

TEST_F(VideoTabTest, ANewSoundPadShowsTheDefaultsAndWritesNothing) {
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new VideoTab(*model, stage), "Video surface");
    EXPECT_EQ(tab.surfacePicker()->currentText(), "Default");
    EXPECT_EQ(tab.surfacePicker()->count(), 4) << "Default, DSM (downstage), Projector, Downstage Left";
    // The pad holds no fullscreen value of its own; an unset one is shown as on.
    EXPECT_TRUE(tab.fullscreen()->isChecked());
    EXPECT_TRUE(tab.fullscreen()->isEnabled());
    EXPECT_EQ(tab.fitPicker()->currentText(), "Show default");
    EXPECT_EQ(tab.endPicker()->currentText(), "Show default");
    EXPECT_FALSE(tab.loop()->isChecked());
    EXPECT_EQ(tab.opacityText(), "100%");
    EXPECT_EQ(tab.fadeIn()->labelText(), "Fade in 0.0s");
    EXPECT_TRUE(tab.markVideoButton()->isVisible());
    EXPECT_EQ(model->button(), stored(pad));
    test::savePng(host.window, "cue_tab_video");
}

TEST_F(VideoTabTest, ThePickerStoresTheSurfaceNameAndKeepsAnUnknownOne) {
    auto model = open(pad);
    VideoTab tab(*model, stage);
    QComboBox* picker = tab.surfacePicker();
    // Qt emits activated() only for a choice made by the user, so changing the index in code is
    // not enough and the signal is sent by hand. A failed ASSERT leaves this lambda alone, not the
    // test.
    const auto choose = [&](const QString& title) {
        const int index = picker->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    };
    choose("DSM (downstage)");
    EXPECT_EQ(model->button().videoSurface, std::optional<std::string>("DSM"));
    EXPECT_FALSE(tab.fullscreen()->isEnabled());
    EXPECT_FALSE(model->button().videoFullscreen.has_value()) << "disabling does not change the stored value";
    choose("Default");
    EXPECT_FALSE(model->button().videoSurface.has_value());
    EXPECT_TRUE(tab.fullscreen()->isEnabled());
    choose("Downstage Left");
    EXPECT_FALSE(tab.fullscreen()->isEnabled());

    tab.fullscreen()->setEnabled(true);
    choose("Projector");
    // The box showed the unset default as on, so one click stores an explicit false.
    tab.fullscreen()->click();
    EXPECT_EQ(model->button().videoFullscreen, std::optional<bool>(false));

    // A surface renamed or removed elsewhere: the name stays, the picker shows no entry.
    model->edit([](SoundButton& b) { b.videoSurface = "Gone"; }, CueEditorModel::Push::none);
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(model->button().videoSurface, std::optional<std::string>("Gone"));
    // Surfaces added elsewhere show the next time the page comes on screen.
    rig.video->surfaceList.push_back({Uuid::random(), "Gone", 0});
    // This time no announcement is made: being shown is what makes the page read the list again,
    // and the kept name then finds its entry.
    tab.show();
    EXPECT_EQ(picker->currentText(), "Gone");
    EXPECT_EQ(stored(pad), pad);
}

// Each row makes one edit on a pad without video options and expects a complete record of defaults
// with that single change. Choosing "Show default", which is already selected, also creates the
// record, equal to the defaults.
TEST_F(VideoTabTest, TheFirstOptionEditCreatesTheRecordFromTheDefaults) {
    const auto options = [](auto change) {
        VideoCueOptions o;
        change(o);
        return o;
    };
    struct Case {
        const char* what;
        std::function<void(VideoTab&)> act;
        VideoCueOptions expect;
        QString opacityText;
    } cases[] = {
        {"opacity", [](VideoTab& t) { drag(t.opacitySlider(), 0.5, 0, 1); },
         options([](VideoCueOptions& o) { o.opacity = 0.5; }), "50%"},
        {"fit show default", [](VideoTab& t) { emit t.fitPicker()->activated(0); }, VideoCueOptions{}, "100%"},
        {"fit fill",
         [](VideoTab& t) {
             t.fitPicker()->setCurrentIndex(2);
             emit t.fitPicker()->activated(2);
         },
         options([](VideoCueOptions& o) { o.fit = DsmVideoFit::fill; }), "100%"},
        {"end hold",
         [](VideoTab& t) {
             t.endPicker()->setCurrentIndex(2);
             emit t.endPicker()->activated(2);
         },
         options([](VideoCueOptions& o) { o.endAction = DsmVideoEndAction::holdLast; }), "100%"},
        {"loop", [](VideoTab& t) { t.loop()->click(); }, options([](VideoCueOptions& o) { o.loop = true; }), "100%"},
        {"fade in", [](VideoTab& t) { t.fadeIn()->button(true)->click(); },
         options([](VideoCueOptions& o) { o.fadeInSec = 0.1; }), "100%"},
    };
    for (const Case& c : cases) {
        auto model = open(pad);
        ASSERT_FALSE(model->button().videoOptions.has_value());
        VideoTab tab(*model, stage);
        c.act(tab);
        ASSERT_TRUE(model->button().videoOptions.has_value()) << c.what;
        const VideoCueOptions& got = *model->button().videoOptions;
        EXPECT_EQ(got.loop, c.expect.loop) << c.what;
        EXPECT_EQ(got.fit, c.expect.fit) << c.what;
        EXPECT_EQ(got.endAction, c.expect.endAction) << c.what;
        // The slider moves in whole steps, so the opacity may miss 0.5 by a fraction of one.
        EXPECT_NEAR(got.opacity, c.expect.opacity, 1e-3) << c.what;
        EXPECT_NEAR(got.fadeInSec, c.expect.fadeInSec, 1e-12) << c.what;
        EXPECT_EQ(tab.opacityText(), c.opacityText) << c.what;
    }
    EXPECT_EQ(stored(pad), pad);
}

TEST_F(VideoTabTest, FadeInStepsByTenthsBetweenZeroAndEight) {
    auto model = open(pad);
    VideoTab tab(*model, stage);
    QStringList labels;
    for (int i = 0; i < 85; ++i) {
        tab.fadeIn()->button(true)->click();
        // Only a changed label is collected. A press that showed the same tenth twice or skipped
        // one would alter the count of 80; the last five presses stay at 8.0 and add nothing.
        if (labels.isEmpty() || labels.back() != tab.fadeIn()->labelText()) labels << tab.fadeIn()->labelText();
    }
    EXPECT_EQ(labels.size(), 80) << "each press moves the label by 0.1 s, up to 8.0 s";
    EXPECT_EQ(labels.front(), "Fade in 0.1s");
    EXPECT_EQ(labels.back(), "Fade in 8.0s");
    EXPECT_EQ(model->button().videoOptions->fadeInSec, 8.0);
    EXPECT_FALSE(tab.fadeIn()->button(true)->isEnabled());
    for (int i = 0; i < 85; ++i)
        tab.fadeIn()->button(false)->click();
    EXPECT_EQ(model->button().videoOptions->fadeInSec, 0.0);
    EXPECT_EQ(tab.fadeIn()->labelText(), "Fade in 0.0s");

    // A stored value out of range is held on the next write.
    model->edit(
        [](SoundButton& b) {
            // Both values are outside their ranges and must read back as 1.0 and 0.0, although no
            // slider or stepper was touched.
            editVideoOptions(b, [](VideoCueOptions& o) {
                o.opacity = 3;
                o.fadeInSec = -1;
            });
        },
        CueEditorModel::Push::none);
    EXPECT_EQ(model->button().videoOptions->opacity, 1.0);
    EXPECT_EQ(model->button().videoOptions->fadeInSec, 0.0);
}

TEST_F(VideoTabTest, MarkAsVideoAndPushDsmNow) {
    auto model = open(pad);
    Host host;
    auto& tab = host.add(new VideoTab(*model, stage), "Video surface");
    // The fake stage reports the monitor as visible after the first press, so a count of two shows
    // that the button asks again even when it is already open.
    tab.pushDsmButton()->click();
    tab.pushDsmButton()->click();
    EXPECT_EQ(stage->dsmOpens, 2);
    EXPECT_EQ(model->button(), stored(pad)) << "pushing the monitor leaves the pad alone";

    tab.markVideoButton()->click();
    EXPECT_EQ(model->button().kind, ButtonKind::video);
    EXPECT_FALSE(tab.markVideoButton()->isVisible());
    // The expected pad differs from the original in its kind alone, and the whole record is
    // compared.
    SoundButton expect = pad;
    expect.kind = ButtonKind::video;
    EXPECT_EQ(model->button(), expect) << "nothing else changes";
    EXPECT_EQ(pushes, 0);

    VideoTab bare(*model, nullptr);
    bare.pushDsmButton()->click(); // no stage windows: nothing happens
    // This page was never shown, so isVisible() would be false in any case. isVisibleTo asks
    // whether the button would appear if the page were.
    EXPECT_FALSE(bare.markVideoButton()->isVisibleTo(&bare)) << "a video pad has no such button";
}

} // namespace
} // namespace qv::fx_midi_video_tabs_test

namespace qv::fx_midi_video_tabs_test {
namespace {

TEST_F(FxMidiVideoTabsTest, EveryPageTakesRepeatedPressesWithAnimationsOff) {
    // A global switch that outlives this test, so the last line turns it back on for whatever runs
    // next.
    QVMotion::setAnimationsEnabled(false);
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    // All three pages work on one model, so each page's edits must leave those of the others in
    // place.
    Host fxHost, midiHost, videoHost;
    auto& fx = fxHost.add(new FxTab(*model));
    auto& midi = midiHost.add(new MidiTab(*model), "MIDI");
    auto& video = videoHost.add(new VideoTab(*model, nullptr), "Video surface");
    // Three rounds is an odd number, so every toggle that starts off ends on.
    for (int round = 0; round < 3; ++round) {
        fx.reverbSwitch()->click();
        // The segments can be clicked only while the reverb is on, which is the case in rounds 0
        // and 2. The click in round 1 is ignored, and round 2 leaves room selected.
        fx.reverbTypeSegment(ReverbType(round))->click();
        fx.fader(Fader::pitch)->toggle()->click();
        fx.varispeed()->click();
        midi.sendOnFire()->click();
        midi.stepper(MidiTab::Stepper::outNote)->button(true)->click();
        video.loop()->click();
        video.fadeIn()->button(true)->click();
        video.markVideoButton()->click(); // once: it is gone after the first press
    }
    const CueEffects& e = model->button().effects;
    EXPECT_TRUE(e.reverbOn);
    EXPECT_EQ(e.reverbType, ReverbType::room);
    EXPECT_TRUE(e.pitchOn);
    EXPECT_TRUE(e.varispeedOn);
    EXPECT_TRUE(model->button().midi->sendOnFire);
    // The unset note starts from 60 and takes three steps up.
    EXPECT_EQ(model->button().midi->outNote, std::optional<std::uint8_t>(63));
    EXPECT_TRUE(model->button().videoOptions->loop);
    EXPECT_NEAR(model->button().videoOptions->fadeInSec, 0.3, 1e-12);
    EXPECT_EQ(video.fadeIn()->labelText(), "Fade in 0.3s");
    EXPECT_EQ(model->button().kind, ButtonKind::video);
    QApplication::processEvents(); // the layout drops the hidden button
    test::savePng(fxHost.window, "cue_tab_fx_static");
    test::savePng(midiHost.window, "cue_tab_midi_static");
    test::savePng(videoHost.window, "cue_tab_video_static");
    QVMotion::setAnimationsEnabled(true);
}

} // namespace
} // namespace qv::fx_midi_video_tabs_test
