#pragma once
// The window of one video cue: the picture by the cue's fit at its opacity (faded in when asked), a
// floating control bar with play/pause and a full-screen toggle, and the pad's id as its identifier. Its
// own close button tells the engine (onClose), which stops the pad; the engine hides windows itself when
// it stops a pad, which does not count as closing.
//
// Threads: main thread.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "model/stage/DsmVideo.h"

class QToolButton;

namespace qv {

class MediaPlayer;

class VideoWindow final : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindow(MediaPlayer* player, DsmVideoFit fit);

    /// The operator closed the window.
    std::function<void()> onClose;

    /// Shows the picture at `opacity` (clamped to 0…1, not a number is 0), faded in from transparent over
    /// `fadeInSec` when that is above 0.05 s.
    void present(double opacity, double fadeInSec);
    double pictureOpacity() const { return alpha_; }
    DsmVideoFit fit() const { return fit_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* fullScreenButton() const { return fullScreen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncButtons();

    QPointer<MediaPlayer> player_;
    DsmVideoFit fit_;
    double alpha_ = 1;
    QWidget* bar_;
    QToolButton* play_;
    QToolButton* fullScreen_;
};

} // namespace qv
