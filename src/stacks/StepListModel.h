#pragma once
// The rows of the step list: the active stack's steps that pass the filter, each with its index in the
// whole stack and the flags its row shows. Refreshed from the store's signals; rows whose look did not
// change are left alone.
#include "model/Quorvale.h"
#include "shell/widgets/RowDiffModel.h"

namespace qv {

class CueStacks;
class Playback;
class ShowDocument;

namespace stacks {

struct StepRow {
    Uuid key;
    std::size_t index = 0; // in the whole stack
    StackStep step;
    double duration = 0;
    bool playhead = false;
    bool selected = false;
    bool flashed = false;
    bool audible = false;
    bool moveSource = false;
    bool hoverTarget = false;
    bool insertAfter = false;
    bool editingNumber = false;
    std::string text() const { return step.title; }
    friend bool operator==(const StepRow&, const StepRow&) = default;
};

class StepListModel : public RowDiffModel<StepRow> {
    Q_OBJECT
public:
    StepListModel(const CueStacks& stacks, const Playback& playback, const ShowDocument& document,
                  QObject* parent = nullptr);
    void refresh();
    QVariant data(const QModelIndex& index, int role) const override;
    /// The model row of a step, or -1 when the filter hides it or it is not in the active stack.
    int rowOf(const Uuid& stepId) const;

private:
    const CueStacks& stacks_;
    const Playback& playback_;
    const ShowDocument& document_;
};

} // namespace stacks
} // namespace qv
