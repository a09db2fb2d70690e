#pragma once
// The stage display's video: its player, the armed mark-out, the end-of-file and error watches, the
// fade-in of its picture and the pad that owns it. It sits in the host state's video slot; letting it go
// (release()) removes the watches, pauses and drops the player, and tells the engine its pad stopped, so a
// pad stays listed exactly while the stage shows its video.
//
// Threads: main thread.
#include <QObject>

#include <functional>
#include <memory>

#include "stage/outputs/DsmHostState.h"

namespace qv {

class MediaPlayer;
class VideoMarkOut;

class DsmStageVideo final : public QObject, public DsmHostVideo {
    Q_OBJECT
public:
    /// `released` runs once, when the video is let go, with its pad.
    DsmStageVideo(DsmHostState& host, std::unique_ptr<MediaPlayer> player, const Uuid& owner,
                  std::function<void(const Uuid&)> released);
    ~DsmStageVideo() override;

    MediaPlayer* player() const { return player_.get(); }
    void setMarkOut(std::unique_ptr<VideoMarkOut> markOut);
    VideoMarkOut* markOut() const { return markOut_.get(); }
    /// The end action "black": the player is paused and let go; the stage stays on the video, black.
    void dropPlayer();

    void release() override;
    QImage picture() const override;
    double opacity() const override { return alpha_; }
    void presented() override;
    void setMuted(bool muted) override;
    std::optional<Uuid> owner() const override { return owner_; }

private:
    DsmHostState& host_;
    std::unique_ptr<MediaPlayer> player_;
    std::unique_ptr<VideoMarkOut> markOut_;
    Uuid owner_;
    std::function<void(const Uuid&)> released_;
    double alpha_ = 1;
};

} // namespace qv
