// The time-stretcher's engines and options side by side, on real recordings (music loops, a piano, a
// guitar; spoken words) that Debian packages ship: what each costs a voice (processor time per second
// of stereo audio at 48 kHz, fed the way a live voice's stream feeds it), its start delay, and how far
// its sound is from the best the library does (its offline mode, R3 engine, standard window): the mean
// difference of the log spectra, in dB, over the frames that sound. Each voice is stretched by the time
// ratios the live path hands the stretcher (the pitch is shifted ahead of it), and the figures are
// ratios to the form live voices use (TimePitch::liveStretcherOptions) measured in the same run.
// Then the live stage itself (TimePitch, as a stream drives it) against the bare stretcher it wraps, and
// the audio a pad plays rendered ahead (OfflineStretch, LoopStretch for a loop) against the live voice's
// stream at the same rate and pitch: the same spectral difference, and the rendering's length and pitch
// against what the rate and pitch ask (a tone, counted by its zero crossings), and a rendered loop's level
// through its seams.
// Prints "figure NAME VALUE UNIT target TARGET".
#include <rubberband/RubberBandStretcher.h>
#include <sndfile.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/EffectProcessor.h"
#include "platform/audio/LoopStretch.h"
#include "platform/audio/OfflineStretch.h"
#include "platform/audio/Stretcher.h"
#include "platform/audio/PcmBuffer.h"
#include "platform/audio/TimePitch.h"
#include "platform/audio/TimePitchStream.h"
#include "support/BenchTiming.h"

using RubberBand::RubberBandStretcher;

namespace {

struct Clip {
    std::string name;
    bool speech = false;
    double rate = 48000;
    std::vector<std::vector<float>> planes; // stereo
    std::size_t frames() const { return planes.empty() ? 0 : planes[0].size(); }
};

/// A file as two planes (a mono file doubled); empty when it cannot be read.
Clip load(const std::vector<std::string>& paths, const std::string& name, bool speech) {
    Clip clip{name, speech, 48000, {{}, {}}};
    for (const auto& path : paths) {
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) return {};
        std::vector<float> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
        const sf_count_t got = sf_readf_float(f, interleaved.data(), info.frames);
        sf_close(f);
        clip.rate = info.samplerate;
        for (sf_count_t i = 0; i < got; ++i)
            for (int c = 0; c < 2; ++c)
                clip.planes[std::size_t(c)].push_back(
                    interleaved[std::size_t(i) * std::size_t(info.channels) + std::size_t(std::min(c, info.channels - 1))]);
    }
    return clip;
}

struct Engine {
    const char* name;
    RubberBandStretcher::Options options;
};

constexpr auto kRealTime = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever;
const Engine kEngines[] = {
    {"R3 short window (live)", kRealTime | RubberBandStretcher::OptionEngineFiner | RubberBandStretcher::OptionWindowShort},
    {"R3 standard window", kRealTime | RubberBandStretcher::OptionEngineFiner},
    {"R2 crisp", kRealTime | RubberBandStretcher::OptionEngineFaster},
    {"R2 mixed transients", kRealTime | RubberBandStretcher::OptionEngineFaster | RubberBandStretcher::OptionTransientsMixed},
    {"R2 smooth transients", kRealTime | RubberBandStretcher::OptionEngineFaster | RubberBandStretcher::OptionTransientsSmooth},
    {"R2 short window", kRealTime | RubberBandStretcher::OptionEngineFaster | RubberBandStretcher::OptionWindowShort},
};

/// The ratios the live path asks of the stretcher for the bench voices' rate and pitch.
std::vector<double> timeRatios() {
    const double rates[] = {0.8, 1.25, 0.9, 1.1};
    const double semitones[] = {3, -2, 5, -7};
    std::vector<double> r;
    for (int i = 0; i < 4; ++i)
        r.push_back(std::exp2(semitones[i] / 12.0) / rates[i]);
    return r;
}

struct Result {
    std::vector<std::vector<float>> out;
    double cpu = 0;   // seconds
    double delay = 0; // seconds of start delay (and the start pad fed)
};

/// The clip through a real-time stretcher fed in `block`-frame pieces as it asks, start pad and start
/// delay handled as the live stage does; output aligned with the input.
Result realTime(const Clip& clip, RubberBandStretcher::Options options, double ratio, int block) {
    RubberBandStretcher s(std::size_t(clip.rate), 2, qv::audio::SilentStretcherLogger::make(), options, ratio, 1.0);
    s.setMaxProcessSize(std::size_t(block));
    const auto want = std::size_t(std::llround(double(clip.frames()) * ratio));
    Result r;
    r.out.assign(2, std::vector<float>(want + std::size_t(block), 0.0f));
    std::vector<float> zeros(std::size_t(block), 0.0f), sink(std::size_t(block) * 2);
    const double t0 = qv::bench::threadCpuSeconds();
    int pad = int(s.getPreferredStartPad());
    r.delay = double(s.getStartDelay()) / clip.rate;
    const float* silent[2] = {zeros.data(), zeros.data()};
    for (; pad > 0; pad -= block)
        s.process(silent, std::size_t(std::min(pad, block)), false);
    int discard = int(s.getStartDelay());
    std::size_t in = 0, got = 0;
    while (got < want) {
        const int available = s.available();
        if (available > 0) {
            if (discard > 0) {
                const int n = std::min({available, discard, block});
                float* d[2] = {sink.data(), sink.data() + block};
                s.retrieve(d, std::size_t(n));
                discard -= n;
                continue;
            }
            const auto n = std::min<std::size_t>(std::size_t(std::min(available, block)), want - got);
            float* d[2] = {r.out[0].data() + got, r.out[1].data() + got};
            s.retrieve(d, n);
            got += n;
            continue;
        }
        const std::size_t need = std::clamp<std::size_t>(s.getSamplesRequired(), 1, std::size_t(block));
        const float* src[2] = {zeros.data(), zeros.data()};
        if (in + need <= clip.frames()) {
            src[0] = clip.planes[0].data() + in;
            src[1] = clip.planes[1].data() + in;
        }
        s.process(src, need, false);
        in += need;
    }
    r.cpu = qv::bench::threadCpuSeconds() - t0;
    for (auto& p : r.out)
        p.resize(want);
    return r;
}

/// The best the library does: offline, R3, standard window.
Result offline(const Clip& clip, double ratio) {
    RubberBandStretcher s(std::size_t(clip.rate), 2, qv::audio::SilentStretcherLogger::make(),
                          RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
                              RubberBandStretcher::OptionThreadingNever,
                          ratio, 1.0);
    Result r;
    const double t0 = qv::bench::threadCpuSeconds();
    s.setExpectedInputDuration(clip.frames());
    const float* src[2] = {clip.planes[0].data(), clip.planes[1].data()};
    s.study(src, clip.frames(), true);
    s.process(src, clip.frames(), true);
    r.out.assign(2, {});
    for (int a; (a = s.available()) > 0;) {
        std::vector<float> p0(static_cast<std::size_t>(a)), p1(static_cast<std::size_t>(a));
        float* d[2] = {p0.data(), p1.data()};
        s.retrieve(d, std::size_t(a));
        r.out[0].insert(r.out[0].end(), p0.begin(), p0.end());
        r.out[1].insert(r.out[1].end(), p1.begin(), p1.end());
    }
    r.cpu = qv::bench::threadCpuSeconds() - t0;
    return r;
}

/// Log-magnitude spectra (dB) of the channels' sum, 2048-point Hann frames every 512 frames.
std::vector<std::vector<float>> spectra(const std::vector<std::vector<float>>& planes, std::size_t frames) {
    constexpr int N = 2048, hop = 512;
    std::vector<float> in(N);
    std::vector<fftwf_complex> out(N / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(N, in.data(), out.data(), FFTW_ESTIMATE);
    std::vector<std::vector<float>> s;
    for (std::size_t at = 0; at + N <= frames; at += hop) {
        for (int i = 0; i < N; ++i)
            in[std::size_t(i)] = 0.5f * (planes[0][at + std::size_t(i)] + planes[1][at + std::size_t(i)]) *
                                 float(0.5 - 0.5 * std::cos(2 * M_PI * i / N));
        fftwf_execute(plan);
        std::vector<float> db(N / 2 + 1);
        for (int k = 0; k <= N / 2; ++k)
            db[std::size_t(k)] = 10.0f * std::log10(out[std::size_t(k)][0] * out[std::size_t(k)][0] +
                                                     out[std::size_t(k)][1] * out[std::size_t(k)][1] + 1e-10f);
        s.push_back(std::move(db));
    }
    fftwf_destroy_plan(plan);
    return s;
}

/// Mean |dB difference| of `test` against `reference` up to 16 kHz, over the reference's frames within
/// 50 dB of its loudest, each bin floored 70 dB under the frame's peak (so that noise far below the
/// music does not count); the best of a few small alignments (a real-time form may sit a little off).
double spectralError(const Result& test, const Result& reference, double rate) {
    const std::size_t frames = std::min(test.out[0].size(), reference.out[0].size());
    const auto ref = spectra(reference.out, frames);
    const int top = std::min(1025, int(16000.0 / rate * 2048));
    double loudest = -1e9;
    std::vector<double> frameLevel;
    for (const auto& f : ref) {
        const double peak = *std::max_element(f.begin(), f.begin() + top);
        frameLevel.push_back(peak);
        loudest = std::max(loudest, peak);
    }
    double best = 1e9;
    for (int shift = -512; shift <= 512; shift += 128) {
        std::vector<std::vector<float>> moved(2, std::vector<float>(frames, 0.0f));
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < frames; ++i) {
                const long j = long(i) + shift;
                if (j >= 0 && j < long(test.out[std::size_t(c)].size())) moved[std::size_t(c)][i] = test.out[std::size_t(c)][std::size_t(j)];
            }
        const auto t = spectra(moved, frames);
        double sum = 0;
        long n = 0;
        for (std::size_t f = 0; f < ref.size() && f < t.size(); ++f) {
            if (frameLevel[f] < loudest - 50) continue;
            const float floor = float(frameLevel[f] - 70);
            for (int k = 1; k < top; ++k) {
                sum += std::fabs(std::max(t[f][std::size_t(k)], floor) - std::max(ref[f][std::size_t(k)], floor));
                ++n;
            }
        }
        if (n > 0) best = std::min(best, sum / double(n));
    }
    return best;
}

/// The clip as a source the live stage pulls from, silence after it.
struct ClipSource final : qv::audio::PullSource {
    const Clip& clip;
    std::size_t at = 0;
    explicit ClipSource(const Clip& c) : clip(c) {}
    void pull(float* const* channels, int channelCount, int frames) noexcept override {
        for (int c = 0; c < channelCount; ++c)
            for (int i = 0; i < frames; ++i) {
                const std::size_t k = at + std::size_t(i);
                channels[c][i] = k < clip.frames() ? clip.planes[std::size_t(std::min(c, 1))][k] : 0.0f;
            }
        at += std::size_t(frames);
    }
};

/// Processor seconds the live stage takes for the clip at `rate` and `cents`, in `step`-frame steps.
double liveStage(const Clip& clip, float rate, float cents, int step) {
    qv::audio::TimePitch stage;
    const auto unused = stage.prepare(clip.rate, step, 2);
    (void)unused;
    stage.setRate(rate);
    stage.setPitch(cents);
    ClipSource source(clip);
    std::vector<float> a(static_cast<std::size_t>(step)), b(static_cast<std::size_t>(step));
    float* out[2] = {a.data(), b.data()};
    const auto frames = std::size_t(double(clip.frames()) / rate);
    const double t0 = qv::bench::threadCpuSeconds();
    for (std::size_t done = 0; done < frames; done += std::size_t(step))
        stage.render(out, 2, step, source);
    return qv::bench::threadCpuSeconds() - t0;
}

/// Processor seconds a looping voice's stream takes (its stretcher built, primed and fed in ring steps, as
/// a stream reader does) for the clip's length at `rate` and `cents`.
double liveStream(const Clip& clip, float rate, float cents) {
    auto buffer = qv::audio::PcmBuffer::make(qv::audio::AudioFormat::standard(clip.rate, 2), std::uint32_t(clip.frames()));
    for (int c = 0; c < 2; ++c)
        std::copy(clip.planes[std::size_t(c)].begin(), clip.planes[std::size_t(c)].end(), buffer->floatChannelData()[c]);
    buffer->setFrameLength(std::uint32_t(clip.frames()));
    const auto frames = std::int64_t(double(clip.frames()) / rate);
    const double t0 = qv::bench::threadCpuSeconds();
    auto stream = qv::audio::TimePitchStream::make({buffer, nullptr, 0, std::int64_t(clip.frames()), true, 0}, rate,
                                                   cents, clip.rate);
    stream->prime(std::int64_t(qv::audio::TimePitchStream::kPrimeSeconds * clip.rate));
    for (std::int64_t done = 0; done < frames;) {
        stream->fill();
        const std::int64_t n = stream->readable();
        stream->consume(n);
        done += n;
    }
    return qv::bench::threadCpuSeconds() - t0;
}

std::shared_ptr<qv::audio::PcmBuffer> bufferOf(const std::vector<std::vector<float>>& planes, double rate) {
    auto buffer = qv::audio::PcmBuffer::make(qv::audio::AudioFormat::standard(rate, 2), std::uint32_t(planes[0].size()));
    for (int c = 0; c < 2; ++c)
        std::copy(planes[std::size_t(c)].begin(), planes[std::size_t(c)].end(), buffer->floatChannelData()[c]);
    buffer->setFrameLength(std::uint32_t(planes[0].size()));
    return buffer;
}

Result planesOf(const qv::audio::PcmBuffer& b, std::size_t frames) {
    Result r;
    r.out.assign(2, std::vector<float>(frames, 0.0f));
    for (int c = 0; c < 2; ++c)
        std::copy_n(b.floatChannelData()[std::min(c, b.channelCount() - 1)], std::min<std::size_t>(frames, b.frameLength()),
                    r.out[std::size_t(c)].begin());
    return r;
}

/// A voice's stream that plays the clip once at `rate` and `cents`, read out whole.
Result streamed(const Clip& clip, float rate, float cents) {
    auto stream = qv::audio::TimePitchStream::make({bufferOf(clip.planes, clip.rate), nullptr, 0,
                                                    std::int64_t(clip.frames()), false, 0},
                                                   rate, cents, clip.rate);
    const auto frames = std::size_t(*stream->length());
    Result r;
    r.out.assign(2, std::vector<float>(frames, 0.0f));
    std::size_t got = 0;
    for (int idle = 0; got < frames && idle < 1000;) {
        stream->fill();
        const std::int64_t n = std::min<std::int64_t>(stream->readable(), std::int64_t(frames - got));
        idle = n > 0 ? 0 : idle + 1;
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                r.out[std::size_t(c)][got + std::size_t(i)] =
                    stream->plane(c)[(stream->readPosition() + i) & stream->mask()];
        stream->consume(n);
        got += std::size_t(n);
    }
    return r;
}

/// Frequency over v[from, to) from its rising zero crossings.
double toneHz(const std::vector<float>& v, std::size_t from, std::size_t to, double rate) {
    double first = -1, last = -1;
    int count = 0;
    for (std::size_t n = from + 1; n < std::min(to, v.size()); ++n)
        if (v[n - 1] < 0 && v[n] >= 0) {
            const double at = double(n - 1) + v[n - 1] / double(v[n - 1] - v[n]);
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    return count < 2 ? 0 : (count - 1) * rate / (last - first);
}

} // namespace

int main() {
    const std::string music = "/usr/share/sonic-pi/samples/", speech = "/usr/share/sounds/alsa/";
    std::vector<Clip> clips;
    for (const char* f : {"loop_amen_full.flac", "ambi_piano.flac", "guit_em9.flac"})
        clips.push_back(load({music + f}, f, false));
    {
        std::vector<std::string> words;
        for (const char* f : {"Front_Center.wav", "Front_Left.wav", "Front_Right.wav", "Rear_Center.wav",
                              "Rear_Left.wav", "Rear_Right.wav", "Side_Left.wav", "Side_Right.wav"})
            words.push_back(speech + f);
        clips.push_back(load(words, "spoken words", true));
    }
    std::erase_if(clips, [](const Clip& c) { return c.frames() == 0; });
    if (clips.empty()) {
        std::printf("no recordings found (scripts/install-deps.sh installs them): nothing measured\n");
        return 0;
    }
    const std::vector<double> ratios = timeRatios();
    constexpr int kBlock = 512;

    // Per engine: cores for one stereo voice at 48 kHz, start delay, spectral error on music and speech.
    struct Row {
        double cpu = 0, audio = 0, delay = 0, musicError = 0, speechError = 0;
        int music = 0, speechCount = 0;
    };
    std::vector<Row> rows(std::size(kEngines));
    double offlineCpu = 0, offlineAudio = 0;
    for (const Clip& clip : clips)
        for (double ratio : ratios) {
            const Result ref = offline(clip, ratio);
            offlineCpu += ref.cpu * 48000 / clip.rate;
            offlineAudio += double(ref.out[0].size()) / clip.rate;
            for (std::size_t e = 0; e < std::size(kEngines); ++e) {
                const Result r = realTime(clip, kEngines[e].options, ratio, kBlock);
                Row& row = rows[e];
                row.cpu += r.cpu * 48000 / clip.rate; // as if at 48 kHz
                row.audio += double(r.out[0].size()) / clip.rate;
                row.delay = r.delay;
                const double err = spectralError(r, ref, clip.rate);
                if (clip.speech) {
                    row.speechError += err;
                    ++row.speechCount;
                } else {
                    row.musicError += err;
                    ++row.music;
                }
            }
        }
    const double liveCost = rows[0].cpu / rows[0].audio;
    std::printf("stretcher engines, real-time, %d-frame pieces, %zu recordings x %zu ratios\n", kBlock, clips.size(),
                ratios.size());
    std::printf("  %-26s %10s %8s %9s %11s %11s\n", "engine", "core/voice", "x live", "delay ms", "music dB",
                "speech dB");
    for (std::size_t e = 0; e < rows.size(); ++e) {
        const Row& r = rows[e];
        std::printf("  %-26s %10.4f %8.2f %9.1f %11.2f %11.2f\n", kEngines[e].name, r.cpu / r.audio,
                    r.cpu / r.audio / liveCost, r.delay * 1e3, r.musicError / std::max(r.music, 1),
                    r.speechError / std::max(r.speechCount, 1));
    }
    std::printf("  %-26s %10.4f %8.2f %9s %11s %11s\n", "R3 offline (the reference)", offlineCpu / offlineAudio,
                offlineCpu / offlineAudio / liveCost, "-", "0", "0");

    // The live stage, and a voice's whole stream, against the bare stretcher: the same engine, the same
    // voices.
    double stage = 0, bare = 0, stream = 0;
    const float rates[] = {0.8f, 1.25f, 0.9f, 1.1f}, cents[] = {300, -200, 500, -700};
    for (const Clip& clip : clips)
        for (int k = 0; k < 4; ++k) {
            stage += liveStage(clip, rates[k], cents[k], kBlock) * 48000 / clip.rate;
            stream += liveStream(clip, rates[k], cents[k]) * 48000 / clip.rate;
            bare += realTime(clip, RubberBandStretcher::Options(qv::audio::TimePitch::liveStretcherOptions()), std::exp2(cents[k] / 1200.0) / rates[k],
                             kBlock)
                        .cpu *
                    48000 / clip.rate;
        }
    std::printf("against the bare stretcher: the live stage (pitch shifted ahead, %d-frame steps) %.2f x, a voice's "
                "stream (built, primed, filled in ring steps) %.2f x\n",
                kBlock, stage / bare, stream / bare);

    // A pad's audio rendered ahead against its live stream, and the rendering's length and pitch.
    double preparedMusic = 0, preparedSpeech = 0, worstLength = 0, worstPitch = 0, worstLoopPitch = 0, worstDip = 0;
    int musicCount = 0, speechCount = 0;
    for (const Clip& clip : clips)
        for (int k = 0; k < 4; ++k) {
            const auto rendered = qv::audio::OfflineStretch::render(bufferOf(clip.planes, clip.rate), rates[k], cents[k]);
            const Result live = streamed(clip, rates[k], cents[k]);
            const double err = spectralError(planesOf(*rendered, live.out[0].size()), live, clip.rate);
            (clip.speech ? preparedSpeech : preparedMusic) += err;
            ++(clip.speech ? speechCount : musicCount);
            const double nominal = double(clip.frames()) / rates[k];
            // The rendering holds the range and then its decay, at most OfflineStretch::kTailSeconds of it.
            const double length = rendered->frameLength();
            const double over = std::max(length - nominal - qv::audio::OfflineStretch::kTailSeconds * clip.rate, 0.0);
            worstLength = std::max(worstLength, std::max(nominal - length, over) / nominal);
        }
    {
        constexpr double kRate = 48000, kHz = 440;
        std::vector<std::vector<float>> tone(2, std::vector<float>(std::size_t(kRate)));
        for (auto& p : tone)
            for (std::size_t i = 0; i < p.size(); ++i)
                p[i] = 0.5f * float(std::sin(2 * M_PI * kHz * double(i) / kRate));
        const auto source = bufferOf(tone, kRate);
        for (int k = 0; k < 4; ++k) {
            const double want = kHz * std::exp2(cents[k] / 1200.0);
            const auto once = qv::audio::OfflineStretch::render(source, rates[k], cents[k]);
            const auto& d = once->floatChannelData()[0];
            const std::vector<float> v(d, d + once->frameLength());
            worstPitch = std::max(worstPitch, std::fabs(toneHz(v, v.size() / 4, v.size() * 3 / 4, kRate) / want - 1));
            // A loop of whole cycles (0.25 s), rendered and played for three passes after its lead.
            const auto loop = qv::audio::LoopStretch::render(source, 0, std::uint32_t(kRate / 4), rates[k], cents[k]);
            if (!loop.buffer) continue;
            std::vector<float> played(loop.buffer->floatChannelData()[0], loop.buffer->floatChannelData()[0] + loop.lead);
            for (int pass = 0; pass < 4; ++pass)
                played.insert(played.end(), loop.buffer->floatChannelData()[0] + loop.lead,
                              loop.buffer->floatChannelData()[0] + loop.lead + loop.pass);
            worstLoopPitch = std::max(worstLoopPitch,
                                      std::fabs(toneHz(played, loop.pass / 2, played.size() - loop.pass / 2, kRate) / want - 1));
            worstLength = std::max(worstLength, std::fabs(double(loop.pass) - kRate / 4 / rates[k]) / (kRate / 4 / rates[k]));
            // The quietest 5 ms of the later passes against the tone's level.
            double quietest = 1e9;
            for (std::size_t n = loop.pass / 2; n + 240 <= played.size() - loop.pass / 2; n += 60) {
                double sum = 0;
                for (std::size_t i = n; i < n + 240; ++i)
                    sum += double(played[i]) * played[i];
                quietest = std::min(quietest, std::sqrt(sum / 240));
            }
            worstDip = std::max(worstDip, -20 * std::log10(quietest / (0.5 / std::sqrt(2.0))));
        }
    }
    std::printf("a pad rendered ahead against its live stream: %.2f dB on music, %.2f dB on speech (the live engine "
                "against the library's offline best above: %.2f, %.2f); length off by %.3f %%, pitch by %.3f %% "
                "(a loop's, through its seams, %.3f %%); the deepest dip through a rendered loop's seams %.2f dB\n",
                preparedMusic / std::max(musicCount, 1), preparedSpeech / std::max(speechCount, 1),
                rows[0].musicError / std::max(rows[0].music, 1), rows[0].speechError / std::max(rows[0].speechCount, 1),
                worstLength * 100, worstPitch * 100, worstLoopPitch * 100, worstDip);

    // The live engine against the others: could another engine or option carry a live voice for less at
    // a sound as close to the best?
    std::size_t live = 0, lightest = 0;
    auto cost = [&](std::size_t e) { return rows[e].cpu / rows[e].audio; };
    auto musicError = [&](std::size_t e) { return rows[e].musicError / std::max(rows[e].music, 1); };
    auto speechError = [&](std::size_t e) { return rows[e].speechError / std::max(rows[e].speechCount, 1); };
    for (std::size_t e = 0; e < rows.size(); ++e) {
        if (int(kEngines[e].options) == qv::audio::TimePitch::liveStretcherOptions()) live = e;
        if (cost(e) < cost(lightest)) lightest = e;
    }
    // Informational: 1.000 says the live engine is itself the lightest. The voice's budget is judged by the
    // full chain's cost per core, not by this comparison.
    std::printf("live engine: %s; the lightest: %s%s\n", kEngines[live].name, kEngines[lightest].name,
                lightest == live ? " (the live engine is the lightest measured)" : "");
    std::printf("figure stretch_lightest_engine_cost_vs_live %.3f x_processor_time target none\n",
                cost(lightest) / cost(live));
    std::printf("figure stretch_r2_cost_vs_live %.2f x_processor_time target none\n", cost(2) / cost(live));
    std::printf("figure stretch_r2_music_error_vs_live %.2f x_spectral_error target none\n",
                musicError(2) / musicError(live));
    std::printf("figure stretch_r2_speech_error_vs_live %.2f x_spectral_error target none\n",
                speechError(2) / speechError(live));
    std::printf("figure stretch_r3_standard_cost_vs_live %.2f x_processor_time target none\n", cost(1) / cost(live));
    std::printf("figure stretch_r3_standard_music_error_vs_live %.2f x_spectral_error target none\n",
                musicError(1) / musicError(live));
    std::printf("figure stretch_live_stream_vs_bare_stretcher %.2f x_processor_time target <=1.2\n", stream / bare);
    std::printf("figure stretch_rendered_vs_live_music_error %.2f dB target none\n", preparedMusic / std::max(musicCount, 1));
    std::printf("figure stretch_rendered_vs_live_speech_error %.2f dB target none\n",
                preparedSpeech / std::max(speechCount, 1));
    std::printf("figure stretch_rendered_length_error %.3f percent target <=0.5\n", worstLength * 100);
    std::printf("figure stretch_rendered_pitch_error %.3f percent target <=0.5\n", std::max(worstPitch, worstLoopPitch) * 100);
    std::printf("figure stretch_rendered_loop_seam_dip %.2f dB target <=1\n", worstDip);
    return 0;
}
