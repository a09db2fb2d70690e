/*
 * Builds the small composite widgets of an editor sheet: titled boxes, readouts, arrow steppers, a
 * switchable fader and a slider row. The editing blocks hold no value of their own: a user action
 * goes out through Binding::set, and refresh() reads Binding::get or a TextSource back into labels
 * and controls. Arrows, the typed field and the switch refresh their block right after writing,
 * while fader and slider moves leave that to the caller. The editing blocks also call refresh() at
 * the end of their constructors, so getters and text sources run before the constructor returns
 * and must be usable by then.
 */
#include "editors/cue/EditorBlocks.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/ProfessionalFader.h"

namespace qv {

namespace {

/// Whole hundredths, halves away from zero.
double toHundredths(double v) { return std::round(v * 100) / 100; }

QColor muted() { return toQColor(QVColor::muted); }

/// A small bordered arrow button in the tint.
QToolButton* arrowButton(const QString& glyph, const QColor& tint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setFont(QVFonts::system(9, QFont::Bold));
    b->setAutoRaise(false);
    // Clicking an arrow leaves the keyboard focus where it is, so stepping does not pull it out of
    // a text field.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(22, 16);
    // The border and pressed colours are written as HexArgb because a plain name() drops the
    // alpha. The tint itself is written without alpha, so the glyph is drawn opaque.
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: rgba(255,255,255,18); border: 1px solid %2;"
                                    " border-radius: 3px; padding: 0; }"
                                    "QToolButton:pressed { background: %3; }")
                         .arg(tint.name(), withAlpha(tint, 0.55).name(QColor::HexArgb),
                              withAlpha(tint, 0.35).name(QColor::HexArgb)));
    return b;
}

/// The small on/off switch of the effect faders.
class SwitchToggle : public QAbstractButton {
public:
    explicit SwitchToggle(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return {30, 17}; }

protected:
    // The knob's place is computed from the inset track. At 30 × 17 the track is 29 × 16 and the
    // knob 12 across: off, it starts at x = 2.5; on, at 29.5 - 2 - 12 = 15.5, which leaves the
    // same gap of 2 at either end.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? EditorColors::on : QColor(61, 74, 99));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const double d = r.height() - 4;
        const double x = isChecked() ? r.right() - 2 - d : r.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, r.top() + 2, d, d));
    }
};

} // namespace

// SwitchToggle is local to this source file, so callers handle the switch through the
// QAbstractButton interface: isChecked(), setChecked() and clicked.
QAbstractButton* switchToggle(QWidget* parent) { return new SwitchToggle(parent); }

void setLabelColor(QLabel* label, const QColor& color) {
    // The palette for readers of the colour, and a style sheet of the label's own: the window's style
    // sheet colours every label and would hide a palette colour.
    const QString sheet = QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
    // The sheet text doubles as the record of the last colour set here, so a refresh that repeats
    // the colour stops before touching palette or style. Otherwise the label's whole style sheet
    // is replaced, and a rule given to it earlier is lost.
    if (label->styleSheet() == sheet) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(sheet);
}

QLabel* editorLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                    Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    setLabelColor(l, color);
    l->setAlignment(align);
    return l;
}

QLabel* leadingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return editorLabel(text, font, color, parent, Qt::AlignLeft | Qt::AlignVCenter);
}


// ---- Step arithmetic

double fineTuneUp(double value, double step, double max) { return toHundredths(std::min(value + step, max)); }

// The rounding also removes binary residue: 0.3 - 0.1 gives 0.19999999999999998, which is stored
// as 0.2. A step larger than the value ends at 0, as with 0.05 - 0.1.
double fineTuneDown(double value, double step) { return toHundredths(std::max(value - step, 0.0)); }

// The clamp applies to the result, not only to the step. A typed 45 therefore drops to 30 on
// either arrow, since both 45.1 and 44.9 lie above the limit. Nothing is rounded here, so repeated
// steps can carry tiny binary residue that the field's single decimal hides.
double fadeStepped(double value, bool up) {
    return std::clamp(value + (up ? kFadeStep : -kFadeStep), 0.0, kFadeStepperMax);
}

// The comparison is written so that NaN fails it as well and becomes 0, like a negative number.
double typedFadeTime(double typed) { return typed > 0 ? typed : 0; }

// ---- groupBox

EditorGroupBox::EditorGroupBox(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    title_ = editorLabel(title, QVFonts::system(11, QFont::DemiBold), EditorColors::boxTitle, this);
    column->addWidget(title_);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(6);
    // Stretch 1 gives spare height to the content column, so the title keeps its own height at the
    // top when the box grows.
    column->addLayout(content_, 1);
}

QString EditorGroupBox::title() const { return title_->text(); }

void EditorGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), EditorColors::boxGround, EditorColors::boxOutline, 6);
}

EditorGroupBox* groupBox(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new EditorGroupBox(title, parent);
    if (content) box->content()->addWidget(content);
    return box;
}

// ---- transportBtn

TransportButton::TransportButton(const QColor& color, std::string_view icon, QWidget* parent)
    : QAbstractButton(parent), color_(color), icon_(icon) {
    setFixedSize(48, 30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TransportButton::setFace(QSize size, double radius, double iconSize, QFont::Weight iconWeight) {
    setFixedSize(size);
    radius_ = radius;
    iconSize_ = iconSize;
    iconWeight_ = iconWeight;
    // Needed even when the size stays the same: a new radius or icon size alone would not cause a
    // repaint.
    update();
}

// An exact colour comparison: an amber that differs in a single component, alpha included, gets
// the white icon.
QColor TransportButton::iconColorFor(const QColor& ground) {
    return ground == toQColor(QVColor::btnPause) ? QColor(Qt::black) : QColor(Qt::white);
}

void TransportButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the face darkens while pressed. The icon colour is still chosen from color_, so the
    // black icon on amber does not flip to white during the press.
    paintRoundedPanel(p, QRectF(rect()), isDown() ? color_.darker(125) : color_, std::nullopt, radius_);
    ShellIcons::paint(p, QRectF(rect()), icon_, iconColor(), iconSize_, iconWeight_);
}

TransportButton* transportBtn(const QColor& color, std::function<void()> action, std::string_view icon,
                              QWidget* parent) {
    auto* b = new TransportButton(color, icon, parent);
    // The button is the connection's context and the lambda owns the action, so both end with the
    // button. Whatever the action captures by reference or pointer has to stay valid until then.
    // An empty action makes the click do nothing.
    QObject::connect(b, &QAbstractButton::clicked, b, [action = std::move(action)] {
        if (action) action();
    });
    return b;
}

// ---- markBadge and timeStat

EditorReadout::EditorReadout(Style style, const QString& title, const QString& value, const QColor& color,
                             QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(editorLabel(title, QVFonts::system(9), muted(), this));
    if (style == Style::badge) {
        value_ = editorLabel(value, QVFonts::mono(13, QFont::Bold), Qt::white, this);
        value_->setContentsMargins(8, 4, 8, 4);
        value_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(color.name()));
        // Together with the centred alignment this keeps the coloured ground as wide as the text
        // and its margins; a label that filled the column would draw it across the full width.
        value_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addWidget(value_, 0, Qt::AlignHCenter);
    } else {
        value_ = editorLabel(value, QVFonts::mono(14, QFont::Bold), color, this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        column->addWidget(value_);
    }
}

QString EditorReadout::value() const { return value_->text(); }

void EditorReadout::setValue(const QString& value) {
    if (value_->text() != value) value_->setText(value);
}

// Without a source the readout keeps the text from the constructor or the last setValue(). Setting
// a source changes nothing on screen until this runs, and from then on each refresh overwrites
// text set by hand.
void EditorReadout::refresh() {
    if (source_) setValue(source_());
}

EditorReadout* markBadge(const QString& title, const QString& value, const QColor& color, QWidget* parent) {
    return new EditorReadout(EditorReadout::Style::badge, title, value, color, parent);
}

EditorReadout* timeStat(const QString& title, const QString& value, const QColor& color, QWidget* parent) {
    return new EditorReadout(EditorReadout::Style::stat, title, value, color, parent);
}

// ---- fineTuneBlock

FineTuneBlock::FineTuneBlock(const QString& title, Binding<double> value, std::function<double()> max,
                             const QColor& tint, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), max_(std::move(max)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(editorLabel(title, QVFonts::system(10, QFont::DemiBold), tint, this));
    auto* steps = new QHBoxLayout;
    steps->setSpacing(2);
    steps->addStretch(1); // the columns stay together, centred
    for (int c = 0; c < int(kFineTuneSteps.size()); ++c) {
        auto* stepColumn = new QVBoxLayout;
        stepColumn->setSpacing(2);
        auto* up = arrowButton(QStringLiteral("\u25B2"), tint, this);
        auto* down = arrowButton(QStringLiteral("\u25BC"), tint, this);
        // The column index is captured by value; a reference to the loop variable would dangle by
        // the time an arrow is clicked.
        connect(up, &QToolButton::clicked, this, [this, c] { step(c, true); });
        connect(down, &QToolButton::clicked, this, [this, c] { step(c, false); });
        stepColumn->addWidget(up, 0, Qt::AlignHCenter);
        stepColumn->addWidget(editorLabel(kFineTuneSteps[std::size_t(c)].label, QVFonts::system(8, QFont::Medium),
                                    withAlpha(tint, 0.7), this));
        stepColumn->addWidget(down, 0, Qt::AlignHCenter);
        // Arrows are stored in pairs, up at 2c and down at 2c + 1, and arrow() relies on this
        // order. The array has six places for the three entries of kFineTuneSteps, so another step
        // size needs a larger array too.
        arrows_[std::size_t(2 * c)] = up;
        arrows_[std::size_t(2 * c + 1)] = down;
        steps->addLayout(stepColumn);
    }
    steps->addStretch(1);
    column->addLayout(steps);
    readout_ = editorLabel({}, QVFonts::mono(16, QFont::Bold), tint, this);
    column->addWidget(readout_);
    refresh();
}

// Starts from the bound value, not from the text on display, so a change made elsewhere is
// included. The upper limit is asked for at each press up and may move between presses: 59.95 plus
// 0.1 under a limit of 60 gives 60. With no limit function, v + s serves as its own bound and
// nothing is cut off.
void FineTuneBlock::step(int column, bool up) {
    const double s = kFineTuneSteps[std::size_t(column)].seconds;
    const double v = value_.get();
    if (value_.set) value_.set(up ? fineTuneUp(v, s, max_ ? max_() : v + s) : fineTuneDown(v, s));
    // Reads the value back instead of showing the computed one, so if the setter clamps or ignores
    // the write, the readout shows what was really kept.
    refresh();
}

void FineTuneBlock::refresh() {
    const QString text = QString::fromStdString(formatTimeMS(value_.get ? value_.get() : 0));
    if (readout_->text() != text) readout_->setText(text);
}

// Column 1 down is index 2 * 1 + 1 = 3. The index is not checked, so `column` must be 0 to 2.
QAbstractButton* FineTuneBlock::arrow(int column, bool up) const { return arrows_[std::size_t(2 * column + (up ? 0 : 1))]; }

QString FineTuneBlock::valueText() const { return readout_->text(); }

FineTuneBlock* fineTuneBlock(const QString& title, Binding<double> value, std::function<double()> max,
                             const QColor& tint, QWidget* parent) {
    return new FineTuneBlock(title, std::move(value), std::move(max), tint, parent);
}

// ---- fadeStepper

FadeStepper::FadeStepper(const QString& title, Binding<double> value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* caption = editorLabel(title, QVFonts::system(11), toQColor(QVColor::text), this, Qt::AlignLeft | Qt::AlignVCenter);
    caption->setFixedWidth(64);
    row->addWidget(caption);
    field_ = new QLineEdit(this);
    field_->setFixedWidth(48);
    field_->setAlignment(Qt::AlignRight);
    row->addWidget(field_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(1);
    up_ = arrowButton(QStringLiteral("\u25B2"), toQColor(QVColor::text), this);
    down_ = arrowButton(QStringLiteral("\u25BC"), toQColor(QVColor::text), this);
    // Overrides the 22 × 16 set by arrowButton() so that the two stacked arrows stay close to the
    // height of the field.
    up_->setFixedSize(18, 12);
    down_->setFixedSize(18, 12);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    row->addLayout(arrows);
    row->addStretch(1);
    const auto stepBy = [this](bool up) {
        if (value_.set) value_.set(fadeStepped(value_.get(), up));
        refresh();
    };
    // Each connection holds its own copy of stepBy, which outlives the constructor; the `this`
    // inside it stays valid because the block is also the connection's context.
    connect(up_, &QAbstractButton::clicked, this, [stepBy] { stepBy(true); });
    connect(down_, &QAbstractButton::clicked, this, [stepBy] { stepBy(false); });
    connect(field_, &QLineEdit::editingFinished, this, &FadeStepper::commitField);
    refresh();
}

void FadeStepper::commitField() {
    bool ok = false;
    const double typed = QLocale().toDouble(field_->text().trimmed(), &ok);
    // Empty or unreadable text leaves the bound value as it was, and so do infinity and NaN, which
    // can parse as numbers. A typed -3 is stored as 0.
    if (ok && std::isfinite(typed) && value_.set) value_.set(typedFadeTime(typed));
    // Has to come before refresh(), which returns early while the field has the focus. In this
    // order rejected text is replaced by the bound value, and accepted text is put in the
    // one-decimal form: 2.34 is stored but shown as 2.3.
    field_->clearFocus();
    refresh();
}

void FadeStepper::refresh() {
    if (field_->hasFocus()) return; // what is being typed stays
    // Uses the same default locale as commitField(), so the decimal separator shown here is the
    // one understood there.
    const QString text = QLocale().toString(value_.get ? value_.get() : 0.0, 'f', 1);
    if (field_->text() != text) {
        const QSignalBlocker quiet(field_);
        field_->setText(text);
    }
}

FadeStepper* fadeStepper(const QString& title, Binding<double> value, QWidget* parent) {
    return new FadeStepper(title, std::move(value), parent);
}

// ---- effectFader

EffectFader::EffectFader(const QString& title, TextSource display, Binding<double> value, double lo, double hi,
                         Binding<bool> on, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), value_(std::move(value)), on_(std::move(on)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    displayLabel_ = editorLabel({}, QVFonts::mono(9, QFont::DemiBold), muted(), this);
    column->addWidget(displayLabel_);
    ProfessionalFader::Config config;
    config.lo = lo;
    config.hi = hi;
    config.height = 100;
    fader_ = new ProfessionalFader(config, this);
    // No live handler: the fader writes its binding at every step and at the release.
    fader_->setCommitHandler([this](double v) {
        if (value_.set) value_.set(v);
    });
    // refresh() and faderOpacity() cast the fader's graphics effect to this type without a check,
    // so it must be set before the first refresh() and must not be removed or replaced by another
    // kind.
    fader_->setGraphicsEffect(new QGraphicsOpacityEffect(fader_));
    column->addWidget(fader_, 0, Qt::AlignHCenter);
    column->addWidget(editorLabel(title, QVFonts::system(10, QFont::DemiBold), toQColor(QVColor::text), this));
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(4);
    switchRow->addStretch(1);
    toggle_ = new SwitchToggle(this);
    toggleLabel_ = editorLabel({}, QVFonts::system(9, QFont::DemiBold), muted(), this);
    toggleLabel_->hide(); // the switch's label is hidden; it names the state for accessibility
    switchRow->addWidget(toggle_);
    switchRow->addStretch(1);
    column->addLayout(switchRow);
    // Listens to clicked, which setChecked() does not emit, so refresh() cannot trigger a write.
    // The button has already flipped when this runs; the refresh() then sets it to what the
    // binding reports, which turns it back if the write was not taken.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (on_.set) on_.set(checked);
        refresh();
    });
    state_ = editorLabel({}, QVFonts::system(8, QFont::Bold), muted(), this);
    column->addWidget(state_);
    refresh();
}

void EffectFader::refresh() {
    // Without a getter for the switch the effect counts as on, at full opacity.
    const bool on = on_.get ? on_.get() : true;
    if (value_.get) fader_->adopt(value_.get());
    const QString text = display_ ? display_() : QString();
    if (displayLabel_->text() != text) displayLabel_->setText(text);
    {
        // Keeps toggled from reaching code connected through toggle() when the state merely
        // follows the binding.
        const QSignalBlocker quiet(toggle_);
        toggle_->setChecked(on);
    }
    toggle_->setAccessibleName(on ? QStringLiteral("On") : QStringLiteral("Off"));
    toggleLabel_->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
    static_cast<QGraphicsOpacityEffect*>(fader_->graphicsEffect())->setOpacity(on ? 1.0 : 0.45);
    state_->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // stateColor() reads the switch, not the binding, so these two calls must stay after
    // setChecked(); before it they would take the colour of the previous state.
    setLabelColor(state_, stateColor());
    setLabelColor(toggleLabel_, stateColor());
}

double EffectFader::faderOpacity() const {
    return static_cast<QGraphicsOpacityEffect*>(fader_->graphicsEffect())->opacity();
}

QString EffectFader::displayText() const { return displayLabel_->text(); }
QString EffectFader::stateWord() const { return state_->text(); }
QColor EffectFader::stateColor() const { return toggle_->isChecked() ? EditorColors::on : muted(); }

EffectFader* effectFader(const QString& title, TextSource display, Binding<double> value, double lo, double hi,
                         Binding<bool> on, QWidget* parent) {
    return new EffectFader(title, std::move(display), std::move(value), lo, hi, std::move(on), parent);
}

// ---- labeledSlider

BoundSlider::BoundSlider(Binding<double> value, double lo, double hi, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), value_(std::move(value)), lo_(lo), hi_(hi) {
    setRange(0, kSteps);
    // The user's moves only (valueChanged also fires on a quiet refresh's setValue without the blocker).
    connect(this, &QSlider::sliderMoved, this, &BoundSlider::write);
    // Covers steps such as the arrow and page keys. At this signal sliderPosition() already has
    // the new place while value() still has the old one, hence the position is what gets written.
    connect(this, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove) return; // sliderMoved writes drags
        write(sliderPosition());
    });
    refresh();
}

// Linear from lo to hi: over -60 to 0, position 2500 of 10000 gives -60 + 60 * 0.25 = -45. The
// product is taken in double, so no integer division cuts it short.
double BoundSlider::valueAt(int position) const { return lo_ + (hi_ - lo_) * position / double(kSteps); }

// An empty or reversed range writes nothing, since every position would then map to a meaningless
// value.
void BoundSlider::write(int position) {
    if (value_.set && hi_ > lo_) value_.set(valueAt(position));
}

void BoundSlider::refresh() {
    // A held knob is left to the user, so a refresh caused by the drag's own write cannot move it.
    // The range test also keeps the division below from dividing by zero.
    if (isSliderDown() || !value_.get || !(hi_ > lo_)) return;
    const double v = value_.get();
    // NaN is caught first because clamp would pass it through and lround has no defined result for
    // it. This is the inverse of valueAt(): -45 over -60 to 0 gives 0.25 and position 2500.
    // Rounding to the nearest position, not down, lets a value written from a position return to
    // that position despite small floating-point error.
    const double f = std::isnan(v) ? 0.0 : std::clamp((v - lo_) / (hi_ - lo_), 0.0, 1.0);
    // Stops valueChanged from reaching outside listeners; the knob is still redrawn.
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(f * kSteps)));
}

LabeledSlider::LabeledSlider(const QString& label_, Binding<double> value, double lo, double hi, TextSource display,
                             QWidget* parent)
    : QWidget(parent), display_(std::move(display)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = editorLabel(label_, QVFonts::system(11), muted(), this, Qt::AlignLeft | Qt::AlignVCenter);
    caption->setFixedWidth(72);
    row->addWidget(caption);
    // The slider takes over the binding; the row keeps only the text source and has no write path
    // of its own.
    slider_ = new BoundSlider(std::move(value), lo, hi, this);
    row->addWidget(slider_, 1);
    displayLabel_ = editorLabel({}, QVFonts::mono(11, QFont::DemiBold), toQColor(QVColor::text), this,
                          Qt::AlignRight | Qt::AlignVCenter);
    // 48 pt, or what the longest readout of the tabs ("-0.30 dB") needs in this font.
    displayLabel_->setFixedWidth(
        std::max(48, QFontMetrics(displayLabel_->font()).horizontalAdvance(QStringLiteral("-0.00 dB")) + 2));
    row->addWidget(displayLabel_);
    refresh();
}

// The row does not listen to its slider, so during a drag the readout changes only if the owner
// answers the write with a refresh(). The text comes from the caller's source, not from the
// slider's position.
void LabeledSlider::refresh() {
    slider_->refresh();
    const QString text = display_ ? display_() : QString();
    if (displayLabel_->text() != text) displayLabel_->setText(text);
}

QString LabeledSlider::displayText() const { return displayLabel_->text(); }

LabeledSlider* labeledSlider(const QString& label, Binding<double> value, double lo, double hi, TextSource display,
                             QWidget* parent) {
    return new LabeledSlider(label, std::move(value), lo, hi, std::move(display), parent);
}

} // namespace qv
