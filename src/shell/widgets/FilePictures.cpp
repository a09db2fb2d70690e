#include "shell/widgets/FilePictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/core/OffMainThread.h"
#include "platform/core/RegularFile.h"
#include "store/shell/ShellState.h"

namespace qv {

struct FilePictures::Read {
    FileIdentity identity;
    bool unchanged = false; // the file read last is still there: nothing was read
    bool opened = false;
    QImage image;
    std::string failure;
};

// Decodings run while the set lives; its end waits for those under way (from memory, never on a disk) and
// lets no other begin.
struct FilePictures::Decoding {
    std::mutex mutex;
    std::condition_variable ended;
    bool open = true;
    int running = 0;

    bool begin() {
        std::lock_guard lock(mutex);
        if (open) ++running;
        return open;
    }
    void end() {
        std::lock_guard lock(mutex);
        --running;
        ended.notify_all();
    }
    void close() {
        std::unique_lock lock(mutex);
        open = false;
        ended.wait(lock, [this] { return running == 0; });
    }
};

namespace {

/// Decoded no larger than still covers FilePictures::kCovered; never scaled up.
QSize decodedSize(QSize full) {
    const QSize covered = FilePictures::kCovered;
    const double factor = std::max(double(covered.width()) / full.width(), double(covered.height()) / full.height());
    if (factor >= 1) return full;
    return QSize(std::max(1, int(full.width() * factor + 0.5)), std::max(1, int(full.height() * factor + 0.5)));
}

/// The picture in `bytes`, in the format a paint draws without converting; null when it is none.
QImage decoded(const std::string& bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (const QSize full = reader.size(); full.isValid() && !full.isEmpty()) reader.setScaledSize(decodedSize(full));
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

FilePictures::Read FilePictures::lookAt(const std::string& path, const std::optional<FileIdentity>& known,
                                        Decoding& decoding) {
    Read read;
    read.identity = fileIdentity(path);
    if (read.identity == FileIdentity{}) {
        read.failure = kNoFile;
        return read;
    }
    if (known && *known == read.identity) {
        read.unchanged = true;
        return read;
    }
    read.opened = true;
    int error = 0;
    const auto file = RegularFile::open(path, &error);
    std::string bytes;
    if (!file || !file->readAll(bytes, &error, kLargestFile)) {
        read.failure = error == ENOENT  ? std::string(kNoFile)
                       : error == EFBIG ? "too large (" + byteSizeText(file ? file->size() : 0) + ")"
                                        : "it cannot be read: " + describeOpenError(error);
        return read;
    }
    if (!decoding.begin()) return read; // the set is gone: nobody takes it
    try {
        read.image = decoded(bytes);
    } catch (...) { // out of memory for it: shown as not decoded
    }
    decoding.end();
    if (read.image.isNull()) read.failure = kNotAPicture;
    return read;
}

FilePictures::FilePictures(std::function<void(const std::string&)> say, QObject* parent)
    : QObject(parent), say_(std::move(say)), decoding_(std::make_shared<Decoding>()) {}

FilePictures::~FilePictures() { decoding_->close(); }

FilePictures& FilePictures::of(ShellState& shell) {
    if (auto* existing = shell.findChild<FilePictures*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    ShellState* status = &shell;
    return *new FilePictures([status](const std::string& text) { status->setStatusMessage(text); }, &shell);
}

void FilePictures::setTimes(std::chrono::milliseconds lookAgain, std::chrono::milliseconds answerBound) {
    lookAgain_ = lookAgain;
    answerBound_ = answerBound;
}

QImage FilePictures::picture(const std::string& path) {
    if (path.empty()) return {};
    File& file = fileAt(path);
    if (!file.looking && (file.look == 0 || std::chrono::steady_clock::now() - file.lookedAt >= lookAgain_))
        startLook(file);
    return file.image;
}

FilePictures::File& FilePictures::fileAt(const std::string& path) {
    if (File* kept = files_.find(path)) return *kept;
    // A look still out for a file let go delivers nowhere (find() no longer knows it).
    File& file = files_.put(path, File{});
    file.path = path;
    return file;
}

FilePictures::File* FilePictures::find(const std::string& path, std::uint64_t look) {
    File* file = files_.peek(path);
    return file && file->look == look ? file : nullptr;
}

void FilePictures::startLook(File& file) {
    file.looking = true;
    file.look = ++looks_;
    file.lookedAt = std::chrono::steady_clock::now();
    const std::string path = file.path;
    const std::uint64_t look = file.look;
    offMainThreadFor(
        path, this, [path, known = file.identity, decoding = decoding_] { return lookAt(path, known, *decoding); },
        [this, path, look](Read read) { arrived(path, look, std::move(read)); });
    // Nothing known yet: a disk that keeps its answer past the bound is said, and the picture still comes
    // when it answers. A shown picture stays up while its file is looked at again.
    if (file.image.isNull() && file.failure.empty())
        QTimer::singleShot(answerBound_, this, [this, path, look] { answerLate(path, look); });
}

void FilePictures::arrived(const std::string& path, std::uint64_t look, Read read) {
    File* file = find(path, look);
    if (!file) return;
    file->looking = false;
    // The next look counts from this answer, not from its asking: a slow disk is not asked back to back.
    file->lookedAt = std::chrono::steady_clock::now();
    if (read.opened) ++reads_;
    if (read.unchanged) return;
    file->identity = read.identity;
    const bool hadPicture = !file->image.isNull();
    file->image = read.image;
    if (!read.image.isNull()) {
        file->failure.clear();
        file->said.clear();
        emit changed();
        return;
    }
    fail(*file, read.failure);
    if (hadPicture) emit changed();
}

void FilePictures::answerLate(const std::string& path, std::uint64_t look) {
    File* file = find(path, look);
    if (file && file->looking && file->image.isNull() && file->failure.empty()) fail(*file, kDidNotAnswer);
}

void FilePictures::fail(File& file, std::string why) {
    file.failure = std::move(why);
    if (file.failure == file.said) return;
    file.said = file.failure;
    const QString name = QFileInfo(QString::fromStdString(file.path)).fileName();
    say_("Picture \u201c" + name.toStdString() + "\u201d not shown \u2014 " + file.failure);
}

} // namespace qv
