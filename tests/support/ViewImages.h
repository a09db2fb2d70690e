#pragma once
// Pictures of what a view test looks at, kept beside the suite's binary (the suite defines
// QV_VIEW_IMAGE_DIR) so that a person can open them.
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace qv::test {

/// Renders `widget` at its current size into images/<name>.png and returns the picture.
inline QImage savePng(QWidget& widget, const QString& name) {
    QDir().mkpath(QV_VIEW_IMAGE_DIR);
    const QImage image = widget.grab().toImage();
    image.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
    return image;
}

} // namespace qv::test
