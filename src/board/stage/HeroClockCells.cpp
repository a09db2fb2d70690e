#include "board/stage/HeroClockCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "board/BoardOps.h"
#include "board/BoardWidgets.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/AppStore.h"

namespace qv {

using board::qs;

QColor gameClockColor() { return QColor(78, 201, 176); }

namespace {

QVButton* timeButton(QWidget* parent) {
    auto* b = new QVButton(parent);
    b->setLabelFont(QVFonts::mono(16, QFont::Bold));
    b->setPadding({0, 0, 0, 0});
    return b;
}

void setForeground(QVButton* b, const QColor& c) {
    if (b->look().foreground == c) return;
    QVButton::Look look = b->look();
    look.foreground = c;
    b->setLook(look);
}

} // namespace

GameClockCell::GameClockCell(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setMinimumWidth(56);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto* head = new QHBoxLayout;
    head->setSpacing(3);
    head->addStretch(1);
    head->addWidget(board::makeLabel("GAME", QVFonts::system(8, QFont::Bold), QVChrome::muted, this));
    state_ = board::makeLabel("HOLD", QVFonts::mono(8, QFont::Bold), QVChrome::muted, this);
    head->addWidget(state_);
    head->addStretch(1);
    col->addLayout(head);
    time_ = timeButton(this);
    time_->setToolTip("Game clock — click start/pause · right-click for nudge / pop out");
    time_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(time_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* m = gameClockContextMenu(store_, this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(time_->mapToGlobal(at));
    });
    col->addWidget(time_, 0, Qt::AlignHCenter);
    refresh();
}

void GameClockCell::refresh() {
    const bool running = store_.gameClock().running();
    state_->setText(running ? "RUN" : "HOLD");
    board::setLabelColor(state_, running ? QVChrome::play : QVChrome::muted);
    const QString t = qs(board::gameClockDisplay(store_));
    if (time_->text() != t) time_->setText(t);
    setForeground(time_, gameClockColor());
}

ShotClockCell::ShotClockCell(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setMinimumWidth(44);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto* label = board::makeLabel("SHOT", QVFonts::system(8, QFont::Bold), QVChrome::muted, this);
    col->addWidget(label, 0, Qt::AlignHCenter);
    time_ = timeButton(this);
    time_->setToolTip("Shot clock — click start/pause · Settings → Clocks");
    col->addWidget(time_, 0, Qt::AlignHCenter);
    refresh();
}

void ShotClockCell::refresh() {
    const auto& shot = store_.shotClock();
    const QString t = qs(shot.formatTenths());
    if (time_->text() != t) time_->setText(t);
    setForeground(time_, shot.displaySeconds() <= 5 ? QVChrome::danger : QVChrome::warn);
}

QMenu* gameClockContextMenu(AppStore& store, QWidget* parent) {
    auto* m = new QMenu(parent);
    // Start, pause, reset, nudges and the pop-out belong to the clock service; listed, not yet live.
    m->addAction(store.gameClock().running() ? "Pause" : "Start")->setEnabled(false);
    m->addAction("Reset")->setEnabled(false);
    m->addSeparator();
    for (const char* nudge : {"+1 min", "−1 min", "+5 min", "−5 min", "+10 s", "−10 s"})
        m->addAction(nudge)->setEnabled(false);
    m->addSeparator();
    m->addAction("Pop Out Game Clock…")->setEnabled(false);
    QObject::connect(m->addAction("Hide from Stage Hero"), &QAction::triggered, m,
                     [&store] { store.setHeroGameClockVisible(false); });
    return m;
}

} // namespace qv
