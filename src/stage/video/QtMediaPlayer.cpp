#include "stage/video/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <cmath>

namespace qv {

void QtMediaPlayer::pinBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

QtMediaPlayer::QtMediaPlayer(QObject* parent) : MediaPlayer(parent) {
    pinBackend();
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(sink_);
    setMuted(false);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &QtMediaPlayer::onFrame);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && !atEnd_) {
            atEnd_ = true;
            emit endOfFile();
        } else if (status == QMediaPlayer::InvalidMedia && player_->error() == QMediaPlayer::NoError) {
            emit errorOccurred(QStringLiteral("not a playable video"));
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        emit errorOccurred(text.isEmpty() ? QStringLiteral("the file cannot be played") : text);
    });
}

QtMediaPlayer::~QtMediaPlayer() {
    // The sink goes before the player would hand it another picture.
    player_->setVideoSink(nullptr);
    player_->stop();
}

void QtMediaPlayer::open(const QString& path) {
    atEnd_ = false;
    player_->setSource(QUrl::fromLocalFile(path));
}

void QtMediaPlayer::play() {
    atEnd_ = false;
    player_->play();
}

void QtMediaPlayer::pause() { player_->pause(); }

void QtMediaPlayer::seek(double seconds) {
    atEnd_ = false;
    player_->setPosition(qint64(std::llround(std::max(0.0, seconds) * 1000.0)));
}

bool QtMediaPlayer::playing() const { return player_->playbackState() == QMediaPlayer::PlayingState; }

double QtMediaPlayer::position() const { return double(player_->position()) / 1000.0; }

void QtMediaPlayer::setMuted(bool muted) {
    if (audio_ && muted == muted_) return;
    muted_ = muted;
    if (muted) {
        player_->setAudioOutput(nullptr);
        delete audio_;
        audio_ = nullptr;
    } else if (!audio_) {
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
    }
}

QImage QtMediaPlayer::currentFrame() const {
    if (frameImageStale_) {
        frameImageStale_ = false;
        frameImage_ = frame_.isValid() ? frame_.toImage() : QImage();
    }
    return frameImage_;
}

void QtMediaPlayer::onFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return; // the sink is cleared when the source changes; keep the last picture
    frame_ = frame;
    frameImageStale_ = true;
    ++framesShown_;
    const double start = frame.startTime() >= 0 ? double(frame.startTime()) / 1e6 : position();
    const double end = frame.endTime() > frame.startTime() && frame.startTime() >= 0 ? double(frame.endTime()) / 1e6
                                                                                      : start;
    emit frameShown(start, end);
}

} // namespace qv
