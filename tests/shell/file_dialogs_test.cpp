// The program's file dialogs never open a file to tell its type or icon: listing a folder (or typing a path
// into one, as the Audio Editor's Import… takes it) opens none of the files listed. Played with the files'
// opening stalled at the file layer: a dialog that looked inside one would wait there.
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include <fstream>

#include "ShellTestSupport.h"
#include "shell/widgets/FileDialogs.h"
#include "support/EventLoop.h"
#include "support/Fifo.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

using namespace qv;

TEST(FileDialogs, ListingAFolderOpensNoneOfItsFiles) {
    test::GuiAppFirst gui;
    test::TempFolder dir;
    std::ofstream(dir / "report") << "%PDF-1.4\n% a document without an extension\n";
    std::ofstream(dir / "environ") << "HOME=/root";
    std::ofstream(dir / "cue.wav") << "RIFF";
    std::filesystem::create_directories(dir / "Sub");
    test::Fifo pipe(dir / "pipe");
    ASSERT_TRUE(pipe.made());
    const QString folder = QString::fromStdString(dir.path().string());

    test::StalledFiles opened({dir / "report", dir / "environ", dir / "cue.wav", dir / "pipe"},
                              test::StalledFiles::Calls::opens);
    QFileDialog dialog(nullptr, QStringLiteral("Import…"), folder);
    shell::prepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    bool loaded = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& path) { loaded |= path == folder; });
    dialog.show();
    ASSERT_TRUE(test::settleUntil([&] { return loaded; }));
    const auto typeOf = [&](const char* name) {
        return model->data(model->index(folder + "/" + name).siblingAtColumn(2)).toString();
    };
    ASSERT_TRUE(test::settleUntil([&] { return !typeOf("report").isEmpty() && !typeOf("cue.wav").isEmpty(); }));
    EXPECT_EQ(typeOf("report"), "File") << "told from its name, not its content";
    EXPECT_NE(typeOf("cue.wav"), "File") << "a known extension still names its type";
    EXPECT_EQ(typeOf("Sub"), "Folder");

    // A path typed in, as /proc/self/environ was: its folder is listed, its files are not opened.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, folder + "/env");
    test::settleEvents(20);
    EXPECT_EQ(opened.stalledCalls(), 0) << "a listed file was opened";
    EXPECT_TRUE(opened.mainThreadPaths().empty()) << opened.mainThreadPaths().front();
    dialog.close();
}
