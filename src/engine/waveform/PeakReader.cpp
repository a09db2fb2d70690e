/*
 * Opens an audio file and hands its frames out as one mono stream for the peak analysis. `open`
 * refuses a file without channels and settles the length first; `readMono` then decodes into
 * buffers the reader owns and folds them into the caller's array. Each read overwrites those
 * buffers, so two threads must not read through one reader at the same time.
 */
#include "engine/waveform/PeakReader.h"

#include "platform/audio/AudioFile.h"

namespace qv {
namespace {

class FilePeakReader final : public PeakReader {
public:
    explicit FilePeakReader(std::shared_ptr<audio::AudioFile> file)
        : file_(std::move(file)), channels_(file_->processingFormat().channelCount()),
          planes_(static_cast<std::size_t>(channels_)), pointers_(static_cast<std::size_t>(channels_)) {}

    std::int64_t frames() const override { return file_->length(); }
    double sampleRate() const override { return file_->processingFormat().sampleRate(); }

    int readMono(std::int64_t position, int count, float* out) override {
        // The file decodes every channel; only the first two are folded into the peak value.
        for (int c = 0; c < channels_; ++c) {
            // Resizing to an unchanged count keeps the memory, but a larger count may move it, so
            // the pointers are taken afresh before each read.
            planes_[c].resize(static_cast<std::size_t>(count));
            pointers_[c] = planes_[c].data();
        }
        const auto got = static_cast<int>(file_->readFrames(position, pointers_.data(), count));
        if (got <= 0) return got;
        const float* l = pointers_[0];
        if (channels_ >= 2) {
            const float* r = pointers_[1];
            // The mean lets opposite phases cancel: 0.8 and 0.4 give 0.6, while 0.8 and -0.8 give
            // 0.
            for (int i = 0; i < got; ++i)
                out[i] = (l[i] + r[i]) * 0.5f;
        } else {
            std::copy(l, l + got, out);
        }
        return got;
    }

private:
    std::shared_ptr<audio::AudioFile> file_;
    int channels_;
    std::vector<std::vector<float>> planes_;
    std::vector<float*> pointers_;
};

} // namespace

std::unique_ptr<PeakReader> PeakReader::open(const std::string& path) {
    auto file = audio::AudioFile::openForReading(path);
    // The channel check is what allows `readMono` to use `pointers_[0]` untested.
    if (!file || file->processingFormat().channelCount() < 1) return nullptr;
    // Peaks are laid out over the length: one a header may overstate is confirmed first.
    if (file->lengthIsEstimate()) file->confirmedLength();
    return std::make_unique<FilePeakReader>(std::move(file));
}

double PeakReader::containerDuration(const std::string& path) { return audio::probeMediaDuration(path).value_or(0.0); }

} // namespace qv
