#include "shell/top/GameClockPopOut.h"

#include <QHideEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "shell/frame/AppWindowPlacement.h"
#include "shell/frame/WindowStacking.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

GameClockPopOut::Content& content() {
    static GameClockPopOut::Content c;
    return c;
}

/// The floating window around the content; closing it by its own button counts as closing the pop-out.
class PopOutWindow final : public QWidget {
public:
    explicit PopOutWindow(std::function<void()> onHidden)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), onHidden_(std::move(onHidden)) {
        setWindowTitle(QStringLiteral("Quorvales · Game Clock"));
        setAttribute(Qt::WA_QuitOnClose, false); // closing the main window still ends the program
        WindowStacking::markStageOutput(this);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor::fromRgbF(0.06f, 0.08f, 0.11f));
        setPalette(p);
        setAutoFillBackground(true);
        resize(520, 280);
        setMinimumSize(360, 200);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }

protected:
    // The window's own close button only hides it; the next open brings back the same window.
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        if (onHidden_) onHidden_();
    }

private:
    std::function<void()> onHidden_;
};

} // namespace

void GameClockPopOut::setContent(Content c) { content() = std::move(c); }

GameClockPopOut& GameClockPopOut::of(Clocks& clocks, const ShowDocument& document, const Playback& playback,
                                     ShellState& shell) {
    if (auto* existing = clocks.findChild<GameClockPopOut*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new GameClockPopOut(clocks, document, playback, shell);
}

GameClockPopOut::GameClockPopOut(Clocks& clocks, const ShowDocument& document, const Playback&, ShellState& shell)
    : QObject(&clocks), clocks_(clocks), document_(document), shell_(shell) {}

GameClockPopOut::~GameClockPopOut() { delete window_.data(); }

bool GameClockPopOut::visible() const { return window_ && window_->isVisible(); }

void GameClockPopOut::open() {
    if (!document_.showOptions().gameClockEnabled) {
        shell_.setStatusMessage("Enable game clock in Settings → Clocks first");
        return;
    }
    if (window_) {
        // Brought forward where the operator left it; the status stays.
        AppWindowPlacement::present(window_, true, false);
    } else {
        window_ = new PopOutWindow([this] { emit visibleChanged(); });
        if (content()) window_->layout()->addWidget(content()(clocks_, document_, [this] { close(); }));
        // Centred over the main show window, like the other stage windows.
        AppWindowPlacement::present(window_, true, true);
        // Said while it is open; a close by the window's own button ends it too.
        shell_.setStatusMessage("Game clock pop-out open",
                                [self = QPointer<GameClockPopOut>(this)] { return self && self->visible(); });
    }
    emit visibleChanged();
}

void GameClockPopOut::close() {
    if (!window_) return;
    QWidget* window = window_;
    window_ = nullptr;
    window->hide();
    // Later: the close may come from the window's own menu, still running.
    window->deleteLater();
    shell_.setStatusMessage("Game clock pop-out closed");
    emit visibleChanged();
}

} // namespace qv
