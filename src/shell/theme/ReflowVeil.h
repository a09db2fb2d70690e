#pragma once
// A row of pieces that reflows (pieces hidden, shown again or moved to another place) animates the
// change: each piece's picture glides from its old place to its new one while its old look fades into
// its new look; a piece that arrives fades in where it lands, one that leaves fades out where it was.
// The veil lies over the row (a sibling, raised, taking no clicks) on the row's ground colour and
// removes itself at the end; the real pieces are in their new places from the first moment. A row deleted
// while its veil runs takes the veil with it.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>

#include "shell/theme/QVMotion.h"

namespace qv {

class MotionValue;

class ReflowVeil : public QWidget {
    Q_OBJECT
public:
    /// Pieces by key: their pictures and places in the row.
    struct Shot {
        QPixmap picture;
        QRect place;
    };
    using Shots = std::map<std::string, Shot>;

    /// The pieces of `row` as drawn now: taken from the running reflow where one runs, else from the
    /// widgets (`pieces`, children of the row, by key).
    static Shots capture(QWidget* row, const std::map<std::string, QWidget*>& pieces);
    /// After the row changed: animates from `before` to the pieces as they are now. With the motion
    /// switch off nothing starts and nullptr is returned.
    static ReflowVeil* start(QWidget* row, const Shots& before, const std::map<std::string, QWidget*>& pieces,
                             const QColor& ground, const MotionCurve& curve);
    static ReflowVeil* over(const QWidget* row);

    /// Where the piece is drawn at the veil's progress (its old place for a leaving piece, its new place for
    /// an arriving one).
    QRectF placeOf(const std::string& key) const;
    MotionValue* motion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;

private:
    ReflowVeil(QWidget* row, const QColor& ground);
    struct Piece {
        Shot from, to; // a null picture: the piece was not there (or is gone)
    };

    QPointer<QWidget> row_;
    QColor ground_;
    std::map<std::string, Piece> pieces_;
    MotionValue* motion_;
};

} // namespace qv
