/*
 * Turns the active stack into display rows. The store, playback and document signals connected in
 * the constructor lead to the same full rebuild in refresh(), which derives each row's flags by
 * comparing ids and hands the finished vector to the base model. Tooltips and row lookups then
 * read those held rows, not the store.
 */
#include "stacks/StepListModel.h"

#include "stacks/StepText.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

StepListModel::StepListModel(const CueStacks& stacks, const Playback& playback, const ShowDocument& document,
                             QObject* parent)
    : RowDiffModel(parent), stacks_(stacks), playback_(playback), document_(document) {
    connect(&document_, &ShowDocument::showChanged, this, &StepListModel::refresh);
    // One array can hold these signals only because they share a signature; one with other
    // arguments needs its own connect.
    for (auto signal : {&CueStacks::activeStackIdChanged, &CueStacks::stackFilterChanged,
                        &CueStacks::stackPlayheadChanged, &CueStacks::selectedStackStepIdChanged,
                        &CueStacks::stackFlashStepIdChanged, &CueStacks::stackMoveSourceIdChanged,
                        &CueStacks::stackMoveHoverStepIdChanged, &CueStacks::stackMoveInsertAfterChanged,
                        &CueStacks::stackCueNumberEditStepIdChanged, &CueStacks::stackShowModeChanged})
        connect(&stacks_, signal, this, &StepListModel::refresh);
    connect(&playback_, &Playback::audiblyPlayingButtonIdsChanged, this, &StepListModel::refresh);
    refresh();
}

void StepListModel::refresh() {
    std::vector<StepRow> rows;
    const auto stack = stacks_.activeStack();
    if (stack) {
        const auto& playing = playback_.audiblyPlayingButtonIds();
        // The index is the place in the whole stack: if the filter passes steps 0 and 4, rows 0
        // and 1 carry 0 and 4.
        for (auto& [index, step] : filteredSteps(stack->steps, stacks_.stackFilter())) {
            StepRow r;
            r.key = step.id;
            r.index = index;
            r.duration = stepDuration(document_.show(), step);
            r.playhead = stacks_.stackPlayhead() == std::int64_t(index);
            r.selected = stacks_.selectedStackStepId() == step.id;
            r.flashed = stacks_.stackFlashStepId() == step.id;
            r.audible = step.buttonId && playing.count(*step.buttonId) != 0;
            r.moveSource = stacks_.stackMoveSourceId() == step.id;
            // The step being moved is never its own target, and insertAfter below depends on this
            // flag being set first.
            r.hoverTarget = stacks_.stackMoveHoverStepId() == step.id && !r.moveSource;
            r.insertAfter = r.hoverTarget && stacks_.stackMoveInsertAfter();
            r.editingNumber = stacks_.stackCueNumberEditStepId() == step.id && !stacks_.stackShowMode();
            // Must stay after the lines above, which still read the step's id and button.
            r.step = std::move(step);
            rows.push_back(std::move(r));
        }
    }
    setRows(std::move(rows));
}

QVariant StepListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::ToolTipRole) return RowDiffModel::data(index, role);
    const StepRow* r = rowAt(index.row());
    if (!r) return {};
    // The move hint wins over "Playing" when both apply.
    if (r->moveSource) return QStringLiteral("Drag onto another step or a stack in the left rail");
    if (r->audible) return QStringLiteral("Playing");
    return {};
}

// Searches the filtered rows, so the result can differ from StepRow::index.
int StepListModel::rowOf(const Uuid& stepId) const {
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].key == stepId) return int(i);
    return -1;
}

} // namespace qv::stacks
