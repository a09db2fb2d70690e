/*
 * Lays out one step row by taking fixed-width cells from both ends and leaving the rest to the
 * name.
 */
#include "stacks/StepColumns.h"

namespace qv::stacks {

StepCells stepCells(const QRectF& c, const StackListColumns& col) {
    StepCells out;
    double left = c.left(), right = c.right();
    const auto take = [&](double w, bool shown, bool fromLeft) {
        if (!shown) return QRectF();
        QRectF r = fromLeft ? QRectF(left, c.top(), w, c.height()) : QRectF(right - w, c.top(), w, c.height());
        (fromLeft ? left : right) += fromLeft ? w : -w;
        return r;
    };
    // The order of calls sets the order of cells. In 600 px with every column shown, the left
    // takes 78 and the right 292, leaving 230 for the name.
    out.marker = take(14, true, true);
    out.number = take(64, col.number, true);
    out.sounding = take(28, true, false);
    out.key = take(36, col.key, false);
    out.cont = take(72, col.cont, false);
    out.post = take(52, col.post, false);
    out.dur = take(52, col.dur, false);
    out.pre = take(52, col.pre, false);
    out.name = QRectF(left, c.top(), std::max(0.0, right - left), c.height());
    return out;
}

} // namespace qv::stacks
