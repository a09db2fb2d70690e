// Importing whole workspaces: pages and stacks, the workspace search, the errors, the media cache and
// crafted files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "QLabRig.h"
#include "store/persistence/PersistenceFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "support/AllocationCounter.h"
#include "support/Fifo.h"

using namespace qv;
using test::ArchiveWriter;
using test::PlistForm;
using W = ArchiveWriter;
namespace fs = std::filesystem;

namespace {

// The 100-cue workspace in three shapes: binary, XML, and binary with its cue lists stored as a nested
// XML archive in a data item.
struct FormCase {
    // Becomes the suffix of the test's name through the generator below. GoogleTest accepts only
    // letters, digits and underscores there, and each label must be unique within the suite.
    const char* label;
    // Called inside the test body, so an archive is built only for the case that runs, not while
    // the cases are being registered.
    std::function<std::string()> bytes;
};

// Builds two archives, one inside the other. The inner one has an unnamed group as its root,
// holding the list "Main", and is written as XML. Those bytes become the NS.data of an object in
// the outer, binary archive, and cueLists refers to that object. References from inner and outer
// are never mixed: each is used with the writer that made it.
std::string nestedHundred() {
    W inner;
    std::vector<W::Ref> cues;
    for (int i = 1; i <= 100; ++i)
        cues.push_back(inner.audioCue("Cue " + std::to_string(i), "audio/cue-" + std::to_string(i) + ".wav"));
    const auto lists = inner.group("", {inner.group("Main", cues)});
    W outer;
    const auto data = outer.object("NSData", {{"NS.data", W::data(inner.write(lists, PlistForm::xml))}});
    // The workspace name has to stay "Show", because the shared test expects that name for the
    // show and for the cache folder whatever form the bytes take.
    return outer.write(outer.object("Workspace", {{"workspaceName", outer.str("Show")}, {"cueLists", W::uid(data)}}),
                       PlistForm::binary);
}

// One suite for the three forms: the assertions know nothing of the form, so a workspace must
// import identically however it is stored.
class HundredCues : public ::testing::TestWithParam<FormCase> {};

// Of the 100 audio files only cue-7.wav is put on disk. That one case shows a found file, while
// the other 99 cues must still become pads and steps and be counted as missing.
TEST_P(HundredCues, FillPagesOf48AndOneStack) {
    test::QLabRig rig;
    rig.wav(rig.workspaceDir / "audio" / "cue-7.wav", 0.5);
    const auto result = rig.imported(rig.write("Show.qlab5", GetParam().bytes()));
    const auto& show = result.show;
    ASSERT_FALSE(show.groups.empty());
    const auto& board = show.groups.front();
    EXPECT_EQ(board.name, "QLab");
    // The imported board comes first, and the show keeps three more boards beside it.
    EXPECT_EQ(show.groups.size(), 4u);
    ASSERT_EQ(board.pages.size(), 3u);
    const std::vector<std::string> names{"QLab Import", "QLab Import 2", "QLab Import 3"};
    // 100 cues on pages of 48 pads: 48 + 48 + 4. The last page still has 48 buttons, the other 44
    // left blank.
    const std::vector<int> filled{48, 48, 4};
    std::vector<Uuid> padIds;
    for (std::size_t p = 0; p < 3; ++p) {
        const auto& page = board.pages[p];
        EXPECT_EQ(page.name, names[p]);
        EXPECT_EQ(page.isSpecial, p == 0);
        ASSERT_EQ(page.buttons.size(), 48u);
        int titled = 0;
        // A blank title marks a pad that no cue filled. The ids of the titled pads are gathered in
        // page order, so that the stack's steps can be compared with them one by one further down.
        for (const auto& pad : page.buttons)
            if (!pad.title.empty()) {
                ++titled;
                padIds.push_back(pad.id);
            }
        EXPECT_EQ(titled, filled[p]) << page.name;
    }
    // Cue 100 has index 99, and 99 = 2 × 48 + 3, hence the third page and its fourth pad.
    EXPECT_EQ(board.pages[2].buttons[3].title, "Cue 100");
    ASSERT_TRUE(show.stacks);
    ASSERT_EQ(show.stacks->size(), 1u);
    const auto& stack = show.stacks->front();
    EXPECT_EQ(stack.name, "Main");
    EXPECT_EQ(stack.notes, "Imported from QLab cue list");
    ASSERT_EQ(stack.steps.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(stack.steps[i].buttonId, padIds[i]) << i;

    EXPECT_EQ(show.name, "Show");
    EXPECT_EQ(show.notes, "Imported from QLab: Show.qlab5");
    EXPECT_EQ(result.audioCueCount, 100);
    EXPECT_EQ(result.cueListNames, std::vector<std::string>{"Main"});
    EXPECT_EQ(result.missingFiles.size(), 99u);
    EXPECT_EQ(result.missingButtonIds.size(), 99u);
    // A missing file is reported as the workspace writes it, relative path and all, not as the
    // absolute path that was tried.
    EXPECT_EQ(result.missingFiles.front(), "audio/cue-1.wav");
    // Cue 7 has index 6. It is the one cue with a file, so its pad must point at the cached copy,
    // not at the file in the workspace's folder, and carry the length that was measured.
    const auto& found = board.pages[0].buttons[6];
    ASSERT_TRUE(found.filePath);
    EXPECT_TRUE(fs::path(*found.filePath).parent_path() == rig.cacheRoot / "Show");
    EXPECT_NEAR(found.duration, 0.5, 0.01);
    EXPECT_EQ(result.notes, "Imported from QLab workspace “Show.qlab5”.\nAudio 100 · MIDI 0 · Video 0 · Light 0. "
                            "Missing media: 99.\nCue lists → Stacks; cues → Board pads + stack steps.\n"
                            "Network / script / OSC cues skipped (use Remote Control instead).");
}

// The lambdas defer the building of each archive. The last argument turns each label into the
// readable part of the test's name.
INSTANTIATE_TEST_SUITE_P(Forms, HundredCues,
                         ::testing::Values(FormCase{"binary",
                                                    [] { return test::audioWorkspace(100, PlistForm::binary); }},
                                           FormCase{"xml", [] { return test::audioWorkspace(100, PlistForm::xml); }},
                                           FormCase{"nested", nestedHundred}),
                         [](const auto& info) { return std::string(info.param.label); });

// Pads run on from one list to the next without starting a new page, while each list still gets
// its own stack. 30 audio cues and 20 MIDI cues make 50 pads on two pages. M17 is at index 30 + 17
// = 47, the last pad of the first page, and M19 at index 49, the second pad of the next.
TEST(QLabImport, PagesRunAcrossListsAndStepsFindTheirPads) {
    test::QLabRig rig;
    W w;
    std::vector<W::Ref> first, second;
    for (int i = 0; i < 30; ++i)
        first.push_back(w.audioCue("A" + std::to_string(i), "a.wav"));
    for (int i = 0; i < 20; ++i)
        second.push_back(w.cue("MIDICue", {{"name", w.str("M" + std::to_string(i))}}));
    const auto result = rig.imported(rig.write(
        "Two.qlab5", w.write(w.workspace("Two", {w.group("One", first), w.group("Two", second)}), PlistForm::binary)));
    const auto& pages = result.show.groups.front().pages;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].buttons[47].title, "M17");
    EXPECT_EQ(pages[1].buttons[1].title, "M19");
    // Index 50 is the first pad past the last cue, so it must be blank.
    EXPECT_EQ(pages[1].buttons[2].title, "");
    ASSERT_EQ(result.show.stacks->size(), 2u);
    // A step refers to its pad by id, not by position. Looking each id up in the whole show proves
    // that the links hold across the page break, where the second list's steps lead to pads on two
    // pages.
    for (const auto& stack : *result.show.stacks)
        for (const auto& step : stack.steps) {
            const auto pad = result.show.button(*step.buttonId);
            ASSERT_TRUE(pad);
            EXPECT_EQ(pad->title, step.title);
        }
    EXPECT_EQ(result.midiCueCount, 20);
    EXPECT_EQ(result.missingFiles.size(), 30u); // MIDI cues never miss media
}

// Makes every further open in this process fail (EMFILE) while it lives.
class NoFreeDescriptors {
public:
    // Only the soft limit is lowered. An unprivileged process cannot raise a hard limit again, so
    // touching that would keep the destructor from restoring it. The cap of 256 keeps the number
    // of descriptors to use up small.
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &low);
        // Opens until the system refuses. The descriptor that ends the loop is negative and is not
        // stored, so the destructor closes real ones only.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fds_.push_back(fd);
    }
    // Gives the descriptors back and restores the limit. Both apply to the whole process, so later
    // tests depend on this running.
    ~NoFreeDescriptors() {
        for (int fd : fds_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> fds_;
};

// A failure carries a kind and a sentence for the user. The four cases in the table have a kind
// with a fixed sentence, while an error from the system has no kind and brings its own
// description. The last part covers a folder that cannot be listed at all.
TEST(QLabImport, ErrorsSayWhatWentWrong) {
    test::QLabRig rig;
    W only;
    const auto unplayable = rig.write(
        "Net.qlab5",
        only.write(only.workspace("Net", {only.group("Main", {only.cue("NetworkCue", {}), only.cue("ScriptCue", {})})}),
                   PlistForm::binary));
    const auto text = rig.write("notes.txt", "just some words");
    // The extension alone does not make a workspace: this file must end with the same error as the
    // text file above.
    const auto fakeWorkspace = rig.write("Fake.qlab5", "plain text with a workspace's extension");
    // The subfolder gives the search something to go down into before it comes back with nothing.
    fs::create_directories(rig.tmp / "Empty" / "sub");
    const std::string notQLab = "Not a QLab workspace (.qlab / .qlab4 / .qlab5) or project folder.";
    const std::string noCues = "No importable cues (audio / MIDI / video / light) found in that workspace.";

    struct Case {
        const char* label;
        fs::path picked;
        // Optional because a failure may have no kind. The four cases below all expect one.
        std::optional<QLabImporter::ImportError> error;
        std::string description;
    };
    const std::vector<Case> cases{
        {"text file", text, QLabImporter::ImportError::notQLab, notQLab},
        {"folder without workspace", rig.tmp / "Empty", QLabImporter::ImportError::notQLab, notQLab},
        {"workspace extension, no archive", fakeWorkspace, QLabImporter::ImportError::notQLab, notQLab},
        {"only cues that cannot play", unplayable, QLabImporter::ImportError::noCues, noCues},
    };
    for (const auto& c : cases) {
        const auto outcome = rig.run(c.picked);
        const auto* failure = std::get_if<QLabImporter::Failure>(&outcome);
        ASSERT_TRUE(failure) << c.label;
        EXPECT_EQ(failure->error, c.error) << c.label;
        EXPECT_EQ(failure->description, c.description) << c.label;
    }
    // All four cases have run by now, including the readable workspace whose cues cannot play, so
    // the cache folder must not be made before an importable cue is known.
    EXPECT_FALSE(fs::exists(rig.cacheRoot)) << "no cache folder before there are cues";

    // A missing file with a workspace's extension fails on the read, with the system's reason.
    const auto missing = rig.run(rig.tmp / "Gone.qlab5");
    ASSERT_TRUE(std::holds_alternative<QLabImporter::Failure>(missing));
    // No kind is set here, so code that switches on the error must also handle its absence and
    // fall back on the description, which names the file.
    EXPECT_EQ(std::get<QLabImporter::Failure>(missing).error, std::nullopt);
    EXPECT_NE(std::get<QLabImporter::Failure>(missing).description.find("Gone.qlab5"), std::string::npos);

    // Declared outside the block so that the result outlives the guard, and the assertions run
    // with descriptors available again.
    std::variant<fs::path, QLabImporter::ImportError> unlisted;
    {
        // Listing a folder needs a descriptor, so the search fails at its first step. It must say
        // that the folder is unreadable, not that it holds no workspace: notQLab would be a wrong
        // answer about a folder nobody could look into.
        NoFreeDescriptors exhausted;
        unlisted = QLabImporter::locateWorkspace(rig.workspaceDir);
    }
    ASSERT_TRUE(std::holds_alternative<QLabImporter::ImportError>(unlisted));
    EXPECT_EQ(std::get<QLabImporter::ImportError>(unlisted), QLabImporter::ImportError::unreadable);
    EXPECT_EQ(QLabImporter::description(QLabImporter::ImportError::unreadable), "Could not read that file.");
}

// When a folder is picked, depth decides first and the name second. The kind of extension plays no
// part: "a.qlab" wins over "b.qlab5", and "Show.qlab4" at the top wins over a .qlab5 one level
// down.
TEST(QLabImport, TheSearchPicksTheShallowestWorkspace) {
    struct Case {
        const char* label;
        std::vector<std::string> files;
        std::string chosen;
    };
    // In byte order "B" (0x42) sorts before "a" (0x61), unlike in an alphabetical listing. The
    // dot-name case also shows that the extension is matched whatever its case, and that a hidden
    // folder is passed over along with what it holds.
    const std::vector<Case> cases{
        {"fewer levels first", {"Old/Show.qlab5", "Show.qlab4"}, "Show.qlab4"},
        {"then by name", {"b.qlab5", "a.qlab"}, "a.qlab"},
        {"plain byte order", {"B.qlab5", "a.qlab"}, "B.qlab5"},
        {"dot-names skipped", {".hidden.qlab5", ".cache/x.qlab5", "deep/er/y.QLAB5"}, "deep/er/y.QLAB5"},
        {"other files ignored", {"readme.txt", "Media/song.wav", "Show/Show.qlab"}, "Show/Show.qlab"},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        for (const auto& f : c.files) {
            fs::create_directories((folder.path() / f).parent_path());
            // One letter is enough, since the search chooses by name and place. Whether the file
            // really is a workspace is settled later, when it is read.
            std::ofstream(folder.path() / f) << "x";
        }
        const auto found = QLabImporter::locateWorkspace(folder.path());
        ASSERT_TRUE(std::holds_alternative<fs::path>(found)) << c.label;
        EXPECT_EQ(std::get<fs::path>(found), folder.path() / c.chosen) << c.label;
    }

    // The search is bounded: a folder that links to itself ends, and a workspace buried deeper than the
    // search goes is not found.
    {
        // Both bounds are tested in one tree: the link makes a path without end, and the twenty
        // nested folders put the workspace out of reach.
        test::TempFolder folder;
        fs::create_directory_symlink(folder.path(), folder.path() / "loop");
        fs::path deep = folder.path();
        for (int i = 0; i < 20; ++i)
            deep /= "d" + std::to_string(i);
        fs::create_directories(deep);
        std::ofstream(deep / "Buried.qlab5") << "x";
        const auto found = QLabImporter::locateWorkspace(folder.path());
        ASSERT_TRUE(std::holds_alternative<QLabImporter::ImportError>(found));
        EXPECT_EQ(std::get<QLabImporter::ImportError>(found), QLabImporter::ImportError::notQLab);
        // The same tree with a workspace one level down is found, so the failure above came from
        // the depth and not from the loop spoiling the search.
        std::ofstream(folder.path() / "d0" / "Near.qlab5") << "x";
        EXPECT_EQ(std::get<fs::path>(QLabImporter::locateWorkspace(folder.path())),
                  folder.path() / "d0" / "Near.qlab5");
    }

    // Without a workspace extension only a binary property list is taken, and a missing path with
    // the extension is returned for the read to report.
    test::QLabRig rig;
    const auto bare = rig.write("Show", test::audioWorkspace(2, PlistForm::binary));
    // The same content as the file above, in XML. Without the extension it is refused, although
    // XML is accepted inside a file that has it, as the "xml" form of HundredCues shows.
    const auto xml = rig.write("ShowXml", test::audioWorkspace(2, PlistForm::xml));
    EXPECT_EQ(std::get<fs::path>(QLabImporter::locateWorkspace(bare)), bare);
    EXPECT_EQ(std::get<QLabImporter::ImportError>(QLabImporter::locateWorkspace(xml)),
              QLabImporter::ImportError::notQLab);
    EXPECT_EQ(std::get<fs::path>(QLabImporter::locateWorkspace(rig.tmp / "nowhere.qlab5")), rig.tmp / "nowhere.qlab5");
    // The bare file is not just located but imported too, so the missing extension does not matter
    // past the search.
    EXPECT_EQ(rig.imported(bare).audioCueCount, 2);
}

// The folder's name comes from the workspace's name, which is whatever the file says, so it must
// end up as one plain path component below the root.
TEST(QLabImport, CacheFoldersStayInsideTheImportRoot) {
    const fs::path root = "/cache/QLabImport";
    struct Case {
        std::string workspaceName;
        std::string folder;
    };
    // Slash, colon, star and question mark each become a dash, so "a/b:c*?" gives "a-b-c--". In
    // "../../etc" the dots may stay, because without slashes they no longer climb. Names that are
    // empty, "." or ".." cannot be a folder and give way to the workspace file's stem, "Show".
    // Long names are cut to 150 characters.
    const std::vector<Case> cases{{"Gala", "Gala"},
                                  {"a/b:c*?", "a-b-c--"},
                                  {"..", "Show"},
                                  {".", "Show"},
                                  {"", "Show"},
                                  {"../../etc", "..-..-etc"},
                                  {std::string(300, 'x'), std::string(150, 'x')}};
    for (const auto& c : cases) {
        const auto dir = QLabImporter::mediaCacheDirectory(root, c.workspaceName, "/shows/Show.qlab5");
        EXPECT_EQ(dir, root / c.folder) << c.workspaceName;
    }
    // The stem of "...qlab5" is "..", which is no better than the workspace's own name, so the
    // last resort is the fixed name "Workspace".
    EXPECT_EQ(QLabImporter::mediaCacheDirectory(root, "..", "/shows/...qlab5"), root / "Workspace");
}

// Writes fileTarget as a plain string holding the whole path. relativeCue further down writes it
// as an object with a relativePath instead, and the importer must read both.
W::Ref absoluteCue(W& w, const std::string& name, const fs::path& file) {
    return w.cue("AudioCue", {{"name", w.str(name)}, {"fileTarget", w.str(file.string())}});
}

// Three imports of one workspace run against one cache: the first fills it, the second must leave
// it alone, and the third must repair it after a source and a copy have changed.
TEST(QLabImport, MediaIsCachedByItsWholePathAndOnlyIdenticalCopiesAreReused) {
    test::QLabRig rig;
    // Both files are called intro.wav but differ in length and level, so a cache that went by file
    // name alone would give both pads the same sound.
    const auto left = rig.wav(rig.tmp / "A" / "intro.wav", 0.25, 0.1f);
    const auto right = rig.wav(rig.tmp / "B" / "intro.wav", 0.5, 0.2f);
    W w;
    const auto bytes =
        w.write(w.workspace("Cache", {w.group("Main", {absoluteCue(w, "left", left), absoluteCue(w, "right", right)})}),
                PlistForm::binary);
    const auto path = rig.write("Cache.qlab5", bytes);

    const auto first = rig.imported(path);
    // A reference into first, which must stay alive: the paths it holds are used again after the
    // second and third imports.
    const auto& pads = first.show.groups.front().pages.front().buttons;
    ASSERT_TRUE(pads[0].filePath && pads[1].filePath);
    EXPECT_NE(*pads[0].filePath, *pads[1].filePath);
    EXPECT_EQ(test::readAll(*pads[0].filePath), test::readAll(left));
    EXPECT_EQ(test::readAll(*pads[1].filePath), test::readAll(right));
    EXPECT_NEAR(pads[0].duration, 0.25, 0.01);
    EXPECT_NEAR(pads[1].duration, 0.5, 0.01);

    // Again: the same copies, untouched.
    const auto inode = [](const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_ino;
    };
    // The inode shows whether a file was replaced. A new copy put in its place would have the same
    // path and the same bytes but another inode, so comparing contents could not tell the
    // difference.
    const auto before = inode(*pads[0].filePath);
    const auto second = rig.imported(path);
    const auto& again = second.show.groups.front().pages.front().buttons;
    EXPECT_EQ(again[0].filePath, pads[0].filePath);
    EXPECT_EQ(inode(*again[0].filePath), before);

    // A changed source and a half-written copy are both replaced whole.
    rig.wav(left, 1.0, 0.3f);
    // Damages the copy in the cache, not the source. The next import must notice that a file at
    // the right path does not hold the right bytes.
    std::ofstream(*pads[1].filePath, std::ios::trunc) << "half";
    const auto third = rig.imported(path);
    const auto& replaced = third.show.groups.front().pages.front().buttons;
    EXPECT_EQ(test::readAll(*replaced[0].filePath), test::readAll(left));
    EXPECT_EQ(test::readAll(*replaced[1].filePath), test::readAll(right));
    EXPECT_NEAR(replaced[0].duration, 1.0, 0.01);
    // A copy is written under a name starting with a dot before it takes its final place, so a
    // dot-name still here would be a copy that was never finished or removed.
    for (const auto& entry : fs::directory_iterator(rig.cacheRoot / "Cache"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "temporary file left: " << entry.path();
}

// Five cues whose paths no longer hold or were never paths. A file may be found by its plain name
// in the audio folder, but a name must not lead the search out of that folder.
TEST(QLabImport, MediaIsLookedForBesideTheWorkspaceByNameOnly) {
    test::QLabRig rig;
    rig.wav(rig.workspaceDir / "audio" / "intro.wav", 0.25);
    rig.wav(rig.workspaceDir / "audio" / "b", 0.25);
    rig.wav(rig.workspaceDir / "x", 0.25);  // what "audio/../x" would reach
    rig.wav(rig.tmp / "outside.wav", 0.25); // what "../../outside.wav" would reach
    W w;
    // Neither of the two stored paths exists any more. What remains is the file name, intro.wav,
    // and that is found in the audio folder.
    const auto stale =
        w.cue("AudioCue", {{"fileTarget", W::uid(w.object("Target", {{"relativePath", w.str("old/intro.wav")},
                                                                     {"lastKnownPath", w.str("/gone/intro.wav")}}))}});
    // This cue and the three after it have no fileTarget, so the cue's own name stands in for the
    // file's.
    const auto up = w.cue("AudioCue", {{"name", w.str("../x")}});
    const auto down = w.cue("AudioCue", {{"name", w.str("a/b")}});
    const auto far = w.cue("AudioCue", {{"name", w.str("../../outside.wav")}});
    const auto dots = w.cue("AudioCue", {{"name", w.str("..")}});
    const auto result = rig.imported(rig.write(
        "Names.qlab5", w.write(w.workspace("Names", {w.group("Main", {stale, up, down, far, dots})}), PlistForm::xml)));
    const auto& pads = result.show.groups.front().pages.front().buttons;
    ASSERT_TRUE(pads[0].filePath);
    EXPECT_EQ(fs::path(*pads[0].filePath).parent_path(), rig.cacheRoot / "Names");
    // The file x does exist in the workspace's folder, yet "../x" must not reach it. With no
    // target to go by, the pad gets no path at all, unlike a missing cue that has a target, which
    // keeps one.
    EXPECT_EQ(pads[1].filePath, std::nullopt);
    ASSERT_TRUE(pads[2].filePath);
    // "a/b" was found as audio/b: its last component is what counts, and the folder in front of it
    // is ignored.
    EXPECT_EQ(test::readAll(*pads[2].filePath), test::readAll(rig.workspaceDir / "audio" / "b"));
    EXPECT_EQ(pads[3].filePath, std::nullopt);
    EXPECT_EQ(pads[4].filePath, std::nullopt);
    EXPECT_EQ(result.missingFiles, (std::vector<std::string>{"../x", "../../outside.wav", ".."}));
    // The ids come in cue order and match missingFiles entry by entry.
    EXPECT_EQ(result.missingButtonIds, (std::vector<Uuid>{pads[1].id, pads[3].id, pads[4].id}));
}

// Each crafted workspace must end in one of two ways: an import that loses only what could not be
// reached, or a clear error. Which one is decided here by label, so a new entry in
// craftedWorkspaces needs a branch here unless it is expected to fail with notQLab.
TEST(QLabImport, CraftedFilesFailClearlyOrLoseOnlyWhatTheyHide) {
    test::QLabRig rig;
    for (const auto& crafted : test::craftedWorkspaces()) {
        SCOPED_TRACE(crafted.label);
        const auto outcome = rig.run(rig.write(crafted.label + ".qlab5", crafted.bytes));
        const auto* result = std::get_if<QLabImporter::Result>(&outcome);
        const auto* failure = std::get_if<QLabImporter::Failure>(&outcome);
        if (crafted.label == "cycle") {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->audioCueCount, 1);
        } else if (crafted.label == "deepGroups") {
            ASSERT_TRUE(result);
            EXPECT_GT(result->skippedCueCount, 0);
            // What lies too deep is skipped but counted: imported and skipped cues together make
            // up the 60 in the file, so none disappears unnoticed.
            EXPECT_EQ(result->audioCueCount + result->skippedCueCount, 60);
        } else if (crafted.label == "pathNames") {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->missingFiles, (std::vector<std::string>{"../x", "a/b"}));
        } else if (crafted.label == "shared") {
            // The doubly shared objects hang off a key no cue is read by: read in place, they cost nothing.
            ASSERT_TRUE(result);
            EXPECT_EQ(result->audioCueCount, 1);
        } else if (crafted.label == "doubling" || crafted.label == "sharedText") {
            // Here the objects grow when they are read out, so the import must stop with its own
            // error instead of running out of memory.
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->error, QLabImporter::ImportError::damagedOrTooLarge);
            EXPECT_EQ(failure->description, "This workspace is damaged or too large to import.");
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->error, QLabImporter::ImportError::notQLab);
        }
    }
}

// The class name is a parameter so that the same target can be given to a video cue, which the
// film test needs.
W::Ref relativeCue(W& w, const std::string& name, const std::string& relative,
                   const std::string& className = "AudioCue") {
    return w.cue(className, {{"name", w.str(name)},
                             {"fileTarget", W::uid(w.object("Target", {{"relativePath", w.str(relative)}}))}});
}

/// Files the test writes into the cache stay small while it lives: a copy without end fails (EFBIG) instead
/// of filling the disk.
class SmallFilesOnly {
public:
    // As with the descriptors, only the soft limit changes. 64 << 20 is 64 MiB, far more than the
    // short sounds these tests copy. The signal has to be ignored as well: by default SIGXFSZ ends
    // the process, and only when it is ignored does the write fail with EFBIG.
    SmallFilesOnly() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 64 << 20);
        setrlimit(RLIMIT_FSIZE, &small);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SmallFilesOnly() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Uses the calls that report through an error code, so a folder that does not exist gives an empty
// list instead of an exception. Callers that must tell a missing folder from an empty one have to
// check for it themselves. Sorted, because a directory is listed in no fixed order.
std::vector<std::string> cacheEntries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Seven cues, of which two may be taken: good.wav, and outside.wav, which is real sound though it
// lies outside the folder. Being outside is reported, not refused. What rules a file out is that
// it is no regular file or does not open as media.
TEST(QLabImport, OnlyRegularFilesThatOpenAsAudioOrVideoAreTakenAndOutsideFilesAreNamed) {
    test::QLabRig rig;
    SmallFilesOnly guard;
    const auto audio = rig.workspaceDir / "audio";
    rig.wav(audio / "good.wav", 0.25);
    rig.wav(rig.tmp / "outside.wav", 0.5); // beside the workspace's folder, not in it
    // Opening a FIFO for reading normally waits until someone opens it for writing, so an importer
    // that simply opened this one would never return.
    test::Fifo fifo(audio / "fifo.wav");
    ASSERT_TRUE(fifo.made());
    fs::create_symlink("/dev/zero", audio / "zero.wav");
    rig.write("audio/words.wav", "no sound in here, only words");
    // More steps up than a usual temporary folder is deep. Extra ones do no harm, since ".." at
    // the root stays at the root.
    const std::string up = "../../../../../../../../../../../../etc/passwd";
    W w;
    const auto bytes = w.write(
        w.workspace(
            "Hostile",
            {w.group("Main", {absoluteCue(w, "Device", "/dev/zero"), relativeCue(w, "Good", "audio/good.wav"),
                              relativeCue(w, "Pipe", "audio/fifo.wav"), relativeCue(w, "Link", "audio/zero.wav"),
                              relativeCue(w, "Words", "audio/words.wav"), relativeCue(w, "Passwd", up),
                              relativeCue(w, "Outside", "../outside.wav")})}),
        PlistForm::binary);
    const auto workspace = rig.write("Hostile.qlab5", bytes);

    QLabImporter::Outcome outcome;
    EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { outcome = rig.run(workspace); })) << "waited on the FIFO";
    ASSERT_TRUE(std::holds_alternative<QLabImporter::Result>(outcome));
    const auto& result = std::get<QLabImporter::Result>(outcome);
    EXPECT_EQ(result.missingFiles,
              (std::vector<std::string>{"/dev/zero", "audio/fifo.wav", "audio/zero.wav", "audio/words.wav", up}));
    // These are cue names, not paths, and they include a cue whose file was taken as well as one
    // whose file was not. This list and missingFiles therefore overlap: Passwd is in both, Outside
    // in this one alone.
    EXPECT_EQ(result.outsideCues, (std::vector<std::string>{"Passwd", "Outside"}));

    const auto& pads = result.show.groups.front().pages.front().buttons;
    const auto cache = rig.cacheRoot / "Hostile";
    for (int taken : {1, 6}) {
        ASSERT_TRUE(pads[taken].filePath) << pads[taken].title;
        EXPECT_EQ(fs::path(*pads[taken].filePath).parent_path(), cache) << pads[taken].title;
    }
    EXPECT_EQ(test::readAll(*pads[6].filePath), test::readAll(rig.tmp / "outside.wav"));
    // The others keep where their file belongs in the workspace's folder, never the device or the file
    // outside it; where something that is no media holds that place, a place in the cache that holds nothing.
    const std::vector<std::pair<int, fs::path>> kept{{0, audio / "zero"},
                                                     {2, cache / "fifo.wav"},
                                                     {3, cache / "zero.wav"},
                                                     {4, cache / "words.wav"},
                                                     {5, audio / "passwd"}};
    for (const auto& [index, path] : kept)
        EXPECT_EQ(pads[index].filePath, path.string()) << pads[index].title;
    // Pads 0 and 2 to 5 do have a filePath, yet count as missing. A path on a pad is therefore no
    // sign that its media is there.
    std::vector<Uuid> missingIds;
    for (int index : {0, 2, 3, 4, 5})
        missingIds.push_back(pads[index].id);
    EXPECT_EQ(result.missingButtonIds, missingIds);
    EXPECT_EQ(cacheEntries(cache).size(), 2u) << "nothing but the two sounds was copied";
}

// Links in the workspace's folder that lead to something that is no audio (a file of words outside the
// folder, /etc/shadow, /dev/zero, a FIFO), and a linked folder, however a cue writes its path (relative,
// absolute to the link, through the linked folder): each cue is missing, and its pad points at nothing, so
// the project's inventory lists it "Missing", never "External".
// The import tells which cue of how many it is at and which file it copies into its cache; a second import
// of the same workspace copies nothing.
TEST(QLabImport, ProgressTellsTheCueOfHowManyAndTheFileItCopies) {
    test::QLabRig rig;
    const auto workspace = rig.threeTakes("Takes");
    using Report = std::tuple<std::int64_t, std::int64_t, std::string>;
    // Filled by the callback through a reference, so it is declared before the options that hold
    // the callback.
    std::vector<Report> reports;
    auto options = rig.options();
    options.progress = [&](std::int64_t cue, std::int64_t cues, const std::string& copying) {
        reports.emplace_back(cue, cues, copying);
    };
    ASSERT_TRUE(std::holds_alternative<QLabImporter::Result>(QLabImporter::importShow(workspace, options)));
    // Each cue reports twice: first with an empty name when its turn comes, then with the file's
    // name when its copy starts. Cue numbers start at 1.
    EXPECT_EQ(reports,
              (std::vector<Report>{
                  {1, 3, ""}, {1, 3, "take1.wav"}, {2, 3, ""}, {2, 3, "take2.wav"}, {3, 3, ""}, {3, 3, "take3.wav"}}));
    reports.clear();
    ASSERT_TRUE(std::holds_alternative<QLabImporter::Result>(QLabImporter::importShow(workspace, options)));
    EXPECT_EQ(reports, (std::vector<Report>{{1, 3, ""}, {2, 3, ""}, {3, 3, ""}})) << "the cached copies are kept";
}

// The same few targets are reached by different spellings, because each spelling could take its
// own way through the importer. What counts is what lies at the end of the path, not how it was
// written.
TEST(QLabImport, CuesWhoseFilesWerePassedOverAreMissingHoweverTheirPathIsWritten) {
    test::QLabRig rig;
    SmallFilesOnly guard;
    const auto audio = rig.workspaceDir / "audio";
    fs::create_directories(audio);
    // The path climbs out of the workspace's folder, so the file lands in a folder named secret
    // beside it. It is a readable regular file, and only its contents show that it is no sound.
    rig.write("../secret/notes.txt", "root:*:19000:0:99999:7:::\n");
    test::Fifo fifo(rig.tmp / "secret" / "pipe");
    ASSERT_TRUE(fifo.made());
    fs::create_symlink(rig.tmp / "secret" / "notes.txt", audio / "notes.wav");
    fs::create_symlink("/etc/shadow", audio / "shadow.wav");
    fs::create_symlink("/dev/zero", audio / "zero.wav");
    fs::create_symlink(rig.tmp / "secret" / "pipe", audio / "pipe.wav");
    fs::create_symlink(rig.tmp / "secret", rig.workspaceDir / "linked");
    W w;
    const std::vector<W::Ref> cues{
        relativeCue(w, "Notes", "audio/notes.wav"),
        absoluteCue(w, "Notes by its link", audio / "notes.wav"),
        relativeCue(w, "Shadow", "audio/shadow.wav"),
        absoluteCue(w, "Shadow by its link", audio / "shadow.wav"),
        relativeCue(w, "Zero", "audio/zero.wav"),
        relativeCue(w, "Pipe", "audio/pipe.wav"),
        relativeCue(w, "Through a linked folder", "linked/notes.txt"),
        absoluteCue(w, "Through a linked folder, absolute", rig.workspaceDir / "linked" / "notes.txt"),
        relativeCue(w, "Named only", "notes.wav"),
    };
    const auto workspace =
        rig.write("Links.qlab5", w.write(w.workspace("Links", {w.group("Main", cues)}), PlistForm::binary));

    QLabImporter::Outcome outcome;
    EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { outcome = rig.run(workspace); })) << "waited on the FIFO";
    ASSERT_TRUE(std::holds_alternative<QLabImporter::Result>(outcome));
    const auto& result = std::get<QLabImporter::Result>(outcome);
    EXPECT_EQ(result.missingFiles.size(), cues.size());
    EXPECT_EQ(result.missingButtonIds.size(), cues.size());
    const auto& pads = result.show.groups.front().pages.front().buttons;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        SCOPED_TRACE(pads[i].title);
        ASSERT_TRUE(pads[i].filePath) << "kept, for a relink by its name";
        // status follows links, so a pad left pointing at audio/notes.wav would fail here: the
        // link's target exists. The path must lead to nothing at all.
        EXPECT_FALSE(fs::exists(fs::status(*pads[i].filePath))) << *pads[i].filePath;
    }
    const auto rows = ProjectPackage::inventory(result.show, std::nullopt);
    ASSERT_EQ(rows.size(), cues.size());
    for (const auto& row : rows)
        EXPECT_EQ(ProjectPackage::statusText(row.status), "Missing") << row.title << ": " << row.storedPath;
    EXPECT_TRUE(cacheEntries(rig.cacheRoot / "Links").empty()) << "nothing was copied";
}

// Between finding a file and reading it, another file may take its place. The importer opens each
// file once and must go on with that open file for both the probe and the copy.
TEST(QLabImport, MediaIsProbedOnTheFileItOpenedSoAFifoPutAtItsPathIsNotWaitedOnAndAFilmCounts) {
    test::QLabRig rig;
    const auto song = rig.wav(rig.workspaceDir / "audio" / "song.wav", 0.5);
    const auto film = rig.workspaceDir / "video" / "film.mp4"; // pictures only, no sound
    fs::create_directories(film.parent_path());
    // Needs ffmpeg on the machine's path. It makes one second of moving test pictures without a
    // sound track, so the film has a length although no audio can be read from it.
    const auto make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4 " +
        film.string();
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    W w;
    const std::vector<W::Ref> cues{relativeCue(w, "Song", "audio/song.wav"),
                                   relativeCue(w, "Film", "video/film.mp4", "VideoCue")};
    const auto workspace =
        rig.write("Swapped.qlab5", w.write(w.workspace("Swapped", {w.group("Main", cues)}), PlistForm::binary));

    // Each file gives way to a FIFO once it has been found and opened, before its probe reads it.
    const test::FifoHangGuard songGuard(song), filmGuard(film);
    // Keeps both FIFOs in place until the test ends. One that went away after the probe would
    // leave the copy that follows untested.
    std::vector<std::unique_ptr<test::Fifo>> fifos;
    auto options = rig.options();
    // Called with the path, the open descriptor and the size. Renaming does not affect a
    // descriptor that is already open, so fd still reads the sound or film while the path now
    // leads to the FIFO. A probe or copy that opened the path again would wait on it.
    options.mediaDuration = [&](const std::string& path, int fd, std::int64_t size) {
        fs::rename(path, path + ".moved");
        fifos.push_back(std::make_unique<test::Fifo>(path));
        EXPECT_TRUE(fifos.back()->made());
        return WaveformAnalyzer::quickDurationOfOpen(path, fd, size);
    };
    const auto outcome = QLabImporter::importShow(workspace, options);
    EXPECT_FALSE(songGuard.hung() || filmGuard.hung()) << "waited on the FIFO";
    ASSERT_TRUE(std::holds_alternative<QLabImporter::Result>(outcome));
    const auto& result = std::get<QLabImporter::Result>(outcome);
    EXPECT_TRUE(result.missingFiles.empty());
    EXPECT_EQ(result.videoCueCount, 1);
    const auto& pads = result.show.groups.front().pages.front().buttons;
    const std::vector<std::pair<fs::path, double>> taken{{song, 0.5}, {film, 1.0}};
    for (std::size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(pads[i].title);
        ASSERT_TRUE(pads[i].filePath);
        EXPECT_EQ(fs::path(*pads[i].filePath).parent_path(), rig.cacheRoot / "Swapped");
        // The original bytes are now under the ".moved" name. Reading the old path here would wait
        // on the FIFO.
        EXPECT_EQ(test::readAll(*pads[i].filePath), test::readAll(taken[i].first.string() + ".moved"));
        EXPECT_NEAR(pads[i].duration, taken[i].second, 0.05);
    }
}

// A copy in the cache must not be readable by anyone who could not read the source, and the user's
// mask may narrow it further.
TEST(QLabImport, ACopyNeverHasWiderPermissionsThanItsSourceOrTheUsersMask) {
    struct Case {
        mode_t source;
        mode_t mask;
        mode_t copy;
    };
    // The expected mode is the source's mode without the bits in the mask: 0666 under 077 gives
    // 0600. With 0640 under 022 a file created in the ordinary way would get 0644 and open the
    // sound to everyone, so the source's mode has to count too.
    for (const auto& c : {Case{0640, 022, 0640}, Case{0666, 077, 0600}, Case{0604, 002, 0604}}) {
        SCOPED_TRACE(std::to_string(c.source) + " under " + std::to_string(c.mask));
        test::QLabRig rig;
        const auto source = rig.wav(rig.workspaceDir / "audio" / "take.wav", 0.1);
        // chmod sets the mode exactly, whereas a mode given when a file is created would be
        // narrowed by the mask in force at the time.
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        W w;
        const auto workspace = rig.write(
            "Modes.qlab5", w.write(w.workspace("Modes", {w.group("Main", {relativeCue(w, "Take", "audio/take.wav")})}),
                                   PlistForm::binary));
        // The mask belongs to the whole process, so it is changed for the import alone and put
        // back before the checks.
        const mode_t before = ::umask(c.mask);
        const auto result = rig.imported(workspace);
        ::umask(before);
        const auto& pad = result.show.groups.front().pages.front().buttons.front();
        ASSERT_TRUE(pad.filePath);
        ASSERT_EQ(fs::path(*pad.filePath).parent_path(), rig.cacheRoot / "Modes");
        struct stat st {};
        ASSERT_EQ(::stat(pad.filePath->c_str(), &st), 0);
        // Masks off the file type, which st_mode holds as well, and keeps the permission bits with
        // the set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, c.copy);
    }
}

// The workspace file itself gets the same caution as media. A FIFO would make the read wait,
// /dev/zero has no end, and a huge file would fill memory, so each must be turned away before its
// contents are read.
TEST(QLabImport, AWorkspaceFileThatIsNoRegularFileOrTooLargeIsRefusedUnread) {
    test::QLabRig rig;
    test::Fifo fifo(rig.workspaceDir / "Pipe.qlab5");
    ASSERT_TRUE(fifo.made());
    fs::create_symlink("/dev/zero", rig.workspaceDir / "Zero.qlab5");
    // Starts with the mark of a binary property list, so it is the size that gets it refused and
    // not a wrong beginning.
    const auto large = rig.write("Large.qlab5", "bplist00");
    fs::resize_file(large, 100ull << 20); // sparse: nothing is written
    struct Case {
        fs::path picked;
        std::string description;
    };
    const std::vector<Case> cases{
        {fifo.path(), "Cannot open " + fifo.path().string() + ": not a regular file."},
        {rig.workspaceDir / "Zero.qlab5",
         "Cannot open " + (rig.workspaceDir / "Zero.qlab5").string() + ": not a regular file."},
        {large, "This workspace is damaged or too large to import."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.filename().string());
        QLabImporter::Outcome outcome;
        // Counts from here on, for one case at a time. Loading the large file would take 100 MiB,
        // well over the 16 MiB allowed below.
        test::CountAllocations heap;
        EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { outcome = rig.run(c.picked); })) << "waited on the FIFO";
        EXPECT_LT(heap.bytes(), std::size_t(16) << 20) << "nothing was read";
        const auto* failure = std::get_if<QLabImporter::Failure>(&outcome);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description, c.description);
    }
}

// Three things are checked in turn: an import clears partial copies left by an earlier run, also
// in the folders of other workspaces; a cancel removes what the import had copied; and a single
// copy stops on the same flag.
TEST(QLabImport, PartialCopiesAreClearedAndACancelledImportLeavesNone) {
    test::QLabRig rig;
    const auto workspace = rig.threeTakes("Show");
    // Left by a program that ended in the middle of copies, in this workspace's folder and another's.
    for (const auto& stale : {rig.cacheRoot / "Show" / ".take1-0123456789ab.wav.partial-Ab3dE9",
                              rig.cacheRoot / "Other" / ".song.wav.partial-zzzzzz"}) {
        fs::create_directories(stale.parent_path());
        std::ofstream(stale) << "half a copy";
    }
    // A finished copy beside the partial one. Clearing up must tell them apart by name and leave
    // this one.
    std::ofstream(rig.cacheRoot / "Other" / "song.wav") << "kept";

    // The import is cancelled while the second cue's file is looked at, before its copy.
    std::atomic<bool> cancel{false};
    auto options = rig.options();
    options.cancel = &cancel;
    int looked = 0;
    // Stands in for the probe and is called once for each file. The first call leaves cancel false
    // and the second sets it. It still returns a good length, so it is the cancel that stops the
    // import and not a file that looks unplayable.
    options.mediaDuration = [&](const std::string&, int, std::int64_t) {
        cancel = ++looked == 2;
        return 0.1;
    };
    const auto outcome = QLabImporter::importShow(workspace, options);
    const auto* failure = std::get_if<QLabImporter::Failure>(&outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, QLabImporter::ImportError::cancelled);
    EXPECT_TRUE(cacheEntries(rig.cacheRoot / "Show").empty()) << "the first copy taken back, no partial file";
    // The partial file is gone and the finished one stays, although this import has nothing to do
    // with the folder Other.
    EXPECT_EQ(cacheEntries(rig.cacheRoot / "Other"), std::vector<std::string>{"song.wav"});

    // A copy under way stops at the cancel and leaves nothing.
    std::string error;
    // The flag is still set from the import above, so this copy is cancelled from the start.
    EXPECT_EQ(persistence::copyIntoPlace(rig.workspaceDir / "audio" / "take2.wav", rig.tmp / "copy.wav", &error,
                                         TaskControl{&cancel}),
              persistence::PlaceResult::failed);
    EXPECT_NE(error.find("take2.wav"), std::string::npos) << error;
    // Neither copy.wav nor a partial file may be left beside the two folders the rig uses.
    EXPECT_EQ(cacheEntries(rig.tmp.path()), (std::vector<std::string>{"Workspace", "cache"}));
}

// A cancelled import takes back what it copied into the data folder, and the folder it made for them; the
// copies an earlier import of the workspace made stay, as does their folder. Cancelled as it looks at the
// third cue's file, when the copies of the first two (or the one not cached yet) are in place.
TEST(QLabImport, ACancelledImportTakesBackWhatItCopiedAndLeavesEarlierCopies) {
    struct Case {
        const char* what;
        bool importedBefore;           // take1 alone, by an earlier import of a workspace of the same name
        std::vector<std::string> left; // in the workspace's cache folder after the cancel; none: no folder
    };
    const std::vector<Case> cases{{"a first import", false, {}}, {"after an earlier import", true, {"take1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::QLabRig rig;
        const auto workspace = rig.threeTakes("Show");
        // The file has another name, but the workspace inside it is called Show as well. The cache
        // folder goes by that inner name, so both imports share it and take1 is already there.
        if (c.importedBefore) {
            W w;
            rig.imported(rig.write(
                "Earlier.qlab5", w.write(w.workspace("Show", {w.group("Main", {w.audioCue("One", "audio/take1.wav")})}),
                                         PlistForm::binary)));
        }
        std::atomic<bool> cancel{false};
        auto options = rig.options();
        options.cancel = &cancel;
        int looked = 0;
        // The third look sets the flag. In the first case take1 and take2 have been copied by then
        // and both must go. In the second take1 was reused and only take2 is new, so only take2
        // goes.
        options.mediaDuration = [&](const std::string&, int, std::int64_t) {
            cancel = ++looked == 3;
            return 0.1;
        };
        const auto outcome = QLabImporter::importShow(workspace, options);
        const auto* failure = std::get_if<QLabImporter::Failure>(&outcome);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error, QLabImporter::ImportError::cancelled);
        // Checked apart from the list below, because cacheEntries gives the same empty list for a
        // missing folder as for an empty one.
        EXPECT_EQ(fs::exists(rig.cacheRoot / "Show"), !c.left.empty() || c.importedBefore);
        std::vector<std::string> stems;
        // A cached file's name is the original stem, a dash and more that depends on the source.
        // Cutting at the first dash leaves "take1", which can be compared without knowing the
        // rest.
        for (const auto& name : cacheEntries(rig.cacheRoot / "Show"))
            stems.push_back(name.substr(0, name.find('-')));
        EXPECT_EQ(stems, c.left);
    }
}

/// Bytes this process has read so far, by any read call (from the page cache or not).
std::uint64_t bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// Before a cached copy is reused it is compared with its source, which takes long for a large
// file. A cancel must not have to wait for that.
TEST(QLabImport, ACancelStopsTheComparisonWithACachedCopy) {
    test::QLabRig rig;
    const auto take = rig.wav(rig.workspaceDir / "audio" / "take.wav", 0.1);
    constexpr std::uint64_t kBytes = 16 << 20;
    // The sound's header still describes a tenth of a second, so the file imports normally, while
    // its size is now 16 MiB to compare.
    fs::resize_file(take, kBytes); // a long file past its sound, sparse
    W w;
    const auto workspace = rig.write(
        "Cached.qlab5", w.write(w.workspace("Cached", {w.group("Main", {relativeCue(w, "Take", "audio/take.wav")})}),
                                PlistForm::binary));
    rig.imported(workspace); // the copy is in the cache

    // Cancelled once the file is found: its copy in the cache is not read through to be compared.
    std::atomic<bool> cancel{false};
    auto options = rig.options();
    options.cancel = &cancel;
    // Cancels after the file was found and before its cached copy is compared with it. Source and
    // copy have the same size here, so nothing short of reading them could tell whether they
    // match.
    options.mediaDuration = [&](const std::string&, int, std::int64_t) {
        cancel = true;
        return 0.1;
    };
    // Taken after the first import, so the bytes read to make the copy do not count.
    const auto before = bytesRead();
    QLabImporter::importShow(workspace, options);
    // A full comparison has to read the source's 16 MiB at the least, and the copy's as well.
    // Staying below that shows that it was broken off.
    EXPECT_LT(bytesRead() - before, kBytes);
    // The copy belongs to the earlier import, so the cancelled one must not take it back.
    EXPECT_EQ(cacheEntries(rig.cacheRoot / "Cached").size(), 1u) << "the cached copy stays, alone";
}

} // namespace
