#include "shell/widgets/WindowQuestion.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace qv::shell {

namespace {

constexpr const char* kQuestionProperty = "quorvales.question";

struct Open {
    QPointer<QDialog> dialog;
    QPointer<QWidget> owner;
};

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: return true;
    default: return false;
    }
}

/// Refuses input to the windows that open questions ask about (and the windows in front of them that
/// belong to them), but to the live controls.
class Guard final : public QObject {
public:
    std::vector<Open> open;

    QDialog* blocking(const QWidget* top) const {
        if (WindowQuestion::isQuestion(top)) return nullptr; // a question never waits on another
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if (!it->dialog || !it->owner || !it->dialog->isVisible()) continue;
            for (const QWidget* w = top; w; w = w->parentWidget())
                if (w == it->owner) return it->dialog;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!target->isWidgetType() || !isInput(event->type())) return false;
        auto* widget = static_cast<QWidget*>(target);
        QWidget* top = widget->window();
        // A key typed into a question that is not (yet) the active window is the question's, never a
        // shortcut of the window that is.
        if (event->type() == QEvent::ShortcutOverride && WindowQuestion::isQuestion(top) &&
            QApplication::activeWindow() != top) {
            event->accept();
            return false;
        }
        QDialog* question = blocking(top);
        if (!question) return false;
        for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->property(WindowQuestion::kLiveProperty).toBool()) return false;
        if (event->type() == QEvent::MouseButtonPress) {
            // As a modal dialog does: a click on the window behind brings the question back in front.
            question->raise();
            question->activateWindow();
        }
        // An accepted override keeps a menu shortcut of the window from running.
        if (event->type() == QEvent::ShortcutOverride) event->accept();
        return true;
    }
};

Guard* gGuard = nullptr;

Guard& guard() {
    if (!gGuard) {
        gGuard = new Guard;
        qApp->installEventFilter(gGuard);
    }
    return *gGuard;
}

/// Ends the wait when the dialog goes out of sight without an answer (hidden by someone else).
class HideWatch final : public QObject {
public:
    explicit HideWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

void WindowQuestion::open(QDialog& dialog, QWidget* owner) {
    dialog.setWindowModality(Qt::NonModal);
    dialog.setProperty(kQuestionProperty, true);
    Guard& g = guard();
    std::erase_if(g.open, [](const Open& o) { return !o.dialog || !o.dialog->isVisible(); });
    g.open.push_back({&dialog, owner ? owner->window() : nullptr});
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

int WindowQuestion::ask(QDialog& dialog, QWidget* owner) {
    QEventLoop loop;
    HideWatch watch(loop);
    dialog.installEventFilter(&watch);
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    open(dialog, owner);
    if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
    dialog.removeEventFilter(&watch);
    std::erase_if(gGuard->open, [&](const Open& o) { return !o.dialog || o.dialog == &dialog; });
    return dialog.result();
}

QDialog* WindowQuestion::current() {
    if (!gGuard) return nullptr;
    for (auto it = gGuard->open.rbegin(); it != gGuard->open.rend(); ++it)
        if (it->dialog && it->dialog->isVisible()) return it->dialog;
    return nullptr;
}

bool WindowQuestion::isQuestion(const QWidget* window) {
    return window && window->property(kQuestionProperty).toBool();
}

void WindowQuestion::withdrawAll() {
    if (!gGuard) return;
    std::vector<QPointer<QDialog>> dialogs;
    for (const Open& o : gGuard->open)
        dialogs.push_back(o.dialog);
    for (const auto& d : dialogs)
        if (d && d->isVisible()) d->reject();
}

} // namespace qv::shell
