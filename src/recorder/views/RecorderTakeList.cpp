/*
 * Shows the takes as rows whose four buttons are painted, not real child widgets. The model keeps
 * a copy of the recorder's takes and of the auditioned id; syncTakes() and syncAudition() compare
 * that copy with the recorder and announce only what differs. The delegate uses one hidden set of
 * buttons and labels for measuring and drawing every row, and partRect() gives the geometry shared
 * by painting, hit testing and tooltips. Mouse clicks from the delegate and key presses from the
 * view both end in partPressed, which carries the part and the row.
 */
#include "recorder/views/RecorderTakeList.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>
#include <iterator>

#include "recorder/views/RecorderTexts.h"
#include "recorder/views/RecorderViewKit.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVFonts.h"

namespace qv::recorderviews {

namespace {

// The row's box: the list keeps a gutter beside the scroll bar and a gap under each row.
constexpr int kGutter = 4, kRowGap = 4;
// sizeHint() adds kPadY and kLineGap to the row height, while partRect() and paint() use kPadX and
// kSpacing across the row.
constexpr int kPadX = 7, kPadY = 5, kSpacing = 9, kLineGap = 2;
// Left-to-right order on the row, and also the order in which the actions are read out in the
// accessible description.
constexpr RecorderTakeDelegate::Part kParts[] = {RecorderTakeDelegate::Part::audition,
                                                 RecorderTakeDelegate::Part::board, RecorderTakeDelegate::Part::stack,
                                                 RecorderTakeDelegate::Part::reveal};

QIcon auditionIcon(bool playing) {
    return ShellIcons::icon(playing ? "stop.fill" : "play.fill", tone(QVColor::text), 18);
}

// The painted part of an item. An item of 300 by 40 gives a box of 296 by 36, with the gutter on
// the right and the gap below.
QRect box(const QRect& item) { return item.adjusted(0, 0, -kGutter, -kRowGap); }

} // namespace

// ---- The model ------------------------------------------------------------------------------------------

RecorderTakeModel::RecorderTakeModel(const recorder::SystemAudioRecorder& recorder, QObject* parent)
    : QAbstractListModel(parent), recorder_(recorder), takes_(recorder.takes()),
      playing_(recorder.auditioningTakeID()) {}

// A flat list: rows have no children, so a valid parent has none to report.
int RecorderTakeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(takes_.size()); }

QVariant RecorderTakeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const RecordedTake& t = take(index.row());
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(takeName(t));
    case detailRole: return takeDetail(t);
    case auditioningRole: return playing_ && *playing_ == t.id;
    // The buttons are only painted, so assistive tools cannot find them as widgets; their action
    // names are given as the row's description.
    case Qt::AccessibleDescriptionRole: {
        QStringList names;
        for (const auto part : kParts)
            names << takeActionName(part, playing_ && *playing_ == t.id);
        return names.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

// Brings the copy in line with the recorder in the cheaper of two ways. The same ids in the same
// order mean that only details changed, and just those rows are announced; otherwise the whole
// model is reset.
void RecorderTakeModel::syncTakes() {
    const auto& listed = recorder_.takes();
    const bool sameFiles =
        listed.size() == takes_.size() && std::equal(listed.begin(), listed.end(), takes_.begin(),
                                                     [](const auto& a, const auto& b) { return a.id == b.id; });
    if (!sameFiles) {
        // The copy may only be replaced between the begin and end calls, since views drop their
        // indexes on a reset. That also loses the current row, which is why a reset is avoided
        // when the ids match.
        beginResetModel();
        takes_ = listed;
        endResetModel();
        return;
    }
    // Both lists have the same length here, so one index serves for both.
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!(listed[i] == takes_[i])) {
            takes_[i] = listed[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
}

void RecorderTakeModel::syncAudition() {
    // The new id is stored before any signal goes out, so a view that asks for the role in
    // response gets the new answer. Going from take A to take B announces both rows; stopping B
    // announces only B's.
    const auto was = std::exchange(playing_, recorder_.auditioningTakeID());
    if (was == playing_) return;
    for (std::size_t i = 0; i < takes_.size(); ++i)
        if ((was && *was == takes_[i].id) || (playing_ && *playing_ == takes_[i].id))
            emit dataChanged(index(int(i)), index(int(i)), {auditioningRole});
}

// ---- The delegate ---------------------------------------------------------------------------------------

RecorderTakeDelegate::RecorderTakeDelegate(QObject* parent)
    : QStyledItemDelegate(parent), audition_(std::make_unique<QPushButton>()),
      board_(borderedButton(QStringLiteral("Board"), true)), stack_(borderedButton(QStringLiteral("Stack"), true)),
      reveal_(symbolButton("folder", takeActionName(Part::reveal, false))),
      name_(themed::makeLabel(QStringLiteral("Take"), QVFonts::system(10, QFont::DemiBold), tone(QVColor::text),
                              nullptr)),
      detail_(
          themed::makeLabel(QStringLiteral("Date"), QVFonts::system(9, QFont::Medium), tone(QVColor::muted), nullptr)) {
    audition_->setIconSize(QSize(18, 18));
    audition_->setIcon(auditionIcon(false));
    audition_->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 4px; }"));
    // These widgets are never shown, so the polishing that showing would bring is forced here.
    // Without it, sizeHint() and font() could be read before the style and style sheet had been
    // applied.
    for (const Part part : kParts) {
        face(part)->ensurePolished();
    }
    name_->ensurePolished();
    detail_->ensurePolished();
}

// Defined here, where the widget classes are complete types, as deleting them through a smart
// pointer requires.
RecorderTakeDelegate::~RecorderTakeDelegate() = default;

QPushButton* RecorderTakeDelegate::face(Part part) const {
    switch (part) {
    case Part::audition: return audition_.get();
    case Part::board: return board_.get();
    case Part::stack: return stack_.get();
    case Part::reveal: return reveal_.get();
    }
    return audition_.get();
}

// Gives a button's rectangle at its natural size, centred vertically in the row's box. The result
// depends only on the size hints and the item rectangle, so painting and hit testing agree.
QRect RecorderTakeDelegate::partRect(Part part, const QRect& item) const {
    const QRect row = box(item);
    const auto at = [&](int x, Part p) {
        const QSize size = face(p)->sizeHint();
        return QRect(QPoint(x, row.top() + (row.height() - size.height()) / 2), size);
    };
    if (part == Part::audition) return at(row.left() + kPadX, part);
    // The row's right-hand buttons, packed from its right edge.
    int right = row.right() + 1 - kPadX;
    // Walks leftwards until the wanted part is reached. With a 300-wide item at x 0 the box ends
    // at 296 and packing starts at 289; a 24-wide folder button then begins at 265, and the next
    // button must end by 256.
    for (const Part p : {Part::reveal, Part::stack, Part::board}) {
        const QRect r = at(right - face(p)->sizeHint().width(), p);
        if (p == part) return r;
        right = r.left() - kSpacing;
    }
    return {};
}

// A point in the padding or over the text belongs to no button and gives nullopt.
std::optional<RecorderTakeDelegate::Part> RecorderTakeDelegate::partAt(const QPoint& at, const QRect& item) const {
    for (const Part part : kParts)
        if (partRect(part, item).contains(at)) return part;
    return std::nullopt;
}

// Independent of the index, which is what lets the view declare uniform item sizes. If the tallest
// piece is 26, the item is 26 + 10 + 4 = 40 high.
QSize RecorderTakeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    int tallest = name_->sizeHint().height() + kLineGap + detail_->sizeHint().height();
    for (const Part part : kParts)
        tallest = std::max(tallest, face(part)->sizeHint().height());
    return {option.rect.width(), tallest + 2 * kPadY + kRowGap};
}

void RecorderTakeDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect row = box(option.rect);
    p->save();
    p->fillRect(row, tone(QVColor::meterWell, 0.52));
    p->setPen(QPen(tone(QVColor::border, 0.7), 1));
    p->drawRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5));

    // The one audition button stands in for all rows, so its icon has to be set again for each row
    // before it is drawn.
    audition_->setIcon(auditionIcon(index.data(RecorderTakeModel::auditioningRole).toBool()));
    for (const Part part : kParts) {
        const QPushButton* button = face(part);
        QStyleOptionButton look;
        look.initFrom(button);
        look.rect = partRect(part, option.rect);
        look.text = button->text();
        look.icon = button->icon();
        look.iconSize = button->iconSize();
        look.state |= QStyle::State_Raised;
        if (hovered_.row == index.row() && hovered_.part == part) {
            look.state |= QStyle::State_MouseOver;
            // Sunken only while the pointer is over the button that was pressed; sliding off
            // raises it again, matching the release rule in editorEvent().
            if (pressed_ == hovered_) look.state = (look.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
        }
        p->setFont(button->font()); // the style draws the label in the painter's font
        button->style()->drawControl(QStyle::CE_PushButton, &look, p, button);
    }
    // The keys' ring, in the row's padding around the button.
    if (ringShown_ && option.state.testFlag(QStyle::State_HasFocus)) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QVChrome::accent, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(partRect(keyPart_, option.rect)).adjusted(-2, -2, 2, 2), 7, 7);
        p->setRenderHint(QPainter::Antialiasing, false);
    }

    // The name over its date and size, between the audition button and "Board", centred on the row.
    const int left = partRect(Part::audition, option.rect).right() + 1 + kSpacing;
    // Clamped at zero for a view so narrow that the buttons leave no room for text.
    const int width = std::max(0, partRect(Part::board, option.rect).left() - kSpacing - left);
    const int nameHeight = name_->sizeHint().height(), detailHeight = detail_->sizeHint().height();
    const int top = row.top() + (row.height() - (nameHeight + kLineGap + detailHeight)) / 2;
    const auto line = [&](const QLabel& look, const QRect& r, const QString& text, Qt::TextElideMode elide,
                          const QColor& color) {
        p->setFont(look.font());
        p->setPen(color);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(look.font()).elidedText(text, elide, width));
    };
    line(*name_, QRect(left, top, width, nameHeight), index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
         tone(QVColor::text));
    line(*detail_, QRect(left, top + nameHeight + kLineGap, width, detailHeight),
         index.data(RecorderTakeModel::detailRole).toString(), Qt::ElideRight, tone(QVColor::muted));
    p->restore();
}

// Tracks the pointer for the painted buttons and turns a press and release into a click. hovered_
// and pressed_ each hold a row with an optional part, and paint() reads both to choose the look.
bool RecorderTakeDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const Pointer at{index.row(), partAt(mouse->position().toPoint(), option.rect)};
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    const auto repaint = [&] {
        // The whole viewport is updated because the old and the new button may be in different
        // rows.
        if (view) view->viewport()->update();
    };
    if (at != hovered_) {
        hovered_ = at;
        repaint();
    }
    // A move event reports no button, so plain hovering ends here, as do clicks with the other
    // buttons.
    if (mouse->button() != Qt::LeftButton) return false;
    // The second press of a quick pair arrives as a double click; counting it as a press lets its
    // release click too.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        pressed_ = at;
        repaint();
        return at.part.has_value();
    }
    if (type == QEvent::MouseButtonRelease) {
        // pressed_ is cleared on every left release that arrives here, whether or not it makes a
        // click. A click needs the release on the same row and part as the press: pressing "Board"
        // and letting go on "Stack" does nothing.
        const Pointer was = std::exchange(pressed_, Pointer{});
        repaint();
        if (was.part && was == at) {
            emit clicked(*at.part, at.row);
            return true;
        }
    }
    return false;
}

bool RecorderTakeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // Only the folder button shows a tip here; elsewhere on the row the base class decides.
    if (event->type() == QEvent::ToolTip && partAt(event->pos(), option.rect) == Part::reveal) {
        QToolTip::showText(event->globalPos(), reveal_->toolTip(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QString takeActionName(RecorderTakeDelegate::Part part, bool auditioning) {
    using Part = RecorderTakeDelegate::Part;
    switch (part) {
    case Part::audition: return auditioning ? QStringLiteral("Stop audition") : QStringLiteral("Audition take");
    case Part::board: return QStringLiteral("Add take to the Board");
    case Part::stack: return QStringLiteral("Add take to the Stack");
    case Part::reveal: return QStringLiteral("Reveal take in the file manager");
    }
    return {};
}

// ---- The list -------------------------------------------------------------------------------------------

RecorderTakeView::RecorderTakeView(QWidget* parent) : QListView(parent), delegate_(new RecorderTakeDelegate(this)) {
    setItemDelegate(delegate_);
    // Rows are never selected, but there is still a current row, which the keys act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the hover look would not
    // follow the pointer.
    setMouseTracking(true);
    setUniformItemSizes(true);
    connect(delegate_, &RecorderTakeDelegate::clicked, this, &RecorderTakeView::partPressed);
}

void RecorderTakeView::showRing(bool shown) {
    delegate_->setRingShown(shown);
    if (currentIndex().isValid()) update(currentIndex());
}

void RecorderTakeView::keyPressEvent(QKeyEvent* event) {
    using Part = RecorderTakeDelegate::Part;
    const int key = event->key();
    // The keypad flag is ignored, because Enter on the number pad carries it.
    const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    showRing(true);
    // Everything else, such as Up and Down or a key with a modifier, gets the list's usual
    // handling. The empty-model check also guarantees that row 0 exists for the next line.
    if (!bare || !(press || across) || !model() || model()->rowCount() == 0) return QListView::keyPressEvent(event);
    if (!currentIndex().isValid()) setCurrentIndex(model()->index(0, 0));
    event->accept();
    if (press) {
        emit partPressed(delegate_->keyPart(), currentIndex().row());
        return;
    }
    const int last = int(std::size(kParts)) - 1;
    // Steps through the enum's numeric values, so these must run from 0 in the left-to-right order
    // of kParts. The ends do not wrap: Left at 0 stays at 0, and Right at 3 stays at 3.
    delegate_->setKeyPart(Part(std::clamp(int(delegate_->keyPart()) + (key == Qt::Key_Right ? 1 : -1), 0, last)));
    update(currentIndex());
}

void RecorderTakeView::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // The ring follows how the focus came: shown for the keyboard, hidden for the mouse. For other
    // reasons, such as the window becoming active again, it stays as it was.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        delegate_->setRingShown(true);
    else if (reason == Qt::MouseFocusReason)
        delegate_->setRingShown(false);
    QListView::focusInEvent(event);
    // The list's own choice of a first row holds only until a relist; the keys always start on a row.
    if (!currentIndex().isValid() && reason != Qt::MouseFocusReason && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

void RecorderTakeView::mousePressEvent(QMouseEvent* event) {
    // Hides the ring while the old row is still current, so that row is repainted before the base
    // class may move the current index.
    showRing(false);
    QListView::mousePressEvent(event);
}

} // namespace qv::recorderviews
