#include "stacks/StepListModel.h"

#include "stacks/StepText.h"
#include "store/AppStore.h"

namespace qv::stacks {

StepListModel::StepListModel(AppStore& store, QObject* parent) : RowDiffModel(parent), store_(store) {
    for (auto signal :
         {&AppStore::showChanged, &AppStore::activeStackIdChanged, &AppStore::stackFilterChanged,
          &AppStore::stackPlayheadChanged, &AppStore::selectedStackStepIdChanged, &AppStore::stackFlashStepIdChanged,
          &AppStore::audiblyPlayingButtonIdsChanged, &AppStore::stackMoveSourceIdChanged,
          &AppStore::stackMoveHoverStepIdChanged, &AppStore::stackMoveInsertAfterChanged,
          &AppStore::stackCueNumberEditStepIdChanged, &AppStore::stackShowModeChanged})
        connect(&store_, signal, this, &StepListModel::refresh);
    refresh();
}

void StepListModel::refresh() {
    std::vector<StepRow> rows;
    const auto stack = store_.activeStack();
    if (stack) {
        const auto& playing = store_.audiblyPlayingButtonIds();
        for (auto& [index, step] : filteredSteps(stack->steps, store_.stackFilter())) {
            StepRow r;
            r.key = step.id;
            r.index = index;
            r.duration = stepDuration(store_.show(), step);
            r.playhead = store_.stackPlayhead() == std::int64_t(index);
            r.selected = store_.selectedStackStepId() == step.id;
            r.flashed = store_.stackFlashStepId() == step.id;
            r.audible = step.buttonId && playing.count(*step.buttonId) != 0;
            r.moveSource = store_.stackMoveSourceId() == step.id;
            r.hoverTarget = store_.stackMoveHoverStepId() == step.id && !r.moveSource;
            r.insertAfter = r.hoverTarget && store_.stackMoveInsertAfter();
            r.editingNumber = store_.stackCueNumberEditStepId() == step.id && !store_.stackShowMode();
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
