#pragma once
// The store's published history rows (oldest edit first, the current state, then the redo steps) as a
// list model. Rows whose content changed in place are reported as dataChanged; any change of the row
// list itself resets the model.
#include <QAbstractListModel>

#include <vector>

#include "store/history/DocumentHistory.h"

namespace qv {

class ShowDocument;

class UndoHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, StampRole, TimelineIndexRole };

    explicit UndoHistoryModel(const ShowDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const UndoHistoryItem& item(int row) const { return rows_[std::size_t(row)]; }

    /// A time stamp as the fixed 24-hour "HH:mm:ss" in local time.
    static QString stampText(const Date& when);

private:
    void refresh();

    const ShowDocument& document_;
    std::vector<UndoHistoryItem> rows_;
};

} // namespace qv
