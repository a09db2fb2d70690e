/*
 * Shows a player's current picture on black, with a control bar floating over its lower edge. Each
 * picture shown triggers a repaint and a check of the button texts, so the bar also follows a
 * player that was started or paused elsewhere. The opacity is set by present() and read in
 * paintEvent(), which is how a fade reaches the screen. The player is held by a guarded pointer,
 * so it may go away before the window does.
 */
#include "stage/video/VideoWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "shell/frame/WindowStacking.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "stage/video/MediaPlayer.h"
#include "stage/video/VideoPicture.h"

namespace qv {

namespace {
// The width is a minimum, as the bar grows with its button texts; the height and the gap below it
// are fixed.
constexpr int kBarWidth = 132;
constexpr int kBarHeight = 40;
constexpr int kBarBottom = 16;
} // namespace

VideoWindow::VideoWindow(MediaPlayer* player, DsmVideoFit fit)
    : QWidget(nullptr, Qt::Window), player_(player), fit_(fit), bar_(new QWidget(this)), play_(new QToolButton(bar_)),
      fullScreen_(new QToolButton(bar_)) {
    // Closing a video window must not count towards quitting the application when its last window
    // closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Qt no longer clears the background, so paintEvent() has to cover the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    WindowStacking::markStageOutput(this);
    // The operator's main window keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    bar_->setObjectName(QStringLiteral("VideoControls"));
    bar_->setStyleSheet(QStringLiteral("#VideoControls { background: rgba(24, 30, 42, 200); border-radius: 10px; }"
                                       "QToolButton { color: %1; background: transparent; border: none; "
                                       "font-size: 13px; font-weight: 600; padding: 4px 8px; }")
                            .arg(QVChrome::text.name()));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(play_);
    row->addWidget(fullScreen_);
    play_->setObjectName(QStringLiteral("VideoPlayPause"));
    fullScreen_->setObjectName(QStringLiteral("VideoFullScreen"));
    // A click on the bar does not move the keyboard focus to its buttons.
    play_->setFocusPolicy(Qt::NoFocus);
    fullScreen_->setFocusPolicy(Qt::NoFocus);
    connect(play_, &QToolButton::clicked, this, [this] {
        if (!player_) return;
        player_->playing() ? player_->pause() : player_->play();
        syncButtons();
    });
    connect(fullScreen_, &QToolButton::clicked, this, [this] {
        isFullScreen() ? showNormal() : showFullScreen();
        syncButtons();
    });
    if (player_)
        connect(player_, &MediaPlayer::frameShown, this, [this] {
            update();
            syncButtons();
        });
    syncButtons();
}

void VideoWindow::present(double opacity, double fadeInSec) {
    const double target = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    // Written as a negation so that a fade time that is not a number also shows the picture at
    // once.
    if (!(fadeInSec > 0.05)) {
        alpha_ = target;
        update();
        return;
    }
    // Only the picture fades; the sound plays at once.
    alpha_ = 0;
    // The cap of one hour keeps the milliseconds within int, even for an infinite time: 2 s gives
    // 2000, the cap 3,600,000.
    const int ms = int(std::lround(std::min(fadeInSec, 3600.0) * 1000.0));
    QVMotion::animateValue(this, 0.0, target, {ms, QEasingCurve(QEasingCurve::InOutQuad)}, [this](const QVariant& v) {
        alpha_ = v.toDouble();
        update();
    });
}

// Runs for each picture shown, so a text is set only when it differs.
void VideoWindow::syncButtons() {
    const QString play = player_ && player_->playing() ? QStringLiteral("Pause") : QStringLiteral("Play");
    if (play_->text() != play) play_->setText(play);
    const QString full = isFullScreen() ? QStringLiteral("Exit Full Screen") : QStringLiteral("Full Screen");
    if (fullScreen_->text() != full) fullScreen_->setText(full);
    bar_->adjustSize();
    // A new text can change the bar's width, so it is centred again; the null event marks a call
    // that did not come from Qt.
    resizeEvent(nullptr);
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // This black forms the bars around a fitted picture and is what a fading picture blends with.
    p.fillRect(rect(), Qt::black);
    if (player_) paintVideoPicture(p, player_->currentFrame(), QRectF(rect()), fit_, alpha_);
}

void VideoWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose) {
        // The engine drops this window from inside the call: nothing of it is touched after.
        auto closed = onClose;
        // Called through a copy, because the member is destroyed with the window while the call is
        // still running.
        closed();
    }
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    const QSize bar(std::max(kBarWidth, bar_->sizeHint().width()), kBarHeight);
    // In an 800 by 600 window, a bar 200 wide lands at x 300 and y 544, which is 600 less 40 and
    // 16.
    bar_->setGeometry((width() - bar.width()) / 2, height() - bar.height() - kBarBottom, bar.width(), bar.height());
}

} // namespace qv
