/*
 * Shows the game clock large in a window of its own, with an optional shot clock and controls to
 * start, reset and nudge. Clicks, the Space key and the context menu all call Clocks directly; the
 * view changes no text itself, but waits for the clocks' or the document's signal and then reads
 * everything again in refresh(). Layout follows the window size: applyScale() scales the
 * surrounding rows from the design's measures, and fitGameReadout() then gives the figures the
 * room that remains. installGameClockPopoutView() hands the pop-out a factory for this view.
 */
#include "stage/gameclock/GameClockPopoutView.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

#include "shell/ShowKeymap.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/theme/ShellStyle.h"
#include "shell/top/GameClockPopOut.h"
#include "stage/scoreboard/ScoreboardLook.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

using themed::qs;
// Seconds, in the order of the buttons from left to right. Keep them whole minutes, because
// nudgeLabel() cuts off the rest.
constexpr double kNudges[] = {-300, -60, 60, 300};
// The design's sizes (points) and gaps.
constexpr double kReadoutPoints = 96, kShotPoints = 36, kTitlePoints = 13, kStatePoints = 12, kButtonPoints = 13;
// Sizes at scale 1; applyScale() multiplies them. The constructor writes several of them as plain
// numbers, so a changed design size belongs in both places.
constexpr double kEdge = 28, kLineGap = 16, kButtonGap = 10, kDividerHeight = 18;
constexpr QMargins kButtonPadding{10, 5, 10, 5};

// Never less than one pixel, so a gap or the divider cannot vanish in a small window: 28 at scale
// 0.5 is 14, and 18 at scale 0.02 rounds to 0 and becomes 1.
int scaledPixels(double design, double scale) { return std::max(1, int(std::lround(design * scale))); }

/// A clock time that starts and pauses its clock when clicked: text only, no frame.
QVButton* readout(const QFont& font, const QColor& color, const QString& tip, QWidget* parent) {
    auto* b = new QVButton(parent);
    b->setLabelFont(font);
    b->setPadding({0, 0, 0, 0});
    // A click on a time leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tip);
    QVButton::Look look;
    look.foreground = color;
    b->setLook(look);
    return b;
}

QVButton* controlButton(const QString& text, QWidget* parent) {
    auto* b = new QVButton(text, parent);
    b->setLabelFont(QVFonts::system(13, QFont::DemiBold));
    b->setPadding({10, 5, 10, 5});
    b->setPressScale(0.96);
    QVButton::Look look;
    look.foreground = QVChrome::text;
    look.background = QVChrome::elevated;
    look.border = QVChrome::border;
    b->setLook(look);
    return b;
}

// refresh() runs on each tick, so a button whose text is the same is left alone.
void showButtonText(QVButton* b, const QString& text) {
    if (b->text() != text) b->setText(text);
}

/// "−5m", "+1m": the minus is the minus sign.
QString nudgeLabel(double seconds, const char* unit) {
    // The amount is taken without its sign, which is added separately: −300 gives 5 and then
    // "−5m". A remainder is dropped, so 90 would read "+1m".
    const int amount = int(std::abs(seconds) / 60);
    return (seconds < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + QString::number(amount) +
           QLatin1String(unit);
}

} // namespace

// Holds the clocks and the document by reference, so both must outlive the view. The close
// callback may be empty; the menu checks it before calling.
GameClockPopoutView::GameClockPopoutView(Clocks& clocks, const ShowDocument& document,
                                         std::function<void()> closeWindow, QWidget* parent)
    : QWidget(parent), clocks_(clocks), document_(document), closeWindow_(std::move(closeWindow)) {
    setMinimumSize(360, 200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addStretch(1);

    auto* header = new QHBoxLayout;
    header_ = header;
    title_ = ShellStyle::label("GAME CLOCK", QVFonts::tracked(QVFonts::mono(kTitlePoints, QFont::Bold), 2),
                               scoreboard::grey(), this);
    header->addWidget(title_);
    header->addStretch(1);
    state_ = ShellStyle::label("HOLD", QVFonts::mono(12, QFont::Bold), scoreboard::grey(), this);
    header->addWidget(state_);
    column->addLayout(header);

    game_ = readout(QVFonts::mono(kReadoutPoints, QFont::Bold), scoreboard::teal(), "Click to start / pause", this);
    // With the width ignored, the long text in a large font does not set a minimum width.
    // Otherwise the window could not be made narrower, and fitGameReadout() would never get the
    // chance to shrink the font.
    game_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(game_, &QVButton::clicked, &clocks_, &Clocks::toggleGameClock);
    column->addWidget(game_);
    shot_ = readout(QVFonts::mono(36, QFont::DemiBold), scoreboard::amber(), "Shot clock — click start / pause", this);
    connect(shot_, &QVButton::clicked, this, [this] {
        // The running state is read at the click, so the choice is right even if the clock was
        // started or stopped elsewhere.
        clocks_.shotClock().running() ? clocks_.pauseShotClock() : clocks_.startShotClock();
    });
    column->addWidget(shot_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    // Kept for its height in fitGameReadout(). applyScale() casts it to QBoxLayout, so it must
    // remain a box layout.
    buttons_ = buttons;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    startPause_ = controlButton("Start", this);
    connect(startPause_, &QVButton::clicked, &clocks_, &Clocks::toggleGameClock);
    buttons->addWidget(startPause_, 0, Qt::AlignVCenter);
    reset_ = controlButton("Reset", this);
    connect(reset_, &QVButton::clicked, &clocks_, &Clocks::resetGameClock);
    buttons->addWidget(reset_, 0, Qt::AlignVCenter);
    auto* divider = new QWidget(this);
    divider_ = divider;
    divider->setFixedSize(1, int(kDividerHeight));
    // A plain QWidget does not paint its palette's Window colour by itself; without this the
    // divider would be invisible.
    divider->setAutoFillBackground(true);
    QPalette dividerColour = divider->palette();
    dividerColour.setColor(QPalette::Window, QVChrome::border);
    divider->setPalette(dividerColour);
    buttons->addWidget(divider, 0, Qt::AlignVCenter);
    for (std::size_t i = 0; i < nudges_.size(); ++i) {
        nudges_[i] = controlButton(nudgeLabel(kNudges[i], "m"), this);
        // The index is captured by value, because the loop variable is gone by the time the button
        // is clicked.
        connect(nudges_[i], &QVButton::clicked, this, [this, i] { clocks_.nudgeGameClock(kNudges[i]); });
        buttons->addWidget(nudges_[i], 0, Qt::AlignVCenter);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    // Space runs and holds the clock while this window is active; the show keyboard leaves it alone then.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WindowShortcut);
    connect(space, &QShortcut::activated, &clocks_, &Clocks::toggleGameClock);

    // Every clock operation and tick asks for the redraw; the options bring the shot clock in and out.
    connect(&clocks_, &Clocks::surfacesRefreshRequested, this, &GameClockPopoutView::refresh);
    connect(&clocks_, &Clocks::clockZeroFlashChanged, this, &GameClockPopoutView::refresh);
    connect(&document_, &ShowDocument::showOptionsChanged, this, &GameClockPopoutView::refresh);
    // Puts in the current times and the shot clock's visibility, so the view is right before the
    // first signal arrives.
    refresh();
}

// Builds a new menu on each call, with "Pause" or "Start" as the clock stands at that moment; an
// open menu does not follow later changes. The caller decides when it is deleted.
QMenu* GameClockPopoutView::contextMenu(QWidget* parent) {
    auto* m = new QMenu(parent);
    const auto add = [this, m](const QString& title, std::function<void()> run) {
        connect(addMenuItem(m, title), &QAction::triggered, this, std::move(run));
    };
    // The lambdas copy this pointer; they run after this function has returned, when a reference
    // to a local would be dead.
    Clocks* c = &clocks_;
    add(clocks_.gameClock().running() ? "Pause" : "Start", [c] { c->toggleGameClock(); });
    add("Reset", [c] { c->resetGameClock(); });
    m->addSeparator();
    // The small steps come first here, unlike the buttons, which run from the largest step back to
    // the largest step forward.
    for (double seconds : {60.0, -60.0, 300.0, -300.0})
        add(nudgeLabel(seconds, " min"), [c, seconds] { c->nudgeGameClock(seconds); });
    m->addSeparator();
    add("Close Window", [this] {
        if (closeWindow_) closeWindow_();
    });
    return m;
}

void GameClockPopoutView::refresh() {
    const bool running = clocks_.gameClock().running();
    const QString word = running ? "RUN" : "HOLD";
    // The word also stands for the colour, so both change together. The constructor starts with a
    // grey "HOLD", which is why a stopped clock can skip this the first time.
    if (state_->text() != word) {
        state_->setText(word);
        state_->setStyleSheet(
            QStringLiteral("color: %1;").arg((running ? scoreboard::runGreen() : scoreboard::grey()).name()));
    }
    const QString time = qs(clocks_.gameClockDisplay());
    // The font is fitted again only with a new text, as when 9:59 becomes 10:00 and needs more
    // width.
    if (game_->text() != time) {
        game_->setText(time);
        fitGameReadout();
    }
    // Set outside the text check, because the flash can switch on and off while the time stays the
    // same.
    game_->setForeground(clocks_.clockZeroFlash() ? scoreboard::flashRed() : scoreboard::teal());
    const bool shotShown = document_.showOptions().shotClockEnabled;
    // isVisible() would be false until the window is on screen; isVisibleTo() tells whether the
    // row itself is hidden. Showing or hiding it changes the height left for the game clock, hence
    // the new fit.
    if (shot_->isVisibleTo(this) != shotShown) {
        shot_->setVisible(shotShown);
        fitGameReadout();
    }
    // Updated even while hidden, so the right time is there when the shot clock is switched on.
    showButtonText(shot_, qs(clocks_.shotClock().formatTenths()));
    showButtonText(startPause_, running ? "Pause" : "Start");
}

void GameClockPopoutView::applyScale(double scale) {
    // Fits also run when the digits change at an unchanged window size; stopping here spares
    // setting the fonts and margins again.
    if (std::abs(scale - scale_) < 1e-3) return;
    scale_ = scale;
    // Relies on the constructor having installed a QVBoxLayout; another kind of layout would make
    // this cast invalid.
    auto* column = static_cast<QBoxLayout*>(layout());
    const int inset = scaledPixels(kEdge, scale);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(scaledPixels(kLineGap, scale));
    title_->setFont(QVFonts::tracked(QVFonts::mono(kTitlePoints * scale, QFont::Bold), 2 * scale));
    state_->setFont(QVFonts::mono(kStatePoints * scale, QFont::Bold));
    shot_->setLabelFont(QVFonts::mono(kShotPoints * scale, QFont::DemiBold));
    static_cast<QBoxLayout*>(buttons_)->setSpacing(scaledPixels(kButtonGap, scale));
    // The divider scales in height but stays one pixel wide.
    divider_->setFixedSize(1, scaledPixels(kDividerHeight, scale));
    const QMargins padding(scaledPixels(kButtonPadding.left(), scale), scaledPixels(kButtonPadding.top(), scale),
                           scaledPixels(kButtonPadding.right(), scale), scaledPixels(kButtonPadding.bottom(), scale));
    for (QVButton* b : {startPause_, reset_, nudges_[0], nudges_[1], nudges_[2], nudges_[3]}) {
        b->setLabelFont(QVFonts::system(kButtonPoints * scale, QFont::DemiBold));
        b->setPadding(padding);
    }
}

// The scale is the smaller of the width and height ratios, so a window twice as wide as the design
// but just as high keeps scale 1. The order matters: applyScale() changes the rows' fonts and
// gaps, and the room is measured from those rows afterwards.
void GameClockPopoutView::fitGameReadout() {
    // Everything at the window's scale of the design; the figures then fill what the other rows leave,
    // to the width and to the height.
    applyScale(std::min(double(width()) / kDesignSize.width(), double(height()) / kDesignSize.height()));
    // Carries out the pending layout now, so that the measurements below belong to the new fonts
    // and margins.
    layout()->activate();
    const double insets = 2.0 * scaledPixels(kEdge, scale_), gap = scaledPixels(kLineGap, scale_);
    const double across = std::max(1.0, width() - insets);
    // Leaves out both insets, the header, the buttons and the two gaps around the figures. At
    // scale 1 in a height of 400, insets and gaps take 56 + 32, leaving 312 less the two rows; a
    // visible shot clock takes its height and 16 more.
    double room = height() - insets - header_->sizeHint().height() - buttons_->sizeHint().height() - 2 * gap;
    if (shot_->isVisibleTo(this)) room -= shot_->sizeHint().height() + gap;
    QFont f = QVFonts::fitted(QVFonts::mono(kReadoutPoints * scale_, QFont::Bold), game_->text(), across, 0.25);
    const double tall = QFontMetricsF(f).height();
    // Width was fitted first, and height can only shrink it further: figures 120 high in a room of
    // 90 are set at 0.75 of the size. The floor of 0.25 keeps the point size above zero when the
    // room is tiny or negative.
    if (tall > room) f.setPointSizeF(f.pointSizeF() * std::max(0.25, room / tall));
    game_->setLabelFont(f);
}

void GameClockPopoutView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    scoreboard::paintBackdrop(p, rect());
}

void GameClockPopoutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set when shown and not in the constructor, where the view may not yet be in its window and
    // window() would return the view itself.
    window()->setProperty(ShowKeymap::kTakesSpaceProperty, true);
}

void GameClockPopoutView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitGameReadout();
}

void GameClockPopoutView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* m = contextMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each
    // right-click would leave one more child on the view.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(event->globalPos());
}

void installGameClockPopoutView() {
    // Nothing is built until the pop-out calls this. The view is made without a parent, so whoever
    // receives it must take it over.
    GameClockPopOut::setContent([](Clocks& clocks, const ShowDocument& document, std::function<void()> close) {
        return static_cast<QWidget*>(new GameClockPopoutView(clocks, document, std::move(close)));
    });
}

} // namespace qv
