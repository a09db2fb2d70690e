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
        EXPECT_EQ(d->windowModality(), entry.besideBoard ? Qt::NonModal : Qt::WindowModal);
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
