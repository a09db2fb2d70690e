/*
 * Collects stereo float samples into encoder-sized frames, encodes each full one and muxes the
 * packets through custom I/O callbacks onto a file descriptor the writer owns. Both write methods
 * share one append loop and differ only in how they copy samples into the current frame. All
 * FFmpeg state sits in Impl, whose `open` flag gates writing and finishing. It becomes true when
 * setup has fully succeeded and false on close, so finish() works once and the destructor can tell
 * whether anything is left to do.
 */
#include "platform/audio/AacFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/audio/AudioFileWriter.h"
#include "platform/audio/FfmpegText.h"
#include "platform/core/AbandonedWork.h"

namespace qv::audio {

namespace {

constexpr int kIoBufferBytes = 1 << 16;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using IoBytes = const std::uint8_t*;
#else
using IoBytes = std::uint8_t*;
#endif

} // namespace

// Owns the descriptor and every FFmpeg object. Each pointer stays null until it is made, so
// close() can clean up after a setup that stopped at any step.
struct AacFileWriter::Impl {
    int fd = -1;
    TemporaryHold hold; // of a temporary file, until the writer is done with it
    AVFormatContext* out = nullptr;
    AVCodecContext* enc = nullptr;
    AVIOContext* io = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    int frameSize = 1024;
    // Samples per channel already in `frame`; below `frameSize` between calls that succeed, since
    // a full frame is encoded at once.
    int fill = 0;
    // Timestamp of the next frame, counted in samples: with 1024-sample frames it runs 0, 1024,
    // 2048.
    std::int64_t nextPts = 0;
    bool open = false;
    bool fragmented = false;
    std::string path;

    ~Impl() { close(); }

    // May be called repeatedly, as each member is reset once released. It writes nothing itself,
    // so bytes still in the I/O buffer are lost unless finish() has flushed them.
    void close() {
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avcodec_free_context(&enc);
        if (out) {
            out->pb = nullptr; // ours, freed below
            avformat_free_context(out);
            out = nullptr;
        }
        if (io) {
            // Freed through the context, not through the pointer first allocated, because FFmpeg
            // may have replaced the buffer meanwhile.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
        open = false;
    }

    static int writeBytes(void* self, IoBytes buf, int size) {
        const int fd = static_cast<Impl*>(self)->fd;
        // A temporary file is given up with the process's unfinished work; a recording keeps what reached it.
        if (static_cast<Impl*>(self)->hold.holding() && unfinishedWorkAbandoned()) return AVERROR(ECANCELED);
        // write() may take only part of the data or be interrupted by a signal, so the loop goes
        // on until all bytes are out. A return of 0 is reported as a full disk, which keeps the
        // loop from spinning.
        for (int done = 0; done < size;) {
            const ssize_t n = ::write(fd, buf + done, std::size_t(size - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return AVERROR(n < 0 ? errno : ENOSPC);
            done += int(n);
        }
        return size;
    }

    static std::int64_t seekTo(void* self, std::int64_t offset, int whence) {
        const int fd = static_cast<Impl*>(self)->fd;
        // FFmpeg uses this callback to ask for the file size too; that request must not move the
        // file position.
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) : AVERROR(errno);
        }
        // AVSEEK_FORCE is FFmpeg's own flag and has to be masked out, as lseek() would not know
        // it.
        const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : std::int64_t(at);
    }

    bool fail(AudioError* error, const std::string& why) {
        return setAudioError(error, AudioError::Code::conversionFailed, path + ": " + why);
    }

    // Returns at the first failure without undoing earlier steps; createDirect() then closes and
    // removes the file.
    bool start(int sampleRate, int bitRate, AudioError* error) {
        const AVCodec* aac = avcodec_find_encoder_by_name("aac");
        if (!aac) return fail(error, "FFmpeg has no \"aac\" encoder");
        if (avformat_alloc_output_context2(&out, nullptr, "ipod", path.c_str()) < 0 || !out)
            return fail(error, "FFmpeg has no \"ipod\" muxer");
        enc = avcodec_alloc_context3(aac);
        if (!enc) return fail(error, "out of memory");
        enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        enc->sample_rate = sampleRate;
        av_channel_layout_default(&enc->ch_layout, 2);
        enc->bit_rate = bitRate;
        // One tick is one sample, which lets `nextPts` be a plain sample count.
        enc->time_base = {1, sampleRate};
        // Has to be set before the encoder is opened: the codec configuration then goes into the
        // file's header instead of the packets.
        if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(enc, aac, nullptr);
        if (rc < 0) return fail(error, ffmpegErrorText(rc));
        frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
        AVStream* st = avformat_new_stream(out, nullptr);
        if (!st || avcodec_parameters_from_context(st->codecpar, enc) < 0) return fail(error, "output stream");
        st->time_base = enc->time_base;

        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (!buffer) return fail(error, "out of memory");
        // From here the context holds the buffer; only if this call fails must the buffer be freed
        // by hand. `this` is handed to both callbacks, so Impl must not move, which its unique_ptr
        // ensures.
        io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &Impl::writeBytes, &Impl::seekTo);
        if (!io) {
            av_free(buffer);
            return fail(error, "out of memory");
        }
        out->pb = io;
        out->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        if (fragmented) {
            // delay_moov lets the first index carry the encoder's priming, as the whole layout does.
            av_dict_set(&options, "movflags", "+empty_moov+delay_moov+default_base_moof", 0);
            // The value is in microseconds, so a fragment covers about one second.
            av_dict_set(&options, "frag_duration", "1000000", 0);
        }
        rc = avformat_write_header(out, &options);
        av_dict_free(&options);
        if (rc < 0) return fail(error, ffmpegErrorText(rc));

        frame = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!frame || !pkt) return fail(error, "out of memory");
        // Sample count, format and layout determine the size of the buffers, so they are set
        // before av_frame_get_buffer().
        frame->nb_samples = frameSize;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) return fail(error, "out of memory");
        open = true;
        return true;
    }

    /// Encodes the `n` frames gathered in `frame` (nothing: flush the encoder) and writes its packets.
    bool encode(int n, AudioError* error) {
        int rc;
        if (n > 0) {
            // Only finish() passes less than a full frame. The smaller count is not restored
            // afterwards, so a short frame has to be the last one.
            frame->nb_samples = n;
            frame->pts = nextPts;
            nextPts += n;
            rc = avcodec_send_frame(enc, frame);
        } else {
            rc = avcodec_send_frame(enc, nullptr);
        }
        if (rc < 0 && rc != AVERROR_EOF) return fail(error, ffmpegErrorText(rc));
        fill = 0;
        for (;;) {
            rc = avcodec_receive_packet(enc, pkt);
            // EAGAIN is normal here: the encoder may take in a frame before it has a packet to
            // give. EOF follows a flush.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return fail(error, ffmpegErrorText(rc));
            // The muxer may have chosen another time base for the stream when the header was
            // written, so timestamps are converted from the encoder's.
            av_packet_rescale_ts(pkt, enc->time_base, out->streams[0]->time_base);
            pkt->stream_index = 0;
            // With a single stream no interleaving is needed. The packet stays ours, and the next
            // avcodec_receive_packet() releases its old contents.
            if ((rc = av_write_frame(out, pkt)) < 0) {
                av_packet_unref(pkt);
                return fail(error, ffmpegErrorText(rc));
            }
            if (fragmented) {
                avio_flush(io); // a fragment the muxer cut goes to disk now, not when the buffer fills
                if (io->error < 0) return fail(error, ffmpegErrorText(io->error));
            }
        }
    }
};

// `impl_` is declared before `target_` and so is initialised first; the path must be read through
// `impl_`, as the parameter is empty by then.
AacFileWriter::AacFileWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), target_(impl_->path) {}

std::unique_ptr<AacFileWriter> AacFileWriter::createDirect(const std::filesystem::path& wanted, int sampleRate,
                                                           int bitRate, AudioError* error, M4aLayout layout) {
    quietFfmpegLogOnce();
    NewFile made = createNewFile(wanted, error);
    if (made.fd < 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->fd = made.fd;
    impl->hold = std::move(made.hold);
    // The name createNewFile() settled on, which may differ from `wanted`.
    impl->path = made.path.string();
    impl->fragmented = layout == M4aLayout::fragmented;
    if (!impl->start(sampleRate, bitRate, error)) {
        impl->close();
        std::error_code ec;
        std::filesystem::remove(made.path, ec); // the file this call made, nothing else
        return nullptr;
    }
    return std::unique_ptr<AacFileWriter>(new AacFileWriter(std::move(impl)));
}

AacFileWriter::~AacFileWriter() {
    // There is no one to report an error to here. After finish() or discard() the flag is false
    // and nothing happens.
    if (impl_ && impl_->open) finish(nullptr);
}

// Splits the input at frame borders. With 1000 of 1024 samples filled and 2000 arriving, it copies
// 24 and encodes, copies 1024 and encodes, then leaves 952 waiting. `fill` gets both write
// positions, the offset into the input and the number to copy.
template <class Fill> bool AacFileWriter::append(std::int64_t count, AudioError* error, Fill fill) {
    Impl& m = *impl_;
    if (!m.open) return setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
    for (std::int64_t done = 0; done < count;) {
        // The encoder may still hold the last frame it was sent.
        if (m.fill == 0 && av_frame_make_writable(m.frame) < 0) return m.fail(error, "out of memory");
        const int n = int(std::min<std::int64_t>(m.frameSize - m.fill, count - done));
        fill(reinterpret_cast<float*>(m.frame->data[0]) + m.fill, reinterpret_cast<float*>(m.frame->data[1]) + m.fill,
             done, n);
        m.fill += n;
        done += n;
        // Counts samples taken in, including those still waiting in a part-filled frame.
        written_ += n;
        if (m.fill == m.frameSize && !m.encode(m.frameSize, error)) return false;
    }
    return true;
}

bool AacFileWriter::writeInterleaved(const float* frames, std::int64_t count, AudioError* error) {
    return append(count, error, [frames](float* l, float* r, std::int64_t from, int n) {
        // Each frame is two floats, so offset 24 starts at element 48.
        const float* src = frames + 2 * from;
        for (int i = 0; i < n; ++i) {
            l[i] = src[2 * i];
            r[i] = src[2 * i + 1];
        }
    });
}

bool AacFileWriter::writePlanar(const float* const* planes, std::int64_t count, AudioError* error) {
    return append(count, error, [planes](float* l, float* r, std::int64_t from, int n) {
        std::copy_n(planes[0] + from, n, l);
        std::copy_n(planes[1] + from, n, r);
    });
}

bool AacFileWriter::finish(AudioError* error) {
    Impl& m = *impl_;
    if (!m.open) return setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
    // A part-filled frame goes first. The check on `fill` matters because encode(0) means flush,
    // and the encoder takes no more frames after that.
    bool ok = (m.fill == 0 || m.encode(m.fill, error)) && m.encode(0, error);
    if (ok) {
        if (const int rc = av_write_trailer(m.out); rc < 0) ok = m.fail(error, ffmpegErrorText(rc));
    }
    // Runs after a failure too, so bytes already muxed still get their chance to reach the file.
    if (m.io) avio_flush(m.io);
    // A failed write inside the callback is remembered in the I/O context, so errors from buffered
    // writes show up here.
    if (ok && m.io && m.io->error < 0) ok = m.fail(error, ffmpegErrorText(m.io->error));
    // EINVAL means the descriptor does not support syncing, which is not a lost write.
    if (ok && ::fsync(m.fd) != 0 && errno != EINVAL) ok = m.fail(error, std::strerror(errno));
    m.close();
    return ok;
}

void AacFileWriter::discard() {
    // Closing first clears `open`, so the destructor will not try to finish a file that has been
    // removed.
    impl_->close();
    std::error_code ec;
    std::filesystem::remove(target_, ec);
}

} // namespace qv::audio
