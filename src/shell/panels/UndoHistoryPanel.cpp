/*
 * Shows the document's undo history and lets the user step, jump or clear it. Buttons and row
 * clicks call the document directly and change nothing in the panel; the document's signals then
 * bring the result back, to the model for the rows and to refresh() for the subtitle, the button
 * states and the choice between list and empty text. A private delegate paints the rows, with
 * their look chosen by the item's kind: past, present or future.
 */
#include "shell/panels/UndoHistoryPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cstdio>

#include "shell/icons/ShellIcons.h"
#include "shell/panels/UndoHistoryModel.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/document/ShowDocument.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

const char* UndoHistoryPanel::kFooter =
    "Ctrl+Z / Ctrl+Shift+Z step one. Ctrl+Alt+Shift+Z opens this list. New edit after undo drops the future branch "
    "(linear DAW model). Transport (play/stop) is not in History.";

namespace {

using Kind = UndoHistoryItem::Kind;

// Paints a history row as a symbol, a label with an optional second line, and a tag at the right.
// The kind sets the symbol, the colours and the tag; the stamp decides what the second line says.
class HistoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {400, 40}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const auto kind = Kind(index.data(UndoHistoryModel::KindRole).toInt());
        const QRect r = option.rect.adjusted(10, 3, -10, -3);
        // The present row keeps its accent tint under the mouse; the hover tint is for the other
        // rows.
        if (kind == Kind::present)
            p->fillRect(option.rect, withAlpha(QVChrome::accent, 0.12));
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(option.rect, QColor(255, 255, 255, 10));

        const char* symbol = kind == Kind::past      ? "arrow.uturn.backward"
                             : kind == Kind::present ? "location.fill"
                                                     : "arrow.uturn.forward";
        const QColor markColor = kind == Kind::present  ? QVChrome::accent
                                 : kind == Kind::future ? withAlpha(QVChrome::muted, 0.7)
                                                        : QVChrome::muted;
        ShellIcons::paint(*p, QRectF(r.left(), r.top(), 16, r.height()), symbol, markColor, 12, QFont::DemiBold);

        const int x = r.left() + 26;
        const QString stamp = index.data(UndoHistoryModel::StampRole).toString();
        // A stamp wins over the "You are here" text, so a present row with a stamp shows its time.
        // A past or future row without one has no second line.
        const QString second = !stamp.isEmpty()        ? stamp
                               : kind == Kind::present ? QStringLiteral("You are here")
                                                       : QString();
        const int tagW = 40;
        // In a row of 400 by 40, r runs from 10 to 389 and the text starts at 36, which leaves 389
        // - 40 - 36 = 313 for it. The tag's width is kept free on past rows too, so that labels
        // are cut at the same place whatever the kind.
        const int textW = r.right() - tagW - x;
        // With a second line the label gets 34 / 2 + 2 = 19 of the 34 high row and sits at the
        // bottom of that part; the second line starts 1 below it with the remaining 14. Without
        // one the label is centred in the full height.
        const int labelH = second.isEmpty() ? r.height() : r.height() / 2 + 2;
        p->setFont(QVFonts::system(12.5, kind == Kind::present ? QFont::Bold : QFont::Medium));
        p->setPen(kind == Kind::future ? QVChrome::muted : QVChrome::text);
        p->drawText(QRect(x, r.top(), textW, labelH),
                    Qt::AlignLeft | (second.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                    QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, textW));
        if (!second.isEmpty()) {
            // An empty stamp here means that the line is "You are here", which is set in the
            // accent colour rather than in the muted digits of a time.
            p->setFont(stamp.isEmpty() ? QVFonts::system(10) : QVFonts::monoDigits(10));
            p->setPen(stamp.isEmpty() ? QVChrome::accent : QVChrome::muted);
            p->drawText(QRect(x, r.top() + labelH + 1, textW, r.height() - labelH - 1), Qt::AlignLeft | Qt::AlignTop,
                        second);
        }
        const QRect tag(r.right() - tagW, r.top(), tagW, r.height());
        // Past rows get no tag, so the column at the right marks just the current state and the
        // steps that can be redone.
        if (kind == Kind::future) {
            p->setFont(QVFonts::system(10, QFont::DemiBold));
            p->setPen(QVChrome::muted);
            p->drawText(tag, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Redo"));
        } else if (kind == Kind::present) {
            p->setFont(QVFonts::system(11, QFont::Bold));
            p->setPen(QVChrome::accent);
            p->drawText(tag, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("●"));
        }
        p->restore();
    }
};

QLabel* label(const QString& text, const QFont& font, const QColor& color) {
    auto* l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // The colour is written with its alpha (HexArgb), so a translucent one keeps its opacity in
    // the style sheet.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

QWidget* divider() { return headerRule(withAlpha(QVChrome::border, 0.35 * 2), nullptr); }

} // namespace

QString UndoHistoryPanel::subtitle(long long depth, long long capacity) {
    // The fixed text takes 39 bytes in UTF-8, with two for each middle dot, and a long long at
    // most 20 characters, so the longest result is 79 bytes and the terminator. Recount before
    // making the text longer; snprintf would cut it at 95 bytes, possibly inside a character.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%lld step%s · up to %lld · click a row to jump", depth, depth == 1 ? "" : "s",
                  capacity);
    return QString::fromUtf8(buf);
}

UndoHistoryPanel::UndoHistoryPanel(ShowDocument& document, ShellState& shell, QWidget* parent)
    : QWidget(parent), document_(document), shell_(shell) {
    setObjectName("UndoHistoryPanel");
    setFixedSize(440, 480);

    auto* icon = new QLabel;
    icon->setPixmap(
        ShellIcons::pixmap("clock.arrow.circlepath", QVChrome::accent, 18, QFont::DemiBold, devicePixelRatioF()));
    subtitle_ = label({}, QVFonts::system(11), QVChrome::muted);
    subtitle_->setWordWrap(true);
    undo_ = new QPushButton("Undo");
    redo_ = new QPushButton("Redo");
    clear_ = new QPushButton("Clear");
    done_ = new QPushButton("Done");
    done_->setDefault(true);
    for (auto* b : {undo_, redo_, clear_, done_})
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 8px; }"));
    SheetHeader heading;
    heading.title = QStringLiteral("History");
    heading.titleFont = QVFonts::system(16, QFont::Bold);
    heading.icon = icon;
    heading.subtitle = subtitle_;
    heading.trailing = {undo_, redo_, clear_, done_};
    heading.margins = {16, 12, 16, 12};
    heading.spacing = 12;
    QHBoxLayout* header = sheetHeader(heading, nullptr).row;

    model_ = new UndoHistoryModel(document_, this);
    list_ = new QListView;
    list_->setModel(model_);
    list_->setItemDelegate(new HistoryRowDelegate(list_));
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    // The list has no background of its own, so the panel colour filled in paintEvent() shows
    // behind the rows.
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    empty_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    auto* none = label("No document edits yet", QVFonts::system(13, QFont::DemiBold), QVChrome::text);
    none->setAlignment(Qt::AlignCenter);
    auto* hint = label("Board, Stacks, Audio Editor, import, and theme edits appear here — like a DAW History window. "
                       "Ctrl+Z / Ctrl+Shift+Z step; Ctrl+Alt+Shift+Z opens this list.",
                       QVFonts::system(11), QVChrome::muted);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setMaximumWidth(320);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(hint, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);

    // Both pages live in the stack for the panel's whole life; refresh() just switches between
    // them, and showsEmptyState() tells them apart by pointer.
    body_ = new QStackedWidget;
    body_->addWidget(list_);
    body_->addWidget(empty_);

    auto* footer = label(QString::fromUtf8(kFooter), QVFonts::system(10), QVChrome::muted);
    footer->setWordWrap(true);
    footer->setContentsMargins(12, 12, 12, 12);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(divider());
    column->addWidget(body_, 1);
    column->addWidget(divider());
    column->addWidget(footer);

    connect(undo_, &QPushButton::clicked, this, [this] { document_.undo(); });
    connect(redo_, &QPushButton::clicked, this, [this] { document_.redo(); });
    connect(clear_, &QPushButton::clicked, this, [this] { document_.clearUndoHistory(); });
    connect(done_, &QPushButton::clicked, this, [this] { shell_.setShown(ShellState::Sheet::showUndoHistory, false); });
    // The clicked row number is not used for the jump: the item's own timeline index is what the
    // document gets.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        document_.jumpToHistoryIndex(index.data(UndoHistoryModel::TimelineIndexRole).toInt());
    });
    // One action can raise several of these signals. That is harmless, since refresh() reads
    // everything anew from the document and keeps no state between calls.
    for (auto signal : {&ShowDocument::undoHistoryItemsChanged, &ShowDocument::canUndoChanged,
                        &ShowDocument::canRedoChanged, &ShowDocument::undoDepthChanged})
        connect(&document_, signal, this, &UndoHistoryPanel::refresh);
    // The signals report later changes, so the first state has to be fetched here, once the
    // widgets that refresh() writes to exist.
    refresh();
}

bool UndoHistoryPanel::showsEmptyState() const { return body_->currentWidget() == empty_; }

void UndoHistoryPanel::refresh() {
    // A single item means there is nothing to jump to, so with 0 or 1 items the empty text shows
    // and Clear is disabled; from 2 items on the list shows.
    const bool rows = document_.undoHistoryItems().size() >= 2;
    subtitle_->setText(subtitle(document_.undoDepth(), document_.undoCapacity()));
    undo_->setEnabled(document_.canUndo());
    redo_->setEnabled(document_.canRedo());
    clear_->setEnabled(rows);
    body_->setCurrentWidget(rows ? static_cast<QWidget*>(list_) : empty_);
}

void UndoHistoryPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::panel);
}

} // namespace qv
