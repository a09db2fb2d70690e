#pragma once
// The square brand mark of the top chrome bar: the application's icon when it has one larger than 8
// points, otherwise a dark gradient tile with the letters "QV".
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <vector>

namespace qv {

class QuorvalesAppMark : public QWidget {
    Q_OBJECT
public:
    explicit QuorvalesAppMark(double size, QWidget* parent = nullptr);

    double markSize() const { return size_; }
    QSize sizeHint() const override;

    /// The first of `sources` whose best image is wider than 8 points, as a pixmap of `size`; null when
    /// none qualifies.
    static QPixmap resolvedMark(const std::vector<QIcon>& sources, double size);
    /// The sources in order: the application's window icon, the desktop theme's icon of the application.
    static std::vector<QIcon> applicationSources();
    /// Draws the mark (image or tile) into `rect`, clipped to its rounded square.
    static void paint(QPainter& painter, const QRectF& rect, const QPixmap& image);
    /// The corner radius of a mark of this size.
    static double cornerRadius(double size) { return 0.22 * size; }
    /// The letters' size on the tile.
    static double letterSize(double size) { return 0.38 * size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double size_;
};

} // namespace qv
