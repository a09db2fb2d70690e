#include "shell/top/GameClockPopOut.h"

#include <QCloseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

/// The window's face: the game clock's time centred, in the game clock's colours.
class ClockFace final : public QWidget {
public:
    ClockFace(const Clocks& clocks, const ShowDocument& document, const Playback& playback,
              std::function<void()> onClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), clocks_(clocks), onClose_(std::move(onClose)) {
        setWindowTitle("Game Clock");
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false); // closing the main window still ends the program
        resize(360, 160);
        setMinimumSize(160, 80);
        for (auto signal : {&Clocks::surfacesRefreshRequested, &Clocks::clockZeroFlashChanged})
            connect(&clocks_, signal, this, qOverload<>(&QWidget::update));
        connect(&document, &ShowDocument::showOptionsChanged, this, qOverload<>(&QWidget::update));
        connect(&playback, &Playback::tickChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QVChrome::bg);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QString text = QString::fromStdString(clocks_.gameClockDisplay());
        // The figures fill the window's width (or its height), whatever its size.
        const QFont base = QVFonts::mono(72, QFont::Bold);
        const double advance = std::max(1.0, QFontMetricsF(base).horizontalAdvance(text));
        const double size = 72 * std::min(0.86 * width() / advance, 0.6 * height() / 72.0);
        const QFont font = QVFonts::mono(std::clamp(size, 8.0, 400.0), QFont::Bold);
        p.setFont(font);
        p.setPen(clocks_.clockZeroFlash() ? QVChrome::danger : QColor(78, 201, 176));
        p.drawText(rect(), Qt::AlignCenter, text);
    }
    void closeEvent(QCloseEvent* e) override {
        QWidget::closeEvent(e);
        if (onClose_) onClose_();
    }

private:
    const Clocks& clocks_;
    std::function<void()> onClose_;
};

} // namespace

GameClockPopOut& GameClockPopOut::of(Clocks& clocks, const ShowDocument& document, const Playback& playback,
                                     ShellState& shell) {
    if (auto* existing = clocks.findChild<GameClockPopOut*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new GameClockPopOut(clocks, document, playback, shell);
}

GameClockPopOut::GameClockPopOut(Clocks& clocks, const ShowDocument& document, const Playback& playback,
                                 ShellState& shell)
    : QObject(&clocks), clocks_(clocks), document_(document), playback_(playback), shell_(shell) {}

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
        // Closing by the window's own button counts as closing here.
        window_ = new ClockFace(clocks_, document_, playback_, [this] {
            window_ = nullptr;
            shell_.setStatusMessage("Game clock pop-out closed");
            emit visibleChanged();
        });
        window_->show();
        shell_.setStatusMessage("Game clock pop-out open");
    }
    emit visibleChanged();
}

void GameClockPopOut::close() {
    if (!window_) return;
    window_->close(); // its close handler reports it
}

} // namespace qv
