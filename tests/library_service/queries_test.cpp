// The browser's search, order and folder groups, as tables.
#include "LibraryKit.h"
#include "library/LibraryQueries.h"
#include "support/LibraryTracks.h"

namespace qv::libtest {
namespace {

using test::libraryTrack;

std::vector<std::string> titles(const std::vector<LibraryTrack>& tracks) {
    std::vector<std::string> out;
    for (const auto& t : tracks)
        out.push_back(t.title);
    return out;
}

const std::vector<LibraryTrack> kTracks = {
    libraryTrack("/m/apple/Zebra.wav", "apple/Zebra.wav", "apple"),
    libraryTrack("/m/apple/apple.wav", "apple/apple.wav", "apple"),
    libraryTrack("/m/Zebra/mango.wav", "Zebra/mango.wav", "Zebra"),
    libraryTrack("/m/top.wav", "top.wav", ""),
    libraryTrack("/n/drums/Kick.wav", "drums/Kick.wav", "drums"),
    libraryTrack("/outside/Private/b.wav", "b.wav", ""),
    libraryTrack("/x/(root)/odd.wav", "(root)/odd.wav", "(root)"),
};

TEST(LibraryQueries, SearchFindsTitleNameFolderAndPathBelowTheRoot) {
    struct Row {
        const char* query;
        std::vector<std::string> titles;
    } rows[] = {
        // Blank: everything, by folder in code-point order ("Zebra" before "apple"), then by title with
        // letter case ignored ("apple" before "Zebra").
        {"   ", {"b", "top", "odd", "mango", "apple", "Zebra", "Kick"}},
        {"", {"b", "top", "odd", "mango", "apple", "Zebra", "Kick"}},
        {"DRUM", {"Kick"}}, // folder, letter case ignored
        {" zebra\n", {"mango", "Zebra"}},
        {"private", {}}, // only in the path outside the root
        {".WAV", {"b", "top", "odd", "mango", "apple", "Zebra", "Kick"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(titles(library::filterTracks(kTracks, r.query)), r.titles) << r.query;
}

TEST(LibraryQueries, GroupsByFolderInCodePointOrder) {
    const auto groups = library::groupByFolder(library::filterTracks(kTracks, ""));
    std::vector<std::pair<std::string, std::vector<std::string>>> got;
    for (const auto& g : groups)
        got.emplace_back(g.folder, titles(g.tracks));
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"(root)", {"b", "odd", "top"}}, // files directly in roots, and a folder named "(root)"
        {"Zebra", {"mango"}},
        {"apple", {"Zebra", "apple"}}, // titles in code-point order here
        {"drums", {"Kick"}},
    };
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace qv::libtest
