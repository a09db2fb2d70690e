/*
 * Builds the layouts sheet and keeps its rows in step with ViewPrefs. The constructor makes the
 * fixed parts and wires the buttons and fields straight to store calls; they do not touch the rows
 * themselves. When the store reports that its layouts changed, refresh() compares the list with
 * rows_, which holds the widgets by id, and order_, which holds the sequence on screen. The two
 * must cover the same ids once refresh() returns, because userRows() looks each id of order_ up in
 * rows_.
 */
#include "shell/layouts/ViewLayoutManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

// Auto-default is off because in a QDialog such a button can take the Enter key; Done is meant to
// stay the default.
QPushButton* small(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(QVFonts::system(11));
    b->setAutoDefault(false);
    return b;
}

// Spaces alone count as blank, so they do not enable saving.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

ViewLayoutManager::ViewLayoutManager(ViewPrefs& view, ShellState& shell, QWidget* parent)
    : QWidget(parent), view_(view), shell_(shell) {
    setObjectName("ViewLayoutManager");
    setFixedSize(560, 520);
    const QColor muted = toQColor(QVColor::muted);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    // The stack is centred in the sheet's fixed frame: the room it leaves goes above and below it.
    column->addStretch(1);

    done_ = new QPushButton("Done", this);
    done_->setDefault(true);
    // Closes by clearing the sheet's flag in ShellState rather than hiding this widget. There is
    // nothing to commit, since each edit has already gone to the store.
    connect(done_, &QPushButton::clicked, this,
            [this] { shell_.setShown(ShellState::Sheet::showLayoutManager, false); });
    SheetHeader header;
    header.title = QStringLiteral("View layouts");
    header.titleFont = QVFonts::system(16, QFont::DemiBold);
    header.trailing = {done_};
    column->addLayout(sheetHeader(header, this).row);

    auto* note =
        ShellStyle::label("A layout is how you look at the show: rails, hero, dock, pills, and Board or Stacks. "
                          "Saving one does not stop sound.",
                          QVFonts::system(11), muted, this);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addWidget(ShellStyle::label("Built in", QVFonts::system(11, QFont::DemiBold), muted, this));

    for (const auto layout : rules::kOperatorLayouts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* title = ShellStyle::label(QString::fromStdString(std::string(rules::layoutTitle(layout))),
                                        QVFonts::system(13), QVChrome::text, this);
        // One width for all titles, so what follows them lines up from row to row.
        title->setFixedWidth(80);
        row->addWidget(title);
        // Filled by position, so the order must match the fields of BuiltInRow. The braces also
        // evaluate left to right, which creates the buttons, and so their default Tab order, from
        // Apply to Reset.
        BuiltInRow r{
            std::string(rules::layoutKey(layout)),
            layout,
            ShellStyle::label("customized", QVFonts::system(10, QFont::DemiBold), toQColor(QVColor::footerChip), this),
            small("Apply", this),
            small("Save current", this),
            small("Reset", this)};
        row->addWidget(r.customized);
        // The stretch after the label takes up its width when it is hidden, so the buttons stay at
        // the right edge.
        row->addStretch(1);
        for (auto* b : {r.apply, r.saveCurrent, r.reset}) {
            row->addWidget(b);
        }
        // The lambdas capture the layout by value and not the row, so they stay valid after the
        // loop and when builtIn_ reallocates.
        connect(r.apply, &QPushButton::clicked, this, [this, layout] { view_.applyOperatorLayout(layout); });
        connect(r.saveCurrent, &QPushButton::clicked, this, [this, layout] { view_.updateFactoryLayout(layout); });
        connect(r.reset, &QPushButton::clicked, this, [this, layout] { view_.resetFactoryLayout(layout); });
        builtIn_.push_back(r);
        column->addLayout(row);
    }

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(QVChrome::border.name()));
    column->addWidget(divider);
    column->addWidget(ShellStyle::label("Yours", QVFonts::system(11, QFont::DemiBold), muted, this));
    empty_ = ShellStyle::label("No saved layouts yet.", QVFonts::system(12), muted, this);
    column->addWidget(empty_);

    // The sheet keeps its size: the section is as tall as its rows until many layouts make it scroll.
    scroll_ = new QScrollArea(this);
    auto* scroll = scroll_;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the viewport's width, which matters as the horizontal scroll bar is
    // off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    userColumn_ = new QVBoxLayout(list);
    userColumn_->setContentsMargins(0, 0, 0, 0);
    userColumn_->setSpacing(8);
    // Stays the last item and keeps the rows packed at the top; refresh() inserts rows before it.
    userColumn_->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns background filling on for the widget it is given.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 100); // the rows take the room first, the centring what is left

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    newName_ = new QLineEdit(this);
    newName_->setPlaceholderText("New layout name");
    saveNew_ = new QPushButton("Save current view", this);
    saveNew_->setAutoDefault(false);
    // The field starts empty and textChanged has not fired yet, so the disabled state is set by
    // hand.
    saveNew_->setEnabled(false);
    footer->addWidget(newName_, 1);
    footer->addWidget(saveNew_);
    column->addLayout(footer);
    column->addStretch(1);
    // textChanged also fires for changes made in code, so the clear() after a save disables the
    // button again.
    connect(newName_, &QLineEdit::textChanged, this,
            [this](const QString& text) { saveNew_->setEnabled(!blank(text)); });
    // The name goes to the store as typed, surrounding spaces included, and is read before the
    // field is cleared.
    connect(saveNew_, &QPushButton::clicked, this, [this] {
        view_.saveNewLayout(newName_->text().toStdString());
        newName_->clear();
    });

    connect(&view_, &ViewPrefs::viewLayoutsChanged, this, &ViewLayoutManager::refresh);
    refresh();
}

// The pointers lead into map nodes, which stay put when other rows come or go; each is good until
// refresh() drops its row.
std::vector<const ViewLayoutManager::UserRow*> ViewLayoutManager::userRows() const {
    std::vector<const UserRow*> out;
    for (const Uuid& id : order_)
        out.push_back(&rows_.at(id));
    return out;
}

// Brings the widgets into line with the store. Existing rows are reused rather than rebuilt, so a
// field keeps its focus and cursor while its layout is renamed.
void ViewLayoutManager::refresh() {
    for (BuiltInRow& r : builtIn_) {
        const bool customized = view_.layoutIsCustomized(r.layout);
        // The badge and Reset go together: without a customized version there is nothing to reset.
        r.customized->setVisible(customized);
        r.reset->setEnabled(customized);
    }

    const auto layouts = view_.customViewLayouts();
    std::vector<Uuid> order;
    for (const auto& l : layouts)
        order.push_back(l.id);
    // Rows of layouts that are gone go; new ones are made; all are put in list order.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            delete it->second.row;
            // The record holds bare pointers, so it leaves the map along with its widgets; erase()
            // returns the next position to go on from.
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& l : layouts) {
        auto it = rows_.find(l.id);
        if (it == rows_.end()) {
            UserRow r{};
            // Made as a child of the list but not yet in its layout. A new id always makes the
            // order differ below, and that step places and shows the row.
            r.row = new QWidget(userColumn_->parentWidget());
            auto* h = new QHBoxLayout(r.row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            r.name = new QLineEdit(r.row);
            r.name->setPlaceholderText("Name");
            r.name->setMaximumWidth(180);
            r.apply = small("Apply", r.row);
            r.update = small("Update", r.row);
            r.remove = small("Delete", r.row);
            h->addWidget(r.name);
            h->addStretch(1);
            for (auto* b : {r.apply, r.update, r.remove}) {
                h->addWidget(b);
            }
            // Copied for the lambdas, since `l` refers to a local list that is gone by the time a
            // button is clicked.
            const Uuid id = l.id;
            // textEdited fires for typing only, so the setText() below does not send a rename back
            // to the store. Each keystroke renames.
            connect(r.name, &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { view_.renameSavedLayout(id, text.toStdString()); });
            connect(r.apply, &QPushButton::clicked, this, [this, id] { view_.applySavedLayout(id); });
            connect(r.update, &QPushButton::clicked, this, [this, id] { view_.updateSavedLayout(id); });
            // Deleting asks nothing: a layout never touches sound and can be saved again.
            connect(r.remove, &QPushButton::clicked, this, [this, id] { view_.deleteSavedLayout(id); });
            // From here on new and existing rows are handled alike.
            it = rows_.emplace(l.id, r).first;
        }
        // A field being typed in keeps what the operator typed.
        if (!it->second.name->hasFocus()) it->second.name->setText(QString::fromStdString(l.name));
    }
    // Skipped when only names changed. Taking B out of A, B, C makes the lists differ and the rows
    // are placed anew.
    if (order != order_) {
        // All rows come out first, so the indexes below count from an empty column: turning A, B
        // into B, A puts B at 0, A at 1 and leaves the stretch last. Removing a new row that was
        // never placed does nothing.
        for (const Uuid& id : order)
            userColumn_->removeWidget(rows_.at(id).row);
        for (std::size_t i = 0; i < order.size(); ++i) {
            userColumn_->insertWidget(int(i), rows_.at(order[i]).row);
            // A child added to a parent already on screen stays hidden until shown.
            rows_.at(order[i]).row->show();
        }
        order_ = std::move(order);
    }
    empty_->setVisible(order_.empty());
    scroll_->setVisible(!order_.empty());
    // Measured after the rows are shown, because a layout gives hidden widgets no height.
    scroll_->setMaximumHeight(userColumn_->sizeHint().height());
    // Laid out now, not on the next turn of the event loop, so no frame shows the old spacing.
    layout()->activate();
}

} // namespace qv
