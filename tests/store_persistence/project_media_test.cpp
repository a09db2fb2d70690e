#include "PersistenceFixture.h"
#include "store/persistence/PersistenceFiles.h"
#include "support/Fifo.h"

using namespace qv;
using test::padPath;
using test::setPad;
namespace fs = std::filesystem;
using P = ProjectPackage;

namespace {

class ProjectMediaTest : public test::ProjectFixture {
protected:
    ShowSet live = show("Final");

    std::vector<std::string> hiddenLeftovers() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(project.media(), ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().find(".partial") != std::string::npos) out.push_back(it->path());
        return out;
    }
};

} // namespace

TEST_F(ProjectMediaTest, CollectionCopiesOutsideMediaOnceAndNeverOverwrites) {
    write(outside / "intro.wav", "intro outside");
    write(outside / "a.b.wav", "dots");
    write(outside / "crowd.wav", "crowd");
    write(project.media("INTRO.wav"), "a different intro already in Media");
    write(project.media("Crowd/roar.wav"), "roar");
    write(project.media("kept.wav"), "kept");

    setPad(live, 0, (outside / "intro.wav").string());
    setPad(live, 1, (outside / "intro.wav").string()); // a second pad on the same file
    setPad(live, 2, (outside / "a.b.wav").string(), ButtonKind::video);
    setPad(live, 3, project.media("Crowd/roar.wav").string());
    setPad(live, 4, "Media/kept.wav");
    setPad(live, 5, (outside / "crowd.wav").string(), ButtonKind::placeholder); // never collected
    setPad(live, 6, (outside / "crowd.wav").string(), ButtonKind::midi);

    // Counted in files: the two pads on one file share its one copy.
    const auto result = P::collectMedia(project.document, live);
    EXPECT_EQ(result.copied, 2);
    EXPECT_EQ(result.alreadyInProject, 2);
    EXPECT_EQ(result.shared, 1);
    EXPECT_EQ(result.missing, 0);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.bytesCopied, std::int64_t(std::string("intro outside").size() + std::string("dots").size()));

    // Same name in any letter case: the next free name, the file in Media untouched.
    EXPECT_EQ(padPath(live, 0), project.media("intro_2.wav").string());
    EXPECT_EQ(padPath(live, 1), project.media("intro_2.wav").string());
    EXPECT_FALSE(fs::exists(project.media("intro_3.wav")));
    EXPECT_EQ(padPath(live, 2), project.media("a.b.wav").string());
    EXPECT_EQ(read(project.media("INTRO.wav")), "a different intro already in Media");
    EXPECT_EQ(read(project.media("intro_2.wav")), "intro outside");
    // The live show holds absolute paths, so a save that then fails leaves nothing relative in it.
    EXPECT_EQ(padPath(live, 3), project.media("Crowd/roar.wav").string());
    EXPECT_EQ(padPath(live, 4), project.media("kept.wav").string());
    EXPECT_EQ(padPath(live, 5), (outside / "crowd.wav").string());
    EXPECT_FALSE(fs::exists(project.media("crowd.wav")));
    EXPECT_TRUE(hiddenLeftovers().empty());

    // A second run finds everything in place.
    const auto again = P::collectMedia(project.document, live);
    EXPECT_EQ(again.copied, 0);
    EXPECT_EQ(again.alreadyInProject, 4);
    EXPECT_EQ(again.shared, 1);
}

// A file already in Media under the same name is used only when it holds the same bytes.
TEST_F(ProjectMediaTest, AnIdenticalFileInMediaIsUsedAndADifferentOneIsNot) {
    write(project.media("bell.wav"), "bell");
    write(outside / "bell.wav", "bell");
    write(outside / "sub" / "bell.wav", "another bell");
    setPad(live, 0, (outside / "bell.wav").string());
    setPad(live, 1, (outside / "sub" / "bell.wav").string());

    const auto result = P::collectMedia(project.document, live);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.alreadyInProject, 1);
    EXPECT_EQ(padPath(live, 0), project.media("bell.wav").string());
    EXPECT_EQ(padPath(live, 1), project.media("bell_2.wav").string());
    EXPECT_EQ(read(project.media("bell.wav")), "bell");
    EXPECT_EQ(read(project.media("bell_2.wav")), "another bell");
}

// A received document may name any file: only audio and video files are copied into a project that
// may be shared, and the run says what it refused and never passes for complete.
TEST_F(ProjectMediaTest, CollectionRefusesWhatIsNotMediaAndReportsAPartialRun) {
    write(root / "private" / "id_rsa", "key");
    write(outside / "ok.wav", "ok");
    fs::create_symlink(root / "private" / "id_rsa", outside / "disguised.wav");
    setPad(live, 0, (root / "private" / "id_rsa").string());
    setPad(live, 1, (outside / "disguised.wav").string());
    setPad(live, 2, "../../private/id_rsa");
    setPad(live, 3, "/gone/missing.wav");
    setPad(live, 4, "   ");
    setPad(live, 5, (outside / "ok.wav").string());

    const auto result = P::collectMedia(project.document, live);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.missing, 2);
    ASSERT_EQ(result.refused.size(), 3u);
    EXPECT_NE(result.refused[0].find("id_rsa"), std::string::npos);
    EXPECT_NE(result.refused[1].find("disguised.wav"), std::string::npos);
    EXPECT_NE(result.refused[2].find("../../private/id_rsa"), std::string::npos);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(padPath(live, 0), (root / "private" / "id_rsa").string());
    EXPECT_FALSE(fs::exists(project.media("id_rsa")));
    EXPECT_FALSE(fs::exists(project.media("disguised.wav")));
    EXPECT_EQ(read(project.media("ok.wav")), "ok");
}

TEST_F(ProjectMediaTest, StockFilesShareOneCopyAndAChangedCopyIsNotReplaced) {
    const fs::path stock = support / "Quorvale" / "Demo Sounds" / "Sound FX" / "horn.mp3";
    write(stock, "horn v1");
    setPad(live, 0, stock.string());
    setPad(live, 1, stock.string());
    auto result = P::collectMedia(project.document, live);
    const fs::path copy = project.media("Demo Sounds/Sound FX/horn.mp3");
    EXPECT_EQ(padPath(live, 0), copy.string());
    EXPECT_EQ(padPath(live, 1), copy.string());
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.alreadyInProject, 0);
    EXPECT_EQ(result.shared, 1);

    // The pack changed since: the project's copy (perhaps edited) is kept, the new one goes beside it.
    write(stock, "horn v2");
    setPad(live, 2, stock.string());
    result = P::collectMedia(project.document, live);
    EXPECT_EQ(read(copy), "horn v1");
    EXPECT_EQ(padPath(live, 2), project.media("Demo Sounds/Sound FX/horn_2.mp3").string());
    EXPECT_EQ(read(project.media("Demo Sounds/Sound FX/horn_2.mp3")), "horn v2");
}

TEST_F(ProjectMediaTest, AHiddenFileOfTheSameNameIsNeverReplaced) {
    write(outside / ".cue.wav", "new");
    write(project.media(".cue.wav"), "the operator's hidden file");
    setPad(live, 0, (outside / ".cue.wav").string());
    const auto result = P::collectMedia(project.document, live);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(read(project.media(".cue.wav")), "the operator's hidden file");
    EXPECT_EQ(padPath(live, 0), project.media(".cue_2.wav").string());
}

// What a collection a kill cut short left in Media (a 0-byte partial copy, in Media or below it) goes at the
// next one; a partial file still being written (changed within the hour) and the operator's own hidden
// files stay.
TEST_F(ProjectMediaTest, PartialCopiesAKillLeftAreSweptByTheNextCollection) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const fs::path left = project.media(".tone60.wav.partial-Ab12Cd");
    const fs::path below = project.media("Demo Sounds/Sound FX/.horn.wav.partial-Zz99Yy");
    const fs::path young = project.media(".fresh.wav.partial-Qq11Rr");
    write(left, "");
    write(below, "");
    write(young, "");
    write(project.media(".notes"), "the operator's");
    fs::last_write_time(left, old);
    fs::last_write_time(below, old);
    write(outside / "tone60.wav", "tone");
    setPad(live, 0, (outside / "tone60.wav").string());
    const auto result = P::collectMedia(project.document, live);
    EXPECT_EQ(result.copied, 1);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(below));
    EXPECT_TRUE(fs::exists(young)) << "another process may be writing it";
    EXPECT_TRUE(fs::exists(project.media(".notes")));
}

TEST_F(ProjectMediaTest, AFailedCopyIsListedAndTheOthersStand) {
    write(outside / "first.wav", "1");
    write(outside / "last.wav", "3");
    const fs::path stock = support / "Quorvale" / "Demo Sounds" / "Walkons" / "walk.mp3";
    write(stock, "walk");
    P::ensureProjectScaffold(project.document);
    write(project.media("Demo Sounds"), "a file where the folder goes");
    setPad(live, 0, (outside / "first.wav").string());
    setPad(live, 1, stock.string());
    setPad(live, 2, (outside / "last.wav").string());

    const auto result = P::collectMedia(project.document, live);
    EXPECT_EQ(result.copied, 2);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].rfind("walk.mp3: ", 0), 0u) << result.errors[0];
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(padPath(live, 1), stock.string()) << "the pad keeps its file";
    EXPECT_EQ(padPath(live, 2), project.media("last.wav").string());
    EXPECT_TRUE(hiddenLeftovers().empty());
}

// Cancelled during the second copy: the first file is in the project, the copy under way leaves nothing
// behind, and the pads not yet done keep their paths. Progress counts bytes of all the copies.
TEST_F(ProjectMediaTest, ACancelledCollectionLeavesThePadsNotDoneAsTheyWere) {
    const std::int64_t size = 300'000; // several chunks each
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        write(outside / name, std::string(std::size_t(size), name[1]));
    setPad(live, 0, (outside / "one.wav").string());
    setPad(live, 1, (outside / "two.wav").string());
    setPad(live, 2, (outside / "three.wav").string());

    std::atomic<bool> cancel{false};
    std::vector<std::int64_t> totals;
    const TaskControl control{&cancel, [&](std::int64_t done, std::int64_t total, const std::string& file) {
                                  totals.push_back(total);
                                  if (file == "two.wav" && done > size) cancel = true;
                              }};
    const auto result = P::collectMedia(project.document, live, {}, control);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.notDone, 2);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(padPath(live, 0), project.media("one.wav").string());
    EXPECT_EQ(padPath(live, 1), (outside / "two.wav").string());
    EXPECT_EQ(padPath(live, 2), (outside / "three.wav").string());
    EXPECT_FALSE(fs::exists(project.media("two.wav")));
    EXPECT_TRUE(hiddenLeftovers().empty());
    ASSERT_FALSE(totals.empty());
    for (const auto t : totals)
        EXPECT_EQ(t, 3 * size);
}

// Only a regular file is copied, and never more of it than its size: a pipe is not waited on, a device
// gives no file.
TEST_F(ProjectMediaTest, ACopyTakesOnlyARegularFile) {
    P::ensureProjectScaffold(project.document);
    test::Fifo pipe(root / "pipe.wav");
    ASSERT_TRUE(pipe.made());
    std::string error;
    auto placed = persistence::PlaceResult::placed;
    EXPECT_TRUE(pipe.returnsWithoutAWriter(
        [&] { placed = persistence::copyIntoPlace(pipe.path(), project.media("pipe.wav"), &error); }));
    EXPECT_EQ(placed, persistence::PlaceResult::failed);
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    EXPECT_EQ(persistence::copyIntoPlace("/dev/null", project.media("null.wav"), &error),
              persistence::PlaceResult::failed);
    EXPECT_FALSE(fs::exists(project.media("pipe.wav")));
    EXPECT_FALSE(fs::exists(project.media("null.wav")));
    EXPECT_TRUE(hiddenLeftovers().empty());
}

TEST_F(ProjectMediaTest, InventoryListsEachPadsMediaWithItsStatus) {
    write(project.media("in.wav"), "12345");
    write(outside / "out.wav", "123");
    live.groups[0].letter = "A";
    live.groups[0].pages[0].name = "Crowd";
    setPad(live, 0, project.media("in.wav").string(), ButtonKind::sound, "In");
    setPad(live, 1, (outside / "out.wav").string());
    setPad(live, 2, "/gone/lost.wav", ButtonKind::video, "Lost");
    setPad(live, 3, std::nullopt, ButtonKind::video, "Screen");
    setPad(live, 4, "  ");
    setPad(live, 5, (outside / "out.wav").string(), ButtonKind::light);
    setPad(live, 6, "../../outside/out.wav");

    const auto rows = P::inventory(live, project.document);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].status, P::MediaStatus::inProject);
    EXPECT_EQ(rows[0].fileSize, 5);
    EXPECT_EQ(rows[0].title, "In");
    EXPECT_EQ(rows[0].pageLabel, "A / Crowd");
    EXPECT_EQ(rows[0].id, live.groups[0].pages[0].buttons[0].id);
    EXPECT_EQ(rows[1].status, P::MediaStatus::external);
    EXPECT_EQ(rows[1].title, "out.wav");
    EXPECT_EQ(rows[1].resolvedPath, (outside / "out.wav").string());
    EXPECT_EQ(rows[2].status, P::MediaStatus::missing);
    EXPECT_EQ(rows[2].kind, ButtonKind::video);
    EXPECT_FALSE(rows[2].resolvedPath);
    EXPECT_EQ(rows[3].storedPath, "(no path)");
    EXPECT_EQ(rows[3].status, P::MediaStatus::missing);
    EXPECT_EQ(rows[4].status, P::MediaStatus::missing);
    EXPECT_EQ(rows[5].status, P::MediaStatus::missing);
    EXPECT_TRUE(rows[5].refused);

    // Without a document nothing is in a project.
    const auto loose = P::inventory(live, std::nullopt);
    EXPECT_EQ(loose[0].status, P::MediaStatus::external);

    EXPECT_EQ(P::statusText(P::MediaStatus::inProject), "In Project");
    EXPECT_EQ(P::statusText(P::MediaStatus::external), "External");
    EXPECT_EQ(P::statusText(P::MediaStatus::missing), "Missing");
    EXPECT_EQ(P::allStatuses().size(), 3u);
}
