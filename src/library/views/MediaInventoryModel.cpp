/*
 * Shows selected places of a shared, read-only inventory as a flat table: row r is the entry of
 * `all_` at `rows_[r]`. Replacing the rows resets the model, which costs attached views their
 * selection, so shows() lets a caller find out beforehand whether anything would change.
 */
#include "library/views/MediaInventoryModel.h"

#include <filesystem>

#include "library/views/LibraryViewKit.h"

namespace qv::libraryviews {

MediaInventoryModel::MediaInventoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void MediaInventoryModel::setEntries(std::shared_ptr<const std::vector<ProjectPackage::MediaEntry>> all,
                                     std::vector<std::size_t> rows) {
    // Both members change within one reset, so no view reads the places of one inventory against
    // another. Each place must lie inside `all`, since entry() does not check it.
    beginResetModel();
    all_ = std::move(all);
    rows_ = std::move(rows);
    endResetModel();
}

bool MediaInventoryModel::shows(const std::shared_ptr<const std::vector<ProjectPackage::MediaEntry>>& all,
                                const std::vector<std::size_t>& rows) const {
    if (rows.size() != rows_.size()) return false;
    // Within one inventory, comparing places is enough. Between two, entries are compared by
    // value: places {0, 2} of the old match {0, 1} of the new if the entries there are equal.
    if (all == all_) return rows == rows_;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!((*all)[rows[r]] == (*all_)[rows_[r]])) return false;
    // Two empty row lists match without either inventory being touched, even before the first
    // setEntries().
    return true;
}

int MediaInventoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int MediaInventoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant MediaInventoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= rows_.size()) return {};
    const auto& e = entry(index.row());
    // The two custom roles answer in whichever column is asked, so a caller can use any cell of
    // the row.
    if (role == StatusRole) return int(e.status);
    if (role == StoredPathRole) return qs(e.storedPath);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case StatusColumn: return qs(std::string(ProjectPackage::statusText(e.status)));
    case CueColumn: return qs(e.title);
    case PageColumn: return qs(e.pageLabel);
    // Prefers the resolved path and falls back to the stored one; only the last part is shown, so
    // "audio/kick.wav" reads "kick.wav".
    case FileColumn: return qs(std::filesystem::path(e.resolvedPath.value_or(e.storedPath)).filename().string());
    case SizeColumn: return qs(formatFileSize(e.fileSize));
    default: return {};
    }
}

QVariant MediaInventoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case StatusColumn: return QStringLiteral("Status");
    case CueColumn: return QStringLiteral("Cue");
    case PageColumn: return QStringLiteral("Page");
    case FileColumn: return QStringLiteral("File");
    case SizeColumn: return QStringLiteral("Size");
    // The actions column ends up here and gets a blank heading.
    default: return QString();
    }
}

} // namespace qv::libraryviews
