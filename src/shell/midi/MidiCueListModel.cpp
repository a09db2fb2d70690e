/*
 * Serves the MIDI cue rows to a view and lights the row whose id is highlighted. setCues replaces
 * the rows and rebuilds the id-to-row map, which rowOf uses for both data() and setHighlighted.
 * The highlighted id is kept apart from the rows, so it outlives a new list and lights its row
 * again if the id is there.
 */
#include "shell/midi/MidiCueListModel.h"

namespace qv {

QVariant MidiCueListModel::data(const QModelIndex& index, int role) const {
    const MidiCueRow* r = rowAt(index.row());
    if (!r) return {};
    switch (role) {
    case DetailRole: return QString::fromStdString(r->detail);
    case HighlightedRole: return isHighlighted(index.row());
    default: return RowDiffModel::data(index, role);
    }
}

void MidiCueListModel::setCues(std::vector<MidiCueRow> rows) {
    setRows(std::move(rows));
    rowById_.clear();
    // A hand-edited file may repeat an id: the first pad with it has the row.
    for (std::size_t i = 0; i < this->rows().size(); ++i)
        rowById_.emplace(this->rows()[i].key, int(i));
}

int MidiCueListModel::rowOf(const std::optional<Uuid>& id) const {
    if (!id) return -1;
    const auto it = rowById_.find(*id);
    return it == rowById_.end() ? -1 : it->second;
}

void MidiCueListModel::setHighlighted(const std::optional<Uuid>& id) {
    if (id == highlighted_) return;
    // The old row is looked up before the id changes, so both rows are announced: going from row 2
    // to row 5 emits dataChanged for each. An id without a row gives -1 and is skipped.
    const int before = rowOf(highlighted_);
    highlighted_ = id;
    for (const int row : {before, rowOf(highlighted_)})
        if (row >= 0) emit dataChanged(index(row), index(row), {HighlightedRole});
}

// Without the first test, row -1 would match a highlight that has no row.
bool MidiCueListModel::isHighlighted(int row) const { return row >= 0 && row == rowOf(highlighted_); }

} // namespace qv
