#pragma once
// The picture of one pad colour choice, shared by the tiles' menu and the inspector: a rounded square of
// the colour, or for "Default" the theme's own card colour crossed by a thin line.
#include <QColor>
#include <QIcon>

namespace qv {

/// `size` in device-independent pixels, drawn at `dpr`.
QIcon padSwatchIcon(const QColor& fill, bool isDefault, int size, qreal dpr = 1.0);

} // namespace qv
