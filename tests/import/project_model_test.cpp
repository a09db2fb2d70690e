// The sheet's model in the store: where a save with given choices writes and what the preview line says
// (names cleaned as one file name, never leading out of the chosen folder), the defaults each control
// remembers at once whatever the sheet's outcome, and the folder chooser.
#include <gtest/gtest.h>

#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/SaveProject.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "support/StoreRig.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Tests the naming and remembering behind the project sheet with no window. The first two tests
// fill SaveProjectOptions and SaveProjectModel by hand and check what they compute. The others run
// on a started store through SheetModelRig: a sheet is opened for a purpose, ProjectSave's setters
// change the open model and store the defaults, and finishSaveProject ends it. rig.settle()
// follows the finish before the next sheet is opened. The settings store and the prompter's
// prepared answers are the state that carries over from one step to the next within a test.
struct PathCase {
    std::string name;
    bool folder;
    ProjectMediaMode mode;
    std::string preview;
    fs::path relative; // the document under the parent folder
};

TEST(ProjectSheetModel, PreviewAndDocumentPathFollowTheCleanedName) {
    // A 300-character name is cut to 200. The limit counts the name without its extension, so the
    // document's file name comes to 209 characters with ".quorvale".
    const std::string longName(300, 'x');
    const std::string cut(200, 'x');
    const auto contained = ProjectMediaMode::contained;
    const auto linked = ProjectMediaMode::linked;
    // The rows fix the cleaning rules. A run of forbidden characters becomes one space, so "A//B"
    // gives "A B", while a space already there is kept, so "Act 1: Opening" gets two. Outer spaces
    // are trimmed. What ends up empty, or is just "." or "..", becomes "Untitled Show". Leading
    // dots otherwise stay: "../Escape" turns into the single folder name ".. Escape".
    const std::vector<PathCase> cases{
        {"Gala/Night", true, contained, "Gala Night/  \u00b7  Gala Night.quorvale + Media/ + Backups/",
         "Gala Night/Gala Night.quorvale"},
        {"Gala/Night", true, linked, "Gala Night/  \u00b7  Gala Night.quorvale + Backups/",
         "Gala Night/Gala Night.quorvale"},
        {"Gala/Night", false, contained, "Gala Night.quorvale + Media/ + Backups/", "Gala Night.quorvale"},
        {"Gala", false, linked, "Gala.quorvale + Backups/", "Gala.quorvale"},
        {"Act 1: Opening", false, linked, "Act 1  Opening.quorvale + Backups/", "Act 1  Opening.quorvale"},
        {"A//B", false, linked, "A B.quorvale + Backups/", "A B.quorvale"},
        {" Gala ", true, contained, "Gala/  \u00b7  Gala.quorvale + Media/ + Backups/", "Gala/Gala.quorvale"},
        {"", true, contained, "Untitled Show/  \u00b7  Untitled Show.quorvale + Media/ + Backups/",
         "Untitled Show/Untitled Show.quorvale"},
        {"   ", false, contained, "Untitled Show.quorvale + Media/ + Backups/", "Untitled Show.quorvale"},
        {"/:\\?%*|\"<>", true, linked, "Untitled Show/  \u00b7  Untitled Show.quorvale + Backups/",
         "Untitled Show/Untitled Show.quorvale"},
        // Dots: "." and ".." would name the parent itself or its parent.
        {"..", true, linked, "Untitled Show/  \u00b7  Untitled Show.quorvale + Backups/",
         "Untitled Show/Untitled Show.quorvale"},
        {".", false, linked, "Untitled Show.quorvale + Backups/", "Untitled Show.quorvale"},
        {"../Escape", true, linked, ".. Escape/  \u00b7  .. Escape.quorvale + Backups/", ".. Escape/.. Escape.quorvale"},
        {".hidden", false, linked, ".hidden.quorvale + Backups/", ".hidden.quorvale"},
        {longName, true, linked, cut + "/  \u00b7  " + cut + ".quorvale + Backups/", fs::path(cut) / (cut + ".quorvale")},
    };
    // The test does not create this folder; the checks compare path values, not files.
    const fs::path parent = "/srv/shows";
    for (const auto& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\" folder " + (c.folder ? "on" : "off"));
        SaveProjectOptions o;
        o.projectName = c.name;
        o.parentDirectory = parent;
        o.createProjectFolder = c.folder;
        o.mediaMode = c.mode;
        EXPECT_EQ(o.outcomeLine(), c.preview);
        EXPECT_EQ(o.projectURL(), parent / c.relative);
        // Cleaning applies to the computed path and preview; writing it back into projectName
        // would change the text under the operator's cursor.
        EXPECT_EQ(o.projectName, c.name) << "the name stays as typed";
        // Whatever the name, the document stays in the chosen folder (or one folder below it).
        const fs::path inside = o.projectURL().lexically_relative(parent);
        // lexically_relative works on the path text alone and gives an empty path when no relative
        // form exists.
        EXPECT_FALSE(inside.empty());
        // A first component of ".." would mean that the document had climbed out of the parent
        // folder.
        EXPECT_NE(*inside.begin(), "..");
        // Counts path components: "Gala Night/Gala Night.quorvale" has two, "Gala.quorvale" one. A
        // separator surviving in the name would add another and fail here.
        EXPECT_EQ(std::distance(inside.begin(), inside.end()), c.folder ? 2 : 1);
    }
}

// Both conditions are needed: a save without a file is not linked, and neither is a Save As or a
// new show although a file is there.
TEST(ProjectSheetModel, OnlyAPlainSaveOfAShowWithAFileIsLinked) {
    struct Case {
        SaveProjectPurpose purpose;
        bool hasFile;
        bool linked;
    };
    for (const Case c : {Case{SaveProjectPurpose::save, true, true}, Case{SaveProjectPurpose::save, false, false},
                         Case{SaveProjectPurpose::saveAs, true, false}, Case{SaveProjectPurpose::newShow, true, false}}) {
        SaveProjectModel m;
        m.purpose = c.purpose;
        if (c.hasFile) m.linkedPath = "/srv/shows/Gala.quorvale";
        EXPECT_EQ(m.isLinkedSave(), c.linked) << int(c.purpose) << " " << c.hasFile;
    }
}

struct SheetModelRig : ::testing::Test {
    test::StoreRig rig;
    AppStore* store = nullptr;
    // rig.start() creates the store, so files() may be used only after this has run.
    void SetUp() override {
        store = &rig.start();
        // The start show is the demo, which has a file; a sheet for it proposes that file's folder.
        store->document().setSetURL(std::nullopt);
    }
    ShowFiles& files() { return store->files(); }
    SettingsStore& settings() { return SettingsStore::standard(); }
};

TEST_F(SheetModelRig, EachControlRemembersItsDefaultAtOnceAndACancelKeepsIt) {
    // A row drives one control three ways: set calls its setter, field reads the open sheet's
    // options, and readBack asks UIPrefs. Media mode is an enum in the options but a Boolean in
    // the settings, with true standing for contained.
    struct Case {
        const char* what;
        std::string_view key;
        std::function<void(ProjectSave&, bool)> set;
        std::function<bool(const SaveProjectOptions&)> field;
        std::function<bool()> readBack;
    };
    const std::vector<Case> cases{
        {"media mode", UIPrefs::Key::defaultCopyMediaOnSave.name,
         [](ProjectSave& f, bool on) {
             f.setSaveProjectMediaMode(on ? ProjectMediaMode::contained : ProjectMediaMode::linked);
         },
         [](const SaveProjectOptions& o) { return o.mediaMode == ProjectMediaMode::contained; },
         [] { return UIPrefs::defaultCopyMediaOnSave(); }},
        {"project folder", UIPrefs::Key::defaultCreateProjectFolder.name,
         [](ProjectSave& f, bool on) { f.setSaveProjectCreateFolder(on); },
         [](const SaveProjectOptions& o) { return o.createProjectFolder; },
         [] { return UIPrefs::defaultCreateProjectFolder(); }},
        {"show on new blank", UIPrefs::Key::showNewShowSetupPrompt.name,
         [](ProjectSave& f, bool on) { f.setSaveProjectShowOnNewBlank(on); },
         [](const SaveProjectOptions& o) { return o.showOnNewBlank; },
         [] { return UIPrefs::showNewShowSetupPrompt(); }},
    };
    for (const auto& c : cases) {
        // Off, on, off makes the setting change in both directions, and the last round must
        // overwrite a stored true.
        for (const bool value : {false, true, false}) {
            SCOPED_TRACE(std::string(c.what) + (value ? " on" : " off"));
            files().project().openSaveProjectSheet(SaveProjectPurpose::newShow);
            // Connected after the sheet opens and disconnected before it is finished, so that only
            // the setter's own signal is counted. The lambda also refers to this local, which ends
            // with the round.
            int announced = 0;
            auto link =
                QObject::connect(&files().project(), &ProjectSave::saveProjectModelChanged, [&] { ++announced; });
            c.set(files().project(), value);
            QObject::disconnect(link);
            EXPECT_EQ(announced, 1);
            EXPECT_EQ(c.field(files().project().saveProjectModel()->options), value);
            // Read by its raw key while the sheet is still open, which shows that storing does not
            // wait for Save or Cancel.
            EXPECT_EQ(settings().boolValue(c.key), value) << "stored at once, as a Boolean";
            files().project().finishSaveProject(SaveProjectSheetResult::cancelled());
            rig.settle();
            EXPECT_EQ(c.readBack(), value) << "kept after Cancel";
            // The next sheet starts from it.
            files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
            // The second sheet has another purpose than the first, so the default is shared
            // between purposes.
            EXPECT_EQ(c.field(files().project().saveProjectModel()->options), value);
            // Finishing this sheet as well lets the next round begin with none open.
            files().project().finishSaveProject(SaveProjectSheetResult::skipped());
            rig.settle();
        }
    }
}

TEST_F(SheetModelRig, TheNameIsKeptAsTypedAndRememberedNowhere) {
    files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
    // Taken after the sheet is open, so the comparison covers just the typing of the name.
    const auto before = settings().keys();
    files().project().setSaveProjectName("  Gala/Night ");
    EXPECT_EQ(files().project().saveProjectModel()->options.projectName, "  Gala/Night ");
    EXPECT_EQ(settings().keys(), before);
}

TEST_F(SheetModelRig, WithoutAnOpenSheetTheControlsChangeNothing) {
    // The setters below act on an open model, so the test means something only if there is none.
    ASSERT_FALSE(files().project().saveProjectModel());
    files().project().setSaveProjectMediaMode(ProjectMediaMode::linked);
    files().project().setSaveProjectCreateFolder(false);
    files().project().setSaveProjectShowOnNewBlank(false);
    files().project().setSaveProjectParentDirectory(rig.folder / "elsewhere");
    // With no sheet open this must not even show the folder panel; panelsShown is checked for that
    // at the end.
    files().project().pickSaveProjectLocation();
    EXPECT_FALSE(files().project().saveProjectModel());
    EXPECT_FALSE(settings().boolValue(UIPrefs::Key::defaultCopyMediaOnSave.name));
    EXPECT_FALSE(settings().boolValue(UIPrefs::Key::defaultCreateProjectFolder.name));
    EXPECT_FALSE(settings().boolValue(UIPrefs::Key::showNewShowSetupPrompt.name));
    EXPECT_FALSE(settings().stringValue(UIPrefs::Key::defaultProjectsDirectory.name));
    EXPECT_TRUE(rig.prompter->panelsShown.empty());
}

TEST_F(SheetModelRig, TheChosenFolderIsStoredAsAPlainPathAndProposedNextTime) {
    // The folder proposed in the rig before any projects folder has been stored.
    const fs::path start = rig.folder / "documents" / "Quorvale";
    const fs::path chosen = rig.folder / "Shows";
    fs::create_directories(chosen);
    files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs);
    EXPECT_EQ(files().project().saveProjectModel()->options.parentDirectory, start);

    // An empty answer makes the prompter act as if the operator cancelled the panel.
    rig.prompter->openAnswers = {std::nullopt};
    files().project().pickSaveProjectLocation();
    // Fatal on a mismatch, because the next line indexes the list.
    ASSERT_EQ(rig.prompter->panelsShown.size(), 1u);
    // Refers into panelsShown, so it is read before the second pick, which can add a panel and
    // move the elements.
    const StoreFilePanel& panel = rig.prompter->panelsShown[0];
    EXPECT_TRUE(panel.foldersOnly);
    EXPECT_EQ(panel.directory, start) << "starts in the sheet's folder";
    EXPECT_EQ(panel.title, "Projects folder \u2014 new shows land here by default");
    EXPECT_EQ(panel.prompt, "Use This Folder");
    EXPECT_EQ(files().project().saveProjectModel()->options.parentDirectory, start)
        << "a cancelled panel changes nothing";
    EXPECT_FALSE(settings().stringValue(UIPrefs::Key::defaultProjectsDirectory.name));

    // The second pick is answered with a folder, which must reach both the open sheet and the
    // stored default.
    rig.prompter->openAnswers = {chosen};
    files().project().pickSaveProjectLocation();
    EXPECT_EQ(files().project().saveProjectModel()->options.parentDirectory, chosen);
    EXPECT_EQ(settings().stringValue(UIPrefs::Key::defaultProjectsDirectory.name), chosen.string())
        << "a plain path, no file:// scheme";
    EXPECT_EQ(settings().stringValue(UIPrefs::Key::defaultProjectsDirectory.name)->find("file:"), std::string::npos);

    files().project().finishSaveProject(SaveProjectSheetResult::cancelled());
    rig.settle();
    // The folder was chosen in a cancelled Save As, yet a new show's sheet proposes it too.
    files().project().openSaveProjectSheet(SaveProjectPurpose::newShow);
    EXPECT_EQ(files().project().saveProjectModel()->options.parentDirectory, chosen);
}

} // namespace
