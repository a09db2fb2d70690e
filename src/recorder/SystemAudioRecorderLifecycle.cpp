// Sources, monitoring, the take lifecycle and audition of the recorder.
#include "recorder/SystemAudioRecorder.h"

namespace qv::recorder {

// Not wired to capture yet: nothing starts, so nothing can be lost.
void SystemAudioRecorder::setSelectedSourceID(const std::string& id) {
    if (selectedSourceID_ == id) return;
    selectedSourceID_ = id;
    emit selectionChanged();
}

void SystemAudioRecorder::setSelectedDeviceID(const std::string& id) {
    if (selectedDeviceID_ == id) return;
    selectedDeviceID_ = id;
    emit selectionChanged();
}

void SystemAudioRecorder::refreshSources() {}
void SystemAudioRecorder::refreshInputDevices() {}
void SystemAudioRecorder::prepareMonitoring() {}
void SystemAudioRecorder::stopMonitoring() {}
void SystemAudioRecorder::start(const std::string&) {}
void SystemAudioRecorder::stop(bool) {}
void SystemAudioRecorder::shutdown() {}
void SystemAudioRecorder::toggleAudition(const RecordedTake&) {}

} // namespace qv::recorder
