// Relinking a show's missing pads and the browser's search, order and folder groups, as tables.
#include "LibraryKit.h"
#include "library/LibraryQueries.h"
#include "store/media/MediaFiles.h"
#include "support/Fifo.h"

namespace qv::libtest {
namespace {

LibraryTrack track(const std::string& path, const std::string& relativePath, const std::string& folder = {}) {
    LibraryTrack t;
    t.id = Uuid::random();
    t.path = path;
    t.relativePath = relativePath;
    t.fileName = fs::path(path).filename().string();
    t.title = fs::path(path).stem().string();
    t.folder = folder;
    return t;
}

ShowSet showWith(const std::vector<std::optional<std::string>>& files) {
    ShowSet show;
    SoundGroup board;
    SoundPage page;
    for (const auto& f : files) {
        SoundButton pad;
        pad.filePath = f;
        pad.kind = page.buttons.size() % 2 ? ButtonKind::video : ButtonKind::sound;
        page.buttons.push_back(pad);
    }
    board.pages.push_back(page);
    show.groups.push_back(board);
    return show;
}

TEST(LibraryRelink, MissingPadsFindTheirFilesByTheWholeName) {
    test::TempFolder tmp;
    const std::string present = wav(tmp / "present" / "kick.wav").string();
    // A pipe where a pad's file was is no sound file: the pad counts as missing.
    test::Fifo pipe(tmp / "hat.wav");
    const std::vector<LibraryTrack> library = {
        track("/Media/A/kick.wav", "A/kick.wav", "A"),
        track("/Media/B/kick.wav", "B/kick.wav", "B"), // the later of two same names wins
        track("/Media/Root/snare.wav", "snare.wav"),
        track("/Media/Root/hat.wav", "hat.wav"),
        track("/Media/Root/g kick.wav", "g kick.wav"),
        track("/Media/Root/ÉCLAIR.wav", "ÉCLAIR.wav"),
    };
    struct Row {
        std::optional<std::string> file;
        std::optional<std::string> after;
    } rows[] = {
        {present, present},                           // on disk: never changed
        {"/Old/Show/Kick.WAV", "/Media/B/kick.wav"},  // name, letter case ignored
        {"/Old/Big snare.wav", "/Old/Big snare.wav"}, // another sound whose name ends like one in the library
        {"/Old/Bighat.wav", "/Old/Bighat.wav"},
        {"/Old/big kick.wav", "/Old/big kick.wav"},
        {"/Old/éclair.wav", "/Media/Root/ÉCLAIR.wav"}, // beyond ASCII too
        {"/Old/crash.wav", "/Old/crash.wav"},          // nothing matches
        {pipe.path().string(), "/Media/Root/hat.wav"},
        {std::nullopt, std::nullopt}, // no file
    };
    ASSERT_TRUE(pipe.made());
    std::vector<std::optional<std::string>> files;
    for (const auto& r : rows)
        files.push_back(r.file);
    ShowSet show = showWith(files);
    const auto onDisk = [](const std::string& p) { return isRegularFile(p); };
    EXPECT_EQ(library::relinkShow(show, library, onDisk), 3);
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(show.groups[0].pages[0].buttons[i].filePath, rows[i].after) << i;

    ShowSet again = showWith({"/Old/Show/Kick.WAV"});
    EXPECT_EQ(library::relinkShow(again, {}, onDisk), 0) << "an empty library changes nothing";
    EXPECT_EQ(again.groups[0].pages[0].buttons[0].filePath, "/Old/Show/Kick.WAV");
}

std::vector<std::string> titles(const std::vector<LibraryTrack>& tracks) {
    std::vector<std::string> out;
    for (const auto& t : tracks)
        out.push_back(t.title);
    return out;
}

const std::vector<LibraryTrack> kTracks = {
    track("/m/apple/Zebra.wav", "apple/Zebra.wav", "apple"),
    track("/m/apple/apple.wav", "apple/apple.wav", "apple"),
    track("/m/Zebra/mango.wav", "Zebra/mango.wav", "Zebra"),
    track("/m/top.wav", "top.wav", ""),
    track("/n/drums/Kick.wav", "drums/Kick.wav", "drums"),
    track("/outside/Private/b.wav", "b.wav", ""),
    track("/x/(root)/odd.wav", "(root)/odd.wav", "(root)"),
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
        {"DRUM", {"Kick"}},       // folder, letter case ignored
        {" zebra\n", {"mango", "Zebra"}},
        {"private", {}},          // only in the path outside the root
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
        {"apple", {"Zebra", "apple"}},   // titles in code-point order here
        {"drums", {"Kick"}},
    };
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace qv::libtest
