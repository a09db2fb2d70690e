#pragma once
// One video file being played, as the stage outputs drive it: open, play, pause, exact seeks, the
// soundtrack's mute, the pictures it shows with their time stamps, the end of the file and errors. The
// application plays through Qt Multimedia (QtMediaPlayer); tests drive a fake, so the mark-out, loop and
// end rules are checked without a decoder. Looping, pausing at the end and holding the last picture are
// ours, built on these few calls, not the player's.
//
// Threads: main thread; every signal is emitted on it.
#include <QImage>
#include <QObject>
#include <QString>

namespace qv {

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaPlayer() override = default;

    /// Starts loading the file; errors arrive as errorOccurred.
    virtual void open(const QString& path) = 0;
    virtual void play() = 0;
    /// Stops where it is; the last picture stays available.
    virtual void pause() = 0;
    /// Moves to `seconds` exactly (no key-frame snapping), playing or paused as before.
    virtual void seek(double seconds) = 0;
    virtual bool playing() const = 0;
    /// Seconds into the file now, as the player reports it (coarse while playing: pictures carry the
    /// exact times).
    virtual double position() const = 0;
    /// While muted the player has no sound output at all.
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
    /// The picture shown last (null before the first). Converted on demand: call it when painting.
    virtual QImage currentFrame() const = 0;

signals:
    /// A new picture is up; `startSec` is its time stamp in the file, `endSec` when the next one is due
    /// (equal to `startSec` when the file does not say).
    void frameShown(double startSec, double endSec);
    /// The file played to its end; the player is paused there.
    void endOfFile();
    /// The file cannot be played (missing codec, not a video, no sound device …); `message` says why.
    void errorOccurred(const QString& message);
};

} // namespace qv
