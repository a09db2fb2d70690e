// The demo show and its installed copy: the show's boards, pages and pads; fallback tones when the pack
// has no sound (reused byte for byte, the pad following the file it got); mark-outs within the file; the
// installed default show, its marker, the documents copy, the recent entries, legacy files and a rebuild.
#include <gtest/gtest.h>

#include "demo/StockSounds.h"
#include "demo/WavPcm16.h"
#include "model/json/JsonCodec.h"
#include "store/core/MediaFiles.h"
#include "store/demo/DefaultShow.h"
#include "store/demo/DemoFactory.h"
#include "support/StoreFolders.h"

namespace qv {
namespace {

using storetest::FoldersTest;
using storetest::readAll;
using storetest::writeText;
namespace fs = std::filesystem;

// With no stock sounds to offer, the fixture's factory has to generate a tone for each pad that
// plays a file.
const std::vector<synth::StockSound> kNoSounds;

// Looks only at the first board and does not check the index. The reference points into `show`,
// which must outlive it.
const SoundPage& page(const ShowSet& show, std::size_t index) { return show.groups[0].pages[index]; }

class DemoShow : public FoldersTest {
protected:
    StockSFX stock_{kNoSounds};
    // Must stay below stock_: members are initialised in the order they are declared, and the
    // factory is built from stock_.
    DemoFactory factory_{stock_};
};

TEST_F(DemoShow, HasTheBoardsPagesAndPadsOfGameDay) {
    const ShowSet show = factory_.buildDemoShow();
    EXPECT_EQ(show.name, "Game Day");
    // An ASSERT, because the lines below index the boards and would read past the end if there
    // were fewer.
    ASSERT_EQ(show.groups.size(), 4u);
    EXPECT_EQ(show.groups[0].name, "Game Day");
    std::vector<std::string> names;
    for (const auto& p : show.groups[0].pages)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Live Pad", "Crowds", "Horns & Sirens", "Organ & Fanfare", "Utility",
                                               "Walk-Ups"}));
    for (const auto& p : show.groups[0].pages) {
        // Counts slots, not sounds: a page has 48 pads even where many are empty.
        EXPECT_EQ(p.buttons.size(), 48u) << p.name;
        // Comparing the flag with the name test checks both directions: Live Pad has it and no
        // other page does.
        EXPECT_EQ(p.isSpecial, p.name == "Live Pad") << p.name;
        EXPECT_EQ(p.isPlaylist, p.name == "Walk-Ups") << p.name;
    }
    for (std::size_t g = 1; g < 4; ++g) {
        EXPECT_EQ(show.groups[g].name, "Board " + show.groups[g].letter);
        ASSERT_EQ(show.groups[g].pages.size(), 1u);
        EXPECT_EQ(show.groups[g].pages[0].name, "Main");
        EXPECT_EQ(show.groups[g].pages[0].buttons.size(), 48u);
    }
    // A pad counts as filled when it has a file path; empty slots are buttons without one.
    const auto filled = [](const SoundPage& p) {
        return std::count_if(p.buttons.begin(), p.buttons.end(),
                             [](const SoundButton& b) { return b.filePath.has_value(); });
    };
    EXPECT_EQ(filled(page(show, 0)), 19);
    EXPECT_EQ(filled(page(show, 4)), 18);
    // Walk-Ups fills its pads from the front, so 24 files take indexes 0 to 23; the last checks in
    // this test look at both sides of that edge.
    EXPECT_EQ(filled(page(show, 5)), 24);
    EXPECT_EQ(show.roster.size(), 6u);
    EXPECT_EQ(show.roster[0].number, "27");
    EXPECT_EQ(show.roster[5].position, "P");
    EXPECT_EQ(show.lineup.size(), 9u);
    EXPECT_EQ(std::count(show.notes.begin(), show.notes.end(), '\n'), 2);
    EXPECT_EQ(show.selectedGroupIndex, 0);
    EXPECT_EQ(show.themeId, "gridline");

    const SoundButton& charge = page(show, 0).buttons[0];
    EXPECT_EQ(charge.title, "Charge!");
    EXPECT_EQ(charge.subtitle, "Organ");
    EXPECT_EQ(charge.hotkey, "1");
    EXPECT_EQ(charge.kind, ButtonKind::sound);
    EXPECT_EQ(page(show, 0).buttons[17].hotkey, std::nullopt);
    const SoundPage& walkUps = page(show, 5);
    EXPECT_EQ(walkUps.buttons[0].hotkey, "1");
    EXPECT_EQ(walkUps.buttons[8].hotkey, "9");
    // Hotkeys follow the keyboard's number row: indexes 0 to 8 get "1" to "9", index 9 gets "0",
    // and from index 10 there is no key left.
    EXPECT_EQ(walkUps.buttons[9].hotkey, "0");
    EXPECT_EQ(walkUps.buttons[10].hotkey, std::nullopt);
    EXPECT_EQ(walkUps.buttons[23].title, "Boardroom");
    EXPECT_FALSE(walkUps.buttons[24].filePath);
}

TEST_F(DemoShow, WithoutStockSoundsEveryPadPlaysAGeneratedTone) {
    const ShowSet show = factory_.buildDemoShow();
    const fs::path tones = appSupport("DemoAudio");
    const SoundButton& roar = page(show, 0).buttons[3];
    // The _r2 ending is what the tone writer adds to the name of a rich tone.
    EXPECT_EQ(roar.filePath, (tones / "fallback_crowd_roar_r2.wav").string());
    EXPECT_DOUBLE_EQ(roar.duration, 8);
    EXPECT_EQ(roar.markOut, 8);
    const auto roarInfo = readWholeWavPcm16Info(*roar.filePath);
    ASSERT_TRUE(roarInfo);
    // Read from the file's own header, so the pad's stated duration is checked against real audio:
    // 8 s at 44100 Hz is 352800 frames.
    EXPECT_EQ(roarInfo->frames, 8u * 44100);
    for (const auto& pad : page(show, 5).buttons) {
        // Slots after the last walk-up have no file, and dereferencing their path would be
        // undefined.
        if (!pad.filePath) continue;
        EXPECT_TRUE(isPathInside(*pad.filePath, tones)) << pad.title;
        EXPECT_DOUBLE_EQ(pad.duration, 2) << pad.title;
    }
    // The Crowds page asks for the same tone at two seconds; it gets the file made first, and follows it.
    const SoundButton& crowdsRoar = page(show, 1).buttons[0];
    EXPECT_EQ(crowdsRoar.filePath, roar.filePath);
    EXPECT_DOUBLE_EQ(crowdsRoar.duration, 8);
    // Duration describes the file, mark-out describes what the pad plays: here the first 2 of 8
    // seconds.
    EXPECT_EQ(crowdsRoar.markOut, 2);

    // A second build reuses every tone byte for byte.
    std::map<std::string, std::string> before;
    // Keyed by file name, so comparing the maps catches a tone that was added, removed or changed.
    for (const auto& e : fs::directory_iterator(tones))
        before[e.path().filename().string()] = readAll(e.path());
    factory_.buildDemoShow();
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(tones))
        after[e.path().filename().string()] = readAll(e.path());
    EXPECT_EQ(after, before);
}

TEST_F(DemoShow, AMarkOutNeverPassesTheStockFilesEnd) {
    // A single stock sound of 3 s filled with noise, shorter than the 8 s the live pad asks for.
    const std::vector<synth::StockSound> shortRoar{{"crowd_roar", 3.0, [](synth::Buffer& b, synth::Rng& rng) {
                                                        for (std::size_t i = 0; i < b.frames(); ++i)
                                                            b.add(i, rng.bipolar());
                                                    }}};
    // A factory of its own, since the fixture's has no stock sounds.
    StockSFX stock(shortRoar);
    DemoFactory factory(stock);
    const ShowSet show = factory.buildDemoShow();
    const SoundButton& live = page(show, 0).buttons[3]; // asks for 8 s
    // The path lies in the stock folder, not in DemoAudio: a stock sound wins over a generated
    // tone.
    EXPECT_EQ(live.filePath, (StockSFX::folder() / "Sound FX" / "crowd_roar.wav").string());
    EXPECT_DOUBLE_EQ(live.duration, 3);
    // The smaller of the 8 s asked for and the 3 s available.
    EXPECT_EQ(live.markOut, 3);
    const SoundButton& crowds = page(show, 1).buttons[0]; // the whole file
    // The same pad stops at 2 when it plays a generated tone; with a stock sound it runs to the
    // file's end at 3.
    EXPECT_EQ(crowds.markOut, 3);
}

TEST(DemoNames, OnlyTheTwoStockDemoNamesExactly) {
    EXPECT_EQ(DemoFactory::privateImportShowName(), "Base ball Game Day");
    // The match is on the whole string: other case, a trailing space, a joined word and an empty
    // name each make it a different show.
    for (const auto& [name, stock] : std::vector<std::pair<std::string, bool>>{{"Game Day", true},
                                                                               {"Base ball Game Day", true},
                                                                               {"game day", false},
                                                                               {"Game Day ", false},
                                                                               {"Baseball Game Day", false},
                                                                               {"", false}})
        EXPECT_EQ(DemoFactory::isStockDemoShowName(name), stock) << name;
}

class InstalledDefaultShow : public DemoShow {
protected:
    // The callback writes to recents_, which is constructed after this member, so it must not be
    // called while DefaultShow is being constructed. The tests trigger it later, through
    // ensureInstalled and rebuildFromPack.
    DefaultShow installed_{factory_, [this](const fs::path& p) { recents_.push_back(p); }};
    std::vector<fs::path> recents_;
};

TEST_F(InstalledDefaultShow, InstallsOnceWithTheMarkerTheDocumentsCopyAndRecents) {
    EXPECT_FALSE(DefaultShow::packIsCurrent());
    const fs::path installed = installed_.ensureInstalled();
    EXPECT_EQ(installed, appSupport("DefaultShow") / "Game Day.quorvale");
    EXPECT_EQ(DefaultShow::documentsCopyPath(), QuorvalePaths::documentsRoot() / "Game Day.quorvale");
    EXPECT_EQ(readAll(installed), readAll(DefaultShow::documentsCopyPath()));
    EXPECT_EQ(readAll(appSupport("DefaultShow") / "pack-version.txt"), "2026-07-28-quorvales-sounds-v29");
    // The order counts: the installed show is reported first, then the documents copy.
    EXPECT_EQ(recents_, (std::vector<fs::path>{installed, DefaultShow::documentsCopyPath()}));
    EXPECT_TRUE(DefaultShow::packIsCurrent());
    const auto decoded = json::decodeText<ShowSet>(readAll(installed));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.value->name, "Game Day");
    // Decoding and encoding again gives the same bytes, so the file is in the encoder's own pretty
    // form and loses nothing on the way through ShowSet.
    EXPECT_EQ(readAll(installed), *json::encodePretty(*decoded.value).text);

    // Current: nothing is built, written or remembered again.
    storetest::setOldTime(installed);
    // The file was given an old time just before. A rewrite, even with equal bytes, would renew
    // it, so the next check shows that nothing was written.
    EXPECT_EQ(installed_.ensureInstalled(), installed);
    EXPECT_TRUE(storetest::isOld(installed));
    EXPECT_EQ(recents_.size(), 2u);
}

TEST_F(InstalledDefaultShow, TheMarkerDecidesWhetherTheInstalledShowIsCurrent) {
    installed_.ensureInstalled();
    const fs::path marker = appSupport("DefaultShow") / "pack-version.txt";
    // A newline at the end of the marker is tolerated, and the version is reported without it.
    writeText(marker, "2026-07-28-quorvales-sounds-v29\n");
    EXPECT_TRUE(DefaultShow::packIsCurrent());
    EXPECT_EQ(DefaultShow::installedPackVersion(), "2026-07-28-quorvales-sounds-v29");
    writeText(marker, "2026-01-01-quorvales-sounds-v28");
    EXPECT_FALSE(DefaultShow::packIsCurrent());
    // The marker is right again, so only the removed document can make the next check fail: both
    // are needed for a current pack.
    writeText(marker, "2026-07-28-quorvales-sounds-v29");
    fs::remove(DefaultShow::documentPath());
    EXPECT_FALSE(DefaultShow::packIsCurrent());
    // Missing installed document: the documents copy is what there is.
    fs::remove(marker);
    // Without a marker there is no version at all, which differs from an empty one.
    EXPECT_EQ(DefaultShow::installedPackVersion(), std::nullopt);
}

TEST_F(InstalledDefaultShow, ARebuildReplacesBothCopiesAndRemovesEarlierDemoFiles) {
    const fs::path support = appSupport("DefaultShow"), docs = QuorvalePaths::documentsRoot();
    // Three earlier names in two folders, six files in all; each must be gone after the rebuild.
    for (const fs::path& dir : {support, docs})
        for (const char* name : {"Base ball Game Day.halvornset", "Base ball Game Day.quorvale", "Game Day.halvornset"})
            writeText(dir / name, "an earlier demo");
    // This one has the current name, so it is replaced in place rather than removed.
    writeText(support / "Game Day.quorvale", "stale");
    writeText(support / "pack-version.txt", "older");

    const auto [show, url] = installed_.rebuildFromPack();
    EXPECT_EQ(url, DefaultShow::documentPath());
    EXPECT_EQ(show.name, "Game Day");
    // The show handed back is the one on disk, so a caller can use it without reading the file
    // again.
    EXPECT_EQ(readAll(url), *json::encodePretty(show).text);
    EXPECT_EQ(readAll(url), readAll(docs / "Game Day.quorvale"));
    EXPECT_EQ(readAll(support / "pack-version.txt"), "2026-07-28-quorvales-sounds-v29");
    for (const fs::path& dir : {support, docs})
        for (const char* name : {"Base ball Game Day.halvornset", "Base ball Game Day.quorvale", "Game Day.halvornset"})
            EXPECT_FALSE(fs::exists(dir / name)) << dir / name;
    // Just the two new copies are reported; the removed files add no entries.
    EXPECT_EQ(recents_.size(), 2u);
}

} // namespace
} // namespace qv
