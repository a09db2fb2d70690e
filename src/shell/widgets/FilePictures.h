#pragma once
// The pictures windows show from files the operator named (the stage display's idle image). Each file is
// looked at, read and decoded on the threads of its own share, so a disk that stops answering holds up
// its picture alone, never a paint: a view asks at each paint for what has arrived, draws without it
// while it is on its way, and paints again on changed(). A shown file is looked at again at most every
// kLookAgain and read again when it is another file now (FileIdentity). A picture that does not come
// (no file there, not a picture, a disk that does not answer within kAnswerBound) is left out and said
// once on the status line, and said again only for another reason or after it came.
//
// One set per store (of()): however many windows show a file, it is read once and said once. At most
// kKept files are kept, the most recently asked. Only regular files are read (a FIFO at the path is not
// waited on), whole, and decoded from memory; once the set is gone a read still held by its disk decodes
// nothing, so no read touches the picture decoders after the program has let them go.
//
// Threads: main thread; the reads hold copies of what they read and deliver here only while this lives.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/BoundedMap.h"
#include "platform/core/FileIdentity.h"

namespace qv {

class ShellState;

class FilePictures final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLookAgain{1000};
    /// As long as a fire waits for its disk before it is given up.
    static constexpr std::chrono::milliseconds kAnswerBound{2000};
    /// A larger picture is decoded down, its aspect kept, to the least size that still covers this: no
    /// screen shows more of it, and a paint never scales a photograph's full size.
    static constexpr QSize kCovered{3840, 2160};
    static constexpr std::size_t kKept = 4;

    /// Why a picture did not come, as the status line says it.
    static constexpr const char* kNoFile = "the file is not there";
    static constexpr const char* kNotAPicture = "not a picture it can read";
    static constexpr const char* kDidNotAnswer = "its disk did not answer";
    /// Past it a file is not read ("too large"): more than a decoded screen-sized picture needs.
    static constexpr std::uint64_t kLargestFile = std::uint64_t(256) << 20;

    /// `say` puts a notice on the status line.
    explicit FilePictures(std::function<void(const std::string&)> say, QObject* parent = nullptr);
    ~FilePictures() override;

    /// The store's set, made on first use as a child of its shell state, saying on its status line.
    static FilePictures& of(ShellState& shell);

    /// The picture at `path` as it last arrived; null while it is on its way, when it did not come and for
    /// an empty path. Never waits: starts the look that is due, if any.
    QImage picture(const std::string& path);

    /// Tests: shorter times.
    void setTimes(std::chrono::milliseconds lookAgain, std::chrono::milliseconds answerBound);

    /// Picture files read so far (tests: one read per file version, however often it is asked).
    int reads() const { return reads_; }

signals:
    /// A picture came, changed or went: views showing it paint again.
    void changed();

private:
    struct Read;
    struct File {
        std::string path;
        QImage image;
        std::optional<FileIdentity> identity; // of the file last read, shown or not
        std::string failure;                  // why no picture is shown; empty while shown or on its way
        std::string said;                     // the failure last said
        bool looking = false;
        std::uint64_t look = 0; // which look is out, so a late answer to an older one is known
        std::chrono::steady_clock::time_point lookedAt{};
    };

    struct Decoding;
    /// A share's thread: one look at the file, and its read and decoding when it is another file than `known`
    /// and `decoding` is still open.
    static Read lookAt(const std::string& path, const std::optional<FileIdentity>& known, Decoding& decoding);
    File& fileAt(const std::string& path);
    File* find(const std::string& path, std::uint64_t look);
    void startLook(File& file);
    void arrived(const std::string& path, std::uint64_t look, Read read);
    void answerLate(const std::string& path, std::uint64_t look);
    void fail(File& file, std::string why);

    std::function<void(const std::string&)> say_;
    std::shared_ptr<Decoding> decoding_; // shared with the reads out
    BoundedMap<std::string, File> files_{kKept}; // the most recently asked
    std::uint64_t looks_ = 0;
    int reads_ = 0;
    std::chrono::milliseconds lookAgain_ = kLookAgain;
    std::chrono::milliseconds answerBound_ = kAnswerBound;
};

} // namespace qv
