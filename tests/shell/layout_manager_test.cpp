/*
 * Drives the layout manager sheet against a real store: layouts are put into the view preferences,
 * and the rows, buttons and geometry of the sheet are read back. The built-in rows stay in place
 * and show whether an override exists, while the operator's own rows are rebuilt from the store's
 * list. Edits also go the other way, from the sheet's name field and buttons into the store. Tests
 * that count rows set the whole list first, so that they do not depend on what the fixture starts
 * with.
 */
#include "shell/layouts/ViewLayoutManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ShellTestSupport.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

// The factory key decides where a layout shows up: without one it is the operator's own row, with
// a built-in's key such as "pads" it marks that built-in as customized, and with an unknown key it
// gets no row.
SavedViewLayout layout(std::string name, std::optional<std::string> factoryKey = std::nullopt) {
    SavedViewLayout l;
    l.name = std::move(name);
    l.factoryKey = std::move(factoryKey);
    return l;
}

struct LayoutManagerTest : test::ShellFixture {
    std::unique_ptr<ViewLayoutManager> sheet() {
        auto s = std::make_unique<ViewLayoutManager>(store().view(), store().shell());
        s->show();
        // Keyboard focus needs an active window; the test of a name being typed relies on the
        // field really having it.
        QApplication::setActiveWindow(s.get());
        return s;
    }
};

TEST_F(LayoutManagerTest, BuiltInRowsAndTheEmptyYoursSection) {
    store().view().setViewLayouts({});
    auto s = sheet();
    ASSERT_EQ(s->builtInRows().size(), 5u);
    std::vector<std::string> keys;
    for (const auto& r : s->builtInRows()) {
        keys.push_back(r.key);
        EXPECT_FALSE(r.customized->isVisible());
        EXPECT_FALSE(r.reset->isEnabled()) << "nothing to reset";
    }
    // The order matters as well as the set: other checks take row 0 as "pads" and row 1 as "cues".
    EXPECT_EQ(keys, (std::vector<std::string>{"pads", "cues", "playlist", "game", "full"}));
    EXPECT_TRUE(s->emptyNote()->isVisible());
    EXPECT_TRUE(s->userRows().empty());
    test::savePng(*s, "layout_manager_empty");
}

TEST_F(LayoutManagerTest, RowsFollowTheStoresListByIdAndATypedNameSurvivesARefresh) {
    auto s = sheet();
    // One layout of each kind: the operator's own, an override of a built-in, and one whose key
    // matches no built-in. Three go in, and one user row comes out.
    const SavedViewLayout mine = layout("Quiz night"), pads = layout("Pads", "pads"), odd = layout("Odd", "weird");
    store().view().setViewLayouts({mine, pads, odd});
    EXPECT_FALSE(s->emptyNote()->isVisible());
    ASSERT_EQ(s->userRows().size(), 1u) << "overrides and unknown keys are not the operator's layouts";
    EXPECT_EQ(s->userRows()[0]->name->text(), "Quiz night");
    EXPECT_TRUE(s->userRows()[0]->row->isVisible());
    EXPECT_TRUE(s->builtInRows()[0].customized->isVisible());
    EXPECT_EQ(s->builtInRows()[0].reset->isEnabled(), true);
    EXPECT_FALSE(s->builtInRows()[1].customized->isVisible());

    QLineEdit* field = s->userRows()[0]->name;
    field->setFocus();
    // The trailing spaces stand for a name half typed; a refresh that wrote the stored name back,
    // or trimmed the text, would lose them.
    field->setText("Quiz night  ");
    // A copy of `mine` with another name keeps its identity, so the refresh must find the existing
    // row instead of building a new one.
    SavedViewLayout renamed = mine;
    renamed.name = "Other";
    const SavedViewLayout second = layout("Second");
    store().view().setViewLayouts({renamed, second});
    ASSERT_EQ(s->userRows().size(), 2u);
    EXPECT_EQ(s->userRows()[0]->name, field) << "the row keeps its identity";
    EXPECT_EQ(field->text(), "Quiz night  ") << "typed spaces survive while the field has the focus";
    EXPECT_EQ(s->userRows()[1]->name->text(), "Second");
    test::savePng(*s, "layout_manager_rows");
    // With the first layout gone its row goes too, so `field` is not used after this.
    store().view().setViewLayouts({second});
    ASSERT_EQ(s->userRows().size(), 1u);
    EXPECT_EQ(s->userRows()[0]->name->text(), "Second");
}

TEST_F(LayoutManagerTest, TheStackIsCentredWithItsSpacingAndManyLayoutsScrollInsideTheFixedSheet) {
    auto s = sheet();
    // Positions are mapped into the sheet's coordinates, since the widgets may sit in different
    // parents.
    const auto top = [&](QWidget* w) { return w->mapTo(s.get(), QPoint(0, 0)).y(); };
    const auto bottom = [&](QWidget* w) { return top(w) + w->height(); };
    for (std::size_t count : {std::size_t(0), std::size_t(2), std::size_t(30)}) {
        std::vector<SavedViewLayout> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(layout("Layout " + std::to_string(i + 1)));
        store().view().setViewLayouts(list);
        // Geometry is read below, so the pending layout work has to run first.
        settle();
        EXPECT_EQ(s->size(), QSize(560, 520)) << count;
        // Free space above and below the stack, inside a 16 pixel margin. If the Done button
        // starts at 116, `above` is 100, and the save button must end between 396 and 412 for
        // `below` to be within 8 of it.
        const int above = top(s->doneButton()) - 16;
        const int below = 520 - 16 - bottom(s->saveCurrentViewButton());
        EXPECT_GE(below, 0) << count << " layouts: the footer stays inside the sheet";
        EXPECT_NEAR(above, below, 8) << count << " layouts: the stack is centred";
        if (count == 2) {
            // Rows follow the section label and the footer follows the rows at the stack's spacing.
            const auto rows = s->userRows();
            EXPECT_EQ(top(s->newNameField()) - bottom(rows.back()->row), 14);
            test::savePng(*s, "layout_manager_two_rows");
        }
        if (count == 30) {
            auto* scroll = s->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "many layouts scroll in their section";
            test::savePng(*s, "layout_manager_many");
        }
    }
}

TEST_F(LayoutManagerTest, SaveCurrentViewWaitsForANameThatIsNotBlank) {
    auto s = sheet();
    QTest::keyClicks(s->newNameField(), "   ");
    EXPECT_FALSE(s->saveCurrentViewButton()->isEnabled());
    // The field now holds blanks on both sides of the name; the row further down reads "Late
    // show", so saving trims both ends.
    QTest::keyClicks(s->newNameField(), "Late show ");
    EXPECT_EQ(s->saveCurrentViewButton()->isEnabled(), true);
    // Emptying the list makes the row count below exact, and shows that a refresh leaves the name
    // typed for a new layout alone.
    store().view().setViewLayouts({});
    QTest::mouseClick(s->saveCurrentViewButton(), Qt::LeftButton);
    EXPECT_TRUE(s->newNameField()->text().isEmpty());
    ASSERT_EQ(s->userRows().size(), 1u);
    EXPECT_EQ(s->userRows()[0]->name->text(), "Late show");
    QTest::mouseClick(s->userRows()[0]->remove, Qt::LeftButton);
    EXPECT_TRUE(s->userRows().empty()) << "deleted at once, no question";
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
}

TEST_F(LayoutManagerTest, DoneClosesTheSheet) {
    auto s = sheet();
    // The fixture shows the sheet directly, so its flag is set by hand to give the click something
    // to clear.
    store().shell().setShown(ShellState::Sheet::showLayoutManager, true);
    QTest::mouseClick(s->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showLayoutManager));
    EXPECT_TRUE(s->doneButton()->isDefault());
}

} // namespace
} // namespace qv
