// Resolving a pad's stored path: trimming, the file itself, and the stock-pack fallback by file name.
#include <gtest/gtest.h>

#include <fstream>

#include "audio/AudioTestSupport.h"
#include "engine/decode/AudioFileResolver.h"
#include "platform/paths/QuorvalePaths.h"

namespace qv {
namespace {

using audio::test::TempFolder;
namespace fs = std::filesystem;

// Makes the missing parent folders, then writes a single byte. The temporary stream closes at the
// end of its statement, so the file is complete on return, and its size of 1 is what the look-up
// test below compares with.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

TEST(AudioFileResolver, StoredPathThenStockPackByName) {
    TempFolder tmp;
    // The base folders are static state, so they are set before the first look-up; the pack paths
    // below are built under the same support folder.
    QuorvalePaths::setBaseFolders(tmp / "support", tmp / "documents");
    const fs::path pack = tmp.path() / "support" / QuorvalePaths::productFolder / "Demo Sounds";
    const fs::path local = tmp / "show" / "Real Song.wav";
    touch(local);
    // The same name goes into both pack folders so that the order of the search shows in the
    // result.
    touch(pack / "Both.wav");
    touch(pack / "Sound FX" / "Both.wav");
    touch(pack / "Top.wav");
    touch(pack / "Sound FX" / "Fx.wav");
    // A folder with a sound's name stands both at the stored path and in the pack, so the folder
    // case fails if either step accepts anything that merely exists.
    fs::create_directories(pack / "Sound FX" / "Folder.wav");
    fs::create_directories(tmp / "show" / "Folder.wav");

    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::optional<fs::path> want;
    };
    // The fallback uses only the last part of the stored path: "Media/Fx.wav" becomes "Fx.wav",
    // which is not directly in the pack folder and is then found in "Sound FX". "/gone/top.wav"
    // has to miss although "Top.wav" is there.
    const std::vector<Case> cases = {
        {"no path", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"only blanks", " \t\n", std::nullopt},
        {"the file itself", local.string(), local},
        {"leading blank, trailing line break", " " + local.string() + "\n", local},
        {"no-break space and CRLF", "\u00A0" + local.string() + "\r\n", local},
        {"missing, in the pack folder", "/gone/away/Top.wav", pack / "Top.wav"},
        {"missing, in Sound FX", "/gone/Fx.wav", pack / "Sound FX" / "Fx.wav"},
        {"in both: the pack folder wins", "/gone/Both.wav", pack / "Both.wav"},
        {"relative stored path", "Media/Fx.wav", pack / "Sound FX" / "Fx.wav"},
        {"missing everywhere", "/gone/Nowhere.wav", std::nullopt},
        {"a folder is not a sound", (tmp / "show" / "Folder.wav").string(), std::nullopt},
        {"name with different case", "/gone/top.wav", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = AudioFileResolver::firePath(c.stored);
        // Stops the test on a mismatch, so the dereference of the result below never meets an
        // empty optional.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? *got : "none");
        if (c.want) {
            EXPECT_EQ(*got, c.want->string());
        }
    }
}

// A fire's look-up names the stock pack's folder and makes nothing (the pack is installed at start-up), and
// tells the file found, its identity and that it can play.
TEST(AudioFileResolver, AFiresLookUpMakesNothingAndTellsTheFileFound) {
    TempFolder tmp;
    QuorvalePaths::setBaseFolders(tmp / "support", tmp / "documents");
    // A path that does not exist pushes the look-up on to the stock pack, the step that could
    // create the folder.
    EXPECT_FALSE(AudioFileResolver::firePath("/gone/Kick.wav"));
    EXPECT_FALSE(fs::exists(tmp.path() / "support" / QuorvalePaths::productFolder / "Demo Sounds"));

    const fs::path kick = tmp / "show" / "Kick.wav";
    touch(kick);
    const auto found = AudioFileResolver::lookUp(kick.string());
    ASSERT_TRUE(found.answered);
    EXPECT_EQ(found.path, kick.string());
    EXPECT_EQ(found.identity.size, 1u);
    EXPECT_FALSE(found.problem) << "a file with bytes in it";
    EXPECT_FALSE(fs::exists(tmp.path() / "support" / QuorvalePaths::productFolder / "Demo Sounds"));
}

} // namespace
} // namespace qv
