#include "stacks/StepListModel.h"

#include "stacks/StepText.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"

namespace qv::stacks {

StepListModel::StepListModel(AppStore& store, QObject* parent) : RowDiffModel(parent), store_(store) {
    connect(&store_.document(), &ShowDocument::showChanged, this, &StepListModel::refresh);
    for (auto signal : {&CueStacks::activeStackIdChanged, &CueStacks::stackFilterChanged,
                        &CueStacks::stackPlayheadChanged, &CueStacks::selectedStackStepIdChanged,
                        &CueStacks::stackFlashStepIdChanged, &CueStacks::stackMoveSourceIdChanged,
                        &CueStacks::stackMoveHoverStepIdChanged, &CueStacks::stackMoveInsertAfterChanged,
                        &CueStacks::stackCueNumberEditStepIdChanged, &CueStacks::stackShowModeChanged})
        connect(&store_.stacks(), signal, this, &StepListModel::refresh);
    connect(&store_.playback(), &Playback::audiblyPlayingButtonIdsChanged, this, &StepListModel::refresh);
    refresh();
}

void StepListModel::refresh() {
    std::vector<StepRow> rows;
    const auto stack = store_.stacks().activeStack();
    if (stack) {
        const auto& playing = store_.playback().audiblyPlayingButtonIds();
        for (auto& [index, step] : filteredSteps(stack->steps, store_.stacks().stackFilter())) {
            StepRow r;
            r.key = step.id;
            r.index = index;
            r.duration = stepDuration(store_.document().show(), step);
            r.playhead = store_.stacks().stackPlayhead() == std::int64_t(index);
            r.selected = store_.stacks().selectedStackStepId() == step.id;
            r.flashed = store_.stacks().stackFlashStepId() == step.id;
            r.audible = step.buttonId && playing.count(*step.buttonId) != 0;
            r.moveSource = store_.stacks().stackMoveSourceId() == step.id;
            r.hoverTarget = store_.stacks().stackMoveHoverStepId() == step.id && !r.moveSource;
            r.insertAfter = r.hoverTarget && store_.stacks().stackMoveInsertAfter();
            r.editingNumber = store_.stacks().stackCueNumberEditStepId() == step.id && !store_.stacks().stackShowMode();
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
    if (r->moveSource) return QStringLiteral("Drag onto another step or a stack in the left rail");
    if (r->audible) return QStringLiteral("Playing");
    return {};
}

int StepListModel::rowOf(const Uuid& stepId) const {
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].key == stepId) return int(i);
    return -1;
}

} // namespace qv::stacks
