// The Surfaces pane over a store on the dummy backend and the real stage-output windows: every control
// writes its show option (persisted, the show marked) and redraws the stage where it should; the stage
// extras with their thresholds; the built-in layouts; the idle image; the display picker and Identify;
// the push buttons that follow their windows; the jump to the Video pane; stored values out of range.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <limits>
#include <memory>

#include "model/stage/DsmLayout.h"
#include "model/ShowOptions.h"
#include "settings/PaneTestSupport.h"
#include "settings/PanesRig.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsHub.h"
#include "settings/SettingsParts.h"
#include "settings/panes/SurfacesPane.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/clocks/Clocks.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

using namespace qv;

namespace {

/// A row of screens 1920 px apart, the first one primary.
struct RowOfScreens final : ScreenList {
    // Read again at each screens() call, so a test can plug in more screens by raising it.
    int count = 1;
    std::vector<Screen> screens() const override {
        std::vector<Screen> out;
        for (int i = 0; i < count; ++i) {
            // Screen 2, for example, starts at x = 3840. The same rectangle is used for both of
            // the screen's areas, so nothing is reserved for a menu bar or dock.
            const QRect frame(i * 1920, 0, 1920, 1080);
            out.push_back({frame, frame, QStringLiteral("screen %1").arg(i)});
        }
        return out;
    }
};

// The fixture joins the pane to a real push controller, which reaches the store through `show`.
// `outputs` is constructed from `show`, `host` and `screens`, so it has to stay declared after
// them. A typical test operates a control by name, then compares the options in memory, the
// persisted copy, the show's dirty mark and the control's own state.
struct SurfacesPaneTest : test::PaneFixture {
    std::shared_ptr<RowOfScreens> screens = std::make_shared<RowOfScreens>();
    DsmHostState host;
    std::shared_ptr<StoreStageShow> show = std::make_shared<StoreStageShow>();
    SurfacePushController outputs{show, host, screens};
    std::vector<std::function<void()>> delayed;

    void SetUp() override {
        // The base class makes the store, so it has to run before the stage show can attach to it.
        test::PaneFixture::SetUp();
        // Delayed work is collected instead of timed: the delay and the context object are
        // ignored, and nothing runs until a test calls the entries of `delayed` itself. This keeps
        // timed windows, such as the Identify panels, in place while they are checked.
        outputs.setScheduler([this](int, QObject*, std::function<void()> run) { delayed.push_back(std::move(run)); });
        show->attach(&store());
    }
    void TearDown() override {
        test::PaneFixture::TearDown();
        // The stage show outlives this function as a member, so it lets go of the store here.
        show->attach(nullptr);
    }
    // Each call builds and shows a new pane. Pointers to controls of an earlier pane must be
    // looked up again afterwards.
    SurfacesPane& open() {
        return showPane(
            new SurfacesPane(store().document(), store().clocks(), store().prompter(), outputs));
    }
    const ShowOptions& options() { return store().document().showOptions(); }
    // Changes the options behind the pane's back, to check that an open pane follows changes that
    // did not come from its own controls.
    void editOptions(const std::function<void(ShowOptions&)>& edit) { test::seedShowOptions(store().document(), edit); }
    // Reads the persisted copy rather than the document's. The result is dereferenced unchecked,
    // so a test must have caused a write first.
    ShowOptions storedOptions() { return *readStoredShowOptions(*rig.settings); }
    bool dirty() { return store().document().isDirty(); }
    void clean() { store().document().setIsDirty(false); }
    QString status() { return QString::fromStdString(store().shell().statusMessage()); }
    // Tries a button of that name first and otherwise expects a line edit, so one helper reads
    // both labels and fields.
    QString text(const QString& name) {
        if (auto* b = pane->findChild<QAbstractButton*>(name)) return b->text();
        return control<QLineEdit>(name)->text();
    }
    bool checked(const QString& name) { return control<QCheckBox>(name)->isChecked(); }
    /// Stage redraw requests while `work` runs.
    int refreshesDuring(const std::function<void()>& work) {
        int n = 0;
        // The handler runs directly inside the emitting call, so the count is complete when `work`
        // returns. It captures the local counter by reference and must be disconnected before this
        // function ends.
        auto c = QObject::connect(&store().clocks(), &Clocks::surfacesRefreshRequested, [&] { ++n; });
        work();
        QObject::disconnect(c);
        return n;
    }
    void choose(const QString& combo, int index) {
        auto* box = control<QComboBox>(combo);
        // setCurrentIndex() does not emit activated(), the signal that marks a user's choice, so
        // it is emitted by hand.
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    }
    SettingsChoice* clockScale() { return control<SettingsChoice>("dsmClockScale"); }
    // A show without an extras record reads as one with the default extras, so tests need not tell
    // the two apart.
    DsmStageExtras extras() { return options().dsmExtras.value_or(DsmStageExtras{}); }
};

TEST_F(SurfacesPaneTest, DefaultOptionsFillBothCardsAndTheExtrasReadTheirDefaultsWithoutARecord) {
    open();
    EXPECT_EQ(test::cardTitles(*pane),
              (QStringList{"Downstage monitor (DSM)", "Stage layout", "Video", "Scoreboard"}));
    EXPECT_EQ(text("dsmPush"), "Push DSM");
    EXPECT_EQ(text("scoreboardPush"), "Push Scoreboard");
    EXPECT_EQ(text("dsmTitle"), "DOWNSTAGE");
    EXPECT_EQ(text("scoreboardHomeName"), "HOME");
    EXPECT_EQ(text("scoreboardAwayName"), "AWAY");
    EXPECT_EQ(text("scoreboardHomeScore"), "0");
    EXPECT_EQ(text("scoreboardAwayScore"), "0");
    EXPECT_EQ(text("scoreboardPeriod"), "1");
    EXPECT_EQ(text("scoreboardCustomText"), "");
    for (const char* on : {"scoreboardAlwaysOnTop", "scoreboardShowGameClock", "scoreboardShowPeriod",
                           "scoreboardShowHomeAway", "scoreboardShowShotClock", "dsmAlwaysOnTop", "dsmYellowOn",
                           "dsmRedOn"})
        EXPECT_TRUE(checked(on)) << on;
    for (const char* off : {"dsmNextCue", "dsmTimeOfDay", "dsmProgress"})
        EXPECT_FALSE(checked(off)) << off;
    EXPECT_EQ(clockScale()->current(), 0);
    // These two thresholds come from the defaults, as the show holds no extras record yet.
    EXPECT_EQ(text("dsmYellowSec"), "60");
    EXPECT_EQ(text("dsmRedSec"), "15");
    // isVisibleTo() asks whether the button would show along with the pane, so the answer does not
    // depend on the pane's window being on screen.
    EXPECT_FALSE(control<QPushButton>("dsmIdleImageClear")->isVisibleTo(pane.get()));
    // Showing the pane must not create the record; only a change by the user does.
    EXPECT_FALSE(options().dsmExtras.has_value());

    // "Time of day" makes the record with its defaults and turns on that one element.
    click("dsmTimeOfDay");
    ASSERT_TRUE(options().dsmExtras.has_value());
    DsmStageExtras expected;
    expected.showTimeOfDay = true;
    // The whole record is compared, so any other field that changed along with the time of day
    // fails here.
    EXPECT_EQ(*options().dsmExtras, expected);
    test::renderPane([&](QWidget* parent) {
        return new SurfacesPane(store().document(), store().clocks(), store().prompter(), outputs, parent);
    }, "surfaces_pane");
}

TEST_F(SurfacesPaneTest, EveryToggleWritesItsOptionMarksTheShowAndRedrawsTheStageWhereItShould) {
    // One row per switch: the control's name, a reader for its option, and whether pressing it
    // must ask the stage to redraw.
    struct Row {
        const char* control;
        std::function<bool(const ShowOptions&)> value;
        bool redrawsStage;
    };
    // Turns a pointer to a bool member into a reader, so that plain options and extras fit the
    // same table.
    const auto field = [](bool ShowOptions::*f) { return [f](const ShowOptions& o) { return o.*f; }; };
    const auto extra = [](bool DsmStageExtras::*f) {
        // Falls back to the default extras, because the first press is read before any record
        // exists.
        return [f](const ShowOptions& o) { return o.dsmExtras.value_or(DsmStageExtras{}).*f; };
    };
    // The two always-on-top switches expect no redraw, and among the scoreboard switches only the
    // shot clock expects one.
    const std::vector<Row> rows{
        {"dsmAlwaysOnTop", field(&ShowOptions::dsmAlwaysOnTop), false},
        {"dsmStandbyTitle", field(&ShowOptions::dsmShowStandbyTitle), true},
        {"dsmNextCue", extra(&DsmStageExtras::showNext), true},
        {"dsmNotes", field(&ShowOptions::dsmShowNotes), true},
        {"dsmCustomLine", field(&ShowOptions::dsmShowCustomText), true},
        {"dsmGameClock", field(&ShowOptions::dsmShowGameClock), true},
        {"dsmShotClock", field(&ShowOptions::dsmShowShotClock), true},
        {"dsmTimeOfDay", extra(&DsmStageExtras::showTimeOfDay), true},
        {"dsmProgress", extra(&DsmStageExtras::showProgress), true},
        {"scoreboardAlwaysOnTop", field(&ShowOptions::scoreboardAlwaysOnTop), false},
        {"scoreboardShowGameClock", field(&ShowOptions::scoreboardShowGameClock), false},
        {"scoreboardShowPeriod", field(&ShowOptions::scoreboardShowPeriod), false},
        {"scoreboardShowHomeAway", field(&ShowOptions::scoreboardShowHomeAway), false},
        {"scoreboardShowShotClock", field(&ShowOptions::scoreboardShowShotClock), true},
    };
    open();
    // Two presses cover both directions whatever the default is, and leave each option as it was
    // found for the next row.
    for (const Row& row : rows)
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(std::string(row.control) + " press " + std::to_string(press));
            // Cleared before each press, so the dirty mark checked below belongs to this press
            // alone.
            clean();
            const bool before = row.value(options());
            const int refreshes = refreshesDuring([&] { click(row.control); });
            EXPECT_EQ(row.value(options()), !before);
            EXPECT_EQ(row.value(storedOptions()), !before);
            EXPECT_EQ(checked(row.control), !before);
            EXPECT_TRUE(dirty());
            // Only whether a redraw was asked for counts, not how often; one press may ask more
            // than once.
            EXPECT_EQ(refreshes > 0, row.redrawsStage);
        }

    // The stage's game clock has two names that move together; the shot clock's DSM flag is the clocks'.
    editOptions([](ShowOptions& o) { o.shotClockShowOnDsm = true; });
    click("dsmGameClock");
    click("dsmShotClock");
    // The earlier double presses restored the default, so this single click switches the game
    // clock off, and both names must say so.
    EXPECT_EQ(options().gameClockShowOnDsm, options().dsmShowGameClock);
    EXPECT_FALSE(options().dsmShowGameClock);
    EXPECT_FALSE(options().dsmShowShotClock);
    EXPECT_TRUE(options().shotClockShowOnDsm);
}

TEST_F(SurfacesPaneTest, TextFieldsPersistAtEveryKeystrokeWithoutRedrawingTheStage) {
    struct Row {
        const char* control;
        std::string ShowOptions::*field;
    };
    const std::vector<Row> rows{{"dsmTitle", &ShowOptions::dsmTitle},
                                {"dsmCustomText", &ShowOptions::dsmCustomText},
                                {"scoreboardHomeName", &ShowOptions::scoreboardHomeName},
                                {"scoreboardAwayName", &ShowOptions::scoreboardAwayName},
                                {"scoreboardPeriod", &ShowOptions::scoreboardPeriodLabel},
                                {"scoreboardCustomText", &ShowOptions::scoreboardCustomText}};
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        auto* field = control<QLineEdit>(row.control);
        field->setFocus();
        field->selectAll();
        // The old text is removed before the counting starts, so the writes and the dirty mark
        // below come from the three typed characters.
        QTest::keyClick(field, Qt::Key_Backspace);
        clean();
        int writes = 0;
        const int refreshes = refreshesDuring([&] { writes = settingsWritesDuring([&] { QTest::keyClicks(field, "Ab "); }); });
        // The trailing space must survive: text is stored as typed, without trimming.
        EXPECT_EQ(options().*row.field, "Ab ");
        EXPECT_EQ(storedOptions().*row.field, "Ab ");
        // Three keystrokes need at least three writes, one for each; a single write at the end of
        // editing would fail here.
        EXPECT_GE(writes, 3);
        EXPECT_TRUE(dirty());
        EXPECT_EQ(refreshes, 0);
        // Empty is a value too.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Clearing a field stores the empty text and does not bring back a default such as "HOME".
        EXPECT_EQ(options().*row.field, "");
    }
}

TEST_F(SurfacesPaneTest, ScoresTakeWholeNumbersAsTypedAndKeepThePreviousOneForOtherText) {
    open();
    type("scoreboardHomeScore", "-3");
    EXPECT_EQ(options().scoreboardHomeScore, -3);
    // The score is held twice, in the options and in the show itself, and an edit must update
    // both.
    EXPECT_EQ(store().document().show().homeScore, -3);
    EXPECT_TRUE(dirty());
    type("scoreboardAwayScore", "12");
    EXPECT_EQ(options().scoreboardAwayScore, 12);
    EXPECT_EQ(store().document().show().awayScore, 12);
    // Letters, a fraction, an empty field and a number too large for 64 bits are all refused. Each
    // time the -3 entered above stays stored, returns to the field, and the show is not marked.
    for (const char* junk : {"abc", "1.5", "", "99999999999999999999999"}) {
        SCOPED_TRACE(junk);
        clean();
        type("scoreboardHomeScore", junk);
        EXPECT_EQ(options().scoreboardHomeScore, -3);
        EXPECT_EQ(text("scoreboardHomeScore"), "-3");
        EXPECT_FALSE(dirty());
    }
}

TEST_F(SurfacesPaneTest, CountdownThresholdsSwitchOffAtZeroKeepTheirSecondsAndStayWithinAnHour) {
    open();
    // Zero acts as "off" rather than as a number of seconds: the flag goes off, the 60 stays
    // stored and shown, and the field is greyed. Switching the threshold on again therefore
    // resumes at 60.
    type("dsmYellowSec", "0");
    EXPECT_EQ(extras().wrapYellowOn, false);
    EXPECT_EQ(extras().wrapYellowSec, 60);
    EXPECT_EQ(text("dsmYellowSec"), "60");
    EXPECT_FALSE(checked("dsmYellowOn"));
    EXPECT_FALSE(control<QLineEdit>("dsmYellowSec")->isEnabled());
    click("dsmYellowOn");
    EXPECT_EQ(extras().wrapYellowOn, true);
    EXPECT_TRUE(control<QLineEdit>("dsmYellowSec")->isEnabled());
    EXPECT_EQ(text("dsmYellowSec"), "60");

    struct Entry {
        const char* typed;
        double stored;
        bool on;
    };
    // The rows build on each other. 5000 is cut to 3600, the seconds in an hour, and stays on; the
    // three entries after it count as "off" and must leave that 3600 in place.
    for (const Entry& e : {Entry{"5000", 3600, true}, Entry{"-10", 3600, false}, Entry{"abc", 3600, false},
                           Entry{"nan", 3600, false}}) {
        SCOPED_TRACE(e.typed);
        type("dsmRedSec", e.typed);
        EXPECT_EQ(extras().wrapRedSec, e.stored);
        // An unset flag counts as on, which is also how the pane shows a show without a record.
        EXPECT_EQ(extras().wrapRedOn.value_or(true), e.on);
        EXPECT_EQ(text("dsmRedSec"), "3600");
    }
    click("dsmRedOn");
    // Fractions of a second are kept, both in the document and in the persisted copy.
    type("dsmRedSec", "20.5");
    EXPECT_EQ(extras().wrapRedSec, 20.5);
    EXPECT_EQ(storedOptions().dsmExtras->wrapRedSec, 20.5);

    // A damaged show: the field shows what a write would store, and the next write mends it.
    editOptions([](ShowOptions& o) { o.dsmExtras->wrapRedSec = std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_EQ(text("dsmRedSec"), "0");
    // An unrelated switch is enough for the repair, because a press writes the extras as a whole:
    // the NaN shown as 0 is then stored as 0.
    click("dsmProgress");
    EXPECT_EQ(extras().wrapRedSec, 0);
}

TEST_F(SurfacesPaneTest, ChoosingALayoutAppliesItsRecipeAndClockSize) {
    open();
    auto* layout = control<QComboBox>("dsmLayout");
    QStringList labels;
    for (int i = 0; i < layout->count(); ++i)
        labels << layout->itemText(i);
    // The labels are not the stored names: "Timer" at index 4 is saved as "countdown" and "Now /
    // Next" at index 2 as "nextcue".
    EXPECT_EQ(labels, (QStringList{"Confidence", "Walk-up", "Now / Next", "Timeout", "Timer"}));

    clean();
    choose("dsmLayout", 4);
    EXPECT_EQ(options().dsmTemplate, "countdown");
    EXPECT_TRUE(dirty());
    EXPECT_EQ(clockScale()->current(), 2);
    // A recipe also switches elements off, so nothing of the previous layout remains beside the
    // clock.
    for (const char* off : {"dsmStandbyTitle", "dsmNextCue", "dsmNotes", "dsmCustomLine", "dsmShotClock",
                            "dsmTimeOfDay", "dsmProgress"})
        EXPECT_FALSE(checked(off)) << off;
    EXPECT_TRUE(checked("dsmGameClock"));

    // Applied on top of the bare timer layout, this shows that a recipe switches its elements back
    // on and resets the clock size from 2 to 0.
    choose("dsmLayout", 2);
    EXPECT_EQ(options().dsmTemplate, "nextcue");
    EXPECT_EQ(clockScale()->current(), 0);
    for (const char* on : {"dsmStandbyTitle", "dsmNextCue", "dsmNotes"})
        EXPECT_TRUE(checked(on)) << on;

    // The segments write the extras; a layout name the program does not know shows as the first.
    clockScale()->option(1)->click();
    EXPECT_EQ(extras().clockScale, DsmClockScale::large);
    editOptions([](ShowOptions& o) { o.dsmTemplate = "bogus"; });
    EXPECT_EQ(layout->currentIndex(), 0);
}

TEST_F(SurfacesPaneTest, TheOverlaySliderNeverStoresLessThanItsFloor) {
    open();
    auto* slider = control<QSlider>("dsmOverlay");
    EXPECT_EQ(slider->value(), 550);
    slider->setFocus();
    clean();
    // Home jumps to the slider's lowest position, which stores 0.15 and not 0, so the overlay
    // cannot become fully transparent from here.
    const int refreshes = refreshesDuring([&] { QTest::keyClick(slider, Qt::Key_Home); });
    EXPECT_DOUBLE_EQ(options().dsmOverlayOpacity, 0.15);
    EXPECT_TRUE(dirty());
    EXPECT_GT(refreshes, 0);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(options().dsmOverlayOpacity, 1.0);
    // A stored value off the scale shows at an end and is not written back.
    editOptions([](ShowOptions& o) { o.dsmOverlayOpacity = std::numeric_limits<double>::quiet_NaN(); });
    // NaN has no place on the scale, so the handle goes to the lower end.
    EXPECT_EQ(slider->value(), SurfacesPane::kOverlayMin);
    // Moving the handle to show a value must not count as an edit. NaN is unequal even to itself,
    // hence isnan() instead of a comparison.
    EXPECT_TRUE(std::isnan(options().dsmOverlayOpacity));
}

TEST_F(SurfacesPaneTest, TheIdleImageIsChosenAsAPathShownByItsNameAndCleared) {
    open();
    // The answer is queued before the click because the test prompter replies from this list.
    rig.prompter->openAnswers.push_back("/shows/stage/idle.png");
    click("dsmIdleImage");
    ASSERT_EQ(rig.prompter->panelsShown.size(), 1u);
    const auto& exts = rig.prompter->panelsShown[0].extensions;
    // The file panel must accept PNG images and pick files, not folders.
    EXPECT_NE(std::find(exts.begin(), exts.end(), "png"), exts.end());
    EXPECT_FALSE(rig.prompter->panelsShown[0].foldersOnly);
    EXPECT_EQ(options().dsmIdleImagePath, "/shows/stage/idle.png");
    // The label shows only the file name; the option above keeps the full path.
    EXPECT_EQ(control<QLabel>("dsmIdleImageName")->text(), "idle.png");
    EXPECT_TRUE(control<QPushButton>("dsmIdleImageClear")->isVisibleTo(pane.get()));
    test::renderPane([&](QWidget* parent) {
        return new SurfacesPane(store().document(), store().clocks(), store().prompter(), outputs, parent);
    }, "surfaces_pane_idle_image");

    // Cancelling changes nothing.
    clean();
    // No answer is queued this time, which stands for a cancelled panel.
    click("dsmIdleImage");
    EXPECT_EQ(options().dsmIdleImagePath, "/shows/stage/idle.png");
    EXPECT_FALSE(dirty());

    click("dsmIdleImageClear");
    // An empty path means no idle image, and with it the Clear button disappears again.
    EXPECT_EQ(options().dsmIdleImagePath, "");
    EXPECT_TRUE(dirty());
    EXPECT_FALSE(control<QPushButton>("dsmIdleImageClear")->isVisibleTo(pane.get()));
}

TEST_F(SurfacesPaneTest, TheDisplayPickerListsTheScreensAndIdentifyFlashesTheStoredOne) {
    open();
    auto* display = control<QComboBox>("dsmDisplay");
    // One screen and the default index 1: only "Main", nothing chosen.
    EXPECT_EQ(display->count(), 1);
    EXPECT_EQ(display->itemText(0), "Main");
    EXPECT_EQ(display->currentIndex(), -1);
    click("dsmIdentify");
    // Stored indexes count from 0 and the message counts from 1. The stored 1 is beyond the single
    // screen, so Identify uses index 0 and reports display 1.
    EXPECT_EQ(status(), "Identify · display 1");
    ASSERT_EQ(outputs.identifyPanels().size(), 1u);
    EXPECT_EQ(outputs.identifyPanels()[0]->windowTitle(), "MAIN DISPLAY");
    // Identify limits the index only for its own use; the stored choice stays at 1.
    EXPECT_EQ(options().dsmScreenIndex, 1);

    screens->count = 3;
    // The pane is opened again after the screens change, and the stored index 1 now matches an
    // entry without having been edited.
    open();
    display = control<QComboBox>("dsmDisplay");
    EXPECT_EQ(display->count(), 3);
    EXPECT_EQ(display->itemText(1), "Display 2");
    EXPECT_EQ(display->itemText(2), "Display 3");
    EXPECT_EQ(display->currentIndex(), 1);
    clean();
    const int refreshes = refreshesDuring([&] { choose("dsmDisplay", 2); });
    EXPECT_EQ(options().dsmScreenIndex, 2);
    EXPECT_TRUE(dirty());
    // Choosing a display marks the show but does not ask the stage to redraw.
    EXPECT_EQ(refreshes, 0);
    click("dsmIdentify");
    EXPECT_EQ(status(), "Identify · display 3");

    // A stored index far out of range: no entry, and Identify takes the last screen.
    editOptions([](ShowOptions& o) { o.dsmScreenIndex = std::numeric_limits<std::int64_t>::max(); });
    EXPECT_EQ(display->currentIndex(), -1);
    click("dsmIdentify");
    EXPECT_EQ(status(), "Identify · display 3");
    // Nothing else runs the collected work, so the test finishes it here. A callback must not
    // schedule another one, since that would grow the vector during the loop.
    for (auto& run : delayed)
        run();
}

TEST_F(SurfacesPaneTest, PushButtonsFollowTheirWindowsAndATitleBarCloseShowsTheSameWindowAgain) {
    // One row per output window, so the DSM and the scoreboard go through the same steps with
    // their own labels and messages.
    struct Surface {
        const char* button;
        const char* push;
        const char* close;
        SurfacePushController::Surface which;
        bool ShowOptions::*enabled;
        const char* pushed;
        const char* closed;
    };
    const Surface surfaces[] = {
        {"dsmPush", "Push DSM", "Close DSM", SurfacePushController::Surface::dsm, &ShowOptions::dsmEnabled,
         "DSM pushed", "DSM closed"},
        {"scoreboardPush", "Push Scoreboard", "Close Scoreboard", SurfacePushController::Surface::scoreboard,
         &ShowOptions::scoreboardEnabled, "Scoreboard pushed", "Scoreboard closed"},
    };
    open();
    for (const Surface& s : surfaces) {
        SCOPED_TRACE(s.button);
        clean();
        click(s.button);
        EXPECT_EQ(text(s.button), s.close);
        EXPECT_EQ(status(), s.pushed);
        // Being pushed is recorded in the options, yet it does not count as an edit of the show.
        EXPECT_TRUE(options().*s.enabled);
        EXPECT_FALSE(dirty());
        QWidget* window = outputs.window(s.which);
        ASSERT_NE(window, nullptr);

        // Its own close button only hides it; the label follows, and a push shows the same window quietly.
        window->close();
        QApplication::processEvents();
        EXPECT_EQ(text(s.button), s.push);
        // A marker text: showing a hidden window again must not report a push, so the status stays
        // as it is.
        store().shell().setStatusMessage("before");
        click(s.button);
        // The same pointer proves that the window was only hidden by its close button and is
        // reused, not rebuilt.
        EXPECT_EQ(outputs.window(s.which), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(text(s.button), s.close);
        EXPECT_EQ(status(), "before");

        // Closing through the pane's button is the real close: it reports it and clears the
        // option, again without marking the show.
        click(s.button);
        EXPECT_EQ(text(s.button), s.push);
        EXPECT_EQ(status(), s.closed);
        EXPECT_FALSE(options().*s.enabled);
        EXPECT_FALSE(dirty());
    }

    // The stage desk opens once and comes forward on the second press; neither marks the show.
    clean();
    click("dsmEdit");
    QWidget* desk = outputs.window(SurfacePushController::Surface::dsmEditor);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(status(), "DSM editor");
    click("dsmEdit");
    // A second desk window would have another address, so an equal pointer shows that the first
    // one was raised.
    EXPECT_EQ(outputs.window(SurfacePushController::Surface::dsmEditor), desk);
    EXPECT_TRUE(desk->isVisible());
    EXPECT_FALSE(dirty());

    // "Always on top" applies at the next push, not to the open window.
    click("dsmPush");
    QWidget* dsm = outputs.window(SurfacePushController::Surface::dsm);
    ASSERT_NE(dsm, nullptr);
    EXPECT_TRUE(dsm->windowFlags() & Qt::WindowStaysOnTopHint);
    click("dsmAlwaysOnTop");
    // The option is already off here, but the open window keeps the flag it was pushed with.
    EXPECT_TRUE(dsm->windowFlags() & Qt::WindowStaysOnTopHint);
    // The first press closes the window and the second pushes it again, which is when the changed
    // option is read.
    click("dsmPush");
    click("dsmPush");
    // Looked up again, because the pointer taken before the close need not be valid after a new
    // push.
    dsm = outputs.window(SurfacePushController::Surface::dsm);
    ASSERT_NE(dsm, nullptr);
    EXPECT_FALSE(dsm->windowFlags() & Qt::WindowStaysOnTopHint);
    test::renderPane([&](QWidget* parent) {
        return new SurfacesPane(store().document(), store().clocks(), store().prompter(), outputs, parent);
    }, "surfaces_pane_pushed");
    // Closes the DSM, so that no pushed window is left over at the end of the test.
    click("dsmPush");
}

TEST_F(SurfacesPaneTest, OpenVideoTurnsTheHubToTheVideoPaneAndTheHubOffersThePaneOnlyWithTheStage) {
    // Without a stage among the services there is no entry at all for this pane, rather than one
    // that returns null.
    EXPECT_EQ(settingsPaneFactories({}).count(SettingsPane::surfaces), 0u);
    AppServices services;
    services.stage = &outputs;
    auto factories = settingsPaneFactories(services);
    ASSERT_EQ(factories.count(SettingsPane::surfaces), 1u);
    auto hub = std::make_unique<SettingsHub>(
        store().shell(), [&](SettingsPane pane, QWidget* into) -> QWidget* {
            const auto it = factories.find(pane);
            // A pane without a factory gets no widget; the hub has to accept null here.
            return it != factories.end() ? it->second(store(), into) : nullptr;
        });
    // The hub counts as shown, so layout and clicks work, but no window appears on the screen.
    hub->setAttribute(Qt::WA_DontShowOnScreen);
    hub->show();
    hub->selectPane(SettingsPane::surfaces);
    QApplication::processEvents();
    // A full copy, since the jump must not change a single option.
    const ShowOptions before = options();
    auto* button = hub->findChild<QPushButton*>("openVideoPane");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(hub->pane(), SettingsPane::video);
    EXPECT_EQ(options(), before);
    // The replaced pane is deleted later through a posted event, which processEvents() does not
    // deliver by itself at this level. Sending it explicitly lets the check below see the pane
    // gone; `button` dangles from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hub->findChild<QPushButton*>("openVideoPane"), nullptr);
}

} // namespace

namespace {

TEST_F(SurfacesPaneTest, TheSettingsSheetFindsTheStageWindowsAmongTheShellsParts) {
    // Builds a separate stage show and controller in place of the fixture's `outputs`, sharing
    // only the host state and the screens.
    auto stageShow = std::make_shared<StoreStageShow>();
    auto stage = std::make_shared<SurfacePushController>(stageShow, host, screens);
    stageShow->attach(&store());
    ShellParts parts;
    // The controller goes in before addSettingsParts(), which receives nothing but `parts`; this
    // list is the only way for the settings sheet to find the stage.
    parts.windows.push_back(stage);
    addSettingsParts(parts);
    ASSERT_TRUE(parts.sheets.count(ShellState::Sheet::showSetup));
    // Made without a parent, so the unique pointer is the sheet's only owner.
    std::unique_ptr<QWidget> sheet(parts.sheets[ShellState::Sheet::showSetup](store(), nullptr));
    auto* hub = qobject_cast<SettingsHub*>(sheet.get());
    ASSERT_NE(hub, nullptr);
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    hub->selectPane(SettingsPane::surfaces);
    QApplication::processEvents();
    auto* surfaces = sheet->findChild<SurfacesPane*>();
    ASSERT_NE(surfaces, nullptr);
    auto* push = surfaces->findChild<QPushButton*>("scoreboardPush");
    QTest::mouseClick(push, Qt::LeftButton, {}, push->rect().center());
    // The press must reach this very controller, which proves that the pane found it through the
    // shell's parts.
    EXPECT_TRUE(stage->scoreboardVisible());
    EXPECT_EQ(push->text(), "Close Scoreboard");
    // The order matters: the scoreboard window closes first, then the sheet goes while the
    // controller its pane uses still exists, and only then does the stage show let go of the
    // store.
    stage->closeScoreboard();
    sheet.reset();
    stageShow->attach(nullptr);
}

} // namespace
