// The scoreboard surface and the scoreboard desk over a real store: what the board shows for each set of
// show options, and the desk's flows (scores with their floor and ceiling, names, period and line typed
// into the board, the clock button, push and close), with PNGs of both with animations on and off.
#include <QLabel>
#include <QPainter>
#include <QLineEdit>

#include <limits>

#include "StageScoreboardFixture.h"
#include "shell/MotionTestSupport.h"
#include "shell/theme/QVButton.h"
#include "stage/scoreboard/ScoreboardDeskView.h"
#include "stage/scoreboard/ScoreboardSurfaceView.h"
#include "support/ShowOptionsEdit.h"

namespace qv {
namespace {

// Edits the options and clocks of a real store and checks that the board and the desk follow. The
// board gives out its laid-out texts with their rectangles for any size asked, so content, gaps
// and overlaps are read from those, and pictures serve for the drawing itself. ScoreboardTest
// keeps one board for the whole test. DeskTest adds a desk over the same store, so a click or a
// typed letter goes from the desk into the options and is read back from the board.
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
// The two ends of the range matter because a plain +1 or −1 there would overflow a signed integer.
constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

struct ScoreboardTest : test::StageScoreboardFixture {
    // The fake outputs get plain pointers into the base fixture's store, which is complete before
    // this body runs and is destroyed after this fixture's own members.
    ScoreboardTest() {
        board.resize(1024, 576);
        outputs->document = &document();
        outputs->shell = &store().shell();
    }
    /// The board's texts, top to bottom.
    QStringList boardTexts() {
        QStringList out;
        // texts() gives the layout without painting, so the board need not be shown to be read.
        for (const auto& t : board.texts(board.size()))
            out << t.text;
        return out;
    }
    /// A text of the teams row (0 home name, 1 home score, 3 away name, 4 away score).
    QString teamText(int i) {
        // The dash between the teams is the anchor, because the lines above it come and go. With
        // the period, both clocks, HOME and 0 before it the dash is at 5, so i = 1 reads index 4,
        // the home score, and i = 4 reads index 7, the away score.
        const QStringList texts = boardTexts();
        // indexOf compares whole texts, so a dash inside the custom line, as in "Timeout — Hawks",
        // is not taken for this one.
        const auto dash = texts.indexOf(QStringLiteral("—"));
        // Also covers a board without the teams row, where indexOf gives −1. value() likewise
        // gives an empty text for an index past the end.
        return dash < 2 ? QString() : texts.value(dash - 2 + i);
    }
    std::shared_ptr<test::FakeStageOutputs> outputs = std::make_shared<test::FakeStageOutputs>();
    ScoreboardSurfaceView board{store().clocks(), store().document()};
};

TEST_F(ScoreboardTest, TheBoardShowsEachLineOnlyWhenTheOptionsAskForIt) {
    struct Case {
        const char* name;
        std::function<void(ShowOptions&)> edit;
        QStringList texts;
    };
    // Each list is the whole board from top to bottom, so a line that should be gone fails the
    // comparison just as a missing one does.
    const std::vector<Case> cases{
        {"everything",
         [](ShowOptions& o) { o.scoreboardCustomText = "Half time"; },
         {"PERIOD  1", "10:00", "24", "HOME", "0", "—", "AWAY", "0", "Half time"}},
        {"all flags off and no line",
         [](ShowOptions& o) {
             // The custom line is empty by default, so with these four flags off nothing is left
             // to show.
             o.scoreboardShowPeriod = o.scoreboardShowGameClock = o.scoreboardShowShotClock = false;
             o.scoreboardShowHomeAway = false;
         },
         {}},
        {"clocks asked for but not in the show",
         [](ShowOptions& o) { o.gameClockEnabled = o.shotClockEnabled = false; },
         {"PERIOD  1", "HOME", "0", "—", "AWAY", "0"}},
        {"an empty period label and mixed-case names",
         [](ShowOptions& o) {
             // An empty label empties the value and not the line: PERIOD and its two spaces stay.
             o.scoreboardPeriodLabel.clear();
             o.scoreboardHomeName = "Tigers";
             // Capitals can be longer than the name typed: ß becomes SS, so the six letters of
             // Straße turn into the seven of STRASSE.
             o.scoreboardAwayName = "Straße";
             o.scoreboardShowGameClock = o.scoreboardShowShotClock = false;
         },
         {"PERIOD  ", "TIGERS", "0", "—", "STRASSE", "0"}},
        {"the tenths style",
         [](ShowOptions& o) { o.gameClockStyle = GameClockDisplayStyle::tenths; },
         {"PERIOD  1", "10:00.0", "24", "HOME", "0", "—", "AWAY", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Defaults first, so that nothing carries over from the case before. The case's own edit
        // has to come last, since enableClocks() after it would undo the case that takes the
        // clocks out of the show.
        editOptions([](ShowOptions& o) { o = ShowOptions{}; });
        enableClocks();
        editOptions(c.edit);
        EXPECT_EQ(boardTexts(), c.texts);
    }
}

TEST_F(ScoreboardTest, LinesCloseUpAndStayCentredWhenOneIsMissing) {
    enableClocks();
    // The flag that asks for the game clock's line stays on. It is the clock that leaves the show,
    // and its line and one gap have to go with it.
    editOptions([](ShowOptions& o) { o.gameClockEnabled = false; });
    const auto texts = board.texts(board.size());
    ASSERT_EQ(texts.size(), 7u); // period, shot clock, the teams row
    EXPECT_NEAR(texts[1].rect.top() - texts[0].rect.bottom(), 24, 0.01) << "period to shot clock";
    EXPECT_NEAR(texts[2].rect.top() - texts[1].rect.bottom(), 24, 0.01) << "shot clock to the teams";
    // texts[2] is the home name and texts[3] the home score, so the stack is measured from the top
    // of the period to the bottom of the score.
    const double top = texts.front().rect.top(), bottom = texts[3].rect.bottom();
    EXPECT_NEAR(top, board.height() - bottom, 1.0) << "the stack is centred";
}

TEST_F(ScoreboardTest, ARunningClockAtTenthsAndLongTextsStayOnTheBoard) {
    // The three extra seconds are ticked off below, which leaves a running clock at 65.4 s, or
    // 01:05.4.
    enableClocks(65.4 + 3);
    editOptions([](ShowOptions& o) {
        o.gameClockStyle = GameClockDisplayStyle::tenths;
        // A long name, a score of nineteen digits and three hundred wide letters test the name,
        // the score and the custom line for width together.
        o.scoreboardHomeName = "The Metropolitan Hometown Thunderbolts Of The Northern Valley";
        o.scoreboardHomeScore = kLargest;
        o.scoreboardCustomText = std::string(300, 'W');
    });
    clocks().startGameClock();
    tick(3.0);
    const auto texts = board.texts(board.size());
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "01:05.4");
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text.toStdString());
        // A margin of 36 stays free on each side, so the texts have 952 of the board's 1024. The
        // 0.01 allows for floating-point rounding.
        EXPECT_GE(t.rect.left(), 36 - 0.01);
        EXPECT_LE(t.rect.right(), board.width() - 36 + 0.01);
    }
    board.show();
    test::savePng(board, "scoreboard_long_texts");
}

// The point sizes are the design board's: at any size the window allows the whole board scales with the
// surface (clock, scores, names, labels and the line together), nothing lies on anything else, and the
// clock on a house screen is the design's clock grown with it.
TEST_F(ScoreboardTest, TheBoardScalesWithItsSurfaceAndNothingOverlaps) {
    enableClocks();
    editOptions([](ShowOptions& o) { o.scoreboardCustomText = "Half time · next game Saturday 19:30"; });
    const QSizeF design = ScoreboardSurfaceView::kDesignSize;
    // Index 1 is the game clock as long as the period line is shown above it.
    const auto clockHeight = [&](QSizeF size) { return board.texts(size)[1].rect.height(); };
    const double designClock = clockHeight(design);
    struct Shown {
        QSize size;
        const char* name;
    };
    // The tall size is the opposite shape to the wide ones: its texts must stay within 720 across,
    // however much height is free.
    for (const Shown& shown : {Shown{board.minimumSizeHint(), "minimum"}, Shown{design.toSize(), "design"},
                               Shown{{1920, 1080}, "house"}, Shown{{1280, 800}, "laptop"},
                               Shown{{1200, 700}, "desk"}, Shown{{720, 1200}, "tall"}}) {
        SCOPED_TRACE(shown.name);
        const auto texts = board.texts(QSizeF(shown.size));
        // The period, two clocks, five texts in the teams row and the custom line make nine. Fewer
        // would mean that a text was dropped to make the rest fit.
        ASSERT_EQ(texts.size(), 9u);
        const double scale = ScoreboardSurfaceView::scaleFor(QSizeF(shown.size));
        // The tolerance is 2% of the design clock's height, the same amount at each size.
        EXPECT_NEAR(clockHeight(QSizeF(shown.size)), designClock * scale, designClock * 0.02) << "grows with the board";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(shown.size)).contains(texts[i].rect)) << texts[i].text.toStdString();
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
                    << texts[i].text.toStdString() << " lies on " << texts[j].text.toStdString();
        }
        // The checks above ask for a layout by size alone; the board itself is resized for the
        // picture.
        board.resize(shown.size);
        board.show();
        test::savePng(board, QStringLiteral("scoreboard_scaled_%1_%2x%3")
                                 .arg(shown.name)
                                 .arg(shown.size.width())
                                 .arg(shown.size.height()));
    }
    EXPECT_GT(clockHeight({1920, 1080}), 1.8 * designClock) << "a house screen's clock";
}

struct DeskTest : ScoreboardTest {
    // A second call in one test replaces the desk, and references into the old one end with it.
    // Null makes a desk without stage windows. The desk gets a plain pointer, so the outputs stay
    // owned by the fixture.
    ScoreboardDeskView& openDesk(StageOutputs* to) {
        desk = std::make_unique<ScoreboardDeskView>(clocks(), document(), to);
        desk->show();
        settle();
        return *desk;
    }
    // As a member of the derived fixture it is destroyed before the board, the outputs and the
    // store, which the desk was built on.
    std::unique_ptr<ScoreboardDeskView> desk;
};

TEST_F(DeskTest, ScoresStepByOneNeitherBelowZeroNorPastTheLargest) {
    struct Case {
        std::int64_t from;
        bool plus;
        std::int64_t to;
    };
    // −5 plus one is −4, which the floor lifts to 0. The smallest value also goes to 0, although
    // taking one from it would overflow. The largest stays put on plus and steps down as usual on
    // minus.
    const Case cases[] = {{0, false, 0},
                          {0, true, 1},
                          {7, false, 6},
                          {kLargest - 1, true, kLargest},
                          {kLargest, true, kLargest},
                          {kLargest, false, kLargest - 1},
                          {-5, true, 0},
                          {kSmallest, false, 0}};
    openDesk(outputs.get());
    board.show();
    for (bool home : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (home ? "home " : "away ") << c.from << (c.plus ? " +1" : " -1"));
            editOptions([&](ShowOptions& o) { (home ? o.scoreboardHomeScore : o.scoreboardAwayScore) = c.from; });
            // Clears the mark left by the edit above, so that the dirty state checked below comes
            // from the click.
            clean();
            const auto& team = home ? desk->home() : desk->away();
            click(c.plus ? team.plus : team.minus);
            EXPECT_EQ(home ? options().scoreboardHomeScore : options().scoreboardAwayScore, c.to);
            // The score is held both in the options and in the show, and a step has to write the
            // two alike.
            EXPECT_EQ(home ? document().show().homeScore : document().show().awayScore, c.to) << "the show's copy";
            EXPECT_EQ(team.score->text(), QString::number(c.to));
            EXPECT_EQ(teamText(home ? 1 : 4), QString::number(c.to)) << "the board at once";
            // Expected even where the score stays as it was, as with 0 minus one: the press alone
            // marks the document.
            EXPECT_TRUE(document().isDirty());
        }
    }
    // The store's own step saturates for every caller, in either direction.
    editOptions([](ShowOptions& o) { o.scoreboardHomeScore = kLargest - 3; });
    // kLargest − 3 plus kLargest lies far past the end of the range, so the score has to stop at
    // the end and not wrap round.
    clocks().bumpScore(Clocks::ScoreboardTeam::home, kLargest);
    EXPECT_EQ(options().scoreboardHomeScore, kLargest);
    // The largest plus the smallest value is −1, which fits the type, so here it is the floor that
    // gives 0.
    clocks().bumpScore(Clocks::ScoreboardTeam::home, kSmallest);
    EXPECT_EQ(options().scoreboardHomeScore, 0);
    EXPECT_EQ(readStoredShowOptions(*rig.settings)->scoreboardHomeScore, 0) << "persisted";
}

TEST_F(DeskTest, TypedNamesPeriodAndLineReachTheBoardWithEachKeystroke) {
    enableClocks();
    openDesk(outputs.get());
    clean();
    // With the whole name selected, the first letter typed replaces it and the others follow at
    // the cursor.
    desk->home().name->selectAll();
    QTest::keyClicks(desk->home().name, "Tig");
    EXPECT_EQ(options().scoreboardHomeName, "Tig");
    // The options keep the letters as typed; the capitals are made for the board.
    EXPECT_EQ(teamText(0), "TIG");
    EXPECT_TRUE(document().isDirty());
    QTest::keyClicks(desk->home().name, "ers");
    EXPECT_EQ(teamText(0), "TIGERS");
    EXPECT_EQ(readStoredShowOptions(*rig.settings)->scoreboardHomeName, "Tigers") << "kept for the next launch";
    // A clock tick redraws the desk; the field being typed in keeps its text and cursor.
    clocks().startGameClock();
    // Focus is set by hand because keyClicks() sends its events straight to the field without
    // moving the focus there.
    desk->home().name->setFocus();
    tick(1.0);
    EXPECT_EQ(desk->home().name->text(), "Tigers");

    desk->away().name->selectAll();
    // One key clears the whole selection. The empty name is stored as it is, with no default put
    // in its place.
    QTest::keyClick(desk->away().name, Qt::Key_Backspace);
    EXPECT_EQ(options().scoreboardAwayName, "") << "an empty name is kept";
    desk->periodField()->selectAll();
    QTest::keyClicks(desk->periodField(), "OT");
    EXPECT_EQ(options().scoreboardPeriodLabel, "OT");
    EXPECT_EQ(boardTexts()[0], "PERIOD  OT");

    QTest::keyClicks(desk->lineField(), "F");
    EXPECT_EQ(boardTexts().back(), "F") << "one character brings the line";
    QTest::keyClicks(desk->lineField(), "inal");
    EXPECT_EQ(boardTexts().back(), "Final");
    desk->lineField()->selectAll();
    QTest::keyClick(desk->lineField(), Qt::Key_Delete);
    EXPECT_FALSE(boardTexts().contains("Final")) << "cleared, the line is gone";
    EXPECT_EQ(options().scoreboardCustomText, "");

    // Changes from elsewhere show in the fields that are not being typed in.
    desk->home().name->clearFocus();
    test::editShowOptions(document(), [](ShowOptions& o) { o.scoreboardHomeName = "Lions"; });
    EXPECT_EQ(desk->home().name->text(), "Lions");
}

TEST_F(DeskTest, TheClockButtonSwitchesADisabledClockOnAndStartsItThenHolds) {
    editOptions([](ShowOptions& o) {
        o.gameClockEnabled = false;
        // 720 s differs from the 10:00 that the other tests start from, so the 12:00 below shows
        // that this length was used.
        o.gameClockDurationSec = 720;
    });
    openDesk(outputs.get());
    EXPECT_EQ(desk->clockText()->text(), "—");
    EXPECT_EQ(desk->clockButton()->text(), "Start clock");
    // The options edit at the top must not be what leaves the document dirty, so the mark is
    // cleared just before the click.
    clean();
    click(desk->clockButton());
    EXPECT_TRUE(options().gameClockEnabled);
    EXPECT_TRUE(clocks().gameClock().running());
    EXPECT_TRUE(document().isDirty()) << "switching the clock on is kept with the show";
    EXPECT_EQ(status(), "Game clock · run");
    EXPECT_EQ(desk->clockText()->text(), "12:00") << "the configured length";
    EXPECT_EQ(desk->clockButton()->text(), "Hold clock");
    tick(2.0);
    EXPECT_EQ(desk->clockText()->text(), "11:58");
    click(desk->clockButton());
    EXPECT_FALSE(clocks().gameClock().running());
    EXPECT_EQ(status(), "Game clock · hold");
    EXPECT_EQ(desk->clockButton()->text(), "Start clock");
    // Time goes on while the clock is held, and the text has to stay at 11:58.
    tick(2.0);
    EXPECT_EQ(desk->clockText()->text(), "11:58");
    click(desk->clockButton());
    EXPECT_TRUE(clocks().gameClock().running()) << "an enabled clock starts again from where it was held";
    // One second after the restart reads 11:57; a start from the full length would read 11:59.
    tick(1.0);
    EXPECT_EQ(desk->clockText()->text(), "11:57");
}

TEST_F(DeskTest, ThePushButtonOpensAndClosesTheScoreboardAndFollowsItsWindow) {
    openDesk(nullptr);
    EXPECT_FALSE(desk->pushButton()->isEnabled()) << "no stage windows: nothing to push";
    EXPECT_EQ(desk->pushButton()->text(), "Push display");

    openDesk(outputs.get());
    EXPECT_EQ(desk->pushButton()->text(), "Push display");
    // The button is a toggle whose label names the next action. The second round shows that the
    // display can be pushed again after it was closed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(desk->pushButton());
        // Comparing the count, and not just a flag, also catches a click that opens the display
        // twice.
        EXPECT_EQ(outputs->opens, round + 1);
        EXPECT_EQ(status(), "Scoreboard pushed");
        EXPECT_EQ(desk->pushButton()->text(), "Close display");
        click(desk->pushButton());
        EXPECT_EQ(outputs->closes, round + 1);
        EXPECT_EQ(status(), "Scoreboard closed");
        EXPECT_EQ(desk->pushButton()->text(), "Push display");
    }
    // Closed by its own window button: the label turns back at the next redraw.
    click(desk->pushButton());
    // The desk is not told of this change, so its label is out of date until refreshSurfaces()
    // makes it look again.
    outputs->scoreboardShown = false;
    clocks().refreshSurfaces();
    EXPECT_EQ(desk->pushButton()->text(), "Push display");
}

TEST_F(DeskTest, RendersTheDeskAndTheBoardWithAnimationsOnAndOff) {
    enableClocks();
    editOptions([](ShowOptions& o) {
        o.scoreboardHomeName = "Tigers";
        o.scoreboardAwayName = "Harbour Hawks";
        o.scoreboardPeriodLabel = "2";
        o.scoreboardCustomText = "Timeout — Hawks";
    });
    openDesk(outputs.get());
    board.show();
    for (bool animations : {true, false}) {
        SCOPED_TRACE(animations);
        std::unique_ptr<test::MotionOn> motion = animations ? std::make_unique<test::MotionOn>() : nullptr;
        // Every control pressed more than once, as an operator does.
        for (int i = 0; i < 3; ++i)
            click(desk->home().plus);
        // Two up and one down make one point a pass. With the three home clicks above, two passes
        // end at 6 and 2.
        click(desk->away().plus);
        click(desk->away().plus);
        click(desk->away().minus);
        // Starts the clock, and the click at the end of the pass holds it again, so the second
        // pass starts it too.
        click(desk->clockButton());
        tick(4.2);
        if (motion) test::runToEnd(*desk);
        const QString suffix = animations ? "_animations_on" : "_animations_off";
        const QImage deskImage = test::savePng(*desk, "scoreboard_desk" + suffix);
        // The picture is in device pixels: at a ratio of 2 the desk's 624 by 416 becomes 1248 by
        // 832.
        EXPECT_EQ(deskImage.size(), QSize(624, 416) * deskImage.devicePixelRatio());
        const QImage boardImage = test::savePng(board, "scoreboard" + suffix);
        int white = 0;
        // Looks at every second pixel both ways, a quarter of them, so 100 hits stand for roughly
        // 400 white pixels.
        for (int y = 0; y < boardImage.height(); y += 2)
            for (int x = 0; x < boardImage.width(); x += 2)
                if (QColor(boardImage.pixel(x, y)).lightness() > 240) ++white;
        EXPECT_GT(white, 100) << "the scores are drawn in white";
        click(desk->clockButton());
    }
    EXPECT_EQ(options().scoreboardHomeScore, 6);
    EXPECT_EQ(options().scoreboardAwayScore, 2);
}


// A board repainted tick after tick puts back what it drew the tick before, and its frames are those of a
// board drawing everything afresh, to the last bit: while both clocks run, after a score, a name and the
// period change, at another size and at another device pixel ratio, over either kind of image.
TEST_F(ScoreboardTest, KeptMarksDrawTheFramesOfABoardDrawnAfresh) {
    enableClocks();
    editOptions([](ShowOptions& o) { o.scoreboardCustomText = "Half time"; });
    clocks().startGameClock();
    clocks().startShotClock();
    // The image has the widget's size times the ratio, and the ratio is set on it as well, so the
    // widget still paints in its own units and covers the whole image.
    const auto frame = [](QWidget& w, QImage::Format format, double dpr) {
        QImage image(w.size() * dpr, format);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        w.render(&p);
        return image;
    };
    // Compares the long-lived board with one built anew for each frame, which has nothing kept to
    // put back.
    const auto same = [&](const char* what, QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied,
                          double dpr = 1) {
        board.resize(size);
        // A mark kept in one frame can be put back in the next at the earliest, hence several
        // frames in a row.
        for (int i = 0; i < 4; ++i) {
            // Moves the clocks once, ahead of both pictures, so that the two boards show the same
            // moment.
            tick(0.05);
            const QImage kept = frame(board, format, dpr);
            ScoreboardSurfaceView fresh(store().clocks(), store().document());
            fresh.resize(size);
            EXPECT_TRUE(kept == frame(fresh, format, dpr)) << what << ", frame " << i;
        }
    };
    same("running clocks", {1920, 1080});
    // Without this check a board that kept nothing and drew everything again would pass all the
    // comparisons.
    EXPECT_GT(board.keptMarks().reuses(), 0u) << "the unchanged texts are put back";
    // The board still has marks from the old score, name and period, and must not put them back in
    // place of the new texts.
    editOptions([](ShowOptions& o) {
        o.scoreboardHomeScore = 7;
        o.scoreboardAwayName = "VISITORS";
        o.scoreboardPeriodLabel = "2";
    });
    same("a score, a name and the period edited", {1920, 1080});
    same("another size", {1280, 720});
    // Keeps the size of the call before, so that apart from the running clocks just the image
    // format changes.
    same("an opaque image", {1280, 720}, QImage::Format_RGB32);
    // 960 by 540 at a ratio of 2 makes 1920 by 1080 pixels, as many as in the first call, but from
    // a board half as wide and high.
    same("device pixel ratio 2", {960, 540}, QImage::Format_ARGB32_Premultiplied, 2);
}

} // namespace
} // namespace qv
