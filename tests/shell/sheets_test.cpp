#include "shell/sheets/ShellSheets.h"

#include <QDialog>
#include <QTest>

#include "ShellTestSupport.h"
#include "shell/PlaceholderPanel.h"
#include "shell/ShellRoot.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"

namespace qv {
namespace {

using Sheet = ShellState::Sheet;

struct SheetsTest : test::ShellFixture {};

TEST_F(SheetsTest, EverySheetOpensFromItsFlagAndClosesBack) {
    ShellRoot root(store());
    root.show();
    for (const auto& entry : ShellSheets::entries()) {
        SCOPED_TRACE(entry.title);
        store().shell().setShown(entry.sheet, true);
        QDialog* d = root.sheet(entry.sheet);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowModality(), Qt::NonModal) << "no sheet blocks the board";
        EXPECT_EQ(d->windowTitle(), entry.title);
        if (root.sheets()->isPlaceholder(entry.sheet)) {
            auto* panel = d->findChild<PlaceholderPanel*>();
            ASSERT_NE(panel, nullptr) << "a sheet not built yet says what it will be";
            EXPECT_FALSE(panel->description().isEmpty());
        }
        // Closed by the store's flag.
        store().shell().setShown(entry.sheet, false);
        EXPECT_EQ(root.sheet(entry.sheet), nullptr);

        // Closed by the operator (Escape): the flag follows.
        store().shell().setShown(entry.sheet, true);
        d = root.sheet(entry.sheet);
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(store().shell().isShown(entry.sheet));
        EXPECT_EQ(root.sheet(entry.sheet), nullptr);
    }
}

// Every sheet over the board opens clear of the dock, whose Stop stays in sight and takes the click, at
// the smallest screen the program is made for and at a usual one; a sheet taller than the room left there
// is lowered to it; a window beside the board (the settings hub, the recorder) as well.
TEST_F(SheetsTest, NoSheetOverTheBoardCoversTheDock) {
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        ShellRoot root(store());
        root.setMinimumSize(0, 0);
        root.resize(size);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        const QRect dock(root.transportDock()->mapToGlobal(QPoint(0, 0)), root.transportDock()->size());
        for (const auto& entry : ShellSheets::entries()) {
            SCOPED_TRACE(std::string(entry.title) + " at " + std::to_string(size.width()));
            store().shell().setShown(entry.sheet, true);
            QDialog* d = root.sheet(entry.sheet);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_FALSE(d->frameGeometry().intersects(dock))
                << "the sheet lies at " << d->frameGeometry().y() << "+" << d->frameGeometry().height()
                << ", the dock at " << dock.y();
            EXPECT_GE(d->frameGeometry().top(), root.frameGeometry().top()) << "not above the main window";
            store().shell().setShown(entry.sheet, false);
        }
    }
}

TEST_F(SheetsTest, TheHistoryWaitsWhileTheAudioEditorIsOpen) {
    ShellRoot root(store());
    root.show();
    store().shell().setShown(Sheet::showMiniDaw, true);
    store().shell().setShown(Sheet::showUndoHistory, true);
    EXPECT_EQ(root.sheet(Sheet::showUndoHistory), nullptr) << "the editor shows the history itself";
    store().shell().setShown(Sheet::showMiniDaw, false);
    ASSERT_NE(root.sheet(Sheet::showUndoHistory), nullptr);
    // Opening the editor again takes the sheet away without clearing the flag.
    store().shell().setShown(Sheet::showMiniDaw, true);
    EXPECT_EQ(root.sheet(Sheet::showUndoHistory), nullptr);
    EXPECT_TRUE(store().shell().isShown(Sheet::showUndoHistory));
}

TEST_F(SheetsTest, BuiltSheetsUseTheirFactoryAndAPadEditorWithoutItsPadIsEmpty) {
    ShellParts parts;
    int built = 0;
    parts.sheets[Sheet::showAEM] = [&](AppStore&, QWidget* parent) {
        ++built;
        return new QWidget(parent);
    };
    parts.sheets[Sheet::showHelp] = [&](AppStore& s, QWidget* parent) {
        // The manual follows the article id itself, inside the open dialog.
        auto* w = new QWidget(parent);
        auto name = [w, &s] { w->setObjectName(QString::fromStdString(s.shell().helpArticleId().value_or("home"))); };
        name();
        QObject::connect(&s.shell(), &ShellState::helpArticleIdChanged, w, name);
        return w;
    };
    ShellRoot root(store(), parts);
    root.show();
    store().shell().setShown(Sheet::showAEM, true);
    EXPECT_EQ(built, 0) << "no pad to edit";
    EXPECT_FALSE(root.sheets()->isPlaceholder(Sheet::showAEM));
    store().shell().setShown(Sheet::showAEM, false);
    store().shell().setEditingButton(store().document().currentPage().buttons.front());
    store().shell().setShown(Sheet::showAEM, true);
    EXPECT_EQ(built, 1);

    store().shell().setHelpArticleId("home");
    store().shell().setShown(Sheet::showHelp, true);
    EXPECT_NE(root.sheet(Sheet::showHelp)->findChild<QWidget*>("home"), nullptr);
    QDialog* opened = root.sheet(Sheet::showHelp);
    store().shell().setHelpArticleId("board");
    ASSERT_NE(root.sheet(Sheet::showHelp), nullptr) << "stays open on the new article";
    EXPECT_EQ(root.sheet(Sheet::showHelp), opened) << "the same dialog, not a new window";
    EXPECT_NE(root.sheet(Sheet::showHelp)->findChild<QWidget*>("board"), nullptr);
    EXPECT_TRUE(store().shell().isShown(Sheet::showHelp));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// A window beside the board that folds goes beside the main window where the screen holds the whole of
// it; on a screen without that room it becomes the strip over the right end of the main window's top bar,
// clear of the board below it and of the dock.
TEST(BesideBoard, BesideWhereThereIsRoomElseTheStripOverTheTopBar) {
    const QSize whole(940, 740), strip(460, 44);
    // The top bar under a title bar of 30 and a menu bar of 22, 46 high.
    const auto topBar = [](QRect frame) { return QRect(frame.left(), frame.top() + 52, frame.width(), 46); };
    struct Case {
        const char* what;
        QRect room, frame;
        bool compact;
    };
    const Case cases[] = {
        {"a wide screen, room on the right", {0, 0, 2560, 1400}, {0, 0, 1280, 800}, false},
        {"a wide screen, room on the left", {0, 0, 2560, 1400}, {1280, 0, 1280, 800}, false},
        {"1920 × 1080 with the window at 1280 × 800", {0, 0, 1920, 1050}, {0, 0, 1280, 800}, true},
        {"a 1280 × 800 screen", {0, 0, 1280, 770}, {0, 0, 1280, 770}, true},
        {"a 1024 × 768 screen", {0, 0, 1024, 738}, {0, 0, 1024, 738}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto place = ShellSheets::placementBesideBoard(c.room, c.frame, topBar(c.frame), whole, strip);
        EXPECT_EQ(place.compact, c.compact);
        if (!c.compact) {
            EXPECT_EQ(place.frame.size(), whole);
            EXPECT_TRUE(c.room.contains(place.frame));
            EXPECT_FALSE(place.frame.intersects(c.frame)) << "nothing of the main window is covered";
            continue;
        }
        EXPECT_EQ(place.frame.height(), strip.height());
        EXPECT_GE(place.frame.width(), strip.width());
        EXPECT_TRUE(topBar(c.frame).contains(place.frame)) << "on the top bar, off the board and the dock";
        EXPECT_GE(place.frame.left(), c.frame.left() + c.frame.width() / 2) << "the bar's left half in sight";
    }
}

} // namespace
} // namespace qv
