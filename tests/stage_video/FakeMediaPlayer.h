#pragma once
// A media player the test drives by hand: it shows the pictures, reaches the end and fails when told,
// and records what was asked of it.
#include <QPointer>

#include <memory>
#include <vector>

#include "stage/video/MediaPlayer.h"
#include "stage/video/PlayerVideoEngine.h"

namespace qv::test {

class FakeMediaPlayer final : public MediaPlayer {
public:
    QString path;
    bool isPlaying = false;
    bool isMuted = false;
    double at = 0;
    std::vector<double> seeks;
    QImage picture;

    void open(const QString& p) override { path = p; }
    void play() override { isPlaying = true; }
    void pause() override { isPlaying = false; }
    void seek(double seconds) override {
        at = seconds;
        seeks.push_back(seconds);
    }
    bool playing() const override { return isPlaying; }
    double position() const override { return at; }
    void setMuted(bool m) override { isMuted = m; }
    bool muted() const override { return isMuted; }
    QImage currentFrame() const override { return picture; }

    /// Shows the picture from `start` to `end` seconds.
    void show(double start, double end) {
        at = start;
        emit frameShown(start, end);
    }
    /// Shows pictures of `fps` from `from` up to `to`, stopping as soon as the player pauses.
    void run(double from, double to, double fps = 25) {
        for (double t = from; t < to && isPlaying; t += 1 / fps)
            show(t, t + 1 / fps);
    }
    void finish() {
        isPlaying = false;
        emit endOfFile();
    }
    void fail(const QString& message) { emit errorOccurred(message); }
};

/// Makes fake players and keeps a weak handle on each, in the order made.
struct FakePlayers {
    std::vector<QPointer<FakeMediaPlayer>> made;
    PlayerVideoEngine::PlayerFactory factory() {
        return [this] {
            auto p = std::make_unique<FakeMediaPlayer>();
            made.emplace_back(p.get());
            return std::unique_ptr<MediaPlayer>(std::move(p));
        };
    }
    FakeMediaPlayer* last() const { return made.empty() ? nullptr : made.back().data(); }
};

} // namespace qv::test
