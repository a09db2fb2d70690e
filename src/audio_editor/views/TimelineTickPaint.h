#pragma once
// Drawing the timeline's time scale: the second grid behind a lane's clips and the ticks and labels of the
// ruler, each for the region being repainted only (lines on a transparent ground). Main thread only.
class QPainter;
class QRectF;

namespace qv::audioeditor {

/// The lane grid over `dirty` in a lane `height` px high: lines at each grid step, brighter every fifth.
void paintLaneGrid(QPainter& p, const QRectF& dirty, double height, double duration, double pps);
/// The ruler's ticks over `dirty` in a ruler `height` px high: labelled major ticks the full height, minor
/// ticks 6 px along the bottom edge.
void paintRulerTicks(QPainter& p, const QRectF& dirty, double height, double duration, double pps);

} // namespace qv::audioeditor
