/*
 * Turns the shown board's pages into rows, rebuilding the whole list on each showChanged and
 * leaving the comparison with the old rows to RowDiffModel.
 */
#include "shell/rail/PageRowsModel.h"

#include "shell/rail/RailMenus.h"
#include "store/document/ShowDocument.h"

namespace qv {

PageRowsModel::PageRowsModel(const ShowDocument& document, QObject* parent)
    : RowDiffModel(parent), document_(document) {
    setRows(rowsFromStore());
    connect(&document_, &ShowDocument::showChanged, this, [this] { setRows(rowsFromStore()); });
}

// Row i is page i, which the rail relies on when it passes row numbers on as page indices. A
// selectedPageIndex outside the pages marks no row, and a show without boards gives no rows.
std::vector<PageRow> PageRowsModel::rowsFromStore() const {
    const ShowSet& show = document_.show();
    std::vector<PageRow> rows;
    const auto board = rail::shownBoardIndex(show);
    if (!board) return rows;
    const SoundGroup& group = show.groups[*board];
    for (std::size_t i = 0; i < group.pages.size(); ++i) {
        const SoundPage& page = group.pages[i];
        rows.push_back({page.id, page.name, std::int64_t(i) == group.selectedPageIndex, page.isPlaylist});
    }
    return rows;
}

// An invalid index, or a row for which rowAt() gives null, yields an empty QVariant.
QVariant PageRowsModel::data(const QModelIndex& index, int role) const {
    const PageRow* found = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!found) return {};
    const PageRow& row = *found;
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

} // namespace qv
