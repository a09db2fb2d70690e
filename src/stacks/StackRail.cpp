/*
 * Shows the show's stacks as a painted list under a small header and sends clicks and menu choices
 * to the cue store. StackRailModel rebuilds its rows from the document and the store whenever one
 * of them signals a change. Its model signals then make StackRailList steer the highlight
 * animation and report the row rectangles, while StackRowDelegate draws from the same rows. The
 * list also reports when it is scrolled, moved or resized, because the rectangles are in window
 * coordinates and shift without a change in the model.
 */
#include "stacks/StackRail.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include "shell/theme/HeaderRows.h"
#include "shell/theme/KeyedMotion.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "stacks/StacksMenus.h"
#include "store/document/ShowDocument.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::stacks {

namespace {

// Paints straight from the model's row struct, not from item roles. The model and the animation
// are borrowed pointers, so both must live as long as the delegate paints.
class StackRowDelegate : public QStyledItemDelegate {
public:
    StackRowDelegate(StackRailModel* model, const KeyedMotion* active, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), active_(active) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {160, 45}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const StackRailRow* row = model_->rowAt(index.row());
        // Leaving before save() keeps save() and restore() paired.
        if (!row) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The inset leaves 42 of the 45 pixels of height, which makes a gap of 3 between
        // neighbouring rows.
        const QRectF r = QRectF(option.rect).adjusted(0, 1.5, 0, -1.5);
        // Font weight and text colour switch at once with this flag; only the fill and the bar
        // follow the animated value below.
        const bool lit = row->active || row->moveTarget;
        // The active stack's highlight comes and goes along the chip curve.
        const double shown = row->moveTarget ? 1.0 : active_->value(row->key, row->active ? 1 : 0);
        // Tests the animated value and not row->active, so a stack that has just lost the active
        // state is still drawn while its highlight fades out.
        if (shown > 0) {
            p->setPen(row->moveTarget ? QPen(QVChrome::accent, 1.5) : Qt::NoPen);
            // Halfway through the animation, at 0.5, the fill has an alpha of 0.07 and the bar one
            // of 0.5.
            p->setBrush(withAlpha(QVChrome::accent, row->moveTarget ? 0.28 : 0.14 * shown));
            // The inset is half the pen width of 1.5, which keeps the outline inside the row.
            p->drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
            // Selection bar.
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(QVChrome::accent, shown));
            p->drawRoundedRect(QRectF(r.left(), r.center().y() - 14, 3, 28), 1.5, 1.5);
        }
        const double x = r.left() + 11;
        // Makes room for the running dot. The dot's left edge is 17 from the row's right edge
        // (13.5 plus the radius 3.5) and the text then ends at 25, so 8 stay free between them.
        const double right = r.right() - 10 - (row->active && row->running ? 15 : 0);
        p->setFont(QVFonts::system(12, lit ? QFont::DemiBold : QFont::Medium));
        p->setPen(lit ? QVChrome::text : withAlpha(QVChrome::text, 0.88));
        const QFontMetricsF fm(p->font());
        const QRectF nameRect(x, r.top() + 7, right - x, fm.height());
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(QString::fromStdString(row->name), Qt::ElideRight, nameRect.width()));
        p->setFont(QVFonts::system(10));
        p->setPen(row->moveTarget ? QVChrome::accent : QVChrome::muted);
        const QString sub = row->moveTarget ? QStringLiteral("Drop to move here")
                                            : QString::number(qlonglong(row->steps)) + QStringLiteral(" steps");
        p->drawText(QRectF(x, nameRect.bottom() + 2, right - x, 14), Qt::AlignLeft | Qt::AlignVCenter, sub);
        // The running flag is the same in all rows, so it takes the active flag as well to put the
        // dot on one stack.
        if (row->active && row->running) {
            p->setPen(Qt::NoPen);
            p->setBrush(QVChrome::play);
            p->drawEllipse(QPointF(r.right() - 13.5, r.center().y()), 3.5, 3.5);
        }
        p->restore();
    }

private:
    StackRailModel* model_;
    const KeyedMotion* active_;
};

} // namespace

StackRailModel::StackRailModel(const CueStacks& stacks, const ShowDocument& document, QObject* parent)
    : RowDiffModel(parent), stacks_(stacks), document_(document) {
    connect(&document_, &ShowDocument::showChanged, this, &StackRailModel::refresh);
    // The signals must share one signature, or the type of the loop variable cannot be deduced
    // from the list.
    for (auto signal :
         {&CueStacks::activeStackIdChanged, &CueStacks::stackRunningChanged, &CueStacks::stackMoveHoverStackIdChanged})
        connect(&stacks_, signal, this, &StackRailModel::refresh);
    refresh();
}

// Builds the full row list anew and hands it to setRows(). A show without a stack list gives zero
// rows, which also clears rows left from before.
void StackRailModel::refresh() {
    std::vector<StackRailRow> rows;
    if (const auto& stacks = document_.show().stacks)
        for (const auto& s : *stacks)
            rows.push_back({s.id, s.name, s.steps.size(), stacks_.activeStackId() == s.id,
                            stacks_.stackMoveHoverStackId() == s.id, stacks_.stackRunning()});
    setRows(std::move(rows));
}

StackRailList::StackRailList(CueStacks& stacks, const ShowDocument& document, ShellState& shell, const ViewPrefs& view,
                             ViewServices& services, StackRailModel* model, QWidget* parent)
    : QListView(parent), stacks_(stacks), document_(document), shell_(shell), view_(view), services_(services),
      model_(model) {
    setModel(model);
    // Created before the delegate, which keeps the pointer. The callback repaints the viewport,
    // since that is the widget the rows are drawn on.
    active_ = new KeyedMotion(this, [vp = viewport()] { vp->update(); });
    setItemDelegate(new StackRowDelegate(model, active_, this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewportMargins(8, 6, 8, 12);
    setSpacing(0);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QVChrome::rail);
    setPalette(pal);
    // Neither the viewport nor the list paints a background, so the colour that
    // StackRail::paintEvent() fills in shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet("QListView { background: transparent; }");
    // Frames follow every change of the rows (after the view laid them out).
    const auto later = [this] { QTimer::singleShot(0, this, &StackRailList::reportFrames); };
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::dataChanged, this, later);
    // Aims each row at 1 or 0 by its active flag. The chip curve is used only while the list is
    // visible and no layout drag is going on; otherwise a default MotionCurve is passed.
    const auto follow = [this] {
        std::vector<std::pair<Uuid, double>> targets;
        for (const auto& r : model_->rows())
            targets.emplace_back(r.key, r.active ? 1 : 0);
        active_->follow(targets, isVisible() && !view_.layoutDragging() ? QVMotion::chip() : MotionCurve{});
    };
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::dataChanged, this, follow);
    // The model filled its rows in its own constructor, before these connections existed, so the
    // first targets are set by hand.
    follow();
}

// visualRect() answers in viewport coordinates, so each corner is mapped to the window: with the
// viewport at y 90, a row at y 45 is reported at y 135. Rows without a valid rectangle are left
// out.
std::map<Uuid, QRectF> StackRailList::rowFrames() const {
    std::map<Uuid, QRectF> frames;
    QWidget* win = window();
    for (int i = 0; i < model_->rowCount(); ++i) {
        const QRect r = visualRect(model_->index(i));
        if (!r.isValid()) continue;
        frames[model_->rowAt(i)->key] = QRectF(viewport()->mapTo(win, r.topLeft()), QSizeF(r.size()));
    }
    return frames;
}

// Hands over the complete map each time, so a stack that is gone is missing from the next report.
void StackRailList::reportFrames() { stacks_.setStackRailGlobalFrames(rowFrames()); }

// The base class runs first, so that the rectangles are read after it has handled the new size.
void StackRailList::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    reportFrames();
}

void StackRailList::moveEvent(QMoveEvent* e) {
    QListView::moveEvent(e);
    reportFrames();
}

// Scrolling moves the rows in the window without a model signal, so it needs a report of its own.
void StackRailList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    reportFrames();
}

// The row under the pointer at release counts, not the one pressed. Below the last row indexAt()
// gives an invalid index with row -1, and the code relies on rowAt() returning null for it.
void StackRailList::mouseReleaseEvent(QMouseEvent* e) {
    QListView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    if (const StackRailRow* row = model_->rowAt(indexAt(e->position().toPoint()).row())) stacks_.tapStack(row->key);
}

// A right click beside the rows gets the settings menu in place of a stack's menu.
void StackRailList::contextMenuEvent(QContextMenuEvent* e) {
    const StackRailRow* row = model_->rowAt(indexAt(e->pos()).row());
    QMenu* menu = row ? stackRowMenu(stacks_, document_, shell_, services_, row->key, this)
                      : stacksSettingsMenu(shell_, false, this);
    // popup() returns at once, so the menu must outlive this call. Without deletion on close, each
    // menu would stay as a child of the list until the list goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

StackRail::StackRail(CueStacks& stacks, const ShowDocument& document, ShellState& shell, const ViewPrefs& view,
                     ViewServices& services, QWidget* parent)
    : QWidget(parent), stacks_(stacks), document_(document), shell_(shell) {
    setObjectName("StackRail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    count_ = new QLabel;
    count_->setFont(QVFonts::mono(10, QFont::DemiBold));
    count_->setStyleSheet(QString("color: %1;").arg(withAlpha(QVChrome::muted, 0.7).name(QColor::HexArgb)));
    newStack_ = new QVButton;
    newStack_->setSymbol("plus", 11, QFont::Bold);
    newStack_->setLook({QVChrome::accent, withAlpha(QVChrome::accent, 0.16), Qt::transparent, 6});
    newStack_->setFixedFrame({22, 22});
    newStack_->setToolTip("New stack");
    connect(newStack_, &QVButton::clicked, this, [this] { stacks_.addStack("New Stack"); });
    auto* actions = new QVButton;
    actions->setObjectName("stackActions");
    actions->setSymbol("ellipsis", 12, QFont::DemiBold);
    actions->setLook({QVChrome::muted});
    actions->setFixedFrame({22, 22});
    actions->setToolTip("Stack actions");
    connect(actions, &QVButton::clicked, this, [this, actions] {
        QMenu* menu = stackActionsMenu(stacks_, document_, shell_, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(actions->mapToGlobal(QPoint(0, actions->height())));
    });
    RailHeader header;
    header.caption = QStringLiteral("STACKS");
    header.beside = {count_};
    header.trailing = {newStack_, actions};
    column->addLayout(railHeader(header, nullptr).row);
    column->addWidget(headerRule(withAlpha(QVChrome::border, 0.35), nullptr));

    // The model comes first, because the list's constructor connects to it and reads its rows.
    model_ = new StackRailModel(stacks_, document_, this);
    list_ = new StackRailList(stacks_, document_, shell_, view, services, model_, this);
    column->addWidget(list_, 1);

    // Reads the document directly and shows 0 when the show has no stack list. It is called once
    // below because the signal only comes with a later change.
    const auto count = [this] {
        count_->setText(QString::number(qlonglong(document_.show().stacks ? document_.show().stacks->size() : 0)));
    };
    connect(&document_, &ShowDocument::showChanged, this, count);
    count();
}

void StackRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
}

} // namespace qv::stacks
