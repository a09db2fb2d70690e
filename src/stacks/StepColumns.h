#pragma once
// Where each cell of a step row sits, shared by the column headers and the rows so they line up.
#include <QRectF>

#include "model/SavedViewLayout.h"

namespace qv::stacks {

struct StepCells {
    QRectF marker, number, name, pre, dur, post, cont, key, sounding;
};

/// Cells inside `content` (the row without its padding) for the visible columns; a hidden column has
/// an empty rectangle.
StepCells stepCells(const QRectF& content, const StackListColumns& columns);

/// Horizontal padding of the list around a row, and of the row around its cells.
inline constexpr double kListInset = 8;
inline constexpr double kRowInset = 8;

} // namespace qv::stacks
