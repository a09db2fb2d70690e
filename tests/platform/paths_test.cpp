/*
 * Checks how a legacy "Halvorn" folder is carried over to "Quorvale", below the support base and
 * below the documents base. A test first builds its tree, then calls a root function, because that
 * call does the move or merge, and finally reads the outcome from disk. Base folders and migration
 * state belong to the process, so the fixture sets both before a test starts, and a reset in
 * mid-test stands for a new launch.
 */
#include "platform/paths/QuorvalePaths.h"
#include "support/TestFiles.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {
struct PathsFixture : ::testing::Test {
    // Declared first because support and docs are built from it and members initialise in
    // declaration order.
    test::TempFolder root;
    fs::path support = root / "support", docs = root / "docs";
    void SetUp() override {
        fs::create_directories(support);
        fs::create_directories(docs);
        QuorvalePaths::setBaseFolders(support, docs);
        QuorvalePaths::resetMigrationForTesting();
    }
    // The base folders outlive the fixture, so they are cleared while root still exists.
    void TearDown() override { QuorvalePaths::setBaseFolders({}, {}); }
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The unnamed stream closes at the end of the statement, so the text is on disk before any
        // migration looks at it.
        std::ofstream(p) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        // A missing file reads as an empty string, so comparing with non-empty text also proves
        // that the file exists.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

TEST_F(PathsFixture, LegacyFolderAloneIsMovedIntoPlace) {
    write(support / "Halvorn" / "WorkingDraft" / "a.json", "legacy");
    const fs::path r = QuorvalePaths::applicationSupportRoot();
    EXPECT_EQ(r, support / "Quorvale");
    EXPECT_EQ(read(r / "WorkingDraft" / "a.json"), "legacy");
    // With no current folder the legacy one is moved whole, not copied; the merge in the next test
    // leaves it in place.
    EXPECT_FALSE(fs::exists(support / "Halvorn"));
}

TEST_F(PathsFixture, BothFoldersMergeMissingEntriesOnlyOncePerProcess) {
    write(support / "Halvorn" / "shared.txt", "old");
    write(support / "Halvorn" / "only-legacy" / "x.txt", "x");
    write(support / "Quorvale" / "shared.txt", "new");
    QuorvalePaths::applicationSupportRoot();
    EXPECT_EQ(read(support / "Quorvale" / "shared.txt"), "new");
    EXPECT_EQ(read(support / "Quorvale" / "only-legacy" / "x.txt"), "x");
    EXPECT_TRUE(fs::exists(support / "Halvorn" / "shared.txt"));
    // Later accesses in the same process do no migration work.
    write(support / "Halvorn" / "late.txt", "late");
    // Creates the nested folders it names, but late.txt has to wait for another launch.
    QuorvalePaths::appSupport({"MiniDAW", "Media"});
    EXPECT_FALSE(fs::exists(support / "Quorvale" / "late.txt"));
    EXPECT_TRUE(fs::is_directory(support / "Quorvale" / "MiniDAW" / "Media"));
}

TEST_F(PathsFixture, DocumentsMoveOnlyWhenCurrentIsMissing) {
    write(docs / "Halvorn" / "show.quorvale", "a");
    write(docs / "Quorvale" / "keep.txt", "k");
    QuorvalePaths::documentsRoot();
    EXPECT_TRUE(fs::exists(docs / "Halvorn" / "show.quorvale"));
    EXPECT_FALSE(fs::exists(docs / "Quorvale" / "show.quorvale"));
    fs::remove_all(docs / "Quorvale");
    // No reset comes before this call: the documents move depends on the current folder being
    // missing, not on a first access.
    EXPECT_EQ(QuorvalePaths::documentsRoot(), docs / "Quorvale");
    EXPECT_EQ(read(docs / "Quorvale" / "show.quorvale"), "a");
}

// The merge takes each legacy entry over once: what the operator deletes afterwards stays deleted,
// while an entry the legacy folder gains later is still taken over.
TEST_F(PathsFixture, MergedEntriesAreTakenOverOnceAcrossLaunches) {
    write(support / "Halvorn" / "DefaultShow" / "show.json", "legacy show");
    write(support / "Halvorn" / "media-library.json", "legacy library");
    // Present on both sides, so the current text wins, yet the legacy entry still counts as taken
    // over and must not return once this file is deleted.
    write(support / "Quorvale" / "media-library.json", "current library");
    QuorvalePaths::applicationSupportRoot();
    EXPECT_EQ(read(support / "Quorvale" / "DefaultShow" / "show.json"), "legacy show");

    std::filesystem::remove_all(support / "Quorvale" / "DefaultShow");
    std::filesystem::remove(support / "Quorvale" / "media-library.json");
    write(support / "Halvorn" / "Library" / "new.wav", "new");
    QuorvalePaths::resetMigrationForTesting(); // the next launch
    const fs::path r = QuorvalePaths::applicationSupportRoot();
    EXPECT_FALSE(fs::exists(r / "DefaultShow"));
    EXPECT_FALSE(fs::exists(r / "media-library.json"));
    EXPECT_EQ(read(r / "Library" / "new.wav"), "new");
    // Nothing half-copied is left behind.
    for (const auto& e : fs::directory_iterator(r))
        EXPECT_EQ(e.path().filename().string().find(".importing"), std::string::npos) << e.path();
}

// A move of the whole folder has to count its entries as taken over, just as a merge does.
// Quorvale still exists at the second launch, so WorkingDraft would otherwise look like a missing
// entry and be copied in.
TEST_F(PathsFixture, MovedFolderIsNotMergedAgainWhenTheLegacyFolderReturns) {
    write(support / "Halvorn" / "WorkingDraft" / "a.json", "legacy");
    QuorvalePaths::applicationSupportRoot();
    std::filesystem::remove_all(support / "Quorvale" / "WorkingDraft");
    write(support / "Halvorn" / "WorkingDraft" / "a.json", "legacy again");
    QuorvalePaths::resetMigrationForTesting();
    QuorvalePaths::applicationSupportRoot();
    EXPECT_FALSE(fs::exists(support / "Quorvale" / "WorkingDraft"));
}
