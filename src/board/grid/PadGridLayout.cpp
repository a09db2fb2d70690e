/*
 * Computes cell sizes and positions for a page, without touching widgets.
 */
#include "board/grid/PadGridLayout.h"

#include <algorithm>

#include "shell/theme/PadTileTheme.h"

namespace qv {

PadGridLayout PadGridLayout::of(std::int64_t columns, std::int64_t rows, double gap) {
    // Clamps before narrowing to int, and keeps the later divisions by columns and rows away from
    // zero.
    return PadGridLayout{int(std::clamp<std::int64_t>(columns, 1, 1 << 16)),
                         int(std::clamp<std::int64_t>(rows, 1, 1 << 16)), gap};
}

// At the minimum size the grid can outgrow the container.
QSizeF PadGridLayout::fittedCell(QSizeF container) const {
    return {std::max((container.width() - (columns - 1) * gap) / columns, PadTileMetrics::minCell),
            std::max((container.height() - (rows - 1) * gap) / rows, PadTileMetrics::minCell)};
}

QRectF PadGridLayout::cellRect(int index, int count, QSizeF cell) const {
    const int row = index / columns;
    const int column = index % columns;
    const double fullWidth = columns * cell.width() + (columns - 1) * gap;
    // Counts the cells in this row: 10 cells in 4 columns leave 2 in row 2. With 100-wide cells
    // and gap 10, that row is 210 of 430 wide and starts at 110.
    const int inRow = std::clamp(count - row * columns, 0, columns);
    const double rowWidth = inRow * cell.width() + std::max(inRow - 1, 0) * gap;
    const double left = (fullWidth - rowWidth) / 2;
    return {left + column * (cell.width() + gap), row * (cell.height() + gap), cell.width(), cell.height()};
}

} // namespace qv
