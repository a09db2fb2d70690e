#include "shell/frame/AppWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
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

MainWindowFit fitMainWindow(const QRect& frame, const QSize& floor, const QRect& area) {
    if (area.isEmpty()) return {frame, floor};
    const QSize minimum = floor.boundedTo(area.size());
    const QSize size = frame.size().expandedTo(minimum).boundedTo(area.size());
    return {QRect(clampInto(frame.x(), size.width(), area.x(), area.width()),
                  clampInto(frame.y(), size.height(), area.y(), area.height()), size.width(), size.height()),
            minimum};
}

bool centreOnScreens(const QRect& frame, const std::vector<QRect>& screens) {
    const QPoint centre = frame.center();
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) {
        return s.adjusted(kVisibleInset, kVisibleInset, -kVisibleInset, -kVisibleInset).contains(centre);
    });
}

bool isAuxiliaryTitle(const QString& title) { return title.startsWith(QStringLiteral("Quorvales \u00b7")); }

std::optional<std::size_t> showWindow(const std::vector<WindowFacts>& windows) {
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].remembered && windows[i].visible && !windows[i].sheet) return i;
    std::optional<std::size_t> widest;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const WindowFacts& w = windows[i];
        if (!w.visible || w.sheet || isAuxiliaryTitle(w.title) || w.frame.width() < kShowWindowMinWidth) continue;
        // Strictly wider only: of equally wide windows the first in the registry stays.
        if (!widest || w.frame.width() > windows[*widest].frame.width()) widest = i;
    }
    return widest;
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

bool isSheet(const QWidget* w) { return w->windowType() == Qt::Sheet || w->windowType() == Qt::Dialog; }

// The application's windows in the order they were first shown: Qt's list of top-level widgets has no
// order to rely on. Popups and tool tips are not windows in this sense.
class WindowRegistry final : public QObject {
public:
    static WindowRegistry& instance() {
        static QPointer<WindowRegistry> registry;
        if (!registry) {
            registry = new WindowRegistry(qApp);
            qApp->installEventFilter(registry);
        }
        return *registry;
    }

    void add(QWidget* w) {
        std::erase_if(windows_, [](const QPointer<QWidget>& p) { return p.isNull(); });
        if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.emplace_back(w);
    }

    std::vector<QWidget*> windows() {
        std::vector<QWidget*> ordered;
        for (const auto& w : windows_)
            if (w) ordered.push_back(w);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (counts(w) && std::find(ordered.begin(), ordered.end(), w) == ordered.end()) ordered.push_back(w);
        return ordered;
    }

    QPointer<QWidget> remembered;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (counts(w)) add(w);
        }
        return false;
    }

private:
    using QObject::QObject;
    static bool counts(const QWidget* w) {
        if (!w->isWindow()) return false;
        const Qt::WindowType type = w->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
    }
    std::vector<QPointer<QWidget>> windows_;
};

std::optional<QRect> mainShowWindow(const QWidget* except) {
    WindowRegistry& registry = WindowRegistry::instance();
    std::vector<placement::WindowFacts> facts;
    for (QWidget* w : registry.windows())
        if (w != except)
            facts.push_back({w->frameGeometry(), w->windowTitle(), w->isVisible(), isSheet(w), w == registry.remembered});
    if (const auto found = placement::showWindow(facts)) return facts[*found].frame;
    return std::nullopt;
}

bool centreOffScreen(const QWidget* window) {
    return !placement::centreOnScreens(window->frameGeometry(), AppWindowPlacement::screenAreas());
}

} // namespace

std::vector<QScreen*> AppWindowPlacement::orderedScreens() {
    std::vector<QScreen*> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) screens.push_back(s);
    return screens;
}

void AppWindowPlacement::moveToScreen(QWidget* window, int index) {
    const auto screens = orderedScreens();
    if (index >= 0 && index < int(screens.size())) window->setScreen(screens[std::size_t(index)]);
}

std::vector<QRect> AppWindowPlacement::screenAreas() {
    std::vector<QRect> areas;
    for (QScreen* s : orderedScreens())
        areas.push_back(s->availableGeometry());
    return areas;
}

void AppWindowPlacement::rememberShowWindow(QWidget* window) {
    if (!window || isSheet(window) || placement::isAuxiliaryTitle(window->windowTitle())) return;
    WindowRegistry& registry = WindowRegistry::instance();
    registry.add(window);
    registry.remembered = window;
}

std::vector<QWidget*> AppWindowPlacement::registeredWindows() { return WindowRegistry::instance().windows(); }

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
    WindowRegistry::instance().add(window);
    if (pinToShow || centreOffScreen(window)) centerOnMainApp(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating, !key);
    window->show();
    window->raise();
    if (key) window->activateWindow();
    const QPointer<QWidget> placed(window);
    QTimer::singleShot(0, window, [placed, pinToShow] {
        if (!placed || !(pinToShow || centreOffScreen(placed))) return;
        centerOnMainApp(placed);
        QTimer::singleShot(0, placed, [placed] {
            if (placed && centreOffScreen(placed)) centerOnMainApp(placed);
        });
    });
    QTimer::singleShot(200, window, [placed] {
        if (placed && centreOffScreen(placed)) centerOnMainApp(placed);
    });
}

} // namespace qv
