#include "shell/sheets/ShellSheets.h"

#include <QDialog>
#include <QTest>

#include "ShellTestSupport.h"
#include "shell/PlaceholderPanel.h"
#include "shell/ShellRoot.h"

namespace qv {
namespace {

using Sheet = AppStore::Sheet;

struct SheetsTest : test::ShellFixture {};

TEST_F(SheetsTest, EverySheetOpensFromItsFlagAndClosesBack) {
    ShellRoot root(store());
    root.show();
    for (const auto& entry : ShellSheets::entries()) {
        SCOPED_TRACE(entry.title);
        store().setShown(entry.sheet, true);
        QDialog* d = root.sheet(entry.sheet);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowModality(), Qt::WindowModal);
        EXPECT_EQ(d->windowTitle(), entry.title);
        if (root.sheets()->isPlaceholder(entry.sheet)) {
            auto* panel = d->findChild<PlaceholderPanel*>();
            ASSERT_NE(panel, nullptr) << "a sheet not built yet says what it will be";
            EXPECT_FALSE(panel->description().isEmpty());
        }
        // Closed by the store's flag.
        store().setShown(entry.sheet, false);
        EXPECT_EQ(root.sheet(entry.sheet), nullptr);

        // Closed by the operator (Escape): the flag follows.
        store().setShown(entry.sheet, true);
        d = root.sheet(entry.sheet);
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(store().isShown(entry.sheet));
        EXPECT_EQ(root.sheet(entry.sheet), nullptr);
    }
}

TEST_F(SheetsTest, TheHistoryWaitsWhileTheAudioEditorIsOpen) {
    ShellRoot root(store());
    root.show();
    store().setShown(Sheet::showMiniDaw, true);
    store().setShown(Sheet::showUndoHistory, true);
    EXPECT_EQ(root.sheet(Sheet::showUndoHistory), nullptr) << "the editor shows the history itself";
    store().setShown(Sheet::showMiniDaw, false);
    ASSERT_NE(root.sheet(Sheet::showUndoHistory), nullptr);
    // Opening the editor again takes the sheet away without clearing the flag.
    store().setShown(Sheet::showMiniDaw, true);
    EXPECT_EQ(root.sheet(Sheet::showUndoHistory), nullptr);
    EXPECT_TRUE(store().isShown(Sheet::showUndoHistory));
}

TEST_F(SheetsTest, BuiltSheetsUseTheirFactoryAndAPadEditorWithoutItsPadIsEmpty) {
    ShellParts parts;
    int built = 0;
    parts.sheets[Sheet::showAEM] = [&](AppStore&, QWidget* parent) {
        ++built;
        return new QWidget(parent);
    };
    parts.sheets[Sheet::showHelp] = [&](AppStore& s, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QString::fromStdString(s.helpArticleId().value_or("home")));
        return w;
    };
    ShellRoot root(store(), parts);
    root.show();
    store().setShown(Sheet::showAEM, true);
    EXPECT_EQ(built, 0) << "no pad to edit";
    EXPECT_FALSE(root.sheets()->isPlaceholder(Sheet::showAEM));
    store().setShown(Sheet::showAEM, false);
    store().setEditingButton(store().currentPage().buttons.front());
    store().setShown(Sheet::showAEM, true);
    EXPECT_EQ(built, 1);

    store().setHelpArticleId("home");
    store().setShown(Sheet::showHelp, true);
    EXPECT_NE(root.sheet(Sheet::showHelp)->findChild<QWidget*>("home"), nullptr);
    store().setHelpArticleId("board");
    ASSERT_NE(root.sheet(Sheet::showHelp), nullptr) << "stays open on the new article";
    EXPECT_NE(root.sheet(Sheet::showHelp)->findChild<QWidget*>("board"), nullptr);
    EXPECT_TRUE(store().isShown(Sheet::showHelp));
}

} // namespace
} // namespace qv
