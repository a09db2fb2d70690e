// The recorder model (settings, output folder, takes, take file names) and the capture writer fed
// from memory: each format read back, the gain from the first frame, the clip, empty, cancelled and
// failed takes, a folder that takes no file, names never reused, a disk that falls behind or stops
// answering (its lost audio counted, nothing waiting on it), and a capture side that never allocates
// or locks.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/SpscQueue.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "platform/capture/LevelMailbox.h"
#include "platform/capture/RecorderMeterOutput.h"
#include "platform/capture/SystemAudioCaptureWriter.h"
#include "HeldDisk.h"
#include "RecorderTestSupport.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "recorder_capture/CaptureTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/GuiApp.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScopedEnv.h"
#include "support/TestFiles.h"

using namespace qv;
using namespace qv::recorder;
using namespace qv::capture;
namespace fs = std::filesystem;
using Writer = SystemAudioCaptureWriter;
using qv::capture::test::kCaptureGuard;
using qv::test::M4aFile;
using qv::test::PcmFile;
using qv::test::readM4a;
using qv::test::readPcm;
using qv::test::settleUntil;

namespace {

// 48,000 frames a second, as the frame counts below show: 0.1 s of tone is expected to read back
// as 4800 frames. One period of the 1 kHz tone is therefore 48 frames.
constexpr int kRate = kRecordingSampleRate;

/// `seconds` of a 1 kHz sine of `peak`, interleaved stereo: frame 12 of each period is a crest.
std::vector<float> tone(double seconds, float peak) { return qv::test::sineFrames(std::size_t(seconds * kRate), peak); }

/// Feeds `audio` as a capture thread would, 480 frames at a time, waiting while the ring is full
/// (a test is no capture callback and may wait).
void feed(Writer& w, const std::vector<float>& audio) {
    // The samples are interleaved, left then right, so the frame count is half the vector's size
    // and frame `at` starts at sample 2 * at.
    const std::size_t frames = audio.size() / 2;
    for (std::size_t at = 0; at < frames;) {
        // The last block is cut to what is left, so a length that is no multiple of 480 never
        // reads past the vector.
        const std::size_t n = std::min<std::size_t>(480, frames - at);
        if (w.push(audio.data() + 2 * at, n)) at += n;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// How the take ended, waited for (a hang guard, not a timing check).
Writer::Result finished(Writer& w) {
    // The optional comes back empty when the wait runs out. The expectation is not fatal, so a
    // default result is handed on and the calling test goes on to its own checks instead of
    // reading an empty optional.
    const auto result = w.finish(std::chrono::seconds(20));
    EXPECT_TRUE(result) << "the take's file was not finished";
    return result.value_or(Writer::Result{});
}

// Builds the fixed clock time that the file name tests need. std::tm counts years from 1900 and
// months from 0, so 2026 and 3 are stored as 126 and 2.
std::tm at(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

// The surroundings of a recorder under test. Member order matters: the home folder must exist
// before HOME is pointed at it, and the store before the settings that use it. A recorder takes a
// reference to `settings`, so declare it after the rig. Two recorders made in turn on one rig
// share the store, which is how the tests check what was persisted.
struct RecorderRig : qv::test::GuiFirst {
    qv::test::TempFolder home;
    std::shared_ptr<SettingsStore> store = makeMemorySettingsStore();
    Settings settings{store};
    qv::test::ScopedEnv homeVar{"HOME", home.path().c_str()};
    // The model opens the run's capture backend: the dummy one keeps these tests off any sound server.
    qv::test::ScopedEnv backend{"QUORVALES_AUDIO_BACKEND", "dummy"};
};

} // namespace

// Each run of characters other than ASCII letters, digits, underscore and hyphen becomes one
// hyphen, and none is left at the ends: the space and # in "noise #2" give a single hyphen, as do
// the é and the space in "Café Set". A title with nothing left falls back to the fixed recording
// name.
TEST(RecorderModel, TakeFileNames) {
    const fs::path folder = "/takes";
    const std::tm when = at(2026, 3, 7, 9, 5, 4);
    struct Case {
        const char* title;
        RecordingFormat format;
        const char* name;
    };
    const Case cases[] = {
        {" Crowd noise #2 ", RecordingFormat::wavPCM, "Crowd-noise-2-20260307-090504.wav"},
        {"", RecordingFormat::m4aAAC, "Quorvales-Recording-20260307-090504.m4a"},
        {" \t\n ", RecordingFormat::aiffPCM, "Quorvales-Recording-20260307-090504.aiff"},
        {"?!#…", RecordingFormat::wavPCM, "Quorvales-Recording-20260307-090504.wav"},
        {"Café Set", RecordingFormat::m4aAAC, "Caf-Set-20260307-090504.m4a"},
        {"take_1-b", RecordingFormat::aiffPCM, "take_1-b-20260307-090504.aiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(recorder::uniqueCaptureURL(folder, c.title, c.format, when), folder / c.name);
    }
    // With no time passed the present one is used, which the test can't know, so only the length
    // of the name is compared.
    const auto now = recorder::uniqueCaptureURL(folder, "Crowd", RecordingFormat::wavPCM).filename().string();
    EXPECT_EQ(now.size(), std::string("Crowd-yyyymmdd-hhmmss.wav").size()) << now;
}

TEST(RecorderModel, DefaultsAndStoredSettings) {
    RecorderRig rig;
    {
        SystemAudioRecorder r(rig.settings);
        // The spy is attached after the constructor and still sees the first listing, because that
        // listing is delivered later, while settleUntil waits.
        QSignalSpy listed(&r, &SystemAudioRecorder::takesChanged);
        const fs::path expected = rig.home.path() / "Music" / "Quorvales Recordings";
        EXPECT_EQ(r.outputFolderURL(), expected);
        EXPECT_TRUE(settleUntil([&] { return listed.count() > 0; }, kCaptureGuard)) << "the folder was never listed";
        EXPECT_TRUE(fs::is_directory(expected));
        EXPECT_EQ(r.inputGainDB(), 0.0f);
        // Reading the default must not write it: 0 dB comes from the absence of the key.
        EXPECT_FALSE(rig.settings.contains(SystemAudioRecorder::inputGainKey));
        EXPECT_EQ(r.recordingFormat(), RecordingFormat::m4aAAC);
        EXPECT_EQ(r.phase().kind, SystemAudioRecorder::Phase::Kind::idle);
        EXPECT_FALSE(r.isBusy());
        // Fatal, because the next line indexes the first source.
        ASSERT_EQ(r.captureSources().size(), 1u);
        EXPECT_EQ(r.captureSources()[0].name, "System Audio");
        EXPECT_EQ(r.waveformLevels().size(), 240u);
    }
    struct Stored {
        const char* name;
        SettingsValue value;
        float dB;
    };
    // The gain is limited to -24 to 24 dB when it is read as well as when it is set. A value of
    // the wrong type counts as no gain, while an integer is accepted in place of a floating-point
    // number.
    const Stored stored[] = {{"30 reads as 24", 30.0, 24}, {"-40 reads as -24", -40.0, -24},
                             {"a string reads as 0", std::string("loud"), 0}, {"an integer", std::int64_t(6), 6}};
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.name);
        // Written straight to the store under the key's name, past the typed settings, so that
        // values the recorder would not save itself can be tried. The recorder is made afterwards,
        // so it starts from the stored value.
        rig.store->set(SystemAudioRecorder::inputGainKey.name, s.value);
        SystemAudioRecorder r(rig.settings);
        EXPECT_FLOAT_EQ(r.inputGainDB(), s.dB);
        // The box holds the linear factor, 10^(dB/20), not decibels: 24 dB is about 15.85 and -24
        // dB about 0.063.
        EXPECT_FLOAT_EQ(r.gainBox()->load(), qv::test::dbToLinear(s.dB));
    }
}

TEST(RecorderModel, GainFolderAndFormatPersist) {
    RecorderRig rig;
    const fs::path elsewhere = rig.home / "Elsewhere";
    {
        SystemAudioRecorder r(rig.settings);
        QSignalSpy listed(&r, &SystemAudioRecorder::takesChanged);
        QSignalSpy gainSpy(&r, &SystemAudioRecorder::inputGainChanged);
        // A change this small is not announced, yet the box must still take the exact new factor.
        // The signal and the gain in use are therefore checked apart.
        r.setInputGainDB(0.00005f, false);
        EXPECT_EQ(gainSpy.count(), 0);
        EXPECT_EQ(r.gainBox()->load(), std::pow(10.0f, 0.00005f / 20.0f));
        // 40 dB is limited to 24, and 10^(24/20) = 15.848933 is what reaches the box.
        r.setInputGainDB(40, false);
        EXPECT_EQ(gainSpy.count(), 1);
        EXPECT_FLOAT_EQ(r.gainBox()->load(), 15.848933f);
        // With false as the second argument the gain is in use but not stored, so after two such
        // calls the key is still absent. The call below passes true, and that value is the one the
        // second recorder reads.
        EXPECT_FALSE(rig.settings.contains(SystemAudioRecorder::inputGainKey));
        r.setInputGainDB(-6, true);
        r.setOutputFolder(elsewhere);
        r.setRecordingFormat(RecordingFormat::aiffPCM);
        EXPECT_TRUE(settleUntil([&] { return listed.count() > 0; }, kCaptureGuard));
        EXPECT_TRUE(fs::is_directory(elsewhere));
    }
    // The first recorder is gone by now, so whatever this one knows came through the settings.
    SystemAudioRecorder again(rig.settings);
    EXPECT_FLOAT_EQ(again.inputGainDB(), -6);
    EXPECT_EQ(again.outputFolderURL(), elsewhere);
    EXPECT_EQ(again.recordingFormat(), RecordingFormat::aiffPCM);
}

TEST(RecorderModel, TakesListOnlyAudioFilesNewestFirst) {
    RecorderRig rig;
    const fs::path folder = rig.home / "Takes";
    // A folder with an audio extension: the listing has to look at the kind of entry and not just
    // at its name.
    fs::create_directories(folder / "c.m4a");
    for (const char* name : {"a.WAV", "b.mp3", ".hidden.wav", "d.aif", "e.caf"}) std::ofstream(folder / name) << "x";
    SystemAudioRecorder r(rig.settings);
    QSignalSpy spy(&r, &SystemAudioRecorder::takesChanged);
    // Called before the listing begun by the constructor is delivered. That older listing must be
    // dropped, or its arrival would show the default folder's takes under the new folder, hence
    // the count of exactly one below.
    r.setOutputFolder(folder);
    ASSERT_TRUE(settleUntil([&] { return spy.count() > 0; }, kCaptureGuard));
    EXPECT_EQ(spy.count(), 1) << "the first folder's listing came after the one asked for later";
    std::vector<std::string> names;
    for (const auto& t : r.takes()) names.push_back(t.url.filename().string());
    // The files were written moments apart and may carry equal times, so their order proves
    // nothing here. Names are compared sorted, and the newest-first order is checked below with
    // times that are set by hand.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.WAV", "d.aif", "e.caf"}));
    EXPECT_EQ(r.takes()[0].bytes, 1);

    using Take = SystemAudioRecorder::RecordedTake;
    const auto t0 = SystemAudioRecorder::Clock::from_time_t(1'700'000'000);
    // Every entry has to move: the input order is 10:00, undated, 10:05 and the result is 10:05,
    // 10:00, undated. The earliest possible time stands for a take without a date, which puts it
    // last.
    std::vector<Take> takes{{"10:00", "a", t0, 1},
                            {"undated", "b", SystemAudioRecorder::Clock::time_point::min(), 1},
                            {"10:05", "c", t0 + std::chrono::minutes(5), 1}};
    recorder::sortNewestFirst(takes);
    EXPECT_EQ(takes[0].id, "10:05");
    EXPECT_EQ(takes[1].id, "10:00");
    EXPECT_EQ(takes[2].id, "undated");
}

TEST(CaptureWriter, EachFormatReadsBackAt48kStereoWithTheGainFromTheFirstFrame) {
    qv::test::TempFolder folder;
    auto gain = std::make_shared<RecorderGainLinearBox>();
    // 6 dB is a factor of about 1.99526, so a crest of 0.25 becomes 0.49882, the figure expected
    // from the meter and from the files.
    gain->store(qv::test::dbToLinear(6));
    const auto audio = tone(2.0, 0.25f);
    for (RecordingFormat format : kRecordingFormats) {
        SCOPED_TRACE(std::string(displayText(format)));
        const fs::path wanted = folder / ("Tone." + std::string(fileExtension(format)));
        std::string error;
        auto w = Writer::create(wanted, format, gain, &error);
        ASSERT_TRUE(w) << error;
        auto meter = std::make_shared<LevelMailbox>();
        // Set before the first push, so that the meter covers the take from its start.
        w->setMeter(meter);
        feed(*w, audio);
        const auto result = finished(*w);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(*result.file, wanted);
        // Taking the levels empties the mailbox, and the optional is empty when nothing was
        // metered since the last take.
        const auto levels = meter->take();
        ASSERT_TRUE(levels.has_value());
        EXPECT_NEAR(levels->peakL, 0.49882f, 1e-4f);
        EXPECT_FALSE(levels->clipped);
        if (format == RecordingFormat::m4aAAC) {
            const M4aFile m = readM4a(wanted);
            ASSERT_TRUE(m.opened);
            EXPECT_EQ(m.codec, "aac");
            EXPECT_EQ(m.rate, kRate);
            EXPECT_EQ(m.channels, 2);
            EXPECT_EQ(m.nominalBitRate, 256000);
            EXPECT_NEAR(double(m.declaredBitRate), 256000, 256000 * 0.2); // a pure tone needs a little less
            // The allowed 20 % spans 204,800 to 307,200 bits a second.
            EXPECT_NEAR(m.bitRate, 256000, 256000 * 0.2);
            EXPECT_NEAR(m.seconds, 2.0, 0.05);
            // The program's own reader plays it as a pad would.
            const auto file = audio::AudioFile::openForReading(wanted);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->processingFormat().sampleRate(), kRate);
            EXPECT_EQ(file->processingFormat().channelCount(), 2);
            // AAC codes blocks of 1024 frames, so the length is allowed to differ by two blocks,
            // about 43 ms. The PCM formats below must match to the frame.
            EXPECT_NEAR(double(file->length()), 2.0 * kRate, 2048);
            continue;
        }
        const PcmFile f = readPcm(wanted);
        EXPECT_EQ(f.info.samplerate, kRate);
        EXPECT_EQ(f.info.channels, 2);
        EXPECT_EQ(f.info.frames, 2 * kRate);
        EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
        // A WAV take is RF64 while written (no 4 GB limit) and a RIFF WAVE with the extensible header
        // once closed below 4 GB.
        EXPECT_EQ(f.info.format & SF_FORMAT_TYPEMASK, format == RecordingFormat::wavPCM ? SF_FORMAT_WAVEX : SF_FORMAT_AIFF);
        if (format == RecordingFormat::wavPCM) {
            std::ifstream raw(wanted, std::ios::binary);
            char magic[12] = {};
            // The first twelve bytes are the RIFF tag, a four-byte size and the WAVE tag, which is
            // why the second tag is read at offset 8.
            raw.read(magic, sizeof magic);
            EXPECT_EQ(std::string(magic, 4), "RIFF");
            EXPECT_EQ(std::string(magic + 8, 4), "WAVE");
        }
        // 96 samples are 48 stereo frames, one whole period, so the crest is certain to be among
        // them.
        ASSERT_GE(f.samples.size(), 96u);
        float firstPeak = 0; // the first period's crest, frame 12
        for (std::size_t i = 0; i < 96; ++i) firstPeak = std::max(firstPeak, std::fabs(f.samples[i]));
        // A gain that faded in from 1 would leave this first crest too low, so the check shows
        // that the full factor applies from the start.
        EXPECT_NEAR(firstPeak, 0.49882f, 1e-5f);
        // Sample 24 is the left channel of frame 12, the crest itself. One step of 24-bit audio is
        // 2^-23, about 1.2e-7, so the tolerance is roughly two steps.
        EXPECT_NEAR(f.samples[24], 0.25f * qv::test::dbToLinear(6), 2.5e-7f); // within 24-bit rounding
    }
}

TEST(CaptureWriter, PlusTwentyFourDecibelsClipsInTheMetersAndTheFile) {
    qv::test::TempFolder folder;
    auto gain = std::make_shared<RecorderGainLinearBox>();
    // 24 dB is a factor of about 15.85, which takes the 0.25 crest to about 3.96, far above full
    // scale.
    gain->store(qv::test::dbToLinear(24));
    auto w = Writer::create(folder / "Loud.wav", RecordingFormat::wavPCM, gain);
    ASSERT_TRUE(w);
    auto meter = std::make_shared<LevelMailbox>();
    w->setMeter(meter);
    feed(*w, tone(0.5, 0.25f));
    ASSERT_TRUE(finished(*w).ok());
    const auto levels = meter->take();
    ASSERT_TRUE(levels.has_value());
    EXPECT_TRUE(levels->clipped);
    EXPECT_FLOAT_EQ(levels->levelL, 1.0f);
    const PcmFile f = readPcm(folder / "Loud.wav");
    float peak = 0;
    for (float s : f.samples) peak = std::max(peak, std::fabs(s));
    // The largest positive 24-bit value is 1 - 2^-23, a little under 1, so the peak is compared
    // with a tolerance.
    EXPECT_NEAR(peak, 1.0f, 1e-6f);
}

TEST(CaptureWriter, TakesOfOneNameInOneSecondNeverReplaceAFile) {
    qv::test::TempFolder folder;
    const fs::path wanted = recorder::uniqueCaptureURL(folder.path(), "Crowd noise #2",
                                                                  RecordingFormat::wavPCM, at(2026, 1, 2, 3, 4, 5));
    std::vector<fs::path> made;
    for (int take = 0; take < 3; ++take) {
        // The same wanted path on every pass: picking a free name is up to create. The null gain
        // box leaves the samples at their own level.
        auto w = Writer::create(wanted, RecordingFormat::wavPCM, nullptr);
        ASSERT_TRUE(w);
        // Each take has its own length, 4800, 9600 and 14,400 frames, so a take that replaced an
        // earlier one would show in the frame counts below.
        feed(*w, tone(0.1 * (take + 1), 0.25f));
        const auto result = finished(*w);
        ASSERT_TRUE(result.ok()) << result.error;
        made.push_back(*result.file);
    }
    EXPECT_EQ(made[0].filename(), "Crowd-noise-2-20260102-030405.wav");
    EXPECT_EQ(made[1].filename(), "Crowd-noise-2-20260102-030405-2.wav");
    EXPECT_EQ(made[2].filename(), "Crowd-noise-2-20260102-030405-3.wav");
    for (int take = 0; take < 3; ++take) EXPECT_EQ(readPcm(made[std::size_t(take)]).info.frames, 4800 * (take + 1));

    // Something that is not ours at the name stays as it is, whatever it is.
    const fs::path m4a = folder / "Set.m4a";
    std::ofstream(m4a) << "not ours";
    auto w = Writer::create(m4a, RecordingFormat::m4aAAC, nullptr);
    ASSERT_TRUE(w);
    // The other name is settled when the file is made and not at the finish, so it can be asked
    // for before any audio arrives.
    EXPECT_EQ(w->outputURL(), folder / "Set-2.m4a");
    feed(*w, tone(0.2, 0.25f));
    EXPECT_TRUE(finished(*w).ok());
    std::string kept;
    std::getline(std::ifstream(m4a), kept);
    EXPECT_EQ(kept, "not ours");
}

TEST(CaptureWriter, AFolderThatTakesNoFileGivesAClearErrorAndTouchesNothing) {
    qv::test::TempFolder base;
    const fs::path folderPath = base / "Locked";
    fs::create_directories(folderPath);
    std::ofstream(folderPath / "Earlier.wav") << "earlier take";
    qv::test::ReadOnlyFolder locked(folderPath);
    // Unless the folder really refuses new files, the failures expected below would prove nothing.
    ASSERT_EQ(locked.error(), "");
    for (RecordingFormat format : kRecordingFormats) {
        std::string error;
        // For WAV the wanted name is already taken as well, so the writer must neither open that
        // file nor report success under a second name.
        auto w = Writer::create(folderPath / ("Earlier." + std::string(fileExtension(format))), format, nullptr, &error);
        EXPECT_FALSE(w);
        // rfind with position 0 can only match at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(error.rfind("The take file could not be created: ", 0), 0u) << error;
        EXPECT_NE(error.find(" (cannot write in " + folderPath.string() + ")"), std::string::npos) << error;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folderPath)) names.push_back(e.path().filename().string());
    // A failed create must leave nothing behind, not even an empty or temporary file.
    EXPECT_EQ(names, std::vector<std::string>{"Earlier.wav"});
    std::string kept;
    std::getline(std::ifstream(folderPath / "Earlier.wav"), kept);
    EXPECT_EQ(kept, "earlier take");
}

TEST(CaptureWriter, EmptyAndCancelledTakesLeaveNoFile) {
    qv::test::TempFolder folder;
    for (RecordingFormat format : kRecordingFormats) {
        SCOPED_TRACE(std::string(displayText(format)));
        const fs::path path = folder / ("Empty." + std::string(fileExtension(format)));
        auto w = Writer::create(path, format, nullptr);
        ASSERT_TRUE(w);
        // The file is there before any audio, so the finish of an empty take has to remove it.
        EXPECT_TRUE(fs::exists(path));
        auto result = finished(*w);
        EXPECT_FALSE(result.file);
        EXPECT_EQ(result.error, Writer::kNoAudioMessage);
        EXPECT_FALSE(fs::exists(path));
        // Finishing again gives the same outcome instead of waiting or failing in another way.
        result = finished(*w);
        EXPECT_EQ(result.error, Writer::kNoAudioMessage);

        // The name is free again because the empty take's file was removed. If it had stayed, this
        // take would get a numbered name and the last check would look at the wrong file.
        auto cancelled = Writer::create(path, format, nullptr);
        ASSERT_TRUE(cancelled);
        feed(*cancelled, tone(0.1, 0.25f));
        cancelled->cancel();
        cancelled->cancel();
        // A cancelled take reports the same text as an empty one, although audio was pushed. The
        // second cancel above must change nothing.
        EXPECT_EQ(finished(*cancelled).error, Writer::kNoAudioMessage);
        cancelled.reset();
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(CaptureWriter, ALateFailureKeepsWhatWasRecordedAndIsReportedOnce) {
    qv::test::TempFolder folder;
    for (RecordingFormat format : kRecordingFormats) {
        SCOPED_TRACE(std::string(displayText(format)));
        auto w = Writer::create(folder / ("Late." + std::string(fileExtension(format))), format, nullptr);
        ASSERT_TRUE(w);
        std::vector<std::string> reports;
        // The handler may be called on the writer's thread, so the list is guarded.
        std::mutex m;
        w->setFailureHandler([&](const std::string& why) {
            std::lock_guard lock(m);
            reports.push_back(why);
        });
        feed(*w, tone(1.0, 0.25f));
        // The first report ends the take and is the one kept. The second reaches neither the
        // handler nor the result.
        w->report("The application's stream ended.");
        w->report("A second report.");
        EXPECT_FALSE(w->push(tone(0.1, 0.25f).data(), 4800)); // nothing is taken after a failure
        const auto result = finished(*w);
        // File and error are both set here, so a caller can't take an error to mean that nothing
        // was saved.
        ASSERT_TRUE(result.file);
        EXPECT_EQ(result.error, "The application's stream ended.");
        EXPECT_EQ(reports, std::vector<std::string>{"The application's stream ended."});
        if (format == RecordingFormat::m4aAAC) { EXPECT_NEAR(readM4a(*result.file).seconds, 1.0, 0.05); }
        else EXPECT_EQ(readPcm(*result.file).info.frames, kRate);
    }
}

TEST(CaptureWriter, AFullDiskEndsTheTakeWithTheAudioWrittenSoFar) {
    qv::test::TempFolder folder;
    auto w = Writer::create(folder / "Full.wav", RecordingFormat::wavPCM, nullptr);
    ASSERT_TRUE(w);
    std::string reported;
    std::atomic<bool> failed{false};
    w->setFailureHandler([&](const std::string& why) {
        reported = why;
        failed = true;
    });
    // Declared outside the block so that it outlives the full disk, which covers the feeding and
    // the finish but not the reading back.
    Writer::Result result;
    {
        qv::test::FullDisk full;
        feed(*w, tone(2.0, 0.25f));
        result = finished(*w);
    }
    EXPECT_TRUE(failed);
    ASSERT_TRUE(result.file);
    EXPECT_NE(result.error.find("The audio writer stopped unexpectedly"), std::string::npos) << result.error;
    // The handler and the result must give the same text, whichever of them a caller shows.
    EXPECT_EQ(result.error, reported);
    const PcmFile f = readPcm(*result.file);
    // Between 24,000 and 96,000 frames: the disk took a good part of the tone before it failed,
    // but not all of it.
    EXPECT_GT(f.info.frames, kRate / 2);
    EXPECT_LT(f.info.frames, 2 * kRate);
}

// A disk that stops answering mid-take (a USB stick, a network folder): the capture goes on handing
// frames over without waiting, every frame the full ring refuses is counted, and nobody waits on the
// disk: the finish returns at once, a bounded wait gives up, and a writer let go ends its take by itself.
TEST(CaptureWriter, ADiskThatStopsAnsweringLosesCountedFramesAndHoldsNoOneUp) {
    qv::test::TempFolder folder;
    qv::test::HeldDisk disk;
    constexpr std::size_t kRing = 16383; // a power of two less one: exactly what the ring holds
    const auto audio = tone(1.0, 0.25f);
    std::string error;
    // The file is opened before the disk is held, so it is the writing that gets stuck and not the
    // making of the file.
    auto w = Writer::create(disk.opener()(folder / "Held.wav", RecordingFormat::wavPCM, &error), nullptr, kRing);
    ASSERT_TRUE(w) << error;
    disk.hold();
    EXPECT_TRUE(w->push(audio.data(), 480));
    // Once the writer has taken the first block out, the ring is empty again. Without this wait
    // the number of frames that still fit would depend on timing, and the exact count below would
    // not hold.
    ASSERT_TRUE(disk.waitUntilSomethingWaits());
    EXPECT_EQ(disk.framesHeld(), 480); // the block the writer took before the disk held it
    std::size_t refused = 0;
    // One second in blocks of 480 without pausing or retrying, as a capture callback has to do.
    for (std::size_t at = 480; at < std::size_t(kRate); at += 480)
        refused += w->push(audio.data() + 2 * at, 480) ? 0 : 1;
    EXPECT_GT(refused, 0u);
    const std::int64_t held = 480;
    // 48,000 - 16,383 - 480 = 31,137 frames. The ring takes 34 whole blocks (16,320 frames) and 63
    // frames of the next, so a refused push may still have queued the start of its block. The loss
    // is counted in frames, not blocks.
    EXPECT_EQ(w->lostFrames(), kRate - std::int64_t(kRing) - held);

    bool called = false;
    w->finish([&](const Writer::Result&) { called = true; }); // returns at once
    // An empty optional means that the wait ran out. The take is still being finished and can be
    // waited for again, as is done after the release.
    EXPECT_FALSE(w->finish(std::chrono::milliseconds(50))) << "the outcome came from a disk that is held";
    // The disk has been held for at least the 50 ms just spent waiting.
    EXPECT_GE(w->diskWait(), std::chrono::milliseconds(50)) << "the wait on the disk is not told";
    disk.release();
    const auto result = finished(*w);
    EXPECT_TRUE(called);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.lostFrames, w->lostFrames());
    // 48,000 - 31,137 = 16,863 frames: the block that was held and the full ring, with nothing
    // lost beyond what was counted.
    EXPECT_EQ(readPcm(*result.file).info.frames, kRate - result.lostFrames);
    EXPECT_EQ(w->diskWait().count(), 0) << "a writer whose take ended still waits on the disk";

    // Let go while its disk holds it, a writer leaves at once and completes its take when the disk answers.
    auto let = Writer::create(disk.opener()(folder / "Let go.wav", RecordingFormat::wavPCM, &error), nullptr);
    ASSERT_TRUE(let) << error;
    disk.hold();
    EXPECT_TRUE(let->push(audio.data(), 4800));
    ASSERT_TRUE(disk.waitUntilSomethingWaits());
    // Copied now, because the writer that knows the path is gone after the next line.
    const fs::path path = let->outputURL().value();
    let.reset();
    EXPECT_GT(disk.framesHeld(), 0) << "the writer's end waited for the disk";
    disk.release();
    // No writer is left to ask, so the file itself is polled, for 4000 times 5 ms or about 20 s at
    // most.
    for (int i = 0; i < 4000 && readPcm(path).info.frames != 4800; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(readPcm(path).info.frames, 4800);
}

// The file made on the writer's thread, as the recorder has it: the caller never waits on a disk that
// does not answer, the audio that comes meanwhile waits in the ring and is in the take, a take cancelled
// meanwhile leaves no file, and one whose file cannot be made fails with the maker's text. A handler set
// after its event hears of it at once.
TEST(CaptureWriter, TheFileIsMadeOnTheWritersThreadAndTheAudioMeanwhileIsKept) {
    qv::test::TempFolder folder;
    qv::test::HeldDisk disk;
    // Makes an opener that holds copies of the disk's opener and of the path, since it is run
    // later on the writer's thread.
    const auto on = [open = disk.opener()](const fs::path& wanted) -> Writer::Opener {
        return [open, wanted](std::string* error) { return open(wanted, RecordingFormat::wavPCM, error); };
    };
    const auto audio = tone(1.0, 0.25f);
    // Held before the writer exists, so this time the making of the file is what waits.
    disk.hold();
    auto w = Writer::create(on(folder / "Late.wav"), nullptr);
    ASSERT_TRUE(disk.waitUntilSomethingWaits());
    // There is no path until the file is made, because only then is its final name known.
    EXPECT_FALSE(w->outputURL());
    EXPECT_TRUE(w->push(audio.data(), std::size_t(kRate) / 2)) << "the ring did not take the audio meanwhile";
    std::mutex m;
    std::optional<fs::path> opened;
    w->setOpenedHandler([&](const fs::path& path) {
        std::lock_guard lock(m);
        opened = path;
    });
    disk.release();
    // The offset counts samples: 48,000 of them are the 24,000 frames already pushed, so this is
    // the second half of the tone.
    feed(*w, std::vector<float>(audio.begin() + kRate, audio.end()));
    const auto result = finished(*w);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(*result.file, folder / "Late.wav");
    EXPECT_EQ(w->outputURL(), result.file);
    EXPECT_EQ(opened, result.file);
    EXPECT_EQ(result.lostFrames, 0);
    const PcmFile f = readPcm(*result.file);
    ASSERT_EQ(f.info.frames, kRate);
    float apart = 0;
    // The gain box is null, so the file must equal the input sample by sample. A gap, a repeat or
    // a swap around the late opening would show here.
    for (std::size_t i = 0; i < audio.size(); ++i)
        apart = std::max(apart, std::fabs(f.samples[i] - audio[i]));
    EXPECT_LT(apart, 2.5e-7f) << "the take is not the audio pushed, in order"; // within 24-bit rounding
    bool told = false;
    w->setOpenedHandler([&](const fs::path&) { told = true; });
    EXPECT_TRUE(told);

    disk.hold();
    auto cancelled = Writer::create(on(folder / "Cancelled.wav"), nullptr);
    ASSERT_TRUE(disk.waitUntilSomethingWaits());
    EXPECT_TRUE(cancelled->push(audio.data(), 4800));
    // Cancelled with its file still unmade and audio in the ring. When the disk answers, the
    // writer must not leave behind the file it was asking for.
    cancelled->cancel();
    disk.release();
    EXPECT_EQ(finished(*cancelled).error, Writer::kNoAudioMessage);
    EXPECT_FALSE(fs::exists(folder / "Cancelled.wav"));

    const std::string refusal = "The take file could not be created: cannot write in /nowhere";
    // An opener reports failure by returning null and putting the reason in `error`. That text
    // becomes the take's error unchanged.
    auto refused = Writer::create(
        [&](std::string* error) -> std::unique_ptr<TakeFile> {
            *error = refusal;
            return nullptr;
        },
        nullptr);
    const auto failed = finished(*refused);
    EXPECT_FALSE(failed.file);
    EXPECT_EQ(failed.error, refusal);
    std::string heard;
    refused->setFailureHandler([&](const std::string& why) { heard = why; });
    EXPECT_EQ(heard, refusal);
}

TEST(CaptureWriter, AnUnfinishedTakeIsReadableWhileItIsWritten) {
    // PCM headers are current after every block and M4A audio is indexed every second, so a process
    // killed now would leave a file holding (nearly) all of it.
    qv::test::TempFolder folder;
    for (RecordingFormat format : kRecordingFormats) {
        SCOPED_TRACE(std::string(displayText(format)));
        auto w = Writer::create(folder / ("Live." + std::string(fileExtension(format))), format, nullptr);
        ASSERT_TRUE(w);
        feed(*w, tone(2.5, 0.25f));
        const double wanted = format == RecordingFormat::m4aAAC ? 1.9 : 2.5; // M4A: up to its last whole second
        double seen = 0;
        // Reads the file through a second handle while the writer still has it open. The rounds
        // are limited so that a file that never grows fails the check instead of hanging the test.
        for (int i = 0; i < 2000 && seen < wanted; ++i) {
            seen = format == RecordingFormat::m4aAAC ? readM4a(*w->outputURL()).seconds
                                                     : double(readPcm(*w->outputURL()).info.frames) / kRate;
            if (seen < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GE(seen, wanted);
        const fs::path path = *w->outputURL();
        w.reset(); // a writer let go finishes its take by itself
        // For M4A the last half second shows up only once the take is completed, so this tells a
        // finished file from one that was merely readable.
        const auto complete = [&] {
            return format == RecordingFormat::m4aAAC ? std::fabs(readM4a(path).seconds - 2.5) < 0.05
                                                     : readPcm(path).info.frames == sf_count_t(2.5 * kRate);
        };
        for (int i = 0; i < 4000 && !complete(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(complete());
    }
}

TEST(CaptureWriter, TheCaptureSideNeverAllocatesOrLocks) {
    qv::test::TempFolder folder;
    auto w = Writer::create(folder / "Rt.wav", RecordingFormat::wavPCM, nullptr, nullptr, 48000);
    ASSERT_TRUE(w);
    auto levels = std::make_shared<LevelMailbox>();
    RecorderMeterOutput monitor(std::make_shared<RecorderGainLinearBox>(), levels);
    const auto audio = tone(0.5, 0.25f);
    {
        // Counting starts after the writer, the monitor and the tone are made, because their
        // set-up is free to allocate.
        qv::test::CountAllocations counter;
        // 200 blocks are 96,000 frames, twice what the ring was asked to hold. This puts the path
        // that drops frames under the allocation count too.
        for (int i = 0; i < 200; ++i) w->push(audio.data(), 480); // more than the ring holds: some are dropped
        for (int i = 0; i < 50; ++i) monitor.accept(audio.data(), 480);
        EXPECT_GT(w->lostFrames(), 0); // and counted
        EXPECT_EQ(counter.count(), 0u) << counter.describe();
        EXPECT_EQ(counter.locks(), 0u) << counter.describe();
    }
    EXPECT_TRUE(levels->take().has_value());
    // The monitor is given a plain pointer and does not own the writer, so it is detached again
    // below before the take is finished.
    monitor.setRecordingWriter(w.get());
    monitor.accept(audio.data(), 480);
    EXPECT_FALSE(levels->take().has_value()); // the writer meters during a take
    monitor.setRecordingWriter(nullptr);
    EXPECT_TRUE(finished(*w).ok());
}

TEST(CaptureWriter, TheRingCopiesRunsAcrossItsEndAndRefusesWhatDoesNotFit) {
    audio::SpscQueue<StereoFrame> ring(7); // eight slots, seven usable
    std::vector<StereoFrame> in(10), out(10);
    // The right channel is the negative of the left, so swapped or mixed channels would show as
    // well as a wrong order.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = {float(i), -float(i)};
    EXPECT_EQ(ring.pushSome(in.data(), 5), 5u);
    EXPECT_EQ(ring.popSome(out.data(), 3), 3u);
    // Asks for ten although only five frames remain in `in`. The ring has room for exactly five,
    // so nothing past the end is read. They go into slots 5, 6, 7, 0 and 1.
    EXPECT_EQ(ring.pushSome(in.data() + 5, 10), 5u); // two were still queued: five more fit, wrapping
    // Seven frames are queued now, and the eighth slot stays unused, so not even one more is
    // taken.
    EXPECT_EQ(ring.pushSome(in.data(), 1), 0u);
    // Ten are asked for and seven come, which exactly fills what is left of `out` after the first
    // three.
    EXPECT_EQ(ring.popSome(out.data() + 3, 10), 7u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(out[i].left, float(i));
        EXPECT_EQ(out[i].right, -float(i));
    }
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.popSome(out.data(), 4), 0u);
}
