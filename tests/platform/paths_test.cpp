#include "platform/paths/QuorvalePaths.h"
#include "support/TestFiles.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {
struct PathsFixture : ::testing::Test {
    test::TempFolder root;
    fs::path support = root / "support", docs = root / "docs";
    void SetUp() override {
        fs::create_directories(support);
        fs::create_directories(docs);
        QuorvalePaths::setBaseFolders(support, docs);
        QuorvalePaths::resetMigrationForTesting();
    }
    void TearDown() override { QuorvalePaths::setBaseFolders({}, {}); }
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

TEST_F(PathsFixture, LegacyFolderAloneIsMovedIntoPlace) {
    write(support / "Halvorn" / "WorkingDraft" / "a.json", "legacy");
    const fs::path r = QuorvalePaths::applicationSupportRoot();
    EXPECT_EQ(r, support / "Quorvale");
    EXPECT_EQ(read(r / "WorkingDraft" / "a.json"), "legacy");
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
    EXPECT_EQ(QuorvalePaths::documentsRoot(), docs / "Quorvale");
    EXPECT_EQ(read(docs / "Quorvale" / "show.quorvale"), "a");
}
