/*
 * Extracts local paths from a drag, preferring its URL list and reading text line by line
 * otherwise.
 */
#include "board/grid/PadDropRules.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace qv {

std::filesystem::path localFileFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // Qt also calls resource paths such as :/icon absolute, so the leading slash is required as
    // well.
    if (QDir::isAbsolutePath(t) && t.startsWith(QLatin1Char('/'))) return std::filesystem::path(t.toStdString());
    const QUrl url(t, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()))
        return std::filesystem::path(url.toLocalFile().toStdString());
    return {};
}

std::vector<std::filesystem::path> localFilesFromDrop(const QMimeData& mime) {
    std::vector<std::filesystem::path> files;
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls())
            if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()))
                files.emplace_back(url.toLocalFile().toStdString());
        // Text is only a fallback; a drag offering the same files in both forms would otherwise
        // list them twice.
        if (!files.empty()) return files;
    }
    // Trimming in localFileFromText drops the carriage return that CRLF text leaves on each line.
    if (mime.hasText())
        for (const QString& line : mime.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (auto path = localFileFromText(line); !path.empty()) files.push_back(std::move(path));
    return files;
}

} // namespace qv
