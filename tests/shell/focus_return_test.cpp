// The keyboard after a window goes: back to the window the operator was in before it (through a chain of
// a sheet and a question over it), to the main window when none is left, never taken from a window that
// came up or took the keyboard meanwhile, and left alone when a window that did not have it goes.
#include "shell/FocusReturn.h"

#include <QDialog>
#include <QMainWindow>
#include <QTest>

#include <memory>

#include "ShellTestSupport.h"

namespace qv {
namespace {

struct FocusReturnTest : ::testing::Test {
    FocusReturnTest() {
        FocusReturn::uninstallForTesting();
        main.resize(400, 300);
        FocusReturn::install(main);
        main.show();
        EXPECT_TRUE(give(&main));
    }
    ~FocusReturnTest() override { FocusReturn::uninstallForTesting(); }

    /// Gives `w` the keyboard, as a click on it does.
    static bool give(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000);
    }
    /// The keyboard comes to `w` (and stays a moment: nothing takes it away again).
    static ::testing::AssertionResult keyboardIn(QWidget* w) {
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000))
            return ::testing::AssertionFailure()
                   << "the keyboard is in "
                   << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                                    : std::string("no window"));
        QTest::qWait(200);
        if (QApplication::activeWindow() != w) return ::testing::AssertionFailure() << "it was taken away again";
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<QDialog> dialog(QWidget* parent, const char* title) {
        auto d = std::make_unique<QDialog>(parent);
        d->setWindowTitle(title);
        d->resize(200, 100);
        d->show();
        return d;
    }

    test::GuiAppFirst gui;
    QMainWindow main;
};

TEST_F(FocusReturnTest, TheKeyboardGoesBackThroughTheWindowsTheOperatorWasIn) {
    main.setWindowTitle("main");
    for (int round = 0; round < 2; ++round) {
        auto sheet = dialog(&main, "sheet");
        ASSERT_TRUE(give(sheet.get()));
        auto question = dialog(sheet.get(), "question");
        ASSERT_TRUE(give(question.get()));
        question->reject();
        EXPECT_TRUE(keyboardIn(sheet.get())) << "a question answered gives the keyboard to its sheet";
        sheet->reject();
        EXPECT_TRUE(keyboardIn(&main)) << "a sheet closed gives it to the main window";
    }
    // A window beside the main one (no parent) that is deleted while it has the keyboard.
    auto* beside = new QWidget(nullptr, Qt::Window);
    beside->setWindowTitle("beside");
    beside->show();
    ASSERT_TRUE(give(beside));
    delete beside;
    EXPECT_TRUE(keyboardIn(&main));
}

TEST_F(FocusReturnTest, AWindowThatComesUpOrHasTheKeyboardKeepsIt) {
    // A sheet closes and another opens in the same turn: the new one keeps the keyboard.
    auto first = dialog(&main, "first");
    ASSERT_TRUE(give(first.get()));
    first->reject();
    auto next = dialog(&main, "next");
    next->activateWindow();
    EXPECT_TRUE(keyboardIn(next.get()));
    next->reject();
    EXPECT_TRUE(keyboardIn(&main));

    // A window that never had the keyboard goes: the keyboard stays where it is.
    auto behind = dialog(&main, "behind");
    auto front = dialog(&main, "front");
    ASSERT_TRUE(give(front.get()));
    behind->reject();
    EXPECT_TRUE(keyboardIn(front.get()));
    front->reject();
    EXPECT_TRUE(keyboardIn(&main));
}

} // namespace
} // namespace qv
