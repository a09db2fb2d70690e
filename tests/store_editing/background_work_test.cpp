// Work that quitting must not wait for stays off Qt's global pool, which the application object waits for
// when it goes: with every thread of that pool held, the Audio Editor's bounce and import, a pad file's
// waveform peaks, overview and channel analysis, the stereo fix of an assigned pad and the now-playing
// peaks all still come back.
#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "EditingRig.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "store/core/LiveSound.h"
#include "store/media/MiniDawBounces.h"
#include "store/media/MediaOps.h"
#include "store/media/MiniDawMedia.h"
#include "store/playback/NowPlaying.h"
#include "store/playback/Playback.h"

namespace qv::test {
namespace {

/// Holds every thread of Qt's global pool until it goes: work put there meanwhile never starts.
struct HeldGlobalPool {
    HeldGlobalPool() {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([release = release] {
                while (!release->load())
                    QThread::msleep(1);
            });
    }
    ~HeldGlobalPool() {
        release->store(true);
        QThreadPool::globalInstance()->waitForDone();
    }
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
};

TEST(BackgroundWork, NothingThatQuittingMustNotWaitForRunsOnQtsGlobalPool) {
    EditingRig rig;
    auto& store = rig.startBlank();
    const auto tone = rig.wav("media/tone.wav", 0.5);
    const auto left = rig.wav("media/left.wav", 0.5, {0.6f, 0.0f});
    MiniDawSession session = MiniDawSession::blank("Held");
    MiniDawClip clip;
    clip.filePath = tone.string();
    clip.name = "Tone";
    clip.duration = 0.5;
    session.tracks[0].clips.push_back(clip);

    HeldGlobalPool held;
    struct Case {
        std::string what;
        std::function<std::function<bool()>()> start; // starts the work; whether it is back
    };
    const auto finished = [](auto future) { return [future] { return future.isFinished(); }; };
    const std::vector<Case> cases = {
        {"the Audio Editor's bounce",
         [&] {
             return finished(MiniDawBounces::bounceToFileAsync(session, rig.folder / "out" / "mix.wav",
                                                               MiniDawBounceFormat::wav, {0, 0.5},
                                                               MiniDawBounces::UnreadableClips::refuse));
         }},
        {"the Audio Editor's export to the board",
         [&] {
             return finished(MiniDawBounces::bounceIntoFolderAsync(session, rig.folder / "bounces", {0, 0.5},
                                                                   MiniDawBounces::UnreadableClips::refuse));
         }},
        {"the Audio Editor's import", [&] { return finished(MiniDawMedia::importMediaAsync(tone, std::nullopt)); }},
        {"a pad file's peaks", [&] { return finished(store.live().peaks(tone.string(), 64)); }},
        {"a pad file's overview", [&] { return finished(store.live().overview(tone.string())); }},
        {"a clip's window of peaks",
         [&] { return finished(store.live().peaksWindow(tone.string(), 0, 0.5, 100, 1, false)); }},
        {"a pad file's channel analysis", [&] { return finished(store.live().stereoAnalysis(tone.string())); }},
        {"the stereo fix of an assigned pad",
         [&] {
             store.playback().modes().setFixMonoOnImport(true);
             store.media().assignFile(rig.padId(0), left, false);
             return [&] { return rig.pad(0).effects.channelMode != ChannelMode::stereo; };
         }},
        {"the now-playing peaks",
         [&] {
             store.playback().nowPlaying().refreshBroadcastWaveform();
             return [&] { return store.playback().nowPlaying().broadcastPeaks() != nullptr; };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto back = c.start();
        EXPECT_TRUE(rig.until(back)) << "it waits for Qt's global pool";
    }
}

} // namespace
} // namespace qv::test
