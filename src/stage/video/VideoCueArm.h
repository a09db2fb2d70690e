#pragma once
// Arms a player for a cue's mark-in, mark-out and loop: it seeks to the mark-in and, when the mark-out
// lies more than 0.05 s after the mark-in, watches for it. The watch reads the time stamps of the
// pictures the player shows, so the video stops on the picture that covers the mark-out; a timer reads
// the player's position through stretches without pictures (a still, a slow decoder). At the mark-out a
// looping cue jumps back to the mark-in and plays on; any other pauses and calls its end. The end of
// the file is the caller's to watch (MediaPlayer::endOfFile). Used by the video cue windows and the
// stage display alike.
//
// Threads: main thread.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qv {

class MediaPlayer;

/// One armed mark-out. Dropping it removes the watch from the player.
class VideoMarkOut final : public QObject {
    Q_OBJECT
public:
    /// How often the position is read while no picture arrives.
    static constexpr int kPollMs = 50;

    VideoMarkOut(MediaPlayer& player, bool loop, double start, double markOut, std::function<void()> onEnd);
    ~VideoMarkOut() override;

    double markOut() const { return markOut_; }
    /// The player reached `startSec` (a picture lasting until `endSec`, or a position read).
    void reached(double startSec, double endSec);
    /// The timer's turn: when no picture came since the last turn, the player's position counts.
    void poll();

private:
    QPointer<MediaPlayer> player_;
    bool loop_;
    double start_;
    double markOut_;
    std::function<void()> onEnd_;
    QTimer* timer_;
    bool pictureSincePoll_ = false;
    // After a jump back (or the end) times at or past the mark-out still in flight are old news.
    bool waitingForRewind_ = false;
    bool ended_ = false;
};

struct VideoCueArm {
    /// The time a loop returns to and a start seeks to: the mark-in, never below 0.
    static double startOf(double markIn);
    /// The mark-out is watched only when it lies more than this after the (unclamped) mark-in.
    static constexpr double kMinimumSpan = 0.05;

    /// Seeks `player` to the start and arms the mark-out when there is one to arm; null otherwise (the
    /// video then plays to the end of its file).
    static std::unique_ptr<VideoMarkOut> arm(MediaPlayer& player, bool loop, double markIn,
                                             std::optional<double> markOut, std::function<void()> onEnd);
};

} // namespace qv
