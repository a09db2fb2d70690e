#pragma once
// The browser's track list as a two-level model: one top row per folder group (its folder text, "(root)"
// for files directly in a root) with the group's tracks below it, in the order the library's query gives.
// Rebuilt whole from the service when its tracks or search change; main thread.
#include <QAbstractItemModel>

#include <optional>
#include <vector>

#include "library/LibraryQueries.h"

namespace qv::libraryviews {

class LibraryTrackModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, RelativePathRole, DurationRole, IsGroupRole };

    explicit LibraryTrackModel(QObject* parent = nullptr);

    void setGroups(std::vector<library::FolderGroup> groups);
    const std::vector<library::FolderGroup>& groups() const { return groups_; }
    /// The track a row shows; none for a group row or an invalid index.
    const LibraryTrack* track(const QModelIndex& index) const;
    /// The row of the track with that id; invalid when no shown row has it.
    QModelIndex indexOf(const Uuid& trackId) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<library::FolderGroup> groups_;
};

} // namespace qv::libraryviews
