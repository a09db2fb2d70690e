/*
 * Builds the two panes once, then redraws them by refilling the list and replacing the article
 * column. A click on Home or Shortcuts, a picked row or a change in the store updates selectedId_
 * and query_ and marks the list, or the list and the article, as dirty through schedule(). flush()
 * later runs the matching rebuilds, which read the state afresh, so several changes before one
 * flush cost one redraw. List items carry their content in custom data roles: the delegate paints
 * from them, and pickRow() and listEntries() read them back. The builders must run before the
 * first rebuilds, which write into the widgets they create.
 */
#include "help/views/HelpWikiView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include "help/views/HelpPalette.h"
#include "help/views/HelpWidgets.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

using namespace help;

namespace {

// Starts at Qt::UserRole to stay clear of Qt's own roles. Headings and notes fill only the kind
// and title roles; article rows fill all five.
enum Role { kindRole = Qt::UserRole, idRole, titleRole, summaryRole, symbolRole };
// headingKind is 0, which is also what toInt() gives for missing data, so an item without a kind
// is treated as a heading.
enum Kind { headingKind, articleKind, noteKind };

/// Paints `text` in `font` over at most `maxLines` lines of `width`, the last one cut with an ellipsis;
/// returns the height used (also without a painter, to measure).
int drawLines(QPainter* p, const QPointF& at, double width, const QString& text, const QFont& font, int maxLines) {
    // `font` serves only to measure and break the text. The painter draws with its own current
    // font, so a caller must set the same one on it first.
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The line has no extent until it gets a width; textLength() below depends on this call.
        line.setLineWidth(width);
        ++lines;
        // True only on the last permitted line with text left over. With maxLines 2, a text of 100
        // characters and a second line that starts at 40 and holds 38, 78 < 100, so that line is
        // elided.
        const bool more = lines == maxLines && line.textStart() + line.textLength() < text.size();
        if (p) {
            if (more) {
                // Everything from this line's start is handed to the elision, not just what
                // fitted, so the text is too wide and really gets its ellipsis.
                const QString rest = text.mid(line.textStart());
                p->drawText(QRectF(at.x(), at.y() + y, width, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                            fm.elidedText(rest, Qt::ElideRight, width));
            } else {
                p->drawText(QRectF(at.x(), at.y() + y, width, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                            text.mid(line.textStart(), line.textLength()));
            }
        }
        y += fm.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}

/// Section headings, article rows (icon, title on one line, summary on two) and the no-hits note.
class ArticleRowDelegate : public QStyledItemDelegate {
public:
    explicit ArticleRowDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}

    // Reads nothing from the option: the heights depend on the row's kind and the fonts alone.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int kind = index.data(kindRole).toInt();
        if (kind == headingKind) return {0, 30};
        if (kind == noteKind) return {0, 28};
        // Room for two summary lines on every row: heights that do not hang on the list's width keep
        // the scroll position to the selected row exact while the window is still being laid out.
        const int title = QFontMetrics(QVFonts::system(12, QFont::DemiBold)).height();
        const int summary = 2 * QFontMetrics(QVFonts::system(10)).height();
        // Mirrors the offsets in paint(): 2 outside the row's panel, 4 inside it, the title, a gap
        // of 1, the summary, then 4 and 2 again. With a title of 15 and summary lines of 12 that
        // is 2 + 4 + 15 + 1 + 24 + 4 + 2 = 52. Change both methods together, or text runs into the
        // next row.
        return {0, 2 + 4 + title + 1 + summary + 4 + 2};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Font, pen and render hint are changed below, and the view paints its other rows with the
        // same painter, so the state is restored at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const int kind = index.data(kindRole).toInt();
        if (kind == headingKind) {
            p->setFont(QVFonts::system(11, QFont::DemiBold));
            p->setPen(palette::muted);
            p->drawText(r.adjusted(12, 10, -8, -2), Qt::AlignLeft | Qt::AlignVCenter, index.data(titleRole).toString());
        } else if (kind == noteKind) {
            p->setFont(QVFonts::system(12));
            p->setPen(palette::muted);
            p->drawText(r.adjusted(12, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(titleRole).toString());
        } else {
            // The base class's paint() is not called, so the selection has to be drawn here, and
            // before the text that lies on it.
            if (option.state & QStyle::State_Selected)
                paintRoundedPanel(*p, QRectF(r.adjusted(6, 1, -6, -1)), QColor(42, 84, 140), std::nullopt, 5);
            const int left = r.left() + 14;
            const int top = r.top() + 2 + 4;
            const QFont titleFont = QVFonts::system(12, QFont::DemiBold);
            const int titleHeight = QFontMetrics(titleFont).height();
            ShellIcons::paint(*p, QRectF(left, top, 16, titleHeight), index.data(symbolRole).toString().toStdString(),
                              palette::categoryIcon, 11);
            // Text starts 14 + 16 + 8 = 38 pixels from the row's left edge; textWidth() subtracts
            // the same three numbers.
            const int textLeft = left + 16 + 8;
            const int width = textWidth();
            p->setFont(titleFont);
            p->setPen(palette::text);
            p->drawText(QRect(textLeft, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(titleFont).elidedText(index.data(titleRole).toString(), Qt::ElideRight, width));
            // Needed although drawLines() is given the font too: it measures with its argument and
            // draws with the painter's.
            p->setFont(QVFonts::system(10));
            p->setPen(palette::muted);
            drawLines(p, QPointF(textLeft, top + titleHeight + 1), width, index.data(summaryRole).toString(),
                      QVFonts::system(10), 2);
        }
        p->restore();
    }

private:
    // Takes the left inset, icon, gap and a right margin of 10 off the viewport: 280 wide leaves
    // 280 - 48 = 232. The floor of 60 keeps the width positive while the list is still very
    // narrow.
    int textWidth() const { return std::max(60, list_->viewport()->width() - 14 - 16 - 8 - 10); }
    QListWidget* list_;
};

/// A two-colour gradient fill along one axis: the header bar's ground and the accent line under it.
class GradientFill : public QWidget {
public:
    GradientFill(QColor from, QColor to, Qt::Orientation along, QWidget* parent)
        : QWidget(parent), from_(from), to_(to), along_(along) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The end point comes from the current size at each paint, so the gradient spans the
        // widget after a resize. The coordinate across the axis stays 0, which keeps the colour
        // constant in that direction.
        QLinearGradient g(0, 0, along_ == Qt::Horizontal ? width() : 0, along_ == Qt::Vertical ? height() : 0);
        g.setColorAt(0, from_);
        g.setColorAt(1, to_);
        p.fillRect(rect(), g);
    }

private:
    QColor from_, to_;
    Qt::Orientation along_;
};

/// The close button: the whole 24 × 24 square takes the click.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        // Without focus a click leaves the keyboard where it was, for example in the search field.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ShellIcons::paint(p, QRectF(rect()), "xmark", palette::muted, 12, QFont::Bold);
    }
};

/// A filled background for plain containers.
void fill(QWidget* w, const QColor& color) {
    // A plain child widget shows its parent through unless it is told to fill its own background.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    // Item views and their viewports draw on Base where plain widgets use Window; setting both
    // lets one helper serve either.
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

QLabel* iconLabel(std::string_view symbol, const QColor& color, double size, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The pixmap is drawn once, at the parent's pixel ratio, or at 1.0 when there is no parent to
    // ask.
    label->setPixmap(ShellIcons::pixmap(symbol, color, size, QFont::Normal, parent ? parent->devicePixelRatioF() : 1.0));
    return label;
}

} // namespace

HelpWikiView::HelpWikiView(ShellState& shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("help.window"));
    // The id is taken as it is, even if the catalog does not know it; currentArticle() deals with
    // that when the pane is drawn.
    selectedId_ = QString::fromStdString(shell_.helpArticleId().value_or("home"));
    setMinimumSize(920, 600);
    fill(this, palette::windowBg);
    // Read back after fill(), so that the window colour it set is kept when the text colour is
    // added.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, palette::text);
    setPalette(pal);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    split->setStyleSheet(QStringLiteral("QSplitter::handle { background: rgb(42, 49, 64); }"));
    QWidget* sidebar = buildSidebar();
    QWidget* pane = buildArticlePane();
    split->addWidget(sidebar);
    split->addWidget(pane);
    // Extra width goes to the article pane alone; the sidebar keeps its size until the user drags
    // the handle, within its limits of 260 to 340.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 760});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // The signal reports later changes only; the id already in the store was read above.
    connect(&shell_, &ShellState::helpArticleIdChanged, this, &HelpWikiView::followStore);
    // Called directly rather than through schedule(), so the window has its content before the
    // event loop turns.
    rebuildList();
    rebuildArticle();
}

// Creates the search field, clear button, list, footer buttons and count that the other methods
// use without a null check, so it must run before any of them.
QWidget* HelpWikiView::buildSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("help.sidebar"));
    sidebar->setMinimumWidth(260);
    sidebar->setMaximumWidth(340);
    fill(sidebar, palette::windowBg);
    auto* v = new QVBoxLayout(sidebar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bar = new QWidget(sidebar);
    fill(bar, palette::barBg);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(8);
    h->addWidget(iconLabel("magnifyingglass", palette::muted, 14, bar));
    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("help.search"));
    search_->setFrame(false);
    search_->setPlaceholderText(tr("Search the wiki\u2026"));
    search_->setFont(QVFonts::system(13));
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: rgb(238, 241, 246); }"));
    h->addWidget(search_, 1);
    auto* clear = new QPushButton(bar);
    clear->setObjectName(QStringLiteral("help.clearSearch"));
    clear->setFlat(true);
    clear->setIcon(ShellIcons::icon("xmark.circle.fill", palette::muted, 14));
    clear->setIconSize(QSize(14, 14));
    clear->setFixedSize(18, 18);
    clear->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    clear->setToolTip(tr("Clear"));
    // Hidden while the query is empty; setQuery() shows it again.
    clear->setVisible(false);
    clear_ = clear;
    h->addWidget(clear_);
    v->addWidget(bar);
    // textEdited reports the user's typing but not setText(), so setQuery() can write to the field
    // without being called again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { setQuery(text); });
    // Goes through setQuery() rather than clearing the field, because a programmatic clear would
    // not emit textEdited and the list would keep its old hits.
    connect(clear_, &QAbstractButton::clicked, this, [this] { setQuery(QString()); });

    auto* line = new QWidget(sidebar);
    line->setFixedHeight(1);
    fill(line, palette::divider);
    v->addWidget(line);

    list_ = new QListWidget(sidebar);
    list_->setObjectName(QStringLiteral("help.list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setResizeMode(QListView::Adjust);
    // Headings (30), the note (28) and article rows differ in height; uniform sizes would give
    // them all the height of one.
    list_->setUniformItemSizes(false);
    // The view does not take ownership of a delegate. This one is freed with the list because its
    // constructor makes the list its parent.
    list_->setItemDelegate(new ArticleRowDelegate(list_));
    fill(list_->viewport(), palette::windowBg);
    fill(list_, palette::windowBg);
    v->addWidget(list_, 1);
    connect(list_, &QListWidget::itemSelectionChanged, this, &HelpWikiView::pickRow);

    auto* bottom = new QWidget(sidebar);
    fill(bottom, palette::barBg);
    auto* b = new QHBoxLayout(bottom);
    b->setContentsMargins(8, 8, 8, 8);
    b->setSpacing(8);
    home_ = new QPushButton(tr("Home"), bottom);
    shortcuts_ = new QPushButton(tr("Shortcuts"), bottom);
    for (QPushButton* button : {home_, shortcuts_}) {
        button->setFont(QVFonts::system(11));
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: rgb(238, 241, 246); background: rgb(34, 42, 60); border: 1px solid rgb(58, 69, 92);"
            " border-radius: 4px; padding: 2px 10px; }"
            "QPushButton:pressed { background: rgb(48, 58, 80); }"));
        b->addWidget(button);
    }
    home_->setObjectName(QStringLiteral("help.home"));
    shortcuts_->setObjectName(QStringLiteral("help.shortcutsButton"));
    connect(home_, &QPushButton::clicked, this, [this] { go(QStringLiteral("home")); });
    connect(shortcuts_, &QPushButton::clicked, this, [this] { go(QStringLiteral("keyboard-cheatsheet")); });
    b->addStretch(1);
    // Set once from the whole catalog; a search does not change it.
    count_ = plainLabel(tr("%1 articles").arg(HelpCatalog::articles().size()), QVFonts::system(10), palette::muted, false,
                        bottom);
    count_->setObjectName(QStringLiteral("help.count"));
    b->addWidget(count_);
    v->addWidget(bottom);
    return sidebar;
}

// Leaves the breadcrumb labels empty and the scroll area without a widget; rebuildArticle() fills
// both.
QWidget* HelpWikiView::buildArticlePane() {
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("help.articlePane"));
    pane->setMinimumWidth(480);
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new GradientFill(palette::headerTop, palette::headerBottom, Qt::Vertical, pane);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(8);
    crumbIcon_ = new QLabel(header);
    h->addWidget(crumbIcon_);
    crumbCategory_ = plainLabel(QString(), QVFonts::system(11, QFont::DemiBold), palette::muted, false, header);
    crumbCategory_->setObjectName(QStringLiteral("help.crumbCategory"));
    h->addWidget(crumbCategory_);
    h->addWidget(iconLabel("chevron.right", palette::muted, 9, header));
    crumbTitle_ = plainLabel(QString(), QVFonts::system(13, QFont::DemiBold), palette::text, false, header);
    crumbTitle_->setObjectName(QStringLiteral("help.crumbTitle"));
    h->addWidget(crumbTitle_);
    h->addStretch(1);
    auto* close = new CloseButton(header);
    close->setObjectName(QStringLiteral("help.close"));
    close->setToolTip(tr("Close Help"));
    close_ = close;
    h->addWidget(close_);
    // Only records in the store that the sheet is no longer shown; this view does not close its
    // window itself.
    connect(close_, &QAbstractButton::clicked, this, [this] { shell_.setShown(ShellState::Sheet::showHelp, false); });
    v->addWidget(header);
    auto* accent = new GradientFill(palette::accentLineStart, rgb(42, 155, 143, 0.6), Qt::Horizontal, pane);
    accent->setFixedHeight(2);
    v->addWidget(accent);

    scroll_ = new QScrollArea(pane);
    scroll_->setObjectName(QStringLiteral("help.articleScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Keeps the column at the viewport's width, so text wraps; with the horizontal bar off,
    // anything wider could not be reached.
    scroll_->setWidgetResizable(true);
    // Always on, so the viewport is equally wide for short and long articles and the text does not
    // rewrap when a bar appears.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fill(scroll_->viewport(), palette::articleBg);
    v->addWidget(scroll_, 1);
    return pane;
}

const HelpArticle* HelpWikiView::currentArticle() const {
    if (const HelpArticle* a = HelpCatalog::article(selectedId_)) return a;
    // Null if the catalog has no "home" either, so callers must check the result.
    return HelpCatalog::article(QStringLiteral("home"));
}

QList<HelpArticle> HelpWikiView::sidebarArticles() const {
    // Blanks and tabs only; the search trims the rest itself.
    qsizetype from = 0, to = query_.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(query_[from]))
        ++from;
    // For a query of blanks only, the first loop has already moved `from` up to `to`, so this one
    // does not run.
    while (to > from && blank(query_[to - 1]))
        --to;
    // " cue " gives from 1 and to 4, so it is searched, with the untrimmed query passed on. A
    // query of three blanks gives 3 and 3 and falls through to the whole catalog, although
    // searchMode() is true for it.
    if (from < to) return HelpCatalog::search(query_);
    return HelpCatalog::articles();
}

void HelpWikiView::go(const QString& id) {
    // Set before the store is written, so a followStore() caused by that write sees an unchanged
    // id.
    selectedId_ = id;
    shell_.setHelpArticleId(id.toStdString());
    setQuery(QString());
    schedule(true, true);
    // Reset now although the new article is drawn later: rebuildArticle() keeps whatever scroll
    // position it finds, so it then starts at 0.
    scroll_->verticalScrollBar()->setValue(0);
}

void HelpWikiView::setQuery(const QString& query) {
    query_ = query;
    // Skipped when the text came from the field itself, since setText() would move the cursor to
    // the end while the user types in the middle.
    if (search_->text() != query) search_->setText(query);
    clear_->setVisible(!query_.isEmpty());
    // The article does not depend on the query, so only the list is redrawn.
    schedule(true, false);
}

void HelpWikiView::followStore() {
    const auto& id = shell_.helpArticleId();
    // No id in the store leaves the current article and search as they are.
    if (!id) return;
    // A new article is a fresh start: empty search, its row selected, the pane at its top.
    const QString next = QString::fromStdString(*id);
    // Compared before selectedId_ is overwritten. If the store reports the article already shown,
    // the search is still emptied but the reader's place in the text is kept.
    const bool changed = next != selectedId_;
    selectedId_ = next;
    setQuery(QString());
    schedule(true, true);
    if (changed) scroll_->verticalScrollBar()->setValue(0);
}

void HelpWikiView::pickRow() {
    const QList<QListWidgetItem*> picked = list_->selectedItems();
    if (picked.isEmpty()) return; // a cleared selection changes nothing
    QListWidgetItem* item = picked.front();
    if (item->data(kindRole).toInt() != articleKind) return;
    const QString id = item->data(idRole).toString();
    // Picking the article already shown does nothing outside a search. During one it goes on,
    // because a pick also ends the search and brings back the full list.
    if (id == selectedId_ && !searchMode()) return;
    selectedId_ = id;
    shell_.setHelpArticleId(id.toStdString());
    setQuery(QString());
    schedule(true, true);
    scroll_->verticalScrollBar()->setValue(0);
}

void HelpWikiView::schedule(bool list, bool article) {
    // Requests add up until a rebuild clears its own flag. go() asks for the list through
    // setQuery() and then for list and article, and one flush serves both.
    listDirty_ = listDirty_ || list;
    articleDirty_ = articleDirty_ || article;
    // Out of the list's own signal handlers: rebuilding the list while it reports a selection is unsafe.
    flushOnce_.request();
}

void HelpWikiView::flush() {
    flushOnce_.done();
    // Each rebuild depends on its own flag, so a call with nothing pending redraws nothing.
    if (listDirty_) rebuildList();
    if (articleDirty_) rebuildArticle();
}

// An article row gives its id, not its title. A search without hits therefore gives "# Search
// results" and then the note's text without a prefix.
QStringList HelpWikiView::listEntries() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        const int kind = item->data(kindRole).toInt();
        if (kind == articleKind)
            out << item->data(idRole).toString();
        else
            out << (kind == headingKind ? QStringLiteral("# ") : QString()) + item->data(titleRole).toString();
    }
    return out;
}

void HelpWikiView::rebuildList() {
    listDirty_ = false;
    // Selecting a row below would otherwise emit itemSelectionChanged and reach pickRow(). In
    // search mode that would count as a pick and empty the query the user is still typing.
    const QSignalBlocker block(list_);
    // Deletes the items, so no item pointer may be kept from one rebuild to the next.
    list_->clear();
    auto heading = [this](const QString& title) {
        // An item constructed with the list as its parent appends itself, so the order of these
        // calls is the order of the rows.
        auto* item = new QListWidgetItem(list_);
        item->setData(kindRole, headingKind);
        item->setData(titleRole, title);
        // Without flags the heading can be neither selected nor made current.
        item->setFlags(Qt::NoItemFlags);
    };
    QListWidgetItem* selected = nullptr;
    auto row = [&](const HelpArticle& a) {
        auto* item = new QListWidgetItem(list_);
        item->setData(kindRole, articleKind);
        item->setData(idRole, a.id);
        item->setData(titleRole, a.title);
        item->setData(summaryRole, a.summary);
        item->setData(symbolRole, help_category::symbol(a.category));
        item->setToolTip(a.title);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The first matching row wins if the same id is added twice.
        if (a.id == selectedId_ && !selected) selected = item;
    };
    if (searchMode()) {
        heading(tr("Search results"));
        const auto hits = sidebarArticles();
        if (hits.empty()) {
            auto* item = new QListWidgetItem(list_);
            item->setData(kindRole, noteKind);
            item->setData(titleRole, tr("No articles match."));
            item->setFlags(Qt::NoItemFlags);
        }
        // Adds nothing when there are no hits, so the note above then stands alone under the
        // heading.
        for (const HelpArticle& a : hits)
            row(a);
    } else {
        bool first = true;
        for (HelpCategory category : help_category::allCases) {
            // The first category is headed "Start" in place of its own title.
            heading(first ? tr("Start") : help_category::title(category));
            first = false;
            for (const HelpArticle& a : HelpCatalog::articles(category))
                row(a);
        }
    }
    if (selected) {
        list_->setCurrentItem(selected);
        selected->setSelected(true);
        // Its section's heading too, where both fit.
        const int at = list_->row(selected);
        // An article in row 1 under a heading in row 0 brings the heading to the top. One in row 3
        // under another article scrolls only as far as needed to be visible.
        if (at > 0 && list_->item(at - 1)->data(kindRole).toInt() == headingKind)
            list_->scrollToItem(list_->item(at - 1), QAbstractItemView::PositionAtTop);
        else
            list_->scrollToItem(selected);
    } else {
        // The current article is not among the rows, as when a search leaves it out. selectedId_
        // stays, so the pane goes on showing it and its row is selected again once it is listed.
        list_->clearSelection();
    }
}

void HelpWikiView::rebuildArticle() {
    articleDirty_ = false;
    const HelpArticle* article = currentArticle();
    // Without an article the breadcrumb keeps its last text and the column below is built empty.
    if (article) {
        const HelpCategory category = article->category;
        crumbIcon_->setPixmap(ShellIcons::pixmap(help_category::symbol(category).toStdString(), palette::categoryIcon,
                                                 13, QFont::Normal, devicePixelRatioF()));
        crumbCategory_->setText(help_category::title(category));
        crumbTitle_->setText(article->title);
    }

    // Built whole without a parent and handed over at the end; the scroll area then owns it.
    auto* holder = new QWidget;
    fill(holder, palette::articleBg);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // Points to a new widget after each rebuild; the previous column goes when the scroll area
    // drops its old holder.
    column_ = new QWidget(holder);
    column_->setObjectName(QStringLiteral("help.column"));
    // Limits the line length: with margins of 28 on both sides, text gets at most 820 - 56 = 764
    // pixels. In a wider pane the spare room stays to the right.
    column_->setMaximumWidth(820);
    auto* v = new QVBoxLayout(column_);
    v->setContentsMargins(28, 28, 28, 28);
    v->setSpacing(16);
    if (article) {
        auto* card = new HelpFrame(palette::cardFill, palette::cardOutline, 10, column_);
        card->setObjectName(QStringLiteral("help.headerCard"));
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(16, 16, 16, 16);
        c->setSpacing(8);
        auto* title = plainLabel(article->title, QVFonts::system(22, QFont::Bold), Qt::white, true, card);
        title->setObjectName(QStringLiteral("help.cardTitle"));
        c->addWidget(title);
        auto* summary = plainLabel(article->summary, QVFonts::system(13.5), palette::summary, true, card);
        summary->setObjectName(QStringLiteral("help.cardSummary"));
        c->addWidget(summary);
        v->addWidget(card);
        for (const HelpBlock& block : article->blocks) {
            QWidget* w = blockView(block, column_);
            // Null means the block is not drawn, as with a heading that repeats the card's title.
            if (!w) continue;
            // Ties the widget back to its block, so it can be found by the block's id.
            w->setProperty("blockId", block.id());
            v->addWidget(w);
        }
    }
    // Holds the blocks at the top when the article is shorter than the viewport.
    v->addStretch(1);
    row->addWidget(column_, 1);
    row->addStretch(0);
    // Read before the swap, because replacing the widget can change the bar's range and value. The
    // bar limits the restored value to its new range.
    const int top = scroll_->verticalScrollBar()->value();
    scroll_->setWidget(holder); // deletes the previous column
    scroll_->verticalScrollBar()->setValue(top);
}

} // namespace qv
