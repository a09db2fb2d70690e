#include "stage/dsm/DsmIdleImageCache.h"

#include <QFileInfo>

namespace qv {

QImage DsmIdleImageCache::image(const std::string& path) {
    const QString p = QString::fromStdString(path);
    const QFileInfo info(p);
    if (p.isEmpty() || !info.isFile()) {
        path_.clear();
        image_ = QImage();
        return image_;
    }
    const QDateTime modified = info.lastModified();
    if (p != path_ || modified != modified_) {
        path_ = p;
        modified_ = modified;
        image_ = QImage(p); // null when it does not decode; not retried until the file changes
    }
    return image_;
}

} // namespace qv
