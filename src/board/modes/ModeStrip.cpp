/*
 * Shows the mode pills in a sideways-scrolling row and turns clicks, long presses and menu choices
 * into calls on the store. The strip does not change its own pills on such input: it writes to
 * ViewPrefs, TransportModes or ViewServices, and their signals lead back here. Signals about which
 * pills exist, or about customising, reach rebuild(), which replaces the cells. Signals about mode
 * state reach refreshLit(), which only relights the cells and renews their tooltips. Cells are
 * created by makeCell() and kept by pill id in cells_ until the next real rebuild.
 */
#include "board/modes/ModeStrip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/BoardWidgets.h"
#include "board/LongPress.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ReflowVeil.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/rules/ViewLayoutRules.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

using board::qs;

namespace {

// Seconds offered in the fade menus. Each value is exact in binary, so the menu can compare it
// with the current default using ==.
constexpr double kFadeChoices[] = {0.5, 1.0, 1.5, 2.0, 3.0};
constexpr int kPillHoldMs = 550;
constexpr int kEmptyHoldMs = 450;
/// Room around a pill while customising: the badge sticks out 4 up and right, the arrows lie below.
constexpr int kBadgeOut = 4;
constexpr int kArrowRoom = 12;

/// Width of the fade that marks pills cut off at an edge of the scroll view.
constexpr int kEdgeFade = 24;
/// Pixels the strip moves per wheel notch.
constexpr int kWheelStep = 60;

/// Fades the strip's ends into the background where pills lie beyond them; takes no mouse events.
class EdgeFades final : public QWidget {
public:
    // The parent is the scroll area and not the row, so the fades stay at the edges while the
    // pills move beneath them. Both scroll bar signals are needed: scrolling changes the value,
    // while adding pills or resizing changes the range, and either can change which end is cut
    // off.
    EdgeFades(QScrollArea* scroll) : QWidget(scroll), scroll_(scroll) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        QScrollBar* bar = scroll->horizontalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QScrollBar* bar = scroll_->horizontalScrollBar();
        QPainter p(this);
        // Paints opaque background at x0, clearing towards x1. Taking the smaller x as the left
        // side lets one lambda serve both ends: at width 300 the right-hand call is fade(300,
        // 276), which fills 276 to 300 and is opaque at 300.
        const auto fade = [&](int x0, int x1) {
            QLinearGradient g(x0, 0, x1, 0);
            g.setColorAt(0, QVChrome::bg);
            g.setColorAt(1, withAlpha(QVChrome::bg, 0));
            p.fillRect(QRect(std::min(x0, x1), 0, kEdgeFade, height()), g);
        };
        // When all pills fit, minimum and maximum are equal and neither end is faded.
        if (bar->value() > bar->minimum()) fade(0, kEdgeFade);
        if (bar->value() < bar->maximum()) fade(width(), width() - kEdgeFade);
    }

private:
    QScrollArea* scroll_;
};

// The format must hold exactly one conversion, and it must take a double. Results longer than 191
// bytes are cut off, so keep longer tooltips within that or enlarge the buffer.
std::string fmt1(const char* format, double v) {
    char buf[192];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

// Creates the lasting parts once, then lets rebuild() fill the row. That call must stay last,
// since it uses rowLayout_ and done_.
ModeStrip::ModeStrip(Playback& playback, ViewPrefs& view, ShellState& shell, ViewServices& services, QWidget* parent)
    : QWidget(parent), playback_(playback), view_(view), shell_(shell), services_(services) {
    setObjectName("ModeStrip");
    // It sits on the centre stage's background; painting it here keeps the strip opaque on its own.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QVChrome::bg);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is at least as wide as the viewport, so its trailing stretch can keep the pills to
    // the left. Once the fixed-size cells need more room the row grows past the viewport and the
    // scroll range opens.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    row_ = new QWidget;
    row_->setAttribute(Qt::WA_TranslucentBackground);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 2, 4, 2);
    rowLayout_->setSpacing(6);
    scroll_->setWidget(row_);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->installEventFilter(this);
    outer->addWidget(scroll_, 1);
    // Made after the viewport, so it is stacked above it. It gets its geometry from eventFilter()
    // when the viewport is resized.
    edges_ = new EdgeFades(scroll_);
    // A pill that takes the keyboard focus is scrolled into view, wherever the focus came from.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && row_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now, kEdgeFade, 0);
    });

    done_ = new QVButton("Done", this);
    done_->setLabelFont(QVFonts::system(10, QFont::Bold));
    done_->setLook({Qt::black, QVChrome::accent, Qt::transparent, -1});
    done_->setPadding({10, 6, 10, 6});
    done_->setToolTip("Finish customizing the mode strip");
    // Only the flag is written here; the change signal runs rebuild(), which hides this button and
    // drops the badges and arrows.
    connect(done_, &QVButton::clicked, this, [this] { view_.setModeStripCustomizing(false); });
    outer->addWidget(done_);

    connect(&view_, &ViewPrefs::viewChromeChanged, this, &ModeStrip::rebuild);
    connect(&view_, &ViewPrefs::modeStripCustomizingChanged, this, &ModeStrip::rebuild);
    // From here on the signals alter how pills look or what their tooltips say, not which pills
    // exist, so the widgets are kept. The fade defaults and the pad key switch matter because
    // modeHelp() puts them in its text.
    for (auto signal : {&TransportModes::flagsChanged, &TransportModes::multiPlayChanged})
        connect(&playback_.modes(), signal, this, &ModeStrip::refreshLit);
    connect(&view_, &ViewPrefs::padKeyCommandsEnabledChanged, this, &ModeStrip::refreshLit);
    connect(&shell_, &ShellState::statusMessageChanged, this, &ModeStrip::refreshLit);
    connect(&services_.live(), &LiveSound::duckingChanged, this, &ModeStrip::refreshLit);
    connect(&playback_.modes(), &TransportModes::fadeDefaultsChanged, this, &ModeStrip::refreshLit);
    rebuild();
}

// The height comes from the row, as the scroll area's own hint is not a measure of the pills. It
// grows while customising, when the cells also hold badges and arrows.
QSize ModeStrip::sizeHint() const { return {QWidget::sizeHint().width(), row_->sizeHint().height()}; }

bool ModeStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport()) {
        // The viewport's geometry is relative to the scroll area, which is also the parent of the
        // fades, so it can be used unchanged.
        if (event->type() == QEvent::Resize) edges_->setGeometry(scroll_->viewport()->geometry());
        if (event->type() == QEvent::Wheel) {
            // Either wheel direction moves the row sideways: a plain mouse wheel only turns vertically.
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint px = wheel->pixelDelta();
            const QPoint deg = wheel->angleDelta();
            // Pixel deltas are used as they are when the device sends them. Otherwise 120 angle
            // units make one notch: 120 * 60 / 120 moves 60 pixels, and a quarter notch of 30
            // moves 15. The axis with the larger movement wins.
            const int delta = !px.isNull()
                                  ? (std::abs(px.x()) > std::abs(px.y()) ? px.x() : px.y())
                                  : (std::abs(deg.x()) > std::abs(deg.y()) ? deg.x() : deg.y()) * kWheelStep / 120;
            QScrollBar* bar = scroll_->horizontalScrollBar();
            // Turning the wheel down gives a negative delta, so the value rises and later pills
            // come into view. The scroll bar clamps the value to its range.
            bar->setValue(bar->value() - delta);
            // Consumed here, so the scroll area does not handle the same wheel event again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives nullptr for a pill that is not shown. The pointer leads into cells_ and is valid only
// until the next rebuild that clears the map, so do not keep it.
const ModeStrip::PillCell* ModeStrip::cell(ModePillID pill) const {
    const auto it = cells_.find(pill);
    return it == cells_.end() ? nullptr : &it->second;
}

// Reads the fade times and the pad key switch at the time of the call, so the text goes stale when
// they change; refreshLit() sets it again.
QString ModeStrip::modeHelp(ModePillID pill) const {
    const auto& e = playback_.modes();
    switch (pill) {
    case ModePillID::cue: return "Single voice — new fire replaces previous (unless Cross Fade). Click Multi to layer.";
    case ModePillID::multiPlay:
        return "ON: layer pads · click again for Cue mode (replace). Long-press strip to customize.";
    case ModePillID::fadeIn:
        return qs(fmt1("MODE: when lit, every cue fades in (%.1fs). Long-press to customize strip. Right-click for "
                       "times.",
                       e.fadeInDefault()));
    case ModePillID::fadeOut:
        return qs(fmt1("MODE: when lit, every cue fades out at end (%.1fs). Long-press to customize strip.",
                       e.fadeOutDefault()));
    case ModePillID::loop: return "New fires loop until stopped";
    case ModePillID::crossFade: return "When not multi-play, fade out previous as next starts";
    case ModePillID::rapidFire: return "Re-trigger the same pad without stopping it (forces Multi-Play)";
    case ModePillID::duck: return "Drop playing beds to residual level. Long-press to hide/reorder.";
    case ModePillID::playlist: return "Sequential play through filled pads on this page";
    case ModePillID::next: return "Skip to next playlist pad";
    case ModePillID::shuffle: return "Playlist picks a random next pad";
    case ModePillID::equalizer: return "Open Cue Editor for the selected pad";
    case ModePillID::search: return "Focus top search — filters board pads by title / subtitle / hotkey";
    case ModePillID::keys:
        return view_.padKeyCommandsEnabled()
                   ? "ON — single key fires pad (badges on). Search bar is safe while focused."
                   : "OFF — badges off · keys won’t fire pads. Safe to type anywhere.";
    case ModePillID::video: return "Open the video desk — displays, mute, and what’s on screen. Sound keeps playing.";
    case ModePillID::resetPage: return "Hard stop + reset playlist index (also Playback menu)";
    }
    // Reached only by a pill without a case above, which then shows its plain title.
    return qs(std::string(title(pill)));
}

void ModeStrip::startCustomizing() {
    view_.setModeStripCustomizing(true);
    // The callback tells whether customising is still on. It captures the ViewPrefs object and not
    // the strip, so calling it does not need the strip to exist.
    shell_.setStatusMessage("Customize mode strip — X hides · arrows reorder · Done when finished",
                            [&view = view_] { return view.modeStripCustomizing(); });
}

// Builds one cell with its children placed by hand; the caller adds it to the row and shows it.
// Outside customising it returns early, and hide, left and right stay nullptr.
ModeStrip::PillCell ModeStrip::makeCell(ModePillID pill, bool customizing) {
    PillCell c;
    const QString t = qs(std::string(title(pill)));
    c.cell = new QWidget(row_);
    c.cell->setAttribute(Qt::WA_TranslucentBackground);
    // While customising, the right padding grows from 11 to 21, because the hide badge covers the
    // last 12 pixels of the pill and would otherwise touch the title.
    c.pill = board::makeChip(t, QVFonts::system(10, QFont::DemiBold), {11, 7, customizing ? 21 : 11, 7}, c.cell);
    c.pill->setPressScale(1.0);
    c.pill->setFocusPolicy(Qt::TabFocus);
    if (customizing) {
        QVButton::Look look = c.pill->look();
        look.border = withAlpha(QVChrome::warn, 0.7);
        c.pill->setLook(look);
        c.pill->setToolTip("Customize: X hides · ← → reorder · Done when finished");
    }
    c.pill->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(c.pill, &QWidget::customContextMenuRequested, this, [this, pill, p = c.pill](const QPoint& at) {
        // The menu belongs to the strip rather than to the pill, so a rebuild that removes the
        // pill does not take an open menu with it. popup() returns at once, hence the delete on
        // close.
        QMenu* m = pillContextMenu(pill, this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(p->mapToGlobal(at));
    });
    connect(c.pill, &QVButton::clicked, this, [this, pill] {
        // A click that follows the long press that started customising switches nothing.
        if (!view_.modeStripCustomizing()) services_.press(ShowCommand::togglePill(pill));
        // Relights even if the command raised none of the signals connected in the constructor.
        refreshLit();
    });
    c.longPress = new LongPress(c.pill, kPillHoldMs, [this] { startCustomizing(); });

    const QSize ps = c.pill->sizeHint();
    if (!customizing) {
        c.cell->setFixedSize(ps);
        c.pill->setGeometry(QRect(QPoint(0, 0), ps));
        return c;
    }
    // Leaves room for the badge above and to the right, and for the arrows below: a pill of 60 by
    // 28 gets a cell of 64 by 42.
    c.cell->setFixedSize(ps.width() + kBadgeOut, ps.height() + kBadgeOut + kArrowRoom - 2);
    c.pill->setGeometry(QRect(QPoint(0, kBadgeOut), ps));

    c.hide = new QVButton(c.cell);
    c.hide->setSymbol("xmark", 8, QFont::Bold);
    c.hide->setLook({Qt::white, QColor(192, 57, 43), Qt::transparent, 8});
    c.hide->setFixedFrame({16, 16});
    c.hide->setPadding({0, 0, 0, 0});
    c.hide->setToolTip("Hide " + t + " from strip (View menu restores)");
    c.hide->setGeometry(ps.width() + kBadgeOut - 16, 0, 16, 16);
    // The resulting rebuild retires this very button while its click is still being handled, which
    // works because rebuild() defers the deletion.
    connect(c.hide, &QVButton::clicked, this, [this, pill] { view_.setModePillVisible(pill, false); });

    const auto arrow = [&](const char* symbol, int direction) {
        auto* b = new QVButton(c.cell);
        b->setSymbol(symbol, 8, QFont::Bold);
        b->setLook({QVChrome::muted});
        b->setPadding({2, 0, 2, 0});
        connect(b, &QVButton::clicked, this, [this, pill, direction] { view_.moveModePill(pill, direction); });
        return b;
    };
    c.left = arrow("chevron.left", -1);
    c.right = arrow("chevron.right", +1);
    const QSize as = c.left->sizeHint();
    // Two arrows, a gap of 2 and 4 spare pixels on either side, centred under the pill. With a
    // pill 60 wide and arrows 12 wide, arrowsW is 34 and x0 is 17, so the arrows span 17 to 43
    // around the middle at 30.
    const int arrowsW = 2 * as.width() + 2 + 8;
    const int x0 = (ps.width() - arrowsW) / 2 + 4;
    const int y = kBadgeOut + ps.height() + kArrowRoom - as.height();
    c.left->setGeometry(x0, y, as.width(), as.height());
    c.right->setGeometry(x0 + as.width() + 2, y, as.width(), as.height());
    // The order matters: the badge is raised last so that it lies over the pill's corner and
    // receives the clicks there.
    c.pill->raise();
    c.hide->raise();
    return c;
}

// Compares the wanted pills and mode with what was last built and replaces all cells only if they
// differ. Otherwise a change elsewhere in the view chrome costs no more than a relight. built_
// forces the first pass, when an empty list would look unchanged.
void ModeStrip::rebuild() {
    const bool customizing = view_.modeStripCustomizing();
    auto shown = rules::visibleModePills(view_.viewChrome());
    done_->setVisible(customizing);
    if (built_ && shown == shown_ && customizing == builtCustomizing_) {
        refreshLit();
        return;
    }
    // Pills glide to their new places (hide, show, reorder) and into their customising look.
    const bool animate = built_ && QVMotion::animationsEnabled() && isVisible() && !view_.layoutDragging();
    // The old positions must be captured before the cells are retired below.
    const ReflowVeil::Shots before = animate ? ReflowVeil::capture(row_, pieces()) : ReflowVeil::Shots();
    built_ = true;
    shown_ = std::move(shown);
    builtCustomizing_ = customizing;
    // Later, not now: a long press on one of these widgets may be what is rebuilding the strip.
    const auto retire = [](QWidget* w) {
        w->hide();
        w->deleteLater();
    };
    for (auto& [pill, c] : cells_)
        retire(c.cell);
    cells_.clear();
    // takeAt() hands over the layout item, which must be deleted here; the widgets belong to row_
    // and are retired separately. This also removes the old stretch.
    while (QLayoutItem* item = rowLayout_->takeAt(0))
        delete item;
    if (empty_) retire(empty_);
    empty_ = nullptr;
    emptyPress_ = nullptr;

    if (shown_.empty()) {
        empty_ = board::makeLabel(customizing ? "All pills hidden — use View → Mode Strip to restore"
                                              : "Mode strip empty · View menu or long-press empty area",
                                  QVFonts::system(10, QFont::Medium), QVChrome::muted, row_);
        empty_->setContentsMargins(8, 7, 8, 7);
        emptyPress_ = new LongPress(empty_, kEmptyHoldMs, [this] { startCustomizing(); });
        rowLayout_->addWidget(empty_);
        empty_->show();
    }
    for (auto pill : shown_) {
        PillCell c = makeCell(pill, customizing);
        rowLayout_->addWidget(c.cell, 0, Qt::AlignVCenter);
        // A child added to a parent that is already visible stays hidden until it is shown.
        c.cell->show();
        cells_.emplace(pill, c);
    }
    rowLayout_->addStretch(1);
    refreshLit();
    updateGeometry();
    // Comes last, so that pieces() returns the new cells, already lit, to be matched with the
    // earlier shots by title.
    if (animate) ReflowVeil::start(row_, before, pieces(), QVChrome::bg, QVMotion::micro());
}

// Titles are the keys that pair a pill's old cell with its new one, so two pills must not share a
// title, or one would replace the other in the map.
std::map<std::string, QWidget*> ModeStrip::pieces() const {
    std::map<std::string, QWidget*> out;
    for (const auto& [pill, c] : cells_)
        out[std::string(title(pill))] = c.cell;
    if (empty_) out[""] = empty_;
    return out;
}

void ModeStrip::refreshLit() {
    const bool customizing = view_.modeStripCustomizing();
    for (auto& [pill, c] : cells_) {
        board::setChipLit(c.pill, playback_.modes().isOn(pill));
        // While customising, the tooltip set by makeCell() about hiding and reordering is kept.
        if (!customizing) c.pill->setToolTip(modeHelp(pill));
    }
}

void ModeStrip::chooseFade(bool fadeIn, double seconds) { playback_.modes().chooseFadeDefault(fadeIn, seconds); }

void ModeStrip::fadeActiveNow() { services_.perform(ShowCommand::oneShotFade()); }

// Each action uses the strip as its receiver, so the choices work even after the pill that opened
// the menu has been replaced.
QMenu* ModeStrip::pillContextMenu(ModePillID pill, QWidget* parent) {
    auto* m = new QMenu(parent);
    const std::string t(title(pill));
    connect(addMenuItem(m, qs("Hide “" + t + "” from Strip")), &QAction::triggered, this,
            [this, pill] { view_.setModePillVisible(pill, false); });
    connect(addMenuItem(m, "Customize Mode Strip…"), &QAction::triggered, this, [this] { startCustomizing(); });
    m->addSeparator();
    if (pill == ModePillID::fadeIn || pill == ModePillID::fadeOut) {
        const bool in = pill == ModePillID::fadeIn;
        // Disabled because it serves as a heading for the times below.
        addMenuItem(m, in ? "Default fade-in time" : "Default fade-out time")->setEnabled(false);
        const double current = in ? playback_.modes().fadeInDefault() : playback_.modes().fadeOutDefault();
        // A tick marks the time equal to the current default; if the default is not in the list,
        // no entry is ticked.
        for (double v : kFadeChoices)
            connect(addMenuItem(m, qs(fmt1(v == current ? "✓ %.1fs" : "%.1fs", v))), &QAction::triggered, this,
                    [this, in, v] { chooseFade(in, v); });
        if (!in)
            connect(addMenuItem(m, "Fade active now (one-shot)"), &QAction::triggered, this,
                    [this] { fadeActiveNow(); });
        m->addSeparator();
    }
    WorkspaceSettingsMenu::addModePrimaryItem(m, shell_, view_);
    return m;
}

} // namespace qv
