#pragma once
// The playing half of the video engine as the rest of the program sees it: what video is on screen now
// (one entry per pad, in the order started), stopping one pad or all, and the soundtrack mute. The video
// desk and the stage controller work against this; the engine over real players implements it, and
// tests give a fake.
//
// Threads: main thread.
#include <QObject>

#include <string>
#include <vector>

#include "platform/core/Uuid.h"
#include "store/core/PlaybackServices.h" // VideoCueRequest

namespace qv {

/// One pad's video on screen.
struct VideoNowPlaying {
    Uuid id;             // the pad's
    std::string title;   // as passed to play, may be empty
    std::string surface; // the surface's name, "Display" when none resolved, "DSM" for the stage display
    friend bool operator==(const VideoNowPlaying&, const VideoNowPlaying&) = default;
};

class VideoEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoEngine() override = default;

    /// Starts the pad's video (stopping its previous one); false when nothing started.
    virtual bool play(const VideoCueRequest& request) = 0;
    virtual void stop(const Uuid& buttonId) = 0;
    virtual void stopAll() = 0;
    virtual void setSoundtrackMuted(bool muted) = 0;
    virtual bool soundtrackMuted() const = 0;
    virtual const std::vector<VideoNowPlaying>& nowPlaying() const = 0;
    int activeCount() const { return int(nowPlaying().size()); }

signals:
    /// nowPlaying (and so activeCount) changed.
    void nowPlayingChanged();
};

} // namespace qv
