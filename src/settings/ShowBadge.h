#pragma once
// The row that opens the show-scoped settings panes (Show Ops, Clocks, Surfaces, Video; inside Mix):
// these options belong to the open show and are saved with its project. It never changes with the show.
class QWidget;

namespace qv {

QWidget* showBadge(QWidget* parent = nullptr);

} // namespace qv
