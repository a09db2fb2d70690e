#include "audio_editor/views/MiniDawTimelineArea.h"

#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/MiniDawProcessorHeaderLabel.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/editing/MiniDawPreview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace qv::audioeditor {

namespace {

constexpr int kPlayheadRefreshMs = 33;


const MiniDawTrack* laneTrack(const MiniDawEditorState& state, int index) {
    const auto& tracks = state.session().tracks;
    return index >= 0 && index < int(tracks.size()) ? &tracks[std::size_t(index)] : nullptr;
}

void selectLaneChannel(MiniDawEditorState& state, int index) {
    const MiniDawTrack* track = laneTrack(state, index);
    if (!track || state.selectedTrackId == track->id) return;
    state.selectedTrackId = track->id;
    state.touch();
}

double faderDB(double volume) { return volume <= 0.0001 ? -60 : 20 * std::log10(volume); }
double faderVolume(double db) { return db <= -60 ? 0 : std::clamp(std::pow(10.0, db / 20), 0.0, 2.0); }

/// A frame line inside the rectangle, half a pixel wide.
void hairBorder(QPainter& p, const QRectF& r, const QColor& color) {
    p.setPen(QPen(color, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.25, 0.25, -0.25, -0.25));
}

void dropFiles(MiniDawEditorState& state, const MiniDawWindowParts& parts, QDropEvent* event, int index, double at) {
    const auto paths = localFilePaths(event->mimeData());
    if (paths.empty()) return event->ignore();
    event->acceptProposedAction();
    selectLaneChannel(state, index);
    if (parts.addFiles) parts.addFiles(state, paths, index, at);
}

void acceptFileDrag(QDragEnterEvent* event) {
    if (localFilePaths(event->mimeData()).empty()) return event->ignore();
    event->acceptProposedAction();
}

/// A ground under four rows and the bars between them (the header column's and the lanes').
class RowsGround : public QWidget {
public:
    RowsGround(QColor ground, QWidget* parent) : QWidget(parent), ground_(ground) {}
    double laneH = 100;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ground_);
        for (int i = 0; i < 3; ++i) {
            const double y = layout::kRulerH + (i + 1) * laneH + i * layout::kSeparatorH;
            p.fillRect(QRectF(0, y, width(), layout::kSeparatorH), editorTone::separator);
        }
    }

private:
    QColor ground_;
};

/// The pan control ignores the wheel: scrolling past a channel must not move its pan.
class PanSlider : public QSlider {
public:
    explicit PanSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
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

// ---- Header cell

MiniDawTrackHeaderCell::MiniDawTrackHeaderCell(MiniDawEditorState& state, const MiniDawWindowParts& parts, int index,
                                               QWidget* parent)
    : QWidget(parent), state_(state), parts_(parts), index_(index) {
    setAcceptDrops(true);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette text = name_->palette();
    text.setColor(QPalette::WindowText, tone(QVColor::text));
    name_->setPalette(text);

    pan_ = new PanSlider(this);
    pan_->setRange(-100, 100);
    pan_->setToolTip(QStringLiteral("Pan"));
    pan_->setFocusPolicy(Qt::NoFocus);
    // A centred control: no fill from the left end, a plain groove and a small round grip.
    pan_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
        "QSlider::sub-page:horizontal, QSlider::add-page:horizontal { background: transparent; }"
        "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0; border-radius: 6px; background: %2; }")
                            .arg(tone(QVColor::border).name(), tone(QVColor::text, 0.9).name(QColor::HexArgb)));
    connect(pan_, &QSlider::valueChanged, this, [this](int v) {
        const double pan = std::clamp(v / 100.0, -1.0, 1.0);
        state_.preview().setTrackPan(index_, pan);
        if (!pan_->isSliderDown()) writeTrack(-1, pan);
    });
    connect(pan_, &QSlider::sliderReleased, this, [this] { writeTrack(-1, pan_->value() / 100.0); });

    ProfessionalFader::Config config;
    config.lo = -60;
    config.hi = 6;
    config.height = layout::faderHeight(100);
    fader_ = new ProfessionalFader(config, this);
    fader_->setToolTip(QStringLiteral("Channel fader \u00b7 0 dB = unity"));
    fader_->setCommitHandler([this](double db) { writeTrack(faderVolume(db), 2); });
}

bool MiniDawTrackHeaderCell::selected() const {
    const MiniDawTrack* track = laneTrack(state_, index_);
    return track && state_.selectedTrackId == track->id;
}

void MiniDawTrackHeaderCell::refresh(double rowH) {
    rowH_ = rowH;
    const MiniDawTrack* track = laneTrack(state_, index_);
    if (!track) return;
    const bool compact = layout::compactRow(rowH);
    name_->setFont(QVFonts::system(compact ? 11 : 12, QFont::DemiBold));
    name_->setText(QString::fromStdString(track->name));
    {
        const QSignalBlocker quiet(pan_);
        if (!pan_->isSliderDown()) pan_->setValue(int(std::lround(std::clamp(track->pan, -1.0, 1.0) * 100)));
    }
    fader_->adopt(faderDB(track->volume));
    place();
    update();
}

// Writes the channel's volume (negative: unchanged) and pan (outside -1 … 1: unchanged).
void MiniDawTrackHeaderCell::writeTrack(double volume, double pan) {
    const MiniDawTrack* track = laneTrack(state_, index_);
    if (!track) return;
    MiniDawSession session = state_.session();
    MiniDawTrack& t = session.tracks[std::size_t(index_)];
    if (volume >= 0) t.volume = volume;
    if (pan >= -1 && pan <= 1) t.pan = pan;
    state_.setSession(std::move(session));
}

void MiniDawTrackHeaderCell::place() {
    const double faderH = layout::faderHeight(rowH_);
    const int spacing = layout::compactRow(rowH_) ? 2 : 4;
    const QRect inner = rect().adjusted(8, 4, -8, -4);
    const int faderW = ProfessionalFader::kWidth;
    // The thumb overhangs the track's ends: room for it above and below, so the track keeps its height.
    const int faderPx = int(std::lround(faderH));
    const int boxH = std::max(std::min(faderPx + 14, height()), faderPx);
    fader_->setTrackInsets((boxH - faderPx) / 2.0, (boxH - faderPx) / 2.0);
    fader_->setFixedSize(faderW, boxH);
    fader_->move(inner.right() + 1 - faderW, (height() - boxH) / 2);
    const int leftW = std::max(inner.width() - faderW - 6, 0);
    const int nameH = name_->sizeHint().height();
    const int panH = pan_->sizeHint().height();
    const int stackH = nameH + spacing + panH;
    const int top = inner.top() + std::max((inner.height() - stackH) / 2, 0);
    name_->setGeometry(inner.left(), top, leftW, nameH);
    pan_->setGeometry(inner.left(), top + nameH + spacing, leftW, panH);
}

void MiniDawTrackHeaderCell::resizeEvent(QResizeEvent*) { place(); }

void MiniDawTrackHeaderCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), selected() ? tone(QVColor::accent, 0.14) : editorTone::cellBg);
    hairBorder(p, rect(), tone(QVColor::border, 0.45));
}

void MiniDawTrackHeaderCell::mousePressEvent(QMouseEvent* event) {
    selectLaneChannel(state_, index_);
    event->accept();
}

void MiniDawTrackHeaderCell::dragEnterEvent(QDragEnterEvent* event) { acceptFileDrag(event); }

void MiniDawTrackHeaderCell::dropEvent(QDropEvent* event) {
    // Files dropped on the channel's name land at the playhead.
    dropFiles(state_, parts_, event, index_, std::max(state_.preview().playhead(), 0.0));
}

// ---- Playhead

PlayheadHairline::PlayheadHairline(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state), timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(kPlayheadRefreshMs);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&state_.preview(), &MiniDawPreview::isPlayingChanged, this, &PlayheadHairline::follow);
    connect(&state_.preview(), &MiniDawPreview::playheadChanged, this, qOverload<>(&QWidget::update));
    follow();
}

double PlayheadHairline::lineX() const {
    const MiniDawPreview& preview = state_.preview();
    const double t = preview.isPlaying() ? preview.displayPlayhead() : preview.playhead();
    return std::max(t, 0.0) * state_.pixelsPerSecond;
}

bool PlayheadHairline::ticking() const { return timer_->isActive(); }

void PlayheadHairline::follow() {
    if (state_.preview().isPlaying()) {
        timer_->start();
    } else {
        timer_->stop();
    }
    update();
}

void PlayheadHairline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double x = lineX();
    p.setPen(QPen(tone(QVColor::timerRemain), 1.5));
    p.drawLine(QPointF(x, 0), QPointF(x, height()));
    QPainterPath head;
    head.moveTo(x - 5, 0);
    head.lineTo(x + 5, 0);
    head.lineTo(x, 7);
    head.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(head, tone(QVColor::timerRemain));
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
    scroll_->setWidgetResizable(false);
    QPalette ground = scroll_->palette();
    ground.setColor(QPalette::Window, editorTone::lanesBg);
    scroll_->setPalette(ground);
    scroll_->viewport()->setAutoFillBackground(true);
    scroll_->viewport()->setPalette(ground);
    content_ = new RowsGround(editorTone::lanesBg, nullptr);
    scroll_->setWidget(content_);
    if (parts_.ruler) ruler_ = parts_.ruler(state_, content_);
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
    return std::max(height() - scroll_->horizontalScrollBar()->sizeHint().height(), 0);
}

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
    if (!measured_) measure();
}

void MiniDawTimelineArea::refreshIfChanged() {
    if (state_.timelineToken() == token_ && measured_) return;
    refresh();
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
    for (int i = 0; i < int(cells_.size()); ++i) {
        const int y = int(std::lround(layout::kRulerH + i * (laneH_ + layout::kSeparatorH)));
        const int rowH = int(std::lround(laneH_));
        cells_[std::size_t(i)]->setGeometry(0, y, colW, rowH);
        cells_[std::size_t(i)]->refresh(laneH_);
        lanes_[std::size_t(i)]->setGeometry(0, y, content_->width(), rowH);
        lanes_[std::size_t(i)]->refresh(laneH_);
    }
    hairline_->setGeometry(0, 0, content_->width(), content_->height());
    hairline_->raise();
    column_->update();
    content_->update();
    if (ruler_) ruler_->update();
}

} // namespace qv::audioeditor
