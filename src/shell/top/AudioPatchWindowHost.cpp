/*
 * Wraps one desktop service in another: closing the patch window goes to the window host, while
 * the system alert is passed on to the wrapped service.
 */
#include "shell/top/AudioPatchWindowHost.h"

#include "store/core/PlaybackServices.h"

namespace qv {

namespace {

class PatchWindowDesktop final : public PlaybackDesktop {
public:
    PatchWindowDesktop(std::weak_ptr<AudioPatchWindowHost> host, std::shared_ptr<PlaybackDesktop> others)
        : host_(std::move(host)), others_(std::move(others)) {}

    void closeAudioPatchWindow() override {
        // The lock keeps the host alive until closeWindow() returns; the weak pointer held between
        // calls doesn't prolong its life.
        if (auto host = host_.lock()) host->closeWindow();
    }
    // Without a wrapped service the answer is false.
    bool playSystemAlert() override { return others_ && others_->playSystemAlert(); }

private:
    std::weak_ptr<AudioPatchWindowHost> host_;
    std::shared_ptr<PlaybackDesktop> others_;
};

} // namespace

std::shared_ptr<PlaybackDesktop> patchWindowDesktop(std::weak_ptr<AudioPatchWindowHost> host,
                                                    std::shared_ptr<PlaybackDesktop> others) {
    return std::make_shared<PatchWindowDesktop>(std::move(host), std::move(others));
}

} // namespace qv
