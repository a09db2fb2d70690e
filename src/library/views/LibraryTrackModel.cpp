/*
 * Turns one vector of folder groups into a two-level Qt tree without node objects: what an index
 * stands for is worked out from its row and internal id alone. index() and indexOf() encode that
 * pair and the other methods decode it, so a change to the scheme has to reach them all. New
 * groups come in through a model reset, which invalidates the indexes handed out before.
 */
#include "library/views/LibraryTrackModel.h"

#include "library/views/LibraryViewKit.h"
#include "shell/theme/TimeText.h"

namespace qv::libraryviews {

// A track row's internal id is its group's index + 1; a group row's is 0.

LibraryTrackModel::LibraryTrackModel(QObject* parent) : QAbstractItemModel(parent) {}

void LibraryTrackModel::setGroups(std::vector<library::FolderGroup> groups) {
    beginResetModel();
    groups_ = std::move(groups);
    endResetModel();
}

// The pointer leads into `groups_`, so it must not be kept across setGroups().
const LibraryTrack* LibraryTrackModel::track(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0) return nullptr;
    const auto& group = groups_.at(std::size_t(index.internalId() - 1));
    if (index.row() < 0 || std::size_t(index.row()) >= group.tracks.size()) return nullptr;
    return &group.tracks[std::size_t(index.row())];
}

// Searches group by group and returns the first match, at a cost that grows with the number of
// tracks.
QModelIndex LibraryTrackModel::indexOf(const Uuid& trackId) const {
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (std::size_t t = 0; t < groups_[g].tracks.size(); ++t)
            if (groups_[g].tracks[t].id == trackId) return createIndex(int(t), 0, quintptr(g + 1));
    return {};
}

QModelIndex LibraryTrackModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return std::size_t(row) < groups_.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Tracks have no children; without this test a track's row would be taken for a group's.
    if (parent.internalId() != 0) return {};
    const std::size_t g = std::size_t(parent.row());
    if (g >= groups_.size() || std::size_t(row) >= groups_[g].tracks.size()) return {};
    // The fourth track of the third group gets row 3 and id 3; parent() takes 1 from that id and
    // arrives at group row 2.
    return createIndex(row, 0, quintptr(g + 1));
}

QModelIndex LibraryTrackModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int LibraryTrackModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(groups_.size());
    // The id is tested before the row is used, because a track's row counts within its group and
    // says nothing about `groups_`.
    if (parent.internalId() != 0 || std::size_t(parent.row()) >= groups_.size()) return 0;
    return int(groups_[std::size_t(parent.row())].tracks.size());
}

QVariant LibraryTrackModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.internalId() == 0) {
        const auto& group = groups_.at(std::size_t(index.row()));
        if (role == Qt::DisplayRole || role == TitleRole) return qs(group.folder);
        if (role == IsGroupRole) return true;
        return {};
    }
    const LibraryTrack* t = track(index);
    if (!t) return {};
    switch (role) {
    case Qt::DisplayRole:
    // A track without a title is shown by its file name, so its row is not left blank.
    case TitleRole: return qs(t->title.empty() ? t->fileName : t->title);
    case RelativePathRole: return qs(t->relativePath);
    case DurationRole: return qs(formatTime(t->duration));
    case IsGroupRole: return false;
    default: return {};
    }
}

Qt::ItemFlags LibraryTrackModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Section headers take no selection; tracks are never dragged out.
    if (index.internalId() == 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qv::libraryviews
