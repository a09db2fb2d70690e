// The imaging and dynamics pages of one channel: every control pressed twice as an operator does, what
// the live preview hears during a drag and what the session keeps on release, the parameter row's rules,
// the activity meters fed from the preview, and "Bypass all dynamics".
#include "PagesRig.h"

#include "audio_editor/views/EngagedSection.h"
#include "audio_editor/views/InstantControls.h"
#include "audio_editor/views/MiniDawDynamicsPage.h"
#include "audio_editor/views/MiniDawImagingPage.h"
#include "shell/widgets/SegmentedPicker.h"
#include "support/EventLoop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace qv::test {
namespace {

using audioeditor::ChannelDynamicsMeter;
using audioeditor::LiveParamSlider;
using audioeditor::MiniDawDynamicsPage;
using audioeditor::MiniDawImagingPage;

/// The imaging settings no control of the page may change.
void expectFiltersKept(const MiniDawImaging& im) {
    // These three values mirror what filteredSession() sets on channel 1, so the two must be
    // changed together. The check fits only records that started from that session; a blank one
    // has other values.
    EXPECT_TRUE(im.dcRemove);
    EXPECT_EQ(im.hpfHz, 80);
    EXPECT_EQ(im.lpfHz, 12000);
}

// ---- Imaging page

TEST(AudioEditorImagingPage, PanReadouts) {
    // NaN takes the same path as the real pans below and must read as centre, so a broken value
    // does not reach the operator as a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The label is the side letter and the pan in percent: -0.25 gives L25 and 0.5 gives R50.
    // Close to the centre the number is dropped: 0.015 still reads C on both sides, while -0.02
    // already reads L2.
    for (const auto& [pan, text] : {std::pair{0.0, "C"}, std::pair{0.015, "C"}, std::pair{-0.015, "C"},
                                    std::pair{-0.02, "L2"}, std::pair{-0.25, "L25"}, std::pair{0.5, "R50"},
                                    std::pair{1.0, "R100"}, std::pair{-1.0, "L100"}, std::pair{nan, "C"}})
        EXPECT_EQ(MiniDawImagingPage::panLabel(pan), QString(text)) << pan;
}

TEST(AudioEditorImagingPage, ABlankChannelShowsNeutral) {
    // A blank session is passed instead of the rig's default, so nothing has been set on the
    // channel before the page reads it.
    PagesRig rig(MiniDawSession::blank("Mix"));
    auto* page = rig.place(new MiniDawImagingPage(*rig.state, 2));
    EXPECT_EQ(page->modeControl()->current(), ChannelMode::stereo);
    // The mode is checked twice, as the enum value and as the picker's index. The later mode test
    // relies on the two counting alike.
    EXPECT_EQ(page->modeControl()->picker()->current(), 0);
    EXPECT_EQ(page->panReadout()->text(), "C");
    EXPECT_EQ(page->widthSlider()->valueLabel()->text(), "100%");
    EXPECT_EQ(page->delaySlider()->valueLabel()->text(), "+0.0 ms");
    for (bool right : {false, true}) {
        EXPECT_EQ(page->gainSlider(right)->valueLabel()->text(), "1.00");
        EXPECT_FALSE(page->muteToggle(right)->isOn());
        EXPECT_FALSE(page->phaseToggle(right)->isOn());
    }
}

TEST(AudioEditorImagingPage, SlidersAreHeardLiveAndStoredAtTheirLimitsOnReleaseTwice) {
    PagesRig rig;
    auto* page = rig.place(new MiniDawImagingPage(*rig.state, 1));
    // One slider with the way to read its field back out of a record, its two limits and the text
    // expected at each limit. The same reader is used on the preview's record and on the
    // session's, so both are compared against one target.
    struct Case {
        LiveParamSlider* row;
        std::function<double(const MiniDawImaging&)> field;
        double lo, hi;
        const char *loText, *hiText;
    };
    const Case cases[] = {
        {page->widthSlider(), [](const MiniDawImaging& m) { return m.width; }, 0, 2, "0%", "200%"},
        {page->delaySlider(), [](const MiniDawImaging& m) { return m.delayMs; }, -30, 30, "-30.0 ms", "+30.0 ms"},
        {page->gainSlider(false), [](const MiniDawImaging& m) { return m.gainL; }, 0, 2, "0.00", "2.00"},
        {page->gainSlider(true), [](const MiniDawImaging& m) { return m.gainR; }, 0, 2, "0.00", "2.00"},
    };
    for (const Case& c : cases) {
        for (int press = 0; press < 2; ++press) {
            // High comes before low so that every press is a real change: width goes from 1 to 2,
            // then 0, 2 and 0. Starting at an end the field already holds could leave the preview
            // with no call to look at.
            for (bool high : {true, false}) {
                const double target = high ? c.hi : c.lo;
                // A full copy is taken before each press, because the comparison below covers the
                // whole session and not just the dragged field.
                const MiniDawSession before = rig.state->session();
                // Clearing the recorded calls ties what is found below to this press; without it
                // the call of the previous drag would satisfy the check.
                rig.forget();
                // The button stays down after this call, which leaves the row in the middle of a
                // drag for the checks up to the release.
                rig.pressEnd(c.row, high, false);
                ASSERT_FALSE(rig.preview->imagings.empty()) << c.row->titleLabel()->text().toStdString();
                EXPECT_EQ(rig.preview->imagings.back().first, 1);
                EXPECT_DOUBLE_EQ(c.field(rig.preview->imagings.back().second), target);
                EXPECT_EQ(rig.state->session(), before) << "a drag leaves the session alone";
                EXPECT_EQ(c.row->valueLabel()->text(), high ? c.hiText : c.loText);
                EXPECT_TRUE(c.row->editing());
                // The release needs the same end as the press, because the position is worked out
                // again from the flag.
                PagesRig::release(c.row->slider(), high);
                EXPECT_FALSE(c.row->editing());
                EXPECT_DOUBLE_EQ(c.field(rig.track(1).imaging), target) << "written at once on release";
                expectFiltersKept(rig.track(1).imaging);
                // The preview is handed a complete imaging record, not a single field, so the
                // filters have to survive in that copy as well as in the session.
                expectFiltersKept(rig.preview->imagings.back().second);
            }
        }
    }
    // Four sliders, two rounds and two ends make 16 releases, each with a write of its own, yet
    // they must fold into a single undo step.
    rig.settle();
    EXPECT_EQ(rig.undoDepth(), 1) << "one channel's steps within the coalescing window";
}

TEST(AudioEditorImagingPage, PanIsWrittenOnEveryStepAndCentredTwice) {
    PagesRig rig;
    auto* page = rig.place(new MiniDawImagingPage(*rig.state, 1));
    for (int press = 0; press < 2; ++press) {
        rig.forget();
        // Pan differs from the other sliders of the page: the session already holds the new value
        // while the button is still down, so no release is needed before reading the track.
        PagesRig::pressEnd(page->panSlider(), false, false);
        ASSERT_FALSE(rig.preview->pans.empty());
        EXPECT_EQ(rig.preview->pans.back(), std::pair(1, -1.0)) << "heard at once";
        EXPECT_EQ(rig.track(1).pan, -1) << "and written during the drag";
        EXPECT_EQ(page->panReadout()->text(), "L100");
        PagesRig::release(page->panSlider(), false);
        PagesRig::pressEnd(page->panSlider(), true);
        EXPECT_EQ(rig.track(1).pan, 1);
        EXPECT_EQ(page->panReadout()->text(), "R100");
        // The calls from the two drags are dropped here so that the comparison below can demand
        // exactly one pan call from the centre button.
        rig.forget();
        PagesRig::click(page->centreButton());
        EXPECT_EQ(rig.preview->pans, (std::vector<std::pair<int, double>>{{1, 0.0}}));
        EXPECT_EQ(rig.track(1).pan, 0.0);
        EXPECT_EQ(page->panReadout()->text(), "C");
        EXPECT_DOUBLE_EQ(page->panSlider()->value(), 0) << "the knob goes back to the centre";
        expectFiltersKept(rig.track(1).imaging);
    }
}

TEST(AudioEditorImagingPage, ModeAndTogglesShowAtOnceAndAreWrittenOnALaterTurnTwice) {
    PagesRig rig;
    auto* page = rig.place(new MiniDawImagingPage(*rig.state, 1));
    // The order starts away from option 0, where an untouched channel stands, and returns to it
    // last. Each pick therefore differs from the one before and must produce its own preview call.
    for (int i : {4, 1, 2, 3, 0}) {
        rig.forget();
        page->modeControl()->picker()->option(i)->click();
        page->modeControl()->picker()->option(i)->click(); // the second press of the same mode adds nothing
        // The write happens on a later turn of the event loop, so the session and the preview can
        // be read only after settling. Both clicks above are made before that turn.
        rig.settle();
        EXPECT_EQ(rig.preview->imagings.size(), 1u);
        const ChannelMode mode = rig.track(1).imaging.channelMode;
        // Option index and enum value have to match; reordering either the picker's options or the
        // enum breaks this line.
        EXPECT_EQ(int(mode), i);
        EXPECT_EQ(page->modeControl()->current(), mode);
        ASSERT_FALSE(rig.preview->imagings.empty());
        EXPECT_EQ(rig.preview->imagings.back().second.channelMode, mode);
        expectFiltersKept(rig.track(1).imaging);
    }
    // Ties a toggle to the one field it must write. Left and right boxes are paired separately, so
    // a swapped connection shows up as the wrong field changing.
    struct Toggle {
        audioeditor::InstantBool* box;
        bool MiniDawImaging::*field;
    };
    for (const Toggle& t : {Toggle{page->muteToggle(false), &MiniDawImaging::muteL},
                            Toggle{page->phaseToggle(false), &MiniDawImaging::invertPhaseL},
                            Toggle{page->muteToggle(true), &MiniDawImaging::muteR},
                            Toggle{page->phaseToggle(true), &MiniDawImaging::invertPhaseR}}) {
        for (bool expected : {true, false}) {
            rig.forget();
            PagesRig::click(t.box);
            EXPECT_EQ(t.box->isOn(), expected) << "shown in the click";
            // The values alternate, so the negation of the new state is the old one: this reads
            // the session before the deferred write has run.
            EXPECT_EQ(rig.track(1).imaging.*t.field, !expected) << "the session hears it later";
            rig.settle();
            EXPECT_EQ(rig.track(1).imaging.*t.field, expected);
            ASSERT_FALSE(rig.preview->imagings.empty());
            EXPECT_EQ(rig.preview->imagings.back().second.*t.field, expected);
            EXPECT_EQ(t.box->isOn(), expected);
            expectFiltersKept(rig.track(1).imaging);
        }
    }
    // An undo shows through every control.
    MiniDawSession undone = rig.state->session();
    // The session is replaced from outside the page, with one field for each kind of control: a
    // toggle, a slider and the mode picker. Each must follow without having been touched.
    undone.tracks[1].imaging.muteR = true;
    undone.tracks[1].imaging.width = 0.5;
    undone.tracks[1].imaging.channelMode = ChannelMode::swap;
    rig.state->setSession(undone);
    EXPECT_TRUE(page->muteToggle(true)->isOn());
    EXPECT_EQ(page->widthSlider()->valueLabel()->text(), "50%");
    EXPECT_EQ(page->modeControl()->current(), ChannelMode::swap);
}

// ---- Parameter row

TEST(AudioEditorLiveParamSlider, HoldsTheDragAgainstTheModelAndIgnoresTinyChanges) {
    PagesRig rig;
    // These collect what the row's two callbacks deliver: the first one during a drag, the second
    // one on release.
    std::vector<double> lives, commits;
    auto* row = rig.place(new LiveParamSlider(
        "Ratio", 4, 1, 20, "%.1f:1", [&](double v) { lives.push_back(v); }, [&](double v) { commits.push_back(v); }));
    row->setValue(4.0009);
    EXPECT_EQ(row->shownValue(), 4) << "0.001 or less does not move an idle row";
    // A step of 2 is far above the 0.001 limit, so the idle row takes it and prints it through its
    // own format.
    row->setValue(6);
    EXPECT_EQ(row->valueText(), "6.0:1");
    PagesRig::pressEnd(row, true, false);
    EXPECT_EQ(lives, std::vector<double>{20});
    row->setValue(2); // an undo during the drag
    EXPECT_EQ(row->shownValue(), 20);
    EXPECT_EQ(row->valueText(), "20.0:1");
    PagesRig::release(row->slider(), true);
    // One entry in total means that neither the press nor the model's update during the drag
    // committed anything, and that the 2 did not replace the dragged 20.
    EXPECT_EQ(commits, std::vector<double>{20});
    EXPECT_EQ(row->shownValue(), 20) << "the released value, until the model says otherwise";
    // With the drag over, the row follows the model again, in its text as well as in the knob
    // position.
    row->setValue(3);
    EXPECT_EQ(row->valueText(), "3.0:1");
    EXPECT_DOUBLE_EQ(row->slider()->value(), 3);
}

// ---- Dynamics page

TEST(AudioEditorDynamicsPage, EveryRowIsHeardLiveAndStoredOnReleaseTwice) {
    PagesRig rig;
    auto* page = rig.place(new MiniDawDynamicsPage(*rig.state, 1));
    // One parameter row: the field it writes, its limits and the text at each of them.
    struct Row {
        double MiniDawDynamics::*field;
        double lo, hi;
        const char *loText, *hiText;
    };
    // The position in this table is the row number on the page, which other tests use directly: 0
    // is the gate threshold, 5 the compressor threshold, 6 the ratio and 9 the make-up gain. If
    // kRowCount grows without a new entry here, the missing ones are zero-filled and hold a null
    // member pointer. The text may be rounder than the value: a gate attack of 0.02 is stored as
    // such but reads 0.0 ms.
    const Row rows[MiniDawDynamicsPage::kRowCount] = {
        {&MiniDawDynamics::gateThreshold, -80, 0, "-80 dB", "0 dB"},
        {&MiniDawDynamics::gateAttackMs, 0.02, 50, "0.0 ms", "50.0 ms"},
        {&MiniDawDynamics::gateHoldMs, 0, 500, "0 ms", "500 ms"},
        {&MiniDawDynamics::gateReleaseMs, 1, 1000, "1 ms", "1000 ms"},
        {&MiniDawDynamics::gateRangeDB, -80, 0, "-80 dB", "0 dB"},
        {&MiniDawDynamics::compThreshold, -60, 0, "-60 dB", "0 dB"},
        {&MiniDawDynamics::compRatio, 1, 20, "1.0:1", "20.0:1"},
        {&MiniDawDynamics::compAttackMs, 0.1, 100, "0.1 ms", "100.0 ms"},
        {&MiniDawDynamics::compReleaseMs, 5, 800, "5 ms", "800 ms"},
        {&MiniDawDynamics::makeupGainDB, -12, 24, "-12.0 dB", "+24.0 dB"},
        {&MiniDawDynamics::limiterThreshold, -30, 0, "-30.0 dB", "0.0 dB"},
        {&MiniDawDynamics::limiterCeiling, -6, 0, "-6.00 dB", "0.00 dB"},
        {&MiniDawDynamics::limiterReleaseMs, 1, 1000, "1 ms", "1000 ms"},
    };
    for (int i = 0; i < MiniDawDynamicsPage::kRowCount; ++i) {
        const Row& r = rows[i];
        LiveParamSlider* row = page->row(i);
        for (int press = 0; press < 2; ++press) {
            for (bool high : {true, false}) {
                const double target = high ? r.hi : r.lo;
                // A field that already sits at the target end is not changed by the press, so a
                // preview call is demanded only when the value really moves.
                const bool moves = rig.track(1).dynamics.*r.field != target;
                const MiniDawSession before = rig.state->session();
                rig.forget();
                rig.pressEnd(row, high, false);
                if (moves) {
                    // Jumping to the end is one step, so it must give one call and not a series.
                    ASSERT_EQ(rig.preview->dynamics.size(), 1u) << i;
                    EXPECT_EQ(rig.preview->dynamics.back().first, 1);
                    // The expected record is the one from before the press with a single field
                    // replaced. Comparing whole records also catches a row that disturbs its
                    // neighbours.
                    MiniDawDynamics expected = before.tracks[1].dynamics;
                    expected.*r.field = target;
                    EXPECT_EQ(rig.preview->dynamics.back().second, expected) << i << ": only the dragged field";
                }
                EXPECT_EQ(rig.state->session(), before) << i << ": a drag leaves the session alone";
                EXPECT_EQ(row->valueLabel()->text(), high ? r.hiText : r.loText) << i;
                PagesRig::release(row->slider(), high);
                EXPECT_DOUBLE_EQ(rig.track(1).dynamics.*r.field, target) << i << ": written at once on release";
                // The text is read again because the row has by now been through the commit; it
                // must not fall back to the value from before the drag.
                EXPECT_EQ(row->valueLabel()->text(), high ? r.hiText : r.loText) << i;
            }
        }
    }
    EXPECT_EQ(rig.track(1).dynamics.compKneeDB, 6) << "no control, kept";
    // Moving parameters must not engage a stage; that is left to the section switches.
    EXPECT_FALSE(rig.track(1).dynamics.anyStageOn());
}

TEST(AudioEditorDynamicsPage, SwitchesDimAtOnceAndAreWrittenOnALaterTurnTwice) {
    PagesRig rig;
    auto* page = rig.place(new MiniDawDynamicsPage(*rig.state, 1));
    using S = MiniDawDynamicsPage::Section;
    for (S s : {S::gate, S::compressor, S::limiter}) {
        // Picks the record's flag that belongs to the section, so one loop body serves all three
        // switches.
        bool MiniDawDynamics::*field = s == S::gate         ? &MiniDawDynamics::gateOn
                                       : s == S::compressor ? &MiniDawDynamics::compOn
                                                            : &MiniDawDynamics::limiterOn;
        for (bool expected : {true, false}) {
            rig.forget();
            PagesRig::click(page->section(s)->engageSwitch());
            EXPECT_EQ(page->section(s)->isOn(), expected);
            // The meter is looked at for the gate and the compressor only; the limiter is checked
            // through its switch and the record.
            if (s != S::limiter) {
                EXPECT_EQ(page->meter(s)->reading().enabled, expected) << "the meter follows at once";
            }
            EXPECT_EQ(rig.track(1).dynamics.*field, !expected);
            rig.settle();
            EXPECT_EQ(rig.track(1).dynamics.*field, expected);
            ASSERT_FALSE(rig.preview->dynamics.empty());
            EXPECT_EQ(rig.preview->dynamics.back().second.*field, expected);
            EXPECT_EQ(page->section(s)->isOn(), expected);
        }
    }
}

TEST(AudioEditorDynamicsPage, BypassAllDynamicsRestoresTheDefaultRecordTwice) {
    // The record is filled before the rig is built, since the rig takes the session by value and
    // later edits to this copy would not reach it. The values differ from the defaults, including
    // the knee, which has no row and could not be reset through one.
    MiniDawSession s = filteredSession();
    MiniDawDynamics& d = s.tracks[1].dynamics;
    d.gateOn = d.compOn = d.limiterOn = true;
    d.gateThreshold = -20;
    d.gateAttackMs = 3;
    d.gateHoldMs = 200;
    d.gateReleaseMs = 400;
    d.gateRangeDB = -30;
    d.compThreshold = -30;
    d.compRatio = 8;
    d.compAttackMs = 40;
    d.compReleaseMs = 300;
    d.compKneeDB = 12;
    d.makeupGainDB = 6;
    d.limiterThreshold = -6;
    d.limiterCeiling = -1;
    d.limiterReleaseMs = 500;
    PagesRig rig(s);
    auto* page = rig.place(new MiniDawDynamicsPage(*rig.state, 1));
    EXPECT_EQ(page->row(6)->valueLabel()->text(), "8.0:1");
    const MiniDawDynamics defaults;
    EXPECT_EQ(defaults.compRatio, 4);
    for (int press = 0; press < 2; ++press) {
        rig.forget();
        // The epoch is read anew for each press because it rises by one both times, even though
        // the second press finds the record already at its defaults and adds no undo step.
        const auto epoch = rig.state->bottomChromeEpoch;
        PagesRig::click(page->bypassButton());
        EXPECT_EQ(rig.state->bottomChromeEpoch, epoch + 1) << "the strip is rebuilt from the record";
        // Read without settling first: unlike the section switches, the bypass writes the record
        // within the click.
        EXPECT_EQ(rig.track(1).dynamics, defaults);
        EXPECT_EQ(rig.track(1).dynamics.compKneeDB, 6);
        ASSERT_FALSE(rig.preview->dynamics.empty());
        EXPECT_EQ(rig.preview->dynamics.back().second, defaults) << "heard at once";
        rig.settle();
        for (auto section : {MiniDawDynamicsPage::gate, MiniDawDynamicsPage::compressor, MiniDawDynamicsPage::limiter})
            EXPECT_FALSE(page->section(section)->isOn());
        EXPECT_EQ(page->row(6)->valueLabel()->text(), "4.0:1");
        EXPECT_EQ(page->row(9)->valueLabel()->text(), "+0.0 dB");
    }
    EXPECT_EQ(rig.undoDepth(), 1) << "the second press changes nothing";
    expectFiltersKept(rig.track(1).imaging);
}

TEST(AudioEditorDynamicsPage, MetersReadThePreviewAndTheCommittedThreshold) {
    PagesRig rig;
    auto* page = rig.place(new MiniDawDynamicsPage(*rig.state, 1));
    ChannelDynamicsMeter* gate = page->meter(MiniDawDynamicsPage::gate);
    ChannelDynamicsMeter* comp = page->meter(MiniDawDynamicsPage::compressor);
    EXPECT_EQ(gate->reading().thresholdDB, -40);
    // The low end of each meter's scale equals the low limit of its threshold row, -80 for the
    // gate and -60 for the compressor.
    EXPECT_EQ(gate->reading().thrMinDB, -80);
    EXPECT_EQ(comp->reading().thresholdDB, -18);
    EXPECT_EQ(comp->reading().thrMinDB, -60);
    EXPECT_FALSE(gate->reading().playing);
    EXPECT_EQ(gate->reading().activityText(), "off");

    // In order: input level in dB, gate activity, gain reduction in dB and two flags. Both flags
    // are true although the stages are off in the session, which lets the check below tell the two
    // sources apart.
    rig.preview->meters[1] = {-12, 0.7f, 5, true, true};
    rig.preview->playing = true;
    // The fields of the recording preview are set directly, so the signal is sent by hand to make
    // the page read them.
    emit rig.preview->isPlayingChanged();
    EXPECT_EQ(gate->reading().inputDB, -12);
    EXPECT_FLOAT_EQ(gate->reading().activity, 0.7f);
    EXPECT_EQ(comp->reading().grDB, 5);
    EXPECT_TRUE(comp->reading().playing);
    EXPECT_FALSE(comp->reading().enabled) << "the reading's own flags are not used";

    // No reading for the channel: silent, nothing open, nothing reduced.
    rig.preview->meters.clear();
    emit rig.preview->metersChanged();
    EXPECT_EQ(gate->reading().inputDB, -80);
    EXPECT_EQ(gate->reading().activity, 0);
    EXPECT_EQ(comp->reading().grDB, 0);

    // The tick stays at the committed threshold during a drag.
    PagesRig::pressEnd(page->row(0), true, false);
    // Row 0 is held at its top end, 0 dB, while the meter still shows -40; only the release moves
    // it.
    EXPECT_EQ(gate->reading().thresholdDB, -40);
    PagesRig::release(page->row(0)->slider(), true);
    EXPECT_EQ(gate->reading().thresholdDB, 0);

    rig.preview->playing = false;
    emit rig.preview->isPlayingChanged();
    EXPECT_FALSE(comp->reading().playing);
}

// ---- Against the real preview on the dummy device

/// A stereo clip of constant level on channel 0, played by the store's own preview.
struct RealPreviewRig : PagesRig {
    // The base has already built a state around the recording preview; the body replaces it with
    // one around the store's own.
    RealPreviewRig() {
        const auto path = rig.folder / "dc.wav";
        // Three seconds of one constant level, used for both sides, so a single reference level
        // serves left and right. The time advanced explicitly in the test below adds up to 0.55 s,
        // well inside the clip.
        const std::vector<float> plane(std::size_t(StoreRig::kRate) * 3, 0.5f);
        writeWav(path, {plane, plane}, int(StoreRig::kRate), 16);
        MiniDawSession s = MiniDawSession::blank("Mix");
        s.tracks[0].clips.push_back(fileClip(path, "dc", 0, 3));
        // From here on the preview is reached through the state. The rig's forget() goes through
        // this pointer, so it must not be called on this rig.
        preview = nullptr;
        state.reset();
        state = makeEditorState(*store, s, store->makeMiniDawPreview());
    }

    /// The loudest sample of the last 20 ms rendered on output channel `c`.
    float recentPeak(int c) const { return test::recentPeak(rig, 0.02, c); }
};

TEST(AudioEditorPagesLive, DragsSwitchesAndBypassChangeWhatThePreviewRenders) {
    RealPreviewRig rig;
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    // Both pages share one state and channel 0, the channel that carries the clip.
    auto* dynamics = new MiniDawDynamicsPage(*rig.state, 0, host);
    auto* imaging = new MiniDawImagingPage(*rig.state, 0, host);
    column->addWidget(dynamics);
    column->addWidget(imaging);
    rig.place(host, {700, 420});
    rig.state->preview().play(rig.state->session(), 0);
    // Time is advanced only once no file is still being loaded, so the level measured next comes
    // from the clip.
    ASSERT_TRUE(rig.rig.waitFor([&] { return rig.state->preview().warmingFiles() == 0; }));
    rig.rig.advance(0.1);
    ASSERT_TRUE(rig.state->preview().isPlaying());
    // The untouched level is measured instead of assumed, and the later levels are judged against
    // it. The lower bound below keeps those comparisons from passing on silence.
    const float open = rig.recentPeak(0);
    ASSERT_GT(open, 0.1f);
    EXPECT_TRUE(dynamics->meter(MiniDawDynamicsPage::gate)->reading().playing);

    // The output gain dragged to -12 dB is heard during the drag, before the session has it.
    PagesRig::pressEnd(dynamics->row(9), false, false);
    // Each advance is longer than the 20 ms that recentPeak() looks back, so the measured stretch
    // lies wholly after the change.
    rig.rig.advance(0.05);
    // -12 dB is a factor of 10^(-12/20), about 0.25, so the level must drop to roughly a quarter.
    EXPECT_NEAR(rig.recentPeak(0), open * std::pow(10.f, -12 / 20.f), 0.03f);
    EXPECT_EQ(rig.track(0).dynamics.makeupGainDB, 0);
    PagesRig::release(dynamics->row(9)->slider(), false);
    EXPECT_EQ(rig.track(0).dynamics.makeupGainDB, -12);

    // A compressor switched on with its threshold at the floor reduces, and its meter says so.
    PagesRig::click(dynamics->section(MiniDawDynamicsPage::compressor)->engageSwitch());
    // The switch is written on a later turn, so it has to settle before the threshold is dragged
    // and the result measured.
    rig.settle();
    // The low end of row 5 is -60 dB, while the clip at 0.5 lies near -6 dB, so the signal is far
    // above the threshold.
    PagesRig::pressEnd(dynamics->row(5), false);
    rig.rig.advance(0.2);
    // The preview polls its meters on a timer of its own.
    ChannelDynamicsMeter* meter = dynamics->meter(MiniDawDynamicsPage::compressor);
    EXPECT_TRUE(settleUntil([&] { return meter->reading().grDB > 1; }, std::chrono::seconds(15)));
    // The make-up gain is still at -12 dB, which alone gives about 0.25 of the open level. A bound
    // of 0.2 can be met only if the compressor takes off more.
    EXPECT_LT(rig.recentPeak(0), open * 0.2f);

    // Bypass: the whole record back to its defaults, heard at once.
    PagesRig::click(dynamics->bypassButton());
    rig.rig.advance(0.1);
    // Coming back to the open level takes both changes undone: the make-up gain at 0 dB again and
    // the compressor off.
    EXPECT_NEAR(rig.recentPeak(0), open, 0.02f);

    // Mute L silences the left side only.
    PagesRig::click(imaging->muteToggle(false));
    rig.settle();
    rig.rig.advance(0.1);
    EXPECT_LT(rig.recentPeak(0), 0.01f);
    // The right side is compared with the level measured on the left, which works because the file
    // holds the same samples on both.
    EXPECT_NEAR(rig.recentPeak(1), open, 0.02f);
    rig.state->preview().stop();
}

} // namespace
} // namespace qv::test
