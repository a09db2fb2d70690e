// The Cue Editor's Image and Dynamics pages on a real store and engine (dummy device): the dynamics
// write and readout rules, nothing of the dynamics heard before the next fire, the image page's live pan,
// A/B and imaging copy and paste (side A is what gets stored), the stereo analysis of generated files,
// and pads holding values no editor would write.
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "editors/EditorsParts.h"
#include "editors/cue/CueEditorModel.h"
#include "editors/cue/EditorBlocks.h"
#include "editors/cue/tabs/DynamicsTab.h"
#include "editors/cue/tabs/ImageTab.h"
#include "model/BoardTheme.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/GuiApp.h"
#include "support/PlaybackRig.h"
#include "support/TestFiles.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

using Card = DynamicsRow::Card;
using ImageButton = ImageTab::Button;

/// Moves a slider as a drag would, to the position of `value` on its range.
void dragTo(BoundSlider* slider, double value) {
    // Tries every position and keeps the nearest, so it works for any mapping valueAt() uses. The
    // comparison is strict, so the lower position wins a tie.
    int best = 0;
    for (int p = 0; p <= BoundSlider::kSteps; p += 1)
        if (std::abs(slider->valueAt(p) - value) < std::abs(slider->valueAt(best) - value)) best = p;
    // While the slider is held down, a new position is also reported as a move, as with a real
    // drag. Letting go ends the gesture.
    slider->setSliderDown(true);
    slider->setSliderPosition(best);
    slider->setSliderDown(false);
}

// ---- The dynamics rules, without widgets

TEST(DynamicsRules, RowsWriteShowAndReadAsTheTableSays) {
    // Each row holds two independent checks: `write` should be stored as `stored`, and `held`
    // should read as `text`. For the first row, writing -75 stores -60, and a document's -100
    // reads as "-60 dB". The row numbers index kDynamicsRows, so reordering that table means
    // renumbering here.
    struct Case {
        const char* name;
        std::size_t row;
        double write;     // a value handed to the row
        float stored;     // what the row stores
        float held;       // a value already stored (a document's)
        const char* text; // the readout of `held`
    } cases[] = {
        {"comp threshold below", 0, -75, -60, -100, "-60 dB"},
        {"comp threshold above", 0, 3, 0, 6, "0 dB"},
        {"ratio is not held", 1, 20, 20, 20, "20.0:1"},
        {"comp attack", 2, 0.05, 0.05f, 10, "10 ms"},
        {"comp release", 3, 900, 900, 100, "100 ms"},
        {"knee below", 4, -1, 0, -3, "0 dB"},
        {"knee above", 4, 30, 24, 30, "24 dB"},
        {"output is not held", 5, 30, 30, -30, "-30.0 dB"},
        {"limiter threshold", 6, -40, -30, -45, "-30.0 dB"},
        {"ceiling below", 7, -9, -6, -0.3f, "-0.30 dB"},
        {"ceiling above", 7, 0.5, 0, 1, "0.00 dB"},
        {"limiter release", 8, 1200, 1200, 50, "50 ms"},
        {"gate threshold", 9, -100, -80, -100, "-80 dB"},
        {"gate attack", 10, 0.01, 0.01f, 0.5f, "0.5 ms"},
        {"gate hold", 11, 600, 600, 50, "50 ms"},
        {"gate release", 12, 2, 2, 100, "100 ms"},
        {"gate range", 13, -90, -80, -120, "-80 dB"},
    };
    for (const Case& c : cases) {
        const DynamicsRow& row = kDynamicsRows[c.row];
        EXPECT_FLOAT_EQ(dynamics::written(row, c.write), c.stored) << c.name;
        CueEffects fx;
        // Each row carries a pointer to the CueEffects member it edits. Setting the member
        // directly goes round written(), which is how an out-of-range value from a document gets
        // in.
        fx.*row.field = c.held;
        EXPECT_EQ(dynamics::readout(row, fx), c.text) << c.name;
    }
    // The flat pad reads as the cards show it when they open.
    const char* flat[] = {"-18 dB",   "3.0:1", "10 ms",  "100 ms", "6 dB",  "+0.0 dB", "0.0 dB",
                          "-0.30 dB", "50 ms", "-40 dB", "0.5 ms", "50 ms", "100 ms",  "-80 dB"};
    // `flat` needs one text per row in the table's order. A row added to kDynamicsRows needs its
    // text here, or the loop reads past the end of the array.
    for (std::size_t i = 0; i < kDynamicsRows.size(); ++i)
        EXPECT_EQ(dynamics::readout(kDynamicsRows[i], CueEffects::flat()), flat[i]) << kDynamicsRows[i].label;
    // A value that is not a number reads as the flat one; an infinity as the bound of a held row.
    CueEffects broken;
    // Rows 1 and 9 get a value that is not a number, and fall back to the flat readings of 3.0:1
    // and -40 dB. Row 13 gets an infinity and settles on its lower bound.
    broken.compRatio = std::nanf("");
    broken.gateThreshold = std::nanf("");
    broken.gateRangeDB = -INFINITY;
    broken.compAttackMs = INFINITY;
    EXPECT_EQ(dynamics::readout(kDynamicsRows[1], broken), "3.0:1");
    EXPECT_EQ(dynamics::readout(kDynamicsRows[9], broken), "-40 dB");
    EXPECT_EQ(dynamics::readout(kDynamicsRows[13], broken), "-80 dB");
    // The attack row has no bounds to hold an infinity to, so it reads as the flat 10 ms.
    EXPECT_EQ(dynamics::readout(kDynamicsRows[2], broken), "10 ms");
}

TEST(DynamicsRules, ChannelGainAndFiltersFollowTheirOwnRules) {
    // The channel gain only goes up: -3 is stored as 0, and 15 is cut to 12.
    EXPECT_EQ(dynamics::channelGainWritten(-3), 0);
    EXPECT_EQ(dynamics::channelGainWritten(15), 12);
    CueEffects fx;
    EXPECT_EQ(dynamics::channelGainText(fx), "+0.0 dB");
    fx.channelGainDB = 12;
    EXPECT_EQ(dynamics::channelGainText(fx), "+12.0 dB");

    // Each row gives the two stored frequencies, the two captions and where the low-pass knob
    // should stand. An lpfHz of 0 means off, so the knob is placed at 20000 instead of at the low
    // end of its range.
    struct Filter {
        float hpf, lpf;
        const char* hpfText;
        const char* lpfText;
        double lpfKnob;
    } filters[] = {
        {0, 0, "HPF off", "LPF off", 20000},      // both off; the low-pass knob sits at the right end
        {15, -4, "HPF off", "LPF off", 20000},    // 15 Hz is stored but does not engage
        {20, 20000, "HPF off", "LPF off", 20000}, // a document's 20 kHz does not engage either
        {21, 8000, "HPF 21 Hz", "LPF 8000 Hz", 8000}, {400, 19899, "HPF 400 Hz", "LPF 19899 Hz", 19899},
    };
    for (const Filter& f : filters) {
        fx.hpfHz = f.hpf;
        fx.lpfHz = f.lpf;
        EXPECT_EQ(dynamics::hpfCaption(fx), f.hpfText) << f.hpf;
        EXPECT_EQ(dynamics::lpfCaption(fx), f.lpfText) << f.lpf;
        EXPECT_DOUBLE_EQ(dynamics::lpfSliderValue(fx), f.lpfKnob) << f.lpf;
    }
    EXPECT_EQ(dynamics::lpfWritten(8000), 8000);
    // The switch to off lies between 19899.5, which is stored unchanged, and 19900, which becomes
    // 0.
    EXPECT_EQ(dynamics::lpfWritten(19899.5), 19899.5f);
    EXPECT_EQ(dynamics::lpfWritten(19900), 0) << "the top of the slider is off";
    EXPECT_EQ(dynamics::lpfWritten(19950), 0);
}

// The expected record starts as a copy of the input and changes five fields, so comparing whole
// records also catches a write to anything else, such as the compressor, the gate or the
// high-pass.
TEST(DynamicsRules, SafeLimitTouchesTheLimiterAndNormalizeOnly) {
    CueEffects fx;
    fx.compOn = true;
    fx.gateOn = true;
    fx.hpfHz = 120;
    // The limiter starts away from the values the button sets, so each of the three has to change:
    // -12 to 0, -3 to -0.3 and 400 to 50.
    fx.limiterThreshold = -12;
    fx.limiterCeiling = -3;
    fx.limiterReleaseMs = 400;
    CueEffects expected = fx;
    expected.limiterOn = true;
    expected.limiterThreshold = 0;
    expected.limiterCeiling = -0.3f;
    expected.limiterReleaseMs = 50;
    expected.normalize = true;
    dynamics::applySafeLimit(fx);
    EXPECT_EQ(fx, expected);
}

TEST(ImagingSends, TickingUntickingAndGainsFollowTheFirstEntry) {
    CueEffects fx;
    imagingTab::setSend(fx, AudioBusId::aux2, true);
    ASSERT_TRUE(fx.busSends);
    EXPECT_EQ(*fx.busSends, (std::vector<BusSend>{{AudioBusId::aux2, 1.0f}}));
    EXPECT_DOUBLE_EQ(imagingTab::sendGain(fx, AudioBusId::aux2), 1.0);
    imagingTab::setSend(fx, AudioBusId::aux2, false);
    EXPECT_FALSE(fx.busSends) << "no sends are stored as none, not an empty list";

    // One bus is listed twice, as a document might have it. Reading and setting the gain both use
    // the first entry, so 0.3 becomes 0.9 and the 0.7 stays.
    fx.busSends = std::vector<BusSend>{{AudioBusId::dsm, 0.3f}, {AudioBusId::aux1, 0.5f}, {AudioBusId::dsm, 0.7f}};
    EXPECT_FLOAT_EQ(float(imagingTab::sendGain(fx, AudioBusId::dsm)), 0.3f);
    // A bus without an entry reads as 1.0, the same gain that ticking its box gives it.
    EXPECT_DOUBLE_EQ(imagingTab::sendGain(fx, AudioBusId::aux4), 1.0);
    imagingTab::setSendGain(fx, AudioBusId::dsm, 0.9);
    EXPECT_EQ(*fx.busSends,
              (std::vector<BusSend>{{AudioBusId::dsm, 0.9f}, {AudioBusId::aux1, 0.5f}, {AudioBusId::dsm, 0.7f}}));
    // Ticking a bus removes all of its entries and adds one at full gain to the end, which clears
    // the duplicate and moves aux1 to the front.
    imagingTab::setSend(fx, AudioBusId::dsm, true);
    EXPECT_EQ(*fx.busSends, (std::vector<BusSend>{{AudioBusId::aux1, 0.5f}, {AudioBusId::dsm, 1.0f}}));
}

TEST(ImagingSends, PanReadsCentredWhenItIsNotANumber) {
    CueEffects fx;
    // Text and knob follow separate rules. At 0.019 the text already says "C" while the knob stays
    // at 0.019. Values beyond the range go to the nearer end, so 3 reads "R100", and a value that
    // is not a number counts as 0.
    struct Case {
        float pan;
        const char* text;
        double shown;
    } cases[] = {{-0.5f, "L50", -0.5},    {0.25f, "R25", 0.25}, {0.019f, "C", 0.019f},  {0.01f, "C", 0.01f},
                 {std::nanf(""), "C", 0}, {3, "R100", 1},       {-INFINITY, "L100", -1}};
    for (const Case& c : cases) {
        fx.pan = c.pan;
        EXPECT_EQ(imagingTab::panText(fx), c.text) << c.pan;
        EXPECT_NEAR(imagingTab::shownPan(fx), c.shown, 1e-6) << c.pan;
    }
}

// ---- The pages on a real store

struct CueTabsTest : ::testing::Test, test::GuiFirst {
    void SetUp() override {
        QVMotion::setAnimationsEnabled(true); // as operators run the program
        // The store belongs to the rig and `s` only points at it, so it can be used from here
        // until the rig is destroyed.
        s = &rig.begin();
    }

    std::unique_ptr<CueEditorModel> open(const SoundButton& pad) {
        // The shell has to be told first, because editingButton() is dereferenced on the next line
        // to fill the model.
        s->shell().openCueEditor(pad.id);
        // The tests build their pages on this model, so the model has to be declared before the
        // page and thus outlive it.
        return std::make_unique<CueEditorModel>(cueEditorStore(*s), *s->shell().editingButton());
    }
    // Looks the pad up again by id on each call, so it gives the show's present record and not the
    // one the test holds.
    SoundButton stored(const SoundButton& pad) const { return *s->document().show().button(pad.id); }
    /// The device's level on a channel over the next 0.05 s (the last block's first sample).
    float levelOn(int channel) {
        // Clearing first means the level comes only from what is played after the call. If nothing
        // was captured the level is 0.
        rig.hardware->clearCapture();
        rig.advance(0.05);
        const auto c = rig.channel(channel);
        return c.empty() ? 0.0f : std::fabs(c.back());
    }
    /// A pad with a stereo file of `planes` (44.1 kHz float).
    SoundButton filePad(int slot, const std::string& name, const std::vector<std::vector<float>>& planes) {
        const auto path = rig.media / name;
        test::writeWav(path, planes, 44100, 32, true);
        // The duration comes from the first plane, so 44100 samples make a 1 s pad. There has to
        // be at least one plane, and the others are taken to be equally long.
        return rig.soundPad(slot, name, path.string(), double(planes[0].size()) / 44100);
    }

    // GuiFirst is a base class, so it is constructed before this member and destroyed after it.
    test::PlaybackRig rig;
    AppStore* s = nullptr;
};

// Changes every dynamics control while the pad sounds and checks three places: the copy has the
// edits, the show has none, and the voice keeps its level until the effects are pushed explicitly.
TEST_F(CueTabsTest, DynamicsEditsChangeTheCopyOnlyAndAreNotHeardUntilTheNextFire) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    DynamicsTab tab(*model);
    const int depth = s->document().undoDepth();
    s->playback().fire(pad);
    ASSERT_TRUE(s->engine().isButtonPlaying(pad.id));
    // The reference for both level checks below, taken before anything is edited.
    const float before = levelOn(0);
    ASSERT_NEAR(before, 0.5f, 0.01f);

    // Cards closed: only the headers; the compressor and limiter say "Off", the gate says nothing.
    for (const Card card : {Card::compressor, Card::limiter, Card::gate})
        EXPECT_FALSE(tab.rowsShown(card));
    EXPECT_EQ(tab.stateWord(Card::compressor), "Off");
    EXPECT_EQ(tab.stateColor(Card::compressor), toQColor(QVColor::muted));
    EXPECT_EQ(tab.stateWord(Card::gate), "");

    // Switching a stage on also opens its card, so the rows can be read and moved from here on.
    for (const Card card : {Card::compressor, Card::limiter, Card::gate})
        tab.stageSwitch(card)->click();
    EXPECT_EQ(tab.stateWord(Card::compressor), "On");
    EXPECT_EQ(tab.stateColor(Card::limiter), EditorColors::on);
    for (const Card card : {Card::compressor, Card::limiter, Card::gate})
        EXPECT_TRUE(tab.rowsShown(card));
    // Compares the widgets with the rule functions instead of fixed texts; those functions are
    // tested against literal texts further up.
    for (std::size_t i = 0; i < kDynamicsRows.size(); ++i)
        EXPECT_EQ(tab.row(i)->displayText(), dynamics::readout(kDynamicsRows[i], CueEffects::flat()));

    // Every row to its top, the channel gain up, both filters in, the checkboxes on.
    for (std::size_t i = 0; i < kDynamicsRows.size(); ++i)
        tab.row(i)->slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    dragTo(tab.channelGainSlider(), 12);
    dragTo(tab.hpfSlider(), 120);
    dragTo(tab.lpfSlider(), 8000);
    tab.dcRemove()->click();
    tab.normalize()->click();
    const CueEffects& fx = model->button().effects;
    EXPECT_TRUE(fx.compOn && fx.limiterOn && fx.gateOn && fx.dcRemove && fx.normalize);
    for (std::size_t i = 0; i < kDynamicsRows.size(); ++i)
        EXPECT_FLOAT_EQ(fx.*kDynamicsRows[i].field, float(kDynamicsRows[i].range.hi)) << kDynamicsRows[i].label;
    EXPECT_FLOAT_EQ(fx.channelGainDB, 12);
    // The sliders have a limited number of positions, so dragTo() reaches the nearest one and not
    // exactly 120 or 8000. The tolerances allow for that.
    EXPECT_NEAR(fx.hpfHz, 120, 0.05);
    EXPECT_NEAR(fx.lpfHz, 8000, 1);
    EXPECT_EQ(tab.channelGainText(), "+12.0 dB");
    EXPECT_EQ(tab.hpfCaption(), "HPF 120 Hz");
    EXPECT_EQ(tab.lpfCaption(), "LPF 8000 Hz");
    // 19950 is above the 19900 cut-off, so the filter is stored as 0, which means off.
    dragTo(tab.lpfSlider(), 19950);
    EXPECT_EQ(model->button().effects.lpfHz, 0) << "the top of the low-pass is off";
    EXPECT_EQ(tab.lpfCaption(), "LPF off");

    EXPECT_NEAR(levelOn(0), before, 0.01f) << "nothing here reaches the sounding voice";
    EXPECT_EQ(s->document().undoDepth(), depth);
    EXPECT_EQ(stored(pad), pad);

    // Switching a card off hides its rows and keeps their values.
    tab.stageSwitch(Card::compressor)->click();
    EXPECT_FALSE(tab.rowsShown(Card::compressor));
    // 24 is the top of the compressor's output row, set when all rows were moved to their maximum.
    // Switching the card on again has to show the same value.
    EXPECT_FLOAT_EQ(model->button().effects.compOutputGainDB, 24);
    tab.stageSwitch(Card::compressor)->click();
    EXPECT_EQ(tab.row(5)->displayText(), "+24.0 dB");

    // The same record pushed by another tab reaches the voice's dynamics (so the check above could fail).
    model->livePushEffects();
    // The level must move by more than 0.05, five times the tolerance used when it was expected to
    // stay put.
    EXPECT_GT(std::abs(levelOn(0) - before), 0.05f);
}

// Rows 6, 7 and 8 are the limiter's threshold, ceiling and release. One press has to open that
// card and leave the other two closed.
TEST_F(CueTabsTest, SafeLimitShowsTheLimiterAndChecksNormalize) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    DynamicsTab tab(*model);
    tab.safeLimit()->click();
    EXPECT_TRUE(tab.rowsShown(Card::limiter));
    EXPECT_EQ(tab.row(6)->displayText(), "0.0 dB");
    EXPECT_EQ(tab.row(7)->displayText(), "-0.30 dB");
    EXPECT_EQ(tab.row(8)->displayText(), "50 ms");
    EXPECT_TRUE(tab.normalize()->isChecked());
    EXPECT_FALSE(tab.rowsShown(Card::compressor));
    EXPECT_FALSE(tab.rowsShown(Card::gate));
    EXPECT_EQ(model->button().effects.hpfHz, 0);
}

TEST_F(CueTabsTest, PanIsHeardAtOnceAndTheFixesWaitForTheNextFire) {
    const auto pad = rig.cachedPad(0, "Tone", 0.5f, 4.0);
    auto model = open(pad);
    ImageTab tab(*model);
    s->playback().fire(pad);
    const float centred = levelOn(0);
    ASSERT_GT(centred, 0.1f);

    // Moving the slider both edits the copy and pushes the pan to the voice, so the level on
    // channel 0 falls without a new fire.
    tab.panSlider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_FLOAT_EQ(model->button().effects.pan, 1);
    EXPECT_EQ(tab.panText(), "R100");
    const float right = levelOn(0);
    EXPECT_LT(right, centred * 0.5f) << "the voice follows the pan at once";

    // Centre mono writes the mode and a pan of 0 to the copy but pushes nothing. Copy and voice
    // now differ, and the level check below relies on that.
    tab.button(ImageButton::centerMono)->click();
    EXPECT_EQ(model->button().effects.channelMode, ChannelMode::monoSum);
    EXPECT_EQ(model->button().effects.pan, 0);
    EXPECT_TRUE(tab.modeSegment(ChannelMode::monoSum)->isChecked());
    EXPECT_EQ(tab.panText(), "C");
    EXPECT_NEAR(levelOn(0), right, 0.01f) << "the fixes are not pushed: the voice keeps its pan";

    // The copy's pan is already 0 here while the voice is still panned. Moving the slider first
    // makes "C" a real change, which it then pushes.
    tab.panSlider()->triggerAction(QAbstractSlider::SliderToMinimum);
    tab.button(ImageButton::center)->click();
    EXPECT_NEAR(levelOn(0), centred, 0.01f) << "\"C\" re-centres the voice at once";

    // The bus and the sends change the copy only.
    tab.busPicker()->setCurrentIndex(2);
    EXPECT_EQ(model->button().effects.outputBus, CueOutputBus::automatic) << "a quiet index is not a choice";
    emit tab.busPicker()->activated(2);
    EXPECT_EQ(model->button().effects.outputBus, CueOutputBus::monitor);
    tab.sendBox(1)->click();
    EXPECT_TRUE(imagingTab::sends(model->button().effects, AudioBusId::aux2));
    EXPECT_FALSE(tab.sendSlider(1)->isHidden());
    // The top position stands for a gain of 1.0, which a newly ticked send starts with.
    EXPECT_EQ(tab.sendSlider(1)->value(), BoundSlider::kSteps);
    EXPECT_TRUE(tab.sendSlider(0)->isHidden());
    tab.sendBox(1)->click();
    // Unticking the only send leaves the optional unset, not holding an empty list.
    EXPECT_FALSE(model->button().effects.busSends);
}

/// A pad whose imaging differs from flat in all of its kinds (and has settings outside the imaging set).
SoundButton imagedPad(test::PlaybackRig& rig, int slot, const std::string& title) {
    // The returned pad is ignored because editPad() below returns the finished record for the same
    // slot.
    rig.cachedPad(slot, title, 0.5f, 4.0);
    return rig.editPad(slot, [](SoundButton& b) {
        CueEffects& fx = b.effects;
        fx.limiterOn = true;
        fx.limiterThreshold = -6;
        fx.gateOn = true;
        fx.gateThreshold = -50;
        fx.compOn = true;
        fx.hpfHz = 120;
        fx.pan = 0.4f;
        fx.width = 1.6f;
        fx.channelMode = ChannelMode::swap;
        fx.outputBus = CueOutputBus::aux1;
        fx.varispeedOn = true;
        // compAttackMs, channelGainDB and busSends lie outside the imaging set, which lets the
        // tests below check that A/B, reset and paste leave them alone.
        fx.compAttackMs = 5;
        fx.compReleaseMs = 300;
        fx.compOutputGainDB = 3;
        fx.channelGainDB = 4;
        fx.busSends = std::vector<BusSend>{{AudioBusId::aux3, 0.5f}};
    });
}

// On side B the working copy holds flat imaging, yet each of the three ways of storing the pad has
// to write side A. The same steps are run once for each of them.
TEST_F(CueTabsTest, ABSwapsToFlatImagingAndBackAndEveryWriteStoresSideA) {
    const auto pad = imagedPad(rig, 0, "Imaged");
    const ImagingPreset sideA = imagingPresetOf(pad.effects);
    const ImagingPreset flat = imagingPresetOf(CueEffects::flat());
    // If the pad's imaging were flat already, the two sides would be equal and the checks below
    // could not tell them apart.
    ASSERT_NE(sideA, flat);

    enum class Writer { play, writeToShow, save };
    for (const Writer writer : {Writer::play, Writer::writeToShow, Writer::save}) {
        // The round before stored a volume of 0.3, so the original pad is put back and each writer
        // starts from the same record.
        rig.editPad(0, [&](SoundButton& b) { b = pad; });
        auto model = open(pad);
        ImageTab tab(*model);
        model->setImageAdvanced(true);
        tab.button(ImageButton::ab)->click();
        EXPECT_EQ(imagingPresetOf(model->button().effects), flat);
        EXPECT_EQ(tab.button(ImageButton::ab)->text(), "B");
        EXPECT_EQ(s->shell().statusMessage(),
                  "A/B \u2192 B (flat imaging) \u2014 re-fire \u00b7 toggle again to restore");
        EXPECT_EQ(model->button().effects.compAttackMs, 5) << "outside the imaging set nothing changes";
        EXPECT_EQ(model->button().effects.busSends, pad.effects.busSends);
        // An edit outside the imaging set made while on B is kept by the write.
        model->edit([](SoundButton& b) { b.effects.volume = 0.3f; }, CueEditorModel::Push::none);

        switch (writer) {
        case Writer::play: model->play(); break;
        case Writer::writeToShow: model->writeToShow(); break; // the EQ studio's closing
        case Writer::save: model->save(); break;
        }
        const SoundButton written = stored(pad);
        // What gets stored is a mixture: the imaging comes from the snapshot of side A and
        // everything else from the working copy, which is how the 0.3 set while on B comes
        // through.
        EXPECT_EQ(imagingPresetOf(written.effects), sideA) << "side A is stored, not the flat side B";
        EXPECT_FLOAT_EQ(written.effects.volume, 0.3f);
        if (writer == Writer::save) continue; // the sheet closed
        EXPECT_EQ(imagingPresetOf(model->button().effects), flat) << "the copy stays on B after a write";
        EXPECT_TRUE(model->abEngaged());
        // Ends the voice that Play may have started, so the next round begins in silence.
        s->playback().hardStopVoices();
    }
}

// Covers both ways off side B: pressing A/B again restores the snapshot and keeps it, while Reset
// drops the snapshot and leaves flat imaging as the new state.
TEST_F(CueTabsTest, BackToARestoresTheSnapshotAndResetForgetsIt) {
    const auto pad = imagedPad(rig, 0, "Imaged");
    auto model = open(pad);
    ImageTab tab(*model);
    model->setImageAdvanced(true);
    QAbstractButton* ab = tab.button(ImageButton::ab);

    ab->click();
    // A change made on B does not become part of either side: the return to A puts the whole
    // imaging set back from the snapshot.
    dragTo(tab.widthSlider(), 0.5);
    EXPECT_NEAR(model->button().effects.width, 0.5, 0.001);
    ab->click();
    EXPECT_EQ(imagingPresetOf(model->button().effects), imagingPresetOf(pad.effects))
        << "the width changed on B is overwritten by side A";
    EXPECT_EQ(ab->text(), "A/B");
    EXPECT_EQ(s->shell().statusMessage(), "A/B \u2192 A (imaged)");
    EXPECT_TRUE(model->abSnapshot()) << "the snapshot stays until the next switch to B";

    ab->click();
    // Reset is pressed while on B, the case where a snapshot is waiting. If it survived, the next
    // write would bring the old imaging back in place of the reset.
    tab.button(ImageButton::resetImage)->click();
    EXPECT_FALSE(model->abEngaged());
    EXPECT_FALSE(model->abSnapshot());
    EXPECT_EQ(ab->text(), "A/B");
    EXPECT_EQ(imagingPresetOf(model->button().effects), imagingPresetOf(CueEffects::flat()));
    EXPECT_EQ(model->buttonToWrite().effects, model->button().effects) << "nothing of side A is left to write";
    EXPECT_EQ(model->button().effects.compAttackMs, 5) << "reset keeps what the imaging set leaves out";
    EXPECT_FLOAT_EQ(model->button().effects.channelGainDB, 4);
}

TEST_F(CueTabsTest, CopyInOnePadPasteInAnotherCarriesTheImagingSetOnly) {
    const auto source = imagedPad(rig, 0, "Source");
    const auto target = rig.editPad(1, [](SoundButton& b) {
        b.title = "Target";
        b.effects.compAttackMs = 40;
        b.effects.compReleaseMs = 700;
        b.effects.compOutputGainDB = -2;
        b.effects.channelGainDB = 1;
        b.effects.busSends = std::vector<BusSend>{{AudioBusId::dsm, 0.25f}};
    });
    {
        // The first model and its page live only in this block, so what is pasted later must have
        // been kept somewhere that outlasts them.
        auto model = open(source);
        ImageTab tab(*model);
        EXPECT_FALSE(tab.button(ImageButton::paste)->isEnabled()) << "nothing to paste yet";
        tab.button(ImageButton::copy)->click();
        EXPECT_TRUE(tab.button(ImageButton::paste)->isEnabled());
        model->cancel();
    }
    auto model = open(target);
    ImageTab tab(*model);
    ASSERT_TRUE(tab.button(ImageButton::paste)->isEnabled()) << "the clipboard outlives the sheet";
    tab.button(ImageButton::paste)->click();
    // The expected record is the target with the source's imaging set laid over it, so comparing
    // whole records shows any other field that paste changed.
    CueEffects expected = target.effects;
    applyImagingPreset(expected, imagingPresetOf(source.effects));
    EXPECT_EQ(model->button().effects, expected);
    // Checked apart from applyImagingPreset(), because the record above is built with that
    // function and would repeat a mistake in it.
    EXPECT_EQ(model->button().effects.compAttackMs, 40);
    EXPECT_EQ(model->button().effects.busSends, target.effects.busSends);
    EXPECT_FALSE(model->abEngaged()) << "paste leaves the A/B state";
}

/// `frames` samples of `f(i)`.
template <class F> std::vector<float> samples(std::size_t frames, F f) {
    std::vector<float> v(frames);
    // Calls f in rising order and once per sample, which matters for the noise below, where each
    // call moves the generator on.
    for (std::size_t i = 0; i < frames; ++i)
        v[i] = f(i);
    return v;
}

TEST_F(CueTabsTest, StereoAnalysisOfGeneratedFilesGivesItsNotes) {
    constexpr std::size_t n = 44100; // 1 s
    const auto sine = samples(
        n, [](std::size_t i) { return 0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / 44100)); });
    // A fixed seed gives the same noise from one run to the next.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    const auto noiseL = samples(n, [&](std::size_t) { return noise(random); });
    // Drawn from the same generator after the left channel, so the two sides are unrelated:
    // neither equal nor inverted, which is what "balanced" needs.
    const auto noiseR = samples(n, [&](std::size_t) { return noise(random); });
    const auto inverted = samples(n, [&](std::size_t i) { return -sine[i]; });
    const std::vector<float> silent(n, 0.0f);
    // Each file comes with the mode and note the analysis should give it. A file with one channel
    // is reported as energy on the left, not as mono, although the same sine on both channels
    // counts as mono.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> planes;
        ChannelMode mode;
        const char* note;
    } cases[] = {
        {"left.wav",
         {sine, silent},
         ChannelMode::monoLeft,
         "Energy mostly on Left \u2014 use Mono from L or Center mono"},
        {"right.wav",
         {silent, sine},
         ChannelMode::monoRight,
         "Energy mostly on Right \u2014 use Mono from R or Center mono"},
        {"mono.wav", {sine, sine}, ChannelMode::monoSum, "Nearly identical L/R \u2014 true mono; Mono Sum is safe"},
        {"one-channel.wav",
         {sine},
         ChannelMode::monoLeft,
         "Energy mostly on Left \u2014 use Mono from L or Center mono"},
        {"inverted.wav", {sine, inverted}, ChannelMode::stereo, "Out-of-phase stereo \u2014 check \u2205 Phase L or R"},
        {"noise.wav", {noiseL, noiseR}, ChannelMode::stereo, "Stereo looks balanced"},
    };
    int slot = 0;
    for (const Case& c : cases) {
        // Each file gets a slot of its own, so no pad replaces an earlier one.
        const auto pad = filePad(slot++, c.name, c.planes);
        auto model = open(pad);
        ImageTab tab(*model);
        EXPECT_FALSE(tab.noteShown());
        EXPECT_FALSE(tab.button(ImageButton::applyFix)->isEnabled());
        model->appear(); // the sheet opening starts the analysis
        // The result arrives later, so it is waited for. The assertion stops the test here because
        // the lines below dereference the analysis.
        ASSERT_TRUE(rig.waitFor([&] { return model->analysis().has_value(); })) << c.name;
        EXPECT_EQ(model->analysis()->suggestedMode, c.mode) << c.name;
        EXPECT_EQ(tab.noteText().toStdString(), c.note) << c.name;
        ASSERT_TRUE(tab.button(ImageButton::applyFix)->isEnabled());
        // The pan is moved away first, so the fix has something to correct even where the
        // suggested mode is the plain stereo the pad already has.
        model->edit([](SoundButton& b) { b.effects.pan = -0.7f; }, CueEditorModel::Push::none);
        tab.button(ImageButton::applyFix)->click();
        EXPECT_EQ(model->button().effects.channelMode, c.mode) << c.name;
        EXPECT_EQ(model->button().effects.pan, 0) << c.name;
    }
}

TEST_F(CueTabsTest, AnalysisOfNoFileClearsAndOnlyTheLatestRunLands) {
    // The two files lead to different modes, mono left and stereo, so the suggested mode tells
    // which run's result is being shown.
    const auto left = filePad(0, "left.wav", {std::vector<float>(44100, 0.5f), std::vector<float>(44100, 0.0f)});
    const auto inverted = filePad(1, "inv.wav", {std::vector<float>(44100, 0.5f), std::vector<float>(44100, -0.5f)});
    auto model = open(left);
    ImageTab tab(*model);
    model->runAnalyze();
    // The file is changed between the two starts, so the first run works on a path the copy no
    // longer has and its result must not replace the second.
    model->edit([&](SoundButton& b) { b.filePath = inverted.filePath; }, CueEditorModel::Push::none);
    model->runAnalyze();
    // The older run may have landed before the newer one started; once the newer one has, it stays.
    ASSERT_TRUE(rig.waitFor(
        [&] { return model->analysis().has_value() && model->analysis()->suggestedMode == ChannelMode::stereo; }));
    QTest::qWait(300); // the older run's result, when it comes late, is dropped
    EXPECT_EQ(model->analysis()->suggestedMode, ChannelMode::stereo);

    // A pad without a path and one whose file does not exist are treated alike: the old result is
    // cleared, and the note and the fix button go with it.
    for (const std::optional<std::string>& path :
         {std::optional<std::string>{}, std::optional<std::string>{"/nonexistent/x.wav"}}) {
        model->edit([&](SoundButton& b) { b.filePath = path; }, CueEditorModel::Push::none);
        model->runAnalyze();
        rig.waitFor([&] { return !model->analysis().has_value(); });
        EXPECT_FALSE(model->analysis());
        EXPECT_FALSE(tab.noteShown());
        EXPECT_FALSE(tab.button(ImageButton::applyFix)->isEnabled());
    }

    // A sheet closed before its analysis ends drops the result.
    auto closing = open(left);
    closing->runAnalyze();
    // Destroys the model while its run may still be going. The wait below asserts nothing; it
    // gives a late result time to arrive, and one delivered to the destroyed model would show up
    // there.
    closing.reset();
    QTest::qWait(300);
}

TEST_F(CueTabsTest, AStoredPadOutsideTheRangesOpensClampedAndWritesNothingUntilEdited) {
    rig.cachedPad(0, "Odd", 0.5f, 4.0);
    const auto pad = rig.editPad(0, [](SoundButton& b) {
        b.effects.gateOn = true;
        b.effects.gateThreshold = -100;
        b.effects.compOn = true;
        b.effects.compThreshold = -100;
        b.effects.pan = std::nanf("");
    });
    auto model = open(pad);
    // The spy is attached before the pages are built, so a write made while they are constructed
    // or laid out is counted too.
    QSignalSpy changed(model.get(), &CueEditorModel::changed);
    const int depth = s->document().undoDepth();
    // The pages become children of the host and are deleted with it. The host is declared after
    // the model, so they go before the model does.
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* dynamicsPage = new DynamicsTab(*model);
    auto* imagePage = new ImageTab(*model);
    column->addWidget(dynamicsPage);
    column->addWidget(imagePage);
    host.resize(560, 1200);
    host.show();
    model->setImageAdvanced(true);
    QCoreApplication::processEvents();

    EXPECT_EQ(dynamicsPage->row(9)->displayText(), "-80 dB");
    // The stored -100 is below the row's range, so the knob stands at position 0, which is -80.
    // The stored value itself stays as it was.
    EXPECT_EQ(dynamicsPage->row(9)->slider()->value(), 0);
    EXPECT_EQ(dynamicsPage->row(0)->displayText(), "-60 dB");
    EXPECT_EQ(imagePage->panText(), "C");
    EXPECT_EQ(imagePage->panSlider()->value(), BoundSlider::kSteps / 2);

    EXPECT_EQ(changed.count(), 1) << "only the fold-out's own view state";
    EXPECT_EQ(model->button().effects.gateThreshold, -100) << "showing writes nothing back";
    EXPECT_TRUE(std::isnan(model->button().effects.pan));
    EXPECT_EQ(s->document().undoDepth(), depth);

    // The step starts from the shown -80 and not from the stored -100, so the first edit already
    // gives a value just above -80.
    dynamicsPage->row(9)->slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_GT(model->button().effects.gateThreshold, -80) << "an edit writes a value in range";
    EXPECT_LT(model->button().effects.gateThreshold, -79);
    imagePage->panSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One step from the shown centre. The pan runs from -1 to 1, so a step is 2 / kSteps, about
    // 0.0002, and the value that was not a number is gone.
    EXPECT_NEAR(model->button().effects.pan, 0.0002, 0.0001);
}

// ---- Pictures

/// The page in the box the sheet frames it with, on the sheet's ground, styled as the main window is.
struct FramedPage {
    QWidget host;
    explicit FramedPage(QWidget* page, const QString& title) {
        // The style goes on before the palette is read, so the ground colour is added to the
        // styled palette and not overwritten by it.
        ShellStyle::applyTo(&host);
        QPalette ground = host.palette();
        ground.setColor(QPalette::Window, toQColor(QVColor::appBg));
        host.setPalette(ground);
        host.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(12, 12, 12, 12);
        // The page goes into the box and the box into the host's layout, so the host deletes both.
        // That is why the tests create pages with new and never delete them.
        column->addWidget(groupBox(title, page));
        host.resize(560, 720);
        host.show();
    }
};

TEST_F(CueTabsTest, BothPagesRenderWithAndWithoutAnimations) {
    const auto pad = imagedPad(rig, 0, "Imaged");
    for (const bool animated : {true, false}) {
        // The second round runs the same steps with animations off; the state after each step must
        // be the same, and only the pictures' names and the veil differ.
        QVMotion::setAnimationsEnabled(animated);
        const QString suffix = animated ? QStringLiteral("") : QStringLiteral("_still");
        auto model = open(pad);
        auto* image = new ImageTab(*model);
        FramedPage imageFrame(image, QStringLiteral("Channel \u00b7 Imaging"));
        // The analysis is set by hand, so the note is in the picture without a run on a file.
        model->setAnalysis(StereoAnalysis{0.5f, 0.0f, 0.35f, 0.0f, 0.0f, ChannelMode::monoLeft,
                                          "Energy mostly on Left \u2014 use Mono from L or Center mono"});
        test::savePng(imageFrame.host, "cue_tab_image_folded" + suffix);
        // Open, closed and open again: each fold runs to its end.
        for (const bool open : {true, false, true}) {
            // Inside this loop `open` is the expected state and hides the fixture's function of
            // that name. The button toggles, so the sequence only fits a section that starts
            // folded.
            image->button(ImageButton::advanced)->click();
            // A veil lies over the section only while a fold is running, so its absence marks the
            // end. Without animations there is none to wait for.
            rig.waitFor([&] { return RevealVeil::over(image->advancedSection()) == nullptr; });
            EXPECT_EQ(model->imageAdvanced(), open);
            EXPECT_EQ(!image->advancedSection()->isHidden(), open) << animated;
        }
        // Pressed again before a fold ends, with edits arriving meanwhile: the last answer stands.
        for (int press = 0; press < 3; ++press) {
            // The section is open when this starts, so three presses ask for closed, open and
            // closed, and it has to end folded. The widths 0.5, 0.75 and 1.0 are edits that reach
            // the page while it is folding.
            image->button(ImageButton::advanced)->click();
            dragTo(image->widthSlider(), 0.5 + 0.25 * press);
        }
        rig.waitFor([&] { return RevealVeil::over(image->advancedSection()) == nullptr; });
        EXPECT_FALSE(model->imageAdvanced());
        EXPECT_TRUE(image->advancedSection()->isHidden()) << animated;
        image->button(ImageButton::advanced)->click();
        // Without animations there is no veil, so this picture is taken in the animated round
        // only.
        if (auto* veil = RevealVeil::over(image->advancedSection()); veil && veil->motion()->animation()) {
            // Half way in: the section slides down out of the header and fades in.
            veil->motion()->animation()->pause();
            // With the animation paused, the time set here stays put, and the picture shows the
            // same moment on a fast or a slow machine.
            veil->motion()->animation()->setCurrentTime(60);
            // Delivers the waiting layout requests alone, so the section is in its place for the
            // picture without running the whole event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            test::savePng(imageFrame.host, "cue_tab_image_unfolding");
            // The animation has to run on, or the veil would stay and the wait below could not see
            // the fold end.
            veil->motion()->animation()->resume();
        }
        // Checked straight after the press: a veil must exist when animated, and without
        // animations the section must be open at once.
        EXPECT_EQ(RevealVeil::over(image->advancedSection()) != nullptr, animated);
        rig.waitFor([&] { return RevealVeil::over(image->advancedSection()) == nullptr; });
        EXPECT_FALSE(image->advancedSection()->isHidden()) << animated;
        image->sendBox(1)->click();
        // Puts the page on side B with one send ticked, so the picture shows both of those states.
        image->button(ImageButton::ab)->click();
        const QImage picture = test::savePng(imageFrame.host, "cue_tab_image" + suffix);
        EXPECT_FALSE(picture.isNull());

        auto* dynamicsPage = new DynamicsTab(*model);
        FramedPage dynamicsFrame(dynamicsPage, QStringLiteral("Dynamics \u00b7 Cleanup"));
        test::savePng(dynamicsFrame.host, "cue_tab_dynamics_closed" + suffix);
        // Opens the gate's card, and the next line opens the limiter's, so the second picture has
        // open and closed cards side by side.
        dynamicsPage->stageSwitch(Card::gate)->click();
        dynamicsPage->safeLimit()->click();
        test::savePng(dynamicsFrame.host, "cue_tab_dynamics" + suffix);
        model->cancel();
    }
    // The setting is shared by the whole program and the last round left it off, so it is turned
    // on again for whatever runs next.
    QVMotion::setAnimationsEnabled(true);
}

} // namespace
} // namespace qv
