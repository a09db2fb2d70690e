#include "shell/ShowKeymap.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ShellTestSupport.h"

namespace qv {

/// Custom controls recognised by their class names.
class FancyTextField : public QWidget {
    Q_OBJECT
};
class FancyFieldEditor : public QWidget {
    Q_OBJECT
};

namespace {

struct KeymapTest : test::ShellFixture {
    KeymapTest() {
        ShowKeymap::uninstallForTesting();
        ShowKeymap::install(store());
        store().setShellKeyHandler([this](const AppStore::ShellKeyPress& p) {
            asked.push_back(p);
            return used.count(p.key) != 0;
        });
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        field = new QLineEdit;
        search = new QLineEdit;
        search->setObjectName(ShowKeymap::kBoardSearchId);
        button = new QPushButton("Pad");
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(search);
        layout->addWidget(button);
        window.setCentralWidget(column);
        undo = window.menuBar()->addMenu("Edit")->addAction("Undo");
        undo->setShortcut(QKeySequence("Ctrl+Z"));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~KeymapTest() override { ShowKeymap::uninstallForTesting(); }

    /// A click as the window system delivers it: to the window, which hands it to the widget.
    void click(QWidget* w) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, w->mapTo(&window, w->rect().center()));
    }

    void focus(QWidget* w) {
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    std::vector<AppStore::ShellKeyPress> asked;
    std::set<int> used;
    QMainWindow window;
    QLineEdit* field;
    QLineEdit* search;
    QPushButton* button;
    QAction* undo;
};

TEST_F(KeymapTest, ASecondInstallKeepsTheFirstStore) {
    test::StoreRig other;
    other.start();
    ShowKeymap::install(*other.store);
    EXPECT_EQ(ShowKeymap::boundStore(), &store());
}

TEST_F(KeymapTest, AKeyTheStoreUsesGoesNoFurtherAndOthersReachTheField) {
    focus(field);
    used = {Qt::Key_Escape, Qt::Key_A};
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_B);
    QTest::keyClick(field, Qt::Key_Space);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "b ") << "typed keys the store left alone arrive, spaces included";
    ASSERT_EQ(asked.size(), 4u) << "each stroke is asked once";
    EXPECT_EQ(asked[0].key, Qt::Key_A);
    EXPECT_EQ(asked[0].characters, "a");
    EXPECT_EQ(asked[3].key, Qt::Key_Escape);
}

TEST_F(KeymapTest, AShortcutTheStoreUsesDoesNotFireTheMenuAndOneItLeavesDoes) {
    focus(button);
    int fired = 0;
    QObject::connect(undo, &QAction::triggered, [&] { ++fired; });
    QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    used = {Qt::Key_Z};
    QTest::keyClick(button, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].modifiers, Qt::ControlModifier);
}

TEST_F(KeymapTest, AClickOutsideTextControlsReleasesTheBoardSearch) {
    const int blurs0 = store().searchBlurRequest();
    // Not focused anywhere the store knows of: a click blurs nothing.
    click(button);
    EXPECT_EQ(store().searchBlurRequest(), blurs0);

    focus(search);
    EXPECT_TRUE(ShowKeymap::isBoardSearchFocused());
    EXPECT_TRUE(ShowKeymap::isTypingInTextField());
    click(search);
    click(field);
    EXPECT_EQ(store().searchBlurRequest(), blurs0) << "clicks into text fields leave the focus alone";

    focus(search);
    click(button);
    EXPECT_EQ(store().searchBlurRequest(), blurs0 + 1);
    EXPECT_FALSE(ShowKeymap::isBoardSearchFocused());
    EXPECT_FALSE(store().boardSearchFocused());
}

TEST_F(KeymapTest, CustomControlsCountByTheirClassNames) {
    FancyTextField textField;
    FancyFieldEditor fieldEditor;
    QWidget plain;
    EXPECT_TRUE(ShowKeymap::isTextInputWidget(&textField));
    EXPECT_FALSE(ShowKeymap::isTextInputWidget(&fieldEditor)) << "a field editor is no typing target";
    EXPECT_TRUE(ShowKeymap::isClickInsideTextEditingControl(&textField));
    EXPECT_TRUE(ShowKeymap::isClickInsideTextEditingControl(&fieldEditor));
    EXPECT_FALSE(ShowKeymap::isClickInsideTextEditingControl(&plain));
    auto* inside = new QWidget(&textField);
    EXPECT_TRUE(ShowKeymap::isClickInsideTextEditingControl(inside)) << "a part of a text control counts";
}

} // namespace
} // namespace qv

#include "show_keymap_test.moc"
