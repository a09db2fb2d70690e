#pragma once
// The look the house-facing clock and score windows share: their dark backdrop, their colours and their
// text drawn with letter spacing.
#include <QBrush>
#include <QColor>
#include <QRectF>

class QPainter;

namespace qv::scoreboard {

QColor grey();      // labels and the held clock's state word
QColor teal();      // the game clock
QColor amber();     // the shot clock and the desk's clock
QColor home();      // the home team's accent
QColor away();      // the away team's accent
QColor flashRed();  // the game clock during its zero flash
QColor runGreen();  // the running clock's state word

/// The vertical gradient from near black at the top to the application's background at the bottom.
void paintBackdrop(QPainter& painter, const QRectF& rect);
/// That gradient as a brush over `rect`.
QBrush backdrop(const QRectF& rect);


} // namespace qv::scoreboard
