// Stop, seek, loop and the end watch on the render clock; the meters; a start the device refuses; the
// file pool across runs.
#include <gtest/gtest.h>

#include "minidaw_engine/MiniDawEngineRig.h"
#include "platform/core/ShareWork.h"
#include "support/EventLoop.h"
#include "support/StalledFiles.h"

#include <filesystem>

namespace qv::test {
namespace {

// Puts one clip on track 0, backed by a constant-level file of 10 s unless told otherwise. The
// file should outlast the clip, so that the clip's end and not the file's decides where the sound
// stops.
MiniDawSession oneClip(MiniDawRig& rig, double start, double duration, double fileSeconds = 10) {
    const auto f = rig.dcFile("f.wav", fileSeconds);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, start, duration));
    return s;
}

// The run covers 2 s to 4 s. A frame before the base shows the start, 24000 frames past it show 2
// + 0.5, and a frame 10 s on is held at the end, so a display asking early or late can't leave the
// run.
TEST(MiniDawTransport, DisplayPlayheadClampsToTheRun) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 8);
    rig.play(s, 2, 4.0);
    const auto base = rig.engine->runBaseFrame();
    EXPECT_EQ(rig.engine->displayPlayheadAtFrame(base - 1000), 2.0);
    EXPECT_DOUBLE_EQ(rig.engine->displayPlayheadAtFrame(base + 24000), 2.5);
    EXPECT_EQ(rig.engine->displayPlayheadAtFrame(base + 10 * 48000), 4.0);
    EXPECT_EQ(rig.engine->playhead(), 2.0); // the run's start while it sounds
}

TEST(MiniDawTransport, StopLeavesThePlayheadAtTheLivePositionAndVoidsRamps) {
    MiniDawRig rig;
    auto s = oneClip(rig, 0, 8);
    // The 2 s fade is only half done when the run is stopped at 1 s, so ramp steps are still
    // outstanding at that moment.
    s.tracks[0].clips[0].fadeIn = 2;
    rig.play(s, 0);
    const auto base = rig.engine->runBaseFrame();
    rig.pumpTo(base + 48000);
    // Read before stop(), which must leave the playhead at this same position. The tolerance below
    // is 256 frames, about 5.3 ms, because the clock may pass the target by part of a block.
    const double live = rig.engine->displayPlayhead();
    rig.engine->stop();
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_DOUBLE_EQ(rig.engine->playhead(), live);
    EXPECT_NEAR(live, 1.0, 256.0 / 48000 + 1e-9);
    EXPECT_EQ(rig.engine->playerCount(), 0);
    rig.engine->applyDueRampSteps(); // nothing left to apply, nothing to crash on
    rig.pump(4800);
    // Only the last 2048 of the 4800 frames pumped since the stop must be silent, which leaves
    // room for a short tail; -1 means no sound was found.
    EXPECT_EQ(rig.firstSound(0, rig.engine->renderClockFrame() - 2048), -1);
}

// With nothing sounding, a seek only places the playhead, within 0 to 86400 s, which is 24 hours.
// The run's origin follows it although no run starts.
TEST(MiniDawTransport, SeekWhileIdleIsLimited) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 2);
    rig.engine->seekPlaying(s, 90000);
    EXPECT_EQ(rig.engine->playhead(), 86400);
    EXPECT_EQ(rig.engine->runOriginTimeline(), 86400);
    rig.engine->seekPlaying(s, -3);
    EXPECT_EQ(rig.engine->playhead(), 0);
}

// The seek starts the run again at 3 s, at file frame 144000, but the loop still goes back to 1 s,
// where the caller began, and not to the seek position.
TEST(MiniDawTransport, SeekWhileSoundingKeepsTheEndAndLoop) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 8);
    rig.play(s, 1, 6.0, true);
    rig.engine->seekPlaying(s, 3);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->runOriginTimeline(), 3);
    EXPECT_EQ(rig.engine->runEndTimeline(), 6);
    EXPECT_TRUE(rig.engine->loopEnabled());
    EXPECT_EQ(rig.engine->loopStart(), 1);
    EXPECT_EQ(rig.engine->runSegments()[0].startFrame, 3 * 48000);
}

TEST(MiniDawTransport, EndWatchFinishesTheRun) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 1);
    rig.play(s, 0);
    // Without an end from the caller the run lasts until the session's export end, or 1.05 s if
    // that is later. The second play sets 1.0, which gives the frame checks below a known end.
    const double end = rig.engine->runEndTimeline();
    EXPECT_NEAR(end, std::max(1.05, s.resolvedExportEnd()), 1e-9);
    rig.play(s, 0, 1.0);
    // Taken after the second play, because each start has its own base frame.
    const auto base = rig.engine->runBaseFrame();
    rig.pumpTo(base + std::llround(0.97 * 48000));
    EXPECT_TRUE(rig.engine->isPlaying());
    rig.pumpTo(base + 48000);
    EXPECT_FALSE(rig.engine->isPlaying());
    // The playhead lands exactly on the run's end, not on the block in which the watch noticed it,
    // and the player's file goes back to the pool.
    EXPECT_EQ(rig.engine->playhead(), 1.0);
    EXPECT_EQ(rig.engine->playerCount(), 0);
    EXPECT_EQ(rig.engine->pooledFiles(s.tracks[0].clips[0].filePath), 1);
}

// The generation number tells a restart from a run that simply went on. For the loop from 4 s to 6
// s it must not change by 1.97 s and must have changed by 1.99 s, so the restart comes 10 to 30 ms
// ahead of the 2 s mark.
TEST(MiniDawTransport, LoopRestartsAtItsStartAndTooShortALoopFinishes) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 8);
    rig.play(s, 4, 6.0, true);
    const auto base = rig.engine->runBaseFrame();
    const auto gen = rig.engine->playGeneration();
    rig.pumpTo(base + std::llround(1.97 * 48000));
    EXPECT_EQ(rig.engine->playGeneration(), gen);
    rig.pumpTo(base + std::llround(1.99 * 48000));
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_GT(rig.engine->playGeneration(), gen);
    EXPECT_EQ(rig.engine->runOriginTimeline(), 4);
    EXPECT_EQ(rig.engine->runSegments()[0].startFrame, 4 * 48000);

    // The end is raised from 4.04 to 4.05, which leaves a 50 ms loop. That is too short to repeat,
    // so the run is over within the 100 ms pumped here.
    rig.play(s, 4, 4.04, true);
    rig.pumpTo(rig.engine->runBaseFrame() + 4800);
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->playhead(), 4.05); // raised to from + 0.05
}

// The pan is changed in the engine and not in the caller's session, so the restart has to plan
// from the live session; planning from the one first passed in would bring the old pan back.
TEST(MiniDawTransport, LoopRestartCarriesLiveChanges) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 8);
    rig.play(s, 0, 1.0, true);
    rig.engine->setTrackPan(0, 1);
    rig.pumpTo(rig.engine->runBaseFrame() + 48000);
    ASSERT_TRUE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->liveSession()->tracks[0].pan, 1.0);
    EXPECT_EQ(rig.engine->panStage(0)->pan(), 1.0);
}

TEST(MiniDawTransport, LevelChangeDuringAFadeAndALoopIsKept) {
    MiniDawRig rig;
    auto s = oneClip(rig, 0, 8);
    s.tracks[0].clips[0].fadeIn = 0.5;
    rig.play(s, 0, 1.0, true);
    const float full = rig.engine->runSegments()[0].volume;
    rig.engine->scaleTrackPlayers(0, 0.5f); // while the fade-in ramps
    // After 36000 frames, 0.75 s, the 0.5 s fade is over. Its last step must land on the halved
    // level, so the ramp has to take up the change instead of running to the level it was planned
    // with.
    rig.pumpTo(rig.engine->runBaseFrame() + 36000);
    EXPECT_FLOAT_EQ(rig.engine->player(0).volume(), 0.5f * full);
    const auto gen = rig.engine->playGeneration();
    // The first pass is still running at 0.75 s, so the base frame read here is its own and the
    // target is the end of the 1 s loop.
    rig.pumpTo(rig.engine->runBaseFrame() + 48000); // the loop restarts
    ASSERT_GT(rig.engine->playGeneration(), gen);
    EXPECT_FLOAT_EQ(rig.engine->runSegments()[0].volume, 0.5f * full);
    rig.play(s, 0); // a caller's start takes the session's levels again
    EXPECT_FLOAT_EQ(rig.engine->runSegments()[0].volume, full);
}

TEST(MiniDawTransport, ReapplyMixPlansAnewFromThePosition) {
    MiniDawRig rig;
    auto s = oneClip(rig, 0, 8);
    rig.engine->reapplyMix(s); // idle: nothing
    EXPECT_FALSE(rig.engine->isPlaying());
    rig.play(s, 0, 6.0);
    rig.pumpTo(rig.engine->runBaseFrame() + 48000);
    // No frame is rendered between this read and reapplyMix(), so the new run's origin must equal
    // it exactly. The end of 6.0 is carried over from the run that was replaced.
    const double at = rig.engine->displayPlayhead();
    s.tracks[0].clips[0].gain = 0.5;
    rig.engine->reapplyMix(s);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_DOUBLE_EQ(rig.engine->runOriginTimeline(), at);
    EXPECT_EQ(rig.engine->runEndTimeline(), 6.0);
    EXPECT_FLOAT_EQ(rig.engine->runSegments()[0].volume, 0.5f);
}

// Releasing in mid-run also empties the pool and puts the playhead at 0, unlike stop(), which
// keeps both the files and the position. The next play has to open the file and build the chains
// again.
TEST(MiniDawTransport, ReleaseDuringARun) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 4);
    rig.play(s, 1);
    rig.pump(4800);
    rig.engine->releaseResources();
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.engine->playhead(), 0);
    EXPECT_EQ(rig.engine->pooledFiles(s.tracks[0].clips[0].filePath), 0);
    rig.play(s, 0); // usable again
    EXPECT_TRUE(rig.engine->isPlaying()) << rig.engine->transportNote();
}

TEST(MiniDawTransport, MetersShowWhileSoundingAndIdleAfter) {
    MiniDawRig rig;
    auto s = oneClip(rig, 0, 4);
    s.tracks[0].dynamics.compOn = true;
    // The threshold of -30 dB lies well under the file's level, so the compressor must show gain
    // reduction. The other tracks have no dynamics on and show the idle meter.
    s.tracks[0].dynamics.compThreshold = -30;
    rig.play(s, 0);
    rig.pumpTo(rig.engine->runBaseFrame() + 24000);
    rig.engine->pollDynamicsMeters();
    const auto& m = rig.engine->meterBus().meters();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_TRUE(m[0].compEnabled);
    EXPECT_GT(m[0].inputDB, -20);
    EXPECT_GT(m[0].compGRDB, 1);
    EXPECT_EQ(m[1], MiniDawDynamicsMeter::idle()); // bypassed
    const float input = m[0].inputDB;
    rig.engine->stop();
    // The idle meters go through the bus's smoothing: the flags drop at once, the levels fall.
    const auto& after = rig.engine->meterBus().meters();
    EXPECT_FALSE(after[0].compEnabled);
    EXPECT_LT(after[0].inputDB, input);
    rig.engine->pollDynamicsMeters(); // idle: the poll publishes nothing
    EXPECT_EQ(rig.engine->meterBus().meters()[0], after[0]);
}

TEST(MiniDawTransport, StartOnADeadDeviceLeavesNothingRunning) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 2);
    rig.hw->setDeviceAlive(rig.device, false);
    rig.play(s, 0);
    EXPECT_FALSE(rig.engine->isPlaying());
    // rfind with position 0 looks only at the start of the text, so it returns 0 exactly when the
    // note begins with this prefix. What follows the prefix is left open.
    EXPECT_EQ(rig.engine->transportNote().rfind("Playback didn't start · ", 0), 0u) << rig.engine->transportNote();
    // A refused start takes down the chains it had built, so no half-wired graph is left for the
    // next start to mistake for a ready one.
    EXPECT_EQ(rig.engine->trackChains(), 0);
    EXPECT_FALSE(rig.engine->graph().isRunning());
    EXPECT_EQ(rig.engine->playerCount(), 0);
    // The device comes back: the next start rebuilds the chains and plays.
    rig.hw->setDeviceAlive(rig.device, true);
    rig.play(s, 0);
    EXPECT_TRUE(rig.engine->isPlaying()) << rig.engine->transportNote();
    EXPECT_EQ(rig.engine->transportNote(), "");
    EXPECT_EQ(rig.engine->trackChains(), 4);
}

// A second play on the same device must keep the very same equaliser object. Choosing another
// device only marks the wiring as stale; the next play rebuilds it, as the wired rate of 44100
// shows.
TEST(MiniDawTransport, DeviceChangeRebuildsTheChainsOnce) {
    MiniDawRig rig;
    const auto s = oneClip(rig, 0, 2);
    rig.play(s, 0);
    auto* eq = rig.engine->eq(0);
    rig.play(s, 0);
    EXPECT_EQ(rig.engine->eq(0), eq); // hot wire: same chains
    audiohw::DummyDeviceConfig other;
    other.uid = "other";
    other.name = "Other";
    other.sampleRate = 44100;
    other.bufferFrameSize = 256;
    const auto id = rig.hw->addDevice(other);
    ASSERT_TRUE(id);
    rig.engine->setOutputDeviceID(id);
    EXPECT_FALSE(rig.engine->previewWireIsHot());
    rig.play(s, 0);
    EXPECT_TRUE(rig.engine->isPlaying()) << rig.engine->transportNote();
    EXPECT_TRUE(rig.engine->previewWireIsHot());
    EXPECT_EQ(rig.engine->wiredRate(), 44100);
}

// The two clips overlap from 0.5 s to 1 s, and each segment reads the file at its own position, so
// each needs its own object. Stopping gives both back, and the replay takes them without a new
// open.
TEST(MiniDawTransport, FilePoolLendsOneObjectPerSegmentAndReusesThem) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 2);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(f, 0, 1));
    s.tracks[1].clips.push_back(MiniDawRig::clip(f, 0.5, 1));
    rig.play(s, 0);
    EXPECT_EQ(rig.engine->borrowedFiles(), 2);
    const int opens = rig.engine->fileOpens();
    EXPECT_EQ(opens, 2);
    rig.engine->stop();
    EXPECT_EQ(rig.engine->pooledFiles(f), 2);
    rig.play(s, 0);
    EXPECT_EQ(rig.engine->fileOpens(), opens);
    rig.engine->releaseResources();
    EXPECT_EQ(rig.engine->pooledFiles(f), 0);
    EXPECT_EQ(rig.engine->playhead(), 0);
    EXPECT_FALSE(rig.engine->liveSession());
    EXPECT_EQ(rig.engine->trackChains(), 0);
}

TEST(MiniDawTransport, WarmMediaOpensEachExistingFileOnce) {
    MiniDawRig rig;
    const auto f = rig.dcFile("f.wav", 1);
    const auto g = rig.dcFile("g.wav", 1);
    // The empty path and the missing file are passed over, and f is opened once although it is
    // listed twice, so the whole list costs two opens.
    rig.engine->warmMedia({"", (rig.dir / "missing.wav").string(), f, f, g});
    rig.engine->warmMedia({g}); // asked again while it is on its way
    ASSERT_TRUE(settleUntil([&] { return rig.engine->warmingFiles() == 0; }));
    EXPECT_EQ(rig.engine->pooledFiles(f), 1);
    EXPECT_EQ(rig.engine->pooledFiles(g), 1);
    EXPECT_EQ(rig.engine->fileOpens(), 2);
    rig.engine->warmMedia({f, g});
    EXPECT_EQ(rig.engine->warmingFiles(), 0) << "pooled files are not opened again";
}

// A disk that stops answering holds the warm-up's worker, never the main thread; the file is pooled once
// the disk answers, and an opening the pool was emptied under is dropped when it lands.
TEST(MiniDawTransport, TheWarmUpOpensFilesOnAStalledDiskOffTheMainThread) {
    MiniDawRig rig;
    const auto disk = rig.folder("disk");
    const auto f = rig.dcFile("disk/f.wav", 1);
    const auto g = rig.dcFile("disk/g.wav", 1);
    // Both rounds use one engine, so the first ends by releasing the pool; otherwise the second
    // would find its files there and never ask the disk.
    for (const bool emptied : {false, true}) {
        StalledFiles stall({disk});
        rig.engine->warmMedia({f, g, (disk / "gone.wav").string()});
        ASSERT_TRUE(stall.waitForStalledCalls(1)) << "no worker reached the disk";
        settleEvents(3);
        EXPECT_EQ(rig.engine->pooledFiles(f), 0);
        // The missing file counts too: whether it exists is only known once the disk answers.
        EXPECT_EQ(rig.engine->warmingFiles(), 3);
        if (emptied) rig.engine->releaseResources();
        const auto asked = stall.mainThreadPaths();
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(asked.empty()) << "the main thread asked the stalled disk: " << asked.front();
        const int opensBefore = rig.engine->fileOpens();
        stall.lift();
        if (emptied) {
            // The held opening lands into an emptied pool and nothing follows it.
            ASSERT_TRUE(settleUntil([&] { return ShareWork::threadsOf(ShareWork::shareFor(f)) == 0; }));
            settleEvents(3);
            EXPECT_EQ(rig.engine->pooledFiles(f), 0);
            EXPECT_EQ(rig.engine->fileOpens(), opensBefore);
        } else {
            ASSERT_TRUE(settleUntil([&] { return rig.engine->warmingFiles() == 0; }));
            EXPECT_EQ(rig.engine->pooledFiles(f), 1);
            EXPECT_EQ(rig.engine->pooledFiles(g), 1);
            // The count covers both rounds, hence the difference. Two files opened; the missing
            // one adds nothing.
            EXPECT_EQ(rig.engine->fileOpens(), opensBefore + 2);
            rig.engine->releaseResources();
        }
        EXPECT_FALSE(stall.guardLifted());
    }
}

// A press of play asks no disk on the main thread: the pooled clip starts at once, and a clip whose file is
// on a disk that stops answering joins the sounding run once the disk answers, where the run has got to.
TEST(MiniDawTransport, AClipOnAStalledDiskJoinsTheRunWhereItIs) {
    MiniDawRig rig;
    const auto disk = rig.folder("disk");
    const auto near = rig.dcFile("near.wav", 4);
    const auto far = rig.dcFile("disk/far.wav", 4);
    auto s = MiniDawRig::session();
    s.tracks[0].clips.push_back(MiniDawRig::clip(near, 0, 4));
    s.tracks[0].pan = -1;
    s.tracks[1].clips.push_back(MiniDawRig::clip(far, 0, 4));
    s.tracks[1].pan = 1;
    // Only the near file is warmed, so the run can start with it while the far one still has to be
    // opened from the stalled disk.
    rig.engine->warmMedia({near});
    ASSERT_TRUE(settleUntil([&] { return rig.engine->warmingFiles() == 0; }));

    StalledFiles stall({disk});
    rig.engine->play(s, 0);
    ASSERT_TRUE(rig.engine->isPlaying()) << rig.engine->transportNote();
    EXPECT_EQ(rig.engine->playerCount(), 1) << "the pooled clip starts at once";
    ASSERT_TRUE(stall.waitForStalledCalls(1)) << "no worker reached the disk";
    // One second of the run passes with the disk held. The right channel, which belongs to the far
    // clip alone, must stay silent throughout.
    rig.pump(48000);
    settleEvents(3);
    EXPECT_EQ(rig.engine->playerCount(), 1);
    EXPECT_EQ(rig.firstSound(1), -1);
    const auto asked = stall.mainThreadPaths();
    EXPECT_TRUE(asked.empty()) << "the main thread asked the stalled disk: " << asked.front();

    stall.lift();
    ASSERT_TRUE(settleUntil([&] { return rig.engine->warmingFiles() == 0; }));
    ASSERT_EQ(rig.engine->playerCount(), 2);
    // Joining moves the run's origin to the position reached, about 1 s. The far clip begins at 0
    // on the timeline, so its file frame is that position times 48000, and the second it missed is
    // skipped and not played late.
    const double at = rig.engine->runOriginTimeline();
    EXPECT_NEAR(at, 1.0, 0.05) << "joined where the run had got to";
    const auto& segs = rig.engine->runSegments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[1].startFrame, std::llround(at * 48000));
    rig.pump(4800);
    EXPECT_GE(rig.firstSound(1), std::int64_t(48000)) << "the joined clip sounds once the disk answered";
    EXPECT_FALSE(stall.guardLifted());
}

} // namespace
} // namespace qv::test
