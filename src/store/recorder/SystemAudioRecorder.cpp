/*
 * Keeps the recorder's settings and its list of takes. loadSettings() fills folder, gain and
 * format from the stored values and then asks for a listing, whose result comes back through
 * applyTakes(). Folder, format and source mode refuse a change during a take, while the gain can
 * move at any time. Fields are updated before their signal is emitted, so a slot reads the new
 * value.
 */
#include "store/recorder/SystemAudioRecorder.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#include "platform/settings/Settings.h"
#include "store/recorder/RecorderTakeListing.h"

namespace qv::recorder {

namespace {

namespace fs = std::filesystem;

fs::path defaultOutputFolder() {
    return fs::path(QDir::homePath().toStdString()) / "Music" / "Quorvales Recordings";
}

} // namespace

CaptureSource systemSource() {
    return {std::string(kSystemSourceID), "System Audio", "Everything playing on this computer, including Quorvales",
            std::nullopt};
}

fs::path SystemAudioRecorder::outputFolderIn(Settings& settings) {
    const auto stored = settings.find(outputFolderKey);
    return stored ? fs::path(*stored) : defaultOutputFolder();
}

void SystemAudioRecorder::loadSettings() {
    outputFolder_ = outputFolderIn(settings_);
    // A stored gain that is not a number reads as absent; one out of range is clamped by the key.
    setInputGainDB(float(settings_.get(inputGainKey)), false);
    // An unknown format name leaves the current format in place.
    if (auto name = settings_.find(formatKey))
        format_ = capture::recordingFormatNamed(*name).value_or(format_);
    reloadTakes();
}

void SystemAudioRecorder::setInputGainDB(float dB, bool persist) {
    // std::clamp lets NaN through, and it would then reach the gain factor.
    if (std::isnan(dB)) dB = 0;
    dB = std::clamp(dB, kMinGainDB, kMaxGainDB);
    const bool changed = std::fabs(dB - inputGainDB_) > 0.0001f;
    if (changed) inputGainDB_ = dB;
    // Decibels to an amplitude factor: 0 dB gives 1, +6 dB about 2, -24 dB about 0.063.
    gainBox_->store(std::pow(10.0f, dB / 20.0f));
    if (persist) settings_.set(inputGainKey, double(dB));
    if (changed) emit inputGainChanged();
}

void SystemAudioRecorder::setOutputFolder(const fs::path& folder) {
    if (isTakeActive()) return;
    outputFolder_ = folder;
    settings_.set(outputFolderKey, folder.string());
    emit outputFolderChanged();
    reloadTakes();
}

void SystemAudioRecorder::setRecordingFormat(RecordingFormat format) {
    if (isTakeActive() || format == format_) return;
    format_ = format;
    settings_.set(formatKey, std::string(capture::displayText(format)));
    emit recordingFormatChanged();
}

void SystemAudioRecorder::setSourceMode(SourceMode mode) {
    if (isTakeActive() || mode == sourceMode_) return;
    sourceMode_ = mode;
    emit sourceModeChanged();
}

// Lists outputFolder_ as it stands now, so a new folder is assigned before this call; listing_
// must already exist.
void SystemAudioRecorder::reloadTakes() { listing_->request(outputFolder_); }

void SystemAudioRecorder::applyTakes(std::vector<RecordedTake> takes) {
    takes_ = std::move(takes);
    emit takesChanged();
}

} // namespace qv::recorder
