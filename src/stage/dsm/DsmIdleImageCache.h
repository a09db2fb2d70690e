#pragma once
// The stage display's idle picture, read from disk once per path and modification time rather than at
// every redraw (the stage redraws on every clock tick).
#include <QDateTime>
#include <QImage>
#include <QString>

#include <string>

namespace qv {

class DsmIdleImageCache {
public:
    /// The picture at `path`; null when the path is empty, names no file or does not decode. Reads the
    /// file again only when the path or the file's modification time changed.
    QImage image(const std::string& path);

private:
    QString path_;
    QDateTime modified_;
    QImage image_;
};

} // namespace qv
