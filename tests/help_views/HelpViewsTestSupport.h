#pragma once
// The help window on the offscreen platform over a store started on the dummy backend.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "help/HelpCatalog.h"
#include "help/views/HelpWikiView.h"
#include "shell/theme/ShellStyle.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/ViewImages.h"

namespace qv::test {

struct HelpFixture : ::testing::Test {
    struct GuiFirst {
        GuiFirst() {
            if (QApplication::instance()) return;
            ShellStyle::applyToApplication(guiApp());
        }
    } gui;
    StoreRig rig;
    std::unique_ptr<HelpWikiView> view;

    void SetUp() override { rig.start(); }
    void TearDown() override { view.reset(); }
    AppStore& store() { return *rig.store; }
    ShellState& shell() { return store().shell(); }

    /// A window opened as the openers do: the article id first, then shown at the sheet's size.
    HelpWikiView& open(std::optional<std::string> id) {
        shell().setHelpArticleId(std::move(id));
        view = std::make_unique<HelpWikiView>(shell());
        view->resize(1040, 700);
        view->show();
        settleEventsAndDeletions(3);
        return *view;
    }
    /// The selected row's article id, or empty.
    QString selectedRow() const {
        const auto picked = view->articleList()->selectedItems();
        return picked.isEmpty() ? QString() : picked.front()->data(Qt::UserRole + 1).toString();
    }
    QListWidgetItem* row(const QString& id) const {
        QListWidget* list = view->articleList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole + 1).toString() == id) return list->item(i);
        return nullptr;
    }
    void clickRow(const QString& id) {
        QListWidget* list = view->articleList();
        QListWidgetItem* item = row(id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        settleEventsAndDeletions(3);
    }
    /// The window on article `id` as every navigation leaves it: written to the store, the search empty,
    /// the list browsing with that row selected, the breadcrumb on it.
    void expectNavigatedTo(const QString& id) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(view->selectedId(), id);
        EXPECT_EQ(shell().helpArticleId(), std::optional<std::string>(id.toStdString()));
        EXPECT_TRUE(view->query().isEmpty());
        EXPECT_TRUE(view->searchField()->text().isEmpty());
        EXPECT_FALSE(view->searchMode());
        EXPECT_EQ(view->listEntries().front(), "# Start");
        EXPECT_EQ(selectedRow(), id);
        ASSERT_NE(HelpCatalog::article(id), nullptr);
        EXPECT_EQ(view->breadcrumbTitle()->text(), HelpCatalog::article(id)->title);
    }
    void type(const QString& text) {
        view->searchField()->setFocus();
        view->searchField()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(view->searchField(), Qt::Key_Backspace);
        else
            QTest::keyClicks(view->searchField(), text);
        settleEventsAndDeletions(3);
    }
};

} // namespace qv::test
