// Pads whose files are missing, not audio, empty or absurd: a clear note, the reason the fire reports,
// no voice leaked, no crash, and what already plays goes on playing.
#include "EngineRig.h"

#include <fstream>

namespace qv::test {
namespace {

// A PCM WAV whose header says `channels` and `rate` (whatever they are), with `frames` frames of 16-bit
// silence-free data.
void writeRawWav(const std::string& path, int channels, std::uint32_t rate, std::uint32_t frames) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t block = std::uint32_t(std::max(channels, 1)) * 2;
    const std::uint32_t dataBytes = frames * block;
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(rate);
    u32(rate * block);
    u16(std::uint16_t(block));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < dataBytes / 2; ++i)
        u16(4000);
}

TEST(EngineBadInput, BadFilesGiveAClearNoteLeakNoVoiceAndLeaveTheShowPlaying) {
    EngineRig rig;
    unity(*rig.engine);
    TempFolder dir;
    const auto goodPath = fixture(dir, "good.wav");
    writeWav(goodPath, constant(0.5f, 4 * 48000), 48000);
    const auto good = pad(goodPath, "Good");
    rig.engine->play(good, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(good.id); }));

    struct Case {
        std::string name;
        std::function<void(const std::string&)> write;
        std::optional<std::string> note;
        std::string why;
    };
    const std::string cannotOpen = "Could not open audio file for playback";
    const std::string notAudio = "not a readable audio file";
    const std::vector<Case> cases{
        {"missing.wav", [](const std::string&) {}, std::nullopt, "file not found"},
        {"text.wav", [](const std::string& p) { std::ofstream(p) << "this is not audio at all\n"; }, cannotOpen,
         notAudio},
        {"zero-bytes.wav", [](const std::string& p) { std::ofstream(p, std::ios::binary); }, "Audio file is empty",
         "the file is empty"},
        {"no-frames.wav", [](const std::string& p) { writeRawWav(p, 2, 48000, 0); }, "Audio file is empty",
         "the file is empty"},
        {"zero-channels.wav", [](const std::string& p) { writeRawWav(p, 0, 48000, 4800); }, cannotOpen, notAudio},
        {"65-channels.wav", [](const std::string& p) { writeRawWav(p, 65, 48000, 480); }, cannotOpen,
         "its channel count is not supported"},
        {"rate-1hz.wav", [](const std::string& p) { writeRawWav(p, 2, 1, 4800); }, cannotOpen,
         "its sample rate is not supported"},
        {"rate-10mhz.wav", [](const std::string& p) { writeRawWav(p, 2, 10'000'000, 4800); }, cannotOpen,
         "its sample rate is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixture(dir, c.name);
        c.write(path);
        const auto bad = pad(path, c.name);
        testing::internal::CaptureStdout();
        std::vector<std::string> failures;
        rig.engine->play(bad, true, std::nullopt, std::nullopt, {},
                         [&](const std::string& why) { failures.push_back(why); });
        // A bad file ends in a note (within the call, or after its decode failed on the cache queue) or in
        // nothing at all; the fire's failure is reported either way.
        const bool settled = rig.waitFor([&] { return !failures.empty(); });
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(settled);
        EXPECT_EQ(failures, std::vector<std::string>{c.why});
        EXPECT_EQ(rig.engine->lastFireNote(), c.note);
        if (c.note) {
            EXPECT_NE(printed.find("Quorvales: stream "), std::string::npos) << printed;
        }
        EXPECT_FALSE(rig.engine->isButtonPlaying(bad.id));
        EXPECT_EQ(rig.busyCount(), 1);
        EXPECT_EQ(rig.engine->voices().size(), 1u);
        rig.advance(0.05);
        EXPECT_NEAR(rig.channel(0).back(), 0.5f, 1e-6); // the show goes on
        if (c.note) {
            // A note stays until the next streamed start, which clears it.
            const auto longPath = fixture(dir, "long.wav");
            if (!std::filesystem::exists(longPath)) writeWav(longPath, {std::vector<float>(46 * 8000, 0.1f)}, 8000);
            const auto clean = pad(longPath, "Long");
            rig.engine->play(clean, true);
            ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(clean.id); }));
            EXPECT_FALSE(rig.engine->lastFireNote().has_value());
            rig.engine->hardStop(*rig.engine->bSlots()[1], false);
        }
    }
    EXPECT_TRUE(rig.engine->isButtonPlaying(good.id));
}

} // namespace
} // namespace qv::test
