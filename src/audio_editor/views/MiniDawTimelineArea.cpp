/*
 * Lays out the channel headers and the scrolling lanes as matching rows and runs the playhead line
 * above them. A new size goes through measure(), which writes the viewport size into the editor
 * state before refresh() places everything. State changes arrive at refreshIfChanged(), which does
 * the full work only for a new timeline token and otherwise just lets the lanes follow a drag. The
 * playhead line is apart from this: its timer and the preview's signals move it by repainting
 * narrow strips.
 */
#include "audio_editor/views/MiniDawTimelineArea.h"

#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/MiniDawProcessorHeaderLabel.h"
#include "shell/theme/QVFonts.h"
#include "store/core/MiniDawPreview.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace qv::audioeditor {

namespace {

constexpr int kPlayheadRefreshMs = 33;

/// A ground under four rows and the bars between them (the header column's and the lanes').
class RowsGround : public QWidget {
public:
    RowsGround(QColor ground, QWidget* parent) : QWidget(parent), ground_(ground) {}
    double laneH = 100;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ground_);
        // Four rows have three bars between them. Bar i lies directly below row i, so this formula
        // has to agree with the row positions in refresh().
        for (int i = 0; i < 3; ++i) {
            const double y = layout::kRulerH + (i + 1) * laneH + i * layout::kSeparatorH;
            p.fillRect(QRectF(0, y, width(), layout::kSeparatorH), editorTone::separator);
        }
    }

private:
    QColor ground_;
};

/// A plain divider line.
class TimelineRule : public QWidget {
public:
    TimelineRule(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tone(QVColor::border, opacity_)); }

private:
    double opacity_;
};

} // namespace

// ---- Playhead

PlayheadHairline::PlayheadHairline(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state), timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(kPlayheadRefreshMs);
    connect(timer_, &QTimer::timeout, this, &PlayheadHairline::moveLine);
    connect(&state_.preview(), &MiniDawPreview::isPlayingChanged, this, &PlayheadHairline::follow);
    connect(&state_.preview(), &MiniDawPreview::playheadChanged, this, &PlayheadHairline::moveLine);
    // A new zoom moves the parked line too.
    connect(&state_, &MiniDawEditorState::changed, this, [this] {
        // While the timer runs, its next tick picks up the new zoom anyway.
        if (!ticking()) moveLine();
    });
    // Catches a preview that is already playing when the line is created, since no signal would
    // come for it.
    follow();
}

// The source switches with the play state, so follow() calls moveLine() after stopping the timer
// to bring the line to the parked position.
double PlayheadHairline::lineX() const {
    const MiniDawPreview& preview = state_.preview();
    const double t = preview.isPlaying() ? preview.displayPlayhead() : preview.playhead();
    return std::max(t, 0.0) * state_.pixelsPerSecond;
}

bool PlayheadHairline::ticking() const { return timer_->isActive(); }

// Wide enough for the 1.5 px line at any fraction of a pixel: x = 100.9 gives columns 98 to 103,
// while the line covers 100.15 to 101.65.
QRect PlayheadHairline::strip(double x) const {
    return QRect(int(std::floor(x - kLineSlack)), 0, int(2 * kLineSlack) + 2, height());
}

void PlayheadHairline::moveLine() {
    // Only the old and the new strip repaint, so the lanes beneath redraw two thin columns per frame.
    const double x = lineX();
    if (drawnX_ && *drawnX_ == x) return;
    if (drawnX_) update(strip(*drawnX_));
    update(strip(x));
    drawnX_ = x;
}

void PlayheadHairline::follow() {
    if (state_.preview().isPlaying()) {
        timer_->start();
    } else {
        timer_->stop();
    }
    moveLine();
}

void PlayheadHairline::paintEvent(QPaintEvent* event) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // zooms.
    if (!(state_.pixelsPerSecond > 0)) return;
    const double x = lineX();
    // The position is read afresh here and may be newer than the one moveLine() saw, so it is
    // recorded for the next move to clear.
    drawnX_ = x;
    const QRect dirty = event->rect();
    // QRect::right() is the last column inside the rectangle, hence the + 1 to reach its true
    // edge.
    if (x < dirty.left() - kLineSlack || x > dirty.right() + 1 + kLineSlack) return;
    QPainter p(this);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.92f), 1.5));
    p.drawLine(QPointF(x, 0), QPointF(x, height()));
}

// ---- Area

MiniDawTimelineArea::MiniDawTimelineArea(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts) {
    setMinimumSize(int(layout::kHeaderColumnW + layout::kDividerW + layout::kMinViewportW), 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column_ = new RowsGround(tone(QVColor::panel), this);
    rulerHeader_ = new MiniDawChannelRulerHeader(column_);
    divider_ = new TimelineRule(1.0, this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // refresh() sizes the content itself; a resizable widget would be fitted to the viewport by
    // the scroll area instead.
    scroll_->setWidgetResizable(false);
    QPalette ground = scroll_->palette();
    ground.setColor(QPalette::Window, editorTone::lanesBg);
    scroll_->setPalette(ground);
    scroll_->viewport()->setAutoFillBackground(true);
    scroll_->viewport()->setPalette(ground);
    // Created without a parent because setWidget() takes ownership and reparents it.
    content_ = new RowsGround(editorTone::lanesBg, nullptr);
    scroll_->setWidget(content_);
    // The ruler is optional: without a factory ruler_ stays null, and refresh() checks for that.
    if (parts_.ruler) ruler_ = parts_.ruler(state_, content_);
    // Cell and lane are created in pairs, so one index means the same track in both lists.
    // refresh() relies on this when it loops over the cells and indexes the lanes.
    for (int i = 0; i < MiniDawSession::trackCount; ++i) {
        cells_.push_back(new MiniDawTrackHeaderCell(state_, parts_, i, column_));
        lanes_.push_back(new MiniDawTrackLane(state_, parts_, i, content_));
    }
    hairline_ = new PlayheadHairline(state_, content_);
    hairline_->raise();
    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawTimelineArea::refreshIfChanged);
    // Names, levels and pans follow the session at once; they are cheap and not in the token.
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawTimelineArea::refreshHeaders);
}

double MiniDawTimelineArea::rowsHeight() const {
    // Uses the bar's size hint, which is available before the first layout; the bar is always on,
    // so its height is always taken off. An area shorter than the bar gives 0.
    return std::max(height() - scroll_->horizontalScrollBar()->sizeHint().height(), 0);
}

// The new sizes are stored in the state and in this object before touch(), so code that reacts to
// it reads current values. Track heights are synced only for a new height, so a change of width
// leaves them alone. refresh() is then called directly, which applies the geometry whether or not
// the token changed.
void MiniDawTimelineArea::measure() {
    const double w = width();
    const double h = rowsHeight();
    const bool first = !measured_;
    bool dirty = false;
    if (first || w != measuredW_) {
        state_.timelineViewportW = layout::viewportWidth(w);
        dirty = true;
    }
    if (first || h != measuredH_) {
        state_.timelineViewportH = h;
        syncTrackHeights(state_, layout::laneHeight(h));
        dirty = true;
    }
    measured_ = true;
    measuredW_ = w;
    measuredH_ = h;
    if (dirty) {
        state_.touch();
        refresh();
    }
}

void MiniDawTimelineArea::resizeEvent(QResizeEvent*) { measure(); }

void MiniDawTimelineArea::showEvent(QShowEvent*) {
    // Covers being shown before any resize has measured the area; later shows keep the existing
    // layout.
    if (!measured_) measure();
}

void MiniDawTimelineArea::refreshIfChanged() {
    // Before the first measurement there is no valid layout to keep, so the light path is not
    // taken.
    if (state_.timelineToken() != token_ || !measured_) return refresh();
    // A drag step: the ghost moves over lanes that keep their picture.
    for (auto* lane : lanes_) lane->followDrag();
}

void MiniDawTimelineArea::refreshHeaders() {
    for (auto* cell : cells_) cell->refresh(laneH_);
}

void MiniDawTimelineArea::refresh() {
    token_ = state_.timelineToken();
    ++refreshes_;
    const double w = width();
    const double h = rowsHeight();
    laneH_ = layout::laneHeight(h);
    const double contentH = layout::contentHeight(laneH_);
    const double viewportW = layout::viewportWidth(w);
    const double laneW = layout::laneWidth(viewportW, state_.timelineSeconds(), state_.pixelsPerSecond);
    const int colW = int(layout::kHeaderColumnW);

    // The rows are as tall as the formula says; a short area clips the last of them.
    column_->setGeometry(0, 0, colW, int(std::lround(contentH)));
    static_cast<RowsGround*>(column_)->laneH = laneH_;
    rulerHeader_->setGeometry(0, 0, colW, int(layout::kRulerH));
    divider_->setGeometry(colW, 0, int(layout::kDividerW), int(std::lround(std::min<double>(contentH, height()))));
    scroll_->setGeometry(colW + int(layout::kDividerW), 0, int(viewportW), height());
    content_->resize(int(std::ceil(laneW)), int(std::lround(contentH)));
    static_cast<RowsGround*>(content_)->laneH = laneH_;
    if (ruler_) ruler_->setGeometry(0, 0, content_->width(), int(layout::kRulerH));
    // Computed once from all tracks and handed to each lane, so the lanes draw from the same set
    // of links.
    const std::vector<CrossfadeLink> links = MiniDawCrossfade::detect(state_.session().tracks);
    for (int i = 0; i < int(cells_.size()); ++i) {
        // Rounded from the exact position rather than summed from rounded heights, so errors do
        // not add up: with rows of 100.4, three rows take 301.2 and not 300.
        const int y = int(std::lround(layout::kRulerH + i * (laneH_ + layout::kSeparatorH)));
        const int rowH = int(std::lround(laneH_));
        cells_[std::size_t(i)]->setGeometry(0, y, colW, rowH);
        cells_[std::size_t(i)]->refresh(laneH_);
        lanes_[std::size_t(i)]->setGeometry(0, y, content_->width(), rowH);
        lanes_[std::size_t(i)]->refresh(laneH_, links);
    }
    hairline_->setGeometry(0, 0, content_->width(), content_->height());
    // Raising repaints the whole line's area (and the lanes beneath): only when something went over it.
    if (content_->children().constLast() != hairline_) hairline_->raise();
    // A changed laneH alone repaints nothing, so both grounds are told to redraw their bars.
    column_->update();
    content_->update();
    if (ruler_) ruler_->update();
}

} // namespace qv::audioeditor
