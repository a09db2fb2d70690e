#include "platform/audio/AacEncoder.h"

#include "platform/audio/FfmpegText.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace qv::audio {

namespace {

/// The stop condition FFmpeg polls while it waits on I/O, and the loop between packets.
struct EncodeStop {
    std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>* cancel = nullptr;
    bool timedOut = false;
    bool cancelled = false;

    bool now() {
        if (cancel && cancel->load(std::memory_order_relaxed)) cancelled = true;
        else if (std::chrono::steady_clock::now() >= deadline) timedOut = true;
        return timedOut || cancelled;
    }
    static int callback(void* self) { return static_cast<EncodeStop*>(self)->now() ? 1 : 0; }
};

class M4aTranscode {
public:
    M4aTranscode(const AacEncodeOptions& o) : stop_{o.deadline, o.cancel} {}
    ~M4aTranscode() {
        av_packet_free(&pkt_);
        av_frame_free(&frame_);
        if (fifo_) av_audio_fifo_free(fifo_);
        swr_free(&swr_);
        avcodec_free_context(&dec_);
        avcodec_free_context(&enc_);
        if (out_) {
            if (out_->pb) avio_closep(&out_->pb);
            avformat_free_context(out_);
        }
        avformat_close_input(&in_);
    }

    EncodeResult run(const std::filesystem::path& source, const std::filesystem::path& temp, int bitRate) {
        if (auto r = openInput(source)) return *r;
        if (auto r = openOutput(temp, bitRate)) return *r;
        pkt_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!pkt_ || !frame_) return fail("out of memory");
        int rc;
        while ((rc = av_read_frame(in_, pkt_)) >= 0) {
            if (pkt_->stream_index == stream_) {
                if (avcodec_send_packet(dec_, pkt_) < 0 && stop_.now()) break; // a bad packet is skipped
                if (auto r = drainDecoder()) return *r;
            }
            av_packet_unref(pkt_);
            if (stop_.now()) break;
        }
        av_packet_unref(pkt_);
        if (stop_.timedOut || stop_.cancelled) return stopped();
        avcodec_send_packet(dec_, nullptr);
        if (auto r = drainDecoder()) return *r;
        if (auto r = convert(nullptr, 0)) return *r; // what the resampler still holds
        if (auto r = encodeFifo(true)) return *r;
        if (decoded_ == 0) return fail("no audio could be decoded");
        avcodec_send_frame(enc_, nullptr);
        if (auto r = drainEncoder()) return *r;
        if ((rc = av_write_trailer(out_)) < 0) return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        if ((rc = avio_closep(&out_->pb)) < 0) return fail(ffmpegErrorText(rc));
        return {EncodeOutcome::done, {}};
    }

private:
    static EncodeResult fail(std::string why) { return {EncodeOutcome::failed, std::move(why)}; }
    EncodeResult stopped() const {
        return stop_.cancelled ? EncodeResult{EncodeOutcome::cancelled, "cancelled"}
                               : EncodeResult{EncodeOutcome::timedOut, "took too long"};
    }

    std::optional<EncodeResult> openInput(const std::filesystem::path& source) {
        in_ = avformat_alloc_context();
        if (!in_) return fail("out of memory");
        in_->interrupt_callback = {&EncodeStop::callback, &stop_};
        int rc = avformat_open_input(&in_, source.c_str(), nullptr, nullptr);
        if (rc < 0) return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        if ((rc = avformat_find_stream_info(in_, nullptr)) < 0) return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(in_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream_ == AVERROR_STREAM_NOT_FOUND) return EncodeResult{EncodeOutcome::noAudio, "no audio stream"};
        if (stream_ < 0 || !decoder) return fail("no decoder for the audio stream");
        dec_ = avcodec_alloc_context3(decoder);
        if (!dec_ || avcodec_parameters_to_context(dec_, in_->streams[stream_]->codecpar) < 0)
            return fail("decoder setup");
        dec_->pkt_timebase = in_->streams[stream_]->time_base;
        if ((rc = avcodec_open2(dec_, decoder, nullptr)) < 0) return fail(ffmpegErrorText(rc));
        if (dec_->sample_rate <= 0 || dec_->ch_layout.nb_channels <= 0) return fail("audio stream without rate or channels");
        return std::nullopt;
    }

    std::optional<EncodeResult> openOutput(const std::filesystem::path& temp, int bitRate) {
        const AVCodec* aac = avcodec_find_encoder_by_name("aac");
        if (!aac) return fail("FFmpeg has no \"aac\" encoder");
        int rate = 48000;
        for (const int* r = aac->supported_samplerates; r && *r; ++r)
            if (*r == dec_->sample_rate) rate = *r;
        int rc = avformat_alloc_output_context2(&out_, nullptr, "ipod", temp.c_str());
        if (rc < 0 || !out_) return fail("FFmpeg has no \"ipod\" muxer");
        out_->interrupt_callback = {&EncodeStop::callback, &stop_};
        enc_ = avcodec_alloc_context3(aac);
        if (!enc_) return fail("out of memory");
        enc_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        enc_->sample_rate = rate;
        av_channel_layout_default(&enc_->ch_layout, 2);
        enc_->bit_rate = bitRate;
        enc_->time_base = {1, rate};
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(enc_, aac, nullptr)) < 0) return fail(ffmpegErrorText(rc));
        AVStream* st = avformat_new_stream(out_, nullptr);
        if (!st || avcodec_parameters_from_context(st->codecpar, enc_) < 0) return fail("output stream");
        st->time_base = enc_->time_base;

        // A mono stream is resampled as mono and written to both sides, so it keeps its level.
        mono_ = dec_->ch_layout.nb_channels == 1;
        AVChannelLayout inLayout{};
        if (dec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&inLayout, dec_->ch_layout.nb_channels);
        else av_channel_layout_copy(&inLayout, &dec_->ch_layout);
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, mono_ ? 1 : 2);
        rc = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLTP, rate, &inLayout, dec_->sample_fmt,
                                 dec_->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || swr_init(swr_) < 0) return fail("resampler setup");
        fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 8192);
        if (!fifo_) return fail("out of memory");

        if ((rc = avio_open2(&out_->pb, temp.c_str(), AVIO_FLAG_WRITE, &out_->interrupt_callback, nullptr)) < 0)
            return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        if ((rc = avformat_write_header(out_, nullptr)) < 0) return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        return std::nullopt;
    }

    std::optional<EncodeResult> drainDecoder() {
        for (;;) {
            const int rc = avcodec_receive_frame(dec_, frame_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
            if (rc < 0) return std::nullopt; // a damaged frame is skipped
            decoded_ += frame_->nb_samples;
            auto r = convert(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_);
            if (r) return r;
            if (auto e = encodeFifo(false)) return e;
        }
    }

    /// Resamples `count` input frames (nothing: flush) into the FIFO.
    std::optional<EncodeResult> convert(const std::uint8_t** input, int count) {
        for (;;) {
            const int room = std::max(swr_get_out_samples(swr_, count), 256);
            left_.resize(static_cast<std::size_t>(room));
            right_.resize(static_cast<std::size_t>(room));
            std::uint8_t* outs[2] = {reinterpret_cast<std::uint8_t*>(left_.data()),
                                     reinterpret_cast<std::uint8_t*>(right_.data())};
            const int got = swr_convert(swr_, outs, room, input, count);
            if (got < 0) return fail("resampling failed");
            if (got > 0) {
                void* planes[2] = {left_.data(), mono_ ? left_.data() : right_.data()};
                if (av_audio_fifo_write(fifo_, planes, got) < got) return fail("out of memory");
            }
            if (input || got == 0) return std::nullopt;
            count = 0; // flushing: go on until the resampler is empty
        }
    }

    std::optional<EncodeResult> encodeFifo(bool final) {
        const int frameSize = enc_->frame_size > 0 ? enc_->frame_size : 1024;
        while (av_audio_fifo_size(fifo_) >= frameSize || (final && av_audio_fifo_size(fifo_) > 0)) {
            const int n = std::min(av_audio_fifo_size(fifo_), frameSize);
            AVFrame* f = av_frame_alloc();
            if (!f) return fail("out of memory");
            f->nb_samples = n;
            f->format = AV_SAMPLE_FMT_FLTP;
            f->sample_rate = enc_->sample_rate;
            av_channel_layout_copy(&f->ch_layout, &enc_->ch_layout);
            if (av_frame_get_buffer(f, 0) < 0) {
                av_frame_free(&f);
                return fail("out of memory");
            }
            av_audio_fifo_read(fifo_, reinterpret_cast<void**>(f->data), n);
            f->pts = nextPts_;
            nextPts_ += n;
            const int rc = avcodec_send_frame(enc_, f);
            av_frame_free(&f);
            if (rc < 0) return fail(ffmpegErrorText(rc));
            if (auto r = drainEncoder()) return r;
            if (stop_.now()) return stopped();
        }
        return std::nullopt;
    }

    std::optional<EncodeResult> drainEncoder() {
        AVPacket* p = av_packet_alloc();
        if (!p) return fail("out of memory");
        std::optional<EncodeResult> result;
        for (;;) {
            int rc = avcodec_receive_packet(enc_, p);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
            if (rc < 0) {
                result = fail(ffmpegErrorText(rc));
                break;
            }
            av_packet_rescale_ts(p, enc_->time_base, out_->streams[0]->time_base);
            p->stream_index = 0;
            if ((rc = av_interleaved_write_frame(out_, p)) < 0) {
                result = stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
                break;
            }
        }
        av_packet_free(&p);
        return result;
    }

    EncodeStop stop_;
    AVFormatContext* in_ = nullptr;
    AVFormatContext* out_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    AVCodecContext* enc_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    bool mono_ = false;
    std::int64_t nextPts_ = 0;
    std::int64_t decoded_ = 0;
    std::vector<float> left_, right_;
};

} // namespace

EncodeResult encodeToM4A(const std::filesystem::path& source, const std::filesystem::path& destination,
                         const AacEncodeOptions& options) {
    quietFfmpegLogOnce();
    const auto folder = destination.parent_path().empty() ? std::filesystem::path(".") : destination.parent_path();
    const auto temp = temporarySibling(folder, destination.filename().string());
    EncodeResult result;
    {
        M4aTranscode job{options};
        result = job.run(source, temp, options.bitRate);
    } // closes the output before it is moved or removed
    std::error_code ec;
    if (!result) {
        std::filesystem::remove(temp, ec);
        return result;
    }
    AudioError error;
    switch (placeFinishedFile(temp, destination, options.placement, &error)) {
    case CommitResult::placed: return result;
    case CommitResult::taken: return {EncodeOutcome::taken, error.message};
    case CommitResult::failed: return {EncodeOutcome::failed, error.message};
    }
    return result;
}

std::optional<MediaStreams> probeMediaStreams(const std::filesystem::path& path) {
    quietFfmpegLogOnce();
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    avformat_find_stream_info(in, nullptr);
    MediaStreams s;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++s.audio;
        else if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) ++s.video;
    }
    avformat_close_input(&in);
    return s;
}

} // namespace qv::audio
