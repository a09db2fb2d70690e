#pragma once
// The MIDI map's cue list as a model: one row per pad a note or controller triggers, in document order, with
// its title and its board/page · input line, and whether the store's flash id names it. A show of ten
// thousand mapped pads is ten thousand rows of text, not of widgets.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Uuid.h"
#include "shell/widgets/RowDiffModel.h"

namespace qv {

struct MidiCueRow {
    Uuid key;           // the pad's id
    std::string title;  // "Untitled" for a pad without one
    std::string detail; // "A/Page 1 · Ch1 · Note 60"
    const std::string& text() const { return title; }
    friend bool operator==(const MidiCueRow&, const MidiCueRow&) = default;
};

class MidiCueListModel : public RowDiffModel<MidiCueRow> {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, HighlightedRole };

    using RowDiffModel::RowDiffModel;

    QVariant data(const QModelIndex& index, int role) const override;
    void setCues(std::vector<MidiCueRow> rows);
    /// The row of the pad the store flashes (none: no row lit).
    void setHighlighted(const std::optional<Uuid>& id);
    bool isHighlighted(int row) const;

private:
    int rowOf(const std::optional<Uuid>& id) const;

    std::unordered_map<Uuid, int> rowById_;
    std::optional<Uuid> highlighted_;
};

} // namespace qv
