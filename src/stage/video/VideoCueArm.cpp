/*
 * Takes times from two sources, the pictures a player shows and a timer reading its position, and
 * brings both to reached(), which decides whether the mark-out has come. From there the player is
 * either sent back for another pass or paused, with the end called once. arm() seeks first and
 * builds a watch only for a usable span; the watch lasts as long as the object it returns.
 */
#include "stage/video/VideoCueArm.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "stage/video/MediaPlayer.h"

namespace qv {

namespace {
// Time stamps are microseconds turned into seconds; a hair of slack keeps an exact hit a hit.
constexpr double kSlack = 1e-4;
} // namespace

VideoMarkOut::VideoMarkOut(MediaPlayer& player, bool loop, double start, double markOut, std::function<void()> onEnd)
    : player_(&player), loop_(loop), start_(start), markOut_(markOut), onEnd_(std::move(onEnd)),
      timer_(new QTimer(this)) {
    connect(&player, &MediaPlayer::frameShown, this, [this](double s, double e) {
        pictureSincePoll_ = true;
        reached(s, e);
    });
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &VideoMarkOut::poll);
    timer_->start();
}

VideoMarkOut::~VideoMarkOut() = default;

// With a mark-out of 10.0, a picture from 9.96 to 10.0 is not past, since its end lies within the
// slack, but one from 9.98 to 10.02 is.
void VideoMarkOut::reached(double startSec, double endSec) {
    if (!player_ || !std::isfinite(startSec)) return;
    // The picture covering the mark-out is the last one shown.
    const bool past = startSec >= markOut_ - kSlack || (endSec > startSec && endSec > markOut_ + kSlack);
    if (waitingForRewind_) {
        if (!past) waitingForRewind_ = false;
        return;
    }
    if (!past || ended_) return;
    if (loop_) {
        // Set before the seek, so that a late time from beyond the mark-out cannot start a second
        // jump; the first time before the mark-out clears it.
        waitingForRewind_ = true;
        player_->seek(start_);
        player_->play();
        return;
    }
    // Stopping the timer leaves the picture connection in place, so this flag keeps later pictures
    // from calling the end again.
    ended_ = true;
    timer_->stop();
    player_->pause();
    // The end may drop this watch: nothing of it is touched after.
    if (auto end = onEnd_) end();
}

void VideoMarkOut::poll() {
    if (!player_) return;
    const bool sawPicture = std::exchange(pictureSincePoll_, false);
    if (sawPicture || !player_->playing()) return;
    const double at = player_->position();
    // With start and end equal, only the start is tested against the mark-out.
    reached(at, at);
}

double VideoCueArm::startOf(double markIn) { return std::isfinite(markIn) ? std::max(0.0, markIn) : 0.0; }

std::unique_ptr<VideoMarkOut> VideoCueArm::arm(MediaPlayer& player, bool loop, double markIn,
                                               std::optional<double> markOut, std::function<void()> onEnd) {
    const double start = startOf(markIn);
    player.seek(start);
    // A mark-in that is not a number fails this comparison as well, so no watch is made.
    if (!markOut || !std::isfinite(*markOut) || !(*markOut > markIn + kMinimumSpan)) return nullptr;
    return std::make_unique<VideoMarkOut>(player, loop, start, *markOut, std::move(onEnd));
}

} // namespace qv
