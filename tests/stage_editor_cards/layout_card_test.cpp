// The editor's layout card over a real store: each built-in layout's result, the layout captured from the
// show (also a damaged one), saving, updating, deleting and applying saved layouts in this computer's
// settings, an empty or unreadable library, and the clock size and element switches; with a picture of
// the open card.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

#include <cmath>
#include <limits>

#include "LayoutClockCardRig.h"
#include "shell/MotionTestSupport.h"
#include "shell/WheelFocusRule.h"
#include "shell/widgets/SegmentedPicker.h"
#include "stage/editor/LayoutCardRecipes.h"

namespace qv {
namespace {

// Drives the editor's layout card through real widget events and compares three places after each
// step: the show's options, the card's shared state and the layouts kept in the settings. The
// constructor builds the card already open; the helpers then find its parts by object name, act on
// them and let the event loop settle before anything is read. A layout chosen or applied changes
// the options, from which captured() works the recipe out again, so a test can hold the stage
// against what was chosen or saved. Tests that expect a change to mark the show call clean()
// first, since their own set-up marks it too.
struct LayoutCardTest : test::LayoutClockCardRig {
    LayoutCardTest() {
        state.layoutOpen = true;
        build(&makeLayoutCard);
    }
    QComboBox* picker() { return named<QComboBox>("layoutPicker"); }
    QLineEdit* nameField() { return named<QLineEdit>("layoutName"); }
    QPushButton* saveButton() { return named<QPushButton>("saveLayout"); }
    /// Chooses a layout in the picker as the operator does (the pop-up's choice).
    void chooseLayout(int index) {
        // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice by the
        // user, so the signal is sent by hand after the index has moved.
        picker()->setCurrentIndex(index);
        emit picker()->activated(index);
        settle();
    }
    /// The buttons of the saved layouts' rows, top to bottom.
    std::vector<QPushButton*> rowButtons(const char* name) {
        std::vector<QPushButton*> out;
        // Hidden rows are passed over, so an index into the result is the place among the rows on
        // show. The indexes shift once a row is deleted, so callers fetch the buttons anew for
        // each press.
        for (QWidget* row : named<QWidget>("savedLayouts")->findChildren<QWidget*>("savedLayoutRow"))
            if (row->isVisible()) out.push_back(row->findChild<QPushButton*>(name));
        return out;
    }
    QColor nameColour(std::size_t row) {
        // at() throws for a row that is not there, so a missing row fails the test instead of
        // reading past the end.
        return rowButtons("applySavedLayout").at(row)->palette().color(QPalette::ButtonText);
    }
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        // Reads the settings and not state.savedLayouts, so a name counts as saved once it has
        // reached the store.
        for (const auto& l : DsmLayoutLibrary::load(*rig.settings))
            names.push_back(l.name);
        return names;
    }
    void saveAs(const QString& name) {
        // No press of Save follows, yet callers expect the layout in the store afterwards. A test
        // that wants a name left in the field as a draft uses QTest::keyClicks instead.
        type(nameField(), name);
        settle();
    }
    // Worked out from the options at each call, so it gives the stage as it is at that moment;
    // call it after the step under test.
    DsmLayoutRecipe captured() { return layoutcard::currentRecipe(options()); }
    static DsmSavedLayout saved(const char* name, DsmLayout layout) {
        DsmSavedLayout l;
        // The id stays as DsmSavedLayout sets it up; tests that follow an entry take the id from
        // the entry itself.
        l.name = name;
        l.recipe = layoutcard::builtInRecipe(layout);
        return l;
    }
    /// Stage extras with every position set and a large clock.
    void placeEverything() {
        editOptions([](ShowOptions& o) {
            // Starts from fresh extras and replaces the show's whole set, so nothing a previous
            // case wrote can carry over into the next one.
            DsmStageExtras e;
            e.messageY = 0.2;
            e.clockY = 0.5;
            e.titleY = 0.7;
            e.nextY = 0.9;
            e.clockScale = DsmClockScale::large;
            e.wrapRedSec = 5000;
            o.dsmExtras = e;
        });
    }
};

const QColor kHighlight(78, 201, 176);
const QColor kPlainName(232, 236, 242);

TEST_F(LayoutCardTest, EachBuiltInLayoutAppliesItsRecipe) {
    struct Case {
        QString label;
        std::string raw;
        // time of day, progress, next, notes, custom text, shot clock, standby, stage title
        std::array<bool, 8> on;
        double points;
        DsmClockScale scale;
    };
    const std::vector<Case> cases{
        {"Confidence", "default", {false, false, false, true, true, false, true, true}, 112, DsmClockScale::medium},
        {"Walk-up", "walkup", {true, true, false, false, true, false, true, false}, 200, DsmClockScale::medium},
        {"Now / Next", "nextcue", {false, false, true, true, false, false, true, false}, 84, DsmClockScale::medium},
        {"Timeout", "timeout", {false, true, false, false, false, true, true, false}, 200, DsmClockScale::medium},
        {"Timer", "countdown", {false, false, false, false, false, false, false, false}, 240, DsmClockScale::fill},
    };
    // The same i picks the case, the picker's entry and the entry of kLayouts, so the three must
    // stay in one order. A layout added in the middle of one needs the same place in the others.
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case& c = cases[std::size_t(i)];
        SCOPED_TRACE(c.raw);
        placeEverything();
        // A random id stands for a highlighted saved layout, so that the check below can see the
        // choice of a built-in layout clear it.
        state.activeSavedLayoutId = Uuid::random();
        // Comes after the set-up and before the choice; otherwise the set-up's own edits would
        // satisfy the dirty check.
        clean();
        const int redraws = stageRedraws.count();
        chooseLayout(i);

        EXPECT_EQ(picker()->currentText(), c.label);
        const ShowOptions& o = options();
        ASSERT_TRUE(o.dsmExtras);
        const DsmStageExtras& e = *o.dsmExtras;
        EXPECT_EQ(o.dsmTemplate, c.raw);
        // The order here must match the list above Case::on, as the arrays are compared place by
        // place. For "walkup" the first two, time of day and progress, are true, then the custom
        // text and the standby title.
        const std::array<bool, 8> on{e.showTimeOfDay,     e.showProgress,        e.showNext,
                                     o.dsmShowNotes,      o.dsmShowCustomText,   o.dsmShowShotClock,
                                     o.dsmShowStandbyTitle, *e.showStageTitle};
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(e.clockPoints, c.points);
        EXPECT_EQ(e.clockScale, c.scale) << "a built-in layout drops a large clock";
        // Tests whether a position is set, not its value: a position of 0 would count as set and
        // fail here.
        EXPECT_FALSE(e.messageY || e.clockY || e.titleY || e.nextY) << "positions back to the stage's own";
        // The wrap time is not among the things a layout chooses, but the 5000 from
        // placeEverything() has to come out as 3600 once the layout is applied.
        EXPECT_EQ(e.wrapRedSec, 3600);
        EXPECT_FALSE(state.activeSavedLayoutId);
        EXPECT_TRUE(dirty());
        // Asks for at least one more redraw and leaves the exact number open.
        EXPECT_GT(stageRedraws.count(), redraws);
        // The way back: capturing the stage straight after the choice must give the recipe that
        // was applied, with no field lost or altered.
        EXPECT_EQ(captured(), layoutcard::builtInRecipe(layoutcard::kLayouts[std::size_t(i)]));
    }
}

TEST_F(LayoutCardTest, TheWheelOverTheUnfocusedPickerChangesNoLayout) {
    WheelFocusRule::install(); // the program's rule, installed with its main window
    chooseLayout(0);
    clean();
    const auto wheel = [&] {
        const QPointF at = QRectF(picker()->rect()).center();
        // An angle of -120 is one notch of the wheel towards the user, which moves a combo box one
        // entry down. From Confidence at index 0 that leads to Walk-up, so a wheel turn that gets
        // through is sure to show.
        QWheelEvent event(at, picker()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker(), &event);
        settle();
    };
    picker()->clearFocus();
    wheel();
    EXPECT_EQ(options().dsmTemplate, "default");
    EXPECT_FALSE(dirty());
    picker()->setFocus();
    // Focus needs an active window. Without this stop a refused focus would look like a fault in
    // the wheel rule.
    ASSERT_TRUE(picker()->hasFocus());
    wheel();
    EXPECT_EQ(options().dsmTemplate, "walkup") << "with the focus the wheel chooses, as a choice does";
}

TEST_F(LayoutCardTest, TheCapturedLayoutFollowsTheShowAndSurvivesDamagedValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::string dsmTemplate;
        std::optional<DsmStageExtras> extras;
        std::string base;
        double points;
        bool fill;
        bool stageTitle;
    };
    DsmStageExtras explicitPoints;
    explicitPoints.clockPoints = 150;
    explicitPoints.showStageTitle = false;
    DsmStageExtras filled;
    filled.clockScale = DsmClockScale::fill;
    // Each damaged case varies the points but also carries a clock position that is not a number
    // and a sound message position, so the loss of one value can be told from the loss of the
    // others.
    const auto damaged = [&](double points) {
        DsmStageExtras e;
        e.clockPoints = points;
        e.clockY = nan;
        e.messageY = 0.25;
        return e;
    };
    // Points that are not finite or not above zero fall back to the template's own size: -5 on
    // "walkup" gives 200, while 1e300 is finite and stays. Without extras the stage name counts as
    // shown, even for "countdown", whose built-in recipe turns it off.
    const std::vector<Case> cases{
        {"confidence, no extras", "default", std::nullopt, "default", 112, false, true},
        {"walk-up, no extras", "walkup", std::nullopt, "walkup", 200, false, true},
        {"now and next, no extras", "nextcue", std::nullopt, "nextcue", 84, false, true},
        {"timeout, no extras", "timeout", std::nullopt, "timeout", 200, false, true},
        {"timer, no extras: always fill", "countdown", std::nullopt, "countdown", 240, true, true},
        {"a template that is no layout", "Karaoke", std::nullopt, "default", 112, false, true},
        {"explicit points and no stage name", "walkup", explicitPoints, "walkup", 150, false, false},
        {"fill screen", "default", filled, "default", 112, true, true},
        {"points not a number", "timeout", damaged(nan), "timeout", 200, false, true},
        {"points infinite", "timeout", damaged(inf), "timeout", 200, false, true},
        {"points negative", "walkup", damaged(-5), "walkup", 200, false, true},
        {"points zero", "walkup", damaged(0), "walkup", 200, false, true},
        {"points huge but finite", "walkup", damaged(1e300), "walkup", 1e300, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editOptions([&](ShowOptions& o) {
            o.dsmTemplate = c.dsmTemplate;
            o.dsmExtras = c.extras;
        });
        const DsmLayoutRecipe r = captured();
        EXPECT_EQ(r.base, c.base);
        EXPECT_EQ(r.clockPoints, c.points);
        EXPECT_EQ(r.fillClock, c.fill);
        EXPECT_EQ(r.showStageTitle, c.stageTitle);
        // The picker follows the captured base, so the unknown "Karaoke" shows the label of the
        // default layout.
        EXPECT_EQ(picker()->currentText(), layoutcard::layoutLabel(dsmLayoutOrDefault(c.base)));
        EXPECT_FALSE(r.clockY) << "a position that is not a number is not captured";
    }

    // A damaged show still saves a layout that reads back.
    editOptions([&](ShowOptions& o) { o.dsmExtras = damaged(nan); });
    saveAs("Damaged");
    ASSERT_EQ(DsmLayoutLibrary::load(*rig.settings).size(), 1u);
    // A value that is not a number is unequal even to itself, so this comparison also depends on
    // the capture having dropped the damaged position and points.
    EXPECT_EQ(DsmLayoutLibrary::load(*rig.settings)[0].recipe, captured());
    EXPECT_EQ(DsmLayoutLibrary::load(*rig.settings)[0].recipe.messageY, 0.25);
}

TEST_F(LayoutCardTest, SavingByNameTrimsAndReplacesTheSameNameInAnyCase) {
    EXPECT_FALSE(saveButton()->isEnabled()) << "nothing typed";
    QTest::keyClicks(nameField(), "   ");
    settle();
    EXPECT_FALSE(saveButton()->isEnabled()) << "only blanks";
    // Return asks for a save without the button, so the blank name has to be refused on this path
    // as well as by the disabled button.
    QTest::keyClick(nameField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(state.savedLayouts.empty());

    nameField()->clear();
    QTest::keyClicks(nameField(), "  Walk In  ");
    settle();
    click(saveButton());
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Walk In"});
    // The list the card shows and the one in the settings must agree after a save.
    EXPECT_EQ(state.savedLayouts, DsmLayoutLibrary::load(*rig.settings));
    EXPECT_EQ(nameField()->text(), "") << "the field empties after a save";
    EXPECT_FALSE(saveButton()->isEnabled());
    ASSERT_EQ(rowButtons("applySavedLayout").size(), 1u);
    EXPECT_EQ(rowButtons("applySavedLayout")[0]->text(), "Walk In");
    EXPECT_EQ(state.activeSavedLayoutId, state.savedLayouts[0].id);
    EXPECT_EQ(nameColour(0), kHighlight);
    // Kept to prove below that saving under the same name changes the existing entry instead of
    // deleting it and adding a new one.
    const Uuid first = state.savedLayouts[0].id;

    // Another layout on stage, saved under the same name in other letters: replaced, not added.
    chooseLayout(4);
    saveAs("WALK in");
    ASSERT_EQ(storedNames(), std::vector<std::string>{"Walk In"}) << "the stored name keeps its letters";
    EXPECT_EQ(state.savedLayouts[0].id, first);
    EXPECT_EQ(state.savedLayouts[0].recipe, layoutcard::builtInRecipe(DsmLayout::countdown));
    // Choosing the Timer layout had cleared the highlight, so it is the save that sets it again.
    EXPECT_EQ(state.activeSavedLayoutId, first);

    saveAs("Timeout look");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Walk In", "Timeout look"}));
    EXPECT_EQ(nameColour(0), kPlainName);
    EXPECT_EQ(nameColour(1), kHighlight);
}

TEST_F(LayoutCardTest, ApplyUpdateAndDeleteKeepNamesOrderAndTheHighlight) {
    std::vector<DsmSavedLayout> library{
        saved("Intro", DsmLayout::walkup), saved("Bows", DsmLayout::nextcue), saved("Break", DsmLayout::timeout)};
    // These values differ from the built-in Now / Next recipe, whose clock has 84 points and no
    // positions. Applying the row can therefore pass only if the stored recipe is used, not the
    // built-in one of the same base.
    library[1].recipe.clockY = 0.4;
    library[1].recipe.titleY = 0.8;
    library[1].recipe.clockPoints = 150;
    ASSERT_TRUE(DsmLayoutLibrary::save(library, *rig.settings));
    // The library was written behind the card's back, so it has to be loaded before the rows
    // exist.
    loadSavedLayouts();
    ASSERT_EQ(rowButtons("applySavedLayout").size(), 3u);

    // Applying restores the positions saved with it and clears the others.
    editOptions([](ShowOptions& o) {
        // The message and next positions are set in the show but not in the saved recipe, so
        // applying must remove them rather than merge the two.
        DsmStageExtras e;
        e.messageY = 0.1;
        e.nextY = 0.95;
        o.dsmExtras = e;
    });
    clean();
    click(rowButtons("applySavedLayout")[1]);
    EXPECT_EQ(captured(), library[1].recipe);
    EXPECT_FALSE(options().dsmExtras->messageY);
    EXPECT_FALSE(options().dsmExtras->nextY);
    EXPECT_EQ(options().dsmExtras->clockY, 0.4);
    EXPECT_EQ(picker()->currentText(), "Now / Next");
    EXPECT_TRUE(dirty());
    EXPECT_EQ(state.activeSavedLayoutId, library[1].id);
    EXPECT_EQ(nameColour(1), kHighlight);
    click(rowButtons("applySavedLayout")[1]);
    EXPECT_EQ(captured(), library[1].recipe) << "a second press changes nothing";

    // Update takes what is on stage now; the typed name stays in the field.
    QTest::keyClicks(nameField(), "draft");
    // The applied Now / Next recipe has the time of day off, so this click turns it on and gives
    // the stage something that none of the saved recipes has.
    click(labelled<QCheckBox>("Time of day"));
    // Row 2 is updated while row 1 is highlighted: the recipe goes to the row pressed, and the
    // highlight moves there with it.
    click(rowButtons("updateSavedLayout")[2]);
    auto stored = DsmLayoutLibrary::load(*rig.settings);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].name, "Break");
    EXPECT_EQ(stored[2].id, library[2].id);
    EXPECT_EQ(stored[2].recipe, captured());
    EXPECT_TRUE(stored[2].recipe.showTimeOfDay);
    EXPECT_EQ(stored[0], library[0]);
    EXPECT_EQ(nameField()->text(), "draft");
    EXPECT_EQ(state.activeSavedLayoutId, library[2].id);
    EXPECT_EQ(nameColour(1), kPlainName);
    EXPECT_EQ(nameColour(2), kHighlight);

    // Deleting another layout keeps the highlight; deleting the highlighted one clears it.
    click(rowButtons("deleteSavedLayout")[1]);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Intro", "Break"}));
    EXPECT_EQ(state.activeSavedLayoutId, library[2].id);
    // With Bows gone, Break has moved up from row 2 to row 1, so the same index now deletes the
    // highlighted layout.
    click(rowButtons("deleteSavedLayout")[1]);
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Intro"});
    EXPECT_FALSE(state.activeSavedLayoutId);
    EXPECT_EQ(nameColour(0), kPlainName);
    click(rowButtons("deleteSavedLayout")[0]);
    EXPECT_TRUE(storedNames().empty());
    EXPECT_FALSE(named<QWidget>("savedLayouts")->isVisible()) << "no rows without saved layouts";

    // An entry that is gone is not updated, and nothing is highlighted for it.
    std::vector<DsmSavedLayout> list = library;
    // Works on the list alone: an unknown id gives false and leaves the entries as they were,
    // rather than adding one.
    EXPECT_FALSE(layoutcard::updateRecipe(list, Uuid::random(), captured()));
    EXPECT_EQ(list, library);
}

TEST_F(LayoutCardTest, AnEmptyOrUnreadableLibraryListsNothingAndTheNextSaveWritesIt) {
    // Three ways to be unreadable: no text, text that is not JSON, and sound JSON that is an
    // object where a list is needed.
    for (const char* text : {"", "not json", R"({"id":1})"}) {
        SCOPED_TRACE(text);
        rig.settings->setData(DsmLayoutLibrary::settingsKey, text);
        loadSavedLayouts();
        EXPECT_TRUE(state.savedLayouts.empty());
        EXPECT_FALSE(named<QWidget>("savedLayouts")->isVisible());
    }
    // The settings still hold the object from the last round, so this save has to replace
    // unreadable data and not just fill an empty place.
    saveAs("First");
    EXPECT_EQ(storedNames(), std::vector<std::string>{"First"});
}

TEST_F(LayoutCardTest, ClockSizeAndEachElementSwitchWriteTheirOwnField) {
    // Without extras the first switch pressed has to create them before it can write its field.
    editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
    const Uuid highlighted = Uuid::random();
    // The id belongs to no saved layout; it is there to be found unchanged after the switches.
    state.activeSavedLayoutId = highlighted;
    state.publish();
    settle();

    struct Case {
        QString label;
        std::function<bool(const ShowOptions&)> stored;
    };
    const auto extra = [](bool DsmStageExtras::*f) {
        // Falls back to default extras, so a show without any reads as the defaults and not as an
        // error.
        return [f](const ShowOptions& o) { return o.dsmExtras.value_or(DsmStageExtras{}).*f; };
    };
    const std::vector<Case> cases{
        {"Time of day", extra(&DsmStageExtras::showTimeOfDay)},
        {"Progress", extra(&DsmStageExtras::showProgress)},
        {"Next cue", extra(&DsmStageExtras::showNext)},
        {"Notes", [](const ShowOptions& o) { return o.dsmShowNotes; }},
        {"Now title", [](const ShowOptions& o) { return o.dsmShowStandbyTitle; }},
        {"Shot clock", [](const ShowOptions& o) { return o.dsmShowShotClock; }},
        {"Stage name", [](const ShowOptions& o) { return o.dsmExtras->showStageTitle.value(); }},
        {"Custom text", [](const ShowOptions& o) { return o.dsmShowCustomText; }},
    };
    EXPECT_TRUE(labelled<QCheckBox>("Stage name")->isChecked()) << "shown while the show has no extras";
    EXPECT_FALSE(labelled<QCheckBox>("Time of day")->isChecked());
    test::MotionOn motion;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        QCheckBox* box = labelled<QCheckBox>(c.label);
        ASSERT_NE(box, nullptr);
        // Two presses take the switch there and back, so both directions are checked and each case
        // leaves its field as it found it.
        for (int press = 0; press < 2; ++press) {
            const bool before = box->isChecked();
            clean();
            const int redraws = stageRedraws.count();
            click(box);
            EXPECT_EQ(box->isChecked(), !before);
            EXPECT_EQ(c.stored(options()), !before);
            EXPECT_TRUE(dirty());
            EXPECT_GT(stageRedraws.count(), redraws);
        }
    }
    // "Stage name" off is stored as an explicit false and captured so.
    click(labelled<QCheckBox>("Stage name"));
    // An optional equals false only when it holds false; an unset one would fail here, which is
    // what tells "off" from "never chosen".
    EXPECT_EQ(options().dsmExtras->showStageTitle, false);
    EXPECT_FALSE(captured().showStageTitle);

    auto* size = named<SegmentedPicker>("clockSize");
    EXPECT_EQ(size->current(), 0);
    // The order makes each click a real change from the option before it and visits all three. It
    // ends on large, so that the return to medium further down is a change too.
    for (int i : {1, 2, 0, 1}) {
        clean();
        click(size->option(i));
        EXPECT_EQ(size->current(), i);
        // The array maps the picker's positions to the stored scale: 0 medium, 1 large, 2 fill.
        EXPECT_EQ(options().dsmExtras->clockScale, (std::array{DsmClockScale::medium, DsmClockScale::large,
                                                               DsmClockScale::fill})[std::size_t(i)]);
        EXPECT_TRUE(dirty());
    }
    EXPECT_EQ(state.activeSavedLayoutId, highlighted) << "switches leave the highlight alone";
    // A saved or built-in recipe without fill sets the clock back to medium.
    chooseLayout(0);
    EXPECT_EQ(size->current(), 0);
}

TEST_F(LayoutCardTest, TheHeaderOpensAndClosesTheCard) {
    auto* header = labelled<QAbstractButton>("LAYOUT");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(picker()->isVisible());
    click(header);
    // Checks the flag in the shared state as well as the widget, since the flag is what the card
    // was built open from.
    EXPECT_FALSE(state.layoutOpen);
    EXPECT_FALSE(picker()->isVisible());
    click(header);
    EXPECT_TRUE(picker()->isVisible());
}

TEST_F(LayoutCardTest, PictureOfTheOpenCard) {
    // The third name is far too long for its row, to force the shortening that is checked below.
    const std::vector<DsmSavedLayout> library{
        saved("Opening number", DsmLayout::walkup), saved("Half time", DsmLayout::countdown),
        saved("Second act finale with the whole company, confetti and the band on the riser", DsmLayout::nextcue)};
    ASSERT_TRUE(DsmLayoutLibrary::save(library, *rig.settings));
    loadSavedLayouts();
    click(rowButtons("applySavedLayout")[0]);
    QTest::keyClicks(nameField(), "Encore");
    settle();
    // Gives the column the size its contents ask for, so the picture and the width checks see the
    // finished layout.
    column.adjustSize();
    const QImage image = test::savePng(column, "layout_card_open");
    EXPECT_FALSE(image.isNull());
    expectNothingSqueezed();
    QPushButton* longName = rowButtons("applySavedLayout")[2];
    // 0x2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(longName->text().endsWith(QChar(0x2026))) << "a long name is cut short";
    EXPECT_EQ(longName->toolTip(), QString::fromStdString(library[2].name));
    // The right edge of Delete, measured in the column's coordinates, must stay at least 16 pixels
    // inside it: the long name has to give way, not push the buttons out.
    EXPECT_LE(rowButtons("deleteSavedLayout")[2]->mapTo(&column, QPoint()).x() + rowButtons("deleteSavedLayout")[2]->width(),
              column.width() - 16);
    click(labelled<QAbstractButton>("LAYOUT"));
    // Sized again because the folded card needs less room than the open one.
    column.adjustSize();
    test::savePng(column, "layout_card_closed");
}

} // namespace
} // namespace qv
