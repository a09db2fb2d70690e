#include "stage/video/QtMediaPlayer.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

void QtMediaPlayer::pinBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

QtMediaPlayer::QtMediaPlayer(QObject* parent) : MediaPlayer(parent) {
    pinBackend();
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(sink_);
    // The tracks are known once the file is read.
    connect(player_, &QMediaPlayer::tracksChanged, this, [this] {
        if (opened_ && muted_) player_->setActiveAudioTrack(-1);
    });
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
    opened_ = true;
    heldAt_.reset();
    applyMute();
    player_->setSource(QUrl::fromLocalFile(path));
}

void QtMediaPlayer::play() {
    atEnd_ = false;
    heldAt_.reset();
    control([this] { player_->play(); });
}

void QtMediaPlayer::pause() {
    // Pictures the backend decoded before the pause reached it are still on their way: a pause holds the
    // picture it was asked on (a mark-out's), not one a loaded machine delivers after it.
    heldAt_ = frame_.isValid() && frame_.startTime() >= 0 ? frame_.startTime() : std::numeric_limits<qint64>::max();
    control([this] { player_->pause(); });
}

void QtMediaPlayer::control(const std::function<void()>& change) {
    // The backend's renderer waits for the picture to be taken while the sink announces it: a state
    // change or seek made inside that announcement stalls the stream. It runs right after instead.
    if (announcing_)
        QMetaObject::invokeMethod(this, change, Qt::QueuedConnection);
    else
        change();
}

void QtMediaPlayer::seek(double seconds) {
    atEnd_ = false;
    // A crafted show may hold any number: not a number is the start, and nothing lies past a year.
    constexpr double kLatest = 365.0 * 24 * 3600;
    const double at = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, kLatest);
    const qint64 ms = std::llround(at * 1000.0);
    heldAt_.reset();
    control([this, ms] { player_->setPosition(ms); });
}

bool QtMediaPlayer::playing() const { return player_->playbackState() == QMediaPlayer::PlayingState; }

double QtMediaPlayer::position() const { return double(player_->position()) / 1000.0; }

void QtMediaPlayer::setMuted(bool muted) {
    muted_ = muted;
    // Before a file is opened only the wish is kept: no sound device is touched for nothing.
    if (opened_) applyMute();
}

void QtMediaPlayer::applyMute() {
    if (muted_) {
        // The soundtrack is switched off too: a sound stream with nowhere to go stops the whole file.
        player_->setActiveAudioTrack(-1);
        player_->setAudioOutput(nullptr);
        delete audio_;
        audio_ = nullptr;
    } else if (!audio_) {
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
        if (!player_->audioTracks().isEmpty()) player_->setActiveAudioTrack(0);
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
    if (heldAt_ && frame.startTime() > *heldAt_) return;
    frame_ = frame;
    frameImageStale_ = true;
    ++framesShown_;
    const double start = frame.startTime() >= 0 ? double(frame.startTime()) / 1e6 : position();
    const double end = frame.endTime() > frame.startTime() && frame.startTime() >= 0 ? double(frame.endTime()) / 1e6
                                                                                      : start;
    announcing_ = true;
    emit frameShown(start, end);
    announcing_ = false;
}

} // namespace qv
