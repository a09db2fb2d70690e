// The Qt prompter's open panel as the operator sees it: the store's title and confirm button text, and
// a panel that takes folders as well as files.
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/QtStorePrompter.h"

namespace qv::test {
namespace {

/// What the open dialog showed, read while it is up; it is then cancelled.
struct Shown {
    QString title;
    QString accept;
    bool takesFolders = false;
};

Shown openAndCancel(app::QtStorePrompter& prompter, const StoreFilePanel& panel) {
    Shown shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown.title = dialog->windowTitle();
        shown.accept = dialog->labelText(QFileDialog::Accept);
        for (auto* button : dialog->findChildren<QPushButton*>())
            shown.takesFolders |= button->text() == QObject::tr("Choose This Folder");
        dialog->reject();
    });
    poll.start(10);
    EXPECT_FALSE(prompter.openFile(panel).has_value());
    return shown;
}

} // namespace

TEST(QtPrompter, TheOpenPanelShowsTheStoresTitleAndConfirmButton) {
    GuiApp gui;
    app::QtStorePrompter prompter;
    StoreFilePanel panel;
    panel.title = "Import a QLab workspace (.qlab5 / .qlab4) or project folder with audio/";
    panel.prompt = "Import";
    panel.allowFolders = true;
    const Shown shown = openAndCancel(prompter, panel);
    EXPECT_EQ(shown.title.toStdString(), panel.title);
    EXPECT_EQ(shown.accept, "Import");
    EXPECT_TRUE(shown.takesFolders);

    StoreFilePanel plain;
    plain.title = "Open a Quorvales project (.quorvale)";
    EXPECT_NE(openAndCancel(prompter, plain).accept, "Import") << "without a prompt the toolkit's own text";
}

} // namespace qv::test
