/*
 * Builds the two clock cells and the game clock's context menu. Control goes one way and data
 * comes back another: a click or menu action calls Clocks, and a cell shows the result only when
 * its refresh() reads the clock again. Clocks signals trigger that refresh for state changes, and
 * StageHero::frame() calls it for cells that are showing, which is what moves the digits of a
 * running clock. The cells keep references, so the clocks, document, playback and shell state must
 * outlive them.
 */
#include "board/stage/HeroClockCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "board/BoardWidgets.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/top/GameClockPopOut.h"
#include "store/clocks/Clocks.h"
#include "store/shell/ShellState.h"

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

} // namespace

GameClockCell::GameClockCell(Clocks& clocks, const ShowDocument& document, const Playback& playback, ShellState& shell,
                             QWidget* parent)
    : QWidget(parent), clocks_(clocks), document_(document), playback_(playback), shell_(shell) {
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
        QMenu* m = gameClockContextMenu(clocks_, document_, playback_, shell_, this);
        // popup() returns at once, so the menu has to live on the heap past this handler. Deleting
        // it on close keeps repeated right-clicks from piling up child menus on the cell. A new
        // menu each time also gives titles that match the clock at that moment.
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(time_->mapToGlobal(at));
    });
    connect(time_, &QVButton::clicked, &clocks_, &Clocks::toggleGameClock);
    col->addWidget(time_, 0, Qt::AlignHCenter);
    // Start, pause and the menu's commands show at once; the running clock follows the frame timer.
    for (auto signal : {&Clocks::surfacesRefreshRequested, &Clocks::clockZeroFlashChanged})
        connect(&clocks_, signal, this, &GameClockCell::refresh);
    // The time button has no text until this first read.
    refresh();
}

// Runs on Clocks signals and on frames, so the time text is set only when the string differs. The
// colour is set on each call because the zero flash can change while the text stays the same.
void GameClockCell::refresh() {
    const bool running = clocks_.gameClock().running();
    state_->setText(running ? "RUN" : "HOLD");
    board::setLabelColor(state_, running ? QVChrome::play : QVChrome::muted);
    const QString t = qs(clocks_.gameClockDisplay());
    if (time_->text() != t) time_->setText(t);
    time_->setForeground(clocks_.clockZeroFlash() ? QVChrome::danger : gameClockColor());
}

ShotClockCell::ShotClockCell(Clocks& clocks, QWidget* parent) : QWidget(parent), clocks_(clocks) {
    setMinimumWidth(44);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    auto* label = board::makeLabel("SHOT", QVFonts::system(8, QFont::Bold), QVChrome::muted, this);
    col->addWidget(label, 0, Qt::AlignHCenter);
    time_ = timeButton(this);
    time_->setToolTip("Shot clock — click start/pause · Settings → Clocks");
    // The running state is read at the click, not kept in the cell, so a clock started or paused
    // elsewhere still toggles the right way.
    connect(time_, &QVButton::clicked, this, [this] {
        if (clocks_.shotClock().running())
            clocks_.pauseShotClock();
        else
            clocks_.startShotClock();
    });
    col->addWidget(time_, 0, Qt::AlignHCenter);
    connect(&clocks_, &Clocks::surfacesRefreshRequested, this, &ShotClockCell::refresh);
    refresh();
}

// The colour goes by displaySeconds(), not by the text: 6 gives the warn colour, 5 and below down
// to zero give danger.
void ShotClockCell::refresh() {
    const auto& shot = clocks_.shotClock();
    const QString t = qs(shot.formatTenths());
    if (time_->text() != t) time_->setText(t);
    time_->setForeground(shot.displaySeconds() <= 5 ? QVChrome::danger : QVChrome::warn);
}

// Titles are fixed when the menu is built, while the actions act on the clock as it is when
// triggered. Without a parent the caller owns the menu. The menu is the context of each
// connection, so deleting it drops the actions.
QMenu* gameClockContextMenu(Clocks& clocks, const ShowDocument& document, const Playback& playback, ShellState& shell,
                            QWidget* parent) {
    auto* m = new QMenu(parent);
    Clocks* c = &clocks;
    const auto add = [m](const QString& title, std::function<void()> run) {
        QObject::connect(addMenuItem(m, title), &QAction::triggered, m, std::move(run));
    };
    add(clocks.gameClock().running() ? "Pause" : "Start", [c] { c->toggleGameClock(); });
    add("Reset", [c] { c->resetGameClock(); });
    m->addSeparator();
    // Signed seconds: "−5 min" passes -300 to nudgeGameClock().
    const std::pair<const char*, double> nudges[] = {{"+1 min", 60},   {"−1 min", -60}, {"+5 min", 300},
                                                     {"−5 min", -300}, {"+10 s", 10},   {"−10 s", -10}};
    for (const auto& [title, seconds] : nudges)
        add(title, [c, seconds = seconds] { c->nudgeGameClock(seconds); });
    m->addSeparator();
    GameClockPopOut& popOut = GameClockPopOut::of(clocks, document, playback, shell);
    // Visibility is checked again on the trigger, since the window may have opened or closed while
    // the menu was up. The capture refers to the object that of() returned, not to the local name,
    // so it stays valid after this function returns.
    add(popOut.visible() ? "Close Pop-Out Window" : "Pop Out Game Clock…", [&popOut] {
        if (popOut.visible())
            popOut.close();
        else
            popOut.open();
    });
    add("Hide from Stage Hero", [c] { c->setHeroGameClockVisible(false); });
    return m;
}

} // namespace qv
