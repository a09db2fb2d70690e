/*
 * Opens recorders that share one settings object, asking an optional factory for fresh capture
 * services each time.
 */
#include "store/recorder/RecorderService.h"

#include <utility>

#include "platform/capture/CaptureBackend.h"

namespace qv::recorder {

RecorderService::RecorderService(Settings& settings, Hardware hardware)
    : settings_(settings), hardware_(std::move(hardware)) {}

RecorderService::Hardware RecorderService::backendHardware() {
    // Returned as a callable, so the capture directory is requested when a recorder opens, not
    // when the service is built.
    return [] {
        SystemAudioRecorder::Services services;
        services.openSource = capture::openCaptureSource;
        services.directory = capture::openCaptureDirectory();
        return services;
    };
}

std::unique_ptr<SystemAudioRecorder> RecorderService::open(QObject* parent) const {
    // Without a factory the recorder gets default-constructed services.
    return std::make_unique<SystemAudioRecorder>(settings_, hardware_ ? hardware_() : SystemAudioRecorder::Services{},
                                                 parent);
}

} // namespace qv::recorder
