// The one fire operation: what each kind of pad does, the second-press rule, the fade pills, the status
// line, the play log and the completion a cue stack relies on, measured on the device where it sounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>

#include <array>
#include <functional>

#include "engine/AudioEngine.h"
#include "engine/decode/DecodedAudioCache.h"
#include "platform/core/ShareWork.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/EventLoop.h"
#include "support/Fifo.h"
#include "support/MainThreadGaps.h"
#include "support/PlaybackRig.h"
#include "support/ShowOptionsEdit.h"
#include "support/StalledFiles.h"
#include "support/UnplayableMedia.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr double kBlock = StoreRig::kBlock / StoreRig::kRate;

class Fire : public PlaybackTest {
protected:
    /// Fires with a completion that counts its calls.
    void fireCounting(const SoundButton& pad, bool fromStack) {
        s->playback().fire(pad, fromStack, [this] { ++completions; });
    }

    int completions = 0;
};

// What each kind does without a file, with and without a usable out note.
struct FileLessCase {
    const char* name;
    ButtonKind kind;
    std::string title;
    std::string subtitle;
    std::optional<int> outNote; // with sendOnFire
    std::optional<int> inNote;
    std::string status;
    bool logged;
    bool completes;
};

class FireFileLess : public Fire, public ::testing::WithParamInterface<FileLessCase> {};

TEST_P(FireFileLess, StatusLogNoteAndCompletion) {
    const auto& c = GetParam();
    const auto pad = rig.editPad(0, [&](SoundButton& b) {
        b.kind = c.kind;
        b.title = c.title;
        b.subtitle = c.subtitle;
        if (c.outNote) {
            b.midi->outNote = std::uint8_t(*c.outNote);
            b.midi->sendOnFire = true;
        }
        if (c.inNote) b.midi->inNote = std::uint8_t(*c.inNote);
    });
    s->shell().setStatusMessage("before");
    fireCounting(pad, true);
    EXPECT_EQ(s->shell().statusMessage(), c.status);
    EXPECT_EQ(completions, c.completes ? 1 : 0) << "completion runs before fire returns";
    rig.settle();
    EXPECT_EQ(s->document().show().log.size(), c.logged ? 1u : 0u);
    const bool sends = c.outNote && (c.kind == ButtonKind::midi || c.kind == ButtonKind::light);
    EXPECT_EQ(rig.midi->count(MidiEvent::noteOn), sends ? 1 : 0);
    rig.advance(0.2);
    EXPECT_EQ(rig.midi->count(MidiEvent::noteOff), sends ? 1 : 0) << "Note Off 0.12 s later";
    EXPECT_FALSE(s->engine().isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FireFileLess,
    ::testing::Values(
        FileLessCase{"Placeholder", ButtonKind::placeholder, "Mark", "", 60, {}, "before", false, false},
        FileLessCase{"SoundUntitled",
                     ButtonKind::sound,
                     "",
                     "",
                     {},
                     {},
                     "No audio on “empty” — drop a file or Relink",
                     false,
                     false},
        FileLessCase{
            "Sound", ButtonKind::sound, "Horn", "", {}, {}, "No audio on “Horn” — drop a file or Relink", false, false},
        FileLessCase{"MidiNoNote",
                     ButtonKind::midi,
                     "Cue",
                     "",
                     {},
                     {},
                     "MIDI pad “Cue” — no out note (Cue Editor → MIDI)",
                     true,
                     true},
        FileLessCase{"MidiUntitledNoNote",
                     ButtonKind::midi,
                     "",
                     "",
                     {},
                     {},
                     "MIDI pad “” — no out note (Cue Editor → MIDI)",
                     true,
                     true},
        FileLessCase{"MidiOutOnly", ButtonKind::midi, "Cue", "", 60, {}, "MIDI · Cue · out 60", true, true},
        FileLessCase{"MidiWithInput", ButtonKind::midi, "", "", 60, 36, "MIDI · pad · Omni · Note 36", true, true},
        FileLessCase{"LightNote", ButtonKind::light, "", "", 61, {}, "Light · cue · MIDI 61", true, true},
        FileLessCase{"LightSubtitle", ButtonKind::light, "Wash", "  blue  ", {}, {}, "Light · Wash · blue", true, true},
        FileLessCase{"LightNothing",
                     ButtonKind::light,
                     "Wash",
                     " ",
                     {},
                     {},
                     "Light · Wash — set a MIDI out note in Cue Editor",
                     true,
                     true},
        FileLessCase{"Video", ButtonKind::video, "", "", {}, {}, "Video · cue — missing file (Relink)", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fire, ASoundPadPlaysAndCompletesAtItsEnd) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 0.5);
    fireCounting(a, true);
    EXPECT_EQ(s->shell().statusMessage(), "Playing Alpha");
    rig.advance(0.45);
    EXPECT_EQ(completions, 0);
    rig.advance(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(double(rig.firstAbove(0.4f)) / StoreRig::kRate, 0, kBlock);
    EXPECT_NEAR(rig.levelAt(0.25), 0.5f, 1e-3);
    EXPECT_NEAR(rig.levelAt(0.55), 0.0f, 1e-6);
    ASSERT_EQ(s->document().show().log.size(), 1u);
    const auto& entry = s->document().show().log.front();
    EXPECT_EQ(entry.title, "Alpha");
    EXPECT_EQ(entry.pageName, "Main");
    EXPECT_EQ(entry.groupLetter, "A");
    EXPECT_DOUBLE_EQ(entry.duration, 0.5);
}

// Fires that come fast are logged together; the draft written when the operator turns to another program
// (or quits) takes the plays still waiting, as a save does.
TEST_F(Fire, AWriteTakesThePlaysStillWaitingToBeLogged) {
    s->playback().modes().setMultiPlay(true);
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 0.5);
    s->playback().fire(a);
    rig.advance(0.02);
    ASSERT_EQ(s->document().show().log.size(), 1u);
    s->playback().fire(a);
    rig.settle();
    EXPECT_EQ(s->document().show().log.size(), 1u) << "the second waits for the next batch";
    s->applicationDidResignActive();
    EXPECT_EQ(s->document().show().log.size(), 2u);
}

TEST_F(Fire, AMidiOrLightPadWithAFileNeitherSoundsNorHangsItsNote) {
    const auto path = rig.tone("x.wav", 0.5f, 1);
    const auto pad = rig.editPad(0, [&](SoundButton& b) {
        b.kind = ButtonKind::light;
        b.title = "Wash";
        b.filePath = path;
        b.midi->outNote = 70;
        b.midi->sendOnFire = true;
    });
    fireCounting(pad, true);
    EXPECT_EQ(s->shell().statusMessage(), "Playing Wash");
    rig.advance(1.5);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(rig.firstAbove(0.01f), 0);
    EXPECT_EQ(rig.midi->events,
              (std::vector<MidiEvent>{{MidiEvent::noteOn, 1, 70, 100}, {MidiEvent::noteOff, 1, 70, 0}}));
    EXPECT_EQ(s->document().show().log.size(), 1u);
}

// A caller's copy of a pad (a stack's step, a view's) may lack what the show holds: its title and subtitle
// are taken from the show, and the copy's own are kept where it has them.
struct CopyCase {
    const char* name;
    std::string title;
    std::string subtitle;
    std::string status;
    std::string logged;
};

class FireCopy : public Fire, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FireCopy, WhatTheCopyLacksComesFromTheShow) {
    const auto& c = GetParam();
    rig.cachedPad(0, "Alpha", 0.5f, 0.5);
    const auto held = rig.editPad(0, [](SoundButton& b) { b.subtitle = "Intro"; });
    SoundButton copy = held;
    copy.title = c.title;
    copy.subtitle = c.subtitle;
    s->playback().fire(copy);
    EXPECT_EQ(s->shell().statusMessage(), c.status);
    rig.advance(0.1);
    EXPECT_NEAR(rig.levelAt(0.05), 0.5f, 1e-3) << "the show's file sounds";
    ASSERT_EQ(s->document().show().log.size(), 1u);
    EXPECT_EQ(s->document().show().log.front().title, c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FireCopy,
    ::testing::Values(CopyCase{"Whole", "Alpha", "Intro", "Playing Alpha", "Alpha - Intro"},
                      CopyCase{"NoTitle", "", "Intro", "Playing Alpha", "Alpha - Intro"},
                      CopyCase{"NoSubtitle", "Own", "", "Playing Own", "Own - Intro"},
                      CopyCase{"NoTexts", "", "", "Playing Alpha", "Alpha - Intro"},
                      CopyCase{"OwnTexts", "Own", "Words", "Playing Own", "Own - Words"}),
    [](const auto& info) { return std::string(info.param.name); });

// A second press on a sounding pad stops it (every voice, at once) or layers a further voice.
struct SecondPressCase {
    const char* name;
    std::optional<bool> padLayers;
    PadSecondPressAction storeRule;
    bool rapidFire;
    bool fromStack;
    int voicesAfter;
};

class FireSecondPress : public Fire, public ::testing::WithParamInterface<SecondPressCase> {};

TEST_P(FireSecondPress, StopsOrLayers) {
    const auto& c = GetParam();
    s->playback().modes().setMultiPlay(false);
    s->playback().modes().setPadSecondPress(c.storeRule);
    if (c.rapidFire) s->playback().modes().toggle(ModePillID::rapidFire);
    auto other = rig.cachedPad(1, "Other", 0.125f, 5);
    auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    a = rig.editPad(0, [&](SoundButton& b) { b.stackSecondPress = c.padLayers; });
    s->playback().fire(a, c.fromStack);
    s->playback().fire(other, true);
    rig.advance(0.1);
    s->playback().fire(a, c.fromStack);
    rig.advance(0.1);
    const float expected = 0.125f + 0.25f * float(c.voicesAfter);
    EXPECT_NEAR(rig.levelAt(0.15), expected, 1e-3);
    if (c.voicesAfter == 0) {
        EXPECT_EQ(s->shell().statusMessage(), "Stopped · Alpha");
    }
    EXPECT_TRUE(s->engine().isButtonPlaying(other.id)) << "other pads keep playing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FireSecondPress,
    ::testing::Values(SecondPressCase{"StoreStops", std::nullopt, PadSecondPressAction::stop, false, false, 0},
                      SecondPressCase{"StoreLayers", std::nullopt, PadSecondPressAction::stack, false, false, 2},
                      SecondPressCase{"PadLayers", true, PadSecondPressAction::stop, false, false, 2},
                      SecondPressCase{"PadStops", false, PadSecondPressAction::stack, false, false, 0},
                      SecondPressCase{"RapidFireLayers", false, PadSecondPressAction::stop, true, false, 2},
                      SecondPressCase{"StackAlwaysLayers", false, PadSecondPressAction::stop, false, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fire, SinglePlayEndsWhatSoundsUnlessAStackFires) {
    s->playback().modes().setMultiPlay(false);
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 5);
    s->playback().fire(a);
    s->playback().fire(b);
    EXPECT_FALSE(s->engine().isButtonPlaying(a.id));
    s->playback().fire(a, true);
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id));
}

// A disk that stops answering (the data folder's, the media's) costs a fire nothing on the main thread:
// a decoded pad plays from memory, another is read on the engine's queue and sounds once the disk answers,
// and what the fire leads to (the play log, the draft it schedules) asks the disk only off the main thread.
TEST_F(Fire, AStalledDiskIsNeverAskedOnTheMainThread) {
    s->playback().modes().setMultiPlay(true);
    const auto decoded = rig.cachedPad(0, "Decoded", 0.5f, 2.0);
    const auto onDisk = rig.soundPad(1, "On Disk", rig.tone("On Disk.wav", 0.25f, 2.0), 2.0);
    {
        StalledFiles disk({rig.folder.path(), rig.media.path()});
        s->playback().fire(decoded);
        EXPECT_TRUE(s->engine().isButtonPlaying(decoded.id)) << "from memory, within the fire";
        s->playback().fire(onDisk);
        EXPECT_FALSE(s->engine().isButtonPlaying(onDisk.id)) << "its file is read on the engine's queue";
        rig.advance(1.0); // the play log is written into the show and the draft is scheduled
        EXPECT_NEAR(rig.levelAt(0.5), 0.5f, 0.05f);
        EXPECT_EQ(s->shell().statusMessage(), "Reading On Disk …") << "not said as playing before it sounds";
        EXPECT_EQ(s->document().show().log.size(), 2u);
        EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
    }
    EXPECT_TRUE(rig.waitFor([&] { return s->engine().isButtonPlaying(onDisk.id); })) << "once the disk answers";
    EXPECT_EQ(s->shell().statusMessage(), "Playing On Disk");
}

// A share that stops answering holds up only its own files. While the read-ahead of "Quiet" waits on its
// share, an uncached pad elsewhere sounds as soon as its file is read (timed against the same fire with
// nothing stalled); "Quiet" fired itself is given up at the read bound and said so, never as playing.
TEST_F(Fire, AStalledShareHoldsUpOnlyItsOwnFiles) {
    s->playback().modes().setMultiPlay(true);
    const auto readBound = std::chrono::milliseconds(300);
    s->engine().setFireReadBound(readBound);
    TempFolder share;
    const auto quietPath = (share.path() / "Quiet.wav").string();
    std::filesystem::copy_file(rig.tone("Quiet source.wav", 0.25f, 1.0), quietPath);
    const auto quiet = rig.soundPad(0, "Quiet", quietPath, 1.0);

    using Clock = std::chrono::steady_clock;
    const auto timeToSound = [&](const SoundButton& pad) {
        const auto pressed = Clock::now();
        s->playback().fire(pad);
        EXPECT_TRUE(rig.waitFor([&] { return s->engine().isButtonPlaying(pad.id); })) << pad.title;
        return Clock::now() - pressed;
    };
    const auto baseline = timeToSound(rig.soundPad(1, "First", rig.tone("First.wav", 0.5f, 1.0), 1.0));
    const auto loud = rig.soundPad(2, "Loud", rig.tone("Loud.wav", 0.5f, 1.0), 1.0);
    s->perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    rig.advance(0.1);
    {
        StalledFiles disk({share.path()});
        s->engine().prefetch({quietPath});
        ASSERT_TRUE(disk.waitForStalledCalls(1)) << "the read-ahead never reached the stalled share";
        const auto took = timeToSound(loud);
        EXPECT_LT(took, std::max<Clock::duration>(std::chrono::milliseconds(100), 3 * baseline))
            << "baseline " << std::chrono::duration<double>(baseline).count() << " s";
        EXPECT_EQ(s->shell().statusMessage(), "Playing Loud");
        rig.hardware->clearCapture();
        rig.advance(0.2);
        EXPECT_NEAR(rig.levelAt(0.1), 0.5f, 0.05f) << "heard from the device";

        s->playback().fire(quiet);
        EXPECT_EQ(s->shell().statusMessage(), "Reading Quiet …");
        // A burst into the folder that does not answer waits on it once at most, not once per fire.
        for (int i = 0; i < 8; ++i)
            s->playback().fire(quiet);
        const auto burstEnd = Clock::now();
        QTimer::singleShot(2 * readBound, [] {}); // something to wake the wait once every fire is given up
        EXPECT_TRUE(rig.waitFor([&] {
            return Clock::now() - burstEnd > 2 * readBound &&
                   s->shell().statusMessage().find(AudioEngine::kDiskDidNotAnswer) != std::string::npos;
        })) << s->shell().statusMessage();
        EXPECT_NE(s->shell().statusMessage().find("Quiet"), std::string::npos) << s->shell().statusMessage();
        EXPECT_FALSE(s->engine().isButtonPlaying(quiet.id));
        EXPECT_EQ(s->playback().firesGivenUp(), std::set<Uuid>{quiet.id}) << "what the tiles mark";
        EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
    }
    // The read given up delivers nothing once the share answers again.
    rig.advance(0.5);
    EXPECT_FALSE(s->engine().isButtonPlaying(quiet.id));
}

// A fire, a stack step and a burst of fires into a folder that stopped answering cost the main thread no
// more than the same with nothing stalled (a frame at least): it asks that disk nothing and waits on no
// answer from it, and the files it was not told of yet sound once the disk answers.
TEST_F(Fire, AFireAStepAndABurstIntoAStalledFolderLeaveTheMainThreadFree) {
    s->playback().modes().setMultiPlay(true);
    const auto source = rig.tone("Pad source.wav", 0.25f, 0.5);
    // 48 pads, each on its own file in `folder`, none read or looked up yet (the first two on the page, the
    // rest fired as a remote's copies are); a stack of one step on pad 1.
    const auto padsIn = [&](const std::filesystem::path& folder) {
        std::vector<SoundButton> pads;
        for (int i = 0; i < 48; ++i) {
            const std::string title = "Pad " + std::to_string(i);
            const auto path = (folder / (title + ".wav")).string();
            std::filesystem::copy_file(source, path);
            if (i < 2) {
                pads.push_back(rig.soundPad(i, title, path, 0.5));
                continue;
            }
            SoundButton copy = pads[0];
            copy.id = Uuid::random();
            copy.title = title;
            copy.filePath = path;
            pads.push_back(copy);
        }
        s->document().editShow([](ShowSet& show) { show.stacks->front().steps.clear(); });
        rig.addStep(pads[1]);
        return pads;
    };
    // The longest main-thread gap of each route: a fire, a GO, a burst of the other pads.
    using Gaps = std::array<std::chrono::milliseconds, 3>;
    const auto routes = [&](const std::vector<SoundButton>& pads) {
        Gaps took{};
        const std::function<void()> route[] = {
            [&] { s->playback().fire(pads[0]); },
            [&] { s->stacks().stackGo(); },
            [&] {
                for (std::size_t i = 2; i < pads.size(); ++i)
                    s->playback().fire(pads[i]);
            },
        };
        for (std::size_t r = 0; r < took.size(); ++r) {
            MainThreadGaps gaps;
            route[r]();
            settleFor(50);
            took[r] = gaps.longest();
        }
        return took;
    };

    TempFolder calm, share;
    const Gaps unstalled = routes(padsIn(calm.path()));
    ASSERT_TRUE(rig.waitFor([&] { return s->engine().voices().size() == std::size_t(AudioEngine::poolSize); }));
    s->perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    rig.advance(0.1);
    const auto pads = padsIn(share.path());
    {
        StalledFiles disk({share.path()});
        const Gaps stalled = routes(pads);
        const char* names[] = {"fire", "step", "burst"};
        for (std::size_t r = 0; r < stalled.size(); ++r)
            EXPECT_LE(stalled[r], std::max(std::chrono::milliseconds(16), 3 * unstalled[r]))
                << names[r] << " against " << unstalled[r].count() << " ms with nothing stalled";
        EXPECT_TRUE(s->engine().voices().empty()) << "nothing of the stalled folder sounds before it answers";
        EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
    }
    EXPECT_TRUE(rig.waitFor([&] { return s->engine().voices().size() == std::size_t(AudioEngine::poolSize); }))
        << "once the disk answers";
}

// A file replaced on disk under the same path plays its new audio once the program has looked at it again:
// by the media checks the board makes, or by the prefetch made when the program comes back to the front.
TEST_F(Fire, AFileReplacedOnDiskPlaysItsNewAudio) {
    struct Case {
        const char* name;
        std::function<void()> lookAgain;
    };
    const Case cases[] = {
        {"Checked", [&] {
             s->media().checks().check(MediaChecks::padPaths(s->document().currentPage().buttons));
             s->media().waitForChecks();
         }},
        {"Prefetched", [&] {
             s->playback().prefetchCurrentPage();
             EXPECT_TRUE(rig.waitFor([&] {
                 return s->engine().lookUpsOut() == 0 && s->engine().decodedAudioCache().pendingWork() == 0;
             }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pad = rig.cachedPad(0, c.name, 0.25f, 1.0);
        const std::string path = *pad.filePath;
        c.lookAgain(); // the file as first found
        const auto heard = [&] {
            rig.hardware->clearCapture();
            s->playback().fire(pad);
            EXPECT_TRUE(rig.waitFor([&] { return s->engine().isButtonPlaying(pad.id); }));
            rig.advance(0.2);
            const float level = rig.levelAt(0.1);
            s->perform(ShowCommand::of(ShowCommand::Kind::hardStop));
            rig.advance(0.05);
            return level;
        };
        EXPECT_NEAR(heard(), 0.25f, 1e-3);
        std::filesystem::rename(rig.tone(std::string(c.name) + " new.wav", 0.5f, 1.0), path);
        c.lookAgain();
        EXPECT_NEAR(heard(), 0.5f, 1e-3) << "the new file's audio";
    }
}

// A stop given while a fired pad's file is still being read is not followed by that sound: the operator's
// Stop, Hard Stop and Reset Page each drop the fires in flight.
TEST_F(Fire, AStopWhileAFileIsReadIsNotFollowedByItsSound) {
    const std::function<void()> stops[] = {
        [&] { s->perform(ShowCommand::of(ShowCommand::Kind::stopAllSounds)); },
        [&] { s->perform(ShowCommand::of(ShowCommand::Kind::hardStop)); },
        [&] { s->playback().resetPage(); },
    };
    int n = 0;
    for (const auto& stop : stops) {
        SCOPED_TRACE(n);
        const std::string title = "Late" + std::to_string(n++);
        const auto path = rig.tone(title + ".wav", 0.5f, 1.0);
        const auto pad = rig.soundPad(0, title, path, 1.0);
        s->playback().fire(pad);
        ASSERT_FALSE(s->engine().bufferIfCached(path)) << "the file is still being read";
        stop();
        ASSERT_TRUE(rig.waitFor([&] { return s->engine().bufferIfCached(path).has_value(); }));
        rig.advance(0.2);
        EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
        EXPECT_TRUE(s->engine().voices().empty());
    }
    // A fire after the stop plays as ever.
    const auto pad = rig.soundPad(0, "Again", rig.tone("Again.wav", 0.5f, 1.0), 1.0);
    s->playback().fire(pad);
    EXPECT_TRUE(rig.waitFor([&] { return s->engine().isButtonPlaying(pad.id); }));
}

// A pad whose file gives no sound says so and why; nothing is left playing for it. What the file's status
// tells is said before anything sounding is stopped (a pipe or a device is never opened, so the fire never
// waits on one): within the fire when the file was looked up before (a prefetch does), once its look-up
// answers when not; a file whose read fails is said once the read has failed.
class FireUnplayable : public Fire, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(FireUnplayable, SaysItCouldNotPlayAndWhy) {
    const auto [index, lookedUp] = GetParam();
    s->playback().modes().setMultiPlay(false);
    auto media = makeUnplayableMedia(rig.media.path());
    media.push_back({"Gone", rig.media.path() / "Gone.wav", "file not found", true});
    const auto medium = media.at(std::size_t(index));
    SCOPED_TRACE(medium.title);
    const auto bed = rig.cachedPad(1, "Bed", 0.25f, 5);
    s->playback().fire(bed);
    rig.settle();
    const auto logged = s->document().show().log.size();
    const auto pad = rig.soundPad(0, medium.title, medium.path.string(), 1.0);
    if (lookedUp) rig.lookUp(medium.path.string());
    const std::string said = "Couldn’t play “" + medium.title + "” · " + medium.why;
    {
        FifoHangGuard guard(medium.path);
        s->playback().fire(pad);
        EXPECT_FALSE(guard.hung()) << "the fire waited on the pipe";
    }
    if (medium.toldFromStatus) {
        if (lookedUp) {
            EXPECT_EQ(s->shell().statusMessage(), said) << "within the fire";
            rig.settle();
            EXPECT_EQ(s->document().show().log.size(), logged) << "a fire that played nothing is not logged";
        } else {
            EXPECT_TRUE(rig.waitFor([&] { return s->shell().statusMessage() == said; })) << s->shell().statusMessage();
        }
        EXPECT_TRUE(s->engine().isButtonPlaying(bed.id)) << "nothing sounding is stopped for a file that cannot play";
    } else {
        EXPECT_TRUE(rig.waitFor([&] { return s->shell().statusMessage() == said; })) << s->shell().statusMessage();
    }
    rig.advance(0.2);
    EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
    for (const auto& v : s->engine().voices())
        EXPECT_NE(v.buttonId, pad.id);
    EXPECT_EQ(s->shell().statusMessage(), said) << "nothing later reads as success";
}

constexpr const char* kUnplayableNames[] = {"Device", "Pipe", "Folder", "EmptyWav", "BrokenHeaderWav", "Missing"};

INSTANTIATE_TEST_SUITE_P(Media, FireUnplayable, ::testing::Combine(::testing::Range(0, 6), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(kUnplayableNames[std::get<0>(info.param)]) +
                                    (std::get<1>(info.param) ? "LookedUp" : "NotLookedUp");
                         });

// The fade pills: a pill sets a floor (the engine's default, 1 s when that is too short) that a longer
// fade of the pad's own still beats.
struct FadeInCase {
    bool pill;
    double engineDefault;
    double padFade;
    double heard; // seconds to full level; 0: none
};

class FireFadeIn : public Fire, public ::testing::WithParamInterface<FadeInCase> {};

TEST_P(FireFadeIn, RampsOverTheChosenTime) {
    const auto& c = GetParam();
    if (c.pill) s->playback().modes().toggle(ModePillID::fadeIn);
    s->playback().modes().setFadeDefault(true, c.engineDefault);
    auto a = rig.cachedPad(0, "Alpha", 0.5f, 5);
    a = rig.editPad(0, [&](SoundButton& b) { b.effects.fadeIn = c.padFade; });
    s->playback().fire(a);
    rig.advance(c.heard + 0.3);
    if (c.heard == 0) {
        EXPECT_NEAR(rig.levelAt(0.01), 0.5f, 1e-3);
        return;
    }
    EXPECT_LT(rig.levelAt(c.heard * 0.4), 0.3f);
    EXPECT_GT(rig.levelAt(c.heard * 0.4), 0.1f);
    EXPECT_NEAR(rig.levelAt(c.heard + 0.1), 0.5f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, FireFadeIn,
                         ::testing::Values(FadeInCase{true, 2, 0.5, 2}, FadeInCase{true, 2, 3, 3},
                                           FadeInCase{true, 0.04, 0, 1}, FadeInCase{false, 2, 0.5, 0.5},
                                           FadeInCase{false, 2, 0.001, 0}));

TEST_F(Fire, TheQuantizeNoteShowsOnlyForALongEnoughWait) {
    s->playback().modes().setQuantizeStack(true);
    s->playback().modes().setQuantizeBPM(60); // a beat a second
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 5);
    s->playback().fire(a);
    rig.advance(0.6);
    s->playback().fire(b);
    // The next beat is 0.4 s away, give or take the block the engine reads its playhead at.
    EXPECT_THAT(s->shell().statusMessage(), ::testing::MatchesRegex("Quantize · 0\\.(39|40|41)s · Bravo"));
    rig.advance(0.39);
    s->playback().fire(b);
    EXPECT_EQ(s->shell().statusMessage(), "Playing Bravo") << "a wait of 0.02 s or less is not worth a note";
}

TEST_F(Fire, AVideoCueGoesToTheVideoEngineAndCompletesAfterItsClip) {
    struct Case {
        std::optional<double> markOut;
        double completesAfter;
    };
    const std::string clip = rig.tone("clip.mp4", 0.1f, 0.2); // a regular file is all the GO asks for
    for (const Case c : {Case{std::nullopt, 0.5}, Case{12.0, 10.0}}) {
        const auto pad = rig.editPad(0, [&](SoundButton& b) {
            b.kind = ButtonKind::video;
            b.title = "Clip";
            b.filePath = clip;
            b.markIn = 2;
            b.markOut = c.markOut;
            b.duration = 2.03;
            b.videoSurface = "Downstage";
        });
        completions = 0;
        rig.video->played.clear();
        fireCounting(pad, true);
        ASSERT_TRUE(rig.waitFor([&] { return !rig.video->played.empty(); })) << "once its file is known";
        EXPECT_EQ(s->shell().statusMessage(), "DSM video · Clip");
        EXPECT_TRUE(rig.video->played.back().forceDsm);
        rig.advance(c.completesAfter - 0.05);
        EXPECT_EQ(completions, 0);
        rig.advance(0.1);
        EXPECT_EQ(completions, 1);
    }
    // From the board: the pad is selected, nothing completes.
    auto board = rig.pad(0);
    board.videoSurface.reset();
    rig.video->dsmVisible = true;
    auto options = s->document().showOptions();
    options.dsmCatchUntargetedVideo = true;
    test::seedShowOptions(s->document(), options);
    completions = 0;
    rig.video->played.clear();
    fireCounting(board, false);
    ASSERT_TRUE(rig.waitFor([&] { return !rig.video->played.empty(); }));
    EXPECT_EQ(s->shell().statusMessage(), "DSM video · Clip") << "an untargeted cue caught by the open stage monitor";
    EXPECT_EQ(s->playback().selectedButtonId(), board.id);
    rig.advance(11);
    EXPECT_EQ(completions, 0);
}

// A video GO asks whether its file is a regular one on the file's share: with that disk stalled the main
// thread asks it nothing and stays free, the video starts once the disk answers, and a Stop given
// meanwhile drops the GO. A path to no file is said as missing.
TEST_F(Fire, AVideoGoLeavesItsDiskToWorkers) {
    TempFolder share;
    const auto clipPath = (share.path() / "clip.mp4").string();
    std::filesystem::copy_file(rig.tone("clip source.wav", 0.1f, 0.2), clipPath);
    const auto pad = rig.editPad(0, [&](SoundButton& b) {
        b.kind = ButtonKind::video;
        b.title = "Clip";
        b.filePath = clipPath;
        b.videoSurface = "Downstage";
    });
    const auto allowed = MainThreadGaps::allowed();
    const std::string share0 = ShareWork::shareFor(clipPath);
    for (const bool stopMeanwhile : {false, true}) {
        rig.video->played.clear();
        {
            StalledFiles disk({share.path()});
            MainThreadGaps gaps;
            s->playback().fire(pad);
            ASSERT_TRUE(disk.waitForStalledCalls(1)) << "the check never reached the file's disk";
            rig.settle();
            EXPECT_LE(gaps.longest(), allowed);
            EXPECT_TRUE(rig.video->played.empty()) << "started before its file was known";
            EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
            if (stopMeanwhile) s->perform(ShowCommand::stopAll(false));
        }
        if (stopMeanwhile) {
            ASSERT_TRUE(settleUntil([&] { return ShareWork::threadsOf(share0) == 0; }));
            rig.settle();
            EXPECT_TRUE(rig.video->played.empty()) << "a GO stopped while its file was asked about";
        } else {
            ASSERT_TRUE(rig.waitFor([&] { return !rig.video->played.empty(); }));
            EXPECT_EQ(rig.video->played.back().path, clipPath);
            EXPECT_EQ(s->shell().statusMessage(), "DSM video · Clip");
        }
    }
    auto gone = pad;
    gone.filePath = (share.path() / "gone.mp4").string();
    s->playback().fire(gone);
    EXPECT_TRUE(rig.waitFor([&] { return s->shell().statusMessage() == "Video · Clip — missing file (Relink)"; }))
        << s->shell().statusMessage();
    EXPECT_TRUE(rig.video->played.empty());
}

TEST_F(Fire, ThePlayLogKeepsTheNewestFiveHundred) {
    const auto pad = rig.editPad(0, [](SoundButton& b) {
        b.kind = ButtonKind::midi;
        b.title = "Tick";
    });
    for (int i = 0; i < 501; ++i) {
        auto p = pad;
        p.title = "Tick " + std::to_string(i);
        s->playback().fire(p);
    }
    rig.settle();
    ASSERT_EQ(s->document().show().log.size(), 500u);
    EXPECT_EQ(s->document().show().log.front().title, "Tick 500");
    EXPECT_EQ(s->document().show().log.back().title, "Tick 1");
}

TEST_F(Fire, ACallersCopyIsCompletedFromTheShow) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 1);
    rig.editPad(0, [](SoundButton& b) { b.subtitle = "Intro"; });
    SoundButton stale = a;
    stale.title = "";
    s->playback().fire(stale);
    EXPECT_EQ(s->shell().statusMessage(), "Playing Alpha");
    rig.advance(0.1);
    EXPECT_NEAR(rig.levelAt(0.05), 0.5f, 1e-3);
    EXPECT_EQ(s->document().show().log.front().title, "Alpha - Intro");
}

// Note Offs follow voices: however a voice of a pad that sends one on stop ends, its Note Off goes out,
// once per voice.
struct NoteOffCase {
    const char* name;
    std::function<void(AppStore&, const SoundButton& pad, const SoundButton& other)> end;
    int noteOffs;
};

class FireNoteOff : public Fire, public ::testing::WithParamInterface<NoteOffCase> {};

TEST_P(FireNoteOff, EveryEndedVoiceSendsItsNoteOff) {
    s->playback().modes().setMultiPlay(false);
    s->playback().modes().setPadSecondPress(PadSecondPressAction::stop);
    const auto other = rig.cachedPad(1, "Other", 0.25f, 5);
    auto pad = rig.cachedPad(0, "Alpha", 0.5f, 2); // longer than any fade, so no stop meets its natural end
    pad = rig.editPad(0, [](SoundButton& b) {
        b.midi->outChannel = 2;
        b.midi->outNote = 64;
        b.midi->sendOnFire = true;
    });
    s->playback().fire(pad);
    rig.advance(0.1);
    GetParam().end(*s, pad, other);
    rig.advance(3);
    EXPECT_EQ(rig.midi->count(MidiEvent::noteOff), GetParam().noteOffs);
    for (const auto& e : rig.midi->events)
        if (e.kind == MidiEvent::noteOff) {
            EXPECT_EQ(std::pair(e.channel, e.note), std::pair(2, 64));
        }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, FireNoteOff,
    ::testing::Values(
        NoteOffCase{"NaturalEnd", [](AppStore&, const SoundButton&, const SoundButton&) {}, 1},
        NoteOffCase{"SecondPress", [](AppStore& s, const SoundButton& p, const SoundButton&) { s.playback().fire(p); },
                    1},
        NoteOffCase{"SinglePlayReplacement",
                    [](AppStore& s, const SoundButton&, const SoundButton& o) { s.playback().fire(o); }, 1},
        NoteOffCase{"StopAllFade",
                    [](AppStore& s, const SoundButton&, const SoundButton&) { s.playback().stopAllSounds(true); }, 1},
        NoteOffCase{"ResetPage",
                    [](AppStore& s, const SoundButton&, const SoundButton&) {
                        s.playback().modes().toggle(ModePillID::resetPage);
                    },
                    1},
        NoteOffCase{"Layered",
                    [](AppStore& s, const SoundButton& p, const SoundButton&) {
                        s.playback().modes().setPadSecondPress(PadSecondPressAction::stack);
                        s.playback().fire(p);
                    },
                    2},
        // The thirteenth voice of the pad takes the first one's slot: the one it took ends there.
        NoteOffCase{"SlotTakenForTheSamePad",
                    [](AppStore& s, const SoundButton& p, const SoundButton&) {
                        s.playback().modes().setPadSecondPress(PadSecondPressAction::stack);
                        for (int i = 0; i < AudioEngine::poolSize; ++i)
                            s.playback().fire(p);
                    },
                    AudioEngine::poolSize + 1},
        NoteOffCase{"FadeStopOthersStep",
                    [](AppStore& s, const SoundButton&, const SoundButton& o) {
                        StackStep st;
                        st.buttonId = o.id;
                        st.title = "Other";
                        st.fadeStopOthers = true;
                        s.document().editShow([&](ShowSet& show) { show.stacks->front().steps = {st}; });
                        s.stacks().stackGo();
                    },
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fire, NoNoteOffWhenTheBindingDoesNotAskForOne) {
    auto pad = rig.cachedPad(0, "Alpha", 0.5f, 0.3);
    pad = rig.editPad(0, [](SoundButton& b) {
        b.midi->outNote = 64;
        b.midi->sendOnFire = true;
        b.midi->sendNoteOffOnStop = false;
    });
    s->playback().fire(pad);
    rig.advance(0.5);
    EXPECT_EQ(rig.midi->count(MidiEvent::noteOn), 1);
    EXPECT_EQ(rig.midi->count(MidiEvent::noteOff), 0);
}

} // namespace

namespace {

// The pad editors' Play: the show keeps what the editor stores (one "Edit pad" step), the heard copy
// sounds, and a solo preview stops every other voice first.
struct PreviewCase {
    const char* name;
    bool solo;
    bool otherKeepsSounding;
};

class PreviewPad : public PlaybackTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewPad, WritesTheStoredCopyAndFiresTheHeardOne) {
    const auto& c = GetParam();
    const auto other = rig.cachedPad(0, "Other", 0.25f, 5);
    const auto pad = rig.cachedPad(1, "Pad", 0.5f, 5);
    s->playback().fire(other);
    ASSERT_TRUE(s->engine().isButtonPlaying(other.id));

    SoundButton heard = pad;
    heard.subtitle = "heard";
    SoundButton stored = pad;
    stored.subtitle = "stored";
    s->playback().previewPad(heard, c.solo, {stored});

    EXPECT_EQ(rig.pad(1).subtitle, "stored") << c.name;
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit pad") << c.name;
    EXPECT_TRUE(s->engine().isButtonPlaying(pad.id)) << c.name;
    EXPECT_EQ(s->engine().isButtonPlaying(other.id), c.otherKeepsSounding) << c.name;
    EXPECT_EQ(s->shell().statusMessage(), "Playing Pad") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewPad,
                         ::testing::Values(PreviewCase{"solo", true, false}, PreviewCase{"layered", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
