#include "shell/top/GameClockPopOut.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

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
    explicit PopOutWindow(std::function<void()> onClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), onClose_(std::move(onClose)) {
        setWindowTitle(QStringLiteral("Quorvales · Game Clock"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false); // closing the main window still ends the program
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
    void closeEvent(QCloseEvent* e) override {
        QWidget::closeEvent(e);
        if (onClose_) onClose_();
    }

private:
    std::function<void()> onClose_;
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
        window_->show();
        window_->raise();
        window_->activateWindow();
    } else {
        window_ = new PopOutWindow([this] {
            window_ = nullptr;
            shell_.setStatusMessage("Game clock pop-out closed");
            emit visibleChanged();
        });
        if (content()) window_->layout()->addWidget(content()(clocks_, document_, [this] { close(); }));
        window_->show();
        window_->activateWindow();
        shell_.setStatusMessage("Game clock pop-out open");
    }
    emit visibleChanged();
}

void GameClockPopOut::close() {
    if (!window_) return;
    window_->close(); // its close handler reports it
}

} // namespace qv
