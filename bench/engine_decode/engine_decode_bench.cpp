// Decode-and-cache speed (seconds of audio made ready per second, through the prefetch queue and the
// main-thread hand-off) for WAV and M4A, and the resident memory a full cache adds against the bytes of
// decoded audio it holds, both measured in this run. Files are read from the page cache: this measures
// decoding and conversion, not the disk. And per format, the processor time of reading a whole file as the
// engine's stream reader does (AudioFile::readFrames in chunks) against FFmpeg's command decoding the same
// file in the same run: each side's cost of three minutes of audio beyond its cost of two seconds (so that
// neither side's start, the command's loading of its libraries above all, is counted), the two sides by
// turns over several rounds on one processor, the figure the median of the rounds' ratios. The program
// counts its thread's processor time, the command its process's (user and system, as the kernel counts a
// finished child).
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sndfile.h>

#include "engine/decode/DecodedAudioCache.h"
#include "platform/audio/AudioFile.h"
#include "support/BenchTiming.h"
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

/// Processor seconds of this thread to open `path` and read it whole in the stream reader's chunks.
double readSeconds(const fs::path& path) {
    const double t0 = qv::bench::threadCpuSeconds();
    auto file = qv::audio::AudioFile::openForReading(path);
    if (!file) {
        std::fprintf(stderr, "decode bench: %s does not open\n", path.c_str());
        std::exit(1);
    }
    const int channels = file->processingFormat().channelCount();
    std::vector<std::vector<float>> chunk(std::size_t(channels), std::vector<float>(4096));
    std::vector<float*> planes;
    for (auto& c : chunk)
        planes.push_back(c.data());
    for (std::int64_t at = 0, got = 0; (got = file->readFrames(at, planes.data(), 4096)) > 0;)
        at += got;
    return qv::bench::threadCpuSeconds() - t0;
}

extern "C" char** environ;

/// Processor seconds (user and system) of FFmpeg's command decoding `path` (with `decoder`) on one thread.
double ffmpegSeconds(const fs::path& path, const std::string& decoder) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1"};
    if (!decoder.empty()) args.insert(args.end(), {"-c:a", decoder});
    args.insert(args.end(), {"-i", path.string(), "-f", "f32le", "-y", "/dev/null"});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "decode bench: ffmpeg could not decode %s\n", path.c_str());
        std::exit(1);
    }
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The processor seconds each side spends on the long file beyond the short one, the median of `rounds`
/// rounds that run the program and the command on both files by turns, and the median of the rounds'
/// ratios (each round's two sides ran moments apart, under the same load).
struct Comparison {
    double ours, theirs, ratio;
};
Comparison compareDecode(const fs::path& longFile, const fs::path& shortFile, const std::string& decoder,
                         int rounds) {
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(readSeconds(longFile) - readSeconds(shortFile));
        theirs.push_back(ffmpegSeconds(longFile, decoder) - ffmpegSeconds(shortFile, decoder));
        ratios.push_back(ours.back() / theirs.back());
    }
    return {qv::bench::median(ours), qv::bench::median(theirs), qv::bench::median(ratios)};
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

    // Per format: three minutes of the fixture and its first two seconds, encoded as a show's files usually are.
    constexpr double kCompareSeconds = 180, kStartSeconds = 2;
    constexpr int kRounds = 9;
    qv::bench::stayOnThisProcessor();
    writeFixture(dir / "long-source.wav", 44100, kCompareSeconds);
    writeFixture(dir / "short-source.wav", 44100, kStartSeconds);
    struct Format {
        const char* name;
        const char* encode;  // ffmpeg output options
        const char* decoder; // FFmpeg's decoder for the comparison ("" for its default)
    };
    const Format formats[] = {
        {"wav", "-c:a pcm_s16le", ""},
        {"flac", "-c:a flac", ""},
        {"mp3", "-c:a libmp3lame -q:a 2", ""},
        {"m4a", "-c:a aac -b:a 192k", ""},
        {"aac", "-c:a aac -b:a 192k", ""},
        {"ogg", "-c:a libvorbis -q:a 5", ""},
        {"opus", "-c:a libopus -b:a 128k", "libopus"},
        {"caf", "-c:a alac", ""},
        {"ac3", "-c:a ac3", ""},
        {"wma", "-c:a wmav2", ""},
    };
    std::vector<std::pair<std::string, double>> ratios;
    for (const Format& f : formats) {
        fs::path encoded[2];
        for (const int which : {0, 1}) {
            encoded[which] = dir / (std::string(which ? "short." : "long.") + f.name);
            const std::string make = "ffmpeg -v error -y -i " +
                                     (dir / (which ? "short-source.wav" : "long-source.wav")).string() + " " +
                                     f.encode + " " + encoded[which].string();
            if (std::system(make.c_str()) != 0) {
                std::fprintf(stderr, "decode bench: ffmpeg could not make %s\n", encoded[which].c_str());
                return 1;
            }
        }
        const Comparison c = compareDecode(encoded[0], encoded[1], f.decoder, kRounds);
        std::printf("%s: the program %.3f s, ffmpeg%s %.3f s of processor time for %.0f s beyond %.0f s (median of "
                    "%d rounds)\n",
                    f.name, c.ours, *f.decoder ? (std::string(" -c:a ") + f.decoder).c_str() : "", c.theirs,
                    kCompareSeconds - kStartSeconds, kStartSeconds, kRounds);
        ratios.emplace_back(f.name, c.ratio);
        if (std::string(f.name) == "opus") {
            const Comparison native = compareDecode(encoded[0], encoded[1], "", kRounds);
            std::printf("opus: the program %.3f s, ffmpeg's own Opus decoder %.3f s\n", native.ours, native.theirs);
            ratios.emplace_back("opus_native", native.ratio);
        }
    }

    std::printf("figure decode_cache_wav_44k_speed %.0f x_realtime target >=100\n", wav44);
    std::printf("figure decode_cache_wav_48k_speed %.0f x_realtime target >=100\n", wav48);
    std::printf("figure decode_cache_m4a_speed %.0f x_realtime target >=20\n", m4a);
    std::printf("figure decode_cache_full_resident %.3f x_decoded_bytes target <=1.1\n", residentPerByte);
    // The program decodes Opus with libopus on purpose, so its like is FFmpeg running libopus; FFmpeg's own
    // decoder is shown beside it for what a switch would save, not as a goal.
    for (const auto& [name, ratio] : ratios)
        std::printf("figure decode_%s_vs_ffmpeg %.2f x_ffmpeg_cpu target %s\n", name.c_str(), ratio,
                    name == "opus_native" ? "none" : "<=1.2");
    return 0;
}
