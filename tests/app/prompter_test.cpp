// The Qt prompter's open panel as the operator sees it: the store's title and confirm button text, and
// a panel that takes folders as well as files; an alert's check box; reveal showing a file selected, else
// opening its folder, else saying that nothing could.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "app/QtStorePrompter.h"
#include "board/grid/PadGridView.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

/// What the open dialog showed, read while it is up; it is then cancelled.
struct Shown {
    QString title;
    QString accept;
    bool takesFolders = false;
    bool takesSeveral = false;
};

/// Hands the modal dialog of type `Box` to `answer` as soon as one is up (polled every 10 ms) while the
/// returned timer lives; `answer` closes it.
template <class Box, class Answer> std::unique_ptr<QTimer> answerModal(Answer answer) {
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, [answer] {
        if (auto* box = qobject_cast<Box*>(shell::WindowQuestion::current())) answer(box);
    });
    poll->start(10);
    return poll;
}

/// `several`: the panel that chooses several files at once.
Shown openAndCancel(app::QtStorePrompter& prompter, const StoreFilePanel& panel, bool several = false) {
    Shown shown;
    const auto poll = answerModal<QFileDialog>([&](QFileDialog* dialog) {
        shown.title = dialog->windowTitle();
        shown.accept = dialog->labelText(QFileDialog::Accept);
        for (auto* button : dialog->findChildren<QPushButton*>())
            shown.takesFolders |= button->text() == QObject::tr("Choose This Folder");
        shown.takesSeveral = dialog->fileMode() == QFileDialog::ExistingFiles;
        dialog->reject();
    });
    if (several) {
        EXPECT_FALSE(prompter.openFiles(panel).has_value());
    } else {
        EXPECT_FALSE(prompter.openFile(panel).has_value());
    }
    return shown;
}

} // namespace

TEST(QtPrompter, AnAlertsCheckBoxIsReportedWithTheButton) {
    GuiApp gui;
    app::QtStorePrompter prompter;
    StoreAlert alert;
    alert.title = "Delete clip “Hit”?";
    alert.buttons = {"Delete", "Cancel"};
    alert.checkBoxTitle = "Don’t ask again";
    for (const bool tick : {true, false}) {
        QString shownBox;
        const auto poll = answerModal<QMessageBox>([&](QMessageBox* box) {
            if (!box->checkBox()) return;
            shownBox = box->checkBox()->text();
            box->checkBox()->setChecked(tick);
            box->escapeButton()->click();
        });
        const StoreAlertAnswer answer = prompter.alertWithCheckBox(alert);
        EXPECT_EQ(shownBox, "Don’t ask again");
        EXPECT_EQ(answer.button, 1);
        EXPECT_EQ(answer.checked, tick);
    }
}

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
    EXPECT_FALSE(openAndCancel(prompter, plain).takesSeveral);

    StoreFilePanel media;
    media.title = "Import media with audio (mp3, wav, mp4, mov…) at the playhead";
    media.prompt = "Import";
    const Shown several = openAndCancel(prompter, media, true);
    EXPECT_EQ(several.title.toStdString(), media.title);
    EXPECT_EQ(several.accept, "Import");
    EXPECT_TRUE(several.takesSeveral);
}

TEST(QtPrompter, RevealShowsAFileSelectedElseOpensItsFolder) {
    GuiApp gui;
    TempFolder tmp;
    const auto folder = tmp.path() / "Media";
    std::filesystem::create_directories(folder);
    const auto file = folder / "horn.wav";
    std::ofstream(file) << "x";
    app::QtStorePrompter prompter;
    std::vector<QUrl> opened, shown;
    prompter.openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    bool managerAnswers = true;
    prompter.showItems = [&](const QUrl& url) {
        shown.push_back(url);
        return managerAnswers;
    };
    const QUrl fileUrl = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    const QUrl folderUrl = QUrl::fromLocalFile(QString::fromStdString(folder.string()));

    prompter.reveal(file);
    EXPECT_EQ(shown, (std::vector<QUrl>{fileUrl}));
    EXPECT_TRUE(opened.empty());
    // No file manager that selects: the folder opens instead.
    managerAnswers = false;
    prompter.reveal(file);
    EXPECT_EQ(opened, (std::vector<QUrl>{folderUrl}));
    // A folder is opened itself; a file that has gone shows its folder.
    opened.clear();
    shown.clear();
    prompter.reveal(folder);
    prompter.reveal(folder / "gone.wav");
    EXPECT_EQ(opened, (std::vector<QUrl>{folderUrl, folderUrl}));
    EXPECT_TRUE(shown.empty());

    // Nothing opens the folder: the operator is told so, not left waiting.
    prompter.openUrl = [](const QUrl&) { return false; };
    QString told;
    const auto poll = answerModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text() + " " + box->informativeText();
        box->escapeButton()->click();
    });
    prompter.reveal(folder);
    EXPECT_EQ(told, "Couldn’t open the file manager No file manager opened “" + folderUrl.toLocalFile() + "”.");
}

/// The text question as it was on screen: its fields' texts, placeholders and sizes in order, which one
/// had the focus, its buttons and its labels.
struct TextQuestion {
    QStringList texts, placeholders;
    QList<QSize> sizes;
    int focused = -1;
    QStringList buttons;
    QString labels;
};

TextQuestion readQuestion(QDialog* dialog) {
    TextQuestion q;
    const auto fields = dialog->findChildren<QLineEdit*>();
    for (int i = 0; i < fields.size(); ++i) {
        q.texts << fields[i]->text();
        q.placeholders << fields[i]->placeholderText();
        q.sizes << fields[i]->size();
        if (dialog->focusWidget() == fields[i]) q.focused = i;
    }
    for (auto* b : dialog->findChildren<QPushButton*>())
        q.buttons << b->text();
    for (auto* l : dialog->findChildren<QLabel*>())
        q.labels += l->text() + "|";
    return q;
}

TEST(QtPrompter, ATextQuestionAsksInItsFieldsAndAnswersWhatWasTyped) {
    GuiApp gui;
    app::QtStorePrompter prompter;
    StoreTextPrompt ask;
    ask.title = "Rename pad";
    ask.message = "Title and subtitle appear on the board and in the inspector.";
    ask.text = "Horn";
    ask.placeholder = "Title";
    ask.moreFields = {{"Home", "Subtitle (optional)"}};
    ask.buttons = {"Rename", "Cancel"};
    TextQuestion seen;
    // Typed over the selected title, the subtitle emptied, Return takes the default button.
    auto poll = answerModal<QDialog>([&](QDialog* dialog) {
        if (!dialog->findChild<QLineEdit*>()) return;
        seen = readQuestion(dialog);
        QTest::keyClicks(dialog->focusWidget(), "Goal Horn ");
        dialog->findChildren<QLineEdit*>()[1]->clear();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    const auto answer = prompter.askTexts(ask);
    poll.reset();
    EXPECT_EQ(seen.texts, (QStringList{"Horn", "Home"}));
    EXPECT_EQ(seen.focused, 0) << "the title field has the focus";
    EXPECT_EQ(seen.placeholders, (QStringList{"Title", "Subtitle (optional)"}));
    EXPECT_EQ(seen.sizes, (QList<QSize>{QSize(280, 24), QSize(280, 24)}));
    EXPECT_EQ(seen.buttons, (QStringList{"Rename", "Cancel"}));
    EXPECT_TRUE(seen.labels.contains("Rename pad|Title and subtitle appear")) << seen.labels.toStdString();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (std::vector<std::string>{"Goal Horn ", ""})) << "the texts as typed";

    // Escape backs out; a one-field question answers its one text.
    poll = answerModal<QDialog>([&](QDialog* dialog) {
        if (dialog->findChild<QLineEdit*>()) QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(prompter.askTexts(ask));
    poll = answerModal<QDialog>([&](QDialog* dialog) {
        if (auto* field = dialog->findChild<QLineEdit*>()) {
            seen = readQuestion(dialog);
            QTest::keyClick(field, Qt::Key_Return);
        }
    });
    StoreTextPrompt page{"Rename page", "", "Walk-Ups", "", {"Rename", "Cancel"}};
    EXPECT_EQ(prompter.askText(page), std::optional<std::string>("Walk-Ups"));
    EXPECT_EQ(seen.texts, QStringList{"Walk-Ups"});
}

TEST(QtPrompter, ThePadMenusRenameAsksForTheNameAndRenamesThePad) {
    // The program's own prompter: the pad menu's Rename… selects the pad and asks in a dialog.
    ProgramSceneRig r;
    r.prompter = nullptr;
    r.start();
    r.window().show();
    auto* grid = r.window().findChild<PadGridView*>();
    ASSERT_TRUE(grid);
    grid->refresh();
    int tile = -1;
    for (int i = 0; i < grid->tileCount() && tile < 0; ++i)
        if (hasFile(grid->padAt(i))) tile = i;
    ASSERT_GE(tile, 0);
    const SoundButton pad = grid->padAt(tile);
    std::unique_ptr<QMenu> menu(grid->contextMenuFor(tile));
    QAction* rename = menuItem(menu.get(), QStringLiteral("Rename…"));
    ASSERT_TRUE(rename);
    TextQuestion seen;
    const auto poll = answerModal<QDialog>([&](QDialog* dialog) {
        if (!dialog->findChild<QLineEdit*>()) return;
        seen = readQuestion(dialog);
        dialog->grab().save("prompter-rename-pad.png");
        QTest::keyClicks(dialog->focusWidget(), "Walk-in");
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->focusWidget(), "Home team");
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    rename->trigger();
    EXPECT_EQ(seen.texts, (QStringList{QString::fromStdString(pad.title), QString::fromStdString(pad.subtitle)}));
    EXPECT_EQ(r.store().playback().selectedButtonId(), pad.id);
    const auto renamed = r.store().document().show().button(pad.id);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->title, "Walk-in");
    EXPECT_EQ(renamed->subtitle, "Home team") << "the subtitle typed over";
    EXPECT_EQ(r.store().shell().statusMessage(), "Renamed · Walk-in");
    r.window().resize(1280, 800);
    grid->refresh();
    r.window().grab().save("prompter-renamed-board.png");
}

} // namespace qv::test
