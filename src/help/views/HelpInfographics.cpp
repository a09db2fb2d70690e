/*
 * Builds the two diagram blocks from HelpFrame boxes, HelpTag texts and plain labels. Both views
 * are columns that start with a caption; below it comes either a fixed sample row with the cards
 * side by side, or a panel with one row per step. Each card takes its accent from its own data.
 * The widgets are filled once from the arguments and keep no link to them, so changed data needs a
 * new view.
 */
#include "help/views/HelpInfographics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "help/views/HelpPalette.h"
#include "help/views/HelpWidgets.h"
#include "shell/theme/QVFonts.h"

namespace qv::help {

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, QVFonts::tracked(QVFonts::mono(10, QFont::Bold), 1.2), palette::muted, false, parent);
    label->setObjectName(QStringLiteral("help.caption"));
    return label;
}

// One colour serves twice: at full strength for the letter and at 18 percent for the fill. The
// invalid QColor means no outline, and the empty fixed size lets the pill fit its text.
HelpTag* pill(const QString& letter, const QColor& color, QWidget* parent) {
    HelpTag::Look look{QVFonts::system(10, QFont::Bold), color, rgb(color.red(), color.green(), color.blue(), 0.18),
                       QColor(), 3, 6, 3, {}};
    auto* tag = new HelpTag(letter, look, parent);
    tag->setObjectName(QStringLiteral("help.pill"));
    return tag;
}

/// The page row as the sidebar shows it: the same in every badge infographic.
QWidget* mockPageRow(QWidget* parent) {
    auto* row = new HelpFrame(palette::panel, palette::outline, 8, parent);
    row->setObjectName(QStringLiteral("help.mockRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(8);
    // Labels made here without a parent are adopted by the row when they enter its layout.
    h->addWidget(plainLabel(QObject::tr("Sidebar page row"), QVFonts::system(11, QFont::Medium), palette::muted, false));
    // Takes the free width, which keeps the hint at the left edge and pushes the page name and its
    // pills to the right.
    h->addStretch(1);
    h->addWidget(plainLabel(QObject::tr("Walk-Ups"), QVFonts::system(12, QFont::DemiBold), Qt::white, false));
    h->addWidget(pill(QObject::tr("P"), palette::pillP, row));
    h->addWidget(pill(QObject::tr("S"), palette::pillS, row));
    return row;
}

/// A 5 × 5 dot in the accent colour, lowered to sit beside the first text line.
class Dot : public QWidget {
public:
    // The widget is 5 by 11 and the circle fills only its lower 5, so a layout that aligns it to
    // the top of a row still shows the dot 6 further down. Changing the height means changing the
    // offset in paintEvent with it.
    Dot(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(5, 11); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(0, 6, 5, 5));
    }

private:
    QColor color_;
};

QWidget* badgeCard(const HelpBadgeCard& card, QWidget* parent) {
    // The one accent appears at four strengths: full for the badge text and dots, 0.45 for the
    // tile's outline, 0.35 for the card's and 0.16 for the tile's fill.
    const QColor accent = fromHex(card.accentHex);
    auto* box = new HelpFrame(palette::panel, fromHex(card.accentHex, 0.35), 10, parent);
    box->setObjectName(QStringLiteral("help.badgeCard"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // The fixed 40 by 40 size takes the place of measuring the text, so the paddings have no
    // effect and are 0.
    HelpTag::Look tile{QVFonts::mono(22, QFont::Bold), accent, fromHex(card.accentHex, 0.16),
                       fromHex(card.accentHex, 0.45), 8, 0, 0, QSize(40, 40)};
    auto* badge = new HelpTag(card.badge, tile, box);
    badge->setObjectName(QStringLiteral("help.badgeTile"));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    auto* title = plainLabel(card.title, QVFonts::system(15, QFont::DemiBold), Qt::white, true, box);
    shareWidth(title);
    header->addWidget(title, 1, Qt::AlignVCenter);
    v->addLayout(header);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    for (const QString& line : card.lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new Dot(accent, box), 0, Qt::AlignTop);
        auto* text = plainLabel(line, QVFonts::system(12.5), palette::body, true, box);
        shareWidth(text);
        row->addWidget(text, 1, Qt::AlignTop);
        lines->addLayout(row);
    }
    v->addLayout(lines);
    // Takes any height beyond what the content needs, so header and lines stay together at the
    // top.
    v->addStretch(1);
    return box;
}

} // namespace

QWidget* badgeInfographicView(const QList<HelpBadgeCard>& cards, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("help.badgeInfographic"));
    auto* v = new QVBoxLayout(view);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(10);
    v->addWidget(caption(QObject::tr("AT A GLANCE"), view), 0, Qt::AlignLeft);
    v->addWidget(mockPageRow(view));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (const HelpBadgeCard& card : cards) {
        QWidget* w = badgeCard(card, view);
        // Drops the card's own width hint, so the equal stretch alone divides the row: 3 cards in
        // 624 have two gaps of 12 between them and get 200 each. The top alignment lets cards of
        // different heights start on one line.
        shareWidth(w);
        row->addWidget(w, 1, Qt::AlignTop);
    }
    v->addLayout(row);
    return view;
}

QWidget* flowInfographicView(const QString& title, const QList<HelpFlowStep>& steps, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("help.flowInfographic"));
    auto* v = new QVBoxLayout(view);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(12);
    v->addWidget(caption(title.toUpper(), view), 0, Qt::AlignLeft);
    auto* panel = new HelpFrame(palette::panel, palette::outline, 10, view);
    panel->setObjectName(QStringLiteral("help.flowPanel"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(14, 14, 14, 14);
    // Rows must touch for the chain to look joined. A disc of 28 and a connector of 28 make 56, so
    // in a row of that height the connector ends where the next disc begins. The distance between
    // texts comes from their bottom margin instead.
    rows->setSpacing(0);
    const int n = int(steps.size());
    for (int i = 0; i < n; ++i) {
        // The last step gets neither connector nor bottom margin, so the chain ends at its disc.
        // With no steps the loop does not run and the panel stays empty.
        const bool last = i == n - 1;
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* marker = new QVBoxLayout;
        marker->setSpacing(0);
        // Radius 14 is half the fixed size of 28, which turns the rounded square into a circle;
        // the two must change together.
        HelpTag::Look disc{QVFonts::mono(13, QFont::Bold), palette::discNumber, palette::disc, QColor(), 14, 0, 0,
                           QSize(28, 28)};
        auto* number = new HelpTag(QString::number(i + 1), disc, panel);
        number->setObjectName(QStringLiteral("help.stepDisc"));
        marker->addWidget(number, 0, Qt::AlignHCenter);
        if (!last) {
            // A frame with radius 0 and no outline serves as a plain bar, 2 wide.
            auto* connector = new HelpFrame(rgb(42, 155, 143, 0.35), QColor(), 0, panel);
            connector->setObjectName(QStringLiteral("help.stepConnector"));
            connector->setFixedSize(2, 28);
            marker->addWidget(connector, 0, Qt::AlignHCenter);
        }
        // When the texts are taller than the marker, the extra height goes below the disc and
        // connector instead of between them.
        marker->addStretch(1);
        row->addLayout(marker);
        auto* text = new QVBoxLayout;
        text->setSpacing(3);
        text->setContentsMargins(0, 0, 0, last ? 0 : 8);
        auto* label = plainLabel(steps[i].label, QVFonts::system(14, QFont::DemiBold), Qt::white, true, panel);
        auto* detail = plainLabel(steps[i].detail, QVFonts::system(12.5), palette::body, true, panel);
        shareWidth(label);
        shareWidth(detail);
        text->addWidget(label);
        text->addWidget(detail);
        text->addStretch(1); // a row as tall as its marker keeps its texts together at the top
        row->addLayout(text, 1);
        rows->addLayout(row);
    }
    v->addWidget(panel);
    return view;
}

} // namespace qv::help
