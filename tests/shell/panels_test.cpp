/*
 * Checks the play log sheet, the undo history panel and the two time formatters. The sheets and
 * models are built on the fixture's store; tests then change the show through it and expect the
 * open views to follow without being told. The log tests also watch the model's signals, because a
 * new entry has to arrive as an inserted row and not as a reset. Clicks on the real buttons and
 * rows go the other way, and their effect is read from the show, the undo state and the sheet
 * flags.
 */
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "ShellTestSupport.h"
#include "shell/panels/PlayLogModel.h"
#include "shell/panels/PlayLogSheet.h"
#include "shell/panels/UndoHistoryModel.h"
#include "shell/panels/UndoHistoryPanel.h"
#include "shell/theme/TimeText.h"
#include "store/document/ShowDocument.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {
namespace {

// The helpers write to the store only, so whatever a view shows afterwards reached it through the
// store's own notifications.
struct PanelsTest : test::ShellFixture {
    PlayLogEntry entry(std::string title, double duration, std::string page = "Main", std::string letter = "A") {
        PlayLogEntry e;
        e.timestamp = Date::now();
        e.title = std::move(title);
        e.duration = duration;
        e.pageName = std::move(page);
        e.groupLetter = std::move(letter);
        return e;
    }
    // Puts the entry at the front, so index 0 is the newest, and caps the log at 500: a 501st
    // entry pushes the oldest off the end within the same edit.
    void logFire(PlayLogEntry e) {
        store().document().editShow([&](ShowSet& s) {
            s.log.insert(s.log.begin(), std::move(e));
            if (s.log.size() > 500) s.log.resize(500);
        });
    }
    /// An edit as the store's operations make one.
    void edit(const std::string& label, const std::string& name) {
        // The step has to be registered before the name changes, so that undoing it returns to the
        // earlier name.
        store().document().registerUndo(label);
        store().document().editShow([&](ShowSet& s) { s.name = name; });
        store().document().markShowChanged();
    }
};

TEST(TimeText, CueTimesAndMarks) {
    // Seconds are rounded to whole ones with halves going up, so 65.5 gives 01:06 and 59.4 gives
    // 00:59. Hours appear only when needed: 3725 is 3600 + 2 * 60 + 5, hence 1:02:05. Negative and
    // non-finite values fall back to 00:00.
    const std::pair<double, const char*> times[] = {{3725, "1:02:05"},   {65.5, "01:06"}, {61, "01:01"},
                                                    {59.4, "00:59"},     {-1, "00:00"},   {NAN, "00:00"},
                                                    {INFINITY, "00:00"}, {0.5, "00:01"}};
    for (auto [s, text] : times)
        EXPECT_EQ(formatTime(s), text) << s;
    // Two decimals are kept, and minutes appear only from 60 seconds on: 75.5 is one minute and
    // 15.5 seconds, hence 1:15.50.
    const std::pair<double, const char*> marks[] = {{12.345, "12.35"}, {75.5, "1:15.50"}, {NAN, "0.00"}, {0, "0.00"}};
    for (auto [s, text] : marks)
        EXPECT_EQ(formatTimeMS(s), text) << s;
}

TEST_F(PanelsTest, ThePlayLogListsNewestFirstAndNewFiresArriveAsInsertedRows) {
    store().document().editShow([](ShowSet& s) { s.log.clear(); });
    PlayLogSheet sheet(store().document(), store().shell());
    sheet.resize(640, 420);
    sheet.show();
    EXPECT_EQ(sheet.model()->rowCount(), 0);

    logFire(entry("Walk-on - Home team", 3725, "Intro/Out]", "B"));
    logFire(entry("Goal horn", 65.5));
    // The spies start after the first two entries, so they count the third one alone.
    QSignalSpy inserted(sheet.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(sheet.model(), &QAbstractItemModel::modelReset);
    logFire(entry("Crowd", NAN));
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries the parent, the first row and the last row; argument 1 is the first
    // row.
    EXPECT_EQ(inserted[0][1].toInt(), 0) << "a new fire is the first row";
    EXPECT_EQ(reset.count(), 0);

    const auto row = [&](int r, int role) { return sheet.model()->index(r).data(role).toString(); };
    EXPECT_EQ(row(0, PlayLogModel::TitleRole), "Crowd");
    EXPECT_EQ(row(0, PlayLogModel::DurationRole), "00:00");
    EXPECT_EQ(row(1, PlayLogModel::DurationRole), "01:06");
    EXPECT_EQ(row(2, PlayLogModel::DurationRole), "1:02:05");
    // The page name ends in a bracket of its own, so two stand at the end: the name's and the
    // closing one.
    EXPECT_EQ(row(2, PlayLogModel::PlaceRole), "[B/Intro/Out]]") << "shown unescaped";
    EXPECT_FALSE(row(0, PlayLogModel::TimeRole).isEmpty());
    test::savePng(sheet, "play_log_sheet");
}

TEST_F(PanelsTest, ThePlayLogKeepsTheNewest500AsARemovalAtTheEnd) {
    store().document().editShow([&](ShowSet& s) {
        s.log.clear();
        for (int i = 0; i < 500; ++i)
            s.log.push_back(entry("Pad " + std::to_string(i), 1));
    });
    // Made after the log was filled, so it starts with 500 rows and the next entry is the first to
    // overflow the cap.
    PlayLogModel model(store().document());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    logFire(entry("Newest", 2));
    EXPECT_EQ(model.rowCount(), 500);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.index(0).data().toString(), "Newest");
    // The log held Pad 0 to Pad 499. The new entry moved each down by one and pushed out Pad 499,
    // which leaves Pad 498 in the last row.
    EXPECT_EQ(model.index(499).data().toString(), "Pad 498");
}

TEST_F(PanelsTest, ClearingThePlayLogIsAnUndoableChangeOfTheShow) {
    logFire(entry("Goal horn", 4));
    // Cleared after the entry was logged, so a dirty project later on can only come from the clear
    // button.
    store().document().setIsDirty(false);
    PlayLogSheet sheet(store().document(), store().shell());
    QTest::mouseClick(sheet.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(store().document().show().log.empty());
    EXPECT_EQ(sheet.model()->rowCount(), 0);
    EXPECT_TRUE(store().document().isDirty()) << "the project must not keep the old log without asking to save";
    ASSERT_TRUE(store().document().canUndo());
    store().document().undo();
    EXPECT_EQ(store().document().show().log.size(), 1u);

    // Set by hand because the sheet was built directly; otherwise the flag would already be off
    // and the Done button would prove nothing.
    store().shell().setShown(ShellState::Sheet::showLog, true);
    QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showLog));
}

TEST_F(PanelsTest, TheHistoryPanelShowsTheEmptyStateThenRowsAndJumps) {
    store().document().clearUndoHistory();
    store().shell().setShown(ShellState::Sheet::showUndoHistory, true);
    store().document().refreshUndoPublished();
    UndoHistoryPanel panel(store().document(), store().shell());
    panel.show();
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(panel.subtitleLabel()->text(), "0 steps · up to 50 · click a row to jump");
    EXPECT_FALSE(panel.undoButton()->isEnabled());
    EXPECT_FALSE(panel.redoButton()->isEnabled());
    EXPECT_FALSE(panel.clearButton()->isEnabled());
    test::savePng(panel, "undo_history_empty");

    edit("Rename A", "A");
    EXPECT_EQ(panel.subtitleLabel()->text(), "1 step · up to 50 · click a row to jump");
    edit("Rename B", "B");
    edit("Rename C", "C");
    EXPECT_FALSE(panel.showsEmptyState());
    // Three edits plus the "Current state" row, which comes last while there is nothing to redo.
    ASSERT_EQ(panel.model()->rowCount(), 4);
    // rfind with position 0 matches only at the start, so this is a prefix check and the rest of
    // the row's text is left open.
    EXPECT_EQ(panel.model()->index(3).data().toString().toStdString().rfind("Current state", 0), 0u);

    // A click on the oldest edit undoes the two after it; it stays applied.
    const QRect first = panel.list()->visualRect(panel.model()->index(0));
    // The list receives mouse events on its viewport, and visualRect() is given in the viewport's
    // coordinates, so the row's centre can be used as it is.
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(store().document().show().name, "A");
    EXPECT_TRUE(panel.redoButton()->isEnabled());
    // Still four rows: undone edits are not dropped but move below the current state as future
    // ones, Rename B ahead of Rename C.
    ASSERT_EQ(panel.model()->rowCount(), 4);
    EXPECT_EQ(UndoHistoryItem::Kind(panel.model()->index(2).data(UndoHistoryModel::KindRole).toInt()),
              UndoHistoryItem::Kind::future);
    EXPECT_EQ(panel.model()->index(2).data().toString(), "Rename B") << "the next redo first";
    test::savePng(panel, "undo_history_rows");

    // Clearing drops the steps on both sides, including the two that could still be redone,
    // without applying any of them.
    QTest::mouseClick(panel.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(store().shell().statusMessage(), "History cleared");
    EXPECT_EQ(store().document().show().name, "A") << "the show stays as it is";

    QTest::mouseClick(panel.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showUndoHistory));
}

} // namespace
} // namespace qv
