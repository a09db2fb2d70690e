/*
 * Opens media files for reading and answers cheaper questions about them: whether they start like
 * media, how long they last, why they give no sound. Opening tries libsndfile first and FFmpeg
 * second on the same `MediaFile`. Reads then pass through the chosen decoder under one mutex, and
 * each result may correct the stated length, which other threads can load without the lock. The
 * duration probes work on a `MediaFile` directly and build no `AudioFile`.
 */
#include "platform/audio/AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/MediaFile.h"
#include "platform/audio/PcmHeader.h"

namespace qv::audio {

bool checkMediaFile(const std::filesystem::path& path, AudioError* error) {
    return MediaFile::open(path, error) != nullptr;
}

namespace {

/// Extensions of formats whose files always begin with a signature.
constexpr std::array<std::string_view, 22> kSignedExtensions{
    "wav", "wave", "bwf", "aif", "aiff", "aifc", "flac", "ogg",  "oga", "opus", "caf",
    "m4a", "mp4",  "m4v", "mov", "3gp",  "mkv",  "mka",  "webm", "wma", "wmv",  "asf"};

// False when the head is too short to hold the bytes, so short files need no check by the caller:
// "WAVE" at offset 8 needs at least 12 bytes.
bool at(const unsigned char* head, std::size_t got, std::size_t offset, std::string_view bytes) {
    return got >= offset + bytes.size() && std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
}

/// The first bytes of some audio or video format.
bool mediaSignature(const unsigned char* head, std::size_t got) {
    // Bytes 4 to 7 hold a size, so the form type sits at 8. It is required because RIFF also wraps
    // things that are not audio or video, such as WebP images.
    for (std::string_view riff : {"RIFF", "RIFX", "RF64", "BW64"})
        if (at(head, got, 0, riff) && (at(head, got, 8, "WAVE") || at(head, got, 8, "AVI "))) return true;
    if (at(head, got, 0, "FORM") && (at(head, got, 8, "AIFF") || at(head, got, 8, "AIFC"))) return true;
    for (std::string_view sig : {"fLaC", "OggS", "caff", "ID3", "riff", ".snd", "MAC ", "wvpk", "TTA1", "MPCK"})
        if (at(head, got, 0, sig)) return true;
    // An MP4 or QuickTime atom starts with its 4-byte size, so the type is at offset 4.
    for (std::string_view atom : {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"})
        if (at(head, got, 4, atom)) return true;
    if (at(head, got, 0, "\x1a\x45\xdf\xa3")) return true;                 // Matroska, WebM
    if (at(head, got, 0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11")) return true; // ASF (WMA, WMV)
    // Frame sync is eleven set bits: ff fb passes, since fb & e0 is e0, while the ff d8 of a JPEG
    // gives c0 and fails.
    return got >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0;        // MPEG audio, ADTS
}

} // namespace

// The path's present state is judged before `error`, so a folder or pipe is named as such whatever
// code the opening gave.
std::string unplayableReason(const std::filesystem::path& path, const AudioError& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Follows symbolic links, so a link is described by its target. The `error_code` overload
    // keeps a failed lookup from throwing.
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return "file not found";
    switch (status.type()) {
    case fs::file_type::regular: break;
    case fs::file_type::directory: return "it is a folder, not a file";
    case fs::file_type::fifo: return "it is a pipe, not a file";
    case fs::file_type::character:
    case fs::file_type::block: return "it is a device, not a file";
    default: return "it is not a regular file";
    }
    switch (error.code) {
    case AudioError::Code::empty: return "the file is empty";
    case AudioError::Code::notFound: return "file not found";
    case AudioError::Code::unreadable: return "the file cannot be read";
    case AudioError::Code::unsupportedChannels: return "its channel count is not supported";
    case AudioError::Code::unsupportedSampleRate: return "its sample rate is not supported";
    default: return "not a readable audio file";
    }
}

bool startsLikeMedia(const std::filesystem::path& path) {
    // Non-blocking, and only a regular file is read: a pipe put in the file's place never holds us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    unsigned char head[64] = {};
    ssize_t got = -1;
    // `got` stays -1 unless the descriptor is a regular file. The check is on the open descriptor,
    // not the path, so the file cannot be swapped between check and read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got < 0) return false;
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // The signed extensions are stored in lower case without the dot, so ".WAV" has to become
    // "wav". Going through unsigned char matters because `tolower` is undefined for negative
    // values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // A name outside the list, such as "mp3", passes without a look at its bytes, even when the
    // file is empty.
    if (std::find(kSignedExtensions.begin(), kSignedExtensions.end(), ext) == kSignedExtensions.end()) return true;
    // Any known signature will do, so FLAC data named .wav passes. An empty file with a listed
    // extension fails here.
    return mediaSignature(head, std::size_t(got));
}

namespace {

/// A plain WAV or AIFF is answered from its first bytes, anything else libsndfile reads, and FFmpeg reads
/// what neither does; all from the one descriptor.
std::optional<double> probeDuration(const MediaFile& media) {
    unsigned char head[512];
    const std::int64_t got = media.readAt(head, sizeof head, 0);
    std::optional<double> seconds;
    // With no bytes read, the two header readers are skipped and FFmpeg is asked directly.
    if (got > 0) {
        seconds = plainPcmDuration(media.fd(), media.size(), head, std::size_t(got));
        if (!seconds) seconds = sndfileHeaderDuration(media, head, std::size_t(got));
    }
    if (seconds) return seconds;
    return ffmpegContainerDuration(media);
}

} // namespace

// `decoder_` is declared before the members that query it, and members initialise in declaration
// order. Moving it below them in the class would make these calls go through a null pointer.
AudioFile::AudioFile(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder)
    : path_(std::move(path)), decoder_(std::move(decoder)), format_(decoder_->format()), length_(decoder_->length()),
      estimate_(decoder_->lengthIsEstimate()) {}

// Defined here because the header only forward-declares `AudioDecoder`, and `unique_ptr` needs the
// complete type to delete it.
AudioFile::~AudioFile() = default;

std::shared_ptr<AudioFile> AudioFile::openForReading(const std::filesystem::path& path, AudioError* error) {
    const MediaFilePtr media = MediaFile::open(path, error);
    if (!media) return nullptr;
    bool handOver = false;
    // Kept apart from the caller's `error`, so a file that FFmpeg opens after libsndfile declined
    // leaves no stale error behind.
    AudioError sndfileError;
    auto decoder = openSndfileDecoder(media, &sndfileError, &handOver);
    // Without `handOver` libsndfile's verdict is final and FFmpeg is not tried.
    if (!decoder && !handOver) {
        if (error) *error = sndfileError;
        return nullptr;
    }
    if (!decoder) {
        AudioError ffmpegError;
        decoder = openFfmpegDecoder(media, &ffmpegError);
        // An encoding libsndfile leaves to FFmpeg by choice is still better read by libsndfile than not at all.
        if (!decoder && !sndfileError) decoder = openSndfileDecoder(media, &sndfileError, &handOver, true);
        if (!decoder) {
            // FFmpeg's error is reported even when the second libsndfile attempt failed as well.
            if (error) *error = ffmpegError;
            return nullptr;
        }
    }
    return std::shared_ptr<AudioFile>(new AudioFile(path, std::move(decoder)));
}

std::shared_ptr<AudioFile> AudioFile::withDecoder(std::filesystem::path path, std::unique_ptr<AudioDecoder> decoder) {
    if (!decoder) return nullptr;
    return std::shared_ptr<AudioFile>(new AudioFile(std::move(path), std::move(decoder)));
}

const char* AudioFile::decoderName() const { return decoder_->backendName(); }

// Takes no lock itself: `readFrames` locks the mutex, which is not recursive.
std::optional<std::int64_t> AudioFile::confirmedLength() {
    const std::int64_t stated = length();
    if (stated <= 0) return std::nullopt;
    std::vector<float> frame(std::size_t(format_.channelCount()));
    std::vector<float*> planes;
    for (float& sample : frame)
        planes.push_back(&sample);
    const std::int64_t got = readFrames(stated - 1, planes.data(), 1);
    // `length()` is loaded again because the read may have corrected it. If 1000 frames are stated
    // and the decoder finds the end at 800, the read at 999 gives 0, the length becomes 800 and is
    // no longer an estimate, so 800 is returned. If the decoder cannot name the end, the length
    // becomes the estimate 999 and nothing is returned.
    if (got == 1 || (got == 0 && !lengthIsEstimate())) return length();
    return std::nullopt;
}

std::int64_t AudioFile::framePosition() const {
    std::lock_guard lock(mutex_);
    return position_;
}

void AudioFile::setFramePosition(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    // An estimated length sets no upper bound, since the real end may lie beyond it. A position
    // equal to a known length is allowed and reads as the end of the file.
    position_ = lengthIsEstimate() ? std::max<std::int64_t>(frame, 0) : std::clamp<std::int64_t>(frame, 0, length());
}

std::int64_t AudioFile::readable(std::int64_t start, std::int64_t frames) const {
    if (start < 0 || frames <= 0) return 0;
    // Can be negative: start 1200 in a file of 1000 frames gives -200. Callers therefore treat
    // zero and below alike as nothing to read.
    return lengthIsEstimate() ? frames : std::min(frames, length() - start);
}

// Must run under `mutex_` with the position the read started from.
void AudioFile::learnFromRead(std::int64_t start, std::int64_t got) {
    if (const auto end = decoder_->knownEnd()) {
        // The real end: the length is known now.
        length_.store(*end, std::memory_order_release);
        // Stored after the length, so a thread that sees the estimate flag cleared and then loads
        // the length gets the corrected value.
        estimate_.store(false, std::memory_order_release);
    } else if (got == 0 && start < length()) {
        // Nothing at `start`: the end lies at or before it.
        length_.store(start, std::memory_order_release);
        // Still an estimate: an empty read at 900 of 1000 proves only that the end is at 900 or
        // earlier.
        estimate_.store(true, std::memory_order_release);
    } else if (start + got > length()) {
        length_.store(start + got, std::memory_order_release); // an estimate passed
    }
}

bool AudioFile::read(PcmBuffer& buffer, AudioError* error) { return read(buffer, buffer.frameCapacity(), error); }

bool AudioFile::read(PcmBuffer& buffer, std::uint32_t frames, AudioError* error) {
    if (!buffer.floatChannelData() || buffer.channelCount() != format_.channelCount())
        return setAudioError(error, AudioError::Code::badArgument,
                             path_.string() + ": read into a buffer of another format (" +
                                 buffer.format().description() + ", file " + format_.description() + ")");
    // Held across the decoder call as well, because the decoder serves one thread at a time and
    // `position_` must not move between the read and its advance.
    std::lock_guard lock(mutex_);
    const std::int64_t want =
        readable(position_, std::min<std::int64_t>(std::int64_t(frames), std::int64_t(buffer.frameCapacity())));
    if (want <= 0) {
        buffer.setFrameLength(0);
        return true;
    }
    const std::int64_t got = decoder_->read(position_, buffer.floatChannelData(), want, error);
    // On a decode error the position stays where it was and the buffer's frame length is left
    // unchanged.
    if (got < 0) {
        if (error) error->message = path_.string() + ": " + error->message;
        return false;
    }
    learnFromRead(position_, got);
    buffer.setFrameLength(std::uint32_t(got));
    position_ += got;
    return true;
}

// Shares the lock, the limits and the length correction with `read`, but never touches
// `position_`. A start at or past a known end returns 0, not an error.
std::int64_t AudioFile::readFrames(std::int64_t start, float* const* dest, std::int64_t frames, AudioError* error) {
    std::lock_guard lock(mutex_);
    const std::int64_t want = readable(start, frames);
    if (want <= 0) return 0;
    const std::int64_t got = decoder_->read(start, dest, want, error);
    if (got < 0) {
        if (error) error->message = path_.string() + ": " + error->message;
        return got;
    }
    learnFromRead(start, got);
    return got;
}

std::optional<double> probeOpenMediaDuration(int fd, std::int64_t size, const std::filesystem::path& path) {
    // The borrowed `MediaFile` lives until the end of the full expression, long enough for the
    // probe.
    return probeDuration(*MediaFile::borrow(fd, size, path));
}

std::optional<double> probeMediaDuration(const std::filesystem::path& path, AudioError* error) {
    const MediaFilePtr media = MediaFile::open(path, error);
    if (!media) return std::nullopt;
    // The probe itself reports no error, so an unknown duration returns nothing and leaves `error`
    // as it was.
    return probeDuration(*media);
}

} // namespace qv::audio
