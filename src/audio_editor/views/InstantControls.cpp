/*
 * Draws on/off and channel-mode controls that change their look first and tell their owner
 * afterwards. InstantSwitch reports a press synchronously, right after repainting. InstantBool
 * wraps that switch or paints a checkbox, and defers its report through handOver_; InstantMode
 * wraps a SegmentedPicker and reports inside the choice itself. The latter two keep the owner's
 * value (value_) beside the shown one (on_ or current_) and report only when the two differ. Their
 * setValue() brings both into line without calling apply_.
 */
#include "audio_editor/views/InstantControls.h"

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SegmentedPicker.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv::audioeditor {

namespace {

const QColor kInstantSwitchOn = QColor::fromRgbF(0.17f, 0.71f, 0.45f);
const QColor kInstantSwitchOff = QColor::fromRgbF(0.32f, 0.32f, 0.32f);
const QColor kInstantCheckOn{43, 182, 115};
constexpr int kInstantCheckSize = 13;

// All five in declaration order.
constexpr ChannelMode kChannelModes[] = {ChannelMode::stereo, ChannelMode::monoSum, ChannelMode::monoLeft,
                                  ChannelMode::monoRight, ChannelMode::swap};

// Gives the segment position of a mode; a value outside the table falls back to 0, the stereo
// segment.
int channelModeIndex(ChannelMode mode) {
    for (int i = 0; i < 5; ++i)
        if (kChannelModes[i] == mode) return i;
    return 0;
}

} // namespace

// ---- InstantSwitch

InstantSwitch::InstantSwitch(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Off"));
}

// Does not call set_, so an owner can push a state in without hearing it back. The accessible name
// carries the state for assistive tools, which cannot see the painted knob.
void InstantSwitch::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    setAccessibleName(on_ ? QStringLiteral("On") : QStringLiteral("Off"));
    update();
}

// With a width of 30 the knob sits at x = 2 or x = 16, which leaves 2 pixels free at the end it
// rests against.
double InstantSwitch::knobX() const { return on_ ? width() - kKnob - 2 : 2; }

void InstantSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? kInstantSwitchOn : kInstantSwitchOff);
    p.drawRoundedRect(QRectF(rect()), h * 0.5, h * 0.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(knobX(), (h - kKnob) * 0.5, kKnob, kKnob));
}

// Qt's default double-click handler forwards to this one, so the second press of a fast pair flips
// the switch back.
void InstantSwitch::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setOn(!on_);
    // The knob is drawn at its new place before the owner's work begins.
    repaint();
    if (set_) set_(on_);
}

// ---- InstantBool

InstantBool::InstantBool(bool value, const QString& title, bool checkbox, std::function<void(bool)> apply,
                         QWidget* parent)
    : QWidget(parent), value_(value), on_(value), title_(title), checkbox_(checkbox), apply_(std::move(apply)) {
    setFocusPolicy(Qt::NoFocus);
    if (checkbox_) {
        setCursor(Qt::PointingHandCursor);
        setFont(QVFonts::system(12, QFont::DemiBold));
        // Needs the font set above, because sizeHint() measures the title with it.
        setFixedSize(sizeHint());
        setAccessibleName(title_);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        switch_ = new InstantSwitch(this);
        switch_->setOn(on_);
        switch_->setHandler([this](bool on) { show(on); });
        row->addWidget(switch_);
    }
}

QSize InstantBool::sizeHint() const {
    if (!checkbox_) return {InstantSwitch::kWidth, InstantSwitch::kHeight};
    // A title 40 pixels wide gives 4 + 40 = 44, hence a width of 13 + 44 + 2 = 59; an empty title
    // leaves 15 for the box alone.
    const int text = title_.isEmpty() ? 0 : 4 + QFontMetrics(font()).horizontalAdvance(title_);
    return {kInstantCheckSize + text + 2, std::max(kInstantCheckSize, QFontMetrics(font()).height()) + 2};
}

// Common path for switch presses and click(). On a press the inner switch has already flipped and
// its setOn() does nothing; on click() that call brings the switch along.
void InstantBool::show(bool on) {
    if (on == on_) return;
    on_ = on;
    if (switch_) switch_->setOn(on_);
    repaint();
    // Back at the owner's value there is nothing to report; a request still pending from an
    // earlier flip finds the same in handOverShown().
    if (on_ == value_) return;
    handOver_.request();
}

void InstantBool::handOverShown() {
    if (apply_ && on_ != value_) apply_(on_);
}

void InstantBool::click() { show(!on_); }

void InstantBool::setValue(bool value) {
    if (value == value_) return;
    // Updating value_ also settles a pending hand-over: after a click from true to false, an owner
    // that turns false by itself before the next loop turn is not told again.
    value_ = value;
    if (on_ == value_) return;
    on_ = value_;
    if (switch_) switch_->setOn(on_);
    update();
}

void InstantBool::mousePressEvent(QMouseEvent* e) {
    if (checkbox_ && e->button() == Qt::LeftButton) click();
}

void InstantBool::paintEvent(QPaintEvent*) {
    // In switch form the child widget paints itself and takes the presses.
    if (!checkbox_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, (height() - kInstantCheckSize) / 2.0, kInstantCheckSize, kInstantCheckSize);
    if (on_) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInstantCheckOn);
        p.drawRoundedRect(box, 3, 3);
        QPainterPath tick;
        tick.moveTo(box.left() + 3, box.center().y());
        tick.lineTo(box.left() + 5.6, box.bottom() - 3.4);
        tick.lineTo(box.right() - 3, box.top() + 3.4);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(toQColor(QVColor::muted), 1.3));
        p.setBrush(Qt::NoBrush);
        // Inset by half of the 1.3 pen width, so the outline stays within the area that the filled
        // box covers.
        p.drawRoundedRect(box.adjusted(0.65, 0.65, -0.65, -0.65), 3, 3);
    }
    if (title_.isEmpty()) return;
    p.setPen(toQColor(QVColor::text));
    p.setFont(font());
    p.drawText(QRectF(box.right() + 4, 0, width() - box.right() - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
               title_);
}

// ---- InstantMode

InstantMode::InstantMode(ChannelMode value, std::function<void(ChannelMode)> apply, QWidget* parent)
    : QWidget(parent), value_(value), current_(value), apply_(std::move(apply)) {
    QStringList titles;
    // Built in kChannelModes order, so a segment's index maps straight back to its mode.
    for (ChannelMode mode : kChannelModes) titles << QString::fromUtf8(title(mode).data(), int(title(mode).size()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    picker_ = new SegmentedPicker(titles, 10, 8, this);
    picker_->setCurrent(channelModeIndex(current_));
    connect(picker_, &SegmentedPicker::chosen, this, [this](int index) {
        if (index >= 0 && index < 5) choose(kChannelModes[index]);
    });
    row->addWidget(picker_);
}

void InstantMode::choose(ChannelMode mode) {
    // Done before the early return, so the picker is brought into line with mode even when
    // current_ already holds it.
    if (picker_->current() != channelModeIndex(mode)) picker_->setCurrent(channelModeIndex(mode));
    if (mode == current_) return;
    // Set before apply_ runs, so an owner that calls setValue() with this mode from inside it
    // finds the choice already shown, and only value_ changes.
    current_ = mode;
    if (current_ != value_ && apply_) apply_(current_);
}

void InstantMode::setValue(ChannelMode value) {
    if (value == value_) return;
    value_ = value;
    if (current_ == value_) return;
    current_ = value_;
    picker_->setCurrent(channelModeIndex(current_));
}

} // namespace qv::audioeditor
