#pragma once
// Which files a drag from another application carries onto a pad. Only local files count: file URLs,
// and text that is a file URL or an absolute path. Text naming any other URL (http, ftp, a data URL …)
// carries nothing, so it can never reach file assignment.
#include <filesystem>
#include <vector>

class QMimeData;
class QString;

namespace qv {

/// The local file of one dropped text item, or an empty path.
std::filesystem::path localFileFromText(const QString& text);
/// Every local file the drag carries, in order.
std::vector<std::filesystem::path> localFilesFromDrop(const QMimeData& mime);
inline bool dropCarriesLocalFiles(const QMimeData& mime) { return !localFilesFromDrop(mime).empty(); }

} // namespace qv
