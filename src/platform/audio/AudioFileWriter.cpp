/*
 * Writes float audio to a file through libsndfile and, for a non-direct writer, gives the file its
 * final name only once it is complete. The create functions check the shape, make the file and
 * pass its descriptor to open(), which sets up the libsndfile handle. write() then feeds
 * writeInterleaved(), and commit() closes the handle and renames the file when it is a temporary
 * one. Two flags steer the cleanup: direct_ marks a file that already bears its own name and is
 * kept on destruction, placed_ one whose temporary path is no longer the writer's to remove. A
 * non-null file_ means the writer is still open, so writing or committing after a close fails with
 * an error.
 */
#include "platform/audio/AudioFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/core/AbandonedWork.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/IoFailure.h"

namespace qv::audio {

namespace {

/// Frames interleaved and handed to libsndfile per call: bounded scratch, whatever the caller passes.
constexpr std::int64_t kWriteChunkFrames = 32768;

int sndfileFormat(AudioFileKind kind) {
    switch (kind) {
    case AudioFileKind::wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16; // RIFF: little-endian
    case AudioFileKind::aiff16:
        return SF_FORMAT_AIFF |
               SF_FORMAT_PCM_16; // the file's own order is big-endian; a stated order would make it AIFC
    case AudioFileKind::cafFloat: return SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    case AudioFileKind::wav24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case AudioFileKind::aiff24: return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    }
    // Reached only by a value outside the enum; libsndfile refuses format 0, so open() then fails.
    return 0;
}

} // namespace

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
}

CommitResult placeFinishedFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                               Placement placement, AudioError* error) {
    std::error_code ec;
    // The exclusive rename itself detects a taken name, so no separate existence check is made
    // that another process could slip past.
    if (placement == Placement::exclusive) {
        const int rc = renameWithoutReplacing(temp, target);
        if (rc == 0) return CommitResult::placed;
        std::filesystem::remove(temp, ec);
        if (rc == EEXIST) {
            setAudioError(error, AudioError::Code::unreadable, target.string() + ": the name is taken");
            return CommitResult::taken;
        }
        setAudioError(error, AudioError::Code::unreadable, ioFailure(rc, "cannot place " + target.string()));
        return CommitResult::failed;
    }
    // A POSIX rename replaces an existing target in one step, so a reader finds either the old
    // file or the whole new one. It works only within one filesystem, which is why create() makes
    // the temporary file in the target's folder.
    std::filesystem::rename(temp, target, ec);
    if (!ec) return CommitResult::placed;
    std::filesystem::remove(temp, ec);
    setAudioError(error, AudioError::Code::unreadable, ioFailure(ec.message(), "cannot place " + target.string()));
    return CommitResult::failed;
}

namespace {

bool validShape(const std::filesystem::path& target, int channels, double sampleRate, AudioError* error) {
    // Stated as what is accepted, so a NaN rate, which fails every comparison, is refused too. The
    // limits equal those of AudioFormat.
    if (channels >= 1 && channels <= 64 && sampleRate >= 1000 && sampleRate <= 768000) return true;
    return setAudioError(error, AudioError::Code::badArgument, target.string() + ": unsupported channels or rate");
}

} // namespace

NewFile createNewFile(const std::filesystem::path& wanted, AudioError* error) {
    constexpr int kMaxSerial = 9999;
    const auto stem = wanted.stem().string();
    const auto ext = wanted.extension().string();
    // A temporary file is begun by no worker of a process that is ending.
    if (isTemporaryName(wanted.filename().string()) && unfinishedWorkAbandoned()) {
        setAudioError(error, AudioError::Code::unreadable,
                      ioFailure(ECANCELED, "cannot write in " + folderOf(wanted).string()));
        return {};
    }
    // For "take.wav" the names tried are take.wav, take-2.wav, take-3.wav and so on up to
    // take-9999.wav.
    for (int serial = 1; serial <= kMaxSerial; ++serial) {
        const auto path = serial == 1 ? wanted : wanted.parent_path() / (stem + "-" + std::to_string(serial) + ext);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (!isTemporaryName(path.filename().string())) return {fd, path, {}};
            TemporaryHold hold = TemporaryHold::of(path, fd);
            if (hold.holding()) return {fd, path, std::move(hold)};
            ::close(fd); // swept the moment it was made: the name is free again
            // Cancels the loop's increment so the same name is tried again: serial 1 drops to 0
            // and comes back as 1.
            --serial;
            continue;
        }
        // Only a taken name is worth another serial. Other errors, such as a missing folder or no
        // permission, end the search at once.
        if (errno != EEXIST) {
            setAudioError(error, AudioError::Code::unreadable,
                          ioFailure(errno, "cannot write in " + folderOf(wanted).string()));
            return {};
        }
    }
    setAudioError(error, AudioError::Code::unreadable, wanted.string() + ": every numbered name is taken");
    return {};
}

bool AudioFileWriter::open(int fd, AudioFileKind kind, double sampleRate, AudioError* error) {
    SF_INFO info{};
    // Rounds to the nearest whole rate, as libsndfile takes an integer: 47999.6 becomes 48000.
    info.samplerate = static_cast<int>(sampleRate + 0.5);
    info.channels = channels_;
    info.format = sndfileFormat(kind);
    // A recording may pass the 4 GB a RIFF header can count (about four hours of 24-bit stereo at
    // 48 kHz): it is written as RF64 and made a plain WAV again when it closes smaller.
    const bool rf64 = direct_ && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    // Swaps only the container bits and keeps the sample encoding, so WAV with PCM_24 becomes RF64
    // with PCM_24.
    if (rf64) info.format = (info.format & ~SF_FORMAT_TYPEMASK) | SF_FORMAT_RF64;
    // SF_TRUE hands the descriptor over, so a later sf_close() closes it as well.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file_) {
        ::close(fd);
        return setAudioError(error, AudioError::Code::conversionFailed, target_.string() + ": " + sf_strerror(nullptr));
    }
    // Without clipping, a float beyond full scale could wrap round to the opposite sign when
    // converted to an integer.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (rf64) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    if (direct_) sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return true;
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::filesystem::path& target, AudioFileKind kind,
                                                         int channels, double sampleRate, AudioError* error) {
    if (!validShape(target, channels, sampleRate, error)) return nullptr;
    std::unique_ptr<AudioFileWriter> w{new AudioFileWriter};
    w->target_ = target;
    w->channels_ = channels;
    const auto folder = folderOf(target);
    NewTemporary made = createTemporary(folder, target.filename().string());
    const int fd = made.fd;
    w->temp_ = made.path;
    w->hold_ = std::move(made.hold);
    if (fd < 0) {
        setAudioError(error, AudioError::Code::unreadable, ioFailure(errno, "cannot write in " + folder.string()));
        // With temp_ empty, the destructor's discard() finds nothing to remove.
        w->temp_.clear();
        return nullptr;
    }
    if (!w->open(fd, kind, sampleRate, error)) return nullptr; // the destructor removes the temporary file
    return w;
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::createDirect(const std::filesystem::path& wanted, AudioFileKind kind,
                                                               int channels, double sampleRate, AudioError* error) {
    if (!validShape(wanted, channels, sampleRate, error)) return nullptr;
    NewFile made = createNewFile(wanted, error);
    if (made.fd < 0) return nullptr;
    std::unique_ptr<AudioFileWriter> w{new AudioFileWriter};
    // Must be set before open(), which reads it to choose RF64 and automatic header updates.
    w->direct_ = true;
    w->target_ = made.path;
    w->temp_ = made.path; // what discard() removes
    w->channels_ = channels;
    if (!w->open(made.fd, kind, sampleRate, error)) {
        // Needed explicitly, because the destructor of a direct writer keeps its file.
        w->discard(); // an empty file of our own
        return nullptr;
    }
    return w;
}

AudioFileWriter::~AudioFileWriter() {
    if (direct_) {
        if (file_) sf_close(file_); // what was written stays
    } else if (!placed_) {
        discard();
    }
}

// Can be called repeatedly: the handle and path are cleared on the first call. After a successful
// commit() placed_ is true, so the file stays even for a direct writer.
void AudioFileWriter::discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    std::error_code ec;
    if (!temp_.empty() && !placed_) std::filesystem::remove(temp_, ec);
    temp_.clear();
    hold_.release();
}

bool AudioFileWriter::write(const float* const* planes, std::int64_t frames, AudioError* error) {
    if (!file_) return setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
    std::vector<float> interleaved(static_cast<std::size_t>(std::min(frames, kWriteChunkFrames) * channels_));
    // With 70000 frames the passes take 32768, 32768 and 4464. If one fails, the earlier chunks
    // stay in the file and in written_.
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t n = std::min(frames - done, kWriteChunkFrames);
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c)
                interleaved[static_cast<std::size_t>(i * channels_ + c)] = planes[c][done + i];
        if (!writeInterleaved(interleaved.data(), n, error)) return false;
        done += n;
    }
    return true;
}

bool AudioFileWriter::writeInterleaved(const float* frames, std::int64_t count, AudioError* error) {
    if (!file_) return setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
    // A recording keeps what reached it; a temporary file is given up with the process's unfinished work.
    if (!direct_ && unfinishedWorkAbandoned())
        return setAudioError(error, AudioError::Code::conversionFailed,
                             ioFailure(ECANCELED, "cannot write " + target_.string()));
    // Cleared so that a stale value from an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    const sf_count_t got = sf_writef_float(file_, frames, count);
    // A short write still counts: if 1000 of 32768 frames go in, written_ grows by 1000 and the
    // call returns false.
    if (got > 0) written_ += got;
    if (got != count) {
        // Saved first, since the calls that build the message may change errno.
        const int err = errno;
        std::string why = sf_strerror(file_);
        if (err != 0) why += std::string(" (") + std::strerror(err) + ")";
        return setAudioError(error, AudioError::Code::conversionFailed, target_.string() + ": " + why);
    }
    return true;
}

CommitResult AudioFileWriter::commit(Placement placement, AudioError* error) {
    if (!file_) {
        setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
        return CommitResult::failed;
    }
    if (!direct_ && unfinishedWorkAbandoned()) {
        discard();
        setAudioError(error, AudioError::Code::conversionFailed,
                      ioFailure(ECANCELED, "cannot place " + target_.string()));
        return CommitResult::failed;
    }
    // Forces the samples to disk before the file can take its final name.
    sf_write_sync(file_);
    // Closing completes the header, so it has to come before the rename. The handle is gone
    // afterwards, hence the error text is looked up from rc.
    const int rc = sf_close(file_);
    file_ = nullptr;
    if (rc != 0) {
        setAudioError(error, AudioError::Code::conversionFailed, target_.string() + ": " + sf_error_number(rc));
        if (!direct_) discard(); // a direct file keeps what reached it
        return CommitResult::failed;
    }
    // Set before the outcome is known, so it is true even when the result is taken or failed;
    // placeFinishedFile() removes the temporary file itself in those cases.
    placed_ = true;                           // from here the temporary file is placeFinishedFile's
    if (direct_) return CommitResult::placed; // already where it belongs
    return placeFinishedFile(temp_, target_, placement, error);
}

} // namespace qv::audio
