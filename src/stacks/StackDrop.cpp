/*
 * Turns the MIME data of a drag into a pad id and a list of local paths. acceptsStackDrag() is the
 * cheap test on the kind of data, and readStackDrop() does the parsing, passing each list entry
 * through localPathFromDropped().
 */
#include "stacks/StackDrop.h"

#include <QMimeData>
#include <QUrl>

namespace qv::stacks {

std::optional<std::filesystem::path> localPathFromDropped(const QString& entry) {
    if (entry.isEmpty()) return std::nullopt;
    if (entry.startsWith('/')) return std::filesystem::path(entry.toStdString());
    const QUrl url(entry, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    if (!url.host().isEmpty() && url.host() != "localhost") return std::nullopt; // another machine's file
    const QString local = url.toLocalFile();
    if (!local.startsWith('/')) return std::nullopt;
    return std::filesystem::path(local.toStdString());
}

StackDropContent readStackDrop(const QMimeData& mime) {
    StackDropContent out;
    if (mime.hasText()) {
        out.hasText = true;
        out.padId = Uuid::parse(mime.text().toStdString());
    }
    if (mime.hasFormat("text/uri-list")) {
        // The raw list, so that each entry is judged as the sender wrote it.
        const QString list = QString::fromUtf8(mime.data("text/uri-list"));
        // Splitting at the line feed leaves a carriage return on entries that end in CRLF, which
        // the trim removes. Lines starting with # are comments in this format.
        for (QString line : list.split('\n')) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith('#')) continue;
            if (auto p = localPathFromDropped(line)) out.files.push_back(*p);
        }
    }
    return out;
}

// Looks at the kind of data only, so a drag of web links is accepted here and can still yield no
// files.
bool acceptsStackDrag(const QMimeData& mime) { return mime.hasUrls() || mime.hasText(); }

} // namespace qv::stacks
