/*
 * Lays the rail out as one column and turns clicks into calls on ShowEditing. Results are not read
 * back from those calls: the document's showChanged makes the page model rebuild its rows and this
 * class refresh the add-board button. The document, editing and services are held by reference, so
 * they have to outlive the rail.
 */
#include "shell/rail/LeftStageRail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shell/rail/BoardLetterGrid.h"
#include "shell/rail/PageRowDelegate.h"
#include "shell/rail/PageRowsModel.h"
#include "shell/rail/RailMenus.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"

namespace qv {

namespace {

QVButton* addButton(const QString& tip, QWidget* parent) {
    auto* b = new QVButton(parent);
    b->setSymbol("plus", 12, QFont::Bold);
    QVButton::Look look;
    look.foreground = QVChrome::accent;
    b->setLook(look);
    b->setFixedFrame(QSize(28, 28));
    b->setPadding(QMargins());
    b->setToolTip(tip);
    return b;
}

// The button arrives with the rail as its parent; from here on the header owns it and deletes it
// with itself.
QWidget* sectionHeader(const QString& title, QWidget* trailing, QWidget* parent) {
    auto* header = new QWidget(parent);
    trailing->setParent(header);
    RailHeader caption;
    caption.caption = title;
    caption.tracking = 1.3;
    caption.trailing = {trailing};
    caption.margins = {12, 10, 6, 4};
    caption.spacing = 4;
    railHeader(caption, header, header);
    return header;
}

} // namespace

LeftStageRail::LeftStageRail(const ShowDocument& document, ShowEditing& editing, ViewServices& services,
                             QWidget* parent)
    : QWidget(parent), document_(document), editing_(editing), services_(services) {
    setObjectName("LeftStageRail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Both buttons are made before the headers that take them in, and before refreshButtons(),
    // which dereferences addBoard_.
    addBoard_ = addButton(QStringLiteral("Add board (next letter after A–D)"), this);
    addPage_ = addButton(QStringLiteral("Add page on this board"), this);
    connect(addBoard_, &QAbstractButton::clicked, this, [this] { editing_.addGroup(); });
    connect(addPage_, &QAbstractButton::clicked, this, [this] { editing_.addPage(); });

    column->addWidget(sectionHeader(QStringLiteral("BOARDS"), addBoard_, this));
    letters_ = new BoardLetterGrid(document_, editing_, this);
    column->addWidget(letters_);
    column->addWidget(sectionHeader(QStringLiteral("PAGES"), addPage_, this));

    pages_ = new QListView(this);
    pages_->setObjectName("RailPages");
    // A view does not take ownership of its model or delegate, so both get the list as parent and
    // go with it.
    pageModel_ = new PageRowsModel(document_, pages_);
    pages_->setModel(pageModel_);
    pages_->setItemDelegate(new PageRowDelegate(pages_));
    // The highlighted row comes from the model's SelectedRole, that is from the show; a selection
    // kept by the view could disagree with it.
    pages_->setSelectionMode(QAbstractItemView::NoSelection);
    pages_->setFocusPolicy(Qt::NoFocus);
    pages_->setFrameShape(QFrame::NoFrame);
    pages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Valid because PageRowDelegate::sizeHint() gives the same size for each row.
    pages_->setUniformItemSizes(true);
    pages_->setMouseTracking(true);
    pages_->setAutoFillBackground(false);
    pages_->viewport()->setAutoFillBackground(false);
    pages_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model adds its rows in page order, so the row number serves as the page index.
    connect(pages_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { editing_.selectPage(index.row()); });
    // The position is in viewport coordinates, which indexAt() expects and the viewport maps to
    // the screen. Below the last row there is no index and no menu.
    connect(pages_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = pages_->indexAt(at);
        if (!index.isValid()) return;
        QMenu* menu = rail::pageMenu(document_, editing_, services_, index.row(), this);
        // popup() returns at once, so the menu has to delete itself; otherwise each right-click
        // would leave one behind until the rail goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pages_->viewport()->mapToGlobal(at));
    });
    column->addWidget(pages_, 1);

    connect(&document_, &ShowDocument::showChanged, this, &LeftStageRail::refreshButtons);
    // The signal reports only later changes, so the first state is set here.
    refreshButtons();
}

void LeftStageRail::refreshButtons() { addBoard_->setEnabled(document_.show().nextGroupLetter().has_value()); }

} // namespace qv
