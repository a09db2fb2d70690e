#include "platform/audio/AudioFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "platform/core/AtomicFile.h"

namespace qv::audio {

namespace {

/// Frames interleaved and handed to libsndfile per call: bounded scratch, whatever the caller passes.
constexpr std::int64_t kWriteChunkFrames = 32768;

int sndfileFormat(AudioFileKind kind) {
    switch (kind) {
    case AudioFileKind::wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16; // RIFF: little-endian
    case AudioFileKind::aiff16: return SF_FORMAT_AIFF | SF_FORMAT_PCM_16; // the file's own order is big-endian; a stated order would make it AIFC
    case AudioFileKind::cafFloat: return SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    }
    return 0;
}

std::string randomTag() {
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(gen()));
    return text;
}

} // namespace

std::filesystem::path temporarySibling(const std::filesystem::path& folder, const std::string& targetName) {
    std::error_code ec;
    for (;;) {
        auto p = folder / ("." + targetName + "." + randomTag() + ".part");
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
}

CommitResult placeFinishedFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                               Placement placement, AudioError* error) {
    std::error_code ec;
    if (placement == Placement::exclusive) {
        const int rc = renameWithoutReplacing(temp, target);
        if (rc == 0) return CommitResult::placed;
        std::filesystem::remove(temp, ec);
        if (rc == EEXIST) {
            setAudioError(error, AudioError::Code::unreadable, target.string() + ": the name is taken");
            return CommitResult::taken;
        }
        setAudioError(error, AudioError::Code::unreadable, target.string() + ": " + std::strerror(rc));
        return CommitResult::failed;
    }
    std::filesystem::rename(temp, target, ec);
    if (!ec) return CommitResult::placed;
    std::filesystem::remove(temp, ec);
    setAudioError(error, AudioError::Code::unreadable, target.string() + ": " + ec.message());
    return CommitResult::failed;
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::filesystem::path& target, AudioFileKind kind,
                                                         int channels, double sampleRate, AudioError* error) {
    if (channels < 1 || channels > 64 || !(sampleRate >= 1000 && sampleRate <= 768000)) {
        setAudioError(error, AudioError::Code::badArgument, target.string() + ": unsupported channels or rate");
        return nullptr;
    }
    std::unique_ptr<AudioFileWriter> w{new AudioFileWriter};
    w->target_ = target;
    w->channels_ = channels;
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        w->temp_ = temporarySibling(folder, target.filename().string());
        fd = ::open(w->temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        setAudioError(error, AudioError::Code::unreadable,
                      "cannot write in " + folder.string() + " (" + std::strerror(errno) + ")");
        w->temp_.clear();
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate + 0.5);
    info.channels = channels;
    info.format = sndfileFormat(kind);
    w->file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!w->file_) {
        ::close(fd);
        setAudioError(error, AudioError::Code::conversionFailed, target.string() + ": " + sf_strerror(nullptr));
        return nullptr; // the destructor removes the temporary file
    }
    sf_command(w->file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return w;
}

AudioFileWriter::~AudioFileWriter() {
    if (!placed_) discard();
}

void AudioFileWriter::discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    std::error_code ec;
    if (!temp_.empty()) std::filesystem::remove(temp_, ec);
}

bool AudioFileWriter::write(const float* const* planes, std::int64_t frames, AudioError* error) {
    if (!file_) return setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
    std::vector<float> interleaved(static_cast<std::size_t>(std::min(frames, kWriteChunkFrames) * channels_));
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t n = std::min(frames - done, kWriteChunkFrames);
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c) interleaved[static_cast<std::size_t>(i * channels_ + c)] = planes[c][done + i];
        const sf_count_t got = sf_writef_float(file_, interleaved.data(), n);
        if (got != n)
            return setAudioError(error, AudioError::Code::conversionFailed, target_.string() + ": " + sf_strerror(file_));
        done += n;
        written_ += n;
    }
    return true;
}

CommitResult AudioFileWriter::commit(Placement placement, AudioError* error) {
    if (!file_) {
        setAudioError(error, AudioError::Code::badArgument, target_.string() + ": writer closed");
        return CommitResult::failed;
    }
    sf_write_sync(file_);
    const int rc = sf_close(file_);
    file_ = nullptr;
    if (rc != 0) {
        setAudioError(error, AudioError::Code::conversionFailed, target_.string() + ": " + sf_error_number(rc));
        discard();
        return CommitResult::failed;
    }
    placed_ = true; // from here the temporary file is placeFinishedFile's
    return placeFinishedFile(temp_, target_, placement, error);
}

} // namespace qv::audio
