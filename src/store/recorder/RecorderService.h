#pragma once
// The recorder as a service of the store: built with the store on the capture hardware and the settings
// owner the store was given, it makes the recorder of each opening of the recorder's window. The window
// holds the recorder it is handed while it is open, and closing it finalizes a take under way and
// releases the capture, so nothing of a capture stays open while no window shows it. Main thread.
#include <functional>
#include <memory>

#include "store/recorder/SystemAudioRecorder.h"

class QObject;

namespace qv::recorder {

class RecorderService {
public:
    /// What each new recorder captures with, lists from and plays takes on; empty: the run's audio backend.
    using Hardware = std::function<SystemAudioRecorder::Services()>;

    /// `settings` holds the recorder's folder, gain and format and outlives the service.
    RecorderService(Settings& settings, Hardware hardware);

    /// The capture and listing of the run's audio backend (the application's hardware).
    static Hardware backendHardware();

    /// A recorder for one opening of the window, reading its folder, gain and format from the settings.
    std::unique_ptr<SystemAudioRecorder> open(QObject* parent = nullptr) const;

private:
    Settings& settings_;
    Hardware hardware_;
};

} // namespace qv::recorder
