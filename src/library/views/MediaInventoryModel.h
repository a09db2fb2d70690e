#pragma once
// The Media Sync sheet's rows: one per inventory entry, columns Status, Cue, Page, File, Size and the row
// actions. Replaced whole when the sheet runs the inventory again; main thread.
#include <QAbstractTableModel>

#include <vector>

#include "store/persistence/ProjectPackage.h"

namespace qv::libraryviews {

class MediaInventoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StatusColumn, CueColumn, PageColumn, FileColumn, SizeColumn, ActionsColumn, ColumnCount };
    enum Role { StoredPathRole = Qt::UserRole + 1, StatusRole };

    explicit MediaInventoryModel(QObject* parent = nullptr);
    void setEntries(std::vector<ProjectPackage::MediaEntry> entries);
    const std::vector<ProjectPackage::MediaEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ProjectPackage::MediaEntry> entries_;
};

} // namespace qv::libraryviews
