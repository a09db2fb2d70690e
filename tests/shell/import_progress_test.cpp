// The workspace import's progress dialog on the main window: up while the importer runs, gone before the
// outcome is said; the board stays live behind it, and Cancel, Escape in it or closing it cancel the import.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ShellTestSupport.h"
#include "engine/AudioEngine.h"
#include "shell/ShellRoot.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/shell/ShellState.h"
#include "support/FakeQLabImporter.h"

using namespace qv;

namespace {

struct ImportProgressTest : test::ShellFixture {
    test::FakeImporter importer;
    ImportProgressTest() {
        rig.qlabImporter = importer.function();
        ShowKeymap::uninstallForTesting(); // the window binds the show keyboard to this test's store
    }
    ~ImportProgressTest() override { ShowKeymap::uninstallForTesting(); }

    /// Starts an import that the importer holds, with the window up.
    QDialog* startHeldImport(ShellRoot& root) {
        importer.hold();
        store().files().qlab().importQLabShow(rig.folder / "Gala.qlab5");
        importer.waitUntilHeld();
        settle();
        return root.importProgress();
    }
    /// A key press as the window system delivers it: to the widget with the keyboard focus.
    void press(ShellRoot& root, int key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &root, Qt::Key(key));
        settle();
    }
};

} // namespace

TEST_F(ImportProgressTest, ShownWhileTheImporterRunsWithTheBoardLiveBehindIt) {
    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        QVMotion::setAnimationsEnabled(animations);
        store().shell().setStatusMessage("Ready");
        ShellRoot root(store());
        root.show();
        QApplication::setActiveWindow(&root);
        ASSERT_NE(root.importProgress(), nullptr);
        EXPECT_FALSE(root.importProgress()->isVisible());

        QDialog* dialog = startHeldImport(root);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window is not blocked";
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        auto* bar = dialog->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->minimum(), bar->maximum()) << "busy while the workspace is read";
        const auto said = [&](const QString& text) {
            for (auto* label : dialog->findChildren<QLabel*>())
                if (label->text() == text) return true;
            return false;
        };
        EXPECT_TRUE(said(QStringLiteral("Reading the workspace\u2026")));
        // Then which cue of how many, and the file it copies.
        importer.report(12, 340, "Walk-up — Home Team.wav");
        settle();
        EXPECT_EQ(bar->maximum(), 1000);
        EXPECT_EQ(bar->value(), 12 * 1000 / 340);
        EXPECT_TRUE(said(QStringLiteral("Cue 12 of 340 \u00b7 copying \u201cWalk-up \u2014 Home Team.wav\u201d")));
        test::savePng(*dialog, animations ? "import_progress_animated" : "import_progress");
        importer.report(13, 340);
        settle();
        EXPECT_TRUE(said(QStringLiteral("Cue 13 of 340")));

        // A pad key fires and Escape in the main window stops the sound; the import goes on.
        const SoundButton pad = store().document().currentPage().buttons.front();
        ASSERT_TRUE(pad.filePath) << "the demo page starts with a sound";
        QApplication::setActiveWindow(&root);
        press(root, Qt::Key_1);
        EXPECT_TRUE(rig.waitFor([&] {
            rig.advance(0.02);
            return store().engine().isButtonPlaying(pad.id);
        }));
        press(root, Qt::Key_Escape);
        EXPECT_EQ(store().shell().statusMessage().rfind("Fade Stop", 0), 0u) << store().shell().statusMessage();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(store().files().qlab().qlabImportRunning());
        // The fade runs out, so the next round's import finds the show silent and asks nothing.
        // The clock is driven here: nothing else need arrive in the event loop while the fade runs out.
        for (int i = 0; i < 200 && store().engine().isPlaying(); ++i)
            rig.advance(0.05);
        EXPECT_FALSE(store().engine().isPlaying());

        // The failure is said once the dialog is down, so its alert is never under it.
        bool upWhenSaid = true;
        QObject::connect(&store().shell(), &ShellState::statusMessageChanged, dialog,
                         [&] { upWhenSaid = dialog->isVisible(); });
        importer.release();
        store().files().qlab().waitForQLabImport();
        settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(upWhenSaid);
        EXPECT_EQ(store().shell().statusMessage().rfind("QLab import failed: ", 0), 0u);
    }
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(ImportProgressTest, CancelEscapeAndClosingTheDialogEachCancelTheImport) {
    struct Case {
        const char* label;
        std::function<void(QDialog&)> act;
    };
    const std::vector<Case> cases{
        {"Cancel", [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](QDialog& d) { d.close(); }},
    };
    ShellRoot root(store());
    root.show();
    const auto show = store().document().sharedShow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDialog* dialog = startHeldImport(root);
        ASSERT_TRUE(dialog->isVisible());
        c.act(*dialog);
        settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(store().files().qlab().qlabImportRunning());
        EXPECT_EQ(store().shell().statusMessage(), "QLab import cancelled · the show is as it was");
        EXPECT_TRUE(importer.waitUntilLeft()) << "the importer was told to stop";
        store().files().qlab().waitForQLabImport();
        settle();
        EXPECT_EQ(store().document().sharedShow(), show);
    }
}
