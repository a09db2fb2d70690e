#pragma once
// Reading rendered stage pictures: where two pictures of the same surface differ, and whether they agree
// inside an area.
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace qv::test {

/// The widget drawn into an image of its size.
inline QImage picture(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

/// The bounding box of the pixels where `a` and `b` (of one size) differ; empty when none do.
inline QRect changedPixels(const QImage& a, const QImage& b) {
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (p[x] != q[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

/// Whether `a` and `b` agree on every pixel of `area`.
inline bool samePixelsIn(const QImage& a, const QImage& b, const QRect& area) {
    return changedPixels(a.copy(area), b.copy(area)).isNull();
}

} // namespace qv::test
