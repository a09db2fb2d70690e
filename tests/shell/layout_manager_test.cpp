#include "shell/layouts/ViewLayoutManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ShellTestSupport.h"
#include "shell/StoreBridge.h"

namespace qv {
namespace {

SavedViewLayout layout(std::string name, std::optional<std::string> factoryKey = std::nullopt) {
    SavedViewLayout l;
    l.name = std::move(name);
    l.factoryKey = std::move(factoryKey);
    return l;
}

struct LayoutManagerTest : test::ShellFixture {
    std::unique_ptr<ViewLayoutManager> sheet() {
        auto s = std::make_unique<ViewLayoutManager>(store());
        s->show();
        QApplication::setActiveWindow(s.get());
        return s;
    }
};

TEST_F(LayoutManagerTest, BuiltInRowsAndTheEmptyYoursSection) {
    store().setViewLayouts({});
    auto s = sheet();
    ASSERT_EQ(s->builtInRows().size(), 5u);
    std::vector<std::string> keys;
    for (const auto& r : s->builtInRows()) {
        keys.push_back(r.key);
        EXPECT_FALSE(r.customized->isVisible());
        EXPECT_FALSE(r.reset->isEnabled()) << "nothing to reset";
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"pads", "cues", "playlist", "game", "full"}));
    EXPECT_TRUE(s->emptyNote()->isVisible());
    EXPECT_TRUE(s->userRows().empty());
    test::savePng(*s, "layout_manager_empty");
}

TEST_F(LayoutManagerTest, RowsFollowTheStoresListByIdAndATypedNameSurvivesARefresh) {
    auto s = sheet();
    const SavedViewLayout mine = layout("Quiz night"), pads = layout("Pads", "pads"), odd = layout("Odd", "weird");
    store().setViewLayouts({mine, pads, odd});
    EXPECT_FALSE(s->emptyNote()->isVisible());
    ASSERT_EQ(s->userRows().size(), 1u) << "overrides and unknown keys are not the operator's layouts";
    EXPECT_EQ(s->userRows()[0]->name->text(), "Quiz night");
    EXPECT_TRUE(s->userRows()[0]->row->isVisible());
    EXPECT_TRUE(s->builtInRows()[0].customized->isVisible());
    EXPECT_EQ(s->builtInRows()[0].reset->isEnabled(), true);
    EXPECT_FALSE(s->builtInRows()[1].customized->isVisible());

    QLineEdit* field = s->userRows()[0]->name;
    field->setFocus();
    field->setText("Quiz night  ");
    SavedViewLayout renamed = mine;
    renamed.name = "Other";
    const SavedViewLayout second = layout("Second");
    store().setViewLayouts({renamed, second});
    ASSERT_EQ(s->userRows().size(), 2u);
    EXPECT_EQ(s->userRows()[0]->name, field) << "the row keeps its identity";
    EXPECT_EQ(field->text(), "Quiz night  ") << "typed spaces survive while the field has the focus";
    EXPECT_EQ(s->userRows()[1]->name->text(), "Second");
    test::savePng(*s, "layout_manager_rows");

    store().setViewLayouts({second});
    ASSERT_EQ(s->userRows().size(), 1u);
    EXPECT_EQ(s->userRows()[0]->name->text(), "Second");
}

TEST_F(LayoutManagerTest, SaveCurrentViewWaitsForANameThatIsNotBlank) {
    auto s = sheet();
    QTest::keyClicks(s->newNameField(), "   ");
    EXPECT_FALSE(s->saveCurrentViewButton()->isEnabled());
    QTest::keyClicks(s->newNameField(), "Late show ");
    EXPECT_EQ(s->saveCurrentViewButton()->isEnabled(), true);
    store().setViewLayouts({});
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
    store().setShown(AppStore::Sheet::showLayoutManager, true);
    QTest::mouseClick(s->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(store().isShown(AppStore::Sheet::showLayoutManager));
    EXPECT_TRUE(s->doneButton()->isDefault());
}

} // namespace
} // namespace qv
