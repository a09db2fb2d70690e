// The type card over a real store: what each control shows for each text block with nothing stored, that
// every control writes its own block's fields at once (persisted, the show dirty, the stage redrawn),
// the message place, and stored values from a crafted show (out of range, 1e300, NaN, 0, −5) shown and
// edited without overflow. A picture of the open card is kept for looking at.
#include <cmath>
#include <limits>

#include "TypeCardFixture.h"
#include "shell/MotionTestSupport.h"
#include "model/DsmLayout.h"
#include "platform/settings/SettingsStore.h"
#include "stage/editor/TypeCardValues.h"

namespace qv::test {
namespace {

using Number = std::optional<double> DsmStageExtras::*;
using Text = std::optional<std::string> DsmStageExtras::*;

struct TypeCardTest : TypeCardFixture {};

TEST_F(TypeCardTest, TheHeaderOpensAndClosesTheCardAndTheTargetOnlyChangesWhatIsShown) {
    MotionOn motion; // as the program runs
    EXPECT_FALSE(part("typeBody")->isVisible());
    for (int round = 0; round < 2; ++round) {
        click(header());
        EXPECT_TRUE(state.typeOpen);
        EXPECT_TRUE(part("typeBody")->isVisible());
        click(header());
        EXPECT_FALSE(state.typeOpen);
        EXPECT_FALSE(part("typeBody")->isVisible());
    }
    open();
    for (const QString& t : {QStringLiteral("Cue"), QStringLiteral("Clock"), QStringLiteral("Clock"),
                             QStringLiteral("Message"), QStringLiteral("Message")}) {
        target(t);
        EXPECT_EQ(typeTargetRawValue(state.typeTarget), t);
        EXPECT_EQ(chosen("typeTarget"), t);
        // The place belongs to the message alone.
        EXPECT_EQ(part("typePlace")->isVisible(), t == QStringLiteral("Message"));
    }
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
        EXPECT_NEAR(knob("typeHorizontal"), (50.0 - 6) / 88, 1e-3);
    }
    target(QStringLiteral("Message"));
    EXPECT_EQ(chosen("typePlace"), QStringLiteral("Above clock"));
    EXPECT_FALSE(options().dsmExtras.has_value());
}

TEST_F(TypeCardTest, EveryControlWritesItsOwnBlocksFieldAtOnce) {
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
    const Fields targets[] = {
        {"Message", &X::messageTypeface, &X::messageWeight, &X::messageSize, &X::messageTracking, &X::messageX,
         &X::messageY, 170, 280},
        {"Cue", &X::titleTypeface, &X::titleWeight, &X::titleSize, &X::titleTracking, &X::titleX, &X::titleY, 58, 220},
        {"Clock", &X::clockTypeface, &X::clockWeight, &X::clockPoints, &X::clockTracking, &X::clockX, &X::clockY, 74, 520},
    };
    open();
    for (const Fields& f : targets) {
        SCOPED_TRACE(f.target);
        editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
        target(QString::fromLatin1(f.target));
        const auto settled = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_TRUE(dirty());
            EXPECT_GE(refreshes, 1);
            // Persisted: the settings' copy of the options holds the edit.
            const auto stored = rig.settings->dataValue(ShowOptions::settingsKey);
            ASSERT_TRUE(stored.has_value());
            EXPECT_NE(stored->find("\"dsmExtras\":{"), std::string::npos);
            store().document().setIsDirty(false);
            refreshes = 0;
        };

        pick("typeFont", QStringLiteral("Rounded"));
        EXPECT_EQ(extras().*f.typeface, std::optional<std::string>("rounded"));
        settled("font");
        pick("typeWeight", QStringLiteral("Heavy"));
        EXPECT_EQ(extras().*f.weight, std::optional<std::string>("heavy"));
        settled("weight");
        pick("typeWeight", QStringLiteral("Regular"));
        EXPECT_EQ(extras().*f.weight, std::optional<std::string>("regular"));
        settled("weight again");

        key("typeSize", Qt::Key_Right);
        EXPECT_EQ(extras().*f.size, std::optional<double>(f.sizeAfterStep));
        EXPECT_EQ(text("typeSizeText"), QString::number(f.sizeAfterStep));
        settled("size");
        key("typeSize", Qt::Key_End);
        EXPECT_EQ(extras().*f.size, std::optional<double>(f.sizeEnd));
        settled("size to the end");

        key("typeSpacing", Qt::Key_Right);
        key("typeSpacing", Qt::Key_Right);
        key("typeSpacing", Qt::Key_Right);
        EXPECT_EQ(extras().*f.tracking, std::optional<double>(1.5));
        EXPECT_EQ(text("typeSpacingText"), QStringLiteral("1.5"));
        settled("spacing");
        key("typeSpacing", Qt::Key_Home);
        EXPECT_EQ(text("typeSpacingText"), QStringLiteral("-2.0"));

        key("typeHorizontal", Qt::Key_Home);
        EXPECT_EQ(extras().*f.x, std::optional<double>(0.06));
        settled("horizontal");
        click(part<QAbstractButton>("typeCenter"));
        click(part<QAbstractButton>("typeCenter"));
        EXPECT_EQ(extras().*f.x, std::optional<double>(0.5));
        EXPECT_NEAR(knob("typeHorizontal"), 0.5, 1e-3);
        settled("centre");

        key("typeVertical", Qt::Key_End);
        EXPECT_EQ(extras().*f.y, std::optional<double>(0.94));
        EXPECT_EQ(text("typeVerticalText"), QStringLiteral("94"));
        settled("vertical");

        // The block's own fields only: the other blocks still show their defaults.
        for (const Fields& other : targets) {
            if (&other == &f) continue;
            EXPECT_FALSE((extras().*other.typeface).has_value()) << other.target;
            EXPECT_FALSE((extras().*other.size).has_value()) << other.target;
            EXPECT_FALSE((extras().*other.y).has_value()) << other.target;
        }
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
    const Case cases[] = {{"Below clock", "belowClock", 0.72, "72"},
                          {"Top", "top", 0.18, "18"},
                          {"Top", "top", 0.18, "18"},
                          {"Above clock", "aboveClock", 0.4, "40"}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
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
    const QString largest = QString::number(std::numeric_limits<std::int64_t>::max());
    const QString smallest = QString::number(std::numeric_limits<std::int64_t>::min());
    struct Case {
        const char* name;
        const char* target;
        std::function<void(DsmStageExtras&)> stored;
        const char* control;
        QString shown;
        double knobAt; // -1: not checked
    };
    const std::vector<Case> cases{
        {"message size 400, beyond its slider", "Message", [](auto& x) { x.messageSize = 400; }, "typeSizeText", "400", 1},
        {"cue size 400 is clamped", "Cue", [](auto& x) { x.titleSize = 400; }, "typeSizeText", "220", 1},
        {"tracking 20, beyond its slider", "Message", [](auto& x) { x.messageTracking = 20; }, "typeSpacingText", "20.0", 1},
        {"tracking 30 is clamped", "Cue", [](auto& x) { x.titleTracking = 30; }, "typeSpacingText", "24.0", 1},
        {"fill clock with no size", "Clock", [](auto& x) { x.clockScale = DsmClockScale::fill; }, "typeSizeText", "280", -1},
        {"large clock with no size", "Clock", [](auto& x) { x.clockScale = DsmClockScale::large; }, "typeSizeText", "104", -1},
        {"clock size 1000 is clamped", "Clock", [](auto& x) { x.clockPoints = 1000; }, "typeSizeText", "520", 1},
        {"cue at 1.2 of the height", "Cue", [](auto& x) { x.titleY = 1.2; }, "typeVerticalText", "120", 1},
        {"message size 1e300", "Message", [](auto& x) { x.messageSize = 1e300; }, "typeSizeText", largest, 1},
        {"message size infinite", "Message", [](auto& x) { x.messageSize = inf; }, "typeSizeText", "168", -1},
        {"message size NaN", "Message", [](auto& x) { x.messageSize = nan; }, "typeSizeText", "168", -1},
        {"message size 0", "Message", [](auto& x) { x.messageSize = 0; }, "typeSizeText", "168", -1},
        {"message size -5", "Message", [](auto& x) { x.messageSize = -5; }, "typeSizeText", "168", -1},
        {"cue size -5", "Cue", [](auto& x) { x.titleSize = -5; }, "typeSizeText", "56", -1},
        {"clock size NaN", "Clock", [](auto& x) { x.clockPoints = nan; }, "typeSizeText", "72", -1},
        {"cue at 1e300", "Cue", [](auto& x) { x.titleY = 1e300; }, "typeVerticalText", largest, 1},
        {"clock at -1e300", "Clock", [](auto& x) { x.clockY = -1e300; }, "typeVerticalText", smallest, 0},
        {"clock at -5", "Clock", [](auto& x) { x.clockY = -5; }, "typeVerticalText", "-500", 0},
        {"message at NaN falls back to its place", "Message",
         [](auto& x) {
             x.messageY = nan;
             x.messagePlace = "belowClock";
         },
         "typeVerticalText", "72", -1},
        {"tracking NaN", "Clock", [](auto& x) { x.clockTracking = nan; }, "typeSpacingText", "0.0", -1},
        {"tracking -5 is clamped", "Message", [](auto& x) { x.messageTracking = -5; }, "typeSpacingText", "-2.0", 0},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
        setExtras(c.stored);
        target(QString::fromLatin1(c.target));
        EXPECT_EQ(text(c.control), c.shown);
        const char* slider = std::string_view(c.control) == "typeSizeText"      ? "typeSize"
                             : std::string_view(c.control) == "typeSpacingText" ? "typeSpacing"
                                                                                 : "typeVertical";
        if (c.knobAt >= 0) EXPECT_DOUBLE_EQ(knob(slider), c.knobAt);
        // Moving the knob stores a value inside the slider's range.
        key(slider, Qt::Key_Left);
        const TypeTarget t = *typeTargetFromRawValue(QString::fromLatin1(c.target));
        const TypeCardFields f = typeCardFields(t);
        const Number field = slider == std::string_view("typeSize")      ? f.size
                             : slider == std::string_view("typeSpacing") ? f.tracking
                                                                          : f.y;
        const auto written = extras().*field;
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(std::isfinite(*written));
        const double shown = slider == std::string_view("typeVertical") ? *written * 100 : *written;
        const TypeCardRange range = slider == std::string_view("typeSize")      ? typeCardSizeRange(t)
                                    : slider == std::string_view("typeSpacing") ? kTypeCardTrackingRange
                                                                                 : kTypeCardPositionRange;
        EXPECT_GE(shown, range.lo - 1e-9);
        EXPECT_LE(shown, range.hi + 1e-9);
    }
}

TEST_F(TypeCardTest, AnyEditRewritesTheWrapThresholdsIntoRange) {
    struct Case {
        double yellow, red, yellowAfter, redAfter;
    };
    const Case cases[] = {{-5, 5000, 0, 3600},
                          {std::numeric_limits<double>::quiet_NaN(), 1e300, 0, 3600},
                          {45, 10, 45, 10}};
    open();
    for (const Case& c : cases) {
        setExtras([&](DsmStageExtras& x) {
            x.wrapYellowSec = c.yellow;
            x.wrapRedSec = c.red;
        });
        pick("typeFont", QStringLiteral("Mono"));
        pick("typeFont", QStringLiteral("Sans"));
        EXPECT_EQ(extras().wrapYellowSec, c.yellowAfter);
        EXPECT_EQ(extras().wrapRedSec, c.redAfter);
    }
}

TEST_F(TypeCardTest, UnknownStoredTextsShowTheBlocksFallback) {
    setExtras([](DsmStageExtras& x) {
        x.messageTypeface = x.clockTypeface = "Mono";
        x.titleWeight = "BOLD";
        x.messagePlace = "Top";
        x.titleAlign = "trailing";
        x.clockAlign = "Leading";
    });
    open();
    EXPECT_EQ(part<QComboBox>("typeFont")->currentText(), QStringLiteral("Sans"));
    EXPECT_EQ(chosen("typePlace"), QStringLiteral("Above clock"));
    EXPECT_EQ(text("typeVerticalText"), QStringLiteral("40"));
    target(QStringLiteral("Cue"));
    EXPECT_EQ(part<QComboBox>("typeWeight")->currentText(), QStringLiteral("Medium"));
    EXPECT_NEAR(knob("typeHorizontal"), (78.0 - 6) / 88, 1e-3);
    target(QStringLiteral("Clock"));
    EXPECT_EQ(part<QComboBox>("typeFont")->currentText(), QStringLiteral("Mono"));
    EXPECT_NEAR(knob("typeHorizontal"), (50.0 - 6) / 88, 1e-3);
    // The unknown text stays until the operator picks a value in that control.
    EXPECT_EQ(extras().clockTypeface, std::optional<std::string>("Mono"));
    pick("typeFont", QStringLiteral("Rounded"));
    EXPECT_EQ(extras().clockTypeface, std::optional<std::string>("rounded"));
    EXPECT_EQ(extras().messageTypeface, std::optional<std::string>("Mono"));
}

TEST_F(TypeCardTest, DraggingTheSizeKnobWritesEveryStepAndTheStoreDoesNotPullTheKnobBack) {
    open();
    auto* slider = part<QSlider>("typeSize");
    const QPoint start = handleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    int writes = 0;
    for (int dx = 10; dx <= 60; dx += 10) {
        QTest::mouseMove(slider, start + QPoint(dx, 0));
        settle();
        writes = refreshes;
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(60, 0));
    settle();
    EXPECT_GE(writes, 3);
    ASSERT_TRUE(extras().messageSize.has_value());
    EXPECT_GT(*extras().messageSize, 168);
    EXPECT_EQ(std::fmod(*extras().messageSize, 2.0), 0.0);
    EXPECT_EQ(text("typeSizeText"), QString::number(*extras().messageSize));
}

TEST_F(TypeCardTest, PictureOfTheOpenCard) {
    DsmLookFavorite warm;
    warm.name = "Warm walk-in";
    DsmLookFavorite finale;
    finale.name = "Finale";
    ASSERT_TRUE(DsmLookLibrary::save({warm, finale}, *rig.settings));
    setExtras([](DsmStageExtras& x) {
        x.messageSize = 400;
        x.messagePlace = "belowClock";
    });
    // Shown again: the favourites are read afresh.
    holder.hide();
    holder.show();
    open();
    QTest::keyClicks(part<QLineEdit>("favoriteName"), QStringLiteral("Matinee"));
    settle();
    holder.adjustSize();
    const QImage image = savePng(holder, QStringLiteral("type_card_open"));
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(card->findChildren<QAbstractButton*>(QStringLiteral("favoriteApply")).size(), 2);
}

} // namespace
} // namespace qv::test
