/*
 * Formats percentages and provides the stepper that pages bind to their values. TabStepper keeps
 * no copy of the value: a press reads it through the binding, steps it with stepperStepped(),
 * writes it if it changed and then refreshes the label and buttons from the source again. When the
 * value changes elsewhere, the owner has to call refresh().
 */
#include "editors/cue/tabs/TabControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

namespace {

// Cuts toward zero, so 35.9 gives 35 and −35.9 gives −35. The range is tested before the cast
// because converting a double that does not fit the integer is undefined behaviour.
QString truncatedPercent(double hundredfold) {
    hundredfold = std::trunc(hundredfold);
    // 2^63 is the first value that no longer fits.
    if (!std::isfinite(hundredfold) || std::fabs(hundredfold) >= 9223372036854775808.0)
        return QStringLiteral("\u2014%");
    return QString::number(static_cast<std::int64_t>(hundredfold)) + QLatin1Char('%');
}

} // namespace

QString wholePercent(double fraction) { return truncatedPercent(fraction * 100); }

// The product must be rounded in float before it is widened: 0.35f widened first is about
// 0.34999999, and its hundredfold would be cut to 34.
QString wholePercent(float fraction) { return truncatedPercent(double(fraction * 100.0f)); }

QLabel* tabCaption(const QString& text, double size, QWidget* parent) {
    QLabel* caption =
        editorLabel(text, QVFonts::system(size), toQColor(QVColor::muted), parent, Qt::AlignLeft | Qt::AlignVCenter);
    caption->setWordWrap(true);
    return caption;
}

double stepperStepped(double value, double lo, double hi, double step, bool up) {
    double next = value + (up ? step : -step);
    // Guards the division; a step of 0 leaves the value to the clamp alone.
    if (step > 0) {
        const double onGrid = std::round(next / step) * step;
        // 0.7 + 0.1 comes out as 0.7999999999999999 and lands on 0.8, while 0.25 + 0.1 lies half a
        // step off the grid and stays near 0.35.
        if (std::fabs(next - onGrid) < step * 1e-9) next = onGrid;
    }
    // Clamping comes last, so 127 + 1 ends at 127 and a value that started outside the range is
    // brought back into it.
    return std::clamp(next, lo, hi);
}

namespace {

QToolButton* stepperButton(const QString& glyph, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setFont(QVFonts::system(11, QFont::Bold));
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(20, 18);
    // The disabled colour is written as HexArgb because the plain name() drops the alpha.
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
                                    " padding: 0; }"
                                    "QToolButton:pressed { background: %3; }"
                                    "QToolButton:disabled { color: %4; }")
                         .arg(toQColor(QVColor::text).name(), toQColor(QVColor::panelElevated).name(),
                              toQColor(QVColor::border).name(),
                              withAlpha(toQColor(QVColor::muted), 0.5).name(QColor::HexArgb)));
    return b;
}

} // namespace

TabStepper::TabStepper(TextSource label, Binding<double> value, double lo, double hi, double step, QWidget* parent)
    : QWidget(parent), labelSource_(std::move(label)), value_(std::move(value)), lo_(lo), hi_(hi), step_(step) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    label_ = editorLabel({}, QVFonts::mono(11, QFont::DemiBold), toQColor(QVColor::text), this);
    // A small well, so that "—" reads as a value and not as the minus beside it.
    label_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
                                         " padding: 1px 6px; }")
                              .arg(toQColor(QVColor::text).name(), toQColor(QVColor::meterWell).name(),
                                   toQColor(QVColor::border).name()));
    label_->setMinimumWidth(44);
    label_->setAlignment(Qt::AlignCenter);
    row->addWidget(label_);
    row->addSpacing(3);
    down_ = stepperButton(QStringLiteral("\u2212"), this);
    up_ = stepperButton(QStringLiteral("+"), this);
    row->addWidget(down_);
    row->addWidget(up_);
    connect(down_, &QAbstractButton::clicked, this, [this] { press(false); });
    connect(up_, &QAbstractButton::clicked, this, [this] { press(true); });
    // Needs the label and both buttons to exist, and calls the label source and getter at once, so
    // whatever they capture must be ready before construction.
    refresh();
}

void TabStepper::press(bool up) {
    if (!value_.get || !value_.set) return;
    const double v = value_.get();
    const double next = stepperStepped(v, lo_, hi_, step_, up);
    // At an end of the range the clamp returns the same value, and the setter is not called.
    if (next != v) value_.set(next);
    // Reads the value back, so the label shows what the setter actually stored.
    refresh();
}

void TabStepper::refresh() {
    const QString text = labelSource_ ? labelSource_() : QString();
    if (label_->text() != text) label_->setText(text);
    const double v = value_.get ? value_.get() : lo_;
    // A value beyond an end also disables that end's button, while the other one still leads back
    // into the range.
    down_->setEnabled(!(v <= lo_));
    up_->setEnabled(!(v >= hi_));
}

QString TabStepper::labelText() const { return label_->text(); }

} // namespace qv
