/*
 * Paints one rounded bar per band from the live spectrum. A published spectrum only schedules a
 * repaint; the levels are fetched when painting happens, so several notices in a row can end in a
 * single draw. The LiveSound object is held by reference and must outlive the widget.
 */
#include "editors/eq/CueEQRTABars.h"

#include <QPainter>

#include <algorithm>

#include "editors/eq/EQBands.h"
#include "shell/theme/QVChrome.h"
#include "store/core/LiveSound.h"

namespace qv {

namespace {

const QColor kBarColor(46, 174, 122);

} // namespace

CueEQRTABars::CueEQRTABars(const LiveSound& live, const Style& style, QWidget* parent)
    : QWidget(parent), live_(live), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(int(style.maxHeight));
    connect(&live_, &LiveSound::spectrumChanged, this, [this] {
        // A hidden widget needs no update, because showing it paints from the spectrum of that
        // moment.
        if (isVisible()) update();
    });
}

QRectF CueEQRTABars::barRect(std::size_t i) const { return barRect(i, live_.spectrum()); }

QRectF CueEQRTABars::barRect(std::size_t i, const std::vector<float>& spectrum) const {
    // At least 1, so that a style without bands does not divide by zero.
    const auto n = double(std::max<std::size_t>(style_.bandCount, 1));
    // With 15 bands, spacing 2 and a width of 328 a bar is (328 - 28) / 15 = 20 wide, and bar 3
    // starts at 66.
    const double w = std::max((width() - style_.spacing * (n - 1)) / n, 0.0);
    const double h = rtaBarHeight(style_.maxHeight, rtaBarLevel(spectrum, i));
    return {double(i) * (w + style_.spacing), height() - h, w, h};
}

void CueEQRTABars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kBarColor, style_.opacity));
    // Fetched once, so the bars of one frame share the same spectrum.
    const std::vector<float> spectrum = live_.spectrum();
    for (std::size_t i = 0; i < style_.bandCount; ++i)
        p.drawRoundedRect(barRect(i, spectrum), 2, 2);
}

} // namespace qv
