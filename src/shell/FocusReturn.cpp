#include "shell/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace qv {

namespace {

/// A window the operator can be in: not a menu, a tool tip or a window that never takes the keyboard.
bool followed(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    }
}

/// The time a window that came up as another went is given to take the keyboard by itself (its own
/// activation, or the window manager's) before the keyboard goes back.
constexpr int kComingUpMs = 150;

class Watch final : public QObject {
public:
    explicit Watch(QWidget& fallback) : QObject(qApp), fallback_(&fallback) {}
    void setFallback(QWidget& fallback) { fallback_ = &fallback; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::Hide && type != QEvent::Show) return false;
        if (!target->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(target);
        if (!followed(w)) return false;
        if (type == QEvent::WindowActivate)
            activated(w);
        else if (type == QEvent::Hide)
            hidden(w);
        else if (pending_ && w != left_ && !w->testAttribute(Qt::WA_ShowWithoutActivating))
            cameUp_ = true;
        return false;
    }

private:
    void activated(QWidget* w) {
        std::erase_if(visited_, [w](const QPointer<QWidget>& p) { return !p || p == w; });
        visited_.emplace_back(w);
        // A window took the keyboard: whoever gave it to it decided. One that went before its activation
        // came (a question answered at once) leaves it again at once.
        pending_ = false;
        if (!w->isVisible()) giveBackFrom(w);
    }

    void hidden(QWidget* w) {
        const bool hadKeyboard = QApplication::activeWindow() == w ||
                                 (w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle()) ||
                                 (!visited_.empty() && visited_.back() == w);
        if (hadKeyboard) giveBackFrom(w);
    }

    void giveBackFrom(QWidget* w) {
        if (pending_) return;
        pending_ = true;
        cameUp_ = false;
        left_ = w;
        // Once the hiding is done: a close may hide a question and its sheet in one go.
        QTimer::singleShot(0, this, [this] { check(); });
    }

    void check() {
        if (!pending_) return;
        if (cameUp_) {
            cameUp_ = false;
            QTimer::singleShot(kComingUpMs, this, [this] { check(); });
            return;
        }
        pending_ = false;
        QWidget* back = nullptr;
        for (auto it = visited_.rbegin(); it != visited_.rend() && !back; ++it)
            if (*it && (*it)->isVisible() && !(*it)->isMinimized()) back = *it;
        if (!back && fallback_ && fallback_->isVisible()) back = fallback_;
        if (back && QApplication::activeWindow() != back) back->activateWindow();
    }

    QPointer<QWidget> fallback_;
    /// The windows that had the keyboard, the latest last.
    std::vector<QPointer<QWidget>> visited_;
    /// The window that went with the keyboard, while its return is due.
    QPointer<QWidget> left_;
    bool pending_ = false;
    bool cameUp_ = false;
};

Watch* gWatch = nullptr;

} // namespace

void FocusReturn::install(QWidget& fallback) {
    if (gWatch) {
        gWatch->setFallback(fallback);
        return;
    }
    gWatch = new Watch(fallback);
    qApp->installEventFilter(gWatch);
}

bool FocusReturn::isInstalled() { return gWatch != nullptr; }

void FocusReturn::uninstallForTesting() {
    delete gWatch;
    gWatch = nullptr;
}

} // namespace qv
