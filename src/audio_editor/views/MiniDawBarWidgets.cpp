/*
 * Builds small bar widgets: buttons with an optional icon and tint, a chip with a letter and a
 * time, and a readout of playhead and length. A button carries its padding in a property, so that
 * a later tint can rebuild the whole style sheet. The chip is handed its time through setTime(),
 * whereas the readout stores no text: it reads state_ on each paint and relies on repaints being
 * requested, by signals and, during playback, by a timer as well.
 */
#include "audio_editor/views/MiniDawBarWidgets.h"

#include "audio_editor/MiniDawEditorState.h"
#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/TimeText.h"
#include "store/core/ViewServices.h"
#include "store/core/MiniDawPreview.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv::audioeditor {

namespace {

constexpr double kFrameInterval = 1.0 / 60; // the readout's fastest redraw

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

QPushButton* makeBarButton(const QString& text, std::string_view symbol, BarButtonSize size, const QString& tooltip,
                           QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus); // Space belongs to the transport, not to the last button clicked
    // A size other than mini and small gets the regular figures, here and for the padding.
    const double fontSize = size == BarButtonSize::mini ? 9 : size == BarButtonSize::small ? 11 : 12;
    button->setFont(QVFonts::system(fontSize, QFont::Medium));
    const char* padding = size == BarButtonSize::mini ? "1px 6px" : size == BarButtonSize::small ? "2px 8px" : "3px 10px";
    // Kept for setBarButtonTint(), because setting a style sheet replaces the whole of the old
    // one, padding included.
    button->setProperty("qvPadding", padding);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: %1; }").arg(padding));
    if (!symbol.empty()) {
        const double iconSize = size == BarButtonSize::regular ? 14 : 12;
        button->setIcon(ShellIcons::icon(symbol, QVChrome::text, iconSize));
        button->setIconSize(QSize(int(iconSize), int(iconSize)));
    }
    return button;
}

// Expects a button from makeBarButton(), whose qvPadding it needs. An invalid colour yields the
// same padding-only sheet that the button started with, which removes a tint.
void setBarButtonTint(QPushButton* button, const QColor& tint) {
    const QString padding = button->property("qvPadding").toString();
    QString sheet = QStringLiteral("QPushButton { padding: %1; }").arg(padding);
    if (tint.isValid()) {
        // One arg() call fills all the places: %1 the padding, %2 the tint for both background and
        // border, %3 the darker shade while pressed.
        sheet = QStringLiteral("QPushButton { padding: %1; background: %2; border-color: %2; }"
                               "QPushButton:pressed { background: %3; }")
                    .arg(padding, tint.name(), tint.darker(130).name());
    }
    // Qt restyles a button whenever a sheet is set, so repeated calls with the same tint stop
    // here.
    if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
}

// ---- MarkerChip ------------------------------------------------------------------------------------------

namespace {
constexpr int kChipPadH = 8, kChipPadV = 4, kChipSpacing = 5, kLetterWidth = 12, kTimeWidth = 58;

QFont letterFont() {
    QFont f = QVFonts::system(10, QFont::Bold);
    f.setStyleHint(QFont::SansSerif); // the rounded design face where the desktop has one
    return f;
}
QFont chipTimeFont() { return QVFonts::mono(11, QFont::Medium); }
} // namespace

MarkerChip::MarkerChip(QString letter, QColor color, QWidget* parent)
    : QWidget(parent), letter_(std::move(letter)), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // time_ starts empty; this gives the chip a time to show before its owner sets one.
    setTime(0);
}

void MarkerChip::setTime(double seconds) {
    const QString text = qs(formatTimeCompact(seconds));
    // Compares the formatted text, not the seconds, so a change too small to alter the display
    // causes no repaint.
    if (text == time_) return;
    time_ = text;
    update();
}

// The width does not depend on the time shown, so the bar does not shift as it changes: 2 * 8 + 12
// + 5 + 58 = 91 pixels.
QSize MarkerChip::sizeHint() const {
    const double h = std::max(QFontMetricsF(chipTimeFont()).height(), QFontMetricsF(letterFont()).height());
    return {kChipPadH * 2 + kLetterWidth + kChipSpacing + kTimeWidth, int(std::ceil(h)) + kChipPadV * 2};
}

void MarkerChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRoundedPanel(p, QRectF(rect()), toQColor(QVColor::mode), std::nullopt, 4);
    // At the hinted width of 91 this leaves 75 pixels, exactly the letter, the gap and the time:
    // 12 + 5 + 58.
    const QRectF inner = QRectF(rect()).adjusted(kChipPadH, kChipPadV, -kChipPadH, -kChipPadV);
    p.setFont(letterFont());
    p.setPen(color_);
    p.drawText(QRectF(inner.left(), inner.top(), kLetterWidth, inner.height()), Qt::AlignCenter, letter_);
    p.setFont(chipTimeFont());
    p.setPen(withAlpha(toQColor(QVColor::text), 0.92));
    const QRectF timeRect(inner.left() + kLetterWidth + kChipSpacing, inner.top(), kTimeWidth, inner.height());
    // A time wider than its 58 pixels is cut with an ellipsis instead of running past the chip's
    // edge.
    p.drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(chipTimeFont()).elidedText(time_, Qt::ElideRight, kTimeWidth));
}

// ---- TimeReadout -----------------------------------------------------------------------------------------

namespace {
QFont headFont() { return QVFonts::mono(13, QFont::DemiBold); }
QFont lengthFont() { return QVFonts::mono(12); }
constexpr int kReadoutSpacing = 4, kReadoutLeading = 4, kReadoutMinWidth = 120;
} // namespace

// Keeps a reference to the state, not a copy, so the state must outlive the readout.
TimeReadout::TimeReadout(MiniDawEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setMinimumWidth(kReadoutMinWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&state_.preview(), &MiniDawPreview::isPlayingChanged, this, &TimeReadout::followPlaying);
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments.
    connect(&state_.preview(), &MiniDawPreview::playheadChanged, this, qOverload<>(&QWidget::update));
    connect(&state_, &MiniDawEditorState::changed, this, qOverload<>(&QWidget::update));
    // Playback that is already running sends no start signal, so the timer is set up from the
    // current state here.
    followPlaying();
}

QString TimeReadout::playheadText() const { return qs(formatTimeMinutes(state_.preview().displayPlayhead())); }
QString TimeReadout::lengthText() const { return qs(formatTimeMinutes(state_.timelineSeconds())); }

void TimeReadout::followPlaying() {
    if (state_.preview().isPlaying()) {
        // The check on tick_ keeps a repeated signal from starting a second timer.
        if (!tick_) tick_ = state_.store.services.every(kFrameInterval, [this] { update(); });
    } else {
        tick_.reset();
    }
    // Runs in both cases, so the position is drawn once more after a stop, when tick_ is gone.
    update();
}

QSize TimeReadout::sizeHint() const {
    const QFontMetricsF head(headFont());
    // Measured on sample texts, not the current ones, so the hint stays the same while the digits
    // run; kReadoutMinWidth is its floor.
    const double w = kReadoutLeading + head.horizontalAdvance(QStringLiteral("00:00.00")) + kReadoutSpacing * 2 +
                     head.horizontalAdvance('/') + QFontMetricsF(lengthFont()).horizontalAdvance(QStringLiteral("00:00.00"));
    return {std::max(int(std::ceil(w)), kReadoutMinWidth), int(std::ceil(head.height())) + 4};
}

void TimeReadout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double midY = height() / 2.0;
    double x = kReadoutLeading;
    // Draws one piece and moves x past it, so the order of the calls is the order on screen.
    auto draw = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF m(font);
        p.setFont(font);
        p.setPen(color);
        // With a point, drawText() takes the baseline. For a height of 20, ascent 12 and descent 4
        // it lies at 10 + 4 = 14, and the text spans 2 to 18, centred.
        p.drawText(QPointF(x, midY + (m.ascent() - m.descent()) / 2), text);
        x += m.horizontalAdvance(text) + kReadoutSpacing;
    };
    const QColor muted = toQColor(QVColor::muted);
    draw(playheadText(), headFont(), toQColor(QVColor::text));
    draw(QStringLiteral("/"), lengthFont(), withAlpha(muted, 0.5));
    draw(lengthText(), lengthFont(), muted);
}

} // namespace qv::audioeditor
