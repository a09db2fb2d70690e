#pragma once
// The video desk, the content of the "Quorvales · Video Desk" window: what is on screen with a stop for
// each and for all, the stage display's push, the soundtrack mute (kept in the show options), and the
// display editor. Nothing here touches sound cues. It keeps no state; it redraws from the store, the
// controller's windows and the video engine.
//
// Threads: main thread.
#include <QWidget>

class QLabel;
class QScrollArea;

namespace qv {

class Clocks;
class ShowDocument;
class QVButton;
class SurfacePushController;
class VideoDisplayEditor;
class VideoNowPlayingCard;

namespace desk {
class Switch;
}

class VideoDeskView final : public QWidget {
    Q_OBJECT
public:
    VideoDeskView(ShowDocument& document, Clocks& clocks, SurfacePushController& outputs, QWidget* parent = nullptr);

    VideoNowPlayingCard* nowPlaying() const { return card_; }
    VideoDisplayEditor* displayEditor() const { return editor_; }
    QVButton* stopAllButton() const { return stopAll_; }
    QVButton* dsmButton() const { return dsm_; }
    desk::Switch* muteSwitch() const { return mute_; }
    QScrollArea* scrollArea() const { return scroll_; }

    /// Reads the store and the controller.
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShowDocument& document_;
    Clocks& clocks_;
    SurfacePushController& outputs_;
    QScrollArea* scroll_ = nullptr;
    VideoNowPlayingCard* card_ = nullptr;
    VideoDisplayEditor* editor_ = nullptr;
    QVButton* stopAll_ = nullptr;
    QVButton* dsm_ = nullptr;
    desk::Switch* mute_ = nullptr;
};

} // namespace qv
