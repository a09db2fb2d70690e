// Decode-and-cache speed (seconds of audio made ready per second, through the prefetch queue and the
// main-thread hand-off) for WAV and M4A, and the resident memory a full cache adds against the bytes of
// decoded audio it holds, both measured in this run. Files are read from the page cache: this measures
// decoding and conversion, not the disk.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include <sndfile.h>

#include "engine/decode/DecodedAudioCache.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qv::DecodedAudioCache;

const qv::audio::AudioFormat kEngine = *qv::audio::AudioFormat::make(48000, 2);

/// A stereo 16-bit WAV of a tone with noise, like a typical show file.
void writeFixture(const fs::path& path, int rate, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> block(frames * 2);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float n = (float(noise >> 8) / float(1u << 24) - 0.5f) * 0.05f;
        const auto s = static_cast<float>(0.5 * std::sin(2 * M_PI * 220 * double(i) / rate));
        block[2 * i] = s + n;
        block[2 * i + 1] = -s + n;
    }
    sf_writef_float(f, block.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
}

/// `count` distinct paths to one file: the cache keys by path, the page cache holds the file once.
std::vector<std::string> linksTo(const fs::path& file, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        fs::path link =
            file.parent_path() / (file.stem().string() + "-" + std::to_string(i) + file.extension().string());
        fs::remove(link);
        fs::create_symlink(file, link);
        paths.push_back(link.string());
    }
    return paths;
}

void waitIdle(DecodedAudioCache& cache) {
    while (cache.pendingWork() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

/// Best of three: seconds of audio decoded and cached per second of wall time.
double decodeSpeed(const std::vector<std::string>& paths, double secondsEach) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        DecodedAudioCache cache;
        cache.setTargetFormat(kEngine);
        const auto t0 = Clock::now();
        cache.prefetch(paths);
        waitIdle(cache);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (cache.size() != paths.size()) {
            std::fprintf(stderr, "decode bench: %zu of %zu files cached\n", cache.size(), paths.size());
            std::exit(1);
        }
        best = std::max(best, double(paths.size()) * secondsEach / wall);
    }
    return best;
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qv::test::TempFolder folder;
    const fs::path& dir = folder.path();
    // A full cache first, before other work has left freed memory in the allocator for it to reuse: 120
    // entries of 45 s, converted from 44.1 kHz. A short decode loads the libraries and the queue's thread,
    // so only the entries remain to be counted.
    writeFixture(dir / "long.wav", 44100, DecodedAudioCache::kMaxCachedSeconds);
    writeFixture(dir / "warm.wav", 44100, 1);
    DecodedAudioCache cache;
    cache.setTargetFormat(kEngine);
    cache.prefetch({(dir / "warm.wav").string()});
    waitIdle(cache);
    cache.clear();
    const auto paths = linksTo(dir / "long.wav", int(DecodedAudioCache::kMaxEntries));
    const std::size_t before = residentBytes();
    cache.prefetch(paths);
    waitIdle(cache);
    const std::size_t after = residentBytes();
    std::size_t audioBytes = 0;
    for (const auto& p : paths) {
        const auto entry = cache.bufferIfCached(p);
        if (!entry) {
            std::fprintf(stderr, "decode bench: %s was not cached\n", p.c_str());
            return 1;
        }
        audioBytes +=
            std::size_t(entry->buffer->frameLength()) * std::size_t(entry->buffer->channelCount()) * sizeof(float);
    }
    std::printf("full cache: %zu entries, %.1f MB of decoded audio, resident size grew by %.1f MB\n", cache.size(),
                double(audioBytes) / 1e6, double(after - before) / 1e6);
    const double residentPerByte = double(after - before) / double(audioBytes);
    cache.clear();

    constexpr double kSpeedSeconds = 30;
    constexpr int kSpeedFiles = 12;

    writeFixture(dir / "cd.wav", 44100, kSpeedSeconds);
    writeFixture(dir / "studio.wav", 48000, kSpeedSeconds);
    const std::string encode =
        "ffmpeg -v error -y -i " + (dir / "cd.wav").string() + " -c:a aac -b:a 256k " + (dir / "cd.m4a").string();
    if (std::system(encode.c_str()) != 0) {
        std::fprintf(stderr, "decode bench: ffmpeg could not make the M4A fixture\n");
        return 1;
    }
    const double wav44 = decodeSpeed(linksTo(dir / "cd.wav", kSpeedFiles), kSpeedSeconds);
    const double wav48 = decodeSpeed(linksTo(dir / "studio.wav", kSpeedFiles), kSpeedSeconds);
    const double m4a = decodeSpeed(linksTo(dir / "cd.m4a", kSpeedFiles), kSpeedSeconds);

    std::printf("figure decode_cache_wav_44k_speed %.0f x_realtime target >=100\n", wav44);
    std::printf("figure decode_cache_wav_48k_speed %.0f x_realtime target >=100\n", wav48);
    std::printf("figure decode_cache_m4a_speed %.0f x_realtime target >=20\n", m4a);
    std::printf("figure decode_cache_full_resident %.3f x_decoded_bytes target <=1.1\n", residentPerByte);
    return 0;
}
