#pragma once
// Where the cells of a page go: the cell size that fills the space (with a floor), and each cell's
// rectangle in a stack of rows placed at the top-left of the container, a short last row centred.
#include <QRectF>
#include <QSizeF>

#include <cstdint>

namespace qv {

struct PadGridLayout {
    int columns = 1;
    int rows = 1;
    double gap = 0;

    /// Columns and rows below 1 count as 1.
    static PadGridLayout of(std::int64_t columns, std::int64_t rows, double gap);
    /// The cell that fills `container` (each side at least the smallest cell).
    QSizeF fittedCell(QSizeF container) const;
    /// The rectangle of cell `index` (row-major) among `count` cells of size `cell`, relative to the
    /// container's top-left corner.
    QRectF cellRect(int index, int count, QSizeF cell) const;
};

} // namespace qv
