/*
 * Keeps a copy of the document's undo history items for a list view. The constructor fills it and
 * undoHistoryItemsChanged triggers refresh(), which picks between a full reset and per-row updates
 * by comparing item ids. The kind and timeline index go out as plain ints, which the history
 * panel's delegate and click handler read back.
 */
#include "shell/panels/UndoHistoryModel.h"

#include <QDateTime>

#include "store/document/ShowDocument.h"

namespace qv {

UndoHistoryModel::UndoHistoryModel(const ShowDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document) {
    rows_ = document_.undoHistoryItems();
    connect(&document_, &ShowDocument::undoHistoryItemsChanged, this, &UndoHistoryModel::refresh);
}

int UndoHistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QString UndoHistoryModel::stampText(const Date& when) {
    return QDateTime::fromMSecsSinceEpoch(qint64(when.secondsSince1970 * 1000)).toString(QStringLiteral("HH:mm:ss"));
}

QVariant UndoHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const UndoHistoryItem& it = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(it.label);
    case KindRole: return int(it.kind);
    // An item without a stamp gives an empty string, which the row delegate takes as "no time to
    // show".
    case StampRole: return it.stampedAt ? stampText(*it.stampedAt) : QString();
    case TimelineIndexRole: return it.timelineIndex;
    default: return {};
    }
}

void UndoHistoryModel::refresh() {
    const auto& items = document_.undoHistoryItems();
    // Ids alone decide whether the list is the same, so an item that keeps its id and place but
    // changes its kind or label is updated in place.
    const bool sameRows = items.size() == rows_.size() &&
                          std::equal(items.begin(), items.end(), rows_.begin(),
                                     [](const UndoHistoryItem& a, const UndoHistoryItem& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        rows_ = items;
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Unchanged rows are skipped, so the view repaints just those that differ.
        if (items[i] == rows_[i]) continue;
        rows_[i] = items[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace qv
