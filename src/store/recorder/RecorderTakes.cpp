/*
 * Turns a folder into sorted takes, and a title into a file path. listTakes() prepares the folder,
 * filters its entries by extension, dates them by birth time and orders them through
 * sortNewestFirst(). uniqueCaptureURL() joins the filtered title, a local time stamp and the
 * format's extension without looking at the disk.
 */
#include "store/recorder/RecorderTakes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/StalePartialFiles.h"

namespace qv::recorder {

namespace {

namespace fs = std::filesystem;

// Compared after the dot is removed and the letters are lowered, so entries are lower case without
// a dot.
constexpr std::string_view kTakeExtensions[] = {"m4a", "wav", "aif", "aiff", "caf"};

bool isTakeExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(std::begin(kTakeExtensions), std::end(kTakeExtensions), ext) != std::end(kTakeExtensions);
}

/// The title as a file name: trimmed, only ASCII letters, digits, spaces, '_' and '-', spaces as '-'.
std::string filteredTitle(std::string_view title) {
    const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!title.empty() && blank(title.front()))
        title.remove_prefix(1);
    while (!title.empty() && blank(title.back()))
        title.remove_suffix(1);
    std::string out;
    // Works byte by byte, so a non-ASCII letter in UTF-8 loses all its bytes: "My Täke 1" becomes
    // "My-Tke-1". An inner tab is dropped, not made a hyphen.
    for (unsigned char c : title) {
        const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (ascii || c == '_' || c == '-')
            out += char(c);
        else if (c == ' ')
            out += '-';
    }
    return out.empty() ? "Quorvales-Recording" : out;
}

} // namespace

std::vector<RecordedTake> listTakes(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec); // a folder that cannot be made lists no takes
    sweepTemporaries(folder);           // what a take or a conversion cut short by a kill left
    std::vector<RecordedTake> found;
    const QDir dir(QString::fromStdString(folder.string()));
    // Hidden files are left out: QDir lists them only when asked to.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const fs::path path = info.absoluteFilePath().toStdString();
        if (!isTakeExtension(path) || !info.isFile()) continue;
        RecordedTake take{path.string(), path, RecordedTake::Clock::time_point::min(), info.size()};
        // Without a valid birth time the take keeps min(), which sorts after any dated one.
        if (const QDateTime born = info.birthTime(); born.isValid())
            take.createdAt = RecordedTake::Clock::time_point(std::chrono::milliseconds(born.toMSecsSinceEpoch()));
        found.push_back(std::move(take));
    }
    sortNewestFirst(found);
    return found;
}

void sortNewestFirst(std::vector<RecordedTake>& takes) {
    // Stable, so takes with equal dates, and those with none, stay in the order they came in.
    std::stable_sort(takes.begin(), takes.end(),
                     [](const RecordedTake& a, const RecordedTake& b) { return a.createdAt > b.createdAt; });
}

fs::path uniqueCaptureURL(const fs::path& folder, std::string_view title, RecordingFormat format,
                          const std::tm& localTime) {
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0: year 124, month 0, day 5 at 09:07:03 gives
    // 20240105-090703, 15 characters plus the terminator.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    return folder / (filteredTitle(title) + "-" + stamp + "." + std::string(capture::fileExtension(format)));
}

fs::path uniqueCaptureURL(const fs::path& folder, std::string_view title, RecordingFormat format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own buffer; std::localtime would return one shared between threads.
    localtime_r(&now, &local);
    return uniqueCaptureURL(folder, title, format, local);
}

} // namespace qv::recorder
