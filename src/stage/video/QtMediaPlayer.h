#pragma once
// The media player over Qt Multimedia on its GStreamer backend: a QMediaPlayer with our own video sink,
// whose pictures carry the time stamps the mark-out is watched on. A sound output exists only while
// the soundtrack is unmuted, so a muted video holds no sound device.
//
// Threads: main thread.
#include <QVideoFrame>

#include <functional>
#include <optional>
#include <memory>

#include "stage/video/MediaPlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace qv {

class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(QObject* parent = nullptr);
    ~QtMediaPlayer() override;

    /// Chooses the GStreamer backend unless the environment names one; before the first player.
    static void pinBackend();

    void open(const QString& path) override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;
    bool playing() const override;
    double position() const override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }
    QImage currentFrame() const override;

    /// Pictures shown so far (tests).
    int framesShown() const { return framesShown_; }
    /// The sound output, present only while unmuted (tests).
    QAudioOutput* audioOutput() const { return audio_; }

private:
    void onFrame(const QVideoFrame& frame);
    void applyMute();
    void control(const std::function<void()>& change);

    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    bool muted_ = false;
    bool opened_ = false;
    bool announcing_ = false;
    bool atEnd_ = false;
    std::optional<qint64> heldAt_; // while paused: the start of the picture held, microseconds
    QVideoFrame frame_;
    mutable QImage frameImage_; // frame_ converted, made when first asked for
    mutable bool frameImageStale_ = false;
    int framesShown_ = 0;
};

} // namespace qv
