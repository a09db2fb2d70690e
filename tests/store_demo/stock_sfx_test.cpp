// Installing the stock sound pack: the first installation, one with nothing to do (nothing written), sounds
// that went missing or were cut, a pack change, the legacy folder, finding a sound, durations of what is not
// audio, and which paths belong to the pack. A pack of two short recipes stands in for the real one here.
#include <gtest/gtest.h>

#include "store/demo/StockSFX.h"
#include "demo/WavPcm16.h"
#include "demo/StockSounds.h"
#include "support/ReadOnlyFolder.h"
#include "support/StoreFolders.h"

#include <atomic>
#include <functional>
#include <list>

namespace qv {
namespace {

using storetest::FoldersTest;
using storetest::isOld;
using storetest::readAll;
using storetest::setOldTime;
using storetest::writeText;
namespace fs = std::filesystem;

// The function-local static keeps one pack alive for the whole run, so the returned reference
// stays valid. One key starts with "walkon" and the other does not, so both sound folders get
// used.
const std::vector<synth::StockSound>& tinyPack() {
    static const std::vector<synth::StockSound> pack{
        {"beep", 0.2,
         [](synth::Buffer& b, synth::Rng&) {
             for (std::size_t i = 0; i < b.frames(); ++i)
                 b.add(i, std::sin(2 * M_PI * 1000 * double(i) / synth::kRate));
         }},
        {"walkon_tiny", 0.3,
         [](synth::Buffer& b, synth::Rng& rng) {
             // The generator handed in is the recipe's one source of chance. Seeded alike, it
             // gives the same noise, which the tests that compare bytes after a re-render rely on.
             for (std::size_t i = 0; i < b.frames(); ++i)
                 b.addStereo(i, rng.bipolar(), rng.bipolar());
         }},
    };
    return pack;
}

// Pairs an installer of the tiny pack with a count of its refresh notifications, so a test can
// tell an installation that changed something from one that did not.
class StockPack : public FoldersTest {
protected:
    void SetUp() override {
        FoldersTest::SetUp();
        // Registered before the test body runs, so refreshes_ includes the first installation;
        // later expectations count from that 1.
        stock_.addRefreshObserver([this] { ++refreshes_; });
    }
    fs::path root() { return appSupport("Demo Sounds"); }
    fs::path beep() { return root() / "Sound FX" / "beep.wav"; }
    fs::path walkon() { return root() / "Walkons" / "walkon_tiny.wav"; }
    // Everything an installation leaves behind: two sounds, the version file and three documents.
    // The tests use it both to see that all exist and to see that none is rewritten.
    std::vector<fs::path> installedFiles() {
        return {beep(),
                walkon(),
                root() / "pack-version.txt",
                root() / "ATTRIBUTION.md",
                root() / "WALKON-MUSIC.md",
                root() / "MEDIA-MANIFEST.json"};
    }

    // Built with the fixture, before SetUp runs; its folders are first needed when a test calls
    // it.
    StockSFX stock_{tinyPack()};
    int refreshes_ = 0;
};

TEST_F(StockPack, FirstInstallationMakesEverySoundTheDocumentsAndTheVersion) {
    const auto report = stock_.ensureInstalled(false);
    EXPECT_EQ(report.generated, 2);
    EXPECT_FALSE(report.versionWasCurrent);
    EXPECT_EQ(refreshes_, 1);
    // Compares the exact content, with no trailing newline. A new pack version has to be entered
    // here and in the pack change test.
    EXPECT_EQ(readAll(root() / "pack-version.txt"), "2026-07-28-quorvales-sounds-v29");
    for (const auto& f : installedFiles())
        EXPECT_TRUE(fs::is_regular_file(f)) << f;
    const auto b = readWholeWavPcm16Info(beep()), w = readWholeWavPcm16Info(walkon());
    ASSERT_TRUE(b && w);
    // Length times 44100 samples a second: 0.2 s gives 8820 frames and 0.3 s gives 13230.
    EXPECT_EQ(b->frames, 8820u);
    EXPECT_EQ(w->frames, 13230u);
    EXPECT_EQ(b->channels, 2u);
    EXPECT_DOUBLE_EQ(StockSFX::duration(walkon()), 0.3);
}

TEST_F(StockPack, AnInstallationWithNothingToDoWritesNothing) {
    stock_.ensureInstalled(false);
    // Comparing bytes would miss a file rewritten with the same content, so every file is dated
    // back and a rewrite shows as a newer time.
    for (const auto& f : installedFiles())
        setOldTime(f);
    for (bool force : {false, true}) {
        const auto report = stock_.ensureInstalled(force);
        EXPECT_EQ(report.generated, 0) << force;
        EXPECT_TRUE(report.versionWasCurrent);
        for (const auto& f : installedFiles())
            EXPECT_TRUE(isOld(f)) << f << " force " << force;
    }
    // The 1 comes from the first installation; neither the plain nor the forced repeat notified
    // anyone.
    EXPECT_EQ(refreshes_, 1);
}

TEST_F(StockPack, SoundsThatWentMissingOrWereCutAreMadeAgain) {
    stock_.ensureInstalled(false);
    const std::string beepBytes = readAll(beep());
    // The walk-on is whole, so its old time must survive while the beep beside it is repaired.
    setOldTime(walkon());

    fs::remove(beep());
    EXPECT_EQ(stock_.ensureInstalled(false).generated, 1);
    EXPECT_EQ(readAll(beep()), beepBytes);
    EXPECT_TRUE(isOld(walkon()));

    // The file still exists with its first 100 bytes, so a check for existence alone would pass
    // it; its size gives it away.
    fs::resize_file(beep(), 100);
    EXPECT_EQ(stock_.ensureInstalled(false).generated, 1);
    EXPECT_EQ(readAll(beep()), beepBytes);

    // A damaged header of the right size passes the cheap check; a forced installation reads the header.
    std::string damaged = beepBytes;
    // In a plain RIFF header byte 22 is the low byte of the channel count, so the stereo file now
    // claims to be mono while its size stays right.
    damaged[22] = 1;
    writeText(beep(), damaged);
    EXPECT_EQ(stock_.ensureInstalled(false).generated, 0);
    EXPECT_EQ(stock_.ensureInstalled(true).generated, 1);
    EXPECT_EQ(readAll(beep()), beepBytes);
    // One each for the first installation, the missing beep, the cut beep and the forced repair.
    // The unforced call that made nothing adds none.
    EXPECT_EQ(refreshes_, 4);
}

TEST_F(StockPack, APackChangeMakesEverySoundAgainAndRemovesFilesThatWouldShadowOne) {
    stock_.ensureInstalled(false);
    const std::string beepBytes = readAll(beep()), walkonBytes = readAll(walkon());
    // Both sounds are still whole here, so it is the differing version alone that makes the
    // installer render them again.
    writeText(root() / "pack-version.txt", "2025-01-01-older-pack\n");
    // Shares the name "beep" with a pack sound under another extension, so it has to go. No pack
    // sound is called "mine", so that file must stay.
    writeText(root() / "Sound FX" / "beep.mp3", "an older pack's file");
    writeText(root() / "Sound FX" / "mine.mp3", "the operator's own file");

    const auto report = stock_.ensureInstalled(false);
    EXPECT_EQ(report.generated, 2);
    EXPECT_EQ(report.removed, 1);
    EXPECT_FALSE(fs::exists(root() / "Sound FX" / "beep.mp3"));
    EXPECT_TRUE(fs::exists(root() / "Sound FX" / "mine.mp3"));
    // The synthesiser is deterministic: the same pack is the same bytes.
    EXPECT_EQ(readAll(beep()), beepBytes);
    EXPECT_EQ(readAll(walkon()), walkonBytes);
    EXPECT_EQ(readAll(root() / "pack-version.txt"), "2026-07-28-quorvales-sounds-v29");
    // Observers hear once per installation, not once per sound made or file removed: two
    // installations, two calls.
    EXPECT_EQ(refreshes_, 2);
}

TEST_F(StockPack, TheLegacyFolderFillsGapsOnly) {
    const fs::path legacy = appSupport("StockSFX");
    writeText(legacy / "sting.mp3", "sting");
    writeText(legacy / "WalkOn_Intro.wav", "intro");
    writeText(legacy / "beep.wav", "an old beep");
    writeText(legacy / "notes.txt", "not media");
    writeText(root() / "Sound FX" / "kept.mp3", "the installed one");
    writeText(legacy / "kept.mp3", "the legacy one");

    // The two are sting.mp3 and WalkOn_Intro.wav. The pack makes its own beep, notes.txt is not
    // media, and kept.mp3 already has an installed copy that must not be overwritten.
    EXPECT_EQ(stock_.ensureInstalled(false).copiedFromLegacy, 2);
    EXPECT_EQ(readAll(root() / "Sound FX" / "sting.mp3"), "sting");
    EXPECT_EQ(readAll(root() / "Walkons" / "WalkOn_Intro.wav"), "intro");
    // The legacy beep.wav is plain text, so a readable header proves the sound was rendered rather
    // than copied.
    EXPECT_TRUE(readWholeWavPcm16Info(beep()));
    EXPECT_FALSE(fs::exists(root() / "Sound FX" / "notes.txt"));
    EXPECT_EQ(readAll(root() / "Sound FX" / "kept.mp3"), "the installed one");
}

TEST_F(StockPack, PathLooksInTheNamesFolderFirstAndMakesAMissingSoundAgain) {
    stock_.ensureInstalled(false);
    EXPECT_EQ(stock_.path("walkon_tiny"), walkon());
    EXPECT_EQ(stock_.path("beep"), beep());
    EXPECT_EQ(stock_.path("nothing"), std::nullopt);

    // Each name exists in both folders with different content. The "walkon" prefix decides which
    // folder is searched first, and that outranks the extension: fx_both resolves to the mp3 in
    // Sound FX, not the wav in Walkons.
    writeText(root() / "Walkons" / "walkon_both.wav", "w");
    writeText(root() / "Sound FX" / "walkon_both.wav", "s");
    writeText(root() / "Sound FX" / "fx_both.mp3", "s");
    writeText(root() / "Walkons" / "fx_both.wav", "w");
    writeText(appSupport("StockSFX") / "oldie.wav", "legacy");
    EXPECT_EQ(stock_.path("walkon_both"), root() / "Walkons" / "walkon_both.wav");
    EXPECT_EQ(stock_.path("fx_both"), root() / "Sound FX" / "fx_both.mp3");
    EXPECT_EQ(stock_.path("oldie"), appSupport("StockSFX") / "oldie.wav");

    fs::remove(beep());
    EXPECT_EQ(stock_.path("beep"), beep());
    EXPECT_TRUE(readWholeWavPcm16Info(beep()));
    // The first installation and the single beep that path() made again; the lookups that found a
    // file notified nobody.
    EXPECT_EQ(refreshes_, 2);

    // With no version file the whole pack is installed first.
    fs::remove(root() / "pack-version.txt");
    // Asking for the beep alone would not bring the walk-on back, so its return shows that the
    // whole pack was installed.
    fs::remove(walkon());
    EXPECT_EQ(stock_.path("beep"), beep());
    EXPECT_TRUE(fs::exists(walkon()));
}

TEST_F(StockPack, DurationIsZeroForWhatIsNotReadableAudio) {
    stock_.ensureInstalled(false);
    writeText(tmp_ / "text.wav", "not a sound at all");
    EXPECT_DOUBLE_EQ(StockSFX::duration(beep()), 0.2);
    EXPECT_EQ(StockSFX::duration(tmp_ / "text.wav"), 0);
    EXPECT_EQ(StockSFX::duration(tmp_ / "missing.wav"), 0);
    EXPECT_EQ(StockSFX::duration(tmp_.path()), 0);
    // Opening a FIFO for reading blocks until a writer appears, so duration() has to turn it away
    // without such an open or this test would hang.
    EXPECT_EQ(StockSFX::duration(storetest::makeFifo(tmp_ / "pipe.wav")), 0); // returns at once
}

TEST_F(StockPack, PackMembershipAndThePlaceBelowDemoSounds) {
    const fs::path legacy = appSupport("StockSFX");
    struct Case {
        fs::path path;
        bool builtIn;
        std::optional<std::string> below;
    };
    // Dots are resolved before comparing, so "root/../Library" falls outside. The root itself is
    // not a member, nor is a folder whose name merely begins with "Demo Sounds". Legacy files map
    // to where they would be installed: subfolders are dropped, and "my_walkon" goes to Sound FX
    // because the prefix is not at its start.
    const std::vector<Case> cases{
        {root() / "Sound FX" / "air_horn.wav", true, "Sound FX/air_horn.wav"},
        {root() / "." / "Walkons" / "walkon_ko.wav", true, "Walkons/walkon_ko.wav"},
        {root() / "loose.wav", true, "loose.wav"},
        {legacy / "Walkon_Late.mp3", true, "Walkons/Walkon_Late.mp3"},
        {legacy / "deep" / "my_walkon.mp3", true, "Sound FX/my_walkon.mp3"},
        {root() / ".." / "Library" / "x.wav", false, std::nullopt},
        {root(), false, std::nullopt},
        {tmp_ / "Demo Sounds Extra" / "x.wav", false, std::nullopt},
        {"/elsewhere/x.wav", false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StockSFX::isBuiltInDemoPath(c.path), c.builtIn) << c.path;
        EXPECT_EQ(StockSFX::relativePathUnderDemoSounds(c.path), c.below) << c.path;
    }
    // The prefix matches in any letter case, but only at the start of the name.
    EXPECT_EQ(StockSFX::destinationFor("WALKON_loud.wav"), root() / "Walkons" / "WALKON_loud.wav");
    EXPECT_EQ(StockSFX::destinationFor("intro_walkon.wav"), root() / "Sound FX" / "intro_walkon.wav");
}

// Atomic, so the count holds even if recipes run on several threads.
std::atomic<int> gRenders{0};

/// The tiny pack again, counting every time one of its sounds is made.
const std::vector<synth::StockSound>& countingPack() {
    // Works on a copy of the tiny pack. Each wrapper captures the original recipe by value before
    // replacing it, so it calls that recipe and not itself.
    static const std::vector<synth::StockSound> pack = [] {
        auto sounds = tinyPack();
        for (auto& s : sounds)
            s.render = [inner = s.render](synth::Buffer& b, synth::Rng& rng) {
                ++gRenders;
                inner(b, rng);
            };
        return sounds;
    }();
    return pack;
}

// A start-up asks for the pack once and then for every pad's sound. Where the pack's folder takes no files
// the pack is made at most once (not at all when a probe finds the folder closed), nothing is tried again
// for the pads, and what the folder holds is used as it is.
TEST(StockPackFolder, APackFolderThatTakesNoFilesIsMadeAtMostOnceAndWhatItHoldsIsUsed) {
    using Guards = std::list<test::ReadOnlyFolder>;
    struct Case {
        const char* what;
        std::function<void(const fs::path& root, Guards&)> spoil;
        int renders;         // sounds made over the whole start
        const char* problem; // what failed, after the reason
        bool soundsThere;    // pads find their files
    };
    // Expected renders follow from where writing fails. A blocked root or closed sound folders are
    // noticed before rendering, hence 0. A non-empty folder in place of the version file is met
    // after both sounds are written, hence 2, and the sounds stay usable.
    const std::vector<Case> cases{
        {"the pack's folder is a file", [](const fs::path& root, Guards&) { storetest::writeText(root, "in the way"); },
         0, "cannot create ", false},
        {"read-only sound folders holding an older pack",
         [](const fs::path& root, Guards& guards) {
             // The order matters: the older pack must be complete before its folders are closed.
             // It uses tinyPack(), whose recipes do not count renders.
             StockSFX(tinyPack()).ensureInstalled(false);
             storetest::writeText(root / "pack-version.txt", "2025-01-01-older-pack");
             for (const char* sub : {"Sound FX", "Walkons"})
                 ASSERT_EQ(guards.emplace_back(root / sub).error(), "");
         },
         0, "cannot write in ", true},
        {"a version file that cannot be written",
         [](const fs::path& root, Guards&) { fs::create_directories(root / "pack-version.txt" / "in the way"); }, 2,
         "cannot replace ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder tmp;
        QuorvalePaths::setBaseFolders(tmp / "support", tmp / "documents");
        QuorvalePaths::resetMigrationForTesting();
        const fs::path root = tmp / "support" / QuorvalePaths::productFolder / "Demo Sounds";
        Guards guards; // undone before the folder goes
        c.spoil(root, guards);
        gRenders = 0;

        StockSFX stock(countingPack());
        stock.ensureInstalled(false);
        // Stands in for the pads asking for their sounds. Repeated lookups must neither render nor
        // retry the installation, or the total checked below would grow.
        for (int round = 0; round < 5; ++round)
            for (const auto& name : stock.soundNames()) {
                const auto file = stock.path(name);
                EXPECT_EQ(file.has_value(), c.soundsThere) << name;
            }
        // Even a forced installation must not start over once writing has failed, so it is
        // included in the render total.
        stock.ensureInstalled(true);
        EXPECT_EQ(stock.ensureInstalled(false).generated, 0);
        EXPECT_EQ(gRenders, c.renders);
        // Stops the test when no problem was recorded, since the next line dereferences the
        // optional.
        ASSERT_TRUE(stock.writeProblem());
        EXPECT_NE(stock.writeProblem()->find(std::string(" (") + c.problem), std::string::npos) << *stock.writeProblem();
    }
}

TEST_F(StockPack, ObserversCanBeRemoved) {
    int other = 0;
    const int token = stock_.addRefreshObserver([&] { ++other; });
    stock_.removeRefreshObserver(token);
    stock_.ensureInstalled(false);
    EXPECT_EQ(other, 0);
    // The fixture's own observer still hears the installation, so removing one token leaves the
    // others in place.
    EXPECT_EQ(refreshes_, 1);
}

} // namespace
} // namespace qv
