/*
 * Keeps one eased number per row and channel, plus one dim value for the whole list. follow has to
 * be called when the rows' flags change: it sets the targets, the running values repaint the
 * viewport, and painting reads them back through shown and dim. The dim value follows the store's
 * move source by signal and needs no such call.
 */
#include "stacks/StepRowMotion.h"

#include <QWidget>

#include "shell/theme/KeyedMotion.h"
#include "shell/theme/MotionValue.h"
#include "stacks/StepListModel.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

bool flagOf(const StepRow& r, StepRowMotion::Channel c) {
    switch (c) {
    case StepRowMotion::flash: return r.flashed;
    case StepRowMotion::audible: return r.audible;
    case StepRowMotion::lift: return r.moveSource;
    default: return false;
    }
}

} // namespace

StepRowMotion::StepRowMotion(const CueStacks& stacks, const ViewPrefs& view, QWidget* viewport)
    : QObject(viewport), stacks_(stacks), view_(view), viewport_(viewport) {
    const auto repaint = [vp = viewport_] { vp->update(); };
    for (auto& c : channels_)
        c = new KeyedMotion(this, repaint);
    // Starts at its end value, so a list built during a move is dimmed from the outset.
    dim_ = new MotionValue(stacks_.stackMoveSourceId() ? 1 : 0, this, repaint);
    connect(&stacks_, &CueStacks::stackMoveSourceIdChanged, this, [this] {
        const double to = stacks_.stackMoveSourceId() ? 1 : 0;
        dim_->animateTo(to, view_.layoutDragging() ? MotionCurve{} : QVMotion::press());
    });
}

void StepRowMotion::follow(const std::vector<StepRow>& rows) {
    // While the layout is dragged or the viewport is hidden, a default curve replaces the press
    // and micro curves.
    const bool still = view_.layoutDragging() || !viewport_->isVisible();
    for (int c = 0; c < channelCount; ++c) {
        // Rows with an unset flag get a target of 0 as well, since a row left out would be
        // dropped.
        std::vector<std::pair<Uuid, double>> targets;
        targets.reserve(rows.size());
        for (const StepRow& r : rows)
            targets.emplace_back(r.key, flagOf(r, Channel(c)) ? 1 : 0);
        const MotionCurve curve = still ? MotionCurve{} : c == lift ? QVMotion::press() : QVMotion::micro();
        channels_[c]->follow(targets, curve);
    }
}

double StepRowMotion::shown(const StepRow& row, Channel c) const {
    return channels_[c]->value(row.key, flagOf(row, c) ? 1 : 0);
}

double StepRowMotion::dim() const { return dim_->value(); }

MotionValue* StepRowMotion::value(const Uuid& key, Channel c) const { return channels_[c]->motion(key); }

} // namespace qv::stacks
