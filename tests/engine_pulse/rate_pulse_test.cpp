// Sinks of the private sound server at the rates devices run at, files at the rates they are made at:
// what the engine plays is recorded from the sink's monitor at the sink's rate, and its pitch and length
// are the file's within 0.5 %, whatever rate the engine's stream is opened at (the sink's own, or one a
// show's patch asks for, which the server converts); a stack step fired with GO and an Audio Editor run
// the same. And an output that changes rate while a pad or a run sounds goes on with it where it was, at
// its pitch.
#include "engine/EngineRig.h"
#include "engine/minidaw/MiniDawEngine.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "support/EventLoop.h"
#include "support/SoundServerStore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;

constexpr float kLevel = 0.5f;

/// What a recording of one tone holds: where it sounds, and its frequency there.
struct Heard {
    std::size_t first = 0, last = 0; // the first and last frames above half the tone's level
    double seconds = 0;              // from first to last, less any dropout a starved stream left
    double hz(const std::vector<float>& ch, double rate, std::size_t from, std::size_t to) const {
        // Upward zero crossings, placed between their samples: cycles over the time they span.
        double firstAt = -1, lastAt = -1;
        int cycles = -1;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, ch.size()); ++i)
            if (ch[i - 1] < 0 && ch[i] >= 0) {
                const double at = double(i - 1) + ch[i - 1] / (ch[i - 1] - ch[i]);
                if (firstAt < 0) firstAt = at;
                lastAt = at;
                ++cycles;
            }
        return cycles > 0 ? cycles * rate / (lastAt - firstAt) : 0;
    }
};

std::optional<Heard> hear(const std::vector<float>& ch, double rate) {
    const auto loud = [](float v) { return std::fabs(v) > kLevel / 2; };
    const auto first = std::find_if(ch.begin(), ch.end(), loud);
    if (first == ch.end()) return std::nullopt;
    const auto last = std::find_if(ch.rbegin(), ch.rend(), loud);
    Heard h;
    h.first = std::size_t(first - ch.begin());
    h.last = ch.size() - 1 - std::size_t(last - ch.rbegin());
    h.seconds = double(audiohw::test::framesOutsideDropouts(ch, h.first, h.last + 1)) / rate;
    return h;
}

/// What `ch` (recorded at `rate`) holds is a tone of `hz` for `seconds`, both within 0.5 %.
void expectTrue(const std::vector<float>& ch, int rate, double hz, double seconds) {
    const auto heard = hear(ch, rate);
    ASSERT_TRUE(heard) << "nothing was heard";
    const auto margin = std::size_t(0.05 * rate);
    EXPECT_NEAR(heard->hz(ch, rate, heard->first + margin, heard->last - margin), hz, hz * 0.005);
    EXPECT_NEAR(heard->seconds, seconds, seconds * 0.005);
}

/// What `ch` (recorded at `rate`) holds is a tone of `hz` for `seconds` whose output changed rate
/// meanwhile.
void expectGoesOn(const std::vector<float>& ch, int rate, double hz, double seconds) {
    const auto heard = hear(ch, rate);
    ASSERT_TRUE(heard) << "nothing was heard";
    // At its pitch before the change and after it: every quarter second but those the change falls in
    // (where the voice went on, its phase starts anew).
    const auto quarter = std::size_t(rate / 4);
    int windows = 0, off = 0;
    for (std::size_t w = heard->first + quarter / 10; w + quarter < heard->last; w += quarter, ++windows)
        if (std::fabs(heard->hz(ch, rate, w, w + quarter) - hz) > hz * 0.005) ++off;
    EXPECT_GE(windows, int(seconds * 4) - 2);
    EXPECT_LE(off, 2) << "of " << windows << " quarter seconds";
    // Where it was, not from the start again (a second more) nor cut (seconds less): what the server held
    // of the old stream when it closed is the most it may lose.
    EXPECT_NEAR(heard->seconds, seconds, 0.15);
}

bool underPipeWire() {
    const char* which = std::getenv("QV_TEST_SOUND_SERVER");
    return which && std::string_view(which) == "pipewire";
}

class EngineRates : public testing::Test {
protected:
    void SetUp() override {
        // PipeWire's server converts between rates itself, adaptively: what its monitor gave of our streams
        // (whose own rates were right) was 0.6 to 5.7 % off pitch in loaded runs, so it cannot judge 0.5 %.
        if (underPipeWire()) GTEST_SKIP() << "pitch is judged on PulseAudio's monitor, which is exact";
    }
    /// A sink at `rate` of this test's own, and an engine whose house plays on it: an engine of the test's
    /// own, or (`withStore`) a store's, with the store's test show of one board and one empty stack.
    void open(int rate, bool withStore = false) {
        ensureQtApp();
        sink = std::make_unique<PrivateSink>("qv_rates", 2, "QV-Rates", rate);
        sinkId.reset();
        std::string why;
        ASSERT_TRUE(sink->load(&why)) << why;
        if (withStore) {
            storeRig = std::make_unique<StoreRig>();
            const auto start = startStoreOnSoundServer(*storeRig, sink->uid(), store);
            ASSERT_TRUE(start);
            hw = start->hardware;
            engine = &store->engine();
            ShowSet show;
            show.groups.emplace_back().pages.emplace_back().ensureCapacity();
            show.stacks = std::vector<Quorvale>{Quorvale{}};
            const Uuid stack = show.stacks->front().id;
            store->document().setShow(std::move(show));
            store->stacks().setActiveStackId(stack);
            store->stacks().setStackPlayhead(0);
        } else {
            std::string reason;
            hw = audiohw::PulseAudioHardware::create(&reason);
            ASSERT_TRUE(hw) << "no PulseAudio server: " << reason;
            ownEngine = std::make_unique<AudioEngine>(hw);
            engine = ownEngine.get();
            engine->installDeviceChangeListener([this] { engine->scheduleHotplugRefresh([] {}, 0.2); });
        }
        const auto listed = [&] {
            for (const auto& d : engine->detailedOutputDevices())
                if (d.uid == sink->uid()) sinkId = d.deviceID();
            return sinkId.has_value();
        };
        ASSERT_TRUE(settleUntil(listed, std::chrono::seconds(15))) << "the engine never listed the sink";
        unity(*engine);
        ASSERT_TRUE(engine->setDeviceBufferFrames(1024, *sinkId)); // headroom on a busy machine
        ASSERT_TRUE(engine->applyFullRouting(sinkId, 2, std::nullopt, {{AudioBusId::broadcast, {0, 1}}}, {}))
            << engine->lastRoutingError().value_or("");
    }
    void TearDown() override {
        audioEditor.reset();
        if (ownEngine) ownEngine->hardStopPool(false);
        ownEngine.reset();
        closeSoundServerStore(store);
        storeRig.reset();
        engine = nullptr;
    }

    /// The Audio Editor's engine on the sink, and a session of one clip of `path` from 0 s.
    MiniDawSession audioEditorOn(const std::string& path, double seconds) {
        audioEditor = std::make_unique<minidaw::MiniDawEngine>(minidaw::MiniDawEngine::Options{hw, {}, true});
        audioEditor->setOutputDeviceID(sinkId);
        auto session = MiniDawSession::blank("Rates");
        MiniDawClip clip;
        clip.filePath = path;
        clip.duration = seconds;
        session.tracks[0].clips.push_back(clip);
        return session;
    }

    /// Records the sink's monitor at the sink's rate while `start` fires and until its pad has ended.
    std::vector<float> record(int rate, const Uuid& pad, const std::function<void()>& start,
                              const std::function<void(MonitorRecorder&)>& meanwhile = {}) {
        return record(
            rate, [&] { return engine->isButtonPlaying(pad); }, start, meanwhile);
    }
    /// The same until `playing` says what `start` began has ended.
    std::vector<float> record(int rate, const std::function<bool()>& playing, const std::function<void()>& start,
                              const std::function<void(MonitorRecorder&)>& meanwhile = {}) {
        MonitorRecorder recorder;
        std::string error;
        const auto layout = hw->sinkChannelMap(*sinkId);
        if (!layout || !recorder.start(sink->monitor(), *layout, std::uint32_t(rate), &error)) {
            ADD_FAILURE() << "cannot record " << sink->monitor() << ": " << error;
            return {};
        }
        start();
        EXPECT_TRUE(settleUntil(playing, std::chrono::seconds(15))) << "it never played";
        if (meanwhile) meanwhile(recorder);
        EXPECT_TRUE(settleUntil([&] { return !playing(); }, std::chrono::seconds(60))) << "it never ended";
        // What the server still held when the voice ended reaches the monitor after it.
        const std::size_t until = recorder.frames() + std::size_t(rate) / 2;
        settleUntil([&] { return recorder.frames() >= until; }, std::chrono::seconds(10));
        return recorder.finish()[0];
    }

    TempFolder dir;
    std::unique_ptr<PrivateSink> sink;
    std::shared_ptr<audiohw::PulseAudioHardware> hw;
    std::unique_ptr<StoreRig> storeRig;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AudioEngine> ownEngine;
    AudioEngine* engine = nullptr; // the test's own or the store's
    std::unique_ptr<minidaw::MiniDawEngine> audioEditor;
    std::optional<audiohw::DeviceId> sinkId;
};

enum class Kind { cached, streamed, timePitch };

struct RateCase {
    int sinkRate;
    int fileRate;
    int patchRate; // the rate a show's patch sets on the device; 0 for none (the sink's own)
    Kind kind;
};

// Each sink rate, file rate and kind of playback at least once; a patch rate the sink does not run at
// (a 48 kHz show on a 44.1 kHz server) among them.
TEST_F(EngineRates, EveryPadPlaysAtItsFilesPitchAndLengthOnASinkAtAnyRate) {
    const RateCase cases[] = {
        {22050, 48000, 0, Kind::cached},    {32000, 96000, 0, Kind::streamed},     {44100, 48000, 48000, Kind::cached},
        {48000, 44100, 0, Kind::timePitch}, {88200, 44100, 48000, Kind::streamed}, {96000, 96000, 0, Kind::cached},
    };
    constexpr double kHz = 1000;
    for (const RateCase& c : cases) {
        const char* kinds[] = {"cached", "streamed", "time-pitch"};
        SCOPED_TRACE(testing::Message() << "sink " << c.sinkRate << " Hz, file " << c.fileRate << " Hz, patch "
                                        << c.patchRate << " Hz, " << kinds[int(c.kind)]);
        TearDown();
        open(c.sinkRate);
        if (HasFatalFailure()) return;
        if (c.patchRate) {
            ASSERT_TRUE(engine->setDeviceSampleRate(c.patchRate, *sinkId));
        }
        // A stream the server had not started yet takes the rate when housekeeping starts it.
        const double streamRate = c.patchRate ? c.patchRate : c.sinkRate;
        ASSERT_TRUE(settleUntil([&] {
            return engine->broadcast().isRunning() && engine->broadcast().sampleRate() == streamRate;
        })) << "the house runs at "
            << engine->broadcast().sampleRate() << " Hz";

        // A streamed pad plays a second of a file over the streaming threshold; the others a file of
        // their own length (a time-pitch pad, an octave up, four seconds: its stretcher's rise at the start
        // is a smaller part of it).
        const double seconds = c.kind == Kind::timePitch ? 4.0 : 1.0;
        const double at = c.kind == Kind::streamed ? AudioEngine::kStreamThresholdSeconds / 2 : 0;
        const double fileSeconds = c.kind == Kind::streamed ? AudioEngine::kStreamThresholdSeconds + 1 : seconds;
        std::vector<float> tone(std::size_t(fileSeconds * c.fileRate), 0.0f);
        const auto sounding = audio::test::sine(kHz, c.fileRate, std::size_t(seconds * c.fileRate), kLevel);
        std::copy(sounding.begin(), sounding.end(), tone.begin() + std::ptrdiff_t(at * c.fileRate));
        const std::string path = fixture(dir, "tone" + std::to_string(&c - cases) + ".wav");
        writeWav(path, {tone}, c.fileRate, 16);

        SoundButton b = pad(path);
        if (c.kind == Kind::streamed) {
            b.markIn = at;
            b.markOut = at + seconds;
        }
        if (c.kind == Kind::timePitch) {
            b.effects.pitchOn = true;
            b.effects.pitchSemitones = 12;
        }
        if (c.kind == Kind::cached) {
            engine->prefetch({path});
            ASSERT_TRUE(settleUntil([&] { return engine->bufferIfCached(path).has_value(); }));
        }
        const auto ch = record(c.sinkRate, b.id, [&] { engine->play(b, false); });
        expectTrue(ch, c.sinkRate, kHz * (c.kind == Kind::timePitch ? 2 : 1), seconds);
    }
}

// What a show plays besides pads, on a 44.1 kHz sink, of a file made at 48 kHz: a stack step fired with
// GO (through the store, as the operator's key does) and an Audio Editor run of a session with one clip.
TEST_F(EngineRates, AStackStepAndAnAudioEditorRunPlayAtTheFilesPitchAndLength) {
    constexpr int kSinkRate = 44100, kFileRate = 48000;
    constexpr double kHz = 1000, kSeconds = 1;
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "an Audio Editor run" : "a stack step");
        TearDown();
        open(kSinkRate, !editor);
        if (HasFatalFailure()) return;
        const std::string path = fixture(dir, editor ? "run.wav" : "step.wav");
        writeWav(path, {audio::test::sine(kHz, kFileRate, std::size_t(kSeconds * kFileRate), kLevel)}, kFileRate, 16);
        std::function<bool()> playing;
        std::function<void()> start;
        if (editor) {
            const MiniDawSession session = audioEditorOn(path, kSeconds);
            playing = [this] { return audioEditor->isPlaying(); };
            start = [this, session] { audioEditor->play(session, 0); };
        } else {
            Uuid padId;
            store->document().editShow([&](ShowSet& show) {
                SoundButton& b = show.groups[0].pages[0].buttons[0];
                b = pad(path, "Step");
                b.duration = kSeconds;
                padId = b.id;
                StackStep step;
                step.buttonId = b.id;
                step.title = b.title;
                show.stacks->front().steps.push_back(step);
            });
            playing = [this, padId] { return engine->isButtonPlaying(padId); };
            start = [this] { store->stacks().stackGo(); };
        }
        expectTrue(record(kSinkRate, playing, start), kSinkRate, kHz, kSeconds);
    }
}

// The output's stream is opened at another rate while a pad or an Audio Editor run sounds (the show's
// patch sets one, another device takes over): it goes on from where it was, at its pitch, and lasts its
// length.
TEST_F(EngineRates, WhatSoundsWhileItsOutputChangesRateGoesOnWhereItWasAtItsPitch) {
    constexpr int kSinkRate = 44100;
    constexpr double kHz = 500, kSeconds = 4;
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "an Audio Editor run" : "a pad");
        TearDown();
        open(kSinkRate);
        if (HasFatalFailure()) return;
        const std::string path = fixture(dir, editor ? "run.wav" : "long.wav");
        writeWav(path, {audio::test::sine(kHz, 48000, std::size_t(kSeconds * 48000), kLevel)}, 48000, 16);
        const SoundButton b = pad(path);
        const MiniDawSession session = audioEditorOn(path, kSeconds);
        const auto playing = [&] { return editor ? audioEditor->isPlaying() : engine->isButtonPlaying(b.id); };
        const auto start = [&] { editor ? audioEditor->play(session, 0) : engine->play(b, false); };
        const auto ch = record(kSinkRate, playing, start, [&](MonitorRecorder& recorder) {
            // A second into it, as the monitor has it.
            const std::size_t second = recorder.frames() + kSinkRate;
            ASSERT_TRUE(settleUntil([&] { return recorder.frames() >= second; }, std::chrono::seconds(15)));
            ASSERT_TRUE(engine->setDeviceSampleRate(96000, *sinkId));
            EXPECT_DOUBLE_EQ((editor ? audioEditor->graph() : engine->broadcast()).sampleRate(), 96000);
            EXPECT_TRUE(settleUntil(playing, std::chrono::seconds(15))) << "it did not go on";
        });
        expectGoesOn(ch, kSinkRate, kHz, kSeconds);
    }
}

// A looping bed, a pad fading out and a pad fired with an end fade, each on a 44.1 kHz sink whose stream
// is opened at 96 kHz while it sounds: the bed goes on in step with its loop (not from the top of it), the
// fade goes on to its end, and the end fade still comes before the pad's end.
TEST_F(EngineRates, ALoopAFadeAndAnEndFadeGoOnAcrossARateChange) {
    constexpr int kSinkRate = 44100;
    constexpr double kHz = 500;
    const auto loud = [](float v) { return std::fabs(v) > kLevel / 4; };
    /// The peak of [at, at + 0.05 s) seconds from the first sound.
    const auto peakAt = [](const std::vector<float>& ch, std::size_t first, double at) {
        const auto from = first + std::size_t(at * kSinkRate);
        return audiohw::test::peakOf(ch, from, from + std::size_t(0.05 * kSinkRate));
    };
    enum class Kind { loop, fade, endFade };
    for (const Kind kind : {Kind::loop, Kind::fade, Kind::endFade}) {
        const char* kinds[] = {"a looping bed", "a fading pad", "a pad with an end fade"};
        SCOPED_TRACE(kinds[int(kind)]);
        TearDown();
        open(kSinkRate);
        if (HasFatalFailure()) return;
        // The bed: a fifth of a second of the tone in every second, so its onsets show where the loop is.
        const double seconds = kind == Kind::loop ? 1 : kind == Kind::fade ? 4 : 3;
        auto tone = audio::test::sine(kHz, 48000, std::size_t(seconds * 48000), kLevel);
        if (kind == Kind::loop) std::fill(tone.begin() + 48000 / 5, tone.end(), 0.0f);
        const std::string path = fixture(dir, "carry" + std::to_string(int(kind)) + ".wav");
        writeWav(path, {tone}, 48000, 16);
        SoundButton b = pad(path);
        b.loop = kind == Kind::loop;
        bool stopped = false;
        const auto playing = [&] { return !stopped && engine->isButtonPlaying(b.id); };
        const auto start = [&] {
            engine->play(b, false, std::nullopt, kind == Kind::endFade ? std::optional(1.0) : std::nullopt);
        };
        const auto ch = record(kSinkRate, playing, start, [&](MonitorRecorder& recorder) {
            // Timed by what the monitor has since the voice started: the switch comes half-way between two
            // of the bed's onsets, a second into the pads (half a second into the fade).
            const std::size_t began = recorder.frames();
            const auto after = [&](double wait) {
                const std::size_t frames = began + std::size_t(wait * kSinkRate);
                return settleUntil([&] { return recorder.frames() >= frames; }, std::chrono::seconds(20));
            };
            if (kind == Kind::fade) {
                ASSERT_TRUE(after(0.5));
                engine->fadeOut(engine->voices().front().id, 2.0);
            }
            ASSERT_TRUE(after(kind == Kind::loop ? 2.5 : 1.0));
            ASSERT_TRUE(engine->setDeviceSampleRate(96000, *sinkId));
            EXPECT_TRUE(playing()) << "it stopped at the switch";
            if (kind == Kind::loop) {
                ASSERT_TRUE(after(6.5)); // four more passes
                engine->hardStopPool(false);
                stopped = true;
            }
        });
        const auto first = std::find_if(ch.begin(), ch.end(), loud);
        ASSERT_NE(first, ch.end()) << "nothing was heard";
        const auto onset = std::size_t(first - ch.begin());
        if (kind == Kind::loop) {
            // Each onset a whole number of seconds after the first: what the server lost or kept of the old
            // stream when it closed moves them by a little at most, a restart at the top of the loop by half.
            std::vector<double> onsets;
            std::size_t quiet = 0;
            for (std::size_t i = onset; i < ch.size(); ++i) {
                if (!loud(ch[i])) {
                    ++quiet;
                    continue;
                }
                if (onsets.empty() || quiet > std::size_t(0.3 * kSinkRate))
                    onsets.push_back(double(i - onset) / kSinkRate);
                quiet = 0;
            }
            EXPECT_GE(onsets.size(), 6u);
            for (const double t : onsets)
                EXPECT_LT(std::fabs(t - std::round(t)), 0.15) << "an onset at " << t << " s: the loop started again";
        } else if (kind == Kind::fade) {
            // Half a second into the fade at the switch: 1.45 s into it, 14 of its 20 steps, and the pad ends
            // with the fade, two seconds after it began.
            EXPECT_NEAR(peakAt(ch, onset, 1.95), kLevel * 0.3f, 0.08f) << "the fade did not go on";
            const auto last = std::find_if(ch.rbegin(), ch.rend(), [](float v) { return std::fabs(v) > 0.01f; });
            EXPECT_NEAR(double(ch.size() - std::size_t(last - ch.rbegin()) - onset) / kSinkRate, 2.5, 0.25);
        } else {
            // Full until a second before its end, half-way down half a second before it, and over at its end.
            EXPECT_NEAR(peakAt(ch, onset, 1.7), kLevel, 0.03f);
            EXPECT_NEAR(peakAt(ch, onset, 2.475), kLevel * 0.5f, 0.1f) << "the end fade was dropped";
            EXPECT_LT(peakAt(ch, onset, 3.2), 0.01f);
        }
    }
}

} // namespace
} // namespace qv::test
