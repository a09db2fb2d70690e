#include "stage/scoreboard/ScoreboardSurfaceView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "shell/theme/QVFonts.h"
#include "shell/theme/ThemedWidgets.h"
#include "stage/scoreboard/ScoreboardLook.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

using themed::qs;
constexpr double kInset = 36;
constexpr double kRowGap = 24;
constexpr double kTeamGap = 48;
constexpr double kBlockGap = 10;
constexpr double kBlockWidth = 160;
// A name longer than this is drawn smaller, so that one long name does not shrink the whole row of teams.
constexpr double kLongestName = 480;

QFont scaled(QFont font, double share) {
    if (share < 1) font.setPointSizeF(font.pointSizeF() * share);
    return font;
}

/// A row of the board: its texts placed from the row's top, and its height.
struct Row {
    std::vector<ScoreboardSurfaceView::Text> texts;
    double height = 0;
};

/// One centred line, shrunk to the board's width.
Row centredLine(const QString& text, const QFont& font, const QColor& color, const QRectF& area) {
    const QFont f = QVFonts::fitted(font, text, area.width(), 0.02);
    const QVFonts::Measure m = QVFonts::measure(f, text);
    const double w = std::min(area.width(), m.advance);
    return {{{text, f, color, QRectF(area.center().x() - w / 2, 0, w, m.height)}}, m.height};
}

/// Home block, dash, away block; the whole row scaled down together when it is wider than the board.
Row teamsRow(const ShowOptions& o, const QRectF& area) {
    struct Block {
        QString name, score;
        QColor accent;
        QFont nameFont;
    };
    const auto block = [&](const std::string& name, std::int64_t score, const QColor& accent) {
        const QString upper = qs(name).toUpper();
        return Block{upper, QString::number(score), accent,
                     QVFonts::fitted(QVFonts::system(18, QFont::Bold), upper, kLongestName, 0.02)};
    };
    const Block blocks[] = {block(o.scoreboardHomeName, o.scoreboardHomeScore, scoreboard::home()),
                            block(o.scoreboardAwayName, o.scoreboardAwayScore, scoreboard::away())};
    const QString dash = QStringLiteral("—");
    const auto widths = [&](double share, double out[3]) {
        const QFont score = scaled(QVFonts::mono(72, QFont::Bold), share);
        for (int i = 0; i < 2; ++i)
            out[i * 2] = std::max({kBlockWidth * share,
                                   QVFonts::measure(scaled(blocks[i].nameFont, share), blocks[i].name).advance,
                                   QVFonts::measure(score, blocks[i].score).advance});
        out[1] = QVFonts::measure(scaled(QVFonts::system(36, QFont::Light), share), dash).advance;
        return out[0] + out[1] + out[2] + 2 * kTeamGap * share;
    };
    double w[3];
    double share = std::min(1.0, area.width() / widths(1, w));
    double total = widths(share, w);
    // Advances do not scale exactly with the size: the row is measured at the share drawn, and made smaller
    // until it fits.
    for (int i = 0; i < 40 && total > area.width(); ++i) {
        share *= std::min(0.99, area.width() / total);
        total = widths(share, w);
    }
    const QFont nameFont = scaled(QVFonts::system(18, QFont::Bold), share);
    const QFont scoreFont = scaled(QVFonts::mono(72, QFont::Bold), share);
    const QFont dashFont = scaled(QVFonts::system(36, QFont::Light), share);
    const double nameH = QFontMetricsF(nameFont).height(), scoreH = QFontMetricsF(scoreFont).height();
    const double height = nameH + kBlockGap * share + scoreH;
    Row row{{}, height};
    double x = area.center().x() - total / 2;
    for (int i = 0; i < 2; ++i) {
        const Block& b = blocks[i];
        row.texts.push_back({b.name, scaled(b.nameFont, share), b.accent, QRectF(x, 0, w[i * 2], nameH)});
        row.texts.push_back({b.score, scoreFont, Qt::white, QRectF(x, nameH + kBlockGap * share, w[i * 2], scoreH)});
        x += w[i * 2] + kTeamGap * share;
        if (i == 0) {
            const double dashH = QFontMetricsF(dashFont).height();
            row.texts.push_back({dash, dashFont, QColor(46, 56, 76), QRectF(x, (height - dashH) / 2, w[1], dashH)});
            x += w[1] + kTeamGap * share;
        }
    }
    return row;
}

} // namespace

ScoreboardSurfaceView::ScoreboardSurfaceView(const Clocks& clocks, const ShowDocument& document, QWidget* parent)
    : QWidget(parent), clocks_(clocks), document_(document) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clock ticks and clock operations ask for the redraw; edits of names, scores and texts persist the
    // options, which announces them.
    connect(&clocks_, &Clocks::surfacesRefreshRequested, this, qOverload<>(&QWidget::update));
    connect(&document_, &ShowDocument::showOptionsChanged, this, qOverload<>(&QWidget::update));
}

double ScoreboardSurfaceView::scaleFor(QSizeF size) {
    const double s = std::min(size.width() / kDesignSize.width(), size.height() / kDesignSize.height());
    return s > 0 ? s : 1;
}

std::vector<ScoreboardSurfaceView::Text> ScoreboardSurfaceView::layout(QSizeF canvas) const {
    const ShowOptions& o = document_.showOptions();
    const QRectF area = QRectF(QPointF(0, 0), canvas).adjusted(kInset, kInset, -kInset, -kInset);
    std::vector<Row> rows;
    if (o.scoreboardShowPeriod)
        rows.push_back(centredLine(QStringLiteral("PERIOD  ") + qs(o.scoreboardPeriodLabel),
                                   QVFonts::tracked(QVFonts::mono(16, QFont::Bold), 3), scoreboard::grey(), area));
    if (o.scoreboardShowGameClock && o.gameClockEnabled)
        rows.push_back(centredLine(qs(clocks_.gameClock().format(o.gameClockStyle)), QVFonts::mono(80, QFont::Bold),
                                   scoreboard::teal(), area));
    if (o.scoreboardShowShotClock && o.shotClockEnabled)
        rows.push_back(centredLine(qs(clocks_.shotClock().formatTenths()), QVFonts::mono(40, QFont::Bold),
                                   scoreboard::amber(), area));
    if (o.scoreboardShowHomeAway) rows.push_back(teamsRow(o, area));
    // The line exactly as typed: no translation lookup, no case change.
    if (!o.scoreboardCustomText.empty())
        rows.push_back(centredLine(qs(o.scoreboardCustomText), QVFonts::system(18), QColor(184, 192, 204), area));

    double total = 0;
    for (const Row& r : rows)
        total += r.height;
    if (!rows.empty()) total += kRowGap * double(rows.size() - 1);
    double top = (canvas.height() - total) / 2;
    std::vector<Text> out;
    for (const Row& r : rows) {
        for (Text t : r.texts) {
            t.rect.translate(0, top);
            out.push_back(std::move(t));
        }
        top += r.height + kRowGap;
    }
    return out;
}

std::vector<ScoreboardSurfaceView::Text> ScoreboardSurfaceView::texts(QSizeF size) const {
    // Laid out on the design canvas at the surface's scale, then scaled with it: sizes, places and gaps.
    const double s = scaleFor(size);
    std::vector<Text> out = layout(size / s);
    for (Text& t : out) {
        t.font.setPointSizeF(t.font.pointSizeF() * s);
        t.rect = QRectF(t.rect.topLeft() * s, t.rect.size() * s);
    }
    return out;
}

void ScoreboardSurfaceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    marks_.begin(p, QRectF(rect()), scoreboard::backdrop(QRectF(rect())));
    // The design's layout drawn scaled, so that the whole board grows and shrinks together.
    const double s = scaleFor(size());
    p.scale(s, s);
    for (const Text& t : layout(QSizeF(size()) / s))
        marks_.draw(p, {SurfaceMark::Kind::line, t.rect, t.color, t.text, t.font});
}

} // namespace qv
