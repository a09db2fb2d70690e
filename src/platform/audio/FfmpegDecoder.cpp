// FFmpeg back-end of AudioFile: M4A/AAC, MP3, Ogg Vorbis, WebM and every other format libavformat reads.
//
// Positions are output frames counted from the first frame the decoder delivers after FFmpeg has
// dropped the encoder delay, and frame N must be the same sample whichever way it is reached: a read
// after a seek gives what a fresh open gives reading from the start. So every packet is given its
// place in samples before the decoder sees it, and each decoded frame is placed by that:
//  - containers whose timestamps count samples (MP4, WAV, AIFF, CAF, W64) place a packet by its timestamp;
//  - Ogg Opus by the frames of the packets before it, counted from the first packet's timestamp; after a
//    seek the count is taken up at the page it lands on from a count of the pages' packets (FFmpeg places
//    that page by its granule position, which a muxer may have written off the count); from time 0 on,
//    what decodes before it (a stream copy cut) being pre-roll;
//  - FLAC, in any container, by the number its frame header gives it, counted from the first frame's (a
//    stream copy cut keeps its source's numbers, and an Ogg muxer's stamps need not match them);
//  - Ogg Vorbis, whose demuxer works its stamps out from durations it gets wrong where the block size
//    changes, places packets by counting the decoded samples, as libvorbisfile does; after a seek the
//    count is taken up at the first packet of a page, whose stamp is the granule position of the page before;
//    where audio shares the setup header's page, what libvorbisfile does not decode is left out;
//  - the others (raw MP3, AC-3 and ADTS, whose timestamps after a seek are guesses from the bitrate;
//    Matroska and WebM, rounded to the millisecond; a packet table whose durations are not those of the
//    codec's packets) place a packet by adding up the exact durations of the packets before it, from the
//    start of the file. Packets placed so are remembered by byte position, so that a later seek knows the
//    place of the packet it lands on.
//  - where neither works (ASF gives the position of its data packet to every payload in it, and its
//    timestamps count milliseconds) every seek reads the packets from the start; a WMA packet then
//    takes the place of whole codec frames nearest its timestamp, which is where the encoder put it.
// A seek makes a new decoder (a flushed one keeps state a fresh one does not have) and decodes from a
// preroll before the target; a seek that cannot be placed opens the file again and reads from the
// start, which is always exact. A target that a freshly opened file reaches by decoding on from its
// start is reached the same way after any other read.
// Some decoders keep state that no preroll brings back: the noise generators of AAC's noise substitution
// and WMA's noise coding, and AC-3's dither, run on through the whole stream, so after a preroll they give
// other samples than a read from the start does (AAC: by up to half of full scale). Those streams are
// decoded in stretches, each by a fresh decoder that starts a preroll before it, in a read from the start
// as after a seek: a frame comes out the same however it is reached.
// A jump in the timestamps is never filled with silence: the frames after it follow on, as the codec's own
// decoder gives them, and every seek in that file decodes from the start so that it places them the same
// way. So the frames a file yields are the frames it decodes to, whatever its header claims.
// Opus is decoded by libopus (every packet at 48 kHz); channels come in FFmpeg's order (FL FR FC LFE BL BR).
// The file is read through the descriptor it was opened and checked by, never by its path again.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/FfmpegFrame.h"
#include "platform/audio/FfmpegText.h"
#include "platform/audio/FlacFrameHeader.h"
#include "platform/audio/MpegInfoFrame.h"
#include "platform/audio/OggPages.h"

namespace qv::audio {

namespace {

bool nameHas(const AVInputFormat* f, std::initializer_list<std::string_view> names) {
    const std::string_view name = f && f->name ? f->name : "";
    for (std::string_view n : names)
        if (name.find(n) != std::string_view::npos) return true;
    return false;
}

bool isMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1; }

/// Samples in one frame of WMA (versions 1 and 2), whose packets hold whole frames; 0 for other codecs.
std::int64_t wmaFrameLength(AVCodecID id, int rate) {
    if (id != AV_CODEC_ID_WMAV1 && id != AV_CODEC_ID_WMAV2) return 0;
    if (rate <= 16000) return 512;
    if (rate <= 22050 || (rate <= 32000 && id == AV_CODEC_ID_WMAV1)) return 1024;
    return 2048;
}

/// The frames one AC-3 or E-AC-3 frame holds, from its header at `data`, at the rate it states (in `rate`);
/// 0 when `data` does not start with one.
std::int64_t ac3FrameLength(const std::uint8_t* data, int size, int* rate) {
    if (size < 6 || data[0] != 0x0b || data[1] != 0x77) return 0;
    static constexpr int kRates[] = {48000, 44100, 32000};
    const int bsid = data[5] >> 3, fscod = data[4] >> 6;
    if (bsid <= 10) { // AC-3: six blocks; 9 and 10 halve and quarter the rate
        if (fscod == 3) return 0;
        *rate = kRates[fscod] >> std::max(bsid - 8, 0);
        return 6 * 256;
    }
    if (bsid > 16) return 0;
    if (fscod == 3) { // E-AC-3 at a reduced rate: six blocks
        const int fscod2 = (data[4] >> 4) & 3;
        if (fscod2 == 3) return 0;
        *rate = kRates[fscod2] / 2;
        return 6 * 256;
    }
    static constexpr int kBlocks[] = {1, 2, 3, 6};
    *rate = kRates[fscod];
    return kBlocks[(data[4] >> 4) & 3] * 256;
}

/// Most frames of WMA one packet holds (its superframe header counts them in four bits).
constexpr std::int64_t kWmaFramesPerPacket = 15;

/// Decoders whose noise generator or dither runs on through the stream (WMA: its noise coding, at low
/// bitrates): a preroll cannot bring it back.
bool keepsNoiseState(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_AAC_LATM:
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2: return true;
    default: return false;
    }
}

/// Whether a fresh decoder can take over between two packets: every frame a packet gives comes out before
/// the next packet goes in. WMA states a delay only for the tail of its last frame, given at the end.
bool givesFramesPacketByPacket(const AVCodec* codec) {
    return !(codec->capabilities & AV_CODEC_CAP_DELAY) || codec->id == AV_CODEC_ID_WMAV1 ||
           codec->id == AV_CODEC_ID_WMAV2;
}

bool givesFloat(const AVCodec* codec) {
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) return true;
    return false;
}

/// A decoder of the same codec that gives float samples, where FFmpeg's first choice gives integers: the
/// fixed-point MPEG layer 1 and 2 decoders round with an error carried on from frame to frame, so a read
/// after a seek would differ from a read from the start in the last bit.
const AVCodec* floatDecoder(const AVCodec* chosen) {
    if (!chosen->sample_fmts || givesFloat(chosen)) return chosen;
    void* at = nullptr;
    while (const AVCodec* c = av_codec_iterate(&at))
        if (c->id == chosen->id && av_codec_is_decoder(c) && givesFloat(c) &&
            !(c->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            return c;
    return chosen;
}

/// Whether a file whose length is an estimate is decoded whole at open to know it: a small file of a
/// container that rounds its durations (Matroska, ASF) or holds MPEG audio in WAV. Decoding it costs less
/// than a guess, which for a click would be far off (ASF states a WMA file of one frame as two).
bool measuredAtOpen(const AVInputFormat* format, AVCodecID codec, std::int64_t bytes) {
    constexpr std::int64_t kMeasuredBytes = 64 * 1024;
    const bool rounded =
        nameHas(format, {"matroska", "webm", "asf"}) || (nameHas(format, {"wav"}) && isMpegAudio(codec));
    return rounded && bytes <= kMeasuredBytes;
}

/// FFmpeg's reading of the one descriptor (MediaFile.h): positioned reads, an offset of its own.
struct MediaInput {
    const MediaFile* media;
    std::int64_t at = 0;

    static int read(void* opaque, std::uint8_t* buf, int want) {
        auto* self = static_cast<MediaInput*>(opaque);
        const std::int64_t got = self->media->readAt(buf, want, self->at);
        if (got < 0) return AVERROR(EIO);
        if (got == 0) return AVERROR_EOF;
        self->at += got;
        return int(got);
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<MediaInput*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return self->media->size();
        case SEEK_SET: break;
        case SEEK_CUR: offset += self->at; break;
        case SEEK_END: offset += self->media->size(); break;
        default: return AVERROR(EINVAL);
        }
        if (offset < 0) return AVERROR(EINVAL);
        return self->at = offset;
    }
};

/// Samples of an ADTS AAC stream counted from its frame headers, at the rate the headers state.
struct AdtsFrames {
    std::int64_t frames = 0;
    int rate = 0;
    bool whole = false; // the headers ran to the end of the file (or to a tag after the last frame)
};

/// A scan of the frame headers of the raw AAC stream that `input` has opened: the length a bitrate guess
/// cannot give (a file that starts with silence is coded in small frames). Nothing for any other format.
std::optional<AdtsFrames> adtsLength(const MediaFile& media, const AVFormatContext* input) {
    if (!input->iformat || std::string_view(input->iformat->name) != "aac") return std::nullopt;
    static constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
    std::vector<std::uint8_t> chunk(1 << 16);
    std::int64_t at = id3TagsEnd(media);
    AdtsFrames result;
    std::int64_t chunkAt = 0, chunkLength = 0;
    for (;;) {
        if (at + 7 > chunkAt + chunkLength) {
            chunkAt = at;
            chunkLength = std::max<std::int64_t>(media.readAt(chunk.data(), std::int64_t(chunk.size()), at), 0);
            if (chunkLength < 7) {
                result.whole = at >= media.size();
                break;
            }
        }
        const std::uint8_t* h = chunk.data() + (at - chunkAt);
        const int rateIndex = (h[2] >> 2) & 0x0f;
        const std::int64_t length = (std::int64_t(h[3] & 3) << 11) | (std::int64_t(h[4]) << 3) | (h[5] >> 5);
        if (h[0] != 0xff || (h[1] & 0xf6) != 0xf0 || rateIndex >= 13 || length < 7) {
            // Not a frame: the end of the stream, whole when only a tag follows.
            result.whole = std::memcmp(h, "TAG", 3) == 0 || std::memcmp(h, "APETAGEX", 7) == 0;
            break;
        }
        if (result.rate == 0) result.rate = kRates[rateIndex];
        result.frames += 1024 * ((h[6] & 3) + 1);
        at += length;
        if (at > media.size()) break; // the last frame was cut
        if (at == media.size()) {
            result.whole = true;
            break;
        }
    }
    if (result.rate == 0 || result.frames == 0) return std::nullopt;
    return result;
}

/// Where a CAF file's audio data starts: after its data chunk's header and edit count; -1 when not found.
std::int64_t cafAudioData(const MediaFile& media) {
    std::int64_t at = 8; // file type, version, flags
    for (std::uint8_t h[12]; media.readAt(h, 12, at) == 12;) {
        std::int64_t size = 0;
        for (int i = 4; i < 12; ++i)
            size = (size << 8) | h[i];
        if (std::memcmp(h, "data", 4) == 0) return at + 12 + 4;
        if (size < 0) return -1;
        at += 12 + size;
    }
    return -1;
}

/// Frames the last packet of an ALAC stream in MP4 or CAF holds fewer than a whole one (from its magic
/// cookie), from the packet's frame header; 0 when it says nothing or is whole. A packet table counts
/// whole packets.
std::int64_t alacShortfall(const MediaFile& media, const AVFormatContext* input, AVStream* st) {
    const int count = avformat_index_get_entries_count(st);
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_id != AV_CODEC_ID_ALAC || count <= 0 || par->extradata_size < 16) return 0;
    const std::uint8_t* cookie = par->extradata; // size, 'alac', version, frames per packet
    const std::int64_t frames = (std::int64_t(cookie[12]) << 24) | (cookie[13] << 16) | (cookie[14] << 8) | cookie[15];
    if (frames <= 0 || av_rescale_q(st->duration, st->time_base, AVRational{1, par->sample_rate}) != count * frames)
        return 0;
    const AVIndexEntry* last = avformat_index_get_entry(st, count - 1);
    // CAF's index counts from its audio data.
    const bool caf = input->iformat && std::string_view(input->iformat->name) == "caf";
    const std::int64_t base = caf ? cafAudioData(media) : 0;
    std::uint8_t h[7] = {};
    if (base < 0 || media.readAt(h, sizeof h, base + last->pos) != std::int64_t(sizeof h)) return 0;
    // Bits: element type (3), instance (4), unused (12), has size (1), extra bits (2), not compressed (1),
    // then the 32-bit frame count when it has one.
    if (!(h[2] & 0x10)) return 0;
    std::uint64_t bits = 0;
    for (std::uint8_t b : h)
        bits = (bits << 8) | b;
    const auto held = std::int64_t((bits >> (56 - 23 - 32)) & 0xffffffffu);
    return held > 0 && held < frames ? frames - held : 0;
}

/// A demuxer reading `input`; null on failure (with `rc` set). Close it with closeDemuxer.
AVFormatContext* openDemuxer(MediaInput& input, int* rc) {
    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, kBufferBytes, 0, &input, &MediaInput::read, nullptr, &MediaInput::seek)
               : nullptr;
    AVFormatContext* format = io ? avformat_alloc_context() : nullptr;
    if (!format) {
        if (io)
            av_freep(&io->buffer);
        else
            av_free(buffer);
        avio_context_free(&io);
        *rc = AVERROR(ENOMEM);
        return nullptr;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The path only names the file for the guess of its format; nothing opens it.
    *rc = avformat_open_input(&format, input.media->path().c_str(), nullptr, nullptr);
    if (*rc < 0) {
        av_freep(&io->buffer);
        avio_context_free(&io);
        return nullptr;
    }
    return format;
}

void closeDemuxer(AVFormatContext** format) {
    if (!*format) return;
    AVIOContext* io = (*format)->pb;
    avformat_close_input(format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
}

class FfmpegDecoder final : public AudioDecoder {
public:
    /// Frames decoded and dropped ahead of a sought position, so the codec has settled by then.
    static constexpr std::int64_t kPreroll = 8192;
    /// Packets the demuxer may refuse in a row before the rest of the file counts as unreadable.
    static constexpr int kMaxReadErrors = 16;
    /// Packets a seek may pass without finding one whose place is known.
    static constexpr int kMaxUnplaced = 4096;
    /// A jump in the timestamps longer than this many frames of the block after it is not silence of the file.
    static constexpr std::int64_t kMaxGapBlocks = 8;
    /// Prerolls in a stretch that one decoder decodes, in a stream decoded in stretches: the prerolls cost an
    /// eighth more decoding, and a seek decodes two stretches at most.
    static constexpr std::int64_t kStretchPrerolls = 8;

    ~FfmpegDecoder() override {
        closeInput();
        forgetRecent();
        avcodec_parameters_free(&params_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }

    bool open(const MediaFilePtr& media, AudioError* error) {
        media_ = media;
        const std::filesystem::path& path = media->path();
        path_ = path;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return setAudioError(error, AudioError::Code::outOfMemory, path.string());
        if (!openInput(error)) return false;
        const AVStream* st = input_->streams[stream_];
        flacInfo_ = flacStreamInfo(st->codecpar);
        timing_ = chooseTiming(st);
        if (timing_ == Timing::pages) {
            oggPages_ = std::make_unique<OggPages>(media_, OggPages::Codec::vorbis, params_->extradata,
                                                   params_->extradata_size);
            if (const auto lead = oggPages_->lead()) {
                lead_ = lead->frames;
                firstDecodedPage_ = lead->firstPage;
            }
        }
        preroll_ = prerollFor(st->codecpar->codec_id, rate_);
        // Stamps coarser than a sample are rounded from whole frames' places; those frames give them back.
        if (!fineStamps()) grid_ = wmaFrameLength(st->codecpar->codec_id, rate_);
        stretched_ = keepsNoiseState(st->codecpar->codec_id) && givesFramesPacketByPacket(codecDef_);
        // Ogg Opus times its frames from granule position 0 on: a stream copy cut starts a page or more before
        // it, and what decodes before time 0 is only the decoder's pre-roll.
        preRollBefore0_ = st->codecpar->codec_id == AV_CODEC_ID_OPUS && nameHas(input_->iformat, {"ogg"});
        if (preRollBefore0_) oggPages_ = std::make_unique<OggPages>(media_, OggPages::Codec::opus, nullptr, 0);
        stretchPreroll_ = preroll_;
        statedLength(st);
        boundByBytes();
        fit_.emplace(format_);

        // The first frame places the origin and proves the file holds audio at all.
        const int rc = decodeBlock();
        if (rc < 0 || !haveBlock_)
            return setAudioError(error, AudioError::Code::empty,
                                 path.string() + ": no audio frame could be decoded" +
                                     (rc < 0 && rc != AVERROR_EOF ? " (" + ffmpegErrorText(rc) + ")" : ""));
        checkPacketTable(input_->streams[stream_]);
        if (timing_ == Timing::counted && fixedPacketFrames_ > 0 && !countFromStart(error)) return false;
        if (flacInfo_ && flacInfo_->totalSamples > 0 && flacFirst_ && !checkFlacLength(error)) return false;
        if (estimate_ && measuredAtOpen(input_->iformat, params_->codec_id, media_->size()) && !measureLength(error))
            return false;
        if (timing_ == Timing::pages && !learnPages(error)) return false;
        if (length_ <= 0 && !measureLength(error)) return false;
        openedTo_ = decodedTo_;
        return true;
    }

    const AudioFormat& format() const override { return format_; }
    std::int64_t length() const override { return length_; }
    bool lengthIsEstimate() const override { return estimate_; }
    std::optional<std::int64_t> knownEnd() const override {
        return end_ ? std::optional(*end_ - leftOut()) : std::nullopt;
    }
    const char* backendName() const override { return "ffmpeg"; }

    std::int64_t read(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) override {
        if (start < 0) return 0;
        start += lead_;
        if (trim_ == 0 || start >= trimAt_) return readDecoded(start + trim_, dest, frames, error);
        // Frames before the trimmed ones, then those after them.
        const std::int64_t before = std::min(frames, trimAt_ - start);
        const std::int64_t got = readDecoded(start, dest, before, error);
        if (got < before || before == frames) return got;
        std::vector<float*> rest(dest, dest + format_.channelCount());
        for (float*& p : rest)
            p += got;
        const std::int64_t after = readDecoded(trimAt_ + trim_, rest.data(), frames - before, error);
        return after < 0 ? got : got + after;
    }

private:
    /// Decoded frames the file's positions leave out: the lead-in, and the start trim.
    std::int64_t leftOut() const { return lead_ + trim_; }

    /// read() in the decoder's own count, which runs `lead_` frames ahead of the file's positions, and `trim_`
    /// more from `trimAt_` on.
    std::int64_t readDecoded(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) {
        if (start < 0 || frames <= 0 || (end_ && start >= *end_)) return 0;
        const bool behind = haveBlock_ ? start < blockPos_ : start < decodedTo_;
        if (behind || start - decodedTo_ > reach())
            if (!seek(start, error)) return -1;
        std::int64_t done = 0;
        bool lookedForEnd = false, rewoundForHole = false;
        while (done < frames) {
            const std::int64_t want = start + done;
            if (haveBlock_ && want >= blockPos_ && want < blockPos_ + blockLen_) {
                const std::int64_t offset = want - blockPos_;
                const std::int64_t count = std::min(blockLen_ - offset, frames - done);
                float* const* planes = fit_->planes();
                for (int c = 0; c < format_.channelCount(); ++c)
                    std::copy(planes[c] + offset, planes[c] + offset + count, dest[c] + done);
                done += count;
                continue;
            }
            if (haveBlock_ && want < blockPos_) {
                // A seek that came down past its target: from the start, which leaves no hole; silence only
                // if even that has one.
                if (!rewoundForHole) {
                    rewoundForHole = true;
                    if (!rewind(want, error)) return done > 0 ? done : -1;
                    continue;
                }
                const std::int64_t count = std::min(blockPos_ - want, frames - done);
                for (int c = 0; c < format_.channelCount(); ++c)
                    std::fill(dest[c] + done, dest[c] + done + count, 0.0f);
                done += count;
                continue;
            }
            const int rc = decodeBlock();
            if (rc == AVERROR_EOF) {
                if (haveBlock_) {
                    end_ = decodedTo_;
                    break;
                }
                // The seek passed every packet that is left: the target lies past the end. Decoding the
                // last packets finds it.
                if (!lookedForEnd && origin_ && lastPlaced_) {
                    lookedForEnd = true;
                    if (!seek(std::max<std::int64_t>(*lastPlaced_ - *origin_, 0), error)) return done > 0 ? done : -1;
                    continue;
                }
                // Nothing after the seek could be placed (an Ogg file cut inside its last pages): from the start.
                if (!lookedForEnd && !lastPlaced_) {
                    lookedForEnd = true;
                    if (!rewind(want, error)) return done > 0 ? done : -1;
                    continue;
                }
                break;
            }
            if (rc < 0) {
                setAudioError(error, AudioError::Code::decodeFailed, "decoding failed: " + ffmpegErrorText(rc));
                return done > 0 ? done : -1;
            }
            if (landing_) {
                const std::int64_t target = *landing_;
                landing_.reset();
                // The seek landed past its target: read from the start instead.
                if (blockPos_ > target && !rewind(target, error)) return done > 0 ? done : -1;
            }
        }
        return done;
    }

    /// How packets are placed: by their timestamps, by counting durations from the start, or by their
    /// timestamps only as a read from the start meets them (every seek then starts there).
    /// pages: Ogg Vorbis, whose demuxer stamps packets from durations it works out wrongly where the block
    /// size changes; packets are placed by counting decoded samples, anchored after a seek at the first
    /// packet of a page, whose stamp is the granule position of the page before.
    enum class Timing { stamps, counted, fromStart, pages };

    /// A packet placed by counting: its byte position, container timestamp, place and duration (samples).
    struct Placed {
        std::int64_t pos;
        std::int64_t pts;
        std::int64_t at;
        std::int64_t duration;
    };

    AVRational perSample() const { return AVRational{1, rate_}; }

    bool openInput(AudioError* error) {
        const std::string name = path_.string();
        inputIo_ = MediaInput{media_.get()};
        int rc = 0;
        input_ = openDemuxer(inputIo_, &rc);
        if (!input_)
            return setAudioError(error, AudioError::Code::notAudio,
                                 name + ": not a readable audio file (" + ffmpegErrorText(rc) + ")");
        if (params_ && reopened()) {
            // Opened again to start afresh: what the stream holds is known, and probing it again (reading
            // and decoding seconds of it) would make every seek cost as much as the first open.
            avcodec_parameters_copy(input_->streams[stream_]->codecpar, params_);
        } else {
            rc = avformat_find_stream_info(input_, nullptr);
            if (rc < 0)
                return setAudioError(error, AudioError::Code::notAudio,
                                     name + ": no stream information (" + ffmpegErrorText(rc) + ")");
            const int stream = av_find_best_stream(input_, AVMEDIA_TYPE_AUDIO, -1, -1, &codecDef_, 0);
            if (stream < 0 || !codecDef_)
                return setAudioError(error, AudioError::Code::notAudio,
                                     name + (stream < 0 ? ": holds no audio stream" : ": no decoder for its audio"));
            codecDef_ = floatDecoder(codecDef_);
            // Opus through libopus, the codec's own decoder: every packet, at 48 kHz, in FFmpeg's channel order.
            if (codecDef_->id == AV_CODEC_ID_OPUS)
                if (const AVCodec* lib = avcodec_find_decoder_by_name("libopus")) codecDef_ = lib;
            if (params_ && stream != stream_)
                return setAudioError(error, AudioError::Code::decodeFailed,
                                     name + ": the file changed while it was read");
            stream_ = stream;
        }
        for (unsigned i = 0; i < input_->nb_streams; ++i)
            if (int(i) != stream_) input_->streams[i]->discard = AVDISCARD_ALL;
        const AVStream* st = input_->streams[stream_];
        const int rate = st->codecpar->sample_rate;
        const int channels = st->codecpar->ch_layout.nb_channels;
        if (rate_ == 0) {
            if (!checkDecodedFormat(path_, rate, channels, error)) return false;
            rate_ = rate;
            format_ = *AudioFormat::make(rate, channels);
            params_ = avcodec_parameters_alloc();
            if (!params_ || avcodec_parameters_copy(params_, st->codecpar) < 0)
                return setAudioError(error, AudioError::Code::outOfMemory, name);
        } else if (rate != rate_ || channels != format_.channelCount()) {
            return setAudioError(error, AudioError::Code::decodeFailed, name + ": the file changed while it was read");
        }
        timeBase_ = st->time_base;
        if (!openCodec(error)) return false;
        // The parser needs the stream's parameters (Vorbis: its headers), not a decoder's state.
        parserCodec_ = avcodec_alloc_context3(nullptr);
        if (parserCodec_ && avcodec_parameters_to_context(parserCodec_, st->codecpar) >= 0) {
            parser_ = av_parser_init(codecDef_->id);
            if (parser_) parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        }
        anchored_ = true;
        nextAt_ = 0;
        pagePos_.reset();
        packetsRead_ = 0;
        count_ = countBefore_ = countBeforeLast_ = 0;
        inputEnded_ = false;
        haveBlock_ = false;
        decodedTo_ = 0;
        skipUntil_.reset();
        landing_.reset();
        lastPlaced_.reset();
        gridFrom_.reset();
        shift_ = 0;
        unplaced_ = 0;
        forgetRecent();
        codecStretch_ = 0;
        return true;
    }

    /// Whether the demuxer, opened again, shows the stream as it was: a header that names it (not a
    /// format whose streams appear only as packets are read), of the same codec.
    bool reopened() const {
        return !(input_->ctx_flags & AVFMTCTX_NOHEADER) && stream_ >= 0 && unsigned(stream_) < input_->nb_streams &&
               input_->streams[stream_]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
               input_->streams[stream_]->codecpar->codec_id == params_->codec_id;
    }

    /// A fresh decoder: a flushed one keeps state (random generators, delay lines) a new one does not have.
    bool openCodec(AudioError* error) {
        avcodec_free_context(&codec_);
        codec_ = avcodec_alloc_context3(codecDef_);
        if (!codec_) return setAudioError(error, AudioError::Code::outOfMemory, path_.string());
        int rc = avcodec_parameters_to_context(codec_, params_);
        codec_->pkt_timebase = perSample();             // packets carry their place in samples
        codec_->request_sample_fmt = AV_SAMPLE_FMT_FLT; // libopus gives 16 bits unless asked
        if (rc >= 0) rc = avcodec_open2(codec_, codecDef_, nullptr);
        if (rc < 0)
            return setAudioError(error, AudioError::Code::notAudio,
                                 path_.string() + ": cannot open the decoder (" + ffmpegErrorText(rc) + ")");
        return true;
    }

    void closeInput() {
        av_parser_close(parser_);
        parser_ = nullptr;
        avcodec_free_context(&parserCodec_);
        avcodec_free_context(&codec_);
        closeDemuxer(&input_);
    }

    Timing chooseTiming(const AVStream* st) const {
        const AVCodecID codec = st->codecpar->codec_id;
        const bool pcm = codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_ADPCM_IMA_QT;
        const bool ogg = nameHas(input_->iformat, {"ogg"});
        const bool blockStamps = nameHas(input_->iformat, {"wav", "aiff", "w64"});
        // FLAC numbers its frames in their headers, in any container.
        if (flacInfo_) return Timing::stamps;
        // Timestamps that count samples. Not after a seek in WAV or AIFF holding a block codec (the demuxer
        // rounds a byte position into a timestamp).
        if (ogg && codec == AV_CODEC_ID_VORBIS) return Timing::pages;
        const bool exact = nameHas(input_->iformat, {"mov", "flac", "caf"}) || (ogg && codec != AV_CODEC_ID_FLAC) ||
                           (blockStamps && pcm);
        if (exact && fineStamps()) return Timing::stamps;
        // Counting needs each packet's duration, and byte positions that tell packets apart (Ogg gives a
        // page's position to all its packets) and come back the same after a seek.
        if ((parser_ || st->codecpar->frame_size > 0) && !ogg && !blockStamps) return Timing::counted;
        return Timing::fromStart;
    }

    /// Whether the container's timestamps can tell every sample apart.
    bool fineStamps() const { return timeBase_.num > 0 && std::int64_t(timeBase_.num) * rate_ <= timeBase_.den; }

    /// Frames ahead of the decoded position that a read decodes on to rather than seeking.
    std::int64_t reach() const { return std::max<std::int64_t>(4 * preroll_, 2 * std::int64_t(format_.sampleRate())); }

    /// A preroll that reaches back past the start of any file: the seek decodes everything before its target.
    static constexpr std::int64_t kFromStart = std::numeric_limits<std::int64_t>::max() / 4;

    /// Frames a seek decodes ahead of its target. Opus needs longer than most to settle to the last digit;
    /// GSM's predictors never quite forget, so a GSM file is decoded from the start. A WMA decoder started
    /// at a packet leaves out the frame begun in the packet before (its bit reservoir) and gives the rest of
    /// that packet a frame early: its preroll starts a whole packet further back.
    static std::int64_t prerollFor(AVCodecID codec, int rate) {
        if (codec == AV_CODEC_ID_OPUS) return rate;
        if (codec == AV_CODEC_ID_GSM || codec == AV_CODEC_ID_GSM_MS) return kFromStart;
        return kPreroll + kWmaFramesPerPacket * wmaFrameLength(codec, rate);
    }

    /// Frames the container states for the stream; 0 when it states none.
    std::int64_t statedFrames(const AVStream* st) const {
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            return av_rescale_q(st->duration, timeBase_, perSample());
        if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
            return av_rescale_q(input_->duration, AVRational{1, AV_TIME_BASE}, perSample());
        return 0;
    }

    /// The length the container states, and whether it is only an estimate that reads may pass.
    void statedLength(const AVStream* st) {
        length_ = statedFrames(st);
        estimate_ = timing_ == Timing::counted || !fineStamps() ||
                    input_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
        // FLAC outside its own container: its stream header counts the frames, where the container (Ogg
        // granule positions a muxer took from its source, Matroska's milliseconds) may not.
        if (flacInfo_) {
            if (flacInfo_->totalSamples > 0) {
                length_ = flacInfo_->totalSamples;
                estimate_ = false;
                return;
            }
            // Ogg's granule positions are the muxer's, taken from its source's stamps.
            if (nameHas(input_->iformat, {"ogg"})) estimate_ = true;
        }
        // Ogg Opus states its last granule position, which counts the pre-skip the decoder drops.
        if (st->codecpar->codec_id == AV_CODEC_ID_OPUS && nameHas(input_->iformat, {"ogg"}))
            length_ -= st->codecpar->initial_padding;
        if (const auto adts = adtsLength(*media_, input_)) {
            // Raw AAC: counted from its frame headers (SBR doubles the rate and the frames alike).
            length_ = adts->frames * rate_ / adts->rate;
            estimate_ = !adts->whole;
        }
        if (!isMpegAudio(st->codecpar->codec_id)) return;
        estimate_ = true;
        if (std::string_view(input_->iformat->name) != "mp3") return;
        const auto info = readMpegInfoFrame(*media_);
        if (!info || !info->gaplessFrames) {
            // No gapless length: the frame headers count what the decoder gives.
            if (const auto count = countMpegFrames(*media_); count && count->rate == rate_) {
                length_ = count->frames;
                estimate_ = !count->whole || count->damaged;
            }
            return;
        }
        length_ = *info->gaplessFrames;
        // The info frame speaks for the whole stream; a file cut short holds less than it says.
        const bool whole = !info->streamBytes || media_->size() >= info->streamStart + *info->streamBytes;
        estimate_ = !whole;
    }

    /// Frames in `bytes` of a codec whose frames take a fixed number of bytes (PCM, ADPCM, GSM); 0 for the others.
    std::int64_t framesInBytes(std::int64_t bytes) const {
        const AVCodecID codec = params_->codec_id;
        const bool fixed = (codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_AMR_NB) ||
                           codec == AV_CODEC_ID_GSM || codec == AV_CODEC_ID_GSM_MS;
        const int blockBytes = params_->block_align;
        if (!fixed || blockBytes <= 0 || bytes <= 0) return 0;
        return (bytes + blockBytes - 1) / blockBytes * av_get_audio_frame_duration2(params_, blockBytes);
    }

    /// Such a codec cannot hold more frames than the file's bytes make: a header that states more (an AIFF-C
    /// or CAF frame count, a WAV fact chunk) is only an estimate, bounded by them.
    void boundByBytes() {
        const std::int64_t most = framesInBytes(media_->size());
        if (most <= 0 || length_ <= most) return;
        length_ = most;
        estimate_ = true;
    }

    /// A packet table (MP4, CAF) whose timestamps jump further than a packet's frames can fill, or whose last
    /// packet claims more: its durations lie. The stated length then counts what the packets can hold, as
    /// an estimate, and seeks decode from the start, placing the frames as a read from the start does.
    /// After the first block is decoded: its frames tell a packet's where the codec parameters do not.
    void checkPacketTable(AVStream* st) {
        // Only these demuxers index every packet; the others index seek points, far apart.
        if (!nameHas(input_->iformat, {"mov", "caf"})) return;
        const int count = avformat_index_get_entries_count(st);
        const std::int64_t codecFrames = std::max<std::int64_t>(st->codecpar->frame_size, blockLen_);
        if (count <= 0 || codecFrames <= 0) return;
        if (samePacketFrames(st->codecpar->codec_id) && !regularTable(st, count, codecFrames)) {
            // Every packet gives the same frames whatever the table says (an AAC file made from Vorbis keeps
            // the Vorbis packets' durations): packets are counted, and hold what they decode to.
            timing_ = Timing::counted;
            fixedPacketFrames_ = codecFrames;
            length_ = std::int64_t(count) * codecFrames;
            return;
        }
        auto framesOf = [&](const AVIndexEntry* e) { return std::max(codecFrames, framesInBytes(e->size)); };
        std::int64_t claimed = 0;
        const AVIndexEntry* previous = nullptr;
        std::int64_t previousAt = 0;
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(st, i);
            const std::int64_t at = av_rescale_q(entry->timestamp, timeBase_, perSample());
            if (previous) {
                const std::int64_t holds = framesOf(previous);
                if (at - previousAt - holds > kMaxGapBlocks * holds) claimed += at - previousAt - holds;
            }
            previous = entry;
            previousAt = at;
        }
        const std::int64_t holds = framesOf(previous);
        const std::int64_t tail = length_ - std::max<std::int64_t>(previousAt, 0) - holds;
        if (length_ > 0 && tail > kMaxGapBlocks * holds) claimed += tail;
        // A length of whole packets (CAF's packet table) where the last ALAC packet says it holds fewer.
        length_ -= alacShortfall(*media_, input_, st);
        if (claimed <= 0) return;
        length_ = std::max(length_ - claimed, holds);
        estimate_ = true;
        distrustStamps();
    }

    /// Ogg Vorbis, for the packet in packet_ before it is decoded (every frame of the packets before it has
    /// been counted): at the first packet to begin on a page, the count of the page's packets says where its
    /// frames begin. A read from the start checks its count against it; after a seek it places the frames
    /// that follow. The page before also tells, once, how its granule positions stand to the count.
    void notePage() {
        const std::int64_t pos = packet_->pos;
        if (pagePos_ && pos != *pagePos_ && pos >= 0) {
            const auto before = oggPages_ ? oggPages_->framesBefore(pos) : std::nullopt;
            if (anchored_) {
                if (before && *before != count_) distrustStamps(); // the packets do not count as they decode
                if (!granuleStart_ && *pagePos_ >= firstDecodedPage_) learnGranuleStart(*pagePos_);
            } else if (before) {
                count_ = decodedTo_ = *before;
                anchored_ = true;
            }
        }
        pagePos_ = pos;
        countBeforeLast_ = countBefore_;
        countBefore_ = count_;
        ++packetsRead_;
        // The demuxer cuts the last packet by its own durations; the last granule position cuts it here.
        av_packet_free_side_data(packet_);
    }

    /// The granule position of frame 0, from the page at byte `page` whose last complete packet has just been
    /// counted: it ends at that page's granule position.
    void learnGranuleStart(std::int64_t page) {
        std::uint8_t h[27 + 255];
        if (media_->readAt(h, 27, page) != 27 || std::memcmp(h, "OggS", 4) != 0) return;
        const int segments = h[26];
        if (segments == 0 || media_->readAt(h + 27, segments, page + 27) != segments) return;
        std::int64_t granule = 0;
        for (int i = 13; i >= 6; --i)
            granule = (granule << 8) | h[i];
        const bool spills = h[27 + segments - 1] == 255; // its last packet goes on into this page
        if (granule < 0 || (spills && packetsRead_ < 2)) return;
        // The packet the granule position belongs to: the last that ends on the page.
        const std::int64_t from = spills ? countBeforeLast_ : countBefore_, to = spills ? countBefore_ : count_;
        granuleStart_ = granule - to;
        // A page that says it ends before what its packets decode trims that many frames off the start of
        // the stream. libvorbisfile drops them from the output of that packet, as far as it reaches; it counts
        // from the first packet it decodes, after the lead-in.
        if (const std::int64_t extra = -*granuleStart_ - lead_; extra > 0) {
            trimAt_ = std::max(from, lead_);
            trim_ = std::max<std::int64_t>(std::min(extra, to - trimAt_), 0);
        }
    }

    /// Codecs each of whose packets decodes to one frame of a fixed size.
    static bool samePacketFrames(AVCodecID id) {
        return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_AC3 || id == AV_CODEC_ID_EAC3 || isMpegAudio(id);
    }

    /// Whether every packet of the table lasts `frames`, as the codec's packets do.
    bool regularTable(AVStream* st, int count, std::int64_t frames) const {
        std::int64_t previous = 0;
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = av_rescale_q(avformat_index_get_entry(st, i)->timestamp, timeBase_, perSample());
            if (i > 0 && at - previous != frames) return false;
            previous = at;
        }
        return true;
    }

    /// Counting packets from the start: the open's first block is decoded again so, and the length is what
    /// the packets hold less what the decoder drops before its first frame.
    bool countFromStart(AudioError* error) {
        const std::int64_t packets = length_;
        if (!rewind(0, error)) return false;
        origin_.reset();
        const int rc = decodeBlock();
        if (rc < 0 || !haveBlock_)
            return setAudioError(error, AudioError::Code::empty, path_.string() + ": no audio frame could be decoded");
        // The container's stated length, when it cuts the last packet short (an edit list), is the end.
        const std::int64_t stated = statedFrames(input_->streams[stream_]);
        length_ = std::max<std::int64_t>(packets - *origin_, 1);
        if (stated > length_ - fixedPacketFrames_ && stated < length_) length_ = stated;
        estimate_ = false;
        return true;
    }

    /// Ogg Vorbis: how the page stamps stand to the count, from the first page start a read meets (a
    /// second at most), and the length from the last page's granule position by it. The open's first block
    /// is decoded again after.
    bool learnPages(AudioError* error) {
        int rc = 0;
        while (!granuleStart_ && decodedTo_ < 10 * std::int64_t(rate_) && (rc = decodeBlock()) == 0) {
        }
        if (!granuleStart_ && rc == AVERROR_EOF) granuleStart_ = 0; // one page of audio, from granule 0
        const AVStream* st = input_->streams[stream_];
        const auto end = granuleStart_ ? oggPages_->end() : std::nullopt;
        if (end) {
            // libvorbisfile cuts the last packet by the last page's granule position, counted from the granule
            // position of the page before and the frames since, not from the first page's: the count of the
            // pages' packets finds where, in granule positions a muxer let drift from the count (a stream copy
            // cut) as in those that count from later than the first frame.
            lastGranule_ = *end;
            length_ = *end - leftOut();
            estimate_ = false;
        } else if (granuleStart_ && st->duration != AV_NOPTS_VALUE && st->duration > 0) {
            // Pages not counted: the last granule position cuts the last packet counted from the first page's,
            // which a start trim puts ahead of the decoded frames. A stream whose pages count from later than
            // its first frame ends where its frames end: its length is then only an estimate until a read
            // meets the end.
            const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
            lastGranule_ =
                av_rescale_q(start + st->duration, timeBase_, perSample()) - std::min<std::int64_t>(*granuleStart_, 0);
            length_ = *lastGranule_ - leftOut();
            estimate_ = *granuleStart_ > 0;
        }
        if (!rewind(0, error)) return false;
        rc = decodeBlock();
        if (rc < 0 || !haveBlock_)
            return setAudioError(error, AudioError::Code::empty, path_.string() + ": no audio frame could be decoded");
        return true;
    }

    /// From now on every seek decodes from the start: the timestamps cannot place a packet.
    void distrustStamps() { preroll_ = kFromStart; }

    /// No length stated at all: decode to the end once to know it, then start again.
    bool measureLength(AudioError* error) {
        int rc = 0;
        while ((rc = decodeBlock()) == 0) {
        }
        if (rc != AVERROR_EOF || !haveBlock_)
            return setAudioError(error, AudioError::Code::decodeFailed,
                                 path_.string() + ": decoding failed: " + ffmpegErrorText(rc));
        length_ = decodedTo_ - leftOut();
        end_ = decodedTo_;
        estimate_ = false;
        return rewind(0, error);
    }

    /// Sample count of the packet in packet_, without decoding it. When counting, every packet goes
    /// through the parser, which for some codecs (Vorbis) needs the packet before to size the next;
    /// timestamps give the container's durations, good enough to choose what a seek skips.
    /// AC-3 is counted by its own header: FFmpeg 5.1's AC-3 parser frames the stream by itself
    /// whatever it is told, so given one packet at a time it holds one back or joins two, and once out of
    /// step takes a sync word inside a frame for a header of another rate, which misplaces every packet
    /// after it. Any parser's count is taken only when it gives the packet back whole.
    std::int64_t packetDuration() {
        if (fixedPacketFrames_ > 0) return fixedPacketFrames_;
        std::int64_t d = 0;
        int parsedRate = 0;
        const AVCodecID codec = params_->codec_id;
        if (codec == AV_CODEC_ID_AC3 || codec == AV_CODEC_ID_EAC3) {
            d = ac3FrameLength(packet_->data, packet_->size, &parsedRate);
        } else if (parser_ && timing_ == Timing::counted) {
            parser_->duration = 0;
            std::uint8_t* out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(parser_, parserCodec_, &out, &outSize, packet_->data, packet_->size,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used == packet_->size && outSize == packet_->size) {
                d = parser_->duration;
                parsedRate = parserCodec_->sample_rate;
            }
        }
        if (d > 0 && parsedRate > 0 && parsedRate != rate_) d = av_rescale(d, rate_, parsedRate);
        const std::int64_t stated = packet_->duration > 0 ? av_rescale_q(packet_->duration, timeBase_, perSample()) : 0;
        if (d <= 0 && timing_ != Timing::counted) d = stated;
        if (d <= 0) d = av_get_audio_frame_duration2(params_, packet_->size);
        if (d <= 0) d = stated;
        return std::max<std::int64_t>(d, 0);
    }

    const Placed* findPlaced(std::int64_t pos) const {
        const auto it = std::lower_bound(index_.begin(), index_.end(), pos,
                                         [](const Placed& p, std::int64_t v) { return p.pos < v; });
        return it != index_.end() && it->pos == pos ? &*it : nullptr;
    }

    /// The place of the packet in packet_ (which then carries it as its timestamp); nothing when it
    /// cannot be placed.
    std::optional<std::int64_t> place() {
        if (flacInfo_) return placeFlac();
        if (timing_ == Timing::stamps && oggPages_) return placeOpus();
        std::int64_t duration = packetDuration();
        std::int64_t at = 0;
        if (timing_ != Timing::counted) {
            const std::int64_t stamp = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
            if (stamp != AV_NOPTS_VALUE)
                at = onGrid(av_rescale_q(stamp, timeBase_, perSample()));
            else if (anchored_)
                at = nextAt_;
            else
                return std::nullopt;
        } else {
            const std::int64_t pos = packet_->pos;
            const bool behindFrontier = pos >= 0 && !index_.empty() && pos <= index_.back().pos;
            if (const Placed* known = behindFrontier ? findPlaced(pos) : nullptr) {
                at = known->at;
                duration = known->duration;
            } else if (!anchored_ || behindFrontier) {
                // Not a packet a read from the start meets, or one past a gap in what is known.
                return std::nullopt;
            } else {
                at = nextAt_;
                if (pos >= 0) index_.push_back(Placed{pos, packet_->pts, at, duration});
            }
        }
        if (grid_ > 0 && duration > 0) duration = std::max(grid_, roundToGrid(duration));
        anchored_ = true;
        nextAt_ = at + duration;
        packet_->pts = packet_->dts = at;
        packet_->duration = duration;
        return at;
    }

    /// A FLAC packet is placed by its frame header, counted from the file's first frame: the container's
    /// stamps may be a muxer's, taken from its source (a stream copy cut starts them where the cut was asked
    /// for, not at the frame it began on). A packet whose header is damaged follows the one before.
    std::optional<std::int64_t> placeFlac() {
        const auto header =
            parseFlacFrameHeader(packet_->data, std::size_t(std::max(packet_->size, 0)), flacInfo_->fixedBlockSize());
        std::int64_t at = nextAt_;
        std::int64_t duration = packet_->duration > 0 ? av_rescale_q(packet_->duration, timeBase_, perSample()) : 0;
        if (header) {
            if (!flacFirst_) flacFirst_ = header->firstSample;
            at = header->firstSample - *flacFirst_;
            duration = header->blockSize;
            // Numbers that step back (streams joined end to end): a read from the start places what follows.
            if (lastPlaced_ && at < nextAt_) distrustStamps();
        } else if (!anchored_) {
            return std::nullopt;
        }
        anchored_ = true;
        nextAt_ = at + duration;
        packet_->pts = packet_->dts = at;
        packet_->duration = duration;
        return at;
    }

    /// An Ogg Opus packet follows the one before it by that one's frames, from the first packet's timestamp on.
    /// After a seek FFmpeg places the first packet of the page it lands on by the page's granule position,
    /// which may drift from the count (an encode from a source whose stamps jump, as FFmpeg's Vorbis stamps do
    /// where the block size changes, has pages 488 frames off): the count of the pages' packets places it,
    /// once its stamp shows it is that packet. One that does not is left out, as a seek leaves out what comes
    /// before its landing.
    std::optional<std::int64_t> placeOpus() {
        const std::int64_t duration = opusPacketFrames(packet_->data, packet_->size);
        const std::int64_t stamp = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
        const auto stampAt = [&] { return av_rescale_q(stamp, timeBase_, perSample()); };
        std::int64_t at = nextAt_;
        if (!anchored_) {
            const auto before = oggPages_->framesBefore(packet_->pos);
            const auto drift = oggPages_->granuleDrift(packet_->pos);
            if (!before || !drift || !opusFirst_ || stamp == AV_NOPTS_VALUE) return std::nullopt;
            at = *opusFirst_ + *before;
            if (stampAt() != at + *drift) return std::nullopt;
        } else if (!lastPlaced_ && stamp != AV_NOPTS_VALUE) {
            at = stampAt();
            if (!opusFirst_) opusFirst_ = at;
        }
        anchored_ = true;
        nextAt_ = at + duration;
        packet_->pts = packet_->dts = at;
        packet_->duration = duration;
        return at;
    }

    /// FLAC's STREAMINFO from the stream's parameters (FFmpeg keeps it with or without the "fLaC" marker).
    static std::optional<FlacStreamInfo> flacStreamInfo(const AVCodecParameters* par) {
        if (par->codec_id != AV_CODEC_ID_FLAC || !par->extradata) return std::nullopt;
        const int skip = par->extradata_size >= 8 && std::memcmp(par->extradata, "fLaC", 4) == 0 ? 8 : 0;
        return parseFlacStreamInfo(par->extradata + skip, std::size_t(std::max(par->extradata_size - skip, 0)));
    }

    /// FLAC's length from its STREAMINFO, less the frames a stream copy cut away before its first frame
    /// (the cut keeps its source's STREAMINFO and frame numbers). A cut that also ends early states its
    /// source's end: the last frame stated is read, and where it is missing the read finds the real end.
    /// After the first block is decoded; the open's reading is started again after.
    bool checkFlacLength(AudioError* error) {
        length_ = flacInfo_->totalSamples - *flacFirst_;
        estimate_ = length_ <= 0;
        if (estimate_) {
            length_ = statedFrames(input_->streams[stream_]);
            return true;
        }
        std::vector<float> frame(std::size_t(format_.channelCount()));
        std::vector<float*> planes;
        for (float& sample : frame)
            planes.push_back(&sample);
        const std::int64_t got = readDecoded(length_ - 1, planes.data(), 1, error);
        if (got < 0) return false;
        if (got == 0) {
            const auto end = knownEnd();
            estimate_ = !end;
            if (end) length_ = *end;
        }
        return rewind(0, error);
    }

    std::int64_t roundToGrid(std::int64_t frames) const { return (frames + grid_ / 2) / grid_ * grid_; }

    /// A place from a coarse timestamp, moved to the nearest whole frame counted from the first packet's.
    std::int64_t onGrid(std::int64_t at) {
        if (grid_ <= 0) return at;
        if (!gridFrom_) gridFrom_ = at;
        const std::int64_t from = *gridFrom_;
        return at >= from ? from + roundToGrid(at - from) : from - roundToGrid(from - at);
    }

    static constexpr int kLost = -1000001; // a seek found no packet it could place

    /// The next packet of the stream that is to be decoded, placed; a negative code at the end.
    int nextPacket() {
        for (int errors = 0;;) {
            const int rc = av_read_frame(input_, packet_);
            if (rc == AVERROR_EOF) return rc;
            if (rc < 0) {
                if (++errors > kMaxReadErrors) return rc;
                continue;
            }
            errors = 0;
            if (packet_->stream_index != stream_) {
                av_packet_unref(packet_);
                continue;
            }
            if (timing_ == Timing::pages) {
                notePage();
                return 0;
            }
            const auto at = place();
            if (at) lastPlaced_ = *at;
            if (!at) {
                const bool pastFrontier = !index_.empty() && packet_->pos > index_.back().pos;
                av_packet_unref(packet_);
                if (pastFrontier || ++unplaced_ > kMaxUnplaced) return kLost;
                continue;
            }
            if (skipUntil_ && *at + packet_->duration <= *skipUntil_) {
                av_packet_unref(packet_);
                continue;
            }
            skipUntil_.reset();
            return 0;
        }
    }

    /// Decodes the next frame into the block; 0, AVERROR_EOF or another error.
    int decodeBlock() {
        for (int refused = 0;;) {
            int rc = avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                std::int64_t frames = fit_->fit(frame_);
                const std::int64_t pts = frame_->pts;
                av_frame_unref(frame_);
                if (frames <= 0) continue;
                if (timing_ == Timing::pages) {
                    origin_ = 0;
                    // Before the first page a seek can place: the decoder's preroll, counted only.
                    if (!anchored_) {
                        count_ += frames;
                        continue;
                    }
                    // Past the last granule position: the encoder's padding.
                    if (lastGranule_) frames = std::min(frames, *lastGranule_ - decodedTo_);
                    if (frames <= 0) continue;
                    blockPos_ = decodedTo_;
                    blockLen_ = frames;
                    haveBlock_ = true;
                    decodedTo_ += frames;
                    count_ = decodedTo_;
                    return 0;
                }
                if (!origin_)
                    origin_ = pts == AV_NOPTS_VALUE ? 0 : preRollBefore0_ ? std::max<std::int64_t>(pts, 0) : pts;
                std::int64_t pos = pts != AV_NOPTS_VALUE ? pts - *origin_ - shift_ : decodedTo_;
                // Frames that overlap what came before follow it instead, as they do in a read from the start.
                if (haveBlock_ && pos < decodedTo_) pos = decodedTo_;
                // A jump in the stamps is not audio the decoder lost: nothing is put in its place.
                if (haveBlock_ && pos > decodedTo_) {
                    shift_ += pos - decodedTo_;
                    pos = decodedTo_;
                    distrustStamps();
                }
                blockPos_ = pos;
                blockLen_ = frames;
                haveBlock_ = true;
                decodedTo_ = pos + frames;
                return 0;
            }
            if (rc == AVERROR_EOF) return rc;
            if (rc != AVERROR(EAGAIN)) {
                // A damaged packet is dropped, as players do; the stream goes on.
                if (rc == AVERROR(ENOMEM) || ++refused > kMaxReadErrors) return rc;
                continue;
            }
            if (inputEnded_) return AVERROR_EOF;
            rc = nextPacket();
            if (rc == kLost) {
                if (!rewind(seekTarget_, nullptr)) return AVERROR_INVALIDDATA;
                continue;
            }
            if (rc < 0) {
                inputEnded_ = true;
                avcodec_send_packet(codec_, nullptr); // drain the decoder's delayed frames
                continue;
            }
            refused = 0;
            rc = stretched_ ? enterStretch() : 0;
            if (rc == 0) rc = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            if (rc == AVERROR(ENOMEM)) return rc;
        }
    }

    std::int64_t stretchLength() const { return kStretchPrerolls * stretchPreroll_; }

    /// The stretch of the packet placed at `at`.
    std::int64_t stretchOf(std::int64_t at) const { return std::max<std::int64_t>(at, 0) / stretchLength(); }

    /// In stretches, before the packet in packet_ is decoded: a packet of a later stretch than the
    /// decoder's gets a fresh decoder, which first decodes the packets of the preroll before the stretch
    /// (their frames were given already) as it would after a seek. The packet is kept for the next preroll.
    int enterStretch() {
        const std::int64_t stretch = stretchOf(packet_->pts);
        if (stretch > codecStretch_) {
            codecStretch_ = stretch;
            if (!openCodec(nullptr)) return AVERROR(ENOMEM);
            const std::int64_t from = stretch * stretchLength() - stretchPreroll_;
            for (const AVPacket* p : recent_) {
                if (p->pts + p->duration <= from) continue; // as a seek's decoder skips it
                if (avcodec_send_packet(codec_, p) == AVERROR(ENOMEM)) return AVERROR(ENOMEM);
                while (avcodec_receive_frame(codec_, frame_) == 0)
                    av_frame_unref(frame_);
            }
        }
        while (!recent_.empty() && recent_.front()->pts + recent_.front()->duration <= packet_->pts - stretchPreroll_) {
            av_packet_free(&recent_.front());
            recent_.pop_front();
        }
        AVPacket* kept = av_packet_clone(packet_);
        if (!kept) return AVERROR(ENOMEM);
        recent_.push_back(kept);
        return 0;
    }

    void forgetRecent() {
        for (AVPacket*& p : recent_)
            av_packet_free(&p);
        recent_.clear();
    }

    /// The place a fresh decoder starts from to give the frame at `target` as a read from the start does;
    /// nothing for the start of the file. In stretches: a preroll before the stretch whose decoder gives
    /// the target (the target's packet may begin in the stretch before its own: then that one).
    std::optional<std::int64_t> freshStart(std::int64_t target) const {
        if (!origin_ || preroll_ >= kFromStart) return std::nullopt;
        if (!stretched_) return target - preroll_ > 0 ? std::optional(target - preroll_ + *origin_) : std::nullopt;
        const std::int64_t stretch = stretchOf(target + *origin_ - stretchPreroll_);
        return stretch > 0 ? std::optional(stretch * stretchLength() - stretchPreroll_) : std::nullopt;
    }

    /// The fresh decoder decodes from `start` (a place; nothing: the start of the file).
    void startAt(std::optional<std::int64_t> start) {
        skipUntil_ = start;
        codecStretch_ = start && stretched_ ? stretchOf(*start + stretchPreroll_) : 0;
    }

    /// Opens the file again (demuxer, decoder, parser as a fresh open has them) and reads from the start
    /// up to a preroll before `target`.
    bool rewind(std::int64_t target, AudioError* error) {
        closeInput();
        if (!openInput(error)) {
            if (error) error->code = AudioError::Code::decodeFailed;
            return false;
        }
        startAt(freshStart(target));
        return true;
    }

    bool seek(std::int64_t target, AudioError* error) {
        seekTarget_ = target;
        // Within the reach of a fresh open: decode every packet from the start, as the fresh open does.
        if (target - openedTo_ <= reach()) return rewind(0, error);
        const auto from = freshStart(target);
        if (!from || timing_ == Timing::fromStart || (timing_ == Timing::pages && !granuleStart_))
            return rewind(target, error);
        // A demuxer that has read on keeps state a fresh one has not (Ogg near its end lands off): seek
        // from a fresh one, as a fresh open would.
        closeInput();
        if (!openInput(error)) {
            if (error) error->code = AudioError::Code::decodeFailed;
            return false;
        }
        // Ogg Vorbis takes up the count at the page after the one the seek lands on: a page earlier, so that
        // it comes before the preroll's start however long the pages are.
        const bool sought = timing_ == Timing::stamps ? seekByStamp(*from)
                            : timing_ == Timing::pages
                                ? seekByStamp(oggPages_->pageStartBefore(*from).value_or(*from) + *granuleStart_)
                                : seekToPlaced(*from);
        if (!sought) return rewind(target, error);
        anchored_ = false;
        unplaced_ = 0;
        startAt(from);
        // In stretches the first packet decoded must be the one the preroll starts in, as in a read from the start.
        landing_ = stretched_ ? *from - *origin_ : target;
        return true;
    }

    bool seekByStamp(std::int64_t at) {
        const std::int64_t ts = av_rescale_q(at, perSample(), timeBase_);
        return av_seek_frame(input_, stream_, ts, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    /// Lands on the last counted packet at or before `at` (the last one counted so far when `at` lies
    /// beyond: counting then goes on from there without decoding).
    bool seekToPlaced(std::int64_t at) {
        const auto it = std::upper_bound(index_.begin(), index_.end(), at,
                                         [](std::int64_t v, const Placed& p) { return v < p.at; });
        if (it == index_.begin() || it - 1 == index_.begin()) return false; // the start: rewind instead
        const Placed& landing = *(it - 1);
        // Matroska cannot resume in the middle of a cluster; the raw streams resync at any byte.
        if (nameHas(input_->iformat, {"matroska", "webm"}) || (input_->iformat->flags & AVFMT_NO_BYTE_SEEK))
            return landing.pts != AV_NOPTS_VALUE &&
                   av_seek_frame(input_, stream_, landing.pts, AVSEEK_FLAG_BACKWARD) >= 0;
        return av_seek_frame(input_, stream_, landing.pos, AVSEEK_FLAG_BYTE) >= 0;
    }

    MediaFilePtr media_;
    std::filesystem::path path_;
    MediaInput inputIo_{nullptr};
    AVFormatContext* input_ = nullptr;
    const AVCodec* codecDef_ = nullptr;
    AVCodecParameters* params_ = nullptr; // the stream as the first open found it
    AVCodecContext* codec_ = nullptr;
    AVCodecParserContext* parser_ = nullptr;
    AVCodecContext* parserCodec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    AVRational timeBase_{1, 1};
    Timing timing_ = Timing::stamps;
    std::int64_t preroll_ = kPreroll;
    std::int64_t fixedPacketFrames_ = 0;   // counted: the frames every packet gives (a table that lies about them)
    std::int64_t grid_ = 0;                // frames of a codec frame that coarse timestamps round to (0: none)
    std::optional<std::int64_t> gridFrom_; // place of the first packet since the input was opened
    AudioFormat format_;
    std::optional<FfmpegFrame> fit_;
    std::int64_t length_ = 0;
    bool estimate_ = false;
    std::optional<std::int64_t> end_; // the real end, once a read met it

    std::optional<std::int64_t> origin_; // place of frame 0: the first frame a read from the start delivers...
    bool preRollBefore0_ = false;        // ...or, where the stream starts before time 0, the frame at time 0
    std::vector<Placed> index_;          // counted packets, in file order
    bool anchored_ = true;               // the place of the next packet follows from the last one
    // Ogg Vorbis (pages): frames are counted as they decode; a page's granule position is where the output
    // of the last packet ending on it ends.
    std::optional<std::int64_t> pagePos_;      // byte position of the page the last packet began on
    int packetsRead_ = 0;                      // packets since the input was opened
    std::int64_t count_ = 0;                   // frames decoded (once anchored: decodedTo_)
    std::int64_t countBefore_ = 0;             // count_ when the last packet was read (where its output starts)
    std::int64_t countBeforeLast_ = 0;         // countBefore_ of the packet before it
    std::optional<std::int64_t> granuleStart_; // granule position of frame 0
    std::unique_ptr<OggPages> oggPages_;
    std::optional<std::int64_t> lastGranule_; // the end of the stream, as a frame
    std::optional<FlacStreamInfo> flacInfo_;  // FLAC: its STREAMINFO...
    std::optional<std::int64_t> flacFirst_;   // ...and the number of its first frame, which placeFlac counts from
    std::optional<std::int64_t> opusFirst_;   // Ogg Opus: the place of its first packet, which placeOpus counts from
    std::int64_t lead_ = 0;                   // decoded frames the file leaves out before its frame 0
    std::int64_t firstDecodedPage_ = 0;       // the page libvorbisfile starts decoding at (OggPages::lead)
    std::int64_t trim_ = 0;                   // decoded frames the file leaves out (a start trim)...
    std::int64_t trimAt_ = 0;                 // ...from this decoded frame on
    std::int64_t nextAt_ = 0;
    std::optional<std::int64_t> skipUntil_;  // packets ending before this place are not decoded
    std::optional<std::int64_t> landing_;    // after a seek: the first block must start at or before this
    std::optional<std::int64_t> lastPlaced_; // place of the last packet read since the input was opened
    std::int64_t shift_ = 0;                 // frames of timestamp jumps left out since the input was opened
    std::int64_t seekTarget_ = 0;
    int unplaced_ = 0;
    bool inputEnded_ = false;
    bool stretched_ = false;                 // decoded in stretches (keepsNoiseState)
    std::int64_t stretchPreroll_ = kPreroll; // frames a stretch's decoder decodes before the stretch
    std::int64_t codecStretch_ = 0;          // the stretch the decoder was started for
    std::deque<AVPacket*> recent_;           // packets decoded lately (placed), for the next stretch's preroll

    bool haveBlock_ = false;
    std::int64_t blockPos_ = 0; // position of the block's first frame
    std::int64_t blockLen_ = 0;
    std::int64_t decodedTo_ = 0; // position after the last decoded frame
    std::int64_t openedTo_ = 0;  // decodedTo_ as the open left it
};

} // namespace

std::unique_ptr<AudioDecoder> openFfmpegDecoder(const MediaFilePtr& media, AudioError* error) {
    quietFfmpegLogOnce();
    auto decoder = std::make_unique<FfmpegDecoder>();
    if (!decoder->open(media, error)) return nullptr;
    return decoder;
}

std::optional<double> ffmpegContainerDuration(const MediaFile& media) {
    quietFfmpegLogOnce();
    MediaInput file{&media};
    int rc = 0;
    AVFormatContext* input = openDemuxer(file, &rc);
    if (!input) return std::nullopt;
    std::optional<double> seconds;
    int best = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Some streams are typed only by a look at their packets (FLAC in Ogg).
    if (best < 0 && avformat_find_stream_info(input, nullptr) >= 0)
        best = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecID bestCodec = best >= 0 ? input->streams[best]->codecpar->codec_id : AV_CODEC_ID_NONE;
    const bool ogg = std::string_view(input->iformat->name) == "ogg";
    std::optional<OggPages> vorbisPages;
    if (bestCodec == AV_CODEC_ID_VORBIS && ogg) {
        const AVCodecParameters* par = input->streams[best]->codecpar;
        vorbisPages.emplace(MediaFile::borrow(media.fd(), media.size(), media.path()), OggPages::Codec::vorbis,
                            par->extradata, par->extradata_size);
    }
    // FLAC's reader knows its length from STREAMINFO and its frame numbers, which the container's stamps
    // need not match (a stream copy cut). So does Ogg Vorbis's from the count of its pages' packets, where
    // the first page's granule position is not its count (a stream copy cut starts before its time 0, with
    // positions a muxer may have let drift since); the others are answered from their first and last pages.
    const bool counted =
        bestCodec == AV_CODEC_ID_FLAC || (vorbisPages && vorbisPages->firstGranuleOffset().value_or(0) != 0);
    if (best >= 0 && (measuredAtOpen(input->iformat, bestCodec, media.size()) || counted)) {
        // The length the file's reader measures at open, as it measures it.
        const auto decoder = openFfmpegDecoder(MediaFile::borrow(media.fd(), media.size(), media.path()), nullptr);
        if (decoder && !decoder->lengthIsEstimate()) {
            closeDemuxer(&input);
            return double(decoder->length()) / decoder->format().sampleRate();
        }
    }
    if (const auto frames = adtsLength(media, input)) {
        seconds = double(frames->frames) / frames->rate;
    } else {
        // Most containers state the duration in their header; only the others need a probe of packets.
        if (input->duration == AV_NOPTS_VALUE || input->duration <= 0) avformat_find_stream_info(input, nullptr);
        if (input->duration != AV_NOPTS_VALUE && input->duration > 0) seconds = double(input->duration) / AV_TIME_BASE;
        // What the decoder leaves out of what the container counts, as the file's reader leaves it out.
        const int s = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        AVStream* st = s >= 0 ? input->streams[s] : nullptr;
        const int rate = st ? st->codecpar->sample_rate : 0;
        if (seconds && rate > 0) {
            const AVCodecID codec = st->codecpar->codec_id;
            if (std::string_view(input->iformat->name) == "mp3") {
                if (const auto info = readMpegInfoFrame(media); info && info->gaplessFrames)
                    seconds = double(*info->gaplessFrames) / rate;
                else if (const auto count = countMpegFrames(media); count && count->rate == rate)
                    seconds = double(count->frames) / rate;
            }
            if (codec == AV_CODEC_ID_OPUS && ogg) *seconds -= double(st->codecpar->initial_padding) / 48000;
            if (vorbisPages)
                if (const auto lead = vorbisPages->lead()) *seconds -= double(lead->frames) / rate;
            if (codec == AV_CODEC_ID_ALAC) *seconds -= double(alacShortfall(media, input, st)) / rate;
        }
    }
    closeDemuxer(&input);
    return seconds;
}

} // namespace qv::audio
