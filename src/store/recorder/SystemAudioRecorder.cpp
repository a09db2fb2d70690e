#include "store/recorder/SystemAudioRecorder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/StalePartialFiles.h"
#include "platform/settings/Settings.h"
#include "store/recorder/RecorderTakeListing.h"

namespace qv::recorder {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTakeExtensions[] = {"m4a", "wav", "aif", "aiff", "caf"};

bool isTakeExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(std::begin(kTakeExtensions), std::end(kTakeExtensions), ext) != std::end(kTakeExtensions);
}

fs::path defaultOutputFolder() {
    return fs::path(QDir::homePath().toStdString()) / "Music" / "Quorvales Recordings";
}

/// The title as a file name: trimmed, only ASCII letters, digits, spaces, '_' and '-', spaces as '-'.
std::string filteredTitle(std::string_view title) {
    const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!title.empty() && blank(title.front())) title.remove_prefix(1);
    while (!title.empty() && blank(title.back())) title.remove_suffix(1);
    std::string out;
    for (unsigned char c : title) {
        const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (ascii || c == '_' || c == '-') out += char(c);
        else if (c == ' ') out += '-';
    }
    return out.empty() ? "Quorvales-Recording" : out;
}

} // namespace

SystemAudioRecorder::CaptureSource SystemAudioRecorder::systemSource() {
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
    if (auto name = settings_.find(formatKey))
        format_ = capture::recordingFormatNamed(*name).value_or(format_);
    reloadTakes();
}

void SystemAudioRecorder::setInputGainDB(float dB, bool persist) {
    if (std::isnan(dB)) dB = 0;
    dB = std::clamp(dB, kMinGainDB, kMaxGainDB);
    const bool changed = std::fabs(dB - inputGainDB_) > 0.0001f;
    if (changed) inputGainDB_ = dB;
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

void SystemAudioRecorder::reloadTakes() { listing_->request(outputFolder_); }

void SystemAudioRecorder::applyTakes(std::vector<RecordedTake> takes) {
    takes_ = std::move(takes);
    emit takesChanged();
}

std::vector<SystemAudioRecorder::RecordedTake> SystemAudioRecorder::listTakes(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec); // a folder that cannot be made lists no takes
    sweepTemporaries(folder);           // what a take or a conversion cut short by a kill left
    std::vector<RecordedTake> found;
    const QDir dir(QString::fromStdString(folder.string()));
    // Hidden files are left out: QDir lists them only when asked to.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const fs::path path = info.absoluteFilePath().toStdString();
        if (!isTakeExtension(path) || !info.isFile()) continue;
        RecordedTake take{path.string(), path, Clock::time_point::min(), info.size()};
        if (const QDateTime born = info.birthTime(); born.isValid())
            take.createdAt = Clock::time_point(std::chrono::milliseconds(born.toMSecsSinceEpoch()));
        found.push_back(std::move(take));
    }
    sortNewestFirst(found);
    return found;
}

void SystemAudioRecorder::sortNewestFirst(std::vector<RecordedTake>& takes) {
    std::stable_sort(takes.begin(), takes.end(),
                     [](const RecordedTake& a, const RecordedTake& b) { return a.createdAt > b.createdAt; });
}

fs::path SystemAudioRecorder::uniqueCaptureURL(const fs::path& folder, std::string_view title, RecordingFormat format,
                                               const std::tm& localTime) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    return folder / (filteredTitle(title) + "-" + stamp + "." + std::string(capture::fileExtension(format)));
}

fs::path SystemAudioRecorder::uniqueCaptureURL(const fs::path& folder, std::string_view title, RecordingFormat format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return uniqueCaptureURL(folder, title, format, local);
}

} // namespace qv::recorder
