// The workspace import's progress dialog on the main window: up while the importer runs, with no way to
// dismiss it, and gone before the outcome is said.
#include <QAbstractButton>
#include <QDialog>
#include <QProgressBar>
#include <QTest>

#include "ShellTestSupport.h"
#include "shell/ShellRoot.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "support/FakeQLabImporter.h"

using namespace qv;

namespace {

struct ImportProgressTest : test::ShellFixture {
    test::FakeImporter importer;
    ImportProgressTest() { rig.qlabImporter = importer.function(); }
};

} // namespace

TEST_F(ImportProgressTest, ShownOnlyWhileTheImporterRunsAndTheOperatorCannotDismissIt) {
    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        QVMotion::setAnimationsEnabled(animations);
        store().shell().setStatusMessage("Ready");
        ShellRoot root(store());
        root.show();
        QDialog* dialog = root.importProgress();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());

        importer.hold();
        store().files().importQLabShow(rig.folder / "Gala.qlab5");
        importer.waitUntilHeld();
        settle();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(dialog->findChildren<QAbstractButton*>().isEmpty()) << "no cancel";
        auto* bar = dialog->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->minimum(), bar->maximum()) << "busy, without steps";
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            dialog->close();
            settle();
            EXPECT_TRUE(dialog->isVisible()) << "Escape and close leave it up, attempt " << attempt + 1;
        }
        test::savePng(*dialog, animations ? "import_progress_animated" : "import_progress");

        // The failure is said once the dialog is down, so its alert is never under it.
        bool upWhenSaid = true;
        QObject::connect(&store().shell(), &ShellState::statusMessageChanged, dialog,
                         [&] { upWhenSaid = dialog->isVisible(); });
        importer.release();
        store().files().waitForQLabImport();
        settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(upWhenSaid);
        EXPECT_EQ(store().shell().statusMessage().rfind("QLab import failed: ", 0), 0u);
    }
    QVMotion::setAnimationsEnabled(false);
}
