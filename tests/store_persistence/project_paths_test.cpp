#include "PersistenceFixture.h"
#include "model/json/JsonCodec.h"

#include <cstdlib>

using namespace qv;
using test::padPath;
using test::PersistenceFixture;
using test::setPad;
namespace fs = std::filesystem;
using P = ProjectPackage;

namespace {

// A media search that answers from a table and remembers what it was asked.
struct SearchStub {
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;
    P::MediaResolver resolver() {
        return [this](const std::string& text) -> std::optional<std::string> {
            asked.push_back(text);
            if (auto it = answers.find(text); it != answers.end()) return it->second;
            return std::nullopt;
        };
    }
};

class ProjectPathsTest : public test::ProjectFixture {
protected:
    std::optional<std::string> home;
    void SetUp() override {
        ProjectFixture::SetUp();
        if (const char* h = std::getenv("HOME")) home = h;
        ::setenv("HOME", (root / "home").c_str(), 1);
        P::ensureProjectScaffold(project.document);
    }
    void TearDown() override {
        if (home) ::setenv("HOME", home->c_str(), 1);
        ProjectFixture::TearDown();
    }
};

} // namespace

TEST_F(PersistenceFixture, ScaffoldGoesBesideTheDocumentAndKeepsWhatIsThere) {
    const fs::path folder = docs / "Shows";
    write(folder / "notes.txt", "mine");
    write(folder / "Media" / "old.wav", "old");
    EXPECT_TRUE(P::ensureProjectScaffold(folder / "Final.quorvale"));
    for (const char* sub : {"Media", "Backups", "Audio Editor"})
        EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
    EXPECT_EQ(read(folder / "notes.txt"), "mine");
    EXPECT_EQ(read(folder / "Media" / "old.wav"), "old");
    // A file where a folder belongs: the others are still made, and the caller learns of it.
    write(docs / "Other" / "Backups", "a file");
    EXPECT_FALSE(P::ensureProjectScaffold(docs / "Other" / "Other.quorvale"));
    EXPECT_TRUE(fs::is_directory(docs / "Other" / "Audio Editor"));
}

TEST(ProjectPackageNames, SanitizedNameIsOneSafeName) {
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"Cup Final", "Cup Final"},
        {"  Cup Final \n", "Cup Final"},
        {"a/b", "a b"},
        {"a//b", "a b"},
        {"a /b", "a  b"},
        {"a /", "a "},
        {"/a:b\\c?d%e*f|g\"h<i>j", "a b c d e f g h i j"},
        {"", "Untitled Show"},
        {" / :: ", "Untitled Show"},
        {".", "Untitled Show"},
        {"..", "Untitled Show"},
        {"/../", "Untitled Show"},
        {"...", "..."},
        {"tab\there", "tab here"},
        {std::string("nul\0byte", 8), "nul byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::sanitizedName(c.name), c.expected) << c.name;
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xc3\xa9"; // é, two bytes
    const std::string cut = P::sanitizedName(longName);
    EXPECT_EQ(cut.size(), 200u);
    EXPECT_EQ(cut, longName.substr(0, 200)) << "whole characters only";
}

TEST(ProjectPackageNames, MediaFilesAreKnownByExtension) {
    for (const char* name : {"a.wav", "B.MP3", "c.flac", "clip.mov", "x.y.m4a"})
        EXPECT_TRUE(P::isMediaFileName(name)) << name;
    for (const char* name : {"id_rsa", "show.quorvale", "notes.txt", ".wav", "wav", "a.wav.bak"})
        EXPECT_FALSE(P::isMediaFileName(name)) << name;
}

TEST_F(ProjectPathsTest, ResolvingFindsFilesInTheirOrderOfPlaces) {
    write(project.media("Crowd/roar.wav"), "roar");
    write(project.media("moved.wav"), "moved");
    write(project.folder / "loose.wav", "loose");
    write(root / "home" / "Music" / "walk.wav", "walk");
    write(root / "elsewhere" / "horn.wav", "horn");
    write(root / "search" / "gone.wav", "found by search");
    SearchStub search;
    search.answers["/old/machine/gone.wav"] = (root / "search" / "gone.wav").string();
    search.answers["/old/machine/moved.wav"] = (root / "search" / "gone.wav").string();

    struct Case {
        std::string stored;
        std::optional<fs::path> expected;
        P::FoundBy by;
    };
    const Case cases[] = {
        {"Media/Crowd/roar.wav", project.media("Crowd/roar.wav"), P::FoundBy::storedPath},
        {"  Media/Crowd/roar.wav\n", project.media("Crowd/roar.wav"), P::FoundBy::storedPath},
        {"loose.wav", project.folder / "loose.wav", P::FoundBy::storedPath},
        {"Sounds/moved.wav", project.media("moved.wav"), P::FoundBy::nameInProject},
        // Only the Media folder itself is tried by name, not its sub-folders.
        {"Media/roar.wav", std::nullopt, P::FoundBy::storedPath},
        {(root / "elsewhere" / "horn.wav").string(), root / "elsewhere" / "horn.wav", P::FoundBy::storedPath},
        {"~/Music/walk.wav", root / "home" / "Music" / "walk.wav", P::FoundBy::storedPath},
        // An absolute path whose file is gone: the search first, then the project's Media by name.
        {"/old/machine/gone.wav", root / "search" / "gone.wav", P::FoundBy::search},
        {"/old/machine/moved.wav", root / "search" / "gone.wav", P::FoundBy::search},
        {"/old/machine/roar.wav", std::nullopt, P::FoundBy::storedPath},
        {"   ", std::nullopt, P::FoundBy::storedPath},
    };
    for (const auto& c : cases) {
        const auto r = P::resolve(c.stored, project.document, search.resolver());
        EXPECT_EQ(r.path, c.expected ? std::optional(c.expected->string()) : std::nullopt) << c.stored;
        if (c.expected) {
            EXPECT_EQ(r.foundBy, c.by) << c.stored;
        }
        EXPECT_FALSE(r.refused) << c.stored;
    }
    EXPECT_FALSE(P::resolve(std::nullopt, project.document));
    // Without the search the moved file is found in Media by name, as a relink.
    const auto r = P::resolve(std::string("/old/machine/moved.wav"), project.document);
    EXPECT_EQ(r.path, project.media("moved.wav").string());
    EXPECT_TRUE(r.relinked());
}

// A document (or a project) is someone else's text: its relative paths stay inside its folder.
TEST_F(ProjectPathsTest, RelativePathsNeverLeaveTheProjectFolder) {
    write(docs / "secret.wav", "outside");
    write(root / "private" / "id_rsa", "key");
    fs::create_symlink(root / "private" / "id_rsa", project.media("key.wav"));
    fs::create_symlink(root / "private", project.folder / "linked");
    SearchStub search;
    for (const char* stored : {"../secret.wav", "../../../../../../etc/passwd", "Media/../../secret.wav",
                               "Media/key.wav", "linked/id_rsa", ".."}) {
        search.asked.clear();
        const auto r = P::resolve(std::string(stored), project.document, search.resolver());
        EXPECT_FALSE(r) << stored;
        EXPECT_TRUE(r.refused) << stored;
        EXPECT_TRUE(search.asked.empty()) << stored << " must not reach the search";
    }
    // Steps up that stay inside are fine.
    write(project.media("a.wav"), "a");
    EXPECT_TRUE(P::resolve(std::string("Media/../Media/a.wav"), project.document));
    // Without a project, a relative path goes only to the search, and never with a step up.
    search.answers["x.wav"] = project.media("a.wav").string();
    EXPECT_EQ(P::resolvePath(std::string("x.wav"), std::nullopt, search.resolver()), project.media("a.wav").string());
    EXPECT_TRUE(P::resolve(std::string("../x.wav"), std::nullopt, search.resolver()).refused);
    // A search answer that is not an absolute existing path is not taken.
    search.answers["y.wav"] = "Media/a.wav";
    EXPECT_FALSE(P::resolve(std::string("y.wav"), std::nullopt, search.resolver()));
}

TEST_F(ProjectPathsTest, SaveWritesMediaFormsIntoACopyAndLoadMakesThemAbsolute) {
    write(project.media("Crowd/roar.wav"), "roar");
    write(project.media("plain.wav"), "plain");
    write(project.folder / "Media Old" / "old.wav", "old");
    write(root / "home" / "Music" / "walk.wav", "walk");
    ShowSet live = show("Final");
    setPad(live, 0, project.media("Crowd/roar.wav").string());
    setPad(live, 1, (project.folder / "Media Old" / "old.wav").string());
    setPad(live, 2, "~/Music/walk.wav");
    setPad(live, 3, "/nowhere/lost.wav");
    setPad(live, 4, project.media("plain.wav").string(), ButtonKind::placeholder); // every kind
    const ShowSet before = live;

    const ShowSet saved = P::relativizedForSave(live, project.document);
    EXPECT_EQ(live, before) << "the live show keeps its absolute paths";
    EXPECT_EQ(padPath(saved, 0), "Media/Crowd/roar.wav");
    EXPECT_EQ(padPath(saved, 1), (project.folder / "Media Old" / "old.wav").string());
    EXPECT_EQ(padPath(saved, 2), "~/Music/walk.wav");
    EXPECT_EQ(padPath(saved, 3), "/nowhere/lost.wav");
    EXPECT_EQ(padPath(saved, 4), "Media/plain.wav");

    ShowSet loaded = saved;
    const auto report = P::absolutizePathsAfterLoad(loaded, project.document);
    EXPECT_EQ(padPath(loaded, 0), project.media("Crowd/roar.wav").string());
    EXPECT_EQ(padPath(loaded, 2), (root / "home" / "Music" / "walk.wav").string());
    EXPECT_EQ(padPath(loaded, 3), "/nowhere/lost.wav") << "unresolved paths stay byte for byte";
    EXPECT_EQ(report.rewritten, 3);
    EXPECT_EQ(report.relinked, 0);
    EXPECT_EQ(report.missing, 1);
}

TEST_F(ProjectPathsTest, TheSavesPathFormWritesTheTextOfTheRelativizedCopy) {
    // Every way a stored path meets the Media folder: the encoder given the save's form writes, byte for
    // byte, what encoding the relativized copy writes, and the show is left as it was.
    write(project.media("Crowd/roar.wav"), "roar");
    write(project.media("plain.wav"), "plain");
    write(project.media("found-by-name.wav"), "x");
    write(project.folder / "Media Old" / "old.wav", "old");
    write(root / "home" / "Music" / "walk.wav", "walk");
    write(root / "home" / "Media" / "plain.wav", "not the project's");
    fs::create_symlink(project.media("plain.wav"), outside.parent_path() / "link.wav");
    const std::vector<std::optional<std::string>> paths = {
        project.media("Crowd/roar.wav").string(),                           // in Media, below a folder
        project.media("plain.wav").string() + "  ",                         // in Media, white space after
        project.media("gone.wav").string(),                                 // in Media's place, missing
        (project.folder / "Media Old" / "old.wav").string(),                // beside Media
        "/old/laptop/Final/Media/found-by-name.wav",                        // missing, its name in Media
        "/old/laptop/Final/Media/lost.wav",                                 // missing, not in Media either
        (project.folder / "Media" / ".." / "Media" / "plain.wav").string(), // steps that stay inside
        (outside.parent_path() / "link.wav").string(),                      // a link to a file in Media
        "~/Music/walk.wav",
        "~/Media/plain.wav",
        "Media/plain.wav", // already relative
        "Media/Crowd/../plain.wav",
        "Media/lost.wav",
        "../../etc/passwd", // refused
        "",
        std::nullopt,
        // Outside Media with a name it holds, written in forms the text alone does not tell apart.
        "/old/laptop//Final/Media/found-by-name.wav",
        "/old/./laptop/found-by-name.wav",
        "/old/laptop/found-by-name.wav/",
        "/old/laptop/found-by-name.wav\u00a0", // a Unicode blank after
        project.media("Crowd/x/../roar.wav").string(),
    };
    ShowSet live = show("Final");
    for (std::size_t i = 0; i < paths.size(); ++i)
        setPad(live, i, paths[i], i % 4 == 3 ? ButtonKind::placeholder : ButtonKind::sound);
    const ShowSet before = live;
    const json::PathForm form = P::padPathFormForSave(project.document);
    const auto formed = json::encodePretty(live, &form);
    const auto copied = json::encodePretty(P::relativizedForSave(live, project.document));
    ASSERT_TRUE(formed && copied);
    EXPECT_EQ(live, before);
    EXPECT_EQ(*formed.text, *copied.text);
    // The copy did change paths: the comparison is not between two untouched shows.
    const ShowSet saved = P::relativizedForSave(live, project.document);
    EXPECT_EQ(padPath(saved, 4), "Media/found-by-name.wav");
    EXPECT_EQ(padPath(saved, 0), "Media/Crowd/roar.wav");
    EXPECT_EQ(padPath(saved, 16), "Media/found-by-name.wav");
}

TEST_F(ProjectPathsTest, AProjectMovedElsewhereFindsItsMediaAndReportsRelinksAndRefusals) {
    write(project.media("Crowd/roar.wav"), "roar");
    write(project.media("found-by-name.wav"), "x");
    ShowSet live = show("Final");
    setPad(live, 0, project.media("Crowd/roar.wav").string());
    setPad(live, 2, "../../etc/passwd");
    ShowSet saved = P::relativizedForSave(live, project.document);
    // A path written on another machine, whose file now lies in the project's Media folder.
    setPad(saved, 1, "/old/laptop/Final/Media/found-by-name.wav");
    const auto text = json::encodePretty(saved);
    ASSERT_TRUE(text);
    write(project.document, *text.text);

    const fs::path movedFolder = root / "usb" / "Final";
    fs::create_directories(movedFolder.parent_path());
    fs::rename(project.folder, movedFolder);
    const fs::path movedDocument = movedFolder / "Final.quorvale";
    auto opened = json::decodeText<ShowSet>(read(movedDocument));
    ASSERT_TRUE(opened) << opened.error;
    const auto report = P::absolutizePathsAfterLoad(*opened.value, movedDocument);
    EXPECT_EQ(padPath(*opened.value, 0), (movedFolder / "Media" / "Crowd" / "roar.wav").string());
    EXPECT_EQ(padPath(*opened.value, 1), (movedFolder / "Media" / "found-by-name.wav").string());
    EXPECT_EQ(padPath(*opened.value, 2), "../../etc/passwd");
    EXPECT_EQ(report.rewritten, 2);
    EXPECT_EQ(report.relinked, 1);
    EXPECT_EQ(report.refused, std::vector<std::string>{"../../etc/passwd"});
}

TEST_F(ProjectPathsTest, RelativeMediaPathKeepsSubFoldersBelowMedia) {
    EXPECT_EQ(P::relativeMediaPath(project.media("Crowd/roar.wav"), project.document), "Media/Crowd/roar.wav");
    EXPECT_EQ(P::relativeMediaPath(project.folder / "Media" / "." / "a.wav", project.document), "Media/a.wav");
    EXPECT_EQ(P::relativeMediaPath(root / "elsewhere" / "b.wav", project.document), "Media/b.wav");
}
