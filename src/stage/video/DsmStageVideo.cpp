/*
 * Passes each new picture of one player on as the host state's videoPictureChanged, and hands out
 * the picture and its opacity on request. The opacity stays at 1 until presented() first runs for
 * a cue and either fades it in or sets it at once. dropPlayer() gives up only the player and its
 * mark-out, while release() also reports the pad as stopped.
 */
#include "stage/video/DsmStageVideo.h"

#include <algorithm>
#include <cmath>

#include "shell/theme/QVMotion.h"
#include "stage/video/MediaPlayer.h"
#include "stage/video/VideoCueArm.h"

namespace qv {

DsmStageVideo::DsmStageVideo(DsmHostState& host, std::unique_ptr<MediaPlayer> player, const Uuid& owner,
                             std::function<void(const Uuid&)> released)
    : host_(host), player_(std::move(player)), owner_(owner), released_(std::move(released)) {
    if (player_)
        connect(player_.get(), &MediaPlayer::frameShown, this, [this] { emit host_.videoPictureChanged(); });
}

DsmStageVideo::~DsmStageVideo() = default;

void DsmStageVideo::setMarkOut(std::unique_ptr<VideoMarkOut> markOut) { markOut_ = std::move(markOut); }

void DsmStageVideo::dropPlayer() {
    markOut_.reset();
    if (player_) {
        // Cuts the watches bound to this object, so a late end of file cannot run the end action
        // again.
        player_->disconnect(this);
        player_->pause();
        // Not deleted here: the end may be running inside one of its signals.
        player_.release()->deleteLater();
    }
    emit host_.videoPictureChanged();
}

void DsmStageVideo::release() {
    // The watch goes before the player it watches.
    markOut_.reset();
    if (player_) {
        player_->disconnect();
        player_->pause();
        player_.release()->deleteLater();
    }
    alpha_ = 1;
    // Emptied before the call, so a second or nested release() reports nothing.
    if (auto released = std::exchange(released_, {})) released(owner_);
}

QImage DsmStageVideo::picture() const { return player_ ? player_->currentFrame() : QImage(); }

void DsmStageVideo::presented() {
    if (!host_.videoActive() || host_.didFade) return;
    host_.didFade = true;
    const double target = std::isnan(host_.presentedOpacity) ? 0.0 : std::clamp(host_.presentedOpacity, 0.0, 1.0);
    // Negated so that a fade length that is not a number also goes straight to the target.
    if (!(host_.fadeInSec > 0.05)) {
        alpha_ = target;
        return;
    }
    alpha_ = 0;
    // The cap keeps the milliseconds within int: 1.5 s gives 1500, anything over an hour
    // 3,600,000.
    const int ms = int(std::lround(std::min(host_.fadeInSec, 3600.0) * 1000.0));
    QVMotion::animateValue(this, 0.0, target, {ms, QEasingCurve(QEasingCurve::InOutQuad)}, [this](const QVariant& v) {
        alpha_ = v.toDouble();
        emit host_.videoPictureChanged();
    });
}

void DsmStageVideo::setMuted(bool muted) {
    if (player_) player_->setMuted(muted);
}

} // namespace qv
