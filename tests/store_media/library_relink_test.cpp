// Relinking a show's missing pads to the media library's tracks by whole file name, as a table: the one
// rule the library service and the store's stand-in both run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "store/core/MediaFiles.h"
#include "store/core/PlaybackServices.h"
#include "store/media/LibraryRelink.h"
#include "support/Fifo.h"
#include "support/LibraryTracks.h"
#include "support/TestFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::libraryTrack;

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
    const fs::path present = tmp / "present" / "kick.wav";
    fs::create_directories(present.parent_path());
    std::ofstream(present) << "RIFF";
    // A pipe where a pad's file was is no sound file: the pad counts as missing.
    test::Fifo pipe(tmp / "hat.wav");
    const std::vector<LibraryTrack> library = {
        libraryTrack("/Media/A/kick.wav", "A/kick.wav", "A"),
        libraryTrack("/Media/B/kick.wav", "B/kick.wav", "B"), // the later of two same names wins
        libraryTrack("/Media/Root/snare.wav", "snare.wav"),
        libraryTrack("/Media/Root/hat.wav", "hat.wav"),
        libraryTrack("/Media/Root/g kick.wav", "g kick.wav"),
        libraryTrack("/Media/Root/ÉCLAIR.wav", "ÉCLAIR.wav"),
        libraryTrack("/Media/Root/σοφος.wav", "σοφος.wav"),
    };
    struct Row {
        std::optional<std::string> file;
        std::optional<std::string> after;
    } rows[] = {
        {present.string(), present.string()},         // on disk: never changed
        {"/Old/Show/Kick.WAV", "/Media/B/kick.wav"},  // name, letter case ignored
        {"/Old/Big snare.wav", "/Old/Big snare.wav"}, // another sound whose name ends like one in the library
        {"/Old/Bighat.wav", "/Old/Bighat.wav"},
        {"/Old/big kick.wav", "/Old/big kick.wav"},
        {"/Old/éclair.wav", "/Media/Root/ÉCLAIR.wav"},       // beyond ASCII too
        {"/Old/e\u0301clair.wav", "/Media/Root/ÉCLAIR.wav"}, // the accent written as a combining mark
        {"/Old/ΣΟΦΟΣ.wav", "/Media/Root/σοφος.wav"},         // capital sigma, final small sigma
        {"/Old/crash.wav", "/Old/crash.wav"},                // nothing matches
        {pipe.path().string(), "/Media/Root/hat.wav"},
        {"/Old/", "/Old/"},           // no file name
        {std::nullopt, std::nullopt}, // no file
    };
    ASSERT_TRUE(pipe.made());
    std::vector<std::optional<std::string>> files;
    for (const auto& r : rows)
        files.push_back(r.file);
    ShowSet show = showWith(files);
    const auto onDisk = [](const std::string& p) { return isRegularFile(p); };
    const auto expectRows = [&](const ShowSet& relinked) {
        for (std::size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(relinked.groups[0].pages[0].buttons[i].filePath, rows[i].after) << i;
    };
    EXPECT_EQ(relinkByFileName(show, library, onDisk), 5);
    expectRows(show);

    ShowSet again = showWith({"/Old/Show/Kick.WAV"});
    EXPECT_EQ(relinkByFileName(again, {}, onDisk), 0) << "an empty library changes nothing";
    EXPECT_EQ(again.groups[0].pages[0].buttons[0].filePath, "/Old/Show/Kick.WAV");

    // The store's stand-in runs the same rule.
    PlainPlaybackLibrary plain;
    plain.trackList = library;
    ShowSet standIn = showWith(files);
    EXPECT_EQ(plain.relink(standIn, onDisk), 5);
    expectRows(standIn);
}

} // namespace
} // namespace qv
