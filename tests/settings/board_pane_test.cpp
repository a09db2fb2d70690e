// The Board pane: each control writes its key or the show at once and reads back what it wrote (false
// included); a refresh from the store writes nothing; the grid steppers and the apply button with their
// undo step; the show's name and theme.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "PanesRig.h"
#include "model/BoardTheme.h"
#include "model/UIPrefs.h"
#include "settings/panes/BoardPane.h"
#include "settings/SettingsControls.h"
#include "store/clocks/Clocks.h"
#include "store/core/SettingKeys.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

using namespace qv;

namespace {

// Each test gets a new rig, started in SetUp before the body runs. The pane is built over the
// rig's store objects, and TearDown deletes it while the rig is still alive.
struct BoardPaneTest : test::PaneFixture {
    // Has to run before control(), click() or savePng(), which all go through the pane it creates.
    // Calling it again would delete the earlier pane along with pointers to its controls.
    BoardPane& open() {
        return showPane(
            new BoardPane(store().document(), store().editing(), store().view(), store().playback(), store().clocks()));
    }
    // Stays empty for a key that was never written, so a test can tell a stored false from no
    // value.
    std::optional<bool> storedBool(std::string_view key) const { return rig.settings->boolValue(key); }
};

} // namespace

// Follows each click to three places: the stored key, the running store and the checkbox itself.
TEST_F(BoardPaneTest, TogglesWriteTheirKeysAndReadBackFalseThenTrue) {
    struct Row {
        const char* control;
        std::string_view key;
        std::function<bool(AppStore&)> live;
    };
    // The padKeyCommands row also asks for the keys pill among the mode flags, so turning it on
    // must reach the playback modes as well as the view preference.
    const std::vector<Row> rows{
        {"showSubtitle", UIPrefs::Key::boardShowSubtitle.name,
         [](AppStore& s) { return s.view().boardShowSubtitle(); }},
        {"showDuration", UIPrefs::Key::boardShowDuration.name,
         [](AppStore& s) { return s.view().boardShowDuration(); }},
        {"showHotkey", UIPrefs::Key::boardShowHotkey.name, [](AppStore& s) { return s.view().boardShowHotkey(); }},
        {"showEmptyTitles", UIPrefs::Key::boardShowEmptyTitles.name,
         [](AppStore& s) { return s.view().boardShowEmptyTitles(); }},
        {"padKeyCommands", UIPrefs::Key::padKeyCommandsEnabled.name,
         [](AppStore& s) { return s.view().padKeyCommandsEnabled() && s.playback().modes().flags().count(ModePillID::keys) == 1; }},
        {"instantPlay", setting::instantPlay.name, [](AppStore& s) { return s.playback().modes().instantPlay(); }},
        {"volumeNorm", setting::volumeNorm.name, [](AppStore& s) { return s.playback().modes().volumeNorm(); }},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        auto* box = control<QCheckBox>(row.control);
        // The loop below expects false after the first click, which holds only if the box starts
        // checked.
        ASSERT_TRUE(box->isChecked());
        for (bool expected : {false, true}) {
            click(row.control);
            // An unset key equals neither true nor false, so this fails if the first click writes
            // nothing and merely leaves the key absent.
            EXPECT_EQ(storedBool(row.key), expected);
            EXPECT_EQ(row.live(store()), expected);
            EXPECT_EQ(box->isChecked(), expected);
        }
    }
    // The pane's Instant Play is this computer's; the default of new shows belongs to the General pane.
    EXPECT_FALSE(storedBool(UIPrefs::Key::defaultInstantPlay.name).has_value());
    // These switches are preferences, so flipping them must not make the show look changed.
    EXPECT_FALSE(store().document().isDirty());
}

// The chrome switches are read back through UIPrefs and through the store's view, which have to
// agree after each click.
TEST_F(BoardPaneTest, ChromeTogglesStoreTheViewChromeAndTheHeroClocksTheShowOptionsWithoutDirtying) {
    // Member pointers let one loop read a different field per row. The option stays null for the
    // three rows that have no counterpart in the show options.
    struct Row {
        const char* control;
        bool ViewChrome::*field;
        bool ShowOptions::*option = nullptr;
    };
    const std::vector<Row> rows{
        {"showStageHero", &ViewChrome::showStageHero},
        {"showDockStop", &ViewChrome::showDockStop},
        {"showDockPause", &ViewChrome::showDockPause},
        {"heroGameClock", &ViewChrome::showHeroGameClock, &ShowOptions::gameClockShowInHero},
        {"heroShotClock", &ViewChrome::showHeroShotClock, &ShowOptions::shotClockShowInHero},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        for (bool expected : {false, true}) {
            click(row.control);
            EXPECT_EQ(UIPrefs::viewChrome().*row.field, expected);
            EXPECT_EQ(store().view().viewChrome().*row.field, expected);
            // The two hero clock switches are held twice, in the view chrome and in the show's
            // options, and one click must move both.
            if (row.option) {
                EXPECT_EQ(store().document().showOptions().*row.option, expected);
            }
            EXPECT_EQ(control<QCheckBox>(row.control)->isChecked(), expected);
        }
    }
    // Holds even though the clock rows did change the document's show options: that write has to
    // bypass the changed mark.
    EXPECT_FALSE(store().document().isDirty());
}

// Covers number fields and option pickers. Each must write its key at once, without a separate
// confirm.
TEST_F(BoardPaneTest, SteppersAndPickersWriteTheirKeys) {
    open();
    struct Step {
        const char* control;
        std::string_view key;
        double value;
        QString label;
    };
    // Gap 0 is stored as 0 (the loader reads it as missing at the next launch).
    const std::vector<Step> steps{{"padGap", setting::padGap.name, 0, "0 pt"},
                                  {"padCorner", setting::padCorner.name, 16, "16 pt"},
                                  {"padInner", setting::padInner.name, 2, "2 pt"},
                                  {"padFont", setting::padFont.name, 12.5, "12.5 pt"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.control);
        // Looked up by the common base class because padFont is a QDoubleSpinBox while the other
        // three are QSpinBox. The cast below picks the right setValue, and the whole-number rows
        // lose nothing in the conversion to int.
        auto* box = control<QAbstractSpinBox>(s.control);
        if (auto* whole = qobject_cast<QSpinBox*>(box))
            whole->setValue(int(s.value));
        else
            qobject_cast<QDoubleSpinBox*>(box)->setValue(s.value);
        // Read as a double for the whole-number fields too, so one comparison serves all rows.
        EXPECT_EQ(rig.settings->doubleValue(s.key), s.value);
        EXPECT_EQ(box->text(), s.label);
    }
    auto* font = control<QDoubleSpinBox>("padFont");
    // Pins the half-point step: three steps down from 12.5 give 11.0, and one step up gives 11.5.
    // The text keeps its decimal even at a whole value.
    font->stepBy(-3);
    EXPECT_EQ(font->text(), "11.0 pt");
    font->stepBy(1);
    EXPECT_EQ(font->text(), "11.5 pt");
    EXPECT_EQ(store().view().boardPadFontSize(), 11.5);

    struct Pick {
        const char* control;
        int option;
        std::vector<std::pair<std::string_view, std::string>> keys;
        QString line; // the two-state line under the picker, by its start
    };
    // Option 1 comes before option 0 for each picker, so the second pick has to overwrite what the
    // first stored. A padSecondPress pick must write two keys with the same value, the current
    // setting and the default one.
    const std::vector<Pick> picks{
        {"padSecondPress",
         1,
         {{"qv.padSecondPress", "stop"}, {"qv.ui.defaultPadSecondPress", "stop"}},
         "Second click or hotkey stops"},
        {"padSecondPress",
         0,
         {{"qv.padSecondPress", "stack"}, {"qv.ui.defaultPadSecondPress", "stack"}},
         "Second click or hotkey starts"},
        {"spaceBarAction", 1, {{"qv.spaceBarAction", "pause"}}, "Space pauses"},
        {"spaceBarAction", 0, {{"qv.spaceBarAction", "stack"}}, "Space fires"},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(std::string(p.control) + " " + std::to_string(p.option));
        auto* picker = control<SettingsChoice>(p.control);
        QTest::mouseClick(picker->option(p.option), Qt::LeftButton, {}, picker->option(p.option)->rect().center());
        for (const auto& [key, value] : p.keys)
            EXPECT_EQ(rig.settings->stringValue(key), value);
        EXPECT_EQ(picker->current(), p.option);
        // The explaining line is searched among all the pane's labels by how it starts, so its
        // object name and the rest of its wording may change freely.
        bool lineShown = false;
        for (auto* label : pane->findChildren<QLabel*>())
            lineShown = lineShown || label->text().startsWith(p.line);
        EXPECT_TRUE(lineShown);
    }
    EXPECT_FALSE(store().document().isDirty());
}

// Covers the opposite direction, from store to pane. A refresh sets controls from the store, and
// that must not be taken for an operator's edit, or it would write settings or alter the show.
TEST_F(BoardPaneTest, StoreChangesRedrawThePaneWithoutWritingBack) {
    auto& p = open();
    store().view().setBoardShowSubtitle(false);
    store().view().setBoardPadGap(9);
    store().playback().modes().setSpaceBarAction(SpaceBarAction::pause);
    store().playback().modes().setStereo(false);
    // The chrome is set as a whole, so it is copied first and one field changed; the other
    // switches keep their values.
    ViewChrome chrome = store().view().viewChrome();
    chrome.showDockPause = false;
    store().view().setViewChrome(chrome);
    EXPECT_FALSE(control<QCheckBox>("showSubtitle")->isChecked());
    EXPECT_EQ(control<QSpinBox>("padGap")->value(), 9);
    EXPECT_EQ(control<SettingsChoice>("spaceBarAction")->current(), 1);
    EXPECT_FALSE(control<QCheckBox>("stereo")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("showDockPause")->isChecked());

    // Depth and show are copied before the refreshes, so the later comparisons are against the
    // state at this point.
    const int depth = store().document().undoDepth();
    const ShowSet show = store().document().show();
    // Two refreshes in a row also catch a write that only shows up once the controls already hold
    // the store's values.
    EXPECT_EQ(settingsWritesDuring([&] {
                  p.refresh();
                  p.refresh();
              }),
              0);
    EXPECT_EQ(store().document().show(), show);
    EXPECT_EQ(store().document().undoDepth(), depth);
    EXPECT_FALSE(store().document().isDirty());
}

TEST_F(BoardPaneTest, GridSteppersResizeThisPageAndApplyResizesEveryPageAsOneUndoStepEach) {
    open();
    store().editing().addPage(); // a second 6 × 8 page, now selected
    // The steppers act on the selected page, so the first page is selected again and the second
    // one is left as the page that must not change.
    store().editing().selectPage(0);
    // Drops the history of adding the page, so the undo depths below count only grid edits.
    store().document().resetHistory();
    // These pointers are used through all edits and undos below, so the pane has to update these
    // controls in place and not rebuild them.
    auto* columns = control<QSpinBox>("gridColumns");
    auto* caption = control<QLabel>("pageGrid");
    auto* apply = control<QPushButton>("applyGridToAllPages");
    EXPECT_EQ(caption->text(), "This page: 6×8 = 48 pads");

    // One column more on a 6×8 page makes 7×8 = 56 pads. Caption, button text, status message and
    // undo title must all follow from this single step.
    columns->stepBy(1);
    EXPECT_EQ(store().document().currentPage().columns, 7);
    EXPECT_EQ(caption->text(), "This page: 7×8 = 56 pads");
    EXPECT_EQ(apply->text(), "Apply 7×8 to all pages");
    EXPECT_EQ(store().shell().statusMessage(), "This page → 7×8 pads (56 total)");
    EXPECT_EQ(store().document().undoMenuTitle(), "Undo Board grid 7×8");
    EXPECT_EQ(store().document().undoDepth(), 1);
    EXPECT_EQ(store().document().show().groups[0].pages[1].columns, 6); // other pages wait for the button
    EXPECT_TRUE(store().document().isDirty());

    // Takes its size from the current page, 7×8, and gives it to every page of every group.
    click("applyGridToAllPages");
    for (const auto& group : store().document().show().groups)
        for (const auto& page : group.pages) {
            EXPECT_EQ(page.columns, 7);
            // The pad list has to grow with the grid: 7 columns by 8 rows need 56 entries, not
            // just a new column count.
            EXPECT_EQ(page.buttons.size(), 56u);
        }
    EXPECT_EQ(store().shell().statusMessage(), "All pages → 7×8 pads");
    // Resizing all pages adds one step however many pages there are, so depth goes from 1 to 2.
    EXPECT_EQ(store().document().undoDepth(), 2);

    // Takes back only the apply: the second page returns to 6 columns, while the current page
    // keeps the 7 it got from the stepper.
    ASSERT_TRUE(store().document().undo());
    EXPECT_EQ(store().document().show().groups[0].pages[1].columns, 6);
    EXPECT_EQ(store().document().currentPage().columns, 7);
    EXPECT_EQ(columns->value(), 7);
    // Takes back the stepper's own edit. The field and caption must follow the undo, though nobody
    // touched the controls.
    ASSERT_TRUE(store().document().undo());
    EXPECT_EQ(columns->value(), 6);
    EXPECT_EQ(caption->text(), "This page: 6×8 = 48 pads");
}

TEST_F(BoardPaneTest, GridSteppersStopAtTheirLimits) {
    open();
    struct Limit {
        const char* control;
        int steps;
        int expected;
    };
    // The rows build on each other. Columns go from 6 towards 26 and stop at 12, then towards -8
    // and stop at 3; rows go from 8 towards 28 and stop at 14, then towards -6 and stop at 3. The
    // checks after the loop depend on both ending at 3.
    for (const Limit& l : {Limit{"gridColumns", 20, 12}, Limit{"gridColumns", -20, 3}, Limit{"gridRows", 20, 14},
                           Limit{"gridRows", -20, 3}}) {
        SCOPED_TRACE(std::string(l.control) + " " + std::to_string(l.steps));
        auto* box = control<QSpinBox>(l.control);
        // Steps one at a time, so each step resizes the page and the surplus ones run against the
        // limit again and again.
        for (int i = 0; i < std::abs(l.steps); ++i)
            box->stepBy(l.steps > 0 ? 1 : -1);
        EXPECT_EQ(box->value(), l.expected);
    }
    // The show's own grid size has to follow the page, and 3×3 leaves 9 pads on it.
    EXPECT_EQ(store().document().show().gridColumns, 3);
    EXPECT_EQ(store().document().show().gridRows, 3);
    EXPECT_EQ(store().document().currentPage().buttons.size(), 9u);
}

// Follows a name from the keyboard to the show and on to the draft file on disk.
TEST_F(BoardPaneTest, TypingTheShowNameRenamesMarksChangedAndReachesTheDraft) {
    open();
    auto* field = control<QLineEdit>("showName");
    EXPECT_EQ(field->text(), "Test Show");
    EXPECT_EQ(field->placeholderText(), "Name");
    // Focus marks the field as being typed in, and selecting all makes the new text replace the
    // old name instead of being added to it.
    field->setFocus();
    field->selectAll();
    // No Return is sent, so the rename has to happen while typing.
    QTest::keyClicks(field, "Gala");
    EXPECT_EQ(store().document().show().name, "Gala");
    EXPECT_EQ(field->text(), "Gala"); // the refresh leaves the field being typed in alone
    EXPECT_TRUE(store().document().isDirty());
    // Typing a name marks the show changed but leaves no undo step, unlike the grid edits.
    EXPECT_EQ(store().document().undoDepth(), 0);
    // The draft is written only after the edits have been quiet for the debounce time. Moving the
    // manual clock just past it makes the write due without real waiting.
    rig.advance(ShowFiles::kDraftDebounce + 0.05);
    // The file may be read only once pending writes are done, or the old draft or none could be
    // found.
    rig.waitForWrites();
    const auto bundle = ProjectDraft::readBundleFile(ProjectDraft::workingDraftDir() / ProjectDraft::draftFile);
    // Stops here if the draft could not be read, as the next line dereferences it.
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->show.name, "Gala");

    // A rename from elsewhere reaches the field once it is not being typed in.
    field->clearFocus();
    store().editing().renameShow("Matinee");
    EXPECT_EQ(field->text(), "Matinee");
}

TEST_F(BoardPaneTest, ThemePickerChangesTheShowsThemeAndMarksItUnlessDirtyIsSuppressed) {
    open();
    auto* picker = control<SettingsChoice>("boardTheme");
    const auto& themes = BoardTheme::all();
    // The clicks below use options up to index 4, so a shorter theme list has to stop the test
    // first.
    ASSERT_EQ(themes.size(), 5u);
    EXPECT_EQ(picker->option(3)->text(), "Light Board");
    EXPECT_EQ(picker->current(), 0);

    QTest::mouseClick(picker->option(2), Qt::LeftButton, {}, picker->option(2)->rect().center());
    EXPECT_EQ(store().document().show().themeId, "arena-night");
    EXPECT_TRUE(store().document().isDirty());

    // Clears the mark left by the previous pick, otherwise the check after the next one could not
    // show whether that pick set it.
    store().document().setIsDirty(false);
    store().document().setSuppressDirty(true);
    QTest::mouseClick(picker->option(4), Qt::LeftButton, {}, picker->option(4)->rect().center());
    // Suppression holds back only the changed mark; the theme itself still changes.
    EXPECT_EQ(store().document().show().themeId, "team-blue");
    EXPECT_FALSE(store().document().isDirty());
    store().document().setSuppressDirty(false);

    // A theme id of no built-in theme marks no option; choosing one replaces it.
    store().document().editShow([](ShowSet& s) { s.themeId = "neon"; });
    // With -1 no option is marked, so an unknown theme is not passed off as one of the built-in
    // ones, and it stays in the show until a pick replaces it.
    EXPECT_EQ(picker->current(), -1);
    QTest::mouseClick(picker->option(1), Qt::LeftButton, {}, picker->option(1)->rect().center());
    EXPECT_EQ(store().document().show().themeId, "classic-dark");
    EXPECT_EQ(picker->current(), 1);
}

TEST_F(BoardPaneTest, ResetHeroHeightSetsAndStoresTheDefault) {
    open();
    // Moves the height away from 86 first, so that the reset has something to change.
    store().view().setBoardHeroHeight(120);
    click("resetHeroHeight");
    EXPECT_EQ(store().view().boardHeroHeight(), 86);
    // The reset stores 86 as a value under the key rather than leaving the old one there.
    EXPECT_EQ(rig.settings->doubleValue(setting::heroHeight.name), 86);
}

TEST_F(BoardPaneTest, RendersWithAnimationsOnAndOff) {
    open();
    // Switched off through the store, so the pictures show the pane with pad key commands
    // disabled.
    store().view().switchPadKeyCommands(false);
    for (bool animations : {true, false}) {
        // The last round leaves animations off for the process; the fixture's constructor turns
        // them on again for the next test.
        QVMotion::setAnimationsEnabled(animations);
        const QImage image = savePng(animations ? "board_pane" : "board_pane_still");
        EXPECT_EQ(image.width(), 700);
        // The pane starts 100 px high and gets its height from its content when saved, so a low
        // picture would mean cards are missing or collapsed.
        EXPECT_GT(image.height(), 1200);
    }
}
