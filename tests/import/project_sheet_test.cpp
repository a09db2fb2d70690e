// The project sheet in the real main window, animations on as operators run the program: what it shows
// for each purpose, its controls acting on the store's model, Save writing the project where the preview
// says (real files), Skip and Cancel, the Return and Escape keys, and File → New Blank Show opening it.
// PNGs of the sheet are kept beside the test binary.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "import/ImportParts.h"
#include "import/ProjectSheet.h"
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "shell/menus/MenuBar.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/GuiApp.h"
#include "support/SaveAndWait.h"
#include "support/StoreRig.h"

using namespace qv;
using namespace qv::test;
namespace fs = std::filesystem;

namespace {

using Sheet = ShellState::Sheet;

// Drives the project sheet inside a real ShellRoot window with Qt mouse and key events, and
// compares its widgets with the store's model, the settings and the disk. The first two tests need
// just the application, for the sheet's text helpers. The rest use SheetFixture, which starts the
// store, builds the window with the import parts and opens the sheet through ProjectSave. The
// window follows the store through the event loop, so an action is followed by rig.settle() before
// the widgets are read, and a save by waitForSaves() before the disk is.
void savePng(QWidget& widget, const QString& name) {
    // save() does not create missing folders, so the folder is made first. The results are not
    // checked: an image that can't be written fails no test.
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    widget.grab().save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
}

TEST(ProjectSheetText, APreviewWrapsOntoAtMostTwoLinesThatEachFit) {
    // Qt needs a GUI application before fonts can be measured.
    guiApp();
    const QFontMetrics metrics(QVFonts::mono(11));
    const QString line = QStringLiteral("Gala Night/  \u00b7  Gala Night.quorvale + Media/ + Backups/");
    const QString word(120, QLatin1Char('x'));
    struct Case {
        QString text;
        int width;
        bool cut;
    };
    // Widths are derived from the measured text, so the cases hold for whatever font is in use. At
    // two thirds of the full width, two lines offer four thirds of the needed room and nothing is
    // cut; at one third they offer two thirds, so the text must end in an ellipsis. The word
    // without spaces checks that a break can also fall inside a word.
    const int whole = metrics.horizontalAdvance(line);
    for (const Case& c : {Case{line, whole + 10, false}, Case{line, whole * 2 / 3, false}, Case{line, whole / 3, true},
                          Case{word, metrics.horizontalAdvance(word) / 2 + 8, false}, Case{word, 60, true},
                          Case{QString(), 100, false}}) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.width));
        const QString shown = ProjectSheet::wrapped(c.text, metrics, c.width, 2);
        const QStringList lines = shown.split(QLatin1Char('\n'));
        // Splitting an empty string gives one empty line, so the empty case passes through the
        // same checks.
        EXPECT_LE(lines.size(), 2);
        for (const QString& l : lines)
            EXPECT_LE(metrics.horizontalAdvance(l), c.width) << l.toStdString();
        EXPECT_EQ(shown.endsWith(QStringLiteral("\u2026")), c.cut);
        if (!c.cut) {
            // Nothing but the break is lost: the lines joined again give the text (a space at the break).
            QString joined = lines.join(QString());
            // The space at a break is dropped, so all spaces are removed from both sides before
            // comparing. remove() changes the string in place, hence the copy of the constant
            // c.text.
            EXPECT_EQ(joined.remove(QLatin1Char(' ')), QString(c.text).remove(QLatin1Char(' ')));
        }
    }
}

TEST(ProjectSheetText, OnlyAFolderInTheHomeFolderIsShortenedToTilde) {
    guiApp();
    const QString home = QDir::homePath();
    // With "/" as the home folder, every absolute path would lie inside it and the cases below
    // would prove nothing.
    ASSERT_NE(home, "/");
    EXPECT_EQ(ProjectSheet::shortPath(home + "/Documents/Quorvale"), "~/Documents/Quorvale");
    EXPECT_EQ(ProjectSheet::shortPath(home), "~");
    // With a home of "/home/op", "/home/opx/Shows" starts with the same characters but lies in
    // another folder. The match must end at a separator or at the end of the path.
    EXPECT_EQ(ProjectSheet::shortPath(home + "x/Shows"), home + "x/Shows") << "a neighbour sharing the prefix";
    EXPECT_EQ(ProjectSheet::shortPath("/srv" + home + "/Shows"), "/srv" + home + "/Shows");
}

// Members are constructed in the order they are declared, and this class depends on it: gui
// creates the application before the rig and the window exist. Moving gui below them would break
// that.
struct SheetFixture : ::testing::Test {
    struct GuiFirst {
        GuiFirst() {
            QApplication& app = guiApp();
            ShellStyle::applyToApplication(app);
            // Set before the window is built, so that the sheet opens and the chips change with
            // their motion running.
            QVMotion::setAnimationsEnabled(true);
        }
    } gui;
    StoreRig rig;
    std::unique_ptr<ShellRoot> root;

    // rig.store is filled by rig.start(), so store() and files() may not be called before that
    // point in SetUp.
    AppStore& store() { return *rig.store; }
    ShowFiles& files() { return store().files(); }

    void SetUp() override {
        // Typing in the sheet's fields is text, not show keys, as in the program.
        rig.services.focus = ShowKeymap::focusService();
        // Comes after the focus service is put in rig.services, so that the store starts with it.
        rig.start();
        // The start show is the demo, which has a file; a sheet for it proposes that file's folder.
        store().document().setSetURL(std::nullopt);
        ShellParts parts;
        // Supplies the real project sheet to the shell; the tests check with isPlaceholder() that
        // it is the one shown.
        addImportParts(parts);
        root = std::make_unique<ShellRoot>(store(), parts);
        root->resize(1280, 800);
        root->show();
        rig.settle();
    }
    void TearDown() override {
        // The window refers to the store that the rig owns, so it goes first. Resetting it here,
        // rather than leaving it to the destructor, also means it is gone before the keymap is
        // uninstalled.
        root.reset();
        ShowKeymap::uninstallForTesting();
    }
    /// A click on a check box's mark, where the operator ticks it.
    void tick(QCheckBox* box) {
        // Without a position QTest clicks the widget's centre, which on a wide check box can lie
        // outside the part that reacts.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        rig.settle();
    }

    ProjectSheet* shownSheet() {
        // Null when no dialog is up or it holds no ProjectSheet, so callers assert on the result
        // before using it.
        QDialog* dialog = root->sheet(Sheet::showSaveProject);
        return dialog ? dialog->findChild<ProjectSheet*>() : nullptr;
    }
    ProjectSheet* open(SaveProjectPurpose purpose) {
        files().project().openSaveProjectSheet(purpose);
        // The request changes the store; the dialog is there to be found once the events have been
        // handled.
        rig.settle();
        return shownSheet();
    }
    /// A key as the operator presses it, in the name field (where the sheet's focus starts).
    void press(ProjectSheet* sheet, Qt::Key key) {
        // The key may close the sheet, so callers must not use their pointer after this and ask
        // shownSheet() for a new one.
        focusName(sheet);
        QTest::keyClick(sheet->nameField(), key);
        rig.settle();
    }
    /// The sheet's window in front with the name field focused, as when the operator types in it.
    void focusName(ProjectSheet* sheet) {
        QWidget* window = sheet->window();
        // The offscreen platform does not always pass the activation on by itself.
        QApplication::setActiveWindow(window);
        rig.settle();
        // Checked before focusing because a widget gets the keyboard focus only in the active
        // window. A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(QApplication::activeWindow(), window);
        sheet->nameField()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), sheet->nameField());
    }
    /// Lets the chips' change of look run to its end, as on screen.
    void finishMotion(QVButton* chip) {
        // A chip without a motion has nothing to wait for. Otherwise the change of look has ended
        // when its value reaches 1, and the wait gives up after five seconds.
        if (MotionValue* m = chip->lookMotion()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return m->value() >= 1; }, 5000));
        }
    }
    void giveTheShowAFile(const fs::path& file) {
        // Really saves the show there, so the file exists on disk as well as in the document's
        // state.
        ASSERT_TRUE(test::saveAsAndWait(files(), file, false));
        rig.settle();
    }
};

// The one row with a plain save and a file shows the file box in place of the location, the
// preview and the folder option. The new-blank option belongs to the new show alone, which in turn
// lacks the summary and the reveal button.
TEST_F(SheetFixture, EachPurposeShowsItsOwnPartsFilledFromTheModel) {
    struct Case {
        const char* png;
        SaveProjectPurpose purpose;
        bool withFile;
        const char* symbol;
        const char* title;
        const char* subtitle;
        bool location, file, folderOption, newBlankOption, summary, revealLocation;
        const char* secondary;
        const char* primary;
    };
    const auto save = SaveProjectPurpose::save;
    const auto saveAs = SaveProjectPurpose::saveAs;
    const auto newShow = SaveProjectPurpose::newShow;
    const std::vector<Case> cases{
        {"project_sheet_save", save, true, "square.and.arrow.down", "Save Project", "Update this project on disk",
         false, true, false, false, true, true, "Cancel", "Save"},
        {"project_sheet_save_unsaved", save, false, "square.and.arrow.down", "Save Project",
         "Update this project on disk", true, false, true, false, true, true, "Cancel", "Save"},
        {"project_sheet_save_as", saveAs, true, "square.and.arrow.down", "Save Project As",
         "Choose where this show lives", true, false, true, false, true, true, "Cancel", "Save"},
        {"project_sheet_new_show", newShow, false, "plus.rectangle.on.folder", "New Project",
         "Name it and decide how media is stored before you build the board", true, false, true, true, false, false,
         "Skip for now", "Save & Start"},
    };
    const fs::path file = rig.folder / "Shows" / "Warmup" / "Warmup.quorvale";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        // The file state is set in each round, because the show keeps the file that an earlier row
        // gave it.
        if (c.withFile)
            giveTheShowAFile(file);
        else
            store().document().setSetURL(std::nullopt);
        ProjectSheet* sheet = open(c.purpose);
        ASSERT_TRUE(sheet);
        ASSERT_FALSE(root->sheets()->isPlaceholder(Sheet::showSaveProject));
        EXPECT_EQ(sheet->size(), ProjectSheet::kFrame);
        // A copy, so the expected values stay the same while the clicks below act on the store.
        const SaveProjectModel model = *files().project().saveProjectModel();

        EXPECT_EQ(sheet->headerSymbol(), c.symbol);
        EXPECT_EQ(sheet->titleLabel()->text(), c.title);
        EXPECT_EQ(sheet->subtitleLabel()->text(), c.subtitle);
        EXPECT_EQ(sheet->nameField()->text().toStdString(), model.options.projectName);
        EXPECT_EQ(sheet->locationBox()->isVisible(), c.location);
        EXPECT_EQ(sheet->previewLabel()->isVisible(), c.location);
        EXPECT_EQ(sheet->fileBox()->isVisible(), c.file);
        EXPECT_EQ(sheet->createFolderBox()->isVisible(), c.folderOption);
        EXPECT_EQ(sheet->showOnNewBlankBox()->isVisible(), c.newBlankOption);
        EXPECT_EQ(sheet->summaryLabel()->isVisible(), c.summary);
        EXPECT_EQ(sheet->revealLocationButton()->isVisible(), c.revealLocation);
        EXPECT_EQ(sheet->secondaryButton()->text(), c.secondary);
        // Qt shows "&&" in a button's text as one ampersand, so "Save && Start" is read back as
        // "Save & Start".
        EXPECT_EQ(sheet->primaryButton()->text().replace(QStringLiteral("&&"), QStringLiteral("&")), c.primary);
        // A single "&" would make the next letter a shortcut. Doubled ones give an even count: two
        // for "Save && Start", none for "Save".
        EXPECT_EQ(sheet->primaryButton()->text().count('&') % 2, 0) << "no letter marked as a shortcut";
        EXPECT_TRUE(sheet->primaryButton()->isDefault());
        EXPECT_EQ(sheet->createFolderBox()->isChecked(), model.options.createProjectFolder);
        EXPECT_EQ(sheet->showOnNewBlankBox()->isChecked(), model.options.showOnNewBlank);
        if (c.summary) {
            EXPECT_EQ(sheet->summaryLabel()->text().toStdString(), model.mediaSummary);
        }
        if (c.location) {
            EXPECT_EQ(sheet->folderNameLabel()->fullText().toStdString(),
                      model.options.parentDirectory.filename().string());
            EXPECT_EQ(sheet->folderPathLabel()->toolTip().toStdString(), model.options.parentDirectory.string());
            // Wrapping puts a line break where a space was; turning it back gives the model's
            // line.
            EXPECT_EQ(sheet->previewLabel()->text().replace('\n', ' ').toStdString(), model.options.outcomeLine());
            EXPECT_EQ(sheet->previewLabel()->toolTip().toStdString(), model.options.projectURL().string());
        }
        if (c.file) {
            EXPECT_EQ(sheet->fileNameLabel()->fullText(), "Warmup.quorvale");
            QTest::mouseClick(sheet->revealFileButton(), Qt::LeftButton);
            // Fatal when empty, since back() on an empty list is undefined.
            ASSERT_FALSE(rig.prompter->revealed.empty());
            EXPECT_EQ(rig.prompter->revealed.back(), file);
        }
        if (c.revealLocation) {
            QTest::mouseClick(sheet->revealLocationButton(), Qt::LeftButton);
            ASSERT_FALSE(rig.prompter->revealed.empty());
            EXPECT_EQ(rig.prompter->revealed.back(), model.options.parentDirectory);
            EXPECT_TRUE(store().shell().isShown(Sheet::showSaveProject)) << "revealing leaves the sheet open";
        }
        // The selected mode is told by its visible border wider than 1. look() is compared at
        // once, without waiting for the motion; what is on screen is checked through shownLook()
        // in the chips' test.
        for (const ProjectMediaMode mode : kProjectMediaModes)
            EXPECT_EQ(sheet->chip(mode)->look().border.alpha() > 0 &&
                          sheet->chip(mode)->look().borderWidth > 1,
                      mode == model.options.mediaMode);
        savePng(*root->sheet(Sheet::showSaveProject), c.png);
        // Cancel or Skip, depending on the purpose. It closes the sheet so that the next row opens
        // a fresh one.
        QTest::mouseClick(sheet->secondaryButton(), Qt::LeftButton);
        rig.settle();
        EXPECT_FALSE(root->sheet(Sheet::showSaveProject));
    }
}

TEST_F(SheetFixture, TypingTheNameUpdatesThePreviewAtOnceAndAnEmptyNameIsUntitled) {
    // Both defaults are written before opening, since a sheet takes its options from them when it
    // opens. They put the folder and "Media/" in the expected preview.
    rig.settings->setBool(UIPrefs::Key::defaultCreateProjectFolder.name, true);
    rig.settings->setBool(UIPrefs::Key::defaultCopyMediaOnSave.name, true);
    ProjectSheet* sheet = open(SaveProjectPurpose::saveAs);
    ASSERT_TRUE(sheet);
    const fs::path parent = files().project().saveProjectModel()->options.parentDirectory;
    focusName(sheet);
    // Selecting the proposed name first makes the typing replace it instead of adding to it.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), "Gala/Night");
    rig.settle();
    EXPECT_EQ(files().project().saveProjectModel()->options.projectName, "Gala/Night");
    EXPECT_EQ(sheet->nameField()->text(), "Gala/Night") << "the field keeps what is typed";
    EXPECT_EQ(sheet->previewLabel()->text().replace('\n', ' '),
              "Gala Night/  \u00b7  Gala Night.quorvale + Media/ + Backups/");
    EXPECT_EQ(sheet->previewLabel()->toolTip().toStdString(), (parent / "Gala Night" / "Gala Night.quorvale").string());

    sheet->nameField()->selectAll();
    // With the whole text selected, one Backspace empties the field.
    QTest::keyClick(sheet->nameField(), Qt::Key_Backspace);
    rig.settle();
    EXPECT_EQ(sheet->previewLabel()->text().replace('\n', ' '),
              "Untitled Show/  \u00b7  Untitled Show.quorvale + Media/ + Backups/");
    EXPECT_TRUE(sheet->primaryButton()->isEnabled()) << "an empty name still saves, as Untitled Show";
}

TEST_F(SheetFixture, TheChipsAndTheFolderOptionRememberTheirDefaultEvenWhenCancelled) {
    ProjectSheet* sheet = open(SaveProjectPurpose::saveAs);
    ASSERT_TRUE(sheet);
    const QString containedText = sheet->modeDescriptionLabel()->text();
    // Makes sure the sheet starts as contained, or the switch to linked below would change
    // nothing.
    ASSERT_TRUE(sheet->previewLabel()->text().contains("Media/"));

    QVButton* linked = sheet->chip(ProjectMediaMode::linked);
    for (int pass = 0; pass < 2; ++pass) { // pressing the selected chip again keeps it selected
        QTest::mouseClick(linked, Qt::LeftButton);
        rig.settle();
    }
    EXPECT_EQ(files().project().saveProjectModel()->options.mediaMode, ProjectMediaMode::linked);
    EXPECT_NE(sheet->modeDescriptionLabel()->text(), containedText);
    EXPECT_EQ(sheet->modeDescriptionLabel()->text(),
              "Leave files where they are (app Demo Sounds or your drive). Project stores paths only.");
    EXPECT_FALSE(sheet->previewLabel()->text().contains("Media/"));
    // One chip gains the wide border while the other loses it, so both motions must end before the
    // widths 1.5 and 1.0 can be read.
    finishMotion(linked);
    finishMotion(sheet->chip(ProjectMediaMode::contained));
    EXPECT_EQ(linked->shownLook().borderWidth, 1.5);
    EXPECT_EQ(sheet->chip(ProjectMediaMode::contained)->shownLook().borderWidth, 1.0);
    savePng(*root->sheet(Sheet::showSaveProject), "project_sheet_linked");

    tick(sheet->createFolderBox());
    EXPECT_FALSE(files().project().saveProjectModel()->options.createProjectFolder);
    // The middle dot separates the project folder from the document in the preview, so it goes
    // when no folder is made.
    EXPECT_FALSE(sheet->previewLabel()->text().contains(QStringLiteral("\u00b7")));

    press(sheet, Qt::Key_Escape);
    EXPECT_FALSE(store().shell().isShown(Sheet::showSaveProject));
    // Escape has cancelled the sheet by now. The values are read by raw key and again through
    // UIPrefs.
    EXPECT_EQ(SettingsStore::standard().boolValue(UIPrefs::Key::defaultCopyMediaOnSave.name), false);
    EXPECT_EQ(SettingsStore::standard().boolValue(UIPrefs::Key::defaultCreateProjectFolder.name), false);
    EXPECT_FALSE(UIPrefs::defaultCopyMediaOnSave());
    EXPECT_FALSE(UIPrefs::defaultCreateProjectFolder());
}

TEST_F(SheetFixture, SaveAndStartWritesTheProjectWhereThePreviewSays) {
    const fs::path shows = rig.folder / "Shows";
    fs::create_directories(shows);
    // Here the new show itself brings up the sheet; the test does not ask for it through open().
    store().files().newShow(false);
    rig.settle();
    ProjectSheet* sheet = shownSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(files().project().saveProjectModel()->purpose, SaveProjectPurpose::newShow);

    // The answer must be ready before the click, because pressing the button brings up the folder
    // panel.
    rig.prompter->openAnswers = {shows};
    QTest::mouseClick(sheet->changeButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(sheet->folderNameLabel()->fullText(), "Shows");
    focusName(sheet);
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), "Gala/Night");
    rig.settle();
    const QString preview = sheet->previewLabel()->text().replace('\n', ' ');
    EXPECT_EQ(preview, "Gala Night/  \u00b7  Gala Night.quorvale + Media/ + Backups/");
    // The path is taken from what the sheet displays, so the files checked later are compared with
    // what the operator was told.
    const fs::path document = sheet->previewLabel()->toolTip().toStdString();
    EXPECT_EQ(document, shows / "Gala Night" / "Gala Night.quorvale");
    savePng(*root->sheet(Sheet::showSaveProject), "project_sheet_new_show_named");

    press(sheet, Qt::Key_Return);
    // Writing goes through the file queue, so the disk is looked at only after the queue has
    // finished.
    files().queue().waitForSaves();
    EXPECT_TRUE(fs::is_regular_file(document));
    EXPECT_TRUE(fs::is_directory(shows / "Gala Night" / "Media"));
    EXPECT_TRUE(fs::is_directory(shows / "Gala Night" / "Backups"));
    EXPECT_EQ(store().document().setURL(), document);
    // The show takes the cleaned name, "Gala Night", not the "Gala/Night" that was typed.
    EXPECT_EQ(store().document().show().name, "Gala Night");
    EXPECT_EQ(store().shell().statusMessage(), "Project saved \u00b7 Contained media lands in Media/ when you add audio");
    // Stored by the Change button's folder choice, not by typing the name.
    EXPECT_EQ(SettingsStore::standard().stringValue(UIPrefs::Key::defaultProjectsDirectory.name), shows.string());
    EXPECT_FALSE(root->sheet(Sheet::showSaveProject));
    rig.settle();
    // The model goes away with the finished sheet, so later code must not count on it.
    EXPECT_FALSE(files().project().saveProjectModel());
}

TEST_F(SheetFixture, ReturnSavesAndEscapeCancelsASaveButANewShowIgnoresEscape) {
    struct Case {
        SaveProjectPurpose purpose;
        Qt::Key key;
        bool closes;
        bool writes;
    };
    // Key_Enter is the keypad's key and must save just as Key_Return does.
    const std::vector<Case> cases{
        {SaveProjectPurpose::save, Qt::Key_Return, true, true},
        {SaveProjectPurpose::saveAs, Qt::Key_Enter, true, true},
        {SaveProjectPurpose::newShow, Qt::Key_Return, true, true},
        {SaveProjectPurpose::save, Qt::Key_Escape, true, false},
        {SaveProjectPurpose::saveAs, Qt::Key_Escape, true, false},
        {SaveProjectPurpose::newShow, Qt::Key_Escape, false, false},
    };
    // In the stacks workspace Return is GO: behind the sheet it must not fire the stack.
    store().files().ensureStacksExist();
    for (const auto& pad : store().document().currentPage().buttons)
        if (pad.filePath) store().stacks().appendStep(pad);
    // GO on a stack without steps could not move the playhead, and the check in the loop would
    // pass for no reason.
    ASSERT_FALSE(store().stacks().activeStack()->steps.empty());
    int round = 0;
    // Six cases in two workspaces make twelve rounds.
    for (const WorkspaceMode workspace : {WorkspaceMode::board, WorkspaceMode::stacks})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.purpose)) + " key " + std::to_string(int(c.key)) + " in " +
                     (workspace == WorkspaceMode::stacks ? "stacks" : "board"));
        store().view().setWorkspaceMode(workspace);
        // Taken before the sheet opens, so that a GO set off by any key of this round would show
        // as a difference.
        const std::int64_t playhead = store().stacks().stackPlayhead();
        // An earlier round may have saved the show. With a file, a plain save would become a
        // linked one and have no location to choose.
        store().document().setSetURL(std::nullopt);
        ProjectSheet* sheet = open(c.purpose);
        ASSERT_TRUE(sheet);
        // Names run from "Round 1" to "Round 12", so a file written in one round can't be taken
        // for another's.
        const std::string name = "Round " + std::to_string(++round);
        focusName(sheet);
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), QString::fromStdString(name));
        // Read before the key is pressed, because finishing the sheet removes the model.
        const fs::path target = files().project().saveProjectModel()->options.projectURL();
        press(sheet, c.key);
        files().queue().waitForSaves();
        // Checks the store's flag and the window's dialog separately, since the second follows the
        // first.
        EXPECT_EQ(!store().shell().isShown(Sheet::showSaveProject), c.closes);
        EXPECT_EQ(!root->sheet(Sheet::showSaveProject), c.closes);
        EXPECT_EQ(fs::exists(target), c.writes) << target;
        EXPECT_EQ(store().stacks().stackPlayhead(), playhead) << "the show behind the sheet does not GO";
        if (!c.closes) {
            EXPECT_TRUE(files().project().saveProjectModel()) << "Escape leaves a new show's sheet as it is";
            // Escape left the sheet open, so Skip is pressed here to clear it for the next round.
            QTest::mouseClick(shownSheet()->secondaryButton(), Qt::LeftButton);
            rig.settle();
            EXPECT_EQ(store().shell().statusMessage(), "Blank show ready \u00b7 save anytime with Ctrl+S");
            EXPECT_FALSE(fs::exists(target)) << "Skip writes nothing";
        }
        rig.settle();
    }
}

TEST_F(SheetFixture, ALongFolderStaysOnOneLineAndALongNameOnTwo) {
    fs::path deep = rig.folder / "Shows";
    // Eight nested folders of 27 characters each, far more than the path label can show on one
    // line.
    for (int i = 0; i < 8; ++i)
        deep /= "a rather long folder name " + std::to_string(i);
    fs::create_directories(deep);
    // Stored before opening, so that the sheet proposes this folder.
    rig.settings->setString(UIPrefs::Key::defaultProjectsDirectory.name, deep.string());
    store().document().editShow([](ShowSet& s) {
        // At 80 characters the name is below the limit of 200, so it is the wrapping, not the
        // cleaning, that shortens the preview.
        s.name = "The Annual Midwinter Gala and Fundraising Night of the Riverside Community Choir";
    });
    ProjectSheet* sheet = open(SaveProjectPurpose::saveAs);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->folderPathLabel()->isElided());
    EXPECT_EQ(sheet->folderPathLabel()->toolTip().toStdString(), deep.string());
    // One line of the label's font high means that the path was elided and not wrapped.
    EXPECT_EQ(sheet->folderPathLabel()->height(), sheet->folderPathLabel()->fontMetrics().height());
    const QString preview = sheet->previewLabel()->text();
    EXPECT_LE(preview.count('\n'), 1) << "at most two lines";
    EXPECT_TRUE(preview.endsWith(QStringLiteral("\u2026"))) << preview.toStdString();
    // Allows one pixel of difference between the text's wanted width and the label's.
    EXPECT_LE(sheet->previewLabel()->sizeHint().width(), sheet->previewLabel()->width() + 1);
    savePng(*root->sheet(Sheet::showSaveProject), "project_sheet_long");
}

TEST_F(SheetFixture, WithoutAModelTheSheetIsEmptyAndEscapeClosesIt) {
    // Raises the sheet by its flag alone, without openSaveProjectSheet, so no model exists.
    store().shell().setShown(Sheet::showSaveProject, true);
    rig.settle();
    ProjectSheet* sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->content()->isVisible());
    // Sent to the dialog because the name field is hidden along with the rest of the content.
    QTest::keyClick(root->sheet(Sheet::showSaveProject), Qt::Key_Escape);
    rig.settle();
    EXPECT_FALSE(store().shell().isShown(Sheet::showSaveProject));
    // Closing a sheet without a model must not go through Skip, which would announce a blank show.
    EXPECT_EQ(store().shell().statusMessage().find("Blank show ready"), std::string::npos);
}

TEST_F(SheetFixture, FileNewBlankShowOpensTheSheetAndSaveGoesThroughIt) {
    shell::MenuServices services = shell::menuServices(store(), root->parts());
    // The pointer deletes the menu at the end of the test, before TearDown destroys the window it
    // was built with.
    std::unique_ptr<QMenu> file(shell::buildFileMenu(services, root.get()));
    ASSERT_TRUE(services.projectSheet);

    for (const bool prompt : {true, false}) {
        SCOPED_TRACE(prompt ? "prompt on" : "prompt off");
        rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt.name, prompt);
        shell::findCommand(file.get(), "New Blank Show")->trigger();
        rig.settle();
        ProjectSheet* sheet = shownSheet();
        // With the prompt off there must be no sheet, and the loop ends on the next line. With it
        // on, a missing sheet stops the test before it is used.
        ASSERT_EQ(sheet != nullptr, prompt);
        if (!sheet) break;
        EXPECT_EQ(sheet->titleLabel()->text(), "New Project");
        EXPECT_TRUE(sheet->showOnNewBlankBox()->isChecked());
        // Unticking the start-up option is remembered, and a later New Blank Show goes without the sheet.
        tick(sheet->showOnNewBlankBox());
        QTest::mouseClick(sheet->secondaryButton(), Qt::LeftButton);
        rig.settle();
        EXPECT_FALSE(UIPrefs::showNewShowSetupPrompt());
        // The same command again in the same round: what turned the sheet off is the unticked box,
        // not the setting written by the test.
        shell::findCommand(file.get(), "New Blank Show")->trigger();
        rig.settle();
        EXPECT_FALSE(shownSheet());
    }

    // Save on a show without a file opens the sheet, not a file panel.
    shell::findCommand(file.get(), QStringLiteral("Save Project\u2026"))->trigger();
    rig.settle();
    ProjectSheet* sheet = shownSheet();
    ASSERT_TRUE(sheet);
    // With no file to update, the Save command asks for a location and so opens the sheet as a
    // Save As.
    EXPECT_EQ(files().project().saveProjectModel()->purpose, SaveProjectPurpose::saveAs);
    EXPECT_TRUE(rig.prompter->panelsShown.empty());
}

} // namespace
