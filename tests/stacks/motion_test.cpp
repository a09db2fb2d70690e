// The stacks workspace's animations with the motion switch on, frame by frame: a row fired by GO eases
// into its flash look and a row that starts or stops sounding into its colour; the move source lifts while the other
// rows dim; the list glides to the fired row; an inspector section slides in from its top edge with a fade and its
// chevron turns; the stack rail's highlight follows the active stack. Each starts where it should, passes its curve's
// middle, ends in place and, changed mid-way, goes on from where it is. With the switch off every one of them lands at
// once.
#include <QScrollBar>

#include "StacksTestSupport.h"
#include "shell/MotionTestSupport.h"
#include "shell/theme/KeyedMotion.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/RevealVeil.h"
#include "stacks/StackRail.h"
#include "stacks/StepInspector.h"
#include "stacks/StepListView.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"

namespace qv {
namespace {

using stacks::StepRowDelegate;
using stacks::StepRowMotion;

struct StacksMotionTest : test::StacksFixture {
    stacks::StepListView* list() { return workspace->findChild<stacks::StepListView*>(); }
};

TEST_F(StacksMotionTest, RowLooksEaseBetweenTheirStatesAndTurnBackFromWhereTheyAre) {
    const auto pads = buildDemoStack(3);
    const test::MotionOn on;
    show();
    auto* view = list();
    ASSERT_NE(view, nullptr);
    const auto audibleRow = [&](bool on) {
        return rig.waitFor([&] { return view->stepModel()->rowAt(0) && view->stepModel()->rowAt(0)->audible == on; });
    };
    const auto steps = store().stacks().activeStack()->steps;
    const Uuid first = steps[0].id, second = steps[1].id;

    const struct {
        const char* name;
        std::function<void(bool)> set;
        Uuid row;
        StepRowMotion::Channel channel;
        MotionCurve curve;
    } cases[] = {
        {"flash", [&](bool on) { store().stacks().setStackFlashStepId(on ? std::optional(first) : std::nullopt); },
         first, StepRowMotion::flash, QVMotion::micro()},
        {"lift",
         [&](bool on) {
             if (on)
                 store().stacks().beginStackMoveMode(second, false);
             else
                 store().stacks().cancelStackMoveMode(true);
         },
         second, StepRowMotion::lift, QVMotion::press()},
        {"audible",
         [&](bool on) {
             if (on)
                 store().playback().fire(pads[0]);
             else
                 store().playback().stopAllSounds(false);
             ASSERT_TRUE(audibleRow(on));
         },
         first, StepRowMotion::audible, QVMotion::micro()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(true);
        MotionValue* m = view->rowMotion()->value(c.row, c.channel);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->animation(), nullptr);
        EXPECT_EQ(m->animation()->duration(), c.curve.durationMs);
        EXPECT_DOUBLE_EQ(test::holdAt(m, 0), 0);
        const double mid = test::holdAt(m, 0.5);
        EXPECT_NEAR(mid, test::along(c.curve, 0, 1, 0.5), 1e-9);
        test::savePng(*view, QString("motion_row_%1_mid").arg(c.name));
        c.set(false);
        EXPECT_DOUBLE_EQ(m->value(), mid) << "turns back from where it is";
        EXPECT_NEAR(test::holdAt(m, 0.5), test::along(c.curve, mid, 0, 0.5), 1e-9);
        EXPECT_EQ(test::holdAt(m, 1), 0);
    }

    // The drawn look is the blend of the looks without and with the flash.
    stacks::StepRow row;
    row.key = first;
    row.flashed = true;
    const auto half = StepRowDelegate::blendedLook(row, 0.5, 0);
    stacks::StepRow plain = row;
    plain.flashed = false;
    EXPECT_EQ(half.fill, mixColors(StepRowDelegate::rowFill(plain), StepRowDelegate::rowFill(row), 0.5));
    EXPECT_DOUBLE_EQ(half.strokeWidth, 1.5);
    EXPECT_EQ(StepRowDelegate::blendedLook(row, 1, 0).fill, StepRowDelegate::rowFill(row));
}

TEST_F(StacksMotionTest, OtherRowsDimWhileAMoveIsArmed) {
    buildDemoStack(3);
    const test::MotionOn on;
    show();
    auto* view = list();
    MotionValue* dim = view->rowMotion()->dimValue();
    store().stacks().beginStackMoveMode(store().stacks().activeStack()->steps[0].id, false);
    EXPECT_DOUBLE_EQ(test::holdAt(dim, 0), 0);
    EXPECT_NEAR(test::holdAt(dim, 0.5), test::along(QVMotion::press(), 0, 1, 0.5), 1e-9);
    EXPECT_EQ(test::holdAt(dim, 1), 1);
    store().stacks().cancelStackMoveMode(true);
    EXPECT_EQ(test::holdAt(dim, 1), 0);
}

TEST_F(StacksMotionTest, TheListGlidesToTheFiredRow) {
    const auto pads = buildDemoStack(3);
    for (int i = 0; i < 30; ++i)
        store().stacks().appendStep(pads[std::size_t(i) % pads.size()]);
    const test::MotionOn on;
    show({1440, 500});
    auto* view = list();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    const Uuid far = store().stacks().activeStack()->steps[25].id;
    store().stacks().setStackFlashStepId(far);
    MotionValue* scroll = view->scrollMotion();
    ASSERT_NE(scroll->animation(), nullptr);
    const double target = scroll->target();
    EXPECT_GT(target, 0);
    EXPECT_EQ(bar->value(), 0) << "starts where the list stood";
    test::holdAt(scroll, 0.5);
    EXPECT_NEAR(bar->value(), test::along(QVMotion::micro(), 0, target, 0.5), 1);
    // Back to the top mid-way: from where the list is.
    const int mid = bar->value();
    store().stacks().setStackFlashStepId(store().stacks().activeStack()->steps[0].id);
    EXPECT_EQ(bar->value(), mid);
    test::holdAt(scroll, 1);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(StacksMotionTest, ASectionSlidesInFromItsTopEdgeAndOutAgainAndItsChevronTurns) {
    buildDemoStack(2);
    const test::MotionOn on;
    show();
    auto* inspector = workspace->inspector();
    const auto section = stacks::StepInspector::triggers;
    ASSERT_FALSE(inspector->isExpanded(section));
    QWidget* body = inspector->body(section);

    inspector->header(section)->click();
    EXPECT_TRUE(inspector->isExpanded(section));
    EXPECT_TRUE(body->isVisible()) << "in place at once; the picture over it moves";
    RevealVeil* veil = RevealVeil::over(body);
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->entering());
    EXPECT_EQ(veil->geometry(), body->geometry());
    // The section below moves down with the opening one, along the same curve.
    QWidget* below = inspector->header(stacks::StepInspector::stack);
    const auto belowAt = [&](double share) {
        const double v = test::holdAt(veil->motion(), share);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return std::pair{v, below->mapTo(inspector, QPoint()).y()};
    };
    const auto [start, belowStart] = belowAt(0);
    EXPECT_EQ(RevealVeil::opacityAt(true, start), 0);
    EXPECT_EQ(veil->liftAt(start), 1) << "a full height above its place";
    EXPECT_EQ(body->height(), 0);
    const auto [mid, belowMid] = belowAt(0.5);
    EXPECT_NEAR(mid, test::along(QVMotion::micro(), 0, 1, 0.5), 1e-9);
    EXPECT_NEAR(veil->liftAt(mid), 1 - mid, 1e-9);
    EXPECT_GT(belowMid, belowStart);
    EXPECT_EQ(veil->geometry(), body->geometry()) << "the veil shrinks and grows with the section";
    MotionValue* turn = inspector->header(section)->turn();
    EXPECT_NEAR(test::holdAt(turn, 0.5), test::along(QVMotion::micro(), 0, 1, 0.5), 1e-9);
    test::savePng(*inspector, "motion_section_reveal_mid");

    // Closed again mid-way: the picture leaves from where it stands, and the body hides at the end.
    inspector->header(section)->click();
    EXPECT_FALSE(inspector->isExpanded(section));
    RevealVeil* out = RevealVeil::over(body);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out, veil);
    EXPECT_FALSE(out->entering());
    const double from = test::holdAt(out->motion(), 0);
    EXPECT_NEAR(RevealVeil::opacityAt(false, from), RevealVeil::opacityAt(true, mid), 1e-9);
    EXPECT_NEAR(out->liftAt(from), 1 - mid, 1e-9);
    EXPECT_TRUE(body->isVisible());
    test::holdAt(out->motion(), 1);
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(RevealVeil::over(body), nullptr);
    EXPECT_EQ(body->maximumHeight(), QWIDGETSIZE_MAX) << "a closed section opens again to its whole height";
}

TEST_F(StacksMotionTest, TheStackRailHighlightFollowsTheActiveStack) {
    buildDemoStack(2);
    const Uuid a = store().stacks().activeStackId().value();
    store().stacks().addStack("Second");
    const Uuid b = store().document().show().stacks->back().id;
    const test::MotionOn on;
    show();
    store().stacks().selectStack(a);
    KeyedMotion* active = workspace->rail()->list()->activeMotion();
    for (const Uuid& id : {a, b})
        if (auto* m = active->motion(id)) test::holdAt(m, 1);
    ASSERT_EQ(active->value(b, -1), 0);
    store().stacks().selectStack(b);
    MotionValue* in = active->motion(b);
    MotionValue* out = active->motion(a);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->animation()->duration(), QVMotion::chip().durationMs);
    EXPECT_DOUBLE_EQ(test::holdAt(in, 0), 0);
    EXPECT_NEAR(test::holdAt(in, 0.5), test::along(QVMotion::chip(), 0, 1, 0.5), 1e-9);
    EXPECT_NEAR(test::holdAt(out, 0.5), test::along(QVMotion::chip(), 1, 0, 0.5), 1e-9);
    test::savePng(*workspace->rail(), "motion_stack_rail_mid");
    EXPECT_EQ(test::holdAt(in, 1), 1);
    EXPECT_EQ(test::holdAt(out, 1), 0);
}

TEST_F(StacksMotionTest, WithTheSwitchOffEveryRowSectionAndRailLandsAtOnce) {
    buildDemoStack(3);
    show();
    auto* view = list();
    const Uuid first = store().stacks().activeStack()->steps[0].id;
    store().stacks().setStackFlashStepId(first);
    EXPECT_EQ(view->rowMotion()->value(first, StepRowMotion::flash)->value(), 1);
    store().stacks().beginStackMoveMode(first, false);
    EXPECT_EQ(view->rowMotion()->dim(), 1);
    store().stacks().cancelStackMoveMode(true);
    auto* inspector = workspace->inspector();
    inspector->header(stacks::StepInspector::stack)->click();
    EXPECT_TRUE(inspector->body(stacks::StepInspector::stack)->isVisible());
    EXPECT_EQ(RevealVeil::over(inspector->body(stacks::StepInspector::stack)), nullptr);
    EXPECT_EQ(inspector->header(stacks::StepInspector::stack)->turn()->value(), 1);
    inspector->header(stacks::StepInspector::stack)->click();
    EXPECT_FALSE(inspector->body(stacks::StepInspector::stack)->isVisible());
}

} // namespace
} // namespace qv
