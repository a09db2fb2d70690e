// Fuzz target of the media reader: any bytes, as a file, through every way the program reads media
// (the probes, opening, a read to the end, positioned reads before and after it). A crash, a sanitizer
// report, a hang or an allocation past the fuzzer's memory limit is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"

namespace {

const std::filesystem::path& scratchFile() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qv-fuzz-media-" + std::to_string(::getpid()));
    return path;
}

/// Frames any one input may read: a file can hold hours of audio in a few kilobytes of silence.
constexpr std::int64_t kMaxFrames = std::int64_t(1) << 21;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::audio;
    const auto& path = scratchFile();
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    probeMediaDuration(path);
    AudioError error;
    const auto file = AudioFile::openForReading(path, &error);
    if (!file) return 0;
    const int channels = file->processingFormat().channelCount();
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(4096));
    std::vector<float*> dest;
    for (auto& p : planes)
        dest.push_back(p.data());

    auto positioned = [&] {
        const std::int64_t length = file->length();
        for (std::int64_t at : {length / 2, std::int64_t(0), length - 1, length / 3, length + 10})
            if (at >= 0 && at < kMaxFrames) file->readFrames(at, dest.data(), 1000, &error);
    };
    positioned();
    for (std::int64_t at = 0; at < kMaxFrames;) {
        const std::int64_t got = file->readFrames(at, dest.data(), 4096, &error);
        if (got <= 0) break;
        at += got;
    }
    positioned();
    return 0;
}
