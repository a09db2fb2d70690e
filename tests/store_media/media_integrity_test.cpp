// Media integrity: finding a moved file by name, by its wav/mp3 twin and by stem (media files only, in a
// stable order, never a folder, a hidden file or a FIFO), the missing-media list, healing a show (cheap when
// nothing is missing) and relinking from a folder by file name and by title.
#include <gtest/gtest.h>

#include <fstream>

#include "model/ShowSet.h"
#include "store/demo/StockSFX.h"
#include "demo/StockSounds.h"
#include "store/media/MediaIntegrity.h"
#include "support/Fifo.h"
#include "support/StoreFolders.h"
#include "support/UnplayableMedia.h"

namespace qv {
namespace {

using storetest::FoldersTest;
using storetest::writeText;
namespace fs = std::filesystem;

/// A real (tiny) audio file of `seconds`.
void writeSound(const fs::path& p, double seconds) {
    // Tests name files several folders deep, so the parents are made here first.
    fs::create_directories(p.parent_path());
    // The contents are WAV whatever the extension says, so an .mp3 or .txt written here still
    // holds real sound. At 8000 samples a second, 0.5 seconds gives 4000 samples.
    test::writeWav(p, {std::vector<float>(std::size_t(seconds * 8000), 0.1f)}, 8000, 16);
}

// The default duration of 0 stands for one not yet known: healing and relinking fill it from the
// file, while a value such as 3 or 7 is kept.
SoundButton pad(std::string title, std::optional<std::string> path, ButtonKind kind = ButtonKind::sound,
                double duration = 0) {
    SoundButton b;
    b.title = std::move(title);
    b.filePath = std::move(path);
    b.kind = kind;
    b.duration = duration;
    return b;
}

/// A show whose first board's first page holds `pads` (the rest of the page empty).
ShowSet showWith(const std::vector<SoundButton>& pads) {
    // The empty show already has its boards, pages and blank pads, so the given pads overwrite the
    // first ones in place. The index is not checked, so the list must fit on one page.
    ShowSet show = ShowSet::empty("Relink");
    auto& buttons = show.groups[0].pages[0].buttons;
    for (std::size_t i = 0; i < pads.size(); ++i)
        buttons[i] = pads[i];
    return show;
}

// The index is the pad's position in the list given to showWith. The reference points into the
// show, so it must not be used after the show is gone or its pads are moved.
const SoundButton& padAt(const ShowSet& show, std::size_t i) { return show.groups[0].pages[0].buttons[i]; }

// Gives the tests the library folder, which is one of the search roots, and paths in a folder none
// of them creates, so a stored path made with gone() leads nowhere until a search finds the file
// elsewhere.
class MediaIntegrityTest : public FoldersTest {
protected:
    fs::path library() { return appSupport("Library"); }
    fs::path gone(const std::string& name) { return tmp_ / "moved-away" / name; }
};

TEST_F(MediaIntegrityTest, ResolvesByPathNameTwinAndStemInTheSearchRoots) {
    writeSound(tmp_ / "here.wav", 0.1);
    writeSound(appSupport("DemoAudio") / "crowd.mp3", 0.1);
    writeSound(library() / "sub" / "deeper" / "intro.flac", 0.1);
    writeSound(appSupport("Demo Sounds") / "Sound FX" / "horn.wav", 0.1);
    writeSound(library() / "horn.wav", 0.1);

    // Blanks and line ends around a stored path are trimmed before it is looked up, and a path
    // that exists is returned as it is.
    EXPECT_EQ(MediaIntegrity::resolvedPath("  " + (tmp_ / "here.wav").string() + " \n"), (tmp_ / "here.wav").string());
    // Two differences are bridged at once: the letter case of the name, and .wav against its .mp3
    // twin.
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("Crowd.WAV")), (appSupport("DemoAudio") / "crowd.mp3").string());
    // A .flac is not the twin of a .wav, so this one is found by its stem alone, two folders below
    // the library.
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("intro.wav")), (library() / "sub" / "deeper" / "intro.flac").string());
    // The roots are searched in order: the stock pack's folders before the library.
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("horn.wav")),
              (appSupport("Demo Sounds") / "Sound FX" / "horn.wav").string());
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("absent.wav")), std::nullopt);
    EXPECT_EQ(MediaIntegrity::resolvedPath("   "), std::nullopt);
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("folder/").string()), std::nullopt); // no file name
}

TEST_F(MediaIntegrityTest, OnlyMediaFilesMatchAStemAndTheChoiceIsStable) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // below Library
        std::string missing;
        std::optional<std::string> expected;
    };
    // Each file is written with real sound in it, the .txt ones too, so it is the extension that
    // rules those out. For the shallowest match, x/intro.ogg lies one folder down and
    // y/deep/intro.flac two. The hidden file is refused even though the missing path asks for
    // exactly its name.
    const std::vector<Case> cases{
        {"a text file of the same stem is not the sound", {"a/intro.txt"}, "intro.wav", std::nullopt},
        {"a media file of the same stem is", {"a/intro.txt", "b/c/intro.ogg"}, "intro.wav", "b/c/intro.ogg"},
        {"the shallowest stem match wins", {"y/deep/intro.flac", "x/intro.ogg"}, "intro.wav", "x/intro.ogg"},
        {"then the first in path order", {"b/intro.ogg", "a/intro.flac"}, "intro.wav", "a/intro.flac"},
        {"the same name twice: path order", {"b/Theme.mp3", "a/theme.MP3"}, "theme.mp3", "a/theme.MP3"},
        {"a hidden folder is not searched", {".cache/intro.wav"}, "intro.wav", std::nullopt},
        {"a hidden file is not either", {"a/.intro.wav"}, ".intro.wav", std::nullopt},
    };
    for (const Case& c : cases) {
        // The library is emptied for each row, or a match left by an earlier one could be found
        // instead.
        fs::remove_all(library());
        for (const auto& f : c.files)
            writeSound(library() / f, 0.05);
        const auto found = MediaIntegrity::resolvedPath(gone(c.missing));
        // The expected path is given relative to the library and made full here. The explicit
        // optional gives both branches of the choice one type, since a string and nullopt have
        // none in common.
        EXPECT_EQ(found, c.expected ? std::optional<std::string>((library() / *c.expected).string()) : std::nullopt)
            << c.what;
    }
}

TEST_F(MediaIntegrityTest, FoldersAndFifosNamedLikeTheSoundAreNeverIt) {
    // One folder has the missing sound's stem and the other its whole name with the extension, so
    // both ways of matching are tried against a folder.
    fs::create_directories(library() / "walkons");
    fs::create_directories(library() / "sub" / "walkons.wav");
    // Opening a FIFO to read normally blocks until something opens it to write, so its type has to
    // be known before it is opened. Both pipes bear the exact name asked for, one of them in a
    // subfolder.
    storetest::makeFifo(library() / "jingle.wav");
    storetest::makeFifo(library() / "deep" / "sting.mp3");
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("walkons.wav")), std::nullopt);
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("jingle.wav")), std::nullopt);
    EXPECT_EQ(MediaIntegrity::resolvedPath(gone("sting.mp3")), std::nullopt);
    EXPECT_EQ(MediaIntegrity::probeDuration((library() / "jingle.wav").string()), std::nullopt); // returns at once
}

TEST_F(MediaIntegrityTest, TheMissingListNamesOnlyMediaPadsThatCannotBeFound) {
    writeSound(tmp_ / "ok.wav", 0.1);
    // A pad without a title is listed under its file name. One without a path is listed only if it
    // is a titled video pad: the blank video pad and the sound pad called Empty are both left out,
    // and so is the MIDI pad, although its file is gone.
    ShowSet show =
        showWith({pad("Found", (tmp_ / "ok.wav").string()), pad("Lost", gone("lost.wav").string()),
                  pad("", gone("untitled.wav").string()), pad("Screen Loop", std::nullopt, ButtonKind::video),
                  pad("", std::nullopt, ButtonKind::video), pad("Empty", std::nullopt),
                  pad("Note", gone("note.wav").string(), ButtonKind::midi),
                  pad("Lost Clip", gone("clip.mp4").string(), ButtonKind::video)});
    // A pad on the second board shows that the list covers the whole show, with the boards in
    // order.
    show.groups[1].pages[0].buttons[0] = pad("Other Board", gone("other.wav").string());
    const auto items = MediaIntegrity::missingItems(show);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& item : items)
        got.emplace_back(item.title, item.oldPath);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"Lost", gone("lost.wav").string()},
                       {"untitled.wav", gone("untitled.wav").string()},
                       {"Screen Loop", "(no path)"},
                       {"Lost Clip", gone("clip.mp4").string()},
                       {"Other Board", gone("other.wav").string()},
                   }));
    EXPECT_EQ(items[0].groupLetter, "A");
    EXPECT_EQ(items[0].pageName, "Main");
    // The first item comes from the pad at index 1, since the file of the pad at index 0 was
    // found.
    EXPECT_EQ(items[0].id, padAt(show, 1).id);
    EXPECT_EQ(items[4].groupLetter, "B");
}

// A file that is there but gives no sound is listed with the missing media, with the reason a fire gives,
// told without waiting on a pipe or reading a device. A format that always opens with a signature is held
// to it, though any media signature will do (a file named for another format still plays).
TEST_F(MediaIntegrityTest, MediaThatCannotPlayAreListedWithTheMissingAndSayWhy) {
    const auto bad = test::makeUnplayableMedia(tmp_ / "bad");
    writeSound(tmp_ / "good.wav", 0.1);
    // The length of 4 is given so that the string takes exactly the tag's first four bytes. An ID3
    // tag normally opens an MP3, so here the signature does not fit the .wav name, and the file
    // must still pass.
    writeText(tmp_ / "tagged.wav", std::string("ID3\x04", 4) + std::string(200, '\0'));
    std::string m4a(200, '\0');
    // The space is the byte 0x20 at offset 3, which makes the four-byte big-endian size read 0, 0,
    // 0, 32. The letters "ftyp" then fill offsets 4 to 7 and the brand starts at 8. Eight bytes
    // replace eight, so the length stays 200.
    m4a.replace(3, 8, " ftypM4A"); // a 32-byte "ftyp" box first
    writeText(tmp_ / "clip.m4a", m4a);
    writeText(tmp_ / "words.flac", "a text file, not FLAC");
    // The three playable files come first, at indexes 0 to 2, which the loop near the end of the
    // test relies on.
    std::vector<SoundButton> pads{pad("Good", (tmp_ / "good.wav").string()),
                                  pad("Tagged", (tmp_ / "tagged.wav").string()),
                                  pad("Clip", (tmp_ / "clip.m4a").string())};
    for (const auto& m : bad)
        pads.push_back(pad(m.title, m.path.string()));
    pads.push_back(pad("Words", (tmp_ / "words.flac").string()));
    const ShowSet show = showWith(pads);

    // The guard is in place before the first check touches the pipe, so a check that blocks there
    // is noticed.
    test::FifoHangGuard guard(tmp_ / "bad" / "Pipe.wav");
    for (const auto& m : bad) {
        // The reason is asked for by path and the missing state by pad: two ways in that must
        // agree for each bad file.
        EXPECT_EQ(MediaIntegrity::unplayableReason(m.path.string()), m.why) << m.title;
        EXPECT_TRUE(MediaIntegrity::padFileMissing(pad(m.title, m.path.string()))) << m.title;
    }
    EXPECT_EQ(MediaIntegrity::unplayableReason((tmp_ / "words.flac").string()), "not a readable audio file");
    std::vector<std::string> listed;
    for (const auto& item : MediaIntegrity::missingItems(show))
        listed.push_back(item.title);
    // The list keeps the order of the pads, with the bad files as they were added and the text
    // file last; the three playable ones do not appear.
    EXPECT_EQ(listed, (std::vector<std::string>{"Zero", "Pipe", "Folder", "Empty", "Broken", "Words"}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(MediaIntegrity::unplayableReason(*padAt(show, i).filePath), std::nullopt) << padAt(show, i).title;
        EXPECT_FALSE(MediaIntegrity::padFileMissing(padAt(show, i))) << padAt(show, i).title;
    }
    EXPECT_TRUE(MediaIntegrity::padFileMissing(pad("Lost", gone("lost.wav").string())));
    EXPECT_FALSE(MediaIntegrity::padFileMissing(pad("Note", gone("note.wav").string(), ButtonKind::midi)));
    EXPECT_FALSE(guard.hung()) << "a check waited on the pipe";
}

TEST_F(MediaIntegrityTest, HealingAShowWhoseFilesAreThereChangesAndWalksNothing) {
    writeSound(tmp_ / "a.wav", 0.1);
    writeSound(library() / "a.wav", 0.1); // a "better" copy elsewhere changes nothing
    ShowSet show = showWith({pad("A", (tmp_ / "a.wav").string())});
    const ShowSet before = show;
    // The library is removed after the show is built, so if the folder exists after the healing,
    // the healing made it.
    fs::remove_all(library());
    EXPECT_EQ(MediaIntegrity::healShowPaths(show), 0);
    EXPECT_EQ(show, before);
    // The search roots were not even looked for.
    EXPECT_FALSE(fs::exists(QuorvalePaths::applicationSupportRoot() / "Library"));
    EXPECT_FALSE(fs::exists(QuorvalePaths::applicationSupportRoot() / "QLabImport"));
}

TEST_F(MediaIntegrityTest, HealingRewritesMissingMediaPadsAndFillsAMissingDuration) {
    writeSound(library() / "found.wav", 0.5);
    writeSound(library() / "timed.wav", 0.5);
    writeSound(library() / "clip.wav", 0.5);
    writeSound(tmp_ / "project" / "Media" / "local.wav", 0.25);
    // Four of the six pads change: Found, Timed, Video and Local. The MIDI pad keeps its dead path
    // although the library has a file of that name, and Nowhere has no match.
    ShowSet show = showWith({pad("Found", gone("found.wav").string()),
                             pad("Timed", gone("timed.wav").string(), ButtonKind::sound, 3),
                             pad("Video", gone("clip.wav").string(), ButtonKind::video),
                             pad("Midi", gone("found.wav").string(), ButtonKind::midi), pad("Local", "Media/local.wav"),
                             pad("Nowhere", gone("nowhere.wav").string())});
    // The lookup resolves a stored path against the project folder, so "Media/local.wav" becomes a
    // full path there. Joining a folder with an absolute path gives just the absolute path, so the
    // other pads gain nothing from it and go on to the search.
    const MediaIntegrity::ProjectLookup project = [&](const std::string& stored) -> std::optional<std::string> {
        const fs::path p = tmp_ / "project" / stored;
        if (fs::exists(p)) return p.string();
        return std::nullopt;
    };
    EXPECT_EQ(MediaIntegrity::healShowPaths(show, project), 4);
    EXPECT_EQ(padAt(show, 0).filePath, (library() / "found.wav").string());
    EXPECT_DOUBLE_EQ(padAt(show, 0).duration, 0.5);
    EXPECT_DOUBLE_EQ(padAt(show, 1).duration, 3); // a known duration stays
    EXPECT_EQ(padAt(show, 2).filePath, (library() / "clip.wav").string());
    EXPECT_EQ(padAt(show, 3).filePath, gone("found.wav").string()); // not a media pad
    EXPECT_EQ(padAt(show, 4).filePath, (tmp_ / "project" / "Media" / "local.wav").string());
    // The pad came with duration 0, so the length is read from the file the project lookup found:
    // 2000 samples at 8000 a second.
    EXPECT_DOUBLE_EQ(padAt(show, 4).duration, 0.25);
    EXPECT_EQ(padAt(show, 5).filePath, gone("nowhere.wav").string());
}

TEST_F(MediaIntegrityTest, HealingWithTheStockPackInstallsItFirst) {
    // A pack of one short sound keeps the install quick. It is static, so it outlives the stock
    // object built from it. The lambda captures nothing and adds 0.5 to each frame.
    static const std::vector<synth::StockSound> pack{{"air_horn", 0.1, [](synth::Buffer& b, synth::Rng&) {
                                                          for (std::size_t i = 0; i < b.frames(); ++i)
                                                              b.add(i, 0.5);
                                                      }}};
    StockSFX stock(pack);
    // The path is from another machine, and the test writes no such file itself, so it can only be
    // found once the healing has installed the pack.
    ShowSet show = showWith({pad("Air Horn", "/old/machine/Demo Sounds/Sound FX/air_horn.wav")});
    // The empty braces pass no project lookup, leaving the installed pack as the source of the
    // file.
    EXPECT_EQ(MediaIntegrity::healShowPaths(show, {}, &stock), 1);
    EXPECT_EQ(padAt(show, 0).filePath, (StockSFX::folder() / "Sound FX" / "air_horn.wav").string());
    EXPECT_NEAR(padAt(show, 0).duration, 0.1, 1e-9);
}

TEST_F(MediaIntegrityTest, RelinkingFromAFolderByTheWholeNameOrTitle) {
    const fs::path folder = tmp_ / "picked";
    // All of these hold half a second of real sound, notes.txt included, so what is left out is
    // left out by its name or by being hidden, not by its contents.
    for (const char* f :
         {"intro.wav", "crowd roar loud.wav", "crowd roar.mp3", "b/anthem.wav", "a/anthem.wav", "anthem 3.wav",
          "notes.txt", "show.mp4", ".hidden/secret.wav", "sub/Outro.WAV", "Bighat-old.wav", "Mr. Brightside.mp3"})
        writeSound(folder / f, 0.5);
    writeText(folder / "broken.wav", "not audio");
    ShowSet show = showWith({
        pad("Intro", gone("intro.wav").string()),                                // by file name
        pad("Placeholder", gone("outro.wav").string(), ButtonKind::placeholder), // any kind, by name
        pad("Crowd Roar", std::nullopt),                                         // the whole stem, never a longer name
        pad("Anthem", std::nullopt),                                             // shallowest, then path order
        pad("notes", std::nullopt),                                              // not media: no relink
        pad(".wav", std::nullopt),                                               // an empty stem matches nothing
        pad("Show.mp4", std::nullopt, ButtonKind::video),                        // the title as a file name
        pad("secret", std::nullopt),                                             // hidden files are not indexed
        pad("Broken", gone("broken.wav").string(), ButtonKind::sound, 0),        // unreadable: duration 0
        pad("Kept", gone("intro.wav").string(), ButtonKind::sound, 7),           // a known duration stays
        pad("Midi", std::nullopt, ButtonKind::midi),                             // titles relink media pads only
        pad("Bighat", std::nullopt),                                             // never the start of a name
        pad("Mr. Brightside", std::nullopt),                                     // a dot in the title itself
    });
    // The MIDI pad now has a title that matches intro.wav, so its kind is the only thing that
    // keeps it from being relinked.
    show.groups[0].pages[0].buttons[10].title = "Intro";
    // The eight are the pads at 0, 1, 2, 3, 6, 8, 9 and 12. Pads 0 and 9 both take intro.wav, as
    // one file may serve several pads.
    EXPECT_EQ(MediaIntegrity::relinkFromFolder(folder, show), 8);
    EXPECT_EQ(padAt(show, 0).filePath, (folder / "intro.wav").string());
    EXPECT_DOUBLE_EQ(padAt(show, 0).duration, 0.5);
    // The pad asked for outro.wav: letter case is ignored in the match, and the path set is the
    // one spelled as on disk.
    EXPECT_EQ(padAt(show, 1).filePath, (folder / "sub" / "Outro.WAV").string());
    // The title also begins "crowd roar loud.wav", but only a stem equal to the whole title
    // counts.
    EXPECT_EQ(padAt(show, 2).filePath, (folder / "crowd roar.mp3").string());
    // "anthem 3.wav" lies higher up but has a longer stem, so it is no match. The two exact ones
    // are equally deep, and a/ comes before b/.
    EXPECT_EQ(padAt(show, 3).filePath, (folder / "a" / "anthem.wav").string());
    EXPECT_FALSE(padAt(show, 4).filePath);
    EXPECT_FALSE(padAt(show, 5).filePath);
    EXPECT_EQ(padAt(show, 6).filePath, (folder / "show.mp4").string());
    EXPECT_FALSE(padAt(show, 7).filePath);
    // Relinking goes by name and does not need a readable file: the path is set and the duration
    // simply stays 0.
    EXPECT_EQ(padAt(show, 8).filePath, (folder / "broken.wav").string());
    EXPECT_DOUBLE_EQ(padAt(show, 8).duration, 0);
    EXPECT_DOUBLE_EQ(padAt(show, 9).duration, 7);
    EXPECT_FALSE(padAt(show, 10).filePath);
    EXPECT_FALSE(padAt(show, 11).filePath);
    // If the title were cut at its dot as though an extension followed, only "Mr" would be left to
    // match, so the whole title has to be compared with the stem.
    EXPECT_EQ(padAt(show, 12).filePath, (folder / "Mr. Brightside.mp3").string());
    // A folder that does not exist gives 0 rather than an error.
    EXPECT_EQ(MediaIntegrity::relinkFromFolder(tmp_ / "no such folder", show), 0);
}

// Only regular files are media on either side: a pipe or a device in the folder is never a pad's file, and
// a pad left pointing at a pipe counts as missing.
TEST_F(MediaIntegrityTest, ARelinkTakesOnlyRegularFiles) {
    const fs::path folder = tmp_ / "picked";
    writeSound(folder / "kick.wav", 0.2);
    test::Fifo pipeInFolder(folder / "drum.wav");
    // The link's target is a character device. The type that counts is that of the target, so a
    // link with a sound's name does not pass as a regular file.
    fs::create_symlink("/dev/null", folder / "noise.wav");
    // This pipe stands at the pad's own path: something exists there, yet the pad must still be
    // open to relinking.
    test::Fifo pipeOnPad(tmp_ / "kick.wav");
    // Had a pipe not been made, the pads would merely have missing files and the test would say
    // nothing about pipes.
    ASSERT_TRUE(pipeInFolder.made() && pipeOnPad.made());
    ShowSet show = showWith({pad("Kick", pipeOnPad.path().string()), pad("Drum", gone("drum.wav").string()),
                             pad("Noise", gone("noise.wav").string())});
    // Only Kick changes. Drum and Noise find their names in the folder, but on a pipe and a
    // device, so they keep their old paths.
    EXPECT_EQ(MediaIntegrity::relinkFromFolder(folder, show), 1);
    EXPECT_EQ(padAt(show, 0).filePath, (folder / "kick.wav").string());
    EXPECT_EQ(padAt(show, 1).filePath, gone("drum.wav").string());
    EXPECT_EQ(padAt(show, 2).filePath, gone("noise.wav").string());
}

// The walk says how far it is and stops at the cancel; a relink stopped part way changes nothing.
TEST_F(MediaIntegrityTest, ACancelledRelinkWalkStopsAndChangesNothing) {
    const fs::path folder = tmp_ / "many";
    fs::create_directories(folder);
    // Each temporary stream creates an empty file and closes it at once. With the one sound added
    // below, the folder holds 3001 entries, enough for the walk to report before it ends.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(folder / ("take " + std::to_string(i) + ".txt"));
    writeSound(folder / "kick.wav", 0.1);
    const ShowSet show = showWith({pad("Kick", gone("kick.wav").string())});

    std::atomic<bool> cancel{false};
    std::int64_t reported = 0;
    // The first progress report sets the cancel flag that the same control points to, so the walk
    // is stopped from within its own callback. Both variables are declared before the control,
    // which refers to them.
    const TaskControl control{&cancel, [&](std::int64_t done, std::int64_t, const std::string&) {
                                  reported = done;
                                  cancel = true;
                              }};
    // Planning takes the show as const and returns the changes it would make, which is why a walk
    // given up part way leaves no pad half relinked.
    const auto stopped = MediaIntegrity::planRelinkFromFolder(folder, show, control);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.changes.empty());
    // Shows that a report did come, so the cancel was set by the walk's progress and the walk had
    // already started.
    EXPECT_GT(reported, 0);
    // The bound is just under half of the 3001 entries, which leaves room for the walk to look at
    // the flag only now and then.
    EXPECT_LT(stopped.entries, 1500u) << "the walk ended soon after the cancel";

    // The same walk without a control runs to its end. Its entry count takes in the text files as
    // well as the sound, while the changes hold the one pad that matched.
    const auto whole = MediaIntegrity::planRelinkFromFolder(folder, show);
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.entries, 3001u);
    ASSERT_EQ(whole.changes.size(), 1u);
    EXPECT_EQ(whole.changes[0].path, (folder / "kick.wav").string());
    EXPECT_TRUE(whole.unreadable.empty());
}

TEST_F(MediaIntegrityTest, ProbedDurationsOfWhatIsAndIsNotMedia) {
    writeSound(tmp_ / "half.wav", 0.5);
    writeText(tmp_ / "text.wav", "not audio");
    // Half a second is written as 4000 samples at 8000 a second, so the probe has an exact length
    // to find.
    EXPECT_NEAR(*MediaIntegrity::probeDuration((tmp_ / "half.wav").string()), 0.5, 1e-9);
    // Text under a .wav name, a path with no file and a folder all give no duration, not a
    // duration of 0.
    EXPECT_EQ(MediaIntegrity::probeDuration((tmp_ / "text.wav").string()), std::nullopt);
    EXPECT_EQ(MediaIntegrity::probeDuration((tmp_ / "none.wav").string()), std::nullopt);
    EXPECT_EQ(MediaIntegrity::probeDuration(tmp_.path().string()), std::nullopt);
}

} // namespace
} // namespace qv
