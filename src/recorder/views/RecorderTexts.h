#pragma once
// The texts of the recorder window that follow the recorder's state: the clock, the phase, the source
// names and descriptions, the status line, the gain readout and the take rows. Pure functions of the
// model, so the window's panels and the tests read the same words.
#include <QString>

#include <string>
#include <vector>

#include "store/recorder/SystemAudioRecorder.h"

namespace qv::recorderviews {

using recorder::SystemAudioRecorder;
using SourceMode = SystemAudioRecorder::SourceMode;
using PhaseKind = SystemAudioRecorder::Phase::Kind;

inline constexpr const char* kDefaultTakeTitle = "System Capture";
inline constexpr const char* kOpeningStatus = "Monitoring source";
inline constexpr const char* kSourceLabel = "Audio Recorder";

/// The running clock: whole seconds as "%02d:%02d" minutes and seconds, minutes unwrapped; negative
/// reads 00:00.
std::string format(double seconds);
/// The phase's word: "READY", "ARMING", "RECORDING", "FINALIZING", "TAKE READY" or "ERROR".
std::string phaseText(const SystemAudioRecorder::Phase& phase);

/// The capture sources that are applications (the system mix is never among them), in list order.
std::vector<SystemAudioRecorder::CaptureSource> applicationSources(const SystemAudioRecorder& recorder);
/// The chosen capture source; the system source when the id matches none.
SystemAudioRecorder::CaptureSource selectedSource(const SystemAudioRecorder& recorder);
/// The chosen input device, if the id matches one.
const SystemAudioRecorder::InputDevice* selectedDevice(const SystemAudioRecorder& recorder);
/// What is monitored or recorded: "System Audio", the application's name, or the device's name
/// ("Audio Device" when none matches).
std::string activeSourceName(const SystemAudioRecorder& recorder);
/// The line under the source control.
std::string sourceDescription(SourceMode mode, bool hasApplications);

/// The status row's text: the window's own status while idle or ready, else the phase's; while recording
/// it names the audio the disk lost so far.
std::string statusText(const SystemAudioRecorder& recorder, const std::string& localStatus);
/// The status row turns red while recording, after a failure and after a take with a gap.
bool statusIsAlert(const SystemAudioRecorder& recorder);
/// How the take the window stopped ended: "Take finalized" (with its gap, when the disk lost audio), or
/// "No audio captured".
std::string takeEndText(const SystemAudioRecorder& recorder);

/// The gain readout: "0.0 dB" within 0.05 dB of unity, else "%+.1f dB" of the clamped gain.
std::string gainText(float dB);
/// Within 0.05 dB of unity (muted readout, reset disabled).
bool isUnityGain(float dB);

/// The name a take is listed and placed under: its file name without the last extension.
std::string takeName(const SystemAudioRecorder::RecordedTake& take);
/// The row's second line: the creation date and short time, " · ", the file size.
QString takeDetail(const SystemAudioRecorder::RecordedTake& take);

/// The take title the recorder names the file after: trimmed, "Quorvales Recording" when blank.
std::string safeTitle(const QString& title);

} // namespace qv::recorderviews
