/*
 * Builds the widgets for the text blocks: each free function makes a container, fills it through
 * layouts and returns it, owned by the parent if one was passed and by the caller if not. Label
 * texts are set as plain text, except in paragraphs, where they are escaped by hand. Texts that
 * share a row with something else go through shareWidth, so they wrap inside the row instead of
 * widening it. Only the related block reacts to input: a click on a HelpChip passes through a
 * connection made in FlowRelated to the callback given to relatedView. FlowRelated has no layout
 * and positions its chips itself.
 */
#include "help/views/HelpBlocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "help/views/HelpPalette.h"
#include "help/views/HelpWidgets.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"

namespace qv::help {

namespace {

// The space above becomes the wrapper's top margin. addWidget makes the box the parent of inner,
// so inner may be created without one and is deleted with the box.
QWidget* padded(QWidget* inner, int top, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, top, 0, 0);
    v->setSpacing(0);
    v->addWidget(inner);
    return box;
}

QWidget* listView(const QStringList& items, bool numbered, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(numbered ? QStringLiteral("help.numbered") : QStringLiteral("help.bullets"));
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(numbered ? 0 : 4, 0, 0, 0);
    v->setSpacing(numbered ? 8 : 6);
    for (int i = 0; i < items.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(numbered ? 10 : 8);
        QLabel* mark = numbered ? plainLabel(QStringLiteral("%1.").arg(i + 1), QVFonts::mono(12, QFont::Bold),
                                             palette::marker, false, list)
                                : plainLabel(QStringLiteral("\u2022"), QVFonts::system(14, QFont::Bold),
                                             palette::marker, false, list);
        mark->setObjectName(QStringLiteral("help.marker"));
        // A fixed width with right alignment lines up the dots of 9. and 10. and starts every text
        // at the same x.
        if (numbered) {
            mark->setFixedWidth(22);
            mark->setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* text = plainLabel(items[i], QVFonts::system(13), palette::body, true, list);
        shareWidth(text);
        row->addWidget(text, 1, Qt::AlignTop);
        v->addLayout(row);
    }
    return list;
}

/// Cells of one row in equal columns; 8 of padding round each text.
QWidget* cellRow(const QStringList& cells, const QFont& font, const QColor& color, bool header, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // Each cell has stretch 1 and an ignored width hint, so the row is split by its number of
    // cells: 3 cells in 600 get 200 each. A row needs as many cells as the header for its columns
    // to line up with it.
    for (const QString& cell : cells) {
        auto* label = plainLabel(cell, font, color, true, row);
        label->setContentsMargins(8, 8, 8, 8);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shareWidth(label);
        // Only a vertical alignment is given, so the label still fills its column's width while
        // its height follows its text.
        h->addWidget(label, 1, header ? Qt::AlignVCenter : Qt::AlignTop);
    }
    return row;
}

} // namespace

QWidget* headingView(int level, const QString& text, QWidget* parent) {
    struct Style {
        double size;
        QColor color;
        int above;
    };
    // Levels below 1 are styled as 1 and levels above 3 as 3. The object name is clamped to match,
    // so level 5 looks like level 3 and is named help.h3.
    const Style style = level <= 1   ? Style{22, palette::heading1, 4}
                        : level == 2 ? Style{17, palette::heading2, 10}
                                     : Style{14, palette::heading3, 6};
    auto* label = plainLabel(text, QVFonts::system(style.size, level <= 1 ? QFont::Bold : QFont::DemiBold),
                             style.color, true);
    QWidget* box = padded(label, style.above, parent);
    box->setObjectName(QStringLiteral("help.h%1").arg(std::clamp(level, 1, 3)));
    return box;
}

QWidget* paragraphView(const QString& text, QWidget* parent) {
    // Rich text only for the extra line spacing: the text itself is escaped, so it shows as typed.
    QString html = text.toHtmlEscaped();
    // This has to follow the escaping; in the other order the inserted break tags would be escaped
    // too and show as text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    auto* label = plainLabel(QString(), QVFonts::system(13.5), palette::body, true, parent);
    // plainLabel has set the plain-text format, under which the markup would be shown literally.
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<div style=\"line-height:125%\">") + html + QStringLiteral("</div>"));
    label->setObjectName(QStringLiteral("help.paragraph"));
    // The label's own text is now markup, so the unescaped source is kept as a property.
    label->setProperty("plainText", text);
    return label;
}

QWidget* bulletsView(const QStringList& items, QWidget* parent) { return listView(items, false, parent); }
QWidget* numberedView(const QStringList& items, QWidget* parent) { return listView(items, true, parent); }

QWidget* calloutView(const CalloutLook& look, const QString& text, QWidget* parent) {
    const QColor& a = look.accent;
    // Fill and outline are the accent at 11 and 40 percent opacity, so the one colour in the look
    // tints the whole box.
    auto* box = new HelpFrame(rgb(a.red(), a.green(), a.blue(), 0.11), rgb(a.red(), a.green(), a.blue(), 0.4), 10,
                              parent);
    box->setObjectName(QStringLiteral("help.callout"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(14, 14, 14, 14);
    h->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("help.calloutIcon"));
    // A pixmap does not tell which icon it was drawn from, so the symbol's name is kept beside it.
    icon->setProperty("symbol", QString::fromStdString(look.symbol));
    icon->setPixmap(ShellIcons::pixmap(look.symbol, a, 14, QFont::Normal, box->devicePixelRatioF()));
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = plainLabel(look.title, QVFonts::system(10, QFont::Bold), a, false, box);
    title->setObjectName(QStringLiteral("help.calloutTitle"));
    column->addWidget(title);
    auto* body = plainLabel(text, QVFonts::system(13), palette::calloutBody, true, box);
    shareWidth(body);
    column->addWidget(body);
    h->addLayout(column, 1);
    return box;
}

QWidget* shortcutsView(const std::vector<std::pair<QString, QString>>& pairs, QWidget* parent) {
    auto* box = new HelpFrame(QColor(), palette::outline, 6, parent);
    box->setObjectName(QStringLiteral("help.shortcuts"));
    // Stripes are painted behind the widgets in the frame's layout. Each pair is therefore wrapped
    // in a widget of its own; a bare nested layout would get no stripe.
    box->setStriped(true);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (const auto& [keys, action] : pairs) {
        auto* row = new QWidget(box);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(0);
        // The values after the colours are radius 4, side padding 8, top and bottom padding 4 and
        // an empty fixed size, so a cap is 16 wider than its text.
        HelpTag::Look cap{QVFonts::mono(12, QFont::Bold), palette::keyCapText, palette::keyCapFill, palette::outline,
                          4, 8, 4, {}};
        auto* keyCap = new HelpTag(keys, cap, row);
        keyCap->setObjectName(QStringLiteral("help.keyCap"));
        h->addWidget(keyCap, 0, Qt::AlignVCenter);
        h->addSpacing(12);
        auto* text = plainLabel(action, QVFonts::system(13), palette::body, true, row);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shareWidth(text);
        h->addWidget(text, 1, Qt::AlignVCenter);
        v->addWidget(row);
    }
    return box;
}

QWidget* tableView(const QStringList& headers, const std::vector<QStringList>& rows, QWidget* parent) {
    auto* box = new HelpFrame(QColor(), palette::outline, 6, parent);
    box->setObjectName(QStringLiteral("help.table"));
    // The second argument gives the header fill to the layout's first item, so the header row must
    // be added before the body rows.
    box->setStriped(true, true);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(cellRow(headers, QVFonts::system(11, QFont::Bold), palette::tableHeaderText, true, box));
    for (const QStringList& row : rows)
        v->addWidget(cellRow(row, QVFonts::system(12), palette::body, false, box));
    return box;
}

// The parameter is moved into article_, so the body reads the member and not the emptied
// parameter.
HelpChip::HelpChip(ChipArticle article, QWidget* parent) : QAbstractButton(parent), article_(std::move(article)) {
    setObjectName(QStringLiteral("help.chip"));
    setText(article_.title);
    setToolTip(article_.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize HelpChip::sizeHint() const {
    const QFontMetrics fm(QVFonts::system(11, QFont::DemiBold));
    // The width adds left padding 10, icon 10, gap 6, the title, right padding 10 and 1 to spare:
    // a title of 80 gives 117. paintEvent takes 36 off again, leaving 81, so a chip at its hint
    // shows the whole title. Both must use the same font and offsets.
    return {10 + 10 + 6 + fm.horizontalAdvance(article_.title) + 10 + 1, std::max(fm.height(), 10) + 12};
}

void HelpChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, QRectF(rect()), isDown() ? palette::chipOutline : palette::chipFill, palette::chipOutline, 4);
    ShellIcons::paint(p, QRectF(10, 0, 10, height()), article_.symbol, palette::heading2, 10);
    const QFont font = QVFonts::system(11, QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette::heading2);
    // The text starts at 26, after padding, icon and gap, and stops 10 short of the right edge.
    // The lower bound of 0 keeps the width from going negative in a chip narrower than 36.
    const QRect textRect(26, 0, std::max(0, width() - 36), height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(article_.title, Qt::ElideRight, textRect.width()));
}

FlowRelated::FlowRelated(const std::vector<ChipArticle>& articles, std::function<void(const QString&)> onTap,
                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("help.flowRelated"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Narrower means more rows, so the size policy declares that height depends on width, in
    // agreement with hasHeightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const ChipArticle& a : articles) {
        auto* chip = new HelpChip(a, this);
        // The connection keeps its own copies of the id and callback, so the articles passed in
        // may be gone by the time of a click. With an empty callback a click does nothing.
        const QString id = a.id;
        connect(chip, &QAbstractButton::clicked, this, [onTap, id] {
            if (onTap) onTap(id);
        });
        // The chips are children of this widget, which deletes them; the vector only refers to
        // them.
        chips_.push_back(chip);
    }
}

int FlowRelated::heightForWidth(int width) const { return place(width, false); }

// 160 is a nominal width for the hint; for another width the height comes from heightForWidth.
QSize FlowRelated::sizeHint() const { return {160, heightForWidth(160)}; }

void FlowRelated::resizeEvent(QResizeEvent*) { place(width(), true); }

// Walks the chips with x and y as the next free corner. Measuring and placing share this one walk,
// so the reported height matches the rows that resizeEvent lays out. It can be const because only
// the chips it points to are changed.
int FlowRelated::place(int width, bool apply) const {
    // Each chip at its whole title's width, row after row; only a chip wider than a whole row is cut.
    int x = 0, y = 0, rowHeight = 0;
    for (HelpChip* chip : chips_) {
        const QSize hint = chip->sizeHint();
        // Cuts an overlong chip to the row's width, but to no less than 1 when the widget has no
        // width yet.
        const int w = std::min(hint.width(), std::max(width, 1));
        // Wraps only when the row already holds a chip, so an overlong first chip leaves no empty
        // row above it. In a width of 200, chips of 100 and 80 go to x 0 and 108; a third of 60
        // would end at 256, so it starts a new row.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + kChipGap;
            rowHeight = 0;
        }
        if (apply) chip->setGeometry(x, y, w, hint.height());
        x += w + kChipGap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y moves only on a wrap, so the last row's height is added here: two rows of 28 give 28 + 8 +
    // 28 = 64.
    return chips_.empty() ? 0 : y + rowHeight;
}

// With no articles the label is still drawn, over a grid of height 0.
QWidget* relatedView(const std::vector<ChipArticle>& articles, std::function<void(const QString&)> onTap,
                     QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("help.related"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 12, 0, 0);
    v->setSpacing(8);
    v->addWidget(plainLabel(QObject::tr("Related"), QVFonts::system(12, QFont::DemiBold), palette::muted, false, box));
    v->addWidget(new FlowRelated(articles, std::move(onTap), box));
    return box;
}

} // namespace qv::help
