#pragma once
// A stage output painted as a ground that fills it and marks drawn over it in turn (texts, lights, bars).
// The ground is written straight into the painter's image, one colour per row (a solid colour or a
// gradient from top to bottom). A mark drawn as it was in the paint before is put back from what it made
// over the ground then, where nothing drawn before it in this paint lies under it; everything else is
// drawn the ordinary way. The pictures are kept by the surface that paints, per place in its paint order,
// and follow everything the pixels depend on: the mark, the ground, the transform, the image and its
// resolution. Off while the line glyph pictures are off (a benchmark's baseline).
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

class QPainter;

namespace qv {

struct SurfaceMark {
    enum class Kind { line, text, circle, capsule };
    Kind kind = Kind::line;
    QRectF box;    // painter coordinates
    QColor color;
    QString text;  // line and text
    QFont font;
    int flags = 0; // text: QPainter::drawText flags (a line is one centred line)

    /// Exactly the same drawing (no fuzzy compare of places).
    bool sameAs(const SurfaceMark& other) const;
};

/// Draws `mark` the ordinary way.
void drawSurfaceMark(QPainter& painter, const SurfaceMark& mark);

class KeptMarks {
public:
    /// Fills `rect` with `brush` (an opaque colour or an opaque gradient along y) as QPainter::fillRect
    /// does, and starts a paint of marks over it. Later marks are drawn under whatever transform the
    /// painter has then, inside `clip` (device pixels) where given.
    void begin(QPainter& painter, const QRectF& rect, const QBrush& brush, const QRect& clip = QRect());
    /// Draws the next mark of the paint begun last.
    void draw(QPainter& painter, const SurfaceMark& mark);

    /// Pictures held, and how many marks were put back rather than drawn (tests).
    std::size_t pictures() const;
    std::size_t reuses() const { return reuses_; }

private:
    struct Run {
        int y, x, n;
        std::uint32_t at;
    };
    struct Picture {
        SurfaceMark mark;
        QTransform transform;
        int hints = 0;
        QRect bounds;  // where the mark may draw, device pixels
        QRect written; // what it changed
        std::vector<Run> runs;
        std::vector<QRgb> values;
        bool made = false;
    };
    struct Slot {
        Picture picture;
        SurfaceMark seen; // drawn in the paint before
        QTransform seenTransform;
        int seenHints = 0;
        bool hasSeen = false;
    };
    /// One ground as painted onto one kind of image, with the pictures of the marks over it.
    struct Ground {
        QRect device;
        int format = 0, dpiX = 0, dpiY = 0, hints = 0;
        QBrush brush;
        QRectF rect;
        QTransform transform;
        std::vector<QRgb> rows; // its colour on each row of `device`
        std::vector<Slot> places; // by place in the paint order
        std::uint64_t used = 0;
    };

    bool matches(const Picture& p, const SurfaceMark& mark, const QTransform& t, int hints) const;
    bool clear(const QRect& r) const;
    QRect boundsOf(QPainter& painter, const SurfaceMark& mark) const;
    bool capture(Picture& p) const;
    void putBack(const Picture& p) const;

    // A few: a surface may paint into its window and into an image in turn.
    std::vector<Ground> grounds_;
    std::uint64_t clock_ = 0;
    // This paint's.
    Ground* ground_ = nullptr;
    QImage* image_ = nullptr;
    QRect clip_;
    std::vector<QRect> written_;
    std::size_t next_ = 0;
    std::size_t reuses_ = 0;
};

} // namespace qv
