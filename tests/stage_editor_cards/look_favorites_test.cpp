// The look favourites at the foot of the type card, over a real store and the in-memory settings: saving
// the current styling (a blank name refused, a name matching in letter case or blanks overwritten in
// place), applying a favourite and resetting to the built-in look (all 23 styling fields replaced,
// nothing else of the stage), deleting, and a library that is empty or cannot be read.
#include <cmath>
#include <limits>

#include <QKeyEvent>

#include "TypeCardFixture.h"
#include "model/stage/DsmLayout.h"
#include "platform/settings/SettingsStore.h"
#include "shell/MotionTestSupport.h"
#include "stage/editor/LookFavoritesRow.h"

namespace qv::test {
namespace {

struct LookFavoritesTest : TypeCardFixture {
    LookFavoritesTest() { open(); }
    std::vector<DsmLookFavorite> stored() { return DsmLookLibrary::load(*rig.settings); }
    QLineEdit* nameField() { return part<QLineEdit>("favoriteName"); }
    QAbstractButton* saveButton() { return part<QAbstractButton>("favoriteSave"); }
    /// Types `text` key by key, any character (QTest's key clicks take ASCII only).
    void type(const QString& text) {
        nameField()->setFocus();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(nameField(), &press);
        }
        settle();
    }
    /// Types the name and presses Save.
    void saveAs(const QString& name) {
        nameField()->setFocus();
        nameField()->selectAll();
        QTest::keyClicks(nameField(), name);
        settle();
        click(saveButton());
    }
    /// The favourites' buttons as shown, top to bottom.
    QList<QAbstractButton*> shown(const char* which = "favoriteApply") {
        QList<QAbstractButton*> out;
        for (auto* b : card->findChildren<QAbstractButton*>(QString::fromLatin1(which)))
            if (b->isVisible()) out << b;
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return out;
    }
    QStringList shownNames() {
        QStringList names;
        for (auto* b : shown())
            names << b->text();
        return names;
    }
    QAbstractButton* reset() { return part<QAbstractButton>("favoriteReset"); }
    /// Shows the card again, as opening the editor does: the favourites are read afresh.
    void showAgain() {
        column.hide();
        column.show();
        settle();
    }
    static DsmStageLook everyField() {
        DsmStageLook look;
        look.messagePlace = "top";
        look.messageTypeface = look.titleTypeface = look.clockTypeface = "rounded";
        look.messageWeight = look.titleWeight = look.clockWeight = "heavy";
        look.messageSize = 120;
        look.messageTracking = look.titleTracking = look.clockTracking = 2;
        look.titleSize = 80;
        look.clockPoints = 300;
        look.blockSpacing = 12;
        look.messageAlign = look.titleAlign = look.clockAlign = "leading";
        look.messageX = look.titleX = look.clockX = 0.3;
        look.messageY = look.titleY = look.clockY = 0.6;
        return look;
    }
};

TEST_F(LookFavoritesTest, SaveKeepsTheCurrentStylingUnderTheTrimmedNameAndClearsTheField) {
    EXPECT_FALSE(saveButton()->isEnabled());
    for (const QString& blank : {QStringLiteral("   "), QStringLiteral("\u00a0 \u3000")}) {
        type(blank);
        ASSERT_EQ(nameField()->text(), blank);
        EXPECT_FALSE(saveButton()->isEnabled());
        // Return in the field asks for the same save: refused.
        QTest::keyClick(nameField(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(stored().empty());
        nameField()->clear();
        state.favoriteName.clear();
    }

    setExtras([](DsmStageExtras& x) {
        x.messageSize = 200;
        x.clockTypeface = "rounded";
        x.showNext = true;
        x.clockScale = DsmClockScale::fill;
    });
    saveAs(QStringLiteral("  Walk-in  "));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].name, "Walk-in");
    EXPECT_EQ(stored()[0].look, extras().look());
    EXPECT_EQ(nameField()->text(), QString());
    EXPECT_EQ(state.favoriteName, QString());
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Walk-in")});
    // Saving a favourite touches neither the show nor the stage.
    EXPECT_FALSE(dirty());
    EXPECT_EQ(refreshes, 0);

    saveAs(QStringLiteral("Finale"));
    const Uuid walkIn = stored()[0].id;
    setExtras([](DsmStageExtras& x) { x.messageSize = 90; });
    // Another letter case and blanks around: the same favourite takes the new look, in place.
    type(QStringLiteral(" WALK-IN\u00a0"));
    QTest::keyClick(nameField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[0].id, walkIn);
    EXPECT_EQ(stored()[0].name, "Walk-in");
    EXPECT_EQ(stored()[0].look.messageSize, std::optional<double>(90));
    EXPECT_EQ(stored()[1].name, "Finale");
    EXPECT_EQ(stored()[1].look.messageSize, std::optional<double>(200));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Walk-in"), QStringLiteral("Finale")}));

    // A name is shown as typed: '&' is no shortcut mark, and a long one is cut short with its whole in the tip.
    saveAs(QStringLiteral("Rock & Roll"));
    EXPECT_EQ(shown().last()->text(), QStringLiteral("Rock && Roll"));
    const QString longName =
        QStringLiteral("The second act finale with every light in the rig on and the band playing");
    saveAs(longName);
    EXPECT_EQ(stored().back().name, longName.toStdString());
    EXPECT_LT(shown().last()->sizeHint().width(), card->width());
    EXPECT_EQ(shown().last()->toolTip(), longName);
}

TEST_F(LookFavoritesTest, ApplyingReplacesEveryStylingFieldAndNothingElse) {
    MotionOn motion; // as the program runs
    DsmLookFavorite favorite{Uuid::random(), "Big", everyField()};
    favorite.look.messageX.reset(); // unset in the favourite: the show's position goes
    DsmLookFavorite plain{Uuid::random(), "Plain", DsmStageLook{}};
    ASSERT_TRUE(DsmLookLibrary::save({favorite, plain}, *rig.settings));
    showAgain();
    ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("Big"), QStringLiteral("Plain")}));

    setExtras([](DsmStageExtras& x) {
        x.messageX = 0.8;
        x.showTimeOfDay = x.showProgress = x.showNext = true;
        x.showStageTitle = false;
        x.wrapYellowSec = 5000;
        x.wrapRedSec = -5;
        x.wrapYellowOn = false;
        x.clockScale = DsmClockScale::large;
        x.nextY = 0.9;
    });
    const DsmStageExtras before = extras();
    for (int press = 0; press < 2; ++press) {
        click(shown()[0]);
        EXPECT_EQ(extras().look(), favorite.look);
        EXPECT_FALSE(extras().messageX.has_value());
        DsmStageExtras kept = extras();
        kept.applyLook(before.look());
        kept.wrapYellowSec = before.wrapYellowSec;
        kept.wrapRedSec = before.wrapRedSec;
        EXPECT_EQ(kept, before); // switches, warnings, clock scale and next-cue place unchanged
        EXPECT_EQ(extras().wrapYellowSec, 3600);
        EXPECT_EQ(extras().wrapRedSec, 0);
        EXPECT_TRUE(dirty());
        EXPECT_GE(refreshes, 1);
    }
    // The controls follow: the favourite's clock is rounded heavy at 300.
    target(QStringLiteral("Clock"));
    EXPECT_EQ(part<QComboBox>("typeFont")->currentText(), QStringLiteral("Rounded"));
    EXPECT_EQ(part<QComboBox>("typeWeight")->currentText(), QStringLiteral("Heavy"));
    EXPECT_EQ(text("typeSizeText"), QStringLiteral("300"));

    // A favourite with nothing set is the built-in look.
    click(shown()[1]);
    EXPECT_EQ(extras().look(), DsmStageLook{});
    EXPECT_EQ(stored().size(), 2u); // the list does not change
}

TEST_F(LookFavoritesTest, ApplyingWithNoExtrasCreatesThemAndResetClearsTheStylingOnly) {
    ASSERT_TRUE(DsmLookLibrary::save({DsmLookFavorite{Uuid::random(), "Big", everyField()}}, *rig.settings));
    showAgain();
    ASSERT_FALSE(options().dsmExtras.has_value());
    click(shown()[0]);
    ASSERT_TRUE(options().dsmExtras.has_value());
    DsmStageExtras expected;
    expected.applyLook(everyField());
    EXPECT_EQ(*options().dsmExtras, expected);

    setExtras([](DsmStageExtras& x) {
        x.showNext = true;
        x.clockScale = DsmClockScale::fill;
        x.wrapRedSec = 20;
    });
    for (int press = 0; press < 2; ++press) {
        click(reset());
        EXPECT_EQ(extras().look(), DsmStageLook{});
        EXPECT_TRUE(extras().showNext);
        EXPECT_EQ(extras().clockScale, DsmClockScale::fill);
        EXPECT_EQ(extras().wrapRedSec, 20);
        EXPECT_TRUE(dirty());
    }
    EXPECT_EQ(text("typeSizeText"), QStringLiteral("168"));
}

TEST_F(LookFavoritesTest, DeletingRemovesOnlyThatFavouriteAndLeavesTheStageAlone) {
    const DsmLookFavorite a{Uuid::random(), "A", everyField()}, b{Uuid::random(), "B", {}}, c{Uuid::random(), "C", {}};
    ASSERT_TRUE(DsmLookLibrary::save({a, b, c}, *rig.settings));
    showAgain();
    click(shown()[0]); // A applied
    const DsmStageExtras onStage = extras();
    store().document().setIsDirty(false);
    refreshes = 0;

    click(shown("favoriteDelete")[0]);
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(stored(), (std::vector<DsmLookFavorite>{b, c}));
    EXPECT_EQ(extras(), onStage);
    EXPECT_FALSE(dirty());
    EXPECT_EQ(refreshes, 0);

    click(shown("favoriteDelete")[1]);
    click(shown("favoriteDelete")[0]);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(part("favoriteList")->isVisible());
    EXPECT_TRUE(reset()->isVisible());
}

TEST_F(LookFavoritesTest, AnEmptyOrUnreadableLibraryListsNothingAndLosesNothingOnTheNextSave) {
    struct Case {
        const char* name;
        std::string data;
        std::size_t listed;
    };
    const std::string good = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Kept","look":{"messageSize":90}})";
    const std::vector<Case> cases{
        {"nothing stored", "", 0},
        {"not JSON", "not json at all", 0},
        {"not a list", R"({"name":"x"})", 0},
        {"an empty list", "[]", 0},
        {"one entry of another version", "[" + good + R"(,{"id":42,"look":"?"}])", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.data.empty())
            rig.settings->remove(DsmLookLibrary::settingsKey);
        else
            rig.settings->setData(DsmLookLibrary::settingsKey, c.data);
        showAgain();
        EXPECT_EQ(std::size_t(shown().size()), c.listed);
        EXPECT_EQ(part("favoriteList")->isVisible(), c.listed > 0);
        saveAs(QStringLiteral("New"));
        EXPECT_EQ(shownNames().last(), QStringLiteral("New"));
        const auto text = rig.settings->dataValue(DsmLookLibrary::settingsKey);
        ASSERT_TRUE(text.has_value());
        if (c.listed) { // put back as it was
            EXPECT_NE(text->find(R"({"id":42,"look":"?"})"), std::string::npos);
        }
        EXPECT_EQ(stored().size(), c.listed + 1);
    }
}

TEST_F(LookFavoritesTest, ACraftedShowsStylingIsSavedWithoutItsNumbersThatAreNotNumbers) {
    setExtras([](DsmStageExtras& x) {
        x.messageSize = std::numeric_limits<double>::quiet_NaN();
        x.titleSize = 1e300;
        x.clockY = -5;
    });
    saveAs(QStringLiteral("Crafted"));
    ASSERT_EQ(stored().size(), 1u);
    const DsmStageLook look = stored()[0].look;
    EXPECT_FALSE(look.messageSize.has_value());
    EXPECT_EQ(look.titleSize, std::optional<double>(1e300));
    EXPECT_EQ(look.clockY, std::optional<double>(-5));
}

} // namespace
} // namespace qv::test
