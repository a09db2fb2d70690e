#include "shell/top/GameClockPopOut.h"

#include <QCloseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/AppStore.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

/// The window's face: the game clock's time centred, in the game clock's colours.
class ClockFace final : public QWidget {
public:
    ClockFace(AppStore& store, std::function<void()> onClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), store_(store), onClose_(std::move(onClose)) {
        setWindowTitle("Game Clock");
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false); // closing the main window still ends the program
        resize(360, 160);
        setMinimumSize(160, 80);
        for (auto signal : {&Clocks::surfacesRefreshRequested, &Clocks::clockZeroFlashChanged})
            connect(&store_.clocks(), signal, this, qOverload<>(&QWidget::update));
        connect(&store_.document(), &ShowDocument::showOptionsChanged, this, qOverload<>(&QWidget::update));
        connect(&store_.playback(), &Playback::tickChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QVChrome::bg);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QString text = QString::fromStdString(store_.clocks().gameClockDisplay());
        // The figures fill the window's width (or its height), whatever its size.
        const QFont base = QVFonts::mono(72, QFont::Bold);
        const double advance = std::max(1.0, QFontMetricsF(base).horizontalAdvance(text));
        const double size = 72 * std::min(0.86 * width() / advance, 0.6 * height() / 72.0);
        const QFont font = QVFonts::mono(std::clamp(size, 8.0, 400.0), QFont::Bold);
        p.setFont(font);
        p.setPen(store_.clocks().clockZeroFlash() ? QVChrome::danger : QColor(78, 201, 176));
        p.drawText(rect(), Qt::AlignCenter, text);
    }
    void closeEvent(QCloseEvent* e) override {
        QWidget::closeEvent(e);
        if (onClose_) onClose_();
    }

private:
    AppStore& store_;
    std::function<void()> onClose_;
};

} // namespace

GameClockPopOut& GameClockPopOut::of(AppStore& store) {
    if (auto* existing = store.findChild<GameClockPopOut*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new GameClockPopOut(store);
}

GameClockPopOut::GameClockPopOut(AppStore& store) : QObject(&store), store_(store) {}

GameClockPopOut::~GameClockPopOut() { delete window_.data(); }

bool GameClockPopOut::visible() const { return window_ && window_->isVisible(); }

void GameClockPopOut::open() {
    if (!store_.document().showOptions().gameClockEnabled) {
        store_.shell().setStatusMessage("Enable game clock in Settings → Clocks first");
        return;
    }
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
    } else {
        // Closing by the window's own button counts as closing here.
        window_ = new ClockFace(store_, [this] {
            window_ = nullptr;
            store_.shell().setStatusMessage("Game clock pop-out closed");
            emit visibleChanged();
        });
        window_->show();
        store_.shell().setStatusMessage("Game clock pop-out open");
    }
    emit visibleChanged();
}

void GameClockPopOut::close() {
    if (!window_) return;
    window_->close(); // its close handler reports it
}

} // namespace qv
