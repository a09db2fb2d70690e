#pragma once
// Finding the scroll area that holds the Audio Editor's timeline and moving it sideways at once. The
// timeline is the area whose content is wider than its viewport, mainly sideways; the widest of those
// wins. Main thread only.
class QAbstractScrollArea;
class QWidget;

namespace qv::audioeditor {

namespace TimelineScroll {

/// The score of a sideways-scrolling area: its content width, plus 50000 when it scrolls more sideways
/// than up and down; below 0 when it is no candidate (content at most 8 px wider than its viewport, or
/// taller in proportion and without a horizontal scroll bar).
double score(const QAbstractScrollArea& area);
/// Walks `root` and everything below it (depth first, the last child first) and keeps in `best` the area
/// of the highest score above `bestScore`; an equal score keeps the area found first. `visited`: a child of
/// root whose subtree was walked already; it is not walked again.
void collectHorizontal(QWidget* root, QAbstractScrollArea*& best, double& bestScore, const QWidget* visited = nullptr);
/// The best area found from `near` and then from each of its ancestors; none when nothing scrolls sideways.
QAbstractScrollArea* horizontalScrollView(QWidget* near);
/// The best area of the active window; none without one.
QAbstractScrollArea* keyWindowScrollView();
/// Scrolls `area` to x (not clamped here) at once, keeping its vertical offset.
void setScrollX(double x, QAbstractScrollArea* area);
/// setScrollX now and once more on the next turn, after the content took a new width.
void holdScrollX(double x, QAbstractScrollArea* area);

} // namespace TimelineScroll

} // namespace qv::audioeditor
