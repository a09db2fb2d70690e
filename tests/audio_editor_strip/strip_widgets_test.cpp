// The instant switch, bool and mode controls, the engaged section and the grab slider, pressed as an
// operator does, each more than once.
#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/EngagedSection.h"
#include "audio_editor/views/InstantControls.h"
#include "shell/widgets/SegmentedPicker.h"
#include "support/GuiApp.h"
#include "support/ViewImages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

using namespace qv::audioeditor;

// Runs the queued events once. The controls that put their report off to the next turn deliver it
// here, so a check before this call sees the drawing without the report.
void nextTurn() { QCoreApplication::processEvents(); }

TEST(AudioEditorInstantControls, SwitchFlipsOnThePressAndReportsAfterwards) {
    guiApp();
    InstantSwitch sw;
    std::vector<bool> heard;
    bool drawnBeforeHeard = false;
    sw.setHandler([&](bool on) {
        // Evaluated inside the handler, so it proves that the switch already has its new state and
        // knob position, 16 for on and 2 for off, when the owner hears of it.
        drawnBeforeHeard = sw.isOn() == on && sw.knobX() == (on ? 16 : 2);
        heard.push_back(on);
    });
    EXPECT_EQ(sw.size(), QSize(30, 16));
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(drawnBeforeHeard);
    EXPECT_EQ(sw.accessibleName(), "On");
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(sw.accessibleName(), "Off");
    // The owner's value is shown without being reported back.
    sw.setOn(true);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(sw.knobX(), 16);
}

TEST(AudioEditorInstantControls, BoolShowsAtOnceAndAppliesNextTurn) {
    guiApp();
    for (bool checkbox : {true, false}) {
        std::vector<bool> applied;
        InstantBool b(false, checkbox ? "Mute L" : "", checkbox, [&](bool v) { applied.push_back(v); });
        // The click goes to the middle of the target, so the control needs its real size first.
        b.resize(b.sizeHint());
        // As a checkbox the whole control takes the click; in the other form the click has to go
        // to the switch inside it.
        QWidget* target = checkbox ? static_cast<QWidget*>(&b) : b.switchControl();
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_TRUE(b.isOn());
        EXPECT_TRUE(applied.empty()) << "the click finishes drawing first";
        nextTurn();
        EXPECT_EQ(applied, std::vector<bool>{true});
        // The owner kept its value: the control keeps the clicked state until the value changes.
        EXPECT_TRUE(b.isOn());
        b.setValue(true); // the owner confirms
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::mouseClick(target, Qt::LeftButton);
        nextTurn();
        // The clicks go from on to off and back to on within one turn. The state at the end of the
        // turn equals the owner's value, so nothing new is applied and the list keeps its single
        // entry.
        EXPECT_EQ(applied, std::vector<bool>{true}) << "two clicks that end where they began";
        b.setValue(false); // an undo
        EXPECT_FALSE(b.isOn());
        EXPECT_EQ(applied.size(), 1u);
    }
    InstantBool bare(true, "", true, [](bool) {});
    EXPECT_LE(bare.sizeHint().width(), 16) << "an empty title draws only the box";
    QWidget row;
    row.setStyleSheet("background: #1A2030");
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(new InstantBool(true, "∅ Phase L", true, [](bool) {}, &row));
    layout->addWidget(new InstantBool(false, "Mute R", true, [](bool) {}, &row));
    layout->addWidget(new InstantBool(true, "", false, [](bool) {}, &row));
    row.resize(260, 30);
    savePng(row, "instant_bool");
}

TEST(AudioEditorInstantControls, ModeAppliesOnlyARealChange) {
    guiApp();
    std::vector<ChannelMode> applied;
    InstantMode mode(ChannelMode::stereo, [&](ChannelMode m) { applied.push_back(m); });
    auto* picker = mode.picker();
    ASSERT_EQ(picker->count(), 5);
    EXPECT_EQ(picker->option(2)->text(), "Mono from L");
    QTest::mouseClick(picker->option(0), Qt::LeftButton);
    EXPECT_TRUE(applied.empty()) << "the segment already chosen";
    // No turn is run between these clicks and the check, so the mode is applied within the click,
    // unlike the bool control. The second click finds swap already chosen and reports nothing.
    QTest::mouseClick(picker->option(4), Qt::LeftButton);
    QTest::mouseClick(picker->option(4), Qt::LeftButton);
    EXPECT_EQ(applied, std::vector<ChannelMode>{ChannelMode::swap}) << "at once, and once";
    mode.setValue(ChannelMode::monoSum);
    EXPECT_EQ(mode.current(), ChannelMode::monoSum);
    EXPECT_EQ(picker->current(), 1);
    EXPECT_EQ(applied.size(), 1u) << "an owner's change is not reported";
    mode.resize(mode.sizeHint());
    savePng(mode, "instant_mode");
}

TEST(AudioEditorStripWidgets, EngagedSectionDimsAtOnceAndFollowsTheModel) {
    guiApp();
    std::vector<bool> applied;
    QWidget host;
    host.setStyleSheet("background: #1A2030; color: #EEF1F6");
    auto* layout = new QVBoxLayout(&host);
    auto* content = new QLabel("Threshold −40 dB");
    auto& section = *new EngagedSection("Gate", true, [&](bool v) { applied.push_back(v); }, content, &host);
    layout->addWidget(&section);
    host.resize(280, 80);
    EXPECT_EQ(section.stateLabel()->text(), "On");
    EXPECT_DOUBLE_EQ(section.shownOpacity(), 1.0);
    // The label and the opacity change within the click, while the model hears of it one turn
    // later. That is why the list is still empty until nextTurn().
    QTest::mouseClick(section.engageSwitch(), Qt::LeftButton);
    EXPECT_FALSE(section.isOn());
    EXPECT_EQ(section.stateLabel()->text(), "Off");
    EXPECT_DOUBLE_EQ(section.shownOpacity(), EngagedSection::kOffOpacity);
    EXPECT_TRUE(applied.empty());
    nextTurn();
    EXPECT_EQ(applied, std::vector<bool>{false});
    section.setEngaged(false); // the model took it
    savePng(host, "engaged_section_off");
    // A change from the model moves the switch, label and opacity but must not be reported back,
    // or an undo would cause a fresh edit. The count after the next turn confirms it.
    section.setEngaged(true);  // undo
    EXPECT_TRUE(section.isOn());
    EXPECT_EQ(section.stateLabel()->text(), "On");
    EXPECT_DOUBLE_EQ(section.shownOpacity(), 1.0);
    nextTurn();
    EXPECT_EQ(applied.size(), 1u);
    QTest::mouseClick(section.engageSwitch(), Qt::LeftButton);
    QTest::mouseClick(section.engageSwitch(), Qt::LeftButton);
    nextTurn();
    EXPECT_EQ(applied.size(), 1u) << "off and on again before the next turn tells the model nothing";
}

TEST(AudioEditorStripWidgets, GrabSliderLiveWhileDraggedOneCommitAndHold) {
    guiApp();
    EditorGrabSlider slider(-1, 1);
    // The range from -1 to 1 over 200 px makes 0.01 per pixel. Rounding to a whole pixel is off by
    // at most half of that, 0.005, which the tolerance of 0.006 below allows for.
    slider.resize(212, 18); // 200 px of travel
    std::vector<double> live, commits;
    slider.setLiveHandler([&](double v) { live.push_back(v); });
    slider.setCommitHandler([&](double v) { commits.push_back(v); });
    for (int round = 0; round < 2; ++round) {
        live.clear();
        commits.clear();
        // Puts the knob back at zero, so the press at 0.0 changes nothing and gives no live value.
        // The four moves then account for the four entries, and the release adds the one commit.
        slider.adopt(0.0);
        const int y = 9;
        const auto at = [&](double v) { return QPoint(int(std::lround(slider.xForValue(v))), y); };
        QTest::mousePress(&slider, Qt::LeftButton, {}, at(0.0));
        // The drag as the window system sends it, with the button held.
        for (double v : {0.1, 0.2, 0.3, 0.4}) {
            QMouseEvent move(QEvent::MouseMove, at(v), slider.mapToGlobal(at(v)), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&slider, &move);
        }
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(0.4));
        ASSERT_EQ(live.size(), 4u);
        EXPECT_NEAR(live.back(), 0.4, 0.006);
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_NEAR(commits[0], 0.4, 0.006);
        const double released = slider.value();
        // Right after the release the model may still send its old value. The slider holds what
        // was released, or the knob would jump back for a moment.
        slider.adopt(0.0); // the model has not caught up
        EXPECT_EQ(slider.value(), released);
        EXPECT_TRUE(slider.holding());
        if (round == 0) {
            // A difference of 0.01 is close enough to count as the model having caught up. The
            // knob stays where it was let go and does not shift by that last bit.
            slider.adopt(released - 0.01); // agrees: the hold ends, the knob stays
            EXPECT_FALSE(slider.holding());
            EXPECT_EQ(slider.value(), released);
        } else {
            slider.adopt(0.8); // moved elsewhere: the hold ends and the knob follows
            EXPECT_FALSE(slider.holding());
            EXPECT_EQ(slider.value(), 0.8);
        }
    }
    // The hold is over, so an idle slider is tested here: 0.00005 is too small to move it, which
    // spares a needless shift of the knob.
    slider.adopt(0.8 + 0.00005);
    EXPECT_EQ(slider.value(), 0.8) << "a tiny difference does not move an idle slider";
    QWheelEvent wheel(QPointF(50, 9), slider.mapToGlobal(QPointF(50, 9)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    // One notch of the wheel over the slider must change nothing and commit nothing; the single
    // commit counted is the one from the last drag.
    QCoreApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(slider.value(), 0.8);
    EXPECT_EQ(commits.size(), 1u);
}

} // namespace
} // namespace qv::test
