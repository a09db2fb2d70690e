// FFmpeg back-end of AudioFile: M4A/AAC, MP3 and every other format libavformat reads.
// Positions are output frames counted from the first frame the decoder delivers after FFmpeg has
// dropped the encoder delay (skip-samples side data: MP3 LAME/Xing headers, MP4 edit lists), so
// frame N is the same sample whichever way it is reached. Containers with exact timestamps seek by
// timestamp; the others (raw MP3, ADTS AAC) rewind and decode forward, which is always exact.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/audio/AudioDecoder.h"

namespace qv::audio {

namespace {

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void quietFfmpegOnce() {
    static std::once_flag once;
    // Failures are reported through AudioError; FFmpeg's own warnings would only be noise on stderr.
    // A level somebody set on purpose is kept.
    std::call_once(once, [] {
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_FATAL);
    });
}

/// MP3 frames of gapless audio according to the LAME/Xing info frame (frames × samples per frame less
/// the encoder delay and padding), which FFmpeg applies while decoding but does not report up front.
std::optional<std::int64_t> lameGaplessLength(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> head(1 << 16);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    std::size_t at = 0;
    if (head.size() >= 10 && std::memcmp(head.data(), "ID3", 3) == 0) {
        at = 10 + ((std::size_t(head[6] & 0x7f) << 21) | (std::size_t(head[7] & 0x7f) << 14) |
                   (std::size_t(head[8] & 0x7f) << 7) | std::size_t(head[9] & 0x7f));
        if (head[5] & 0x10) at += 10; // footer
    }
    auto be32 = [&](std::size_t p) {
        return (std::uint32_t(head[p]) << 24) | (std::uint32_t(head[p + 1]) << 16) | (std::uint32_t(head[p + 2]) << 8) |
               std::uint32_t(head[p + 3]);
    };
    if (at + 4 > head.size() || head[at] != 0xff || (head[at + 1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (head[at + 1] >> 3) & 3; // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int layer = (head[at + 1] >> 1) & 3;   // 1 = layer III
    if (version == 1 || layer != 1) return std::nullopt;
    const bool mono = (head[at + 3] >> 6) == 3;
    const std::size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    std::size_t p = at + 4 + sideInfo;
    if (p + 8 > head.size() || (std::memcmp(&head[p], "Xing", 4) != 0 && std::memcmp(&head[p], "Info", 4) != 0))
        return std::nullopt;
    const std::uint32_t flags = be32(p + 4);
    p += 8;
    if (!(flags & 1) || p + 4 > head.size()) return std::nullopt;
    const std::int64_t frames = be32(p);
    p += 4;
    if (flags & 2) p += 4;
    if (flags & 4) p += 100;
    if (flags & 8) p += 4;
    if (p + 24 > head.size()) return std::nullopt;
    const int delay = (head[p + 21] << 4) | (head[p + 22] >> 4);
    const int padding = ((head[p + 22] & 0x0f) << 8) | head[p + 23];
    const std::int64_t perFrame = version == 3 ? 1152 : 576;
    const std::int64_t length = frames * perFrame - delay - padding;
    return length > 0 ? std::optional(length) : std::nullopt;
}

bool hasExactTimestamps(const AVInputFormat* f) {
    const std::string name = f && f->name ? f->name : "";
    for (const char* exact : {"mov", "matroska", "ogg", "flac", "wav", "aiff", "caf", "w64", "webm"})
        if (name.find(exact) != std::string::npos) return true;
    return false;
}

/// Converts `count` samples of one frame, starting at `offset`, into float planes.
void copySamples(const AVFrame* frame, int channels, int offset, int count, float* const* dest, std::int64_t at) {
    const auto fmt = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(fmt);
    for (int c = 0; c < channels; ++c) {
        float* out = dest[c] + at;
        const int plane = planar ? c : 0;
        const int step = planar ? 1 : channels;
        const int first = (planar ? offset : offset * channels + c);
        const std::uint8_t* data = frame->extended_data[plane];
        switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_FLT: {
            auto* s = reinterpret_cast<const float*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = s[i * step];
            break;
        }
        case AV_SAMPLE_FMT_DBL: {
            auto* s = reinterpret_cast<const double*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(s[i * step]);
            break;
        }
        case AV_SAMPLE_FMT_S16: {
            auto* s = reinterpret_cast<const std::int16_t*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(s[i * step]) * (1.0f / 32768.0f);
            break;
        }
        case AV_SAMPLE_FMT_S32: {
            auto* s = reinterpret_cast<const std::int32_t*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(double(s[i * step]) * (1.0 / 2147483648.0));
            break;
        }
        case AV_SAMPLE_FMT_S64: {
            auto* s = reinterpret_cast<const std::int64_t*>(data) + first;
            for (int i = 0; i < count; ++i)
                out[i] = float(double(s[i * step]) * (1.0 / 9223372036854775808.0));
            break;
        }
        case AV_SAMPLE_FMT_U8: {
            auto* s = data + first;
            for (int i = 0; i < count; ++i)
                out[i] = (float(s[i * step]) - 128.0f) * (1.0f / 128.0f);
            break;
        }
        default: std::fill(out, out + count, 0.0f);
        }
    }
}

class FfmpegDecoder final : public AudioDecoder {
public:
    /// Frames decoded and dropped ahead of a sought position, so the codec has settled by then.
    static constexpr std::int64_t kPreroll = 8192;

    ~FfmpegDecoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&input_);
    }

    bool open(const std::filesystem::path& path, AudioError* error) {
        const std::string name = path.string();
        int rc = avformat_open_input(&input_, name.c_str(), nullptr, nullptr);
        if (rc < 0)
            return setAudioError(error, AudioError::Code::notAudio,
                                 name + ": not a readable audio file (" + avErrorText(rc) + ")");
        rc = avformat_find_stream_info(input_, nullptr);
        if (rc < 0)
            return setAudioError(error, AudioError::Code::notAudio,
                                 name + ": no stream information (" + avErrorText(rc) + ")");
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(input_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder)
            return setAudioError(error, AudioError::Code::notAudio,
                                 name + (stream_ < 0 ? ": holds no audio stream" : ": no decoder for its audio"));
        AVStream* st = input_->streams[stream_];
        codec_ = avcodec_alloc_context3(decoder);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!codec_ || !packet_ || !frame_) return setAudioError(error, AudioError::Code::outOfMemory, name);
        if ((rc = avcodec_parameters_to_context(codec_, st->codecpar)) < 0 ||
            (codec_->pkt_timebase = st->time_base, (rc = avcodec_open2(codec_, decoder, nullptr)) < 0))
            return setAudioError(error, AudioError::Code::notAudio,
                                 name + ": cannot open the decoder (" + avErrorText(rc) + ")");
        if (!checkDecodedFormat(path, codec_->sample_rate, codec_->ch_layout.nb_channels, error)) return false;
        format_ = *AudioFormat::make(codec_->sample_rate, codec_->ch_layout.nb_channels);
        timeBase_ = st->time_base;
        startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        exactSeek_ = hasExactTimestamps(input_->iformat);
        length_ = containerLength(st);
        if (std::string_view(input_->iformat->name) == "mp3")
            if (auto gapless = lameGaplessLength(path)) length_ = *gapless;
        if (length_ <= 0)
            return setAudioError(error, AudioError::Code::empty, name + ": the file holds no audio frames");
        return true;
    }

    const AudioFormat& format() const override { return format_; }
    std::int64_t length() const override { return length_; }
    const char* backendName() const override { return "ffmpeg"; }

    std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) override {
        if (start < 0) return 0;
        const bool behind = haveFrame_ ? start < framePos_ : start < nextPos_;
        const bool farAhead = start > nextPos_ + std::int64_t(format_.sampleRate()) * 5;
        if (behind || (farAhead && exactSeek_)) {
            if (!seek(start, error)) return -1;
        }
        if (!exactSeek_ && !haveFrame_ && start - nextPos_ > std::int64_t(format_.sampleRate()) / 2)
            skipPacketsBefore(start - kPreroll);
        std::int64_t done = 0;
        while (done < frames) {
            const std::int64_t want = start + done;
            if (!haveFrame_ || want >= framePos_ + frame_->nb_samples) {
                const int rc = decodeNext();
                if (rc == AVERROR_EOF) break;
                if (rc < 0) {
                    setAudioError(error, AudioError::Code::decodeFailed, "decoding failed: " + avErrorText(rc));
                    return done > 0 ? done : -1;
                }
                continue;
            }
            if (want < framePos_) {
                // A timestamp seek landed past the target: fall back to decoding from the start.
                if (!rewind(error)) return -1;
                continue;
            }
            const int offset = int(want - framePos_);
            const int count = int(std::min<std::int64_t>(frame_->nb_samples - offset, frames - done));
            copySamples(frame_, format_.channelCount(), offset, count, dest, done);
            done += count;
        }
        return done;
    }

private:
    std::int64_t containerLength(const AVStream* st) const {
        const AVRational perSample{1, codec_->sample_rate};
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0) return av_rescale_q(st->duration, timeBase_, perSample);
        if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
            return av_rescale_q(input_->duration, AVRational{1, AV_TIME_BASE}, perSample);
        return 0;
    }

    /// Decodes the next frame into frame_; 0, AVERROR_EOF or another error.
    int decodeNext() {
        const std::int64_t expected = haveFrame_ ? framePos_ + frame_->nb_samples : nextPos_;
        haveFrame_ = false;
        for (;;) {
            int rc = avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                framePos_ = expected;
                if (syncFromTimestamp_ && frame_->best_effort_timestamp != AV_NOPTS_VALUE)
                    framePos_ = av_rescale_q(frame_->best_effort_timestamp - startPts_, timeBase_,
                                             AVRational{1, codec_->sample_rate});
                syncFromTimestamp_ = false;
                haveFrame_ = true;
                nextPos_ = framePos_ + frame_->nb_samples;
                return 0;
            }
            if (rc != AVERROR(EAGAIN)) return rc;
            if (inputEnded_) return AVERROR_EOF;
            rc = av_read_frame(input_, packet_);
            if (rc == AVERROR_EOF) {
                inputEnded_ = true;
                avcodec_send_packet(codec_, nullptr); // drain the decoder's delayed frames
                continue;
            }
            if (rc < 0) return rc;
            if (packet_->stream_index == stream_) {
                rc = avcodec_send_packet(codec_, packet_);
                // A damaged packet is skipped, as players do; the stream goes on.
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet_);
                    return rc;
                }
            }
            av_packet_unref(packet_);
        }
    }

    void resetDecoder() {
        avcodec_flush_buffers(codec_);
        haveFrame_ = false;
        inputEnded_ = false;
    }

    bool rewind(AudioError* error) {
        // Below the start, so a priming packet before the first frame is read (and skipped) again.
        const std::int64_t before = av_rescale_q(kPreroll, AVRational{1, codec_->sample_rate}, timeBase_);
        int rc = av_seek_frame(input_, stream_, startPts_ - before, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) rc = av_seek_frame(input_, stream_, startPts_, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) rc = avformat_seek_file(input_, -1, INT64_MIN, 0, INT64_MAX, 0);
        if (rc < 0) return setAudioError(error, AudioError::Code::decodeFailed, "cannot seek: " + avErrorText(rc));
        resetDecoder();
        nextPos_ = 0;
        syncFromTimestamp_ = false;
        exactSeek_ = false; // once a timestamp seek missed, this file is read by rewinding
        return true;
    }

    /// Reads and drops whole packets that end before `until` without decoding them; the packet
    /// timestamps (exact when read in order from the start) place the first frame decoded after.
    void skipPacketsBefore(std::int64_t until) {
        const AVRational perSample{1, codec_->sample_rate};
        while (!inputEnded_) {
            const int rc = av_read_frame(input_, packet_);
            if (rc < 0) {
                inputEnded_ = true;
                avcodec_send_packet(codec_, nullptr);
                return;
            }
            if (packet_->stream_index != stream_) {
                av_packet_unref(packet_);
                continue;
            }
            const bool timed = packet_->pts != AV_NOPTS_VALUE && packet_->duration > 0;
            if (timed && av_rescale_q(packet_->pts + packet_->duration - startPts_, timeBase_, perSample) <= until) {
                av_packet_unref(packet_);
                continue;
            }
            // From here on decode: the decoder forgets what it held, and this packet's time places it.
            avcodec_flush_buffers(codec_);
            haveFrame_ = false;
            syncFromTimestamp_ = timed;
            avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            return;
        }
    }

    bool seek(std::int64_t target, AudioError* error) {
        if (!exactSeek_) return rewind(error);
        // Land well before the target: codecs with overlapping transforms need a few frames to settle.
        // Near the start this lands before the first frame, on the priming packet, whose skip FFmpeg
        // then applies again.
        const std::int64_t from = target - kPreroll;
        const std::int64_t ts = startPts_ + av_rescale_q(from, AVRational{1, codec_->sample_rate}, timeBase_);
        if (av_seek_frame(input_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0) return rewind(error);
        resetDecoder();
        nextPos_ = std::max<std::int64_t>(from, 0);
        syncFromTimestamp_ = true;
        return true;
    }

    AVFormatContext* input_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    std::int64_t startPts_ = 0;
    bool exactSeek_ = false;
    AudioFormat format_;
    std::int64_t length_ = 0;

    bool haveFrame_ = false;
    std::int64_t framePos_ = 0; // position of frame_'s first sample
    std::int64_t nextPos_ = 0;  // position of the next frame to decode
    bool inputEnded_ = false;
    bool syncFromTimestamp_ = false;
};

} // namespace

std::unique_ptr<AudioDecoder> openFfmpegDecoder(const std::filesystem::path& path, AudioError* error) {
    quietFfmpegOnce();
    auto decoder = std::make_unique<FfmpegDecoder>();
    if (!decoder->open(path, error)) return nullptr;
    return decoder;
}

std::optional<double> ffmpegContainerDuration(const std::filesystem::path& path) {
    quietFfmpegOnce();
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    // Most containers state the duration in their header; only the others need a probe of packets.
    if (input->duration == AV_NOPTS_VALUE || input->duration <= 0) avformat_find_stream_info(input, nullptr);
    std::optional<double> seconds;
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) seconds = double(input->duration) / AV_TIME_BASE;
    avformat_close_input(&input);
    return seconds;
}

} // namespace qv::audio
