// The type card over a real store: what each control shows for each text block with nothing stored, that
// every control writes its own block's fields at once (persisted, the show dirty, the stage redrawn),
// the message place, and stored values from a crafted show (out of range, 1e300, NaN, 0, −5) shown and
// edited without overflow. A picture of the open card is kept for looking at.
#include <cmath>
#include <limits>

#include <QWheelEvent>

#include "TypeCardFixture.h"
#include "model/stage/DsmLayout.h"
#include "platform/settings/SettingsStore.h"
#include "shell/MotionTestSupport.h"
#include "shell/WheelFocusRule.h"
#include "stage/editor/TypeCardValues.h"

namespace qv::test {
namespace {

using Number = std::optional<double> DsmStageExtras::*;
using Text = std::optional<std::string> DsmStageExtras::*;

// GoogleTest builds a new fixture object for each test, so members such as state, refreshes and
// card start anew every time.
struct TypeCardTest : TypeCardFixture {};

TEST_F(TypeCardTest, TheHeaderOpensAndClosesTheCardAndTheTargetOnlyChangesWhatIsShown) {
    MotionOn motion; // as the program runs
    EXPECT_FALSE(part("typeBody")->isVisible());
    // The second round shows that closing the card leaves its header able to open it again.
    for (int round = 0; round < 2; ++round) {
        click(header());
        EXPECT_TRUE(state.typeOpen);
        EXPECT_TRUE(part("typeBody")->isVisible());
        click(header());
        EXPECT_FALSE(state.typeOpen);
        EXPECT_FALSE(part("typeBody")->isVisible());
    }
    open();
    // Clock and Message each come twice in a row: picking the block already chosen must leave it
    // chosen, not switch it off.
    for (const QString& t : {QStringLiteral("Cue"), QStringLiteral("Clock"), QStringLiteral("Clock"),
                             QStringLiteral("Message"), QStringLiteral("Message")}) {
        target(t);
        EXPECT_EQ(typeTargetRawValue(state.typeTarget), t);
        EXPECT_EQ(chosen("typeTarget"), t);
        // The place belongs to the message alone.
        EXPECT_EQ(part("typePlace")->isVisible(), t == QStringLiteral("Message"));
    }
    // Choosing a block is only a matter of what the card shows, so the record is still missing,
    // the show is still clean and no redraw was asked for.
    EXPECT_FALSE(options().dsmExtras.has_value());
    EXPECT_FALSE(dirty());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(TypeCardTest, WithNothingStoredEachBlockShowsTheStageDisplaysOwnLook) {
    struct Case {
        const char* target;
        const char* font;
        const char* weight;
        const char* size;
        const char* vertical;
    };
    // The vertical text is a percentage of the height, so 40 here is what the place test stores as
    // 0.4.
    const Case cases[] = {{"Message", "Sans", "Bold", "168", "40"},
                          {"Cue", "Sans", "Medium", "56", "34"},
                          {"Clock", "Mono", "Bold", "72", "54"}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        target(QString::fromLatin1(c.target));
        EXPECT_EQ(part<QComboBox>("typeFont")->currentText(), QString::fromLatin1(c.font));
        EXPECT_EQ(part<QComboBox>("typeWeight")->currentText(), QString::fromLatin1(c.weight));
        EXPECT_EQ(text("typeSizeText"), QString::fromLatin1(c.size));
        EXPECT_EQ(text("typeSpacingText"), QStringLiteral("0.0"));
        EXPECT_EQ(text("typeVerticalText"), QString::fromLatin1(c.vertical));
        // The horizontal slider runs from 6 to 94, a span of 88, and knob() gives the handle's
        // place along it from 0 to 1. The middle, 50, lies at 44 / 88 = 0.5.
        EXPECT_NEAR(knob("typeHorizontal"), (50.0 - 6) / 88, 1e-3);
    }
    target(QStringLiteral("Message"));
    EXPECT_EQ(chosen("typePlace"), QStringLiteral("Above clock"));
    // Showing defaults must not create the record: a show that was merely looked at keeps none.
    EXPECT_FALSE(options().dsmExtras.has_value());
}

TEST_F(TypeCardTest, EveryControlWritesItsOwnBlocksFieldAtOnce) {
    // Pointers to members let one loop drive the same controls for all three blocks; a new block
    // needs a row here with its own fields.
    struct Fields {
        const char* target;
        Text typeface;
        Text weight;
        Number size;
        Number tracking;
        Number x;
        Number y;
        double sizeAfterStep; // one step right of the shown default
        double sizeEnd;
    };
    using X = DsmStageExtras;
    // The size slider moves in steps of 2, so one step from the shown defaults gives 168 to 170,
    // 56 to 58 and 72 to 74. The last number of a row is that slider's upper end.
    const Fields targets[] = {
        {"Message", &X::messageTypeface, &X::messageWeight, &X::messageSize, &X::messageTracking, &X::messageX,
         &X::messageY, 170, 280},
        {"Cue", &X::titleTypeface, &X::titleWeight, &X::titleSize, &X::titleTracking, &X::titleX, &X::titleY, 58, 220},
        {"Clock", &X::clockTypeface, &X::clockWeight, &X::clockPoints, &X::clockTracking, &X::clockX, &X::clockY, 74,
         520},
    };
    open();
    for (const Fields& f : targets) {
        SCOPED_TRACE(f.target);
        // Without this reset the fields of the block tested before would still be stored, and the
        // comparison of the whole record after the first pick would fail.
        editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
        target(QString::fromLatin1(f.target));
        // The edit marked the show, redrew the card and reached the settings; the marks are then cleared.
        const auto expectEditStored = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_TRUE(dirty());
            // At least one and not exactly one, since a call may follow several edits, such as the
            // three spacing steps.
            EXPECT_GE(refreshes, 1);
            // Persisted: the settings' copy of the options holds the edit.
            const auto stored = rig.settings->dataValue(ShowOptions::settingsKey);
            // Inside a lambda a failed ASSERT leaves only the lambda: the marks below would then
            // stay set while the test itself goes on.
            ASSERT_TRUE(stored.has_value());
            // The opening brace matters: a key that is there with a null value does not count as a
            // stored record.
            EXPECT_NE(stored->find("\"dsmExtras\":{"), std::string::npos);
            // Cleared last, so that the marks of edits already checked cannot satisfy the next
            // call.
            store().document().setIsDirty(false);
            refreshes = 0;
        };

        pick("typeFont", QStringLiteral("Rounded"));
        // The first change makes the record: the defaults and that one field.
        DsmStageExtras first;
        // The combo box shows "Rounded" but the stored word is lower case. Comparing the whole
        // record, not just this field, also catches a write to any other field.
        first.*f.typeface = "rounded";
        EXPECT_EQ(extras(), first);
        expectEditStored("font");
        pick("typeWeight", QStringLiteral("Heavy"));
        EXPECT_EQ(extras().*f.weight, std::optional<std::string>("heavy"));
        expectEditStored("weight");
        // The first pick filled an empty field; this one has to replace a stored value.
        pick("typeWeight", QStringLiteral("Regular"));
        EXPECT_EQ(extras().*f.weight, std::optional<std::string>("regular"));
        expectEditStored("weight again");

        // The size field is still empty here, so the step has to start from the default on show
        // and not from zero or the slider's lower end.
        key("typeSize", Qt::Key_Right);
        EXPECT_EQ(extras().*f.size, std::optional<double>(f.sizeAfterStep));
        EXPECT_EQ(text("typeSizeText"), QString::number(f.sizeAfterStep));
        expectEditStored("size");
        key("typeSize", Qt::Key_End);
        EXPECT_EQ(extras().*f.size, std::optional<double>(f.sizeEnd));
        expectEditStored("size to the end");

        // Each key press adds 0.5, so three of them take the spacing from 0.0 to 1.5.
        key("typeSpacing", Qt::Key_Right);
        key("typeSpacing", Qt::Key_Right);
        key("typeSpacing", Qt::Key_Right);
        EXPECT_EQ(extras().*f.tracking, std::optional<double>(1.5));
        EXPECT_EQ(text("typeSpacingText"), QStringLiteral("1.5"));
        expectEditStored("spacing");
        key("typeSpacing", Qt::Key_Home);
        EXPECT_EQ(text("typeSpacingText"), QStringLiteral("-2.0"));

        // Center stores the middle even where nothing was stored and the block sat there already.
        click(part<QAbstractButton>("typeCenter"));
        EXPECT_EQ(extras().*f.x, std::optional<double>(0.5));
        expectEditStored("centre first");
        // Home goes to the slider's lower end, 6 percent, which is stored as the fraction 0.06;
        // End on the vertical slider gives 0.94 in the same way.
        key("typeHorizontal", Qt::Key_Home);
        EXPECT_EQ(extras().*f.x, std::optional<double>(0.06));
        expectEditStored("horizontal");
        // The second click finds the block already in the middle and must keep 0.5, not clear it
        // or jump back.
        click(part<QAbstractButton>("typeCenter"));
        click(part<QAbstractButton>("typeCenter"));
        EXPECT_EQ(extras().*f.x, std::optional<double>(0.5));
        EXPECT_NEAR(knob("typeHorizontal"), 0.5, 1e-3);
        expectEditStored("centre");

        key("typeVertical", Qt::Key_End);
        EXPECT_EQ(extras().*f.y, std::optional<double>(0.94));
        EXPECT_EQ(text("typeVerticalText"), QStringLiteral("94"));
        expectEditStored("vertical");

        // The block's own fields only: the other blocks still show their defaults.
        for (const Fields& other : targets) {
            // Compared by address, so the block just edited is the one left out. In the others the
            // fields must be empty, not merely equal to the defaults.
            if (&other == &f) continue;
            EXPECT_FALSE((extras().*other.typeface).has_value()) << other.target;
            EXPECT_FALSE((extras().*other.size).has_value()) << other.target;
            EXPECT_FALSE((extras().*other.y).has_value()) << other.target;
        }
        // Every edit passes the wrap thresholds through their range check as well; the defaults 60
        // and 15 lie inside it and come out unchanged.
        EXPECT_EQ(extras().wrapYellowSec, 60);
        EXPECT_EQ(extras().wrapRedSec, 15);
    }
}

TEST_F(TypeCardTest, ThePlaceMovesTheMessageInTheSameWrite) {
    struct Case {
        const char* segment;
        const char* stored;
        double y;
        const char* vertical;
    };
    // Top comes twice, so picking the place already chosen is still one full write. The last row
    // returns to the default place, which is then stored by name and not by emptying the field.
    const Case cases[] = {{"Below clock", "belowClock", 0.72, "72"},
                          {"Top", "top", 0.18, "18"},
                          {"Top", "top", 0.18, "18"},
                          {"Above clock", "aboveClock", 0.4, "40"}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        // Reset for each case, so the count below covers this one pick alone.
        refreshes = 0;
        choose("typePlace", QString::fromLatin1(c.segment));
        EXPECT_EQ(extras().messagePlace, std::optional<std::string>(c.stored));
        EXPECT_EQ(extras().messageY, std::optional<double>(c.y));
        EXPECT_EQ(text("typeVerticalText"), QString::fromLatin1(c.vertical));
        EXPECT_EQ(chosen("typePlace"), QString::fromLatin1(c.segment));
        EXPECT_EQ(refreshes, 1); // one write for both fields
    }
}

TEST_F(TypeCardTest, StoredValuesFromACraftedShowAreShownAndEditedWithoutOverflow) {
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    static constexpr double inf = std::numeric_limits<double>::infinity();
    // A double such as 1e300 does not fit any integer type, and converting it directly is
    // undefined in C++. The shown text is therefore expected to stop at the limits of a 64-bit
    // integer.
    const QString largest = QString::number(std::numeric_limits<std::int64_t>::max());
    const QString smallest = QString::number(std::numeric_limits<std::int64_t>::min());
    /// A slider row: its value text, the stored field's scale to what the row shows, and its range there.
    struct Row {
        const char* slider;
        const char* text;
        double scale;
        TypeCardRange range;
    };
    // Sizes and spacing are stored as they are shown, hence scale 1, while the vertical place is
    // stored as a fraction and shown times 100. The ranges are those of the sliders, which can be
    // narrower than what the text may show.
    const Row messageSize{"typeSize", "typeSizeText", 1, {20, 280}}, cueSize{"typeSize", "typeSizeText", 1, {18, 220}},
        clockSize{"typeSize", "typeSizeText", 1, {48, 520}}, spacing{"typeSpacing", "typeSpacingText", 1, {-2, 16}},
        vertical{"typeVertical", "typeVerticalText", 100, {6, 94}};
    using X = DsmStageExtras;
    struct Case {
        const char* name;
        const char* target;
        Number field;
        double stored;
        Row row;
        QString shown;
        double knobAt; // -1: not checked
    };
    // Sizes that are NaN, infinite, zero or negative fall back to the block's default. A large
    // message size is shown as stored with the knob at its end, while cue and clock sizes stop at
    // 220 and 520. Spacing is held between -2 and 24 although its slider ends at 16, so 20 is
    // shown as 20.0 but 30 as 24.0. Vertical places are not held to the slider: 1.2 shows 120 and
    // -5 shows -500, and the text stops only at the integer limits.
    const std::vector<Case> cases{
        {"message size 400, beyond its slider", "Message", &X::messageSize, 400, messageSize, "400", 1},
        {"message size 1e300", "Message", &X::messageSize, 1e300, messageSize, largest, 1},
        {"message size infinite", "Message", &X::messageSize, inf, messageSize, "168", -1},
        {"message size NaN", "Message", &X::messageSize, nan, messageSize, "168", -1},
        {"message size 0", "Message", &X::messageSize, 0, messageSize, "168", -1},
        {"message size -5", "Message", &X::messageSize, -5, messageSize, "168", -1},
        {"cue size 400 is clamped", "Cue", &X::titleSize, 400, cueSize, "220", 1},
        {"cue size -5", "Cue", &X::titleSize, -5, cueSize, "56", -1},
        {"clock size 1000 is clamped", "Clock", &X::clockPoints, 1000, clockSize, "520", 1},
        {"clock size NaN", "Clock", &X::clockPoints, nan, clockSize, "72", -1},
        {"tracking 20, beyond its slider", "Message", &X::messageTracking, 20, spacing, "20.0", 1},
        {"tracking 30 is clamped", "Cue", &X::titleTracking, 30, spacing, "24.0", 1},
        {"tracking -5 is clamped", "Message", &X::messageTracking, -5, spacing, "-2.0", 0},
        {"tracking NaN", "Clock", &X::clockTracking, nan, spacing, "0.0", -1},
        {"cue at 1.2 of the height", "Cue", &X::titleY, 1.2, vertical, "120", 1},
        {"cue at 1e300", "Cue", &X::titleY, 1e300, vertical, largest, 1},
        {"clock at -1e300", "Clock", &X::clockY, -1e300, vertical, smallest, 0},
        {"clock at -5", "Clock", &X::clockY, -5, vertical, "-500", 0},
        {"message at NaN, placed below the clock", "Message", &X::messageY, nan, vertical, "72", -1},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty record, so a bad value from the case before cannot affect
        // this one.
        editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
        setExtras([&](DsmStageExtras& x) {
            x.*c.field = c.stored;
            // The place is set in every case for the sake of the last one: a NaN height must fall
            // back to 72, the height that goes with this place, and not to the plain default of
            // 40.
            x.messagePlace = "belowClock";
        });
        target(QString::fromLatin1(c.target));
        EXPECT_EQ(text(c.row.text), c.shown);
        if (c.knobAt >= 0) {
            // An exact comparison works because a value at or past the slider's range puts the
            // knob right at 0 or 1.
            EXPECT_DOUBLE_EQ(knob(c.row.slider), c.knobAt);
        }
        // Moving the knob stores a value inside the slider's range.
        key(c.row.slider, Qt::Key_Left);
        // Where the knob already rests at the left end, as with a spacing of -5, the key cannot
        // move it any further, yet the stored value must still be replaced by one in range.
        const auto written = extras().*c.field;
        ASSERT_TRUE(written.has_value());
        // Scaled to the row's units first, so 0.06 is compared as 6; the small tolerance absorbs
        // the rounding of that product.
        EXPECT_GE(*written * c.row.scale, c.row.range.lo - 1e-9);
        EXPECT_LE(*written * c.row.scale, c.row.range.hi + 1e-9);
    }
}

TEST_F(TypeCardTest, AnyEditRewritesTheWrapThresholdsIntoRange) {
    struct Case {
        double yellow, red, yellowAfter, redAfter;
    };
    // The thresholds are held between 0 and 3600: -5 becomes 0, 5000 and 1e300 become 3600, and
    // NaN becomes 0. The last row is in range and must pass through untouched, even with yellow
    // above red.
    const Case cases[] = {
        {-5, 5000, 0, 3600}, {std::numeric_limits<double>::quiet_NaN(), 1e300, 0, 3600}, {45, 10, 45, 10}};
    open();
    for (const Case& c : cases) {
        setExtras([&](DsmStageExtras& x) {
            x.wrapYellowSec = c.yellow;
            x.wrapRedSec = c.red;
        });
        // The font has nothing to do with the thresholds, which is the point. Every case ends on
        // Sans, so picking Mono first is a real change each time.
        pick("typeFont", QStringLiteral("Mono"));
        pick("typeFont", QStringLiteral("Sans"));
        EXPECT_EQ(extras().wrapYellowSec, c.yellowAfter);
        EXPECT_EQ(extras().wrapRedSec, c.redAfter);
    }
}

TEST_F(TypeCardTest, UnknownStoredTextsShowTheBlocksFallback) {
    setExtras([](DsmStageExtras& x) {
        // Stored words are matched with their case, so "Mono", "BOLD" and "Top" count as unknown.
        // The same unknown word goes to two blocks because their fallback fonts differ.
        x.messageTypeface = x.clockTypeface = "Mono";
        x.titleWeight = "BOLD";
        x.messagePlace = "Top";
        // This word is a known one, unlike the capitalised "Leading" below it. It shows that
        // alignment sets the horizontal place when no x is stored.
        x.titleAlign = "trailing";
        x.clockAlign = "Leading";
    });
    open();
    EXPECT_EQ(part<QComboBox>("typeFont")->currentText(), QStringLiteral("Sans"));
    EXPECT_EQ(chosen("typePlace"), QStringLiteral("Above clock"));
    EXPECT_EQ(text("typeVerticalText"), QStringLiteral("40"));
    target(QStringLiteral("Cue"));
    EXPECT_EQ(part<QComboBox>("typeWeight")->currentText(), QStringLiteral("Medium"));
    // Trailing puts the cue at 78 percent: (78 - 6) / 88 is about 0.818.
    EXPECT_NEAR(knob("typeHorizontal"), (78.0 - 6) / 88, 1e-3);
    target(QStringLiteral("Clock"));
    // Mono is the clock's own default font, not the stored word being read: the message holds the
    // same word and showed Sans.
    EXPECT_EQ(part<QComboBox>("typeFont")->currentText(), QStringLiteral("Mono"));
    EXPECT_NEAR(knob("typeHorizontal"), (50.0 - 6) / 88, 1e-3);
    // The unknown text stays until the operator picks a value in that control.
    EXPECT_EQ(extras().clockTypeface, std::optional<std::string>("Mono"));
    pick("typeFont", QStringLiteral("Rounded"));
    EXPECT_EQ(extras().clockTypeface, std::optional<std::string>("rounded"));
    // A pick for the clock repairs only the clock's field and leaves the message's unknown word as
    // it was.
    EXPECT_EQ(extras().messageTypeface, std::optional<std::string>("Mono"));
}

TEST_F(TypeCardTest, DraggingTheSizeKnobWritesEveryStepAndTheStoreDoesNotPullTheKnobBack) {
    open();
    auto* slider = part<QSlider>("typeSize");
    // The press must land on the handle itself, so that the moves drag it and the press alone does
    // not shift the value.
    const QPoint start = handleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    int writes = 0;
    // Events are let through after each move, so the redraw caused by a write happens while the
    // button is still down. A redraw that put an older value back would then disturb the drag.
    for (int dx = 10; dx <= 60; dx += 10) {
        QTest::mouseMove(slider, start + QPoint(dx, 0));
        settle();
        // Taken inside the loop, so the last count is from before the release and a single write
        // on release could not pass for writes during the drag.
        writes = refreshes;
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(60, 0));
    settle();
    EXPECT_GE(writes, 3);
    ASSERT_TRUE(extras().messageSize.has_value());
    EXPECT_GT(*extras().messageSize, 168);
    // Dragging keeps to the same steps of 2 as the keys, so any size it stores is even.
    EXPECT_EQ(std::fmod(*extras().messageSize, 2.0), 0.0);
    EXPECT_EQ(text("typeSizeText"), QString::number(*extras().messageSize));
}

TEST_F(TypeCardTest, TheWheelOverAnUnfocusedControlScrollsTheColumnAndAFocusedOneTakesIt) {
    WheelFocusRule::install(); // the program's rule, installed with its main window
    open();
    // Sends one wheel notch (120) and tells whether it was taken. A Qt event starts out as
    // accepted, so false means that it was explicitly turned down.
    const auto turn = [](QWidget* w, int delta) {
        const QPointF at = QRectF(w->rect()).center();
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        return wheel.isAccepted();
    };
    for (const char* name : {"typeSize", "typeVertical", "typeSpacing", "typeFont", "typeWeight"}) {
        SCOPED_TRACE(name);
        QWidget* w = part(name);
        // A control that still had the focus would rightly take the wheel, so it is dropped before
        // the turns.
        w->clearFocus();
        // One notch down and two up do not cancel out, so a control that wrongly took them would
        // not simply end where it began.
        for (const int delta : {-120, 120, 120})
            EXPECT_FALSE(turn(w, delta)) << "left to the column";
        settle();
    }
    EXPECT_FALSE(options().dsmExtras.has_value());
    EXPECT_FALSE(dirty());

    // Clicked or tabbed into, a control takes the wheel as it takes a drag or a pick.
    for (const char* name : {"typeSize", "typeWeight"}) {
        SCOPED_TRACE(name);
        QWidget* w = part(name);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
        const DsmStageExtras before = extras();
        // The second turn is sent only if the first was not taken. This helps a control that is at
        // one end, and a taken turn is never undone by its opposite.
        EXPECT_TRUE(turn(w, -120) || turn(w, 120));
        settle();
        // The whole record is compared because the two controls write different fields.
        EXPECT_NE(extras(), before);
    }
    EXPECT_TRUE(dirty());
}

TEST_F(TypeCardTest, PictureOfTheOpenCard) {
    DsmLookFavorite warm;
    warm.name = "Warm walk-in";
    DsmLookFavorite finale;
    finale.name = "Finale";
    // The favourites live in the settings and not in the show, so they are saved there before the
    // column is shown again.
    ASSERT_TRUE(DsmLookLibrary::save({warm, finale}, *rig.settings));
    setExtras([](DsmStageExtras& x) {
        x.messageSize = 400;
        x.messagePlace = "belowClock";
    });
    // Shown again: the favourites are read afresh.
    column.hide();
    column.show();
    open();
    QTest::keyClicks(part<QLineEdit>("favoriteName"), QStringLiteral("Matinee"));
    settle();
    // The open card is taller than the closed one, so the column is resized to hold all of it
    // before the picture is taken.
    column.adjustSize();
    const QImage image = savePng(column, QStringLiteral("type_card_open"));
    EXPECT_FALSE(image.isNull());
    // One button for each saved favourite. The name typed above was never saved, so it adds none.
    EXPECT_EQ(card->findChildren<QAbstractButton*>(QStringLiteral("favoriteApply")).size(), 2);
}

} // namespace
} // namespace qv::test
