/*
 * Turns one audio stream into an M4A file: demuxed packets go to the decoder, decoded frames to
 * the resampler, and planar float to an AacFileWriter that encodes and writes them. One
 * M4aTranscode object owns the FFmpeg contexts for a single run, and its stop state is shared by
 * FFmpeg's I/O waits and the packet loop. At the end the stages are emptied in the same order:
 * decoder, resampler, then writer. The job must be destroyed before its output is placed or
 * removed, because its destructor closes the files. A separate probe counts streams without
 * decoding to a file.
 */
#include "platform/audio/AacEncoder.h"

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioFileWriter.h"
#include "platform/audio/FfmpegText.h"
#include "platform/core/AbandonedWork.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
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

    // Both flags are sticky: once a stop is seen, later calls return true even if the cancel flag
    // is cleared. Cancellation is tested first, so a call that finds both conditions records only
    // the cancellation.
    bool now() {
        if ((cancel && cancel->load(std::memory_order_relaxed)) || unfinishedWorkAbandoned())
            cancelled = true;
        else if (std::chrono::steady_clock::now() >= deadline)
            timedOut = true;
        return timedOut || cancelled;
    }
    static int callback(void* self) { return static_cast<EncodeStop*>(self)->now() ? 1 : 0; }
};

// Runs one transcode and is then thrown away. FFmpeg keeps a pointer to `stop_` while the input is
// open, so the object has to stay at one address.
class M4aTranscode {
public:
    M4aTranscode(const AacEncodeOptions& o) : stop_{o.deadline, o.cancel} {}
    ~M4aTranscode() {
        // An unfinished output has to be discarded here; otherwise the writer's own destructor
        // would finish it and leave a cut-off file that looks complete.
        if (out_ && !finished_) out_->discard();
        av_packet_free(&pkt_);
        av_frame_free(&frame_);
        swr_free(&swr_);
        avcodec_free_context(&dec_);
        avformat_close_input(&in_);
    }

    /// Where the output went: `temp`, or a numbered name beside it if something took it meanwhile.
    std::filesystem::path output() const { return out_ ? out_->target() : std::filesystem::path(); }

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
        // Leaving the loop by a `break` can leave the packet filled; on an empty packet this does
        // nothing.
        av_packet_unref(pkt_);
        // An interrupted read ends the loop with an error just as the end of the file does, so the
        // flags decide whether to stop or to flush.
        if (stop_.timedOut || stop_.cancelled) return stopped();
        // A null packet puts the decoder into draining mode, so the next drain returns the frames
        // it was holding back. The resampler is flushed after that, since these frames still pass
        // through it.
        avcodec_send_packet(dec_, nullptr);
        if (auto r = drainDecoder()) return *r;
        if (auto r = convert(nullptr, 0)) return *r; // what the resampler still holds
        // Bad packets and frames are skipped without an error, so a wholly unreadable stream
        // arrives here with a count of 0 and would otherwise give an empty file.
        if (decoded_ == 0) return fail("no audio could be decoded");
        AudioError error;
        // Set before the call because finish() closes the file even when it fails. The destructor
        // then leaves it alone, and encodeToM4A() removes the failed file.
        finished_ = true;
        if (!out_->finish(&error)) return fail(error.message);
        return {EncodeOutcome::done, {}};
    }

private:
    static EncodeResult fail(std::string why) { return {EncodeOutcome::failed, std::move(why)}; }
    EncodeResult stopped() const {
        // Cancellation wins if the deadline passed first and a cancel was noticed later.
        return stop_.cancelled ? EncodeResult{EncodeOutcome::cancelled, "cancelled"}
                               : EncodeResult{EncodeOutcome::timedOut, "took too long"};
    }

    std::optional<EncodeResult> openInput(const std::filesystem::path& source) {
        // The context is allocated by hand so that the interrupt callback is in place before
        // opening, which may itself block. When opening fails, FFmpeg frees the context and nulls
        // `in_`, so the destructor's close is harmless.
        in_ = avformat_alloc_context();
        if (!in_) return fail("out of memory");
        in_->interrupt_callback = {&EncodeStop::callback, &stop_};
        int rc = avformat_open_input(&in_, source.c_str(), nullptr, nullptr);
        if (rc < 0) return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        if ((rc = avformat_find_stream_info(in_, nullptr)) < 0)
            return stop_.now() ? stopped() : fail(ffmpegErrorText(rc));
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(in_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        // Only a file without an audio stream counts as `noAudio`; one whose audio has no decoder
        // is a failure.
        if (stream_ == AVERROR_STREAM_NOT_FOUND) return EncodeResult{EncodeOutcome::noAudio, "no audio stream"};
        if (stream_ < 0 || !decoder) return fail("no decoder for the audio stream");
        dec_ = avcodec_alloc_context3(decoder);
        if (!dec_ || avcodec_parameters_to_context(dec_, in_->streams[stream_]->codecpar) < 0)
            return fail("decoder setup");
        dec_->pkt_timebase = in_->streams[stream_]->time_base;
        if ((rc = avcodec_open2(dec_, decoder, nullptr)) < 0) return fail(ffmpegErrorText(rc));
        if (dec_->sample_rate <= 0 || dec_->ch_layout.nb_channels <= 0)
            return fail("audio stream without rate or channels");
        return std::nullopt;
    }

    std::optional<EncodeResult> openOutput(const std::filesystem::path& temp, int bitRate) {
        const AVCodec* aac = avcodec_find_encoder_by_name("aac");
        if (!aac) return fail("FFmpeg has no \"aac\" encoder");
        // The source rate is kept if the encoder lists it: 44100 stays 44100, while 192000 matches
        // nothing and becomes 48000. The list ends with a zero, and a null list also leaves 48000.
        int rate = 48000;
        for (const int* r = aac->supported_samplerates; r && *r; ++r)
            if (*r == dec_->sample_rate) rate = *r;
        AudioError error;
        out_ = AacFileWriter::createDirect(temp, rate, bitRate, &error);
        if (!out_) return fail(error.message);

        // A mono stream is resampled as mono and written to both sides, so it keeps its level.
        mono_ = dec_->ch_layout.nb_channels == 1;
        AVChannelLayout inLayout{};
        // Some streams give only a channel count. The resampler needs speaker positions to mix
        // down, so the default layout for that count stands in, for example 5.1 for six channels.
        if (dec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, dec_->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &dec_->ch_layout);
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, mono_ ? 1 : 2);
        const int rc = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLTP, rate, &inLayout, dec_->sample_fmt,
                                           dec_->sample_rate, 0, nullptr);
        // The resampler has its own copies by now, so both layouts are released before the result
        // is checked.
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || swr_init(swr_) < 0) return fail("resampler setup");
        return std::nullopt;
    }

    std::optional<EncodeResult> drainDecoder() {
        for (;;) {
            const int rc = avcodec_receive_frame(dec_, frame_);
            // EAGAIN means the decoder wants another packet, EOF that it is fully drained; neither
            // is an error for the caller.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
            if (rc < 0) return std::nullopt; // a damaged frame is skipped
            decoded_ += frame_->nb_samples;
            // `extended_data` also reaches the planes beyond the eighth in planar audio, which
            // `data` cannot hold. The frame is released only after the conversion, which reads
            // directly from its buffers.
            auto r = convert(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_);
            if (r) return r;
            if (stop_.now()) return stopped();
        }
    }

    /// Resamples `count` input frames (nothing: flush) and encodes them.
    std::optional<EncodeResult> convert(const std::uint8_t** input, int count) {
        for (;;) {
            // The estimate is an upper bound that includes samples held from earlier calls, so one
            // call can take all the output. The floor of 256 also covers a negative error value.
            const int room = std::max(swr_get_out_samples(swr_, count), 256);
            left_.resize(static_cast<std::size_t>(room));
            right_.resize(static_cast<std::size_t>(room));
            std::uint8_t* outs[2] = {reinterpret_cast<std::uint8_t*>(left_.data()),
                                     reinterpret_cast<std::uint8_t*>(right_.data())};
            const int got = swr_convert(swr_, outs, room, input, count);
            if (got < 0) return fail("resampling failed");
            if (got > 0) {
                // With mono output the resampler fills only the first plane, so the writer gets
                // that plane for both sides.
                const float* planes[2] = {left_.data(), mono_ ? left_.data() : right_.data()};
                AudioError error;
                if (!out_->writePlanar(planes, got, &error)) return fail(error.message);
            }
            // Real input needs one pass. A flush repeats until a pass yields nothing: if the first
            // returns 32 frames and the second 0, it ends after the second.
            if (input || got == 0) return std::nullopt;
            count = 0; // flushing: go on until the resampler is empty
        }
    }

    EncodeStop stop_;
    AVFormatContext* in_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::unique_ptr<AacFileWriter> out_;
    int stream_ = -1;
    bool mono_ = false;
    bool finished_ = false;
    std::int64_t decoded_ = 0;
    std::vector<float> left_, right_;
};

} // namespace

EncodeResult encodeToM4A(const std::filesystem::path& source, const std::filesystem::path& destination,
                         const AacEncodeOptions& options) {
    quietFfmpegLogOnce();
    auto temp = folderOf(destination) / temporaryNameFor(destination.filename().string());
    EncodeResult result;
    {
        M4aTranscode job{options};
        result = job.run(source, temp, options.bitRate);
        // The writer may have had to pick another name, and the steps below must act on the file
        // it really made.
        if (!job.output().empty()) temp = job.output();
    } // closes the output before it is moved or removed
    std::error_code ec;
    if (!result) {
        // This matters after a failed finish(), which leaves the file in place. After a discard
        // the file is already gone, and removing a missing file is not an error.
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
    // Some formats reveal their streams only once packets are read. The result is ignored, so a
    // failure here still counts the streams known so far.
    avformat_find_stream_info(in, nullptr);
    MediaStreams s;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        // An audio file with embedded cover art gives audio 1 and video 0, because FFmpeg presents
        // the picture as a video stream marked as attached.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++s.audio;
        else if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++s.video;
    }
    avformat_close_input(&in);
    return s;
}

} // namespace qv::audio
