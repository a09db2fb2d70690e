// The bar the stage display lays over its video.
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "stage/dsm/DsmFonts.h"
#include "stage/dsm/DsmScene.h"

namespace qv {

namespace {

// These are in scene units; the painter scales them with the rest of the stage.
constexpr double kBarPadding = 16;
constexpr double kBarColumnSpacing = 4;
constexpr double kBarItemSpacing = 8;
constexpr double kBarCueLight = 14;
const QColor kBarLabelColor(78, 201, 176);

// A one-line block whose box starts at `left` with its middle at `middleY`.
DsmTextBlock barBlock(DsmRole role, const QString& text, const QFont& font, const QColor& color, double left,
                       double middleY) {
    // Measures the font as given, so a title has to be fitted to its room before it comes here.
    const QFontMetricsF fm(font);
    const QSizeF natural(fm.horizontalAdvance(text), fm.height());
    const QRectF box(left, middleY - natural.height() / 2, natural.width(), natural.height());
    return {role, text, font, color, box.center(), box};
}

} // namespace

// Sets the bar's height from its tallest part, then places the light and the clock from the right
// and gives the titles the rest. Texts and fills are appended, so call it once for a scene.
void addDsmVideoOverlay(const DsmSceneInput& in, QSizeF size, DsmScene& scene) {
    const QFont labelFont = dsmFont(DsmTypeface::mono, QFont::Bold, 11, 0);
    const QFont titleFont = dsmFont(DsmTypeface::sans, QFont::DemiBold, 18, 0);
    const QFont clockFont = dsmFont(DsmTypeface::mono, QFont::Bold, 28, 0);
    const QString title = in.live.videoTitle.isEmpty() ? in.standbyTitle : in.live.videoTitle;
    // A clock without text takes no room in the bar.
    const bool clock = dsmShowsClock(in) && !in.countdownText.isEmpty();
    const auto cueLight = dsmCueLightColor(in);

    const double labelHeight = QFontMetricsF(labelFont).height();
    // Measured before any shrinking, so a long title does not change the bar's height.
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double column = labelHeight + kBarColumnSpacing + titleHeight;
    // With a column of 39, a clock of 37 and a light of 14, the content is 39, the middle 35.5 and
    // the bar 71 high.
    const double content = std::max({column, clock ? QFontMetricsF(clockFont).height() : 0.0,
                                     cueLight ? kBarCueLight : 0.0});
    const double middle = kBarPadding + content / 2;

    // NaN is caught first because clamp would let it through to the rounding; it gives a fully
    // transparent bar. An opacity of 0.55 becomes alpha 140.
    double opacity = std::isnan(in.dsmOverlayOpacity) ? 0.0 : std::clamp(in.dsmOverlayOpacity, 0.0, 1.0);
    scene.videoOverlay = true;
    scene.overlayBar = QRectF(0, 0, size.width(), content + 2 * kBarPadding);
    scene.overlayColor = QColor(0, 0, 0, int(std::lround(opacity * 255)));

    // From the right edge inwards: the cue light, then the clock.
    double right = size.width() - kBarPadding;
    if (cueLight) {
        scene.overlayFills.push_back({DsmRole::overlayCueLight, DsmFill::Shape::circle,
                               QRectF(right - kBarCueLight, middle - kBarCueLight / 2, kBarCueLight, kBarCueLight),
                               *cueLight});
        // On a width of 960 the light covers 930 to 944, and the next item ends at 922.
        right -= kBarCueLight + kBarItemSpacing;
    }
    if (clock) {
        const double width = QFontMetricsF(clockFont).horizontalAdvance(in.countdownText);
        scene.overlayTexts.push_back(
            barBlock(DsmRole::overlayClock, in.countdownText, clockFont, dsmClockColor(in), right - width, middle));
        // A clock 100 wide then covers 822 to 922 and leaves `right` at 814.
        right -= width + kBarItemSpacing;
    }

    // The titles take what the clock and the light leave, smaller where they are longer.
    const double room = std::max(1.0, right - kBarPadding);
    // The label and the title are each centred in a slot of unshrunk height, so a shrunk line
    // keeps its middle and the other line does not move.
    const double columnTop = middle - column / 2;
    scene.overlayTexts.push_back(barBlock(DsmRole::overlayLabel, in.dsmTitle,
                                          dsmFittedToWidth(labelFont, in.dsmTitle, room), kBarLabelColor, kBarPadding,
                                          columnTop + labelHeight / 2));
    scene.overlayTexts.push_back(barBlock(DsmRole::overlayTitle, title, dsmFittedToWidth(titleFont, title, room),
                                          Qt::white, kBarPadding,
                                          columnTop + labelHeight + kBarColumnSpacing + titleHeight / 2));
}

} // namespace qv
