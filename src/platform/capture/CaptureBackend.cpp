#include "platform/capture/CaptureBackend.h"

#include "platform/audio_hw/backends/dummy/DummyCaptureSource.h"
#include "platform/audio_hw/backends/pulse/PulseCaptureDirectory.h"
#include "platform/audio_hw/backends/pulse/PulseCaptureSource.h"

#include <cstdlib>
#include <string_view>

namespace qv::capture {

namespace {

bool dummyBackendChosen() {
    const char* wanted = std::getenv("QUORVALES_AUDIO_BACKEND");
    // Only the exact lower-case word counts; unset or any other value means pulse.
    return wanted && std::string_view(wanted) == "dummy";
}

/// No application and no input device; the applications are unavailable when `why` is given.
class EmptyDirectory final : public audiohw::CaptureDirectory {
public:
    explicit EmptyDirectory(std::string why = {}) : why_(std::move(why)) {}
    std::optional<std::vector<audiohw::CaptureApplication>> applications(std::string* error) const override {
        // An empty list means there is nothing to capture, while nullopt below means the list
        // could not be had.
        if (why_.empty()) return std::vector<audiohw::CaptureApplication>{};
        if (error) *error = why_;
        return std::nullopt;
    }
    std::vector<audiohw::CaptureInput> inputDevices() const override { return {}; }
    void setChangeListener(std::function<void()>) override {}

private:
    std::string why_;
};

} // namespace

std::unique_ptr<audiohw::CaptureSource> openCaptureSource(const audiohw::CaptureTarget& target) {
    if (!dummyBackendChosen()) return std::make_unique<audiohw::PulseCaptureSource>(target);
    const std::vector<float> silence(audiohw::DummyCaptureSource::kBlockFrames * audiohw::kCaptureChannels, 0.0f);
    return std::make_unique<audiohw::DummyCaptureSource>(silence, true, audiohw::DummyCaptureSource::Clock::realTime);
}

std::unique_ptr<audiohw::CaptureDirectory> openCaptureDirectory() {
    if (dummyBackendChosen()) return std::make_unique<EmptyDirectory>();
    std::string why;
    if (auto directory = audiohw::PulseCaptureDirectory::open(&why)) return directory;
    // The reason must not be empty here, or the directory would report an empty list instead of
    // unavailable applications.
    return std::make_unique<EmptyDirectory>(why.empty() ? "the sound server cannot be reached" : why);
}

} // namespace qv::capture
