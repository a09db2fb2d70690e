#pragma once
// A list model over rows computed from the store. Each refresh hands over the whole new row list: when
// the rows' keys are the same as before only the rows whose data changed get dataChanged (so the
// scroll position, an open editor and the selection survive); a different key list resets the model.
#include <QAbstractListModel>

#include <vector>

namespace qv {

/// `Row` has `key` (compared for identity) and equality over everything it shows.
template <class Row> class RowDiffModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }
    const Row* rowAt(int i) const { return i >= 0 && i < int(rows_.size()) ? &rows_[std::size_t(i)] : nullptr; }

    QVariant data(const QModelIndex& index, int role) const override {
        const Row* r = rowAt(index.row());
        if (!r || role != Qt::DisplayRole) return {};
        return QString::fromStdString(r->text());
    }

protected:
    void setRows(std::vector<Row> rows) {
        bool sameKeys = rows.size() == rows_.size();
        for (std::size_t i = 0; sameKeys && i < rows.size(); ++i)
            sameKeys = rows[i].key == rows_[i].key;
        if (!sameKeys) {
            beginResetModel();
            rows_ = std::move(rows);
            endResetModel();
            return;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == rows_[i]) continue;
            rows_[i] = std::move(rows[i]);
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at);
        }
    }

private:
    std::vector<Row> rows_;
};

} // namespace qv
