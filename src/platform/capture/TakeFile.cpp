/*
 * Puts the AAC and PCM file writers behind the one TakeFile interface. create() picks the writer
 * from the format and wraps it in a template that forwards each call and turns the writer's
 * AudioError into plain text. The writers differ in how a file is completed, which the two close()
 * overloads hide.
 */
#include "platform/capture/TakeFile.h"

#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioFileWriter.h"

namespace qv::capture {

namespace {

/// Completes a 24-bit WAV or AIFF in place (its header was current all along).
bool close(audio::AudioFileWriter& file, audio::AudioError& e) {
    // Any result other than placed counts as a failure, and the message may then be empty.
    return file.commit(audio::Placement::exclusive, &e) == audio::CommitResult::placed;
}
/// Encodes what is pending of an M4A and writes its last index.
bool close(audio::AacFileWriter& file, audio::AudioError& e) { return file.finish(&e); }

/// A take file over one format's direct writer.
template <class Writer> class DirectTakeFile final : public TakeFile {
public:
    explicit DirectTakeFile(std::unique_ptr<Writer> file) : file_(std::move(file)) {}
    const std::filesystem::path& path() const override { return file_->target(); }
    bool write(const float* interleavedStereo, std::int64_t frames, std::string& error) override {
        audio::AudioError e;
        if (file_->writeInterleaved(interleavedStereo, frames, &e)) return true;
        error = e.message;
        return false;
    }
    bool complete(std::string& error) override {
        audio::AudioError e;
        // The overload is chosen by the Writer type: commit() for PCM, finish() for AAC.
        if (close(*file_, e)) return true;
        error = e.message;
        return false;
    }
    void discard() override { file_->discard(); }
    std::int64_t framesWritten() const override { return file_->framesWritten(); }

private:
    std::unique_ptr<Writer> file_;
};

} // namespace

std::unique_ptr<TakeFile> TakeFile::create(const std::filesystem::path& wanted, RecordingFormat format,
                                           std::string* error) {
    audio::AudioError e;
    std::unique_ptr<TakeFile> file;
    switch (format) {
    case RecordingFormat::m4aAAC:
        // A writer that cannot be made leaves the file null and its reason in the shared error,
        // which is reported after the switch.
        if (auto aac = audio::AacFileWriter::createDirect(wanted, kRecordingSampleRate, kRecordingAacBitRate, &e,
                                                          audio::M4aLayout::fragmented))
            file = std::make_unique<DirectTakeFile<audio::AacFileWriter>>(std::move(aac));
        break;
    case RecordingFormat::wavPCM:
    case RecordingFormat::aiffPCM:
        if (auto pcm = audio::AudioFileWriter::createDirect(
                wanted, format == RecordingFormat::wavPCM ? audio::AudioFileKind::wav24 : audio::AudioFileKind::aiff24,
                kRecordingChannels, kRecordingSampleRate, &e))
            file = std::make_unique<DirectTakeFile<audio::AudioFileWriter>>(std::move(pcm));
        break;
    }
    // The caller's string is written only on failure. A message of "disk full" gives "The take
    // file could not be created: disk full", and an empty one ends in "unknown error".
    if (!file && error)
        *error =
            "The take file could not be created: " + (e.message.empty() ? std::string("unknown error") : e.message);
    return file;
}

} // namespace qv::capture
