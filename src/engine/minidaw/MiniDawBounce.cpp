#include "engine/minidaw/MiniDawBounce.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/dsp/ChannelDSP.h"
#include "engine/dsp/DynamicsMath.h"
#include "engine/dsp/ProDynamicsDSP.h"
#include "engine/minidaw/MiniDawMixLaw.h"
#include "model/CueEffects.h"
#include "platform/audio/AacEncoder.h"
#include "platform/audio/AudioConverter.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/core/FanOut.h"
#include "platform/core/Uuid.h"

namespace qv {

namespace {

using Error = MiniDawBounce::BounceError;
using Kind = MiniDawBounce::BounceError::Kind;

constexpr std::int64_t kDirectChunkFrames = 8192;
constexpr std::int64_t kBlockFrames = 2048;
constexpr float kSilencePeak = 0.00001f;
/// Channels rendered at once: each holds a track pair (and the limiter its own two arrays) of the range.
constexpr std::size_t kRenderThreads = 2;

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

/// A clip's gain shape with its envelope points made once (they are the same for every frame).
class ClipGain {
public:
    explicit ClipGain(const MiniDawClip& clip) : clip_(clip), gain_(static_cast<float>(clip.gain)) {
        if (clip.volumeEnvelope && clip.volumeEnvelope->size() > 1) points_ = clip.automationEnvelopePoints();
    }
    /// The frame gain at clip-local time t (not wrapped for loops).
    float at(double t) const {
        const double env = points_.empty() ? 1.0 : CueEffects::gain(t, points_);
        return static_cast<float>(minidaw::fadeGain(clip_, t) * env) * gain_;
    }

private:
    const MiniDawClip& clip_;
    float gain_;
    std::vector<EnvelopePoint> points_;
};

/// Source frames from a position on, read from the file a window at a time, for a loop at the bounce rate.
class SourceWindow {
public:
    SourceWindow(audio::AudioFile& file, std::int64_t capacity)
        : file_(file), channels_(static_cast<int>(file.processingFormat().channelCount())), length_(file.length()),
          capacity_(capacity),
          planes_(static_cast<std::size_t>(channels_), std::vector<float>(static_cast<std::size_t>(capacity))) {}

    /// A read of the file failed (not merely ended).
    bool failed() const { return failed_; }

    /// The left and right sample of source frame `s` (mono on both sides); false when it cannot be read.
    bool pair(std::int64_t s, float& l, float& r) {
        if (s < 0 || s >= length_) return false;
        if (s < start_ || s >= start_ + count_) {
            if (!load(s)) return false;
            if (s < start_ || s >= start_ + count_) return false;
        }
        const auto i = static_cast<std::size_t>(s - start_);
        l = planes_[0][i];
        r = planes_[channels_ > 1 ? 1 : 0][i];
        return true;
    }

private:
    bool load(std::int64_t from) {
        std::vector<float*> dest;
        for (auto& p : planes_)
            dest.push_back(p.data());
        const std::int64_t want = std::min(capacity_, length_ - from);
        const std::int64_t got = want > 0 ? file_.readFrames(from, dest.data(), want) : 0;
        failed_ = failed_ || got < 0;
        start_ = from;
        count_ = std::max<std::int64_t>(got, 0);
        return count_ > 0;
    }

    audio::AudioFile& file_;
    int channels_;
    std::int64_t length_;
    std::int64_t capacity_;
    std::vector<std::vector<float>> planes_;
    std::int64_t start_ = 0;
    std::int64_t count_ = 0;
    bool failed_ = false;
};

/// A clip's audio at the bounce rate through the converter live playback uses, one run of consecutive
/// source positions at a time (the clip's audio in the range, or one pass of a loop). The file either
/// side of a run is read as it is and silence beyond its ends, so that the filter hears what lies around
/// a start mid-file. Only the first two channels are converted: the mix takes no more.
class ResampledSource {
public:
    ResampledSource(audio::AudioFile& file, double outputRate)
        : file_(file), fileChannels_(file.processingFormat().channelCount()), length_(file.length()),
          step_(file.processingFormat().sampleRate() / outputRate),
          planes_(static_cast<std::size_t>(fileChannels_), std::vector<float>(std::size_t(kChunk))) {
        const int pair = std::min(fileChannels_, 2);
        const auto from = audio::AudioFormat::make(file.processingFormat().sampleRate(), pair);
        const auto to = audio::AudioFormat::make(outputRate, pair);
        if (from && to) converter_ = audio::AudioConverter::make(*from, *to);
        if (!converter_) return;
        capacity_ = converter_->outputCapacityFor(std::uint32_t(kChunk));
        out_.assign(static_cast<std::size_t>(pair), std::vector<float>(static_cast<std::size_t>(capacity_)));
        for (auto& p : planes_)
            filePlanes_.push_back(p.data());
        for (auto& p : out_)
            outPlanes_.push_back(p.data());
    }

    bool usable() const { return converter_ != nullptr; }
    /// A read of the file failed (not merely ended).
    bool failed() const { return failed_; }

    /// Starts a run whose first frame sits at source frame position `position`, to within half a source
    /// frame (as a played segment starts on the nearest file frame). The converter first runs over the
    /// audio before it, whose output is dropped.
    void start(double position) {
        converter_->reset();
        toDrop_ = static_cast<std::int64_t>(std::ceil(kLeadIn * std::max(1.0, step_) / step_));
        next_ = std::llround(position - double(toDrop_) * step_);
        have_ = used_ = 0;
    }

    /// The next frame of the run, left and right (mono on both sides).
    void pair(float& l, float& r) {
        while (used_ >= have_ || toDrop_ > 0) {
            if (used_ < have_) {
                const std::int64_t skip = std::min(toDrop_, have_ - used_);
                used_ += skip;
                toDrop_ -= skip;
                continue;
            }
            refill();
        }
        const auto i = static_cast<std::size_t>(used_++);
        l = out_[0][i];
        r = out_[out_.size() > 1 ? 1 : 0][i];
    }

private:
    /// Source frames per conversion, and at least this many of them before a run's start (the filter's
    /// reach, widened in proportion when decimating).
    static constexpr std::int64_t kChunk = 4096;
    static constexpr double kLeadIn = 256;

    void refill() {
        for (auto& p : planes_)
            std::fill(p.begin(), p.end(), 0.0f);
        const std::int64_t from = std::max<std::int64_t>(next_, 0);
        const std::int64_t to = std::min(next_ + kChunk, length_);
        if (to > from) {
            std::vector<float*> dest;
            for (auto& p : planes_)
                dest.push_back(p.data() + (from - next_));
            failed_ = failed_ || file_.readFrames(from, dest.data(), to - from) < 0;
        }
        next_ += kChunk;
        used_ = 0;
        have_ = converter_->process(filePlanes_.data(), kChunk, outPlanes_.data(), capacity_);
        if (have_ < 0) { // the run goes on in silence and the clip counts as unreadable
            failed_ = true;
            for (auto& p : out_)
                std::fill(p.begin(), p.end(), 0.0f);
            have_ = capacity_;
        }
    }

    audio::AudioFile& file_;
    int fileChannels_;
    std::int64_t length_;
    double step_; // source frames per output frame
    std::unique_ptr<audio::AudioConverter> converter_;
    std::vector<std::vector<float>> planes_;
    std::vector<float*> filePlanes_;
    std::vector<std::vector<float>> out_;
    std::vector<float*> outPlanes_;
    std::int64_t capacity_ = 0;
    std::int64_t next_ = 0; // the next source frame to convert (before the file's start: silence)
    std::int64_t have_ = 0; // output frames converted
    std::int64_t used_ = 0; // of them, taken or dropped
    std::int64_t toDrop_ = 0;
    bool failed_ = false;
};

/// What rendering one clip came to.
enum class ClipRender {
    mixed,      // at least one chunk of its audio went into the pair
    nothing,    // no audio of its file lies in the range (an offset past the file's end, a sliver)
    unreadable, // its file does not open as audio, or a read of it failed
};

/// Adds one clip into the track pair.
ClipRender renderClip(const MiniDawClip& clip, double R, double S, std::vector<float>& outL, std::vector<float>& outR) {
    auto file = audio::AudioFile::openForReading(clip.filePath);
    if (!file) return ClipRender::unreadable;
    const double F = file->processingFormat().sampleRate();
    const std::int64_t L = file->length();
    if (F <= 1 || L < 1) return ClipRender::unreadable;
    const auto N = static_cast<std::int64_t>(outL.size());
    const double ts = clip.timelineStart;
    const double vStart = std::max(ts, S);
    const double vEnd = std::min(ts + clip.duration, S + double(N) / R);
    if (vEnd <= vStart + 0.000001) return ClipRender::nothing;
    const std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor((vStart - S) * R)));
    const std::int64_t last = std::min<std::int64_t>(N, static_cast<std::int64_t>(std::ceil((vEnd - S) * R)));
    if (last <= first) return ClipRender::nothing;
    const auto clipStart = static_cast<std::int64_t>(std::floor((ts - S) * R));
    const double o = clip.sourceOffset;
    const double P = std::max(double(L) / F - o, 0.02);
    const ClipGain gain{clip};
    const int channels = static_cast<int>(file->processingFormat().channelCount());
    const bool sameRate = std::abs(F - R) < 0.5;
    bool mixed = false;

    auto mixFrame = [&](std::int64_t out, double t, float l, float r) {
        if (out < 0 || out >= N) return;
        const float g = gain.at(t);
        outL[static_cast<std::size_t>(out)] += l * g;
        outR[static_cast<std::size_t>(out)] += r * g;
    };

    if (sameRate && !clip.loop) {
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                               std::vector<float>(static_cast<std::size_t>(kDirectChunkFrames)));
        std::vector<float*> dest;
        for (auto& p : planes)
            dest.push_back(p.data());
        const float* right = planes[channels > 1 ? 1 : 0].data();
        for (std::int64_t e = first; e < last;) {
            const std::int64_t k = e - clipStart;
            std::int64_t s = static_cast<std::int64_t>(std::floor((double(k) / R + o) * F));
            if (s < 0) { // an offset before the file's start: silence until it begins
                e += -s;
                continue;
            }
            const std::int64_t n = std::min({last - e, L - s, kDirectChunkFrames});
            if (n <= 0) break;
            const std::int64_t got = file->readFrames(s, dest.data(), n);
            if (got < 0) return ClipRender::unreadable; // the rest of it is missing from the mix
            if (got == 0) break;
            for (std::int64_t i = 0; i < got; ++i)
                mixFrame(e + i, double(k + i) / R, planes[0][static_cast<std::size_t>(i)], right[i]);
            mixed = true;
            e += got;
        }
        return mixed ? ClipRender::mixed : ClipRender::nothing;
    }

    // Block path: loops and other rates. Each output frame finds its own source position (wrapped into
    // the loop period when looping). Another rate goes through the converter, run by run: a run is the
    // frames of one pass whose positions lie in the file.
    std::optional<SourceWindow> source;
    std::optional<ResampledSource> resampled;
    if (sameRate) {
        source.emplace(*file, kBlockFrames + 8);
    } else {
        resampled.emplace(*file, R);
        if (!resampled->usable()) return ClipRender::unreadable;
    }
    bool inRun = false;
    double lastTl = 0;
    for (std::int64_t e = first; e < last; e += kBlockFrames) {
        const std::int64_t B = std::min(last - e, kBlockFrames);
        const std::int64_t k = e - clipStart;
        for (std::int64_t w = 0; w < B; ++w) {
            const double t = double(k + w) / R;
            double tl = t;
            if (clip.loop) {
                tl = std::fmod(t, P);
                if (tl < 0) tl += P;
            }
            const double pos = (tl + o) * F;
            const auto s = static_cast<std::int64_t>(std::floor(pos));
            const bool wrapped = tl < lastTl;
            lastTl = tl;
            if (s < 0 || s > L - 1) {
                inRun = false;
                continue;
            }
            float l = 0, r = 0;
            if (sameRate) {
                if (!source->pair(s, l, r)) continue;
            } else {
                if (!inRun || wrapped) resampled->start(pos);
                inRun = true;
                resampled->pair(l, r);
            }
            mixFrame(e + w, t, l, r);
            mixed = true;
        }
        if (source ? source->failed() : resampled->failed()) return ClipRender::unreadable;
    }
    return mixed ? ClipRender::mixed : ClipRender::nothing;
}

struct Biquad {
    float b0, b1, b2, a1, a2;
    float z1L = 0, z2L = 0, z1R = 0, z2R = 0;
};

void applyChannelEQ(const MiniDawEQ& source, double R, std::vector<float>& left, std::vector<float>& right) {
    MiniDawEQ eq = source;
    eq.normalize();
    if (!eq.enabled) return;
    std::vector<Biquad> filters;
    const auto rate = static_cast<float>(R);
    for (int band = 0; band < MiniDawConstants::eqBandCount; ++band) {
        const auto g = static_cast<float>(eq.gainsDB[static_cast<std::size_t>(band)]);
        if (std::abs(g) <= 0.05f) continue;
        const auto f0 = static_cast<float>(MiniDawConstants::eqFreqHz[static_cast<std::size_t>(band)]);
        const float A = std::pow(10.0f, g / 40.0f);
        const float w = 6.2831850f * f0 / rate;
        const float alpha = std::sin(w) / 2.8f;
        const float a0 = 1 + alpha / A;
        const float cw = -2 * std::cos(w) / a0;
        filters.push_back({(1 + alpha * A) / a0, cw, (1 - alpha * A) / a0, cw, (1 - alpha / A) / a0});
    }
    if (filters.empty()) return;
    // Filter by filter over the whole track, the state in registers: each filter sees the same input
    // sample by sample as a frame-by-frame cascade would give it, so the result is the same.
    const std::size_t n = left.size();
    float* l = left.data();
    float* r = right.data();
    for (Biquad& f : filters) {
        const float b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
        float z1L = f.z1L, z2L = f.z2L, z1R = f.z1R, z2R = f.z2R;
        for (std::size_t i = 0; i < n; ++i) {
            const float xl = l[i], xr = r[i];
            const float yl = b0 * xl + z1L;
            const float yr = b0 * xr + z1R;
            z1L = b1 * xl - a1 * yl + z2L;
            z2L = b2 * xl - a2 * yl;
            z1R = b1 * xr - a1 * yr + z2R;
            z2R = b2 * xr - a2 * yr;
            l[i] = yl;
            r[i] = yr;
        }
        f.z1L = z1L, f.z2L = z2L, f.z1R = z1R, f.z2R = z2R;
    }
}

void scale(std::vector<float>& a, float g) {
    for (float& x : a)
        x *= g;
}

void applyChannelDynamics(const MiniDawDynamics& dyn, double R, std::vector<float>& left, std::vector<float>& right) {
    if (!(dyn.gateOn || dyn.compOn || dyn.limiterOn || std::abs(dyn.makeupGainDB) > 0.05)) return;
    if (left.empty() || left.size() != right.size()) return;
    const double r = std::max(R, 1.0);
    DynamicsParams p = dyn.clamped();
    if (dyn.gateOn) {
        const auto s = dsp::GateSettings::make(p, r);
        dsp::GateState st;
        st.gain = s.floorGain;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const float g = st.step(std::max(std::abs(left[i]), std::abs(right[i])), s);
            left[i] *= g;
            right[i] *= g;
        }
    }
    if (dyn.compOn) {
        p.compKneeDB = 6; // the bounce's fixed soft knee; the channel's knee setting is the preview's
        const auto s = dsp::CompressorSettings::make(p, r);
        float envelope = 0;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const float reduction = s.step(envelope, std::max(std::abs(left[i]), std::abs(right[i])));
            if (reduction > 0.0001f) {
                const float g = dsp::CompressorSettings::gainOf(reduction);
                left[i] *= g;
                right[i] *= g;
            }
        }
    }
    const double m = dyn.makeupGainDB;
    if (std::abs(m) > 0.02) {
        const float g = m < -24 ? 0.063095726f : static_cast<float>(std::pow(10.0, std::min(m, 24.0) / 20.0));
        scale(left, g);
        scale(right, g);
    }
    if (dyn.limiterOn)
        ProDynamicsDSP::applyL1Limiter(left, right, r, static_cast<float>(p.limiterThreshold),
                                       static_cast<float>(p.limiterCeiling), static_cast<float>(p.limiterReleaseMs),
                                       1.5);
}

std::optional<Error> writePCM(const std::vector<float>& left, const std::vector<float>& right, double R,
                              const std::filesystem::path& to, audio::AudioFileKind kind) {
    if (left.empty() || left.size() != right.size()) return Error{Kind::writeFailed, "empty buffer"};
    audio::AudioError error;
    auto writer = audio::AudioFileWriter::create(to, kind, 2, R, &error);
    if (!writer) return Error{Kind::writeFailed, error.message};
    const float* planes[2] = {left.data(), right.data()};
    if (!writer->write(planes, static_cast<std::int64_t>(left.size()), &error))
        return Error{Kind::writeFailed, error.message};
    if (writer->commit(audio::Placement::replace, &error) != audio::CommitResult::placed)
        return Error{Kind::writeFailed, error.message};
    return std::nullopt;
}

struct TrackTally {
    int rendered = 0;
    std::vector<MiniDawBounce::LeftOutClip> leftOut;
};

/// How the operator knows a clip: its file's name, else its own name.
std::string clipFileName(const MiniDawClip& clip) {
    const std::string file = std::filesystem::path(clip.filePath).filename().string();
    return !file.empty() ? file : !clip.name.empty() ? clip.name : "Clip";
}

/// One channel's clips into its pair, then its channel processing.
void renderTrack(const MiniDawTrack& track, const MiniDawBounce::RenderSpan& span, std::vector<float>& left,
                 std::vector<float>& right, TrackTally& tally) {
    const double R = span.sampleRate;
    for (const MiniDawClip& clip : track.clips) {
        if (span.start >= clip.timelineStart + clip.duration || clip.timelineStart >= span.end) continue;
        if (!fileExists(clip.filePath)) {
            tally.leftOut.push_back({clipFileName(clip), true});
            continue;
        }
        switch (renderClip(clip, R, span.start, left, right)) {
        case ClipRender::mixed: ++tally.rendered; break;
        case ClipRender::nothing: break;
        case ClipRender::unreadable: tally.leftOut.push_back({clipFileName(clip), false}); break;
        }
    }
    if (track.imaging.needsProcess())
        ChannelDSP::processStereoArrays(left, right, track.imaging.asCueEffects(track.pan), R);
    const float trim = minidaw::channelGain(track.channelGainDB);
    if (std::abs(trim - 1.0f) > 0.001f) {
        scale(left, trim);
        scale(right, trim);
    }
    applyChannelEQ(track.eq, R, left, right);
    applyChannelDynamics(track.dynamics, R, left, right);
}

/// Threads to render `tracks` channels of `frames` with, within three quarters of the machine's memory:
/// the mix pair, and per thread a track pair and the limiter's two arrays. 0 when even one does not fit,
/// so that a day-long range is refused instead of exhausting the machine during a show.
std::size_t workersFor(std::size_t frames, std::size_t tracks) {
    const double pages = double(sysconf(_SC_PHYS_PAGES));
    const double budget = pages > 0 ? 0.75 * pages * double(sysconf(_SC_PAGESIZE)) : 1e18;
    const double pair = 2.0 * double(frames) * sizeof(float);
    const std::size_t most = std::min<std::size_t>(
        {kRenderThreads, std::max<std::size_t>(tracks, 1), std::max(1u, std::thread::hardware_concurrency())});
    for (std::size_t w = most; w > 0; --w)
        if (pair * double(1 + 2 * w) <= budget) return w;
    return 0;
}

/// Renders the sounding tracks on up to two threads (each channel is independent until the mix) and adds
/// them into the mix strictly in track order, so the result does not depend on which finishes first.
/// Each thread keeps one track pair. False when memory ran out.
bool renderTracks(const std::vector<const MiniDawTrack*>& tracks, const MiniDawBounce::RenderSpan& span,
                  std::size_t workers, std::vector<float>& mixL, std::vector<float>& mixR,
                  std::vector<TrackTally>& tallies) {
    const std::size_t N = mixL.size();
    std::mutex lock;
    std::condition_variable turn;
    std::size_t nextToMix = 0;
    std::atomic<bool> outOfMemory{false};
    auto work = [&](std::size_t first) {
        std::vector<float> left, right;
        for (std::size_t k = first; k < tracks.size(); k += workers) {
            bool ok = !outOfMemory.load();
            if (ok) {
                try {
                    left.assign(N, 0.0f);
                    right.assign(N, 0.0f);
                    renderTrack(*tracks[k], span, left, right, tallies[k]);
                } catch (const std::bad_alloc&) {
                    outOfMemory = true;
                    ok = false;
                }
            }
            std::unique_lock guard(lock);
            turn.wait(guard, [&] { return nextToMix == k; });
            guard.unlock();
            if (ok && !outOfMemory.load()) {
                const auto pan = minidaw::panGains(tracks[k]->pan, minidaw::trackVolume(tracks[k]->volume));
                for (std::size_t i = 0; i < N; ++i) {
                    mixL[i] += left[i] * pan.left;
                    mixR[i] += right[i] * pan.right;
                }
            }
            guard.lock();
            ++nextToMix;
            turn.notify_all();
        }
    };
    fanOut(workers, work);
    return !outOfMemory.load();
}

} // namespace

std::optional<MiniDawBounce::BounceError> MiniDawBounce::bounce(const MiniDawSession& session,
                                                                const std::filesystem::path& destination,
                                                                MiniDawBounceFormat format,
                                                                std::optional<MiniDawSession::Range> range) {
    return bounce(session, destination, format, range, Options{});
}

std::string MiniDawBounce::describe(const std::vector<LeftOutClip>& clips) {
    std::string text;
    for (const auto& clip : clips)
        text += (text.empty() ? "'" : ", '") + clip.name + (clip.missing ? "' (missing)" : "' (unreadable)");
    return text;
}

std::string MiniDawBounce::BounceError::errorDescription() const {
    switch (kind) {
    case Kind::writeFailed: return "Bounce failed: " + detail;
    case Kind::silentMix: return "Bounce was silent — " + detail;
    case Kind::emptySession: return "Nothing to bounce — drop audio on a track first.";
    case Kind::convertFailed: return "Could not encode compressed audio.";
    case Kind::clipsLeftOut: return "Bounce stopped: " + describe(leftOut) + " cannot be read";
    case Kind::timeOutOfRange: return "Bounce refused: " + detail + " is out of range";
    }
    return {};
}

namespace {
double bounceRate(const MiniDawSession& session) { return session.sampleRate > 0 ? session.sampleRate : 48000; }
} // namespace

std::optional<std::string> MiniDawBounce::rangeProblem(const MiniDawSession& session,
                                                       std::optional<MiniDawSession::Range> range) {
    if (range && !isMiniDawTime(range->start)) return "the range start (" + miniDawTimeText(range->start) + ")";
    if (range && !isMiniDawTime(range->end)) return "the range end (" + miniDawTimeText(range->end) + ")";
    if (auto bad = session.timeOutOfRange()) return bad;
    if (const double rate = bounceRate(session); !(rate >= 1000 && rate <= 768000)) {
        std::ostringstream text;
        text << "the sample rate (" << rate << " Hz)";
        return text.str();
    }
    return std::nullopt;
}

MiniDawBounce::RenderSpan MiniDawBounce::renderSpan(const MiniDawSession& session,
                                                    std::optional<MiniDawSession::Range> range) {
    RenderSpan span;
    span.sampleRate = bounceRate(session);
    if (range) {
        span.start = std::max(range->start, 0.0);
        span.end = std::max(range->end, span.start + 0.05);
    } else {
        double out = session.exportOutUserSet ? std::max(session.exportOut, 0.0)
                                              : std::max({session.exportOut, session.contentEnd() + 0.05, 1.0, 0.0});
        span.start = std::min(std::max(session.exportIn, 0.0), out);
        span.end = session.resolvedExportEnd();
    }
    // A length that is whole frames in decimal must not gain a frame from binary rounding.
    const double exact = std::max(span.end - span.start, 0.05) * span.sampleRate;
    span.frames = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(exact - 1e-6)));
    return span;
}

std::optional<MiniDawBounce::BounceError>
MiniDawBounce::bounce(const MiniDawSession& session, const std::filesystem::path& destination,
                      MiniDawBounceFormat format, std::optional<MiniDawSession::Range> range, const Options& options,
                      std::vector<LeftOutClip>* leftOut) {
    // Before any frame arithmetic: a time past the limit would overflow the frame counts.
    if (auto problem = rangeProblem(session, range)) return Error{Kind::timeOutOfRange, *problem};
    // A clip whose file is gone still counts: the result names it rather than calling the session empty.
    const bool anyClip = std::any_of(session.tracks.begin(), session.tracks.end(),
                                     [](const MiniDawTrack& t) { return !t.mute && !t.clips.empty(); });
    if (!anyClip) return Error{Kind::emptySession, {}};

    const RenderSpan span = renderSpan(session, range);
    const double R = span.sampleRate;
    const auto N = static_cast<std::size_t>(span.frames);
    std::vector<const MiniDawTrack*> sounding;
    for (const MiniDawTrack& track : session.tracks)
        if (minidaw::trackSounds(session, track)) sounding.push_back(&track);

    const std::size_t workers = workersFor(N, sounding.size());
    if (workers == 0) return Error{Kind::writeFailed, "not enough memory for a range that long"};
    std::vector<float> mixL, mixR;
    std::vector<TrackTally> tallies(sounding.size());
    try {
        mixL.assign(N, 0.0f);
        mixR.assign(N, 0.0f);
    } catch (const std::bad_alloc&) {
        return Error{Kind::writeFailed, "not enough memory for a range that long"};
    }
    if (!renderTracks(sounding, span, workers, mixL, mixR, tallies))
        return Error{Kind::writeFailed, "not enough memory for a range that long"};
    int rendered = 0;
    std::vector<LeftOutClip> missing;
    for (const auto& t : tallies) {
        rendered += t.rendered;
        missing.insert(missing.end(), t.leftOut.begin(), t.leftOut.end());
    }

    float peak = 0;
    for (std::size_t i = 0; i < N; ++i)
        peak = std::max({peak, std::abs(mixL[i]), std::abs(mixR[i])});
    if (!(peak >= kSilencePeak)) {
        const std::string detail = missing.empty() ? "no decodable audio in range" : describe(missing);
        return Error{Kind::silentMix, rendered == 0
                                          ? "could not read clip audio (" + detail + "). Try re-importing the file."
                                          : "peak was digital zero after mix (" + detail + ")."};
    }
    if (!missing.empty() && options.refuseLeftOutClips) return Error{Kind::clipsLeftOut, {}, std::move(missing)};
    if (leftOut) *leftOut = missing;
    if (peak > 0.99f) {
        scale(mixL, 0.97f / peak);
        scale(mixR, 0.97f / peak);
    }

    switch (format) {
    case MiniDawBounceFormat::wav: return writePCM(mixL, mixR, R, destination, audio::AudioFileKind::wav16);
    case MiniDawBounceFormat::aiff: return writePCM(mixL, mixR, R, destination, audio::AudioFileKind::aiff16);
    case MiniDawBounceFormat::m4a: break;
    }
    std::error_code ec;
    const auto wav =
        std::filesystem::temp_directory_path(ec) / (std::string(temporaryPrefix) + Uuid::random().string() + ".wav");
    if (auto e = writePCM(mixL, mixR, R, wav, audio::AudioFileKind::wav16)) return e;
    mixL = {};
    mixR = {};
    audio::AacEncodeOptions encode;
    encode.deadline = std::chrono::steady_clock::now() + options.encodeTimeLimit;
    const auto result = audio::encodeToM4A(wav, destination, encode);
    std::filesystem::remove(wav, ec);
    if (!result) return Error{Kind::convertFailed, result.message};
    return std::nullopt;
}

} // namespace qv
