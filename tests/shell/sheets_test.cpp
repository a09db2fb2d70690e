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
