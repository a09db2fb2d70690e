#include "shell/rail/PageRowsModel.h"

#include "shell/rail/RailMenus.h"
#include "store/document/ShowDocument.h"

namespace qv {

PageRowsModel::PageRowsModel(const ShowDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document) {
    rows_ = rowsFromStore();
    connect(&document_, &ShowDocument::showChanged, this, &PageRowsModel::refresh);
}

std::vector<PageRowsModel::Row> PageRowsModel::rowsFromStore() const {
    const ShowSet& show = document_.show();
    std::vector<Row> rows;
    const auto board = rail::shownBoardIndex(show);
    if (!board) return rows;
    const SoundGroup& group = show.groups[*board];
    for (std::size_t i = 0; i < group.pages.size(); ++i) {
        const SoundPage& page = group.pages[i];
        rows.push_back({page.id, page.name, std::int64_t(i) == group.selectedPageIndex, page.isPlaylist});
    }
    return rows;
}

int PageRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PageRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(row.name);
    case Qt::ToolTipRole:
        return QStringLiteral("Page “%1”\nRight-click: Copy / Paste / Clear / Delete page")
            .arg(QString::fromStdString(row.name));
    case SelectedRole: return row.selected;
    case PlaylistRole: return row.playlist;
    default: return {};
    }
}

void PageRowsModel::refresh() {
    std::vector<Row> rows = rowsFromStore();
    if (rows == rows_) return;
    const bool sameIds =
        rows.size() == rows_.size() &&
        std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == rows_[i]) continue;
        rows_[i] = rows[i];
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at);
    }
}

} // namespace qv
