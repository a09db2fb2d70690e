#include "shell/frame/AppWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "shell/frame/WindowStacking.h"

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
    return {clampInto(x, size.width(), inset.x(), inset.width()),
            clampInto(y, size.height(), inset.y(), inset.height()), size.width(), size.height()};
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

QRect mainAppArea(const std::optional<QRect>& mainWindow, const std::vector<QRect>& screens) {
    if (screens.empty()) return {};
    const QPoint centre = mainWindow.value_or(screens.front()).center();
    const auto under = std::find_if(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(centre); });
    return under != screens.end() ? *under : screens.front();
}

QRect centredOnMainApp(const QRect& frame, const std::optional<QRect>& mainWindow, const std::vector<QRect>& screens,
                       const QSize& minimum) {
    if (screens.empty()) return frame;
    return centredWithin(frame, mainWindow.value_or(screens.front()), mainAppArea(mainWindow, screens), minimum);
}

QSize minimumOn(const QSize& floor, const QSize& content, const QRect& area) {
    if (area.isEmpty()) return floor;
    const QSize room = area.size() - QSize(2 * kScreenInset, 2 * kScreenInset);
    return floor.boundedTo(room.expandedTo(content));
}

QRect fittedOn(const QRect& frame, const QSize& minimum, const QRect& area) {
    if (area.isEmpty() || area.contains(frame)) return frame;
    return centredWithin(frame, frame, area, minimum);
}

} // namespace placement

namespace {

bool isSheet(const QWidget* w) { return w->windowType() == Qt::Sheet || w->windowType() == Qt::Dialog; }

// The window's decorations as the platform knows them now; nothing while they are not known. On the screen,
// the platform's own margins, which it reads again once the window manager tells of the frame: the widget's
// frame geometry keeps what it read at its last move or resize, possibly from before the window manager
// had framed the window. A side below none comes from a frame still being built.
std::optional<QMargins> decorationsOf(const QWidget* w) {
    QMargins m;
    if (const QWindow* handle = w->windowHandle(); handle && handle->isVisible()) {
        m = handle->frameMargins();
    } else {
        const QRect frame = w->frameGeometry();
        const QRect inside = w->geometry();
        m = {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
             frame.bottom() - inside.bottom()};
    }
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return std::nullopt;
    return m;
}

QSize extentOf(const QMargins& m) { return {m.left() + m.right(), m.top() + m.bottom()}; }

/// The least the window's content is laid out in (what its layout asks for).
QSize contentMinimum(const QWidget* w) { return w->layout() ? w->layout()->totalMinimumSize() : QSize(0, 0); }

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
        if (event->type() == QEvent::Expose) {
            if (auto* handle = qobject_cast<QWindow*>(watched))
                for (const Waiting& waiting : waiting_)
                    if (waiting.window && waiting.window->windowHandle() == handle) {
                        fitWaiting(waiting.window);
                        break;
                    }
            return false;
        }
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (counts(w)) {
                add(w);
                // Before the window reaches the screen, where a dialog has just been put over its parent.
                AppWindowPlacement::fitToScreen(w);
                WindowStacking::windowShowing(w);
            }
            break;
        case QEvent::Resize:
            // A window the program makes larger on the screen (its content asks for more room) stays on it
            // too. Not one the operator sizes through the window manager. One the window manager has not
            // shown yet (its frame is not known until then) is fitted once it has: on a busy machine the
            // content may grow between the show and the window manager's answer.
            if (event->spontaneous()) {
                fitWaiting(w);
            } else if (w->isVisible() && counts(w) && w->windowHandle()) {
                drop(w);
                if (w->windowHandle()->isExposed())
                    AppWindowPlacement::fitToScreen(w);
                else
                    waiting_.push_back({w, w->size()});
            }
            break;
        case QEvent::Hide:
            drop(w);
            if (counts(w)) WindowStacking::windowHidden(w);
            break;
        case QEvent::WindowActivate:
            if (counts(w)) WindowStacking::windowActivated(w);
            break;
        default: break;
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
    // A window the program resized before the window manager had shown it, and the size it asked for.
    struct Waiting {
        QPointer<QWidget> window;
        QSize size;
    };
    void drop(const QWidget* w) {
        std::erase_if(waiting_, [&](const Waiting& x) { return !x.window || x.window == w; });
    }
    // Fitted once it is on the screen at the size it asked for: the window manager's answers to its
    // earlier requests (the size it was shown at) may come in between.
    void fitWaiting(QWidget* w) {
        const auto at = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& x) { return x.window == w; });
        if (at == waiting_.end() || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed() ||
            w->size() != at->size)
            return;
        waiting_.erase(at);
        AppWindowPlacement::fitToScreen(w);
    }
    std::vector<QPointer<QWidget>> windows_;
    std::vector<Waiting> waiting_;
};

std::optional<QRect> mainShowWindow(const QWidget* except) {
    WindowRegistry& registry = WindowRegistry::instance();
    std::vector<placement::WindowFacts> facts;
    for (QWidget* w : registry.windows())
        if (w != except)
            facts.push_back(
                {w->frameGeometry(), w->windowTitle(), w->isVisible(), isSheet(w), w == registry.remembered});
    if (const auto found = placement::showWindow(facts)) return facts[*found].frame;
    return std::nullopt;
}

bool centreOffScreen(const QWidget* window) {
    return !placement::centreOnScreens(window->frameGeometry(), AppWindowPlacement::screenAreas());
}

// The window's decorations; before it first shows (or while its frame is being built) the platform may not
// know them yet, and the main show window's are the best guess.
QMargins expectedDecorations(const QWidget* window) {
    const auto own = decorationsOf(window);
    if (own && (!own->isNull() || (window->windowHandle() && window->windowHandle()->isVisible()))) return *own;
    const QWidget* shown = WindowRegistry::instance().remembered;
    const auto guess = shown && shown != window && shown->isVisible() ? decorationsOf(shown) : std::nullopt;
    return guess.value_or(own.value_or(QMargins()));
}

// Where the window's frame lies (or will, once shown) with `decorations` round its inside.
QRect expectedFrame(const QWidget* window, const QMargins& decorations) {
    return {window->geometry().topLeft() - QPoint(decorations.left(), decorations.top()),
            window->size() + extentOf(decorations)};
}

// The available area of the screen the window opens on: under its frame's centre once it has a place of
// its own, else its parent's (a dialog is centred over its parent), else its own.
QRect openingArea(const QWidget* window, const QRect& frame, bool placed) {
    const QScreen* screen = placed ? QGuiApplication::screenAt(frame.center()) : nullptr;
    if (!screen && !placed && window->parentWidget()) screen = window->parentWidget()->window()->screen();
    if (!screen) screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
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

QWidget* AppWindowPlacement::showWindow() { return WindowRegistry::instance().remembered; }

void AppWindowPlacement::centerOnMainApp(QWidget* window) {
    if (!window) return;
    // The decorations count as part of the window; the widget's own geometry is without them (and is
    // what every platform sets alike).
    const QMargins decorations = expectedDecorations(window);
    const QSize extra = extentOf(decorations);
    const QRect frame = expectedFrame(window, decorations);
    const std::optional<QRect> mainWindow = mainShowWindow(window);
    const std::vector<QRect> areas = screenAreas();
    const QSize floor = window->minimumSize() + extra;
    const QSize minimum =
        placement::minimumOn(floor, contentMinimum(window) + extra, placement::mainAppArea(mainWindow, areas));
    if (minimum != floor) window->setMinimumSize(minimum - extra);
    const QRect placed = placement::centredOnMainApp(frame, mainWindow, areas, minimum);
    if (placed == frame) return;
    window->setGeometry(placed.marginsRemoved(decorations));
}

void AppWindowPlacement::fitToScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    // The main show window keeps the whole area, by a rule of its own.
    if (window == WindowRegistry::instance().remembered) return;
    if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) return;
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    const QMargins decorations = expectedDecorations(window);
    const QSize extra = extentOf(decorations);
    // A window on the screen has the place the window manager gave it, moved by us or not.
    const bool placed =
        window->testAttribute(Qt::WA_Moved) || (window->windowHandle() && window->windowHandle()->isVisible());
    QRect frame = expectedFrame(window, decorations);
    const QRect area = openingArea(window, frame, placed);
    if (area.isEmpty()) return;
    // Not placed yet: only its size can lie outside the screen.
    if (!placed) frame.moveCenter(area.center());
    if (area.contains(frame)) return;
    const QSize floor = window->minimumSize() + extra;
    const QSize minimum = placement::minimumOn(floor, contentMinimum(window) + extra, area);
    if (minimum != floor) window->setMinimumSize(minimum - extra);
    const QRect fitted = placement::fittedOn(frame, minimum, area);
    if (placed)
        window->setGeometry(fitted.marginsRemoved(decorations));
    else if (fitted.size() != frame.size())
        window->resize(fitted.size() - extra);
}

void AppWindowPlacement::present(QWidget* window, bool key, bool pinToShow) {
    if (!window) return;
    WindowRegistry::instance().add(window);
    if (pinToShow || centreOffScreen(window)) centerOnMainApp(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating, !key);
    window->show();
    // Brought in front of the stage outputs too, where one stays on top on its screen.
    WindowStacking::keepAboveStageOutputs(window);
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
