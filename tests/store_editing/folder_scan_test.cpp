// Folder walks: natural order, hidden entries, extensions in any case, unreadable folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "store/media/AudioFolderScan.h"
#include "support/TestFiles.h"

using namespace qv::media;
namespace fs = std::filesystem;

namespace {

// Parent folders are made first, so a path such as "sub/clip.Flac" works in an empty temporary
// folder. The content is a single "x", not audio, so a scan that lists these files has gone by
// their names.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// Keeps the order the scan returned, so comparing the list checks the sorting as well as the
// choice of files.
std::vector<std::string> names(const FolderScanResult& r, const fs::path& base) {
    std::vector<std::string> out;
    for (const auto& f : r.files)
        out.push_back(fs::relative(f, base).string());
    return out;
}

} // namespace

TEST(FolderScan, NaturalOrderIgnoresCaseAndComparesDigitRunsByValue) {
    EXPECT_TRUE(naturalLess("Track 2.wav", "Track 10.wav"));
    EXPECT_FALSE(naturalLess("Track 10.wav", "Track 2.wav"));
    EXPECT_TRUE(naturalLess("apple.wav", "Banana.wav"));
    // The runs 9 and 09 have the same value, so the next characters decide: "." comes before "b".
    EXPECT_TRUE(naturalLess("a/Track 9.wav", "a/track 09b.wav"));
    EXPECT_TRUE(naturalLess("x007", "x8"));
    // Total: names equal but for case still order one way.
    EXPECT_NE(naturalLess("A.wav", "a.wav"), naturalLess("a.wav", "A.wav"));
}

TEST(FolderScan, CollectsAudioBelowTheFolderSkippingHiddenEntries) {
    qv::test::TempFolder dir;
    touch(dir / "Track 10.wav");
    touch(dir / "Track 2.WAV");
    touch(dir / "notes.txt");
    touch(dir / "sub/clip.Flac");
    touch(dir / ".hidden/inside.wav");
    touch(dir / ".dot.wav");
    // If the walk followed this link, clip.Flac would be listed a second time as linked/clip.Flac.
    fs::create_directory_symlink(dir / "sub", dir / "linked");
    const auto r = collectAudioFiles(dir.path());
    EXPECT_FALSE(r.error);
    EXPECT_EQ(names(r, dir.path()), (std::vector<std::string>{"sub/clip.Flac", "Track 2.WAV", "Track 10.wav"}));
}

TEST(FolderScan, AFolderThatCannotBeReadIsAnErrorAndCancelStopsTheWalk) {
    qv::test::TempFolder dir;
    EXPECT_TRUE(collectAudioFiles(dir / "missing").error);
    touch(dir / "file.wav");
    EXPECT_TRUE(collectAudioFiles(dir / "file.wav").error);

    touch(dir / "locked/a.wav");
    fs::permissions(dir / "locked", fs::perms::none);
    if (::access((dir / "locked").c_str(), R_OK) != 0) { // root reads any folder
        const auto r = collectAudioFiles(dir / "locked");
        EXPECT_TRUE(r.error);
        EXPECT_TRUE(r.files.empty());
        // Inside a readable tree the locked folder is only passed over.
        EXPECT_EQ(collectAudioFiles(dir.path()).files.size(), 1u);
    }
    // Without its rights back, an ordinary user could neither list nor empty this folder.
    fs::permissions(dir / "locked", fs::perms::owner_all);

    // Set before the walk starts, so the outcome does not hang on timing: file.wav is there to be
    // found, and the list must still be empty.
    std::atomic<bool> cancel{true};
    const auto r = collectAudioFiles(dir.path(), &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.files.empty());
}
