/*
 * Draws the timeline ruler and turns mouse input on it into editor commands. A left press starts
 * one of two gestures: on a flag it drags an export mark, elsewhere it sets the focus and may grow
 * into a range selection. flagDrag_ and press_ hold the running gesture, and starting a flag drag
 * clears the press, so moves and releases know which one to serve. Marks, selection and zoom live
 * in the editor state, whose change signal repaints the ruler.
 */
#include "audio_editor/views/MiniDawRulerView.h"

#include "audio_editor/MiniDawCommands.h"
#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/MiniDawRulerActions.h"
#include "audio_editor/views/TimelineTickPaint.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/core/MiniDawPreview.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::audioeditor {

namespace {

const QColor kBackground{10, 14, 22};
const QColor kExportBand{52, 199, 89}; // the system green
const QColor kSelectionFill{91, 159, 212};
const QColor kSelectionBorder{142, 200, 240};
const QColor kInFlag{61, 220, 132};
const QColor kOutFlag{232, 93, 93};

const QString kHelp = QStringLiteral("Timeline ruler · Click = playhead (seeks while playing) · drag = selection · "
                                     "I / O · right-click In/Out · Alt+scroll zoom");

} // namespace

MiniDawRulerView::MiniDawRulerView(MiniDawEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setFixedHeight(kHeight);
    // Qt no longer clears the background under this attribute, so paintEvent() has to fill the
    // whole exposed rectangle before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setMouseTracking(true); // the flags show a sideways cursor under the pointer
    setCursor(Qt::IBeamCursor);
    connect(&state_, &MiniDawEditorState::changed, this, qOverload<>(&QWidget::update));
}

double MiniDawRulerView::fullWidth() const {
    return std::max(state_.timelineSeconds() * state_.pixelsPerSecond, state_.timelineViewportW);
}

// The cap stays below Qt's widget size limit of 16777215 px and keeps the conversion to int in
// range for a long timeline at high zoom.
QSize MiniDawRulerView::sizeHint() const { return {int(std::ceil(std::min(fullWidth(), 16000000.0))), kHeight}; }

// While a press is held its own zoom is used, so both ends of a drag are measured on one scale
// even if the zoom changes in between.
double MiniDawRulerView::timeAt(double x) const {
    const double pps = press_ ? press_->pixelsPerSecond : state_.pixelsPerSecond;
    return std::clamp(layout::secondsAcross(x, pps), 0.0, kMaxRulerTime);
}

// Out goes through effectiveExportOut(), the same value paintEvent() draws, so the flag is caught
// where it is seen.
double MiniDawRulerView::flagTime(Flag flag) const {
    return flag == Flag::in ? state_.session().exportIn : state_.session().effectiveExportOut();
}

// The catch range is centred on the mark and open at its right end: a mark at x = 100 is caught
// from 89 up to, but not including, 111. That is 4 px more on either side than the 14 px tab that
// is painted.
std::optional<MiniDawRulerView::Flag> MiniDawRulerView::flagAt(double x) const {
    // The Out flag lies above the In flag.
    for (Flag flag : {Flag::out, Flag::in}) {
        const double left = flagTime(flag) * state_.pixelsPerSecond - kFlagWidth / 2;
        if (x >= left && x < left + kFlagWidth) return flag;
    }
    return std::nullopt;
}

// The "Here" actions keep the time given when the menu was built, while the playhead actions read
// the playhead only when triggered, so they follow a preview that plays on under the open menu.
// The actions hold a pointer to the state, which must outlive the menu.
QMenu* MiniDawRulerView::buildMenu(double seconds, QWidget* parent) {
    auto* menu = new QMenu(parent);
    MiniDawEditorState* state = &state_;
    connect(menu->addAction(QStringLiteral("Add In Marker Here")), &QAction::triggered, menu,
            [state, seconds] { setMarkIn(*state, seconds); });
    connect(menu->addAction(QStringLiteral("Add Out Marker Here")), &QAction::triggered, menu,
            [state, seconds] { setMarkOut(*state, seconds); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Set In at Playhead")), &QAction::triggered, menu,
            [state] { setMarkIn(*state, state->preview().playhead()); });
    connect(menu->addAction(QStringLiteral("Set Out at Playhead")), &QAction::triggered, menu,
            [state] { setMarkOut(*state, state->preview().playhead()); });
    return menu;
}

QString MiniDawRulerView::helpTextAt(double x) const {
    const auto flag = flagAt(x);
    if (!flag) return kHelp;
    const QString label = flag == Flag::in ? QStringLiteral("I") : QStringLiteral("O");
    return QStringLiteral("Drag ") + label + QStringLiteral(" · or playhead + ") + label + QStringLiteral(" key");
}

void MiniDawRulerView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu acts on the point under the pointer.
    state_.rulerHoverTime = timeAt(event->pos().x());
    QMenu* menu = buildMenu(state_.rulerHoverTime, this);
    // popup() returns at once, so the menu cannot be a local object and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool MiniDawRulerView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), helpTextAt(help->pos().x()), this);
        return true;
    }
    return QWidget::event(event);
}

void MiniDawRulerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    if (const auto flag = flagAt(at.x())) {
        // The mark's time at the press is kept so that the drag adds pointer travel to it. A flag
        // grabbed 5 px off its centre therefore does not jump to the pointer.
        flagDrag_ = FlagDrag{*flag, at.x(), flagTime(*flag)};
        press_.reset();
        return;
    }
    // Stored before its time is known, because timeAt() takes the scale from press_ once there is
    // one.
    press_ = Press{at, state_.pixelsPerSecond, 0, false};
    press_->time = timeAt(at.x());
    leaveTextEntry(state_);
    setSingleRulerFocus(state_, press_->time);
}

void MiniDawRulerView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (flagDrag_) {
        const double t = flagDrag_->startTime + layout::secondsAcross(at.x() - flagDrag_->pressX, state_.pixelsPerSecond);
        const double limited = std::clamp(t, 0.0, state_.timelineSeconds());
        if (flagDrag_->flag == Flag::in) {
            dragMarkIn(state_, limited);
        } else {
            dragMarkOut(state_, limited);
        }
        return;
    }
    // Mouse tracking also delivers moves with no button held; these just choose the cursor and
    // record the hover time.
    if (!press_ || !(event->buttons() & Qt::LeftButton)) {
        setCursor(flagAt(at.x()) ? Qt::SizeHorCursor : Qt::IBeamCursor);
        state_.rulerHoverTime = timeAt(at.x());
        return;
    }
    const double t = timeAt(at.x());
    state_.rulerHoverTime = t;
    // Only sideways travel makes a drag; once it is one, it stays one.
    if (std::abs(at.x() - press_->at.x()) < kDragDistance) return;
    // If the pointer returns to within 3 px of the press, the provisional range is no longer
    // updated but the flag stays set, so the release still commits a range.
    press_->dragging = true;
    provisionalTimelineSelect(state_, press_->time, t);
}

void MiniDawRulerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (flagDrag_) {
        // The marks were already written during the moves, so ending the drag has nothing left to
        // commit.
        flagDrag_.reset();
        return;
    }
    if (!press_) return;
    // Read before press_ is cleared, so that the end is measured at the zoom of the press. The
    // press is then copied and cleared before the command runs, so code reacting to the command
    // finds no gesture in progress.
    const double t = timeAt(event->position().x());
    state_.rulerHoverTime = t;
    const Press done = *press_;
    press_.reset();
    if (done.dragging) {
        rulerCommitRange(state_, done.time, t);
    } else {
        setSingleRulerFocus(state_, t);
    }
}

void MiniDawRulerView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pps = state_.pixelsPerSecond;
    const double h = kHeight;
    const MiniDawSession& session = state_.session();
    // Only the part on screen is drawn: the ruler can be far wider than any window.
    const QRectF visible(event->rect());
    p.fillRect(visible, kBackground);

    // Export band.
    const double out = state_.session().effectiveExportOut();
    // A negative In starts the band at 0 and an In beyond Out starts it at Out: In 9 with Out 4
    // gives 4. The width below never drops under 2 px, so an empty band still shows.
    const double bandStart = std::min(std::max(0.0, session.exportIn), out);
    const double bandEnd = session.resolvedExportEnd();
    p.fillRect(QRectF(bandStart * pps, 0, std::max(2.0, (bandEnd - bandStart) * pps), h), withAlpha(kExportBand, 0.12));

    // All-tracks selection.
    if (const auto& sel = state_.editSelection;
        sel && std::holds_alternative<MiniDawEditSelection::AllTracks>(sel->scope) && sel->hi() - sel->lo() >= 0.015) {
        // A very short range stays visible: 0.02 s at 48 px per second would be 0.96 px and is
        // drawn 2 px wide.
        const QRectF r(sel->lo() * pps, 0, std::max(2.0, (sel->hi() - sel->lo()) * pps), h);
        p.fillRect(r, withAlpha(kSelectionFill, 0.22));
        p.setPen(QPen(withAlpha(kSelectionBorder, 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // Time scale.
    paintRulerTicks(p, visible, h, state_.timelineSeconds(), pps);

    // Focus marker: a small downward triangle over a thin bar.
    const QColor nowPlaying = toQColor(QVColor::nowPlaying);
    // fx is the left edge of a 5 px marker whose tip, at fx + 2.5, stands on the focus time. The
    // bar below is centred on the same x and fills the remaining 23 px of the 28 px row.
    const double fx = state_.zoomFocusTime * pps - 2.5;
    QPainterPath triangle;
    triangle.moveTo(fx, 0);
    triangle.lineTo(fx + 5, 0);
    triangle.lineTo(fx + 2.5, 5);
    triangle.closeSubpath();
    p.fillPath(triangle, nowPlaying);
    p.fillRect(QRectF(fx + 1.75, 5, 1.5, 23), withAlpha(nowPlaying, 0.95));

    // In and Out flags: a line at the mark under a labelled tab.
    const auto drawFlag = [&](double time, const QColor& color, const QString& label) {
        const double x = time * pps;
        p.fillRect(QRectF(x - 0.75, 0, 1.5, h), color);
        const QRectF tab(x - 7, 1, 14, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(tab, 3, 3);
        p.setPen(kBackground);
        p.setFont(QVFonts::system(9, QFont::Bold));
        p.drawText(tab, Qt::AlignCenter, label);
    };
    drawFlag(session.exportIn, kInFlag, QStringLiteral("I"));
    // Drawn last, so Out covers In where they overlap, which is the order flagAt() tests them in.
    drawFlag(out, kOutFlag, QStringLiteral("O"));
}

} // namespace qv::audioeditor
