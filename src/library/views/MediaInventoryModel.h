#pragma once
// The Media Sync sheet's rows: one per inventory entry, columns Status, Cue, Page, File, Size and the row
// actions. Replaced whole when the sheet runs the inventory again; main thread.
#include <QAbstractTableModel>

#include <memory>
#include <vector>

#include "store/persistence/ProjectPackage.h"

namespace qv::libraryviews {

class MediaInventoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StatusColumn, CueColumn, PageColumn, FileColumn, SizeColumn, ActionsColumn, ColumnCount };
    enum Role { StoredPathRole = Qt::UserRole + 1, StatusRole };

    explicit MediaInventoryModel(QObject* parent = nullptr);
    /// The rows: the entries of `all` at `rows`, in that order. The inventory is shared, not copied: a
    /// show of thousands of pads costs a list of places.
    void setEntries(std::shared_ptr<const std::vector<ProjectPackage::MediaEntry>> all, std::vector<std::size_t> rows);
    const ProjectPackage::MediaEntry& entry(int row) const { return (*all_)[rows_[std::size_t(row)]]; }
    /// True when the rows are already those entries (at once when they are the same inventory).
    bool shows(const std::shared_ptr<const std::vector<ProjectPackage::MediaEntry>>& all,
               const std::vector<std::size_t>& rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const std::vector<ProjectPackage::MediaEntry>> all_;
    std::vector<std::size_t> rows_;
};

} // namespace qv::libraryviews
