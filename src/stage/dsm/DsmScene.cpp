#include "stage/dsm/DsmScene.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "model/stage/DsmLayout.h"
#include "shell/theme/QVFonts.h"
#include "stage/dsm/DsmFonts.h"

namespace qv {

namespace {

const QColor kGreen{61, 220, 151};
const QColor kAmber{232, 180, 74};
const QColor kRed{224, 69, 69};
const QColor kTeal{78, 201, 176, int(std::lround(0.85 * 255))};
const QColor kLightGrey{184, 192, 204};
const QColor kPaleGrey{197, 205, 216};
const QColor kLabelGrey{139, 149, 168};
const QColor kNextGrey{213, 219, 230};
const QColor kFlashRed{255, 59, 48};

constexpr double kPadX = 36, kPadY = 22, kColumnSpacing = 10, kHeaderSpacing = 12;
constexpr double kCueLightSize = 22, kProgressHeight = 10;
constexpr double kFillClockPoints = 220, kMessagePoints = 168;
// The message keeps this far from the blocks it must not cover.
constexpr double kMessageGap = 10;
constexpr double kLabelPoints = 14, kLabelTracking = 3;

double clampedTracking(std::optional<double> stored) {
    return stored && std::isfinite(*stored) ? std::clamp(*stored, -2.0, 24.0) : 0.0;
}

double alignFraction(const std::optional<std::string>& align) {
    if (align == "leading") return 0.22;
    if (align == "trailing") return 0.78;
    return 0.5;
}

double horizontalFraction(std::optional<double> x, const std::optional<std::string>& align) {
    return x ? dsmClampedFraction(*x) : alignFraction(align);
}

bool layoutIs(const DsmSceneInput& in, DsmLayout layout) { return dsmLayoutOrDefault(in.dsmTemplate) == layout; }

// A one-line block of its natural width centred on `centre`.
DsmTextBlock line(DsmRole role, QString text, QFont font, QColor color, QPointF centre) {
    const QVFonts::Measure m = QVFonts::measure(font, text);
    const QSizeF natural(m.advance, m.height);
    return {
        role,
        std::move(text),
        std::move(font),
        std::move(color),
        centre,
        QRectF(centre.x() - natural.width() / 2, centre.y() - natural.height() / 2, natural.width(), natural.height())};
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

double designPoints(const QFont& font) { return font.pointSizeF() * 96.0 / 72.0; }

QFont atPoints(QFont font, double points) {
    font.setPointSizeF(points * 72.0 / 96.0);
    return font;
}

// Where the glyphs of a one-line `text` centred on x = 0 reach to, left and right.
std::pair<double, double> inkReach(const QString& text, const QFont& font) {
    const QVFonts::Measure m = QVFonts::measure(font, text);
    const double left = -m.advance / 2;
    return {std::min(left, left + m.ink.left()), std::max(-left, left + m.ink.right())};
}

} // namespace

QFont dsmFittedToWidth(const QFont& font, const QString& text, double width) {
    if (text.isEmpty() || width <= 0) return font;
    const auto wide = [&](const QFont& f) {
        const auto [l, r] = inkReach(text, f);
        return r - l;
    };
    double w = wide(font);
    if (w <= width) return font;
    double points = std::max(1.0, designPoints(font) * width / w);
    QFont f = atPoints(font, points);
    for (int i = 0; i < 60 && points > 1 && wide(f) > width; ++i) {
        points = std::max(1.0, points * 0.97);
        f = atPoints(font, points);
    }
    return f;
}

namespace {

// A one-line block shrunk to fit between `left` and `right`, centred on `centre` where its glyphs stay
// between them, else moved in.
DsmTextBlock lineWithin(DsmRole role, QString text, const QFont& font, QColor color, QPointF centre, double left,
                        double right) {
    QFont f = dsmFittedToWidth(font, text, right - left);
    const auto [l, r] = inkReach(text, f);
    const double lo = left - l, hi = right - r;
    centre.setX(lo <= hi ? std::clamp(centre.x(), lo, hi) : (left + right) / 2);
    return line(role, std::move(text), std::move(f), std::move(color), centre);
}

// The message split at the space that leaves its two lines closest in width; none without a space.
std::optional<QStringList> balancedLines(const QString& text, const QFontMetricsF& fm) {
    std::optional<QStringList> best;
    double widest = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i > 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        const QString first = text.left(i).trimmed(), second = text.mid(i + 1).trimmed();
        if (first.isEmpty() || second.isEmpty()) continue;
        const double w = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (!best || w < widest) {
            best = QStringList{first, second};
            widest = w;
        }
    }
    return best;
}

// The size of `lines` as the painter lays them out, one under the other.
QSizeF linesSize(const QStringList& lines, const QFont& font) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::AlignHCenter, lines.join(QLatin1Char('\n'))).size();
}

struct MessageFit {
    QStringList lines;
    QFont font;
    QSizeF size;
};

// `lines` at the largest size up to the chosen one that fits width × height, measured in the font drawn
// (advances do not scale exactly with the size, so each step is measured again).
MessageFit fitLines(const QStringList& lines, const QFont& chosen, double width, double height) {
    double points = designPoints(chosen);
    QSizeF size = linesSize(lines, chosen);
    if (size.width() > 0 && size.height() > 0)
        points *= std::min({1.0, width / size.width(), height / size.height()});
    QFont font = atPoints(chosen, std::max(points, kDsmSmallestMessageSize));
    for (int i = 0; i < 60; ++i) {
        size = linesSize(lines, font);
        if ((size.width() <= width && size.height() <= height) || points <= kDsmSmallestMessageSize) break;
        points = std::max(kDsmSmallestMessageSize, points * 0.97);
        font = atPoints(chosen, points);
    }
    return {lines, font, size};
}

// The message in a space of width × height: one line when it fits at the floor size or more, else two
// lines when they are larger.
MessageFit fitMessage(const QString& text, const QFont& chosen, double width, double height, double floor) {
    MessageFit one = fitLines({text}, chosen, width, height);
    if (designPoints(one.font) >= floor) return one;
    const auto two = balancedLines(text, QFontMetricsF(chosen));
    if (!two) return one;
    MessageFit wrapped = fitLines(*two, chosen, width, height);
    return designPoints(wrapped.font) > designPoints(one.font) ? wrapped : one;
}

// The spans of [top, bottom] that no obstacle covers (each obstacle kept `gap` away).
std::vector<std::pair<double, double>> freeSpans(double top, double bottom, std::vector<QRectF> obstacles,
                                                 double gap) {
    std::sort(obstacles.begin(), obstacles.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    std::vector<std::pair<double, double>> spans;
    double from = top;
    for (const QRectF& o : obstacles) {
        if (const double end = std::min(bottom, o.top() - gap); end > from) spans.emplace_back(from, end);
        from = std::max(from, o.bottom() + gap);
    }
    if (bottom > from) spans.emplace_back(from, bottom);
    return spans;
}

// A centred column of one-line blocks around `centre` (the standby and next blocks), each kept between
// `left` and `right`.
void column(std::vector<DsmTextBlock>& out, std::vector<DsmTextBlock> rows, double spacing, QPointF centre,
            double left, double right) {
    for (auto& r : rows)
        r = lineWithin(r.role, r.text, r.font, r.color, {}, left, right);
    double total = -spacing;
    for (const auto& r : rows)
        total += r.box.height() + spacing;
    double top = centre.y() - total / 2;
    for (auto& r : rows) {
        const double h = r.box.height();
        out.push_back(lineWithin(r.role, r.text, r.font, r.color, QPointF(centre.x(), top + h / 2), left, right));
        top += h + spacing;
    }
}

QFont labelFont() { return dsmFont(DsmTypeface::mono, QFont::Bold, kLabelPoints, kLabelTracking); }

double standbyPoints(const DsmSceneInput& in) {
    const bool nextcue = layoutIs(in, DsmLayout::nextcue);
    const auto stored = dsmDrawableSize(in.extras.titleSize);
    const double size = stored ? std::clamp(*stored, 18.0, 220.0) : 56.0;
    return nextcue ? size * 1.12 : size;
}

double nextPoints(const DsmSceneInput& in) {
    const auto stored = dsmDrawableSize(in.extras.titleSize);
    return stored ? std::max(36.0, 0.62 * std::clamp(*stored, 18.0, 220.0)) : 36.0;
}

double messageFallback(const DsmSceneInput& in) {
    const auto& place = in.extras.messagePlace;
    if (place == "top") return 0.18;
    if (place == "belowClock") return 0.72;
    return 0.40;
}

double clockFallback(const DsmSceneInput& in, bool messageVisible) {
    if (dsmFillsClock(in) && messageVisible) {
        const auto& place = in.extras.messagePlace;
        if (place == "top") return 0.62;
        if (place == "belowClock") return 0.36;
        return 0.66;
    }
    return dsmFillsClock(in) ? 0.50 : 0.54;
}

// One block of the stage's middle: the clock, or the standby or next column, with where the layout puts it.
struct HeroUnit {
    std::vector<DsmTextBlock> rows; // at their chosen sizes, not yet placed
    double spacing = 0;
    QPointF centre;
    double stageWidth = 0;
};

// The unit's rows at `share` of their sizes (smaller where one is wider than the stage), centred on `centre`.
std::vector<DsmTextBlock> placeUnit(const HeroUnit& unit, double share, QPointF centre) {
    std::vector<DsmTextBlock> rows;
    for (const auto& r : unit.rows)
        rows.push_back(line(r.role, r.text, share < 1 ? atPoints(r.font, designPoints(r.font) * share) : r.font,
                            r.color, {}));
    std::vector<DsmTextBlock> out;
    column(out, std::move(rows), unit.spacing * share, centre, kPadX, unit.stageWidth - kPadX);
    return out;
}

QRectF inkOf(const std::vector<DsmTextBlock>& blocks) {
    QRectF r;
    for (const auto& b : blocks)
        r = r.united(dsmInkRect(b));
    return r;
}

bool acrossOverlap(const QRectF& a, const QRectF& b, double gap) {
    return a.left() < b.right() + gap && b.left() < a.right() + gap;
}

// The units at `share` of their sizes, each as near its place as it can be between `top` and `bottom` without
// lying on another above or below it; false when they do not all fit so.
bool settleUnits(const std::vector<HeroUnit>& units, double share, double top, double bottom,
                 std::vector<std::vector<DsmTextBlock>>& placed) {
    constexpr double kGap = 4; // the least room between the glyphs of two blocks
    std::vector<std::size_t> order(units.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return units[a].centre.y() < units[b].centre.y(); });
    placed.assign(units.size(), {});
    std::vector<QRectF> ink(units.size());
    const auto shift = [&](std::size_t i, double dy) {
        for (auto& b : placed[i]) {
            b.centre.ry() += dy;
            b.box.translate(0, dy);
        }
        ink[i].translate(0, dy);
    };
    for (std::size_t i : order) {
        placed[i] = placeUnit(units[i], share, units[i].centre);
        ink[i] = inkOf(placed[i]);
    }
    // Down from the top, each below those above it that it would meet; then up from the bottom.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        double least = top;
        for (std::size_t m = 0; m < k; ++m)
            if (acrossOverlap(ink[i], ink[order[m]], kGap)) least = std::max(least, ink[order[m]].bottom() + kGap);
        if (ink[i].top() < least) shift(i, least - ink[i].top());
    }
    for (std::size_t k = order.size(); k-- > 0;) {
        const std::size_t i = order[k];
        double most = bottom;
        for (std::size_t m = k + 1; m < order.size(); ++m)
            if (acrossOverlap(ink[i], ink[order[m]], kGap)) most = std::min(most, ink[order[m]].top() - kGap);
        if (ink[i].bottom() > most) shift(i, most - ink[i].bottom());
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (ink[i].top() < top - 0.5 || ink[i].bottom() > bottom + 0.5) return false;
        for (std::size_t j = i + 1; j < units.size(); ++j)
            if (ink[i].intersects(ink[j])) return false;
    }
    return true;
}

// The clock, standby and next blocks the layout shows, at their chosen sizes and fractional places.
std::vector<HeroUnit> heroUnits(const DsmSceneInput& in, QSizeF size) {
    const auto at = [&](double fx, double fy) { return QPointF(fx * size.width(), fy * size.height()); };
    const QString message = dsmDisplayedMessage(in);
    const bool fills = dsmFillsClock(in);
    const DsmStageExtras& x = in.extras;
    std::vector<HeroUnit> units;

    if (dsmShowsClock(in) || fills) {
        const QString text = dsmShowsClock(in) ? in.countdownText : QStringLiteral("——");
        const QFont font =
            dsmFont(dsmTypefaceOr(x.clockTypeface, DsmTypeface::mono), dsmWeightOr(x.clockWeight, QFont::Bold),
                    dsmClockPoints(in), clampedTracking(x.clockTracking));
        const double fy = dsmClampedFraction(x.clockY.value_or(clockFallback(in, !message.isEmpty())));
        units.push_back({{line(DsmRole::clock, text, font, dsmClockColor(in), {})},
                         0,
                         at(horizontalFraction(x.clockX, x.clockAlign), fy)});
    }
    if (!fills)
        if (const auto title = dsmVisibleStandbyTitle(in)) {
            HeroUnit standby{{}, 8, at(horizontalFraction(x.titleX, x.titleAlign), x.titleY ? dsmClampedFraction(*x.titleY) : 0.34)};
            if (layoutIs(in, DsmLayout::nextcue) || x.showNext)
                // "NOW" only over what plays: a cue standing by, or a pad merely selected, is not playing.
                standby.rows.push_back(line(DsmRole::nowLabel,
                                            in.standbySounding ? QStringLiteral("NOW") : QStringLiteral("STANDBY"),
                                            labelFont(), kLabelGrey, {}));
            const QFont font =
                dsmFont(dsmTypefaceOr(x.titleTypeface, DsmTypeface::sans), dsmWeightOr(x.titleWeight, QFont::Medium),
                        standbyPoints(in), clampedTracking(x.titleTracking));
            standby.rows.push_back(line(DsmRole::standbyTitle, *title, font, Qt::white, {}));
            units.push_back(std::move(standby));
        }
    if (!fills && x.showNext && in.nextTitle != QStringLiteral("—")) {
        HeroUnit next{{}, 6, at(0.5, x.nextY ? dsmClampedFraction(*x.nextY) : 0.78)};
        next.rows.push_back(line(DsmRole::nextLabel, QStringLiteral("NEXT"), labelFont(), kLabelGrey, {}));
        next.rows.push_back(line(DsmRole::nextTitle, in.nextTitle,
                                 dsmFont(DsmTypeface::sans, QFont::DemiBold, nextPoints(in), 0), kNextGrey, {}));
        units.push_back(std::move(next));
    }
    for (auto& unit : units)
        unit.stageWidth = size.width();
    return units;
}

// The message, fitted among everything else placed, above the other hero blocks and behind the header and
// footer.
void addMessage(const DsmSceneInput& in, QSizeF size, DsmScene& scene) {
    const QString message = dsmDisplayedMessage(in);
    if (message.isEmpty()) return;
    const DsmStageExtras& x = in.extras;
    const double points = dsmDrawableSize(x.messageSize).value_or(kMessagePoints);
    const QFont font = dsmFont(dsmTypefaceOr(x.messageTypeface, DsmTypeface::sans),
                               dsmWeightOr(x.messageWeight, QFont::Bold), points, clampedTracking(x.messageTracking));
    QColor color = in.live.messageFlashRed && in.messagePulse ? kFlashRed : QColor(Qt::white);
    if (in.live.messageFlash && in.messagePulse) color.setAlphaF(0.35f);
    const QPointF centre(horizontalFraction(x.messageX, x.messageAlign) * size.width(),
                         dsmClampedFraction(x.messageY.value_or(messageFallback(in))) * size.height());
    std::vector<QRectF> placed;
    for (const auto& t : scene.texts)
        placed.push_back(t.box);
    for (const auto& f : scene.fills)
        placed.push_back(f.rect);
    const QRectF clock = scene.text(DsmRole::clock) ? scene.text(DsmRole::clock)->box : QRectF();
    const auto hero = std::find_if(scene.texts.begin(), scene.texts.end(), [](const DsmTextBlock& t) {
        return t.role != DsmRole::clock && t.role != DsmRole::nowLabel && t.role != DsmRole::standbyTitle &&
               t.role != DsmRole::nextLabel && t.role != DsmRole::nextTitle;
    });
    scene.texts.insert(hero, fittedDsmMessage(message, font, color, centre, size, placed, clock));
}

// The header at the top and the progress bar, shot clock line and footer stacked from the bottom.
void addCanvasColumn(const DsmSceneInput& in, QSizeF size, DsmScene& scene) {
    const double left = kPadX, right = size.width() - kPadX, width = std::max(0.0, right - left);
    const DsmStageExtras& x = in.extras;

    // Header.
    const bool showTitle = x.showStageTitle.value_or(true);
    const auto cue = dsmCueLightColor(in);
    const QFont titleFont = dsmFont(DsmTypeface::mono, QFont::Bold, 15, 4);
    const QFont timeFont = dsmFont(DsmTypeface::mono, QFont::Medium, 22, 0);
    double rowHeight = 0;
    if (showTitle) rowHeight = std::max(rowHeight, lineHeight(titleFont));
    if (x.showTimeOfDay) rowHeight = std::max(rowHeight, lineHeight(timeFont));
    if (cue) rowHeight = std::max(rowHeight, kCueLightSize);
    const double midY = kPadY + rowHeight / 2;
    double rightEdge = right;
    if (cue) {
        scene.fills.push_back({DsmRole::cueLight, DsmFill::Shape::circle,
                               QRectF(right - kCueLightSize, midY - kCueLightSize / 2, kCueLightSize, kCueLightSize),
                               *cue});
        rightEdge = right - kCueLightSize - kHeaderSpacing;
    }
    if (x.showTimeOfDay) {
        const double w = QVFonts::measure(timeFont, in.timeOfDayText).advance;
        scene.texts.push_back(lineWithin(DsmRole::timeOfDay, in.timeOfDayText, timeFont, kLightGrey,
                                         QPointF(rightEdge - w / 2, midY), left, rightEdge));
        rightEdge = std::max(left, dsmInkRect(scene.texts.back()).left() - kHeaderSpacing);
    }
    // The title takes what the time and the light leave, from the left edge.
    if (showTitle) {
        const QFont font = dsmFittedToWidth(titleFont, in.dsmTitle, rightEdge - left);
        const double w = QVFonts::measure(font, in.dsmTitle).advance;
        scene.texts.push_back(
            lineWithin(DsmRole::stageTitle, in.dsmTitle, font, kTeal, QPointF(left + w / 2, midY), left, rightEdge));
    }

    // From the bottom up: footer, shot clock, progress bar.
    double bottom = size.height() - kPadY;
    const bool notes = in.dsmShowNotes && !in.notesLine.isEmpty();
    const bool bottomLine = in.dsmShowCustomText && !in.dsmCustomText.isEmpty();
    const QFont footerFont = dsmFont(DsmTypeface::sans, QFont::Medium, 22, 0);
    const auto wrapped = [&](DsmRole role, const QString& text, QColor color) {
        // Smaller where one word is wider than the stage or the lines would take more than a third of it.
        QFont font = footerFont;
        QRectF measured;
        for (int i = 0; i < 60; ++i) {
            measured = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text);
            if ((measured.width() <= width && measured.height() <= size.height() / 3) || designPoints(font) <= 6) break;
            font = atPoints(font, std::max(6.0, designPoints(font) * 0.95));
        }
        const QRectF box(left, bottom - measured.height(), width, measured.height());
        scene.texts.push_back({role, text, font, color, box.center(), box, true});
        bottom = box.top();
    };
    if (bottomLine) wrapped(DsmRole::bottomLine, in.dsmCustomText, kLightGrey);
    if (notes) {
        if (bottomLine) bottom -= 6;
        wrapped(DsmRole::notesLine, in.notesLine, kPaleGrey);
    }
    if (notes || bottomLine) bottom -= kColumnSpacing;
    if (in.dsmShowShotClock && in.shotClockEnabled) {
        const QFont font = dsmFont(DsmTypeface::mono, QFont::DemiBold, 36, 0);
        const double h = lineHeight(font);
        scene.texts.push_back(lineWithin(DsmRole::shotClock, in.shotClockText, font, kAmber,
                                         QPointF(size.width() / 2, bottom - h / 2), left, right));
        bottom -= h + kColumnSpacing;
    }
    if (x.showProgress && dsmShowsClock(in)) {
        const QRectF track(left, bottom - kProgressHeight, width, kProgressHeight);
        scene.fills.push_back({DsmRole::progressTrack, DsmFill::Shape::capsule, track, QColor(255, 255, 255, 31)});
        QRectF filled = track;
        filled.setWidth(width * std::max(0.02, dsmProgress(in)));
        scene.fills.push_back({DsmRole::progressFill, DsmFill::Shape::capsule, filled, dsmClockColor(in)});
    }
}

} // namespace

QRectF dsmInkRect(const DsmTextBlock& t) {
    if (t.wraps || t.lines > 1 || t.text.isEmpty()) return t.box;
    const QFontMetricsF fm(t.font);
    const double baseline = t.box.center().y() - fm.height() / 2 + fm.ascent();
    const double left = t.box.center().x() - fm.horizontalAdvance(t.text) / 2;
    return fm.tightBoundingRect(t.text).translated(left, baseline);
}

const DsmTextBlock* DsmScene::text(DsmRole role) const {
    for (const auto* list : {&texts, &overlayTexts})
        for (const auto& t : *list)
            if (t.role == role) return &t;
    return nullptr;
}

const DsmFill* DsmScene::fill(DsmRole role) const {
    for (const auto* list : {&fills, &overlayFills})
        for (const auto& f : *list)
            if (f.role == role) return &f;
    return nullptr;
}

bool dsmShowsClock(const DsmSceneInput& in) {
    return in.dsmShowCountdown || (in.dsmShowGameClock && in.gameClockEnabled);
}

bool dsmFillsClock(const DsmSceneInput& in) {
    return layoutIs(in, DsmLayout::countdown) || in.extras.clockScale == DsmClockScale::fill;
}

double dsmClockPoints(const DsmSceneInput& in) {
    if (const auto stored = dsmDrawableSize(in.extras.clockPoints)) return *stored;
    if (dsmFillsClock(in)) return kFillClockPoints;
    double base = 112;
    switch (dsmLayoutOrDefault(in.dsmTemplate)) {
    case DsmLayout::walkup:
    case DsmLayout::timeout: base = 168; break;
    case DsmLayout::nextcue: base = 84; break;
    case DsmLayout::standard:
    case DsmLayout::countdown: break;
    }
    return in.extras.clockScale == DsmClockScale::large ? base * 1.28 : base;
}

QColor dsmClockColor(const DsmSceneInput& in) {
    if (in.gameClockDirection == GameClockDirection::countUp) return kAmber;
    const double remaining = in.gameClockSeconds;
    if (in.extras.wrapRedOn.value_or(true) && remaining <= in.extras.wrapRedSec) return kRed;
    if (in.extras.wrapYellowOn.value_or(true) && remaining <= in.extras.wrapYellowSec) return kAmber;
    return kGreen;
}

double dsmProgress(const DsmSceneInput& in) {
    const double length = std::isfinite(in.gameClockDurationSec) ? std::max(0.01, in.gameClockDurationSec) : 0.01;
    const double share = in.gameClockSeconds / length;
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

std::optional<QColor> dsmCueLightColor(const DsmSceneInput& in) {
    switch (in.live.cueLight) {
    case DsmCueLight::off: return std::nullopt;
    case DsmCueLight::standby: return kAmber;
    case DsmCueLight::go: return kGreen;
    case DsmCueLight::automatic:
        if (!in.gameClockEnabled) return std::nullopt;
        return in.gameClockRunning ? kGreen : kAmber;
    }
    return std::nullopt;
}

QString dsmDisplayedMessage(const DsmSceneInput& in) {
    if (in.preview) {
        const QString draft = in.previewDraft.trimmed();
        if (!draft.isEmpty()) return draft;
    }
    return in.live.stageMessage.trimmed();
}

std::optional<QString> dsmVisibleStandbyTitle(const DsmSceneInput& in) {
    if (!in.dsmShowStandbyTitle) return std::nullopt;
    const QString title = in.standbyTitle.trimmed();
    if (title.isEmpty() || title == QStringLiteral("—") ||
        title.compare(QStringLiteral("Untitled"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return title;
}

std::optional<double> dsmDrawableSize(std::optional<double> stored) {
    if (!stored || !std::isfinite(*stored) || *stored <= 0) return std::nullopt;
    return std::min(*stored, kDsmLargestTextSize);
}

double dsmClampedFraction(double v) { return std::isnan(v) ? 0.06 : std::clamp(v, 0.06, 0.94); }

DsmTextBlock fittedDsmMessage(const QString& text, const QFont& chosen, const QColor& color, QPointF centre,
                              QSizeF canvas, const std::vector<QRectF>& placed, const QRectF& clock) {
    const double width = std::max(1.0, canvas.width() - 2 * kPadX);
    const double top = kPadY, bottom = std::max(top + 1, canvas.height() - kPadY);
    // The floor follows the surface: what reads from the stage on a small screen is too small on a large one.
    const double floor = std::min(designPoints(chosen), kDsmMessageFloorShare * canvas.height());
    // Where it may go: clear of everything placed (the stage makes room by drawing its other blocks smaller
    // first). The span is chosen by its height alone, so that a long message sits where a short one does:
    // the one nearest the chosen place that holds a line at the floor size, else the tallest.
    (void)clock;
    const double floorLine = lineHeight(atPoints(chosen, floor));
    std::optional<std::pair<double, double>> span;
    double spanDistance = 0;
    bool spanRoomy = false;
    for (const auto& s : freeSpans(top, bottom, placed, kMessageGap)) {
        const bool roomy = s.second - s.first >= floorLine;
        const double distance = std::max({0.0, s.first - centre.y(), centre.y() - s.second});
        const bool better = !span || (roomy && (!spanRoomy || distance < spanDistance)) ||
                            (!roomy && !spanRoomy && s.second - s.first > span->second - span->first);
        if (better) {
            span = s;
            spanDistance = distance;
            spanRoomy = roomy;
        }
    }
    struct Choice {
        MessageFit fit;
        std::pair<double, double> span;
    };
    const std::pair<double, double> where = span.value_or(std::pair{top, bottom});
    const Choice choice{fitMessage(text, chosen, width, where.second - where.first, floor), where};

    // As near the chosen place as the text fits, inside the surface and its span.
    const QSizeF size = choice.fit.size;
    const double left = kPadX + size.width() / 2, right = canvas.width() - kPadX - size.width() / 2;
    const double cx = left <= right ? std::clamp(centre.x(), left, right) : canvas.width() / 2;
    const double cy = std::clamp(centre.y(), choice.span.first + size.height() / 2,
                                 std::max(choice.span.first + size.height() / 2, choice.span.second - size.height() / 2));
    const QPointF at(cx, cy);
    DsmTextBlock block{DsmRole::message, choice.fit.lines.join(QLatin1Char('\n')), choice.fit.font, color, at,
                       QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height())};
    block.lines = int(choice.fit.lines.size());
    return block;
}

DsmScene buildDsmScene(const DsmSceneInput& in, QSizeF size) {
    DsmScene scene;
    scene.size = size;
    if (in.live.blackout) {
        scene.blackout = true;
        return scene;
    }
    if (in.live.videoActive) {
        if (in.preview) {
            const QString title = in.live.videoTitle.isEmpty() ? QStringLiteral("VIDEO") : in.live.videoTitle;
            scene.texts.push_back(line(DsmRole::videoTitle, title, dsmFont(DsmTypeface::sans, QFont::DemiBold, 28, 0),
                                       QColor(255, 255, 255, int(std::lround(0.72 * 255))),
                                       QPointF(size.width() / 2, size.height() / 2)));
        } else {
            scene.videoArea = QRectF(QPointF(0, 0), size);
        }
        if (in.dsmOverlayOnVideo) addDsmVideoOverlay(in, size, scene);
        return scene;
    }
    if (!in.idleImage.isNull() && in.idleImage.width() > 0 && in.idleImage.height() > 0) {
        const double scale = std::max(size.width() / in.idleImage.width(), size.height() / in.idleImage.height());
        const QSizeF drawn(in.idleImage.width() * scale, in.idleImage.height() * scale);
        scene.idleImage = in.idleImage;
        scene.idleRect =
            QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    }
    // The header, bar and footer first: the middle blocks keep between them.
    DsmScene column;
    addCanvasColumn(in, size, column);
    double top = kPadY, bottom = size.height() - kPadY;
    const auto header = [](DsmRole role) {
        return role == DsmRole::stageTitle || role == DsmRole::timeOfDay || role == DsmRole::cueLight;
    };
    const auto bound = [&](DsmRole role, const QRectF& r) {
        if (header(role))
            top = std::max(top, r.bottom() + kColumnSpacing);
        else
            bottom = std::min(bottom, r.top() - kColumnSpacing);
    };
    for (const auto& t : column.texts)
        bound(t.role, t.box);
    for (const auto& f : column.fills)
        bound(f.role, f.rect);

    // The clock, standby and next blocks as near their places as they can be without lying on one another,
    // drawn smaller together where the stage has not the room, and smaller again while a message would be
    // squeezed below half its floor (the message never lies on them).
    const std::vector<HeroUnit> units = heroUnits(in, size);
    const QString message = dsmDisplayedMessage(in);
    // Room enough for the message: half its floor, or what it has on a stage of nothing else where that is
    // less (a long message on a narrow stage is held by the width, not by the other blocks).
    double messageRoom = 0;
    if (!message.isEmpty()) {
        DsmScene bare = scene;
        addMessage(in, size, bare);
        const double floor = std::min(dsmDrawableSize(in.extras.messageSize).value_or(kMessagePoints),
                                      kDsmMessageFloorShare * size.height());
        messageRoom = std::min(floor / 2, 0.9 * designPoints(bare.text(DsmRole::message)->font));
    }
    constexpr double kShares[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4};
    const DsmScene base = scene;
    for (const double share : kShares) {
        std::vector<std::vector<DsmTextBlock>> placed;
        bool fits = settleUnits(units, share, top, bottom, placed);
        // Where even the smallest sizes do not fit (sizes stored far beyond the stage), each block stays at
        // its own place rather than being pushed off the stage.
        if (!fits && share == kShares[std::size(kShares) - 1])
            for (std::size_t i = 0; i < units.size(); ++i)
                placed[i] = placeUnit(units[i], share, units[i].centre);
        DsmScene trial = base;
        // Back to front: the middle blocks (the message last, above them), then the header, bar and footer.
        for (auto& blocks : placed)
            trial.texts.insert(trial.texts.end(), blocks.begin(), blocks.end());
        trial.texts.insert(trial.texts.end(), column.texts.begin(), column.texts.end());
        trial.fills = column.fills;
        addMessage(in, size, trial);
        const DsmTextBlock* said = message.isEmpty() ? nullptr : trial.text(DsmRole::message);
        const bool roomy = !said || designPoints(said->font) >= messageRoom - 0.01;
        scene = std::move(trial);
        if (fits && roomy) break;
    }
    return scene;
}

} // namespace qv
