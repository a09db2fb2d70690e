/*
 * Turns the recorder's state into the words the window shows. The functions keep no state and
 * change nothing in the recorder, so a text is true only for the moment of the call and must be
 * asked for again after a change. They build on each other: statusText() names the source through
 * activeSourceName(), which goes to selectedSource() or selectedDevice() according to the source
 * mode.
 */
#include "recorder/views/RecorderTexts.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/theme/FileSizeText.h"

namespace qv::recorderviews {

// Splits whole seconds into minutes and a remainder: 75.9 becomes 75 and reads 01:15, while 3600
// reads 60:00 because hours are not split off.
std::string format(double seconds) {
    // floor first, so 59.99 s still reads 00:59; NaN reads as nothing recorded.
    const double whole = std::isfinite(seconds) ? std::floor(seconds) : (seconds > 0 ? 1e9 : 0);
    // The upper bound keeps the cast within long long and the digits within buf. The lower one
    // catches negative times: -0.5 floors to -1 and then becomes 0.
    const long long n = std::max(0LL, static_cast<long long>(std::min(whole, 1e12)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", n / 60, n % 60);
    return buf;
}

std::string phaseText(const SystemAudioRecorder::Phase& phase) {
    switch (phase.kind) {
    case PhaseKind::idle: return "READY";
    case PhaseKind::preparing: return "ARMING";
    case PhaseKind::recording: return "RECORDING";
    case PhaseKind::finishing: return "FINALIZING";
    case PhaseKind::ready: return "TAKE READY";
    case PhaseKind::failed: return "ERROR";
    }
    // Reached only by a value outside the listed ones. The switch has no default, so a compiler
    // that checks enums can point out a newly added phase.
    return "READY";
}

// Returns copies, so the result outlives a refresh of the recorder's list. A source needs a
// process ID, and the test on the system ID keeps the mix out even if it carries one.
std::vector<SystemAudioRecorder::CaptureSource> applicationSources(const SystemAudioRecorder& recorder) {
    std::vector<SystemAudioRecorder::CaptureSource> out;
    for (const auto& s : recorder.captureSources())
        if (s.processID && s.id != recorder::kSystemSourceID) out.push_back(s);
    return out;
}

SystemAudioRecorder::CaptureSource selectedSource(const SystemAudioRecorder& recorder) {
    for (const auto& s : recorder.captureSources())
        if (s.id == recorder.selectedSourceID()) return s;
    return recorder::systemSource();
}

// Returns a pointer to the list's element, not a copy: use it at once and do not keep it across a
// refresh of the devices. Callers must handle null.
const SystemAudioRecorder::InputDevice* selectedDevice(const SystemAudioRecorder& recorder) {
    for (const auto& d : recorder.inputDevices())
        if (d.id == recorder.selectedDeviceID()) return &d;
    return nullptr;
}

std::string activeSourceName(const SystemAudioRecorder& recorder) {
    switch (recorder.sourceMode()) {
    // The selected ID is not consulted in this mode, so an application chosen earlier cannot lend
    // its name to the system mix.
    case SourceMode::system: return recorder::systemSource().name;
    case SourceMode::application: return selectedSource(recorder).name;
    case SourceMode::device: {
        const auto* device = selectedDevice(recorder);
        return device ? device->name : "Audio Device";
    }
    }
    return {};
}

std::string sourceDescription(SourceMode mode, bool hasApplications) {
    switch (mode) {
    case SourceMode::system: return "Captures the complete output mix of this computer, including Quorvales.";
    case SourceMode::application:
        return hasApplications ? "Captures only the selected application's audio."
                               : "Open the application you want to capture, then refresh.";
    case SourceMode::device: return "Records an audio interface, USB console, or other input device of the system.";
    }
    return {};
}

std::string statusText(const SystemAudioRecorder& recorder, const std::string& localStatus) {
    const auto& phase = recorder.phase();
    switch (phase.kind) {
    case PhaseKind::idle:
    case PhaseKind::ready: return localStatus;
    case PhaseKind::preparing: return "Opening capture source…";
    case PhaseKind::recording:
        return "Recording " + activeSourceName(recorder) +
               (recorder.lostFrames() > 0 ? " · " + recorder::lostAudioText(recorder.lostFrames()) : "");
    case PhaseKind::finishing: return "Finalizing take…";
    case PhaseKind::failed: return phase.message;
    }
    return localStatus;
}

// Lost frames count here only once the take is ready; while recording the row is an alert in any
// case, and while idle it is not.
bool statusIsAlert(const SystemAudioRecorder& recorder) {
    const PhaseKind kind = recorder.phase().kind;
    return kind == PhaseKind::recording || kind == PhaseKind::failed ||
           (kind == PhaseKind::ready && recorder.lostFrames() > 0);
}

std::string takeEndText(const SystemAudioRecorder& recorder) {
    // Asked first, because without a file there is no take whose gap could be reported, whatever
    // lostFrames() says.
    if (!recorder.recordingURL()) return "No audio captured";
    if (recorder.lostFrames() == 0) return "Take finalized";
    return "Take finalized · " + recorder::lostAudioText(recorder.lostFrames());
}

bool isUnityGain(float dB) { return std::fabs(dB) < 0.05f; }

std::string gainText(float dB) {
    const float g = std::clamp(dB, SystemAudioRecorder::kMinGainDB, SystemAudioRecorder::kMaxGainDB);
    // Without this branch a gain of -0.04 would be printed as "-0.0 dB".
    if (isUnityGain(g)) return "0.0 dB";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.1f dB", double(g));
    return buf;
}

std::string takeName(const SystemAudioRecorder::RecordedTake& take) { return take.url.stem().string(); }

QString takeDetail(const SystemAudioRecorder::RecordedTake& take) {
    const QString size = QString::fromStdString(formatFileSize(take.bytes));
    // The earliest time point is taken as no date, and the row then shows the size alone.
    if (take.createdAt == SystemAudioRecorder::Clock::time_point::min()) return size;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(take.createdAt.time_since_epoch()).count();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms);
    const QLocale locale = QLocale::system();
    // The pattern fixes the order of the date, with month names in the system's language; the time
    // follows the system's own short format.
    return locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ") +
           locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(" · ") + size;
}

std::string safeTitle(const QString& title) {
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? "Quorvales Recording" : trimmed.toStdString();
}

} // namespace qv::recorderviews
