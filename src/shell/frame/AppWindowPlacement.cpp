#include "shell/frame/AppWindowPlacement.h"

#include <QApplication>
#include <QMargins>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace qv {

namespace placement {

namespace {

// Into [low, high - length]; a length wider than the span stays at `low`.
int clampInto(int start, int length, int low, int span) { return std::max(low, std::min(start, low + span - length)); }

} // namespace

QRect centredWithin(const QRect& frame, const QRect& anchor, const QRect& area, const QSize& minimum) {
    if (area.isEmpty()) return frame;
    const QRect inset = area.adjusted(kScreenInset, kScreenInset, -kScreenInset, -kScreenInset);
    const QSize size = frame.size().boundedTo(inset.size()).expandedTo(minimum);
    const int x = anchor.x() + (anchor.width() - size.width()) / 2;
    const int y = anchor.y() + (anchor.height() - size.height()) / 2;
    return {clampInto(x, size.width(), inset.x(), inset.width()), clampInto(y, size.height(), inset.y(), inset.height()),
            size.width(), size.height()};
}

bool centreOnScreens(const QRect& frame, const std::vector<QRect>& screens) {
    const QPoint centre = frame.center();
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(centre); });
}

QRect centredOnMainApp(const QRect& frame, const std::optional<QRect>& mainWindow, const std::vector<QRect>& screens,
                       const QSize& minimum) {
    if (screens.empty()) return frame;
    const QRect anchor = mainWindow.value_or(screens.front());
    const QPoint centre = anchor.center();
    const auto under = std::find_if(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(centre); });
    return centredWithin(frame, anchor, under != screens.end() ? *under : screens.front(), minimum);
}

} // namespace placement

namespace {

std::optional<QRect> mainShowWindow(const QWidget* except) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible() && qobject_cast<QMainWindow*>(w)) return w->frameGeometry();
    return std::nullopt;
}

bool centreOffScreen(const QWidget* window) {
    return !placement::centreOnScreens(window->frameGeometry(), AppWindowPlacement::screenAreas());
}

} // namespace

std::vector<QRect> AppWindowPlacement::screenAreas() {
    std::vector<QRect> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) areas.push_back(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) areas.push_back(s->availableGeometry());
    return areas;
}

void AppWindowPlacement::centerOnMainApp(QWidget* window) {
    if (!window) return;
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    // The decorations count as part of the window; the widget's own geometry is without them (and is
    // what every platform sets alike).
    const QMargins decorations(inside.left() - frame.left(), inside.top() - frame.top(),
                               frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const QSize extra(decorations.left() + decorations.right(), decorations.top() + decorations.bottom());
    const QRect placed = placement::centredOnMainApp(frame, mainShowWindow(window), screenAreas(),
                                                     window->minimumSize() + extra);
    if (placed == frame) return;
    window->setGeometry(placed.marginsRemoved(decorations));
}

void AppWindowPlacement::present(QWidget* window, bool key, bool pinToShow) {
    if (!window) return;
    if (pinToShow || centreOffScreen(window)) centerOnMainApp(window);
    window->show();
    window->raise();
    if (key) window->activateWindow();
    const QPointer<QWidget> placed(window);
    QTimer::singleShot(0, window, [placed, pinToShow] {
        if (placed && (pinToShow || centreOffScreen(placed))) centerOnMainApp(placed);
    });
    QTimer::singleShot(200, window, [placed] {
        if (placed && centreOffScreen(placed)) centerOnMainApp(placed);
    });
}

} // namespace qv
