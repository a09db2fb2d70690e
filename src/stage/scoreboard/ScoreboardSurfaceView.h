#pragma once
// The scoreboard the house display shows: the period, the game and shot clocks, the two teams with their
// scores and one line of text, each only while the show's options ask for it, centred over the dark
// backdrop. A pure read-out: it reads the clocks and the show options and redraws when they change.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

#include "stage/glyphs/KeptMarks.h"

namespace qv {

class Clocks;
class ShowDocument;

class ScoreboardSurfaceView final : public QWidget {
    Q_OBJECT
public:
    ScoreboardSurfaceView(const Clocks& clocks, const ShowDocument& document, QWidget* parent = nullptr);

    /// One text the board draws.
    struct Text {
        QString text;
        QFont font;
        QColor color;
        QRectF rect;
    };
    /// The board's design canvas: its point sizes are for this size. A surface of another size shows the
    /// board laid out at its scale (the shorter way fitted), everything growing and shrinking together.
    static constexpr QSizeF kDesignSize{1024, 576};
    static double scaleFor(QSizeF size);

    /// What the board draws at `size`, top to bottom; the teams row left to right (home name and score,
    /// the dash, away name and score).
    std::vector<Text> texts(QSizeF size) const;

    /// The pictures its paints keep (tests).
    const KeptMarks& keptMarks() const { return marks_; }

    QSize sizeHint() const override { return kDesignSize.toSize(); }
    QSize minimumSizeHint() const override { return {720, 420}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    /// The texts at the design's sizes on a canvas of `canvas` design points.
    std::vector<Text> layout(QSizeF canvas) const;

    const Clocks& clocks_;
    const ShowDocument& document_;
    KeptMarks marks_;
};

} // namespace qv
