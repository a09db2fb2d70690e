// The remembered bounce folder and its short label.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/minidaw/MiniDawBounceExportLocation.h"
#include "platform/settings/Settings.h"
#include "support/TestFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A path is shortened to "~/" only when the components of home lead those of the folder.
// "/home/alice/Music" shares the characters "/home/al" but not the component, so its label is just
// the last name, "Music". The ".." case begins with home as text yet lies in /home/bob, so it also
// falls back to the last name.
TEST(BounceExportLocation, ShortLabelComparesWholeComponents) {
    struct Case {
        const char* folder;
        const char* home;
        const char* label;
    };
    for (const Case c : {
             Case{"/home/al/Music/Quorvales Bounces", "/home/al", "~/Music/Quorvales Bounces"},
             Case{"/home/al", "/home/al", "~/"},
             Case{"/home/al/", "/home/al/", "~/"},
             Case{"/home/alice/Music", "/home/al", "Music"},
             Case{"/media/disk/Bounces", "/home/al", "Bounces"},
             Case{"/home/al/../bob/Mixes", "/home/al", "Mixes"},
         })
        EXPECT_EQ(MiniDawBounceExportLocation::shortLabel(c.folder, c.home), c.label) << c.folder << " " << c.home;
}

TEST(BounceExportLocation, RemembersAndReseedsTheDefault) {
    test::TempFolder home;
    const char* oldHome = std::getenv("HOME");
    // Copied into a string because the pointer getenv returned may not survive the setenv below.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.path().c_str(), 1);
    Settings settings{makeMemorySettingsStore()};

    const auto def = home.path() / "Music" / "Quorvales Bounces";
    EXPECT_EQ(MiniDawBounceExportLocation::rememberedDirectory(settings), def);
    EXPECT_TRUE(fs::is_directory(def));
    EXPECT_EQ(MiniDawBounceExportLocation::shortLabel(def), "~/Music/Quorvales Bounces");

    // Takes the path of a bounced file and stores its parent, so the setting becomes Shows and not
    // mix.wav.
    MiniDawBounceExportLocation::remember(settings, home.path() / "Shows" / "mix.wav");
    EXPECT_EQ(MiniDawBounceExportLocation::rememberedDirectory(settings), home.path() / "Shows");
    EXPECT_EQ(settings.get(MiniDawBounceExportLocation::directoryKey), (home.path() / "Shows").string());

    // With both folders gone, the stored one can't be used: the next call must fall back to the
    // default, create it again and overwrite the setting.
    fs::remove_all(home.path() / "Shows");
    fs::remove_all(def);
    EXPECT_EQ(MiniDawBounceExportLocation::rememberedDirectory(settings), def);
    EXPECT_TRUE(fs::is_directory(def));
    EXPECT_EQ(settings.get(MiniDawBounceExportLocation::directoryKey), def.string());
    ::setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
} // namespace qv
