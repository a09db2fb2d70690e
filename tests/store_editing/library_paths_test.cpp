// The library path rule and the library copy, on real folders.
#include <gtest/gtest.h>

#include <fstream>

#include "store/media/LibraryPaths.h"
#include "support/TestFiles.h"

using namespace qv::media;
namespace fs = std::filesystem;

namespace {

// The parent folders are made first because an ofstream creates none, and binary mode keeps the
// bytes exact. The stream is a temporary, so it is flushed and closed when the statement ends and
// the next call can read the file.
void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(LibraryPaths, RootMembershipComparesWholeComponentsOfCanonicalPaths) {
    qv::test::TempFolder dir;
    writeText(dir / "Show/a.wav", "a");
    writeText(dir / "Showtime/b.wav", "b");
    // The link gives the same folder a second spelling, so Link/a.wav counts as inside Show only
    // if links are resolved before the components are compared.
    fs::create_symlink(dir / "Show", dir / "Link");
    struct Case {
        fs::path file, root;
        bool inside;
    } cases[] = {
        {dir / "Show/a.wav", dir / "Show", true},
        {dir / "Showtime/b.wav", dir / "Show", false}, // a sibling whose name only starts the same
        {dir / "Show/a.wav", dir.path() / "Show/", true},
        {dir / "Show/../Showtime/b.wav", dir / "Show", false},
        {dir / "Link/a.wav", dir / "Show", true},       // through a link to the root
        {dir / "Show/sub/new.wav", dir / "Show", true}, // not written yet
        {dir / "Show", dir / "Show/a.wav", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInsideFolder(c.file, c.root), c.inside) << c.file << " in " << c.root;

    // An index holds a file in one of two ways: below a root, or listed by its own path.
    // Elsewhere/indexed.wav lies outside the root and is never written, so only its entry in
    // trackPaths can match.
    LibraryIndex index;
    index.roots = {dir / "Show"};
    index.trackPaths = {(dir / "Elsewhere/indexed.wav").string()};
    EXPECT_TRUE(index.holds(dir / "Show/a.wav"));
    EXPECT_TRUE(index.holds(dir / "Elsewhere/indexed.wav"));
    EXPECT_FALSE(index.holds(dir / "Showtime/b.wav"));
}

TEST(LibraryPaths, CopyReusesOnlyIdenticalFilesAndTakesAFreeNameOtherwise) {
    qv::test::TempFolder dir;
    const fs::path library = dir / "Library";
    writeText(dir / "one/Intro.wav", "first take");
    writeText(dir / "two/Intro.wav", "second take");

    const auto first = copyIntoLibrary(dir / "one/Intro.wav", library);
    ASSERT_EQ(first.outcome, LibraryCopy::Outcome::copied);
    EXPECT_EQ(first.path, library / "Intro.wav");

    // The same source a second time finds its own bytes under its own name, so the existing path
    // comes back and no "Intro 2.wav" appears.
    const auto again = copyIntoLibrary(dir / "one/Intro.wav", library);
    EXPECT_EQ(again.outcome, LibraryCopy::Outcome::reusedIdentical);
    EXPECT_EQ(again.path, library / "Intro.wav");

    // The name matches but the bytes differ, so the copy moves on to the number 2. The reads below
    // check that the first take was not overwritten on the way.
    const auto other = copyIntoLibrary(dir / "two/Intro.wav", library);
    ASSERT_EQ(other.outcome, LibraryCopy::Outcome::copied);
    EXPECT_EQ(other.path, library / "Intro 2.wav");
    EXPECT_EQ(readText(library / "Intro.wav"), "first take");
    EXPECT_EQ(readText(other.path), "second take");
    // Nothing but the two copies is left in the folder (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(library), fs::directory_iterator()), 2);

    // A missing source is reported through the result: ok() is false, the path is empty and the
    // error has text.
    const auto missing = copyIntoLibrary(dir / "gone.wav", library);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.path.empty());
    EXPECT_FALSE(missing.error.empty());
}
