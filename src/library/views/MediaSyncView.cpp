/*
 * Builds and drives a sheet that lists a show's media files with their status, and offers
 * relinking, scanning, collecting and revealing. Signals from the document and user picks lead to
 * refresh, which runs one inventory on a worker; its result comes back to the main thread as
 * entries_ and counts_, and showEntries turns those into pills, button states and rows. The
 * delegate paints the cells, while placeRowActions puts real buttons on the rows near the
 * viewport. syncTask follows a folder relink or a collection separately and asks for a refresh
 * when both are idle. The widgets must all be built before the first syncTask or refresh, since
 * both use them unchecked.
 */
#include "library/views/MediaSyncView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "library/views/LibraryViewKit.h"
#include "library/views/MediaInventoryModel.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/OffMainThread.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SegmentedPicker.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::libraryviews {

namespace {

using MediaStatus = ProjectPackage::MediaStatus;

// Badge colours by status; showEntries gives the header pills the same three, so change both
// places together. The return after the switch catches a value outside the enum, which is possible
// because paint casts a plain int from the model.
QColor statusColor(MediaStatus status) {
    switch (status) {
    case MediaStatus::inProject: return toQColor(QVColor::playlist);
    case MediaStatus::external: return toQColor(QVColor::footerChip);
    case MediaStatus::missing: return toQColor(QVColor::btnCue);
    }
    return muted();
}

// Paints each cell completely itself and never calls the base paint, so hover, focus and style
// sheet item rules have no effect here. The actions column takes the default branch and gets just
// its background; its buttons are widgets laid over the cell.
class InventoryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 38 repeats the section size set in buildList. The fixed vertical header decides the row
    // height there, so changing the number here alone does not resize the rows.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {80, 38}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // The background goes first since everything after it is drawn on top. The selection tint
        // is 28% opaque and lets the table's own background show through.
        p->fillRect(r,
                    (option.state & QStyle::State_Selected) ? withAlpha(toQColor(QVColor::accent), 0.28) : kWindowBg);
        const QString text = index.data(Qt::DisplayRole).toString();
        switch (index.column()) {
        case MediaInventoryModel::StatusColumn: {
            const QColor c = statusColor(MediaStatus(index.data(MediaInventoryModel::StatusRole).toInt()));
            const QFont f = QVFonts::system(10, QFont::Bold);
            const QFontMetrics fm(f);
            // The badge is sized from its text: an advance of 50 and a font height of 12 give 64
            // by 18, which leaves 7 pixels either side and 3 above and below. The radius of half
            // the height makes the ends round.
            const QRectF badge(r.left() + 14, r.center().y() - (fm.height() + 6) / 2.0, fm.horizontalAdvance(text) + 14,
                               fm.height() + 6);
            p->setPen(QPen(withAlpha(c, 0.5), 1));
            p->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel outline on pixel centres, so antialiasing
            // does not smear it over two pixels, and keeps it inside the badge.
            p->drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), badge.height() / 2, badge.height() / 2);
            p->setFont(f);
            p->setPen(c);
            p->drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, text);
            break;
        }
        case MediaInventoryModel::CueColumn: {
            const QFont tf = QVFonts::system(12, QFont::DemiBold), pf = QVFonts::mono(9);
            const QFontMetrics tm(tf), pm(pf);
            // Centres the two lines and their 2-pixel gap as one block. In a 38-pixel row with
            // line heights 15 and 11, top is (38 - 15 - 2 - 11) / 2 = 5.
            const int top = r.top() + (r.height() - tm.height() - 2 - pm.height()) / 2;
            const QRect inner = r.adjusted(2, 0, -6, 0);
            p->setFont(tf);
            p->setPen(toQColor(QVColor::text));
            p->drawText(QRect(inner.left(), top, inner.width(), tm.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        tm.elidedText(text, Qt::ElideRight, inner.width()));
            // The path is elided in the middle, unlike the title above, so that both its start and
            // the file name at its end stay readable.
            p->setFont(pf);
            p->setPen(muted());
            p->drawText(QRect(inner.left(), top + tm.height() + 2, inner.width(), pm.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        pm.elidedText(index.data(MediaInventoryModel::StoredPathRole).toString(), Qt::ElideMiddle,
                                      inner.width()));
            break;
        }
        case MediaInventoryModel::PageColumn:
        case MediaInventoryModel::FileColumn:
        case MediaInventoryModel::SizeColumn: {
            // These three columns share one layout and differ in font, colour and alignment. Sizes
            // are right-aligned in a digit font so their figures line up from row to row.
            const bool size = index.column() == MediaInventoryModel::SizeColumn;
            const QFont f = index.column() == MediaInventoryModel::FileColumn ? QVFonts::mono(11)
                            : size                                            ? QVFonts::monoDigits(10)
                                                                              : QVFonts::system(11);
            p->setFont(f);
            p->setPen(index.column() == MediaInventoryModel::FileColumn ? toQColor(QVColor::text) : muted());
            const QRect inner = r.adjusted(2, 0, -8, 0);
            p->drawText(inner, (size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                        QFontMetrics(f).elidedText(text, Qt::ElideMiddle, inner.width()));
            break;
        }
        default: break;
        }
        // Pairs with the save at the top. Each case leaves by break, not return, so this is
        // reached and the font, pen and brush do not leak into the next cell.
        p->restore();
    }
};

// The label has no parent yet; adding it to the header's layout gives it one. The fixed vertical
// policy keeps the rounded background from stretching to the height of the header.
QLabel* makePill() {
    auto* l = new QLabel;
    l->setFont(QVFonts::system(10, QFont::DemiBold));
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return l;
}

// Called on each showEntries, so usually just the text differs. QColor::name() gives #rrggbb,
// which means that any alpha in the colour is dropped.
void setPill(QLabel* pill, const QString& text, const QColor& color) {
    pill->setText(text);
    // A style sheet set again polishes the label again, even when it is the same.
    const QString look = QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 8px; }")
                             .arg(color.name(), kWell.name());
    if (pill->styleSheet() != look) pill->setStyleSheet(look);
}

} // namespace

// The one source of the filter names: the picker's segments, the empty state's title and
// filterFromLabel all use it. The views point at string literals, so they stay valid for the whole
// run.
std::string_view MediaSyncView::filterLabel(Filter filter) {
    switch (filter) {
    case Filter::all: return "All";
    case Filter::missing: return "Missing";
    case Filter::external: return "External";
    case Filter::inProject: return "In Project";
    }
    // Reached just for a value outside the enum.
    return "All";
}

// Compares with each filter's label, case included: "Missing" gives Filter::missing, while
// "missing" or an empty text gives nullopt.
std::optional<MediaSyncView::Filter> MediaSyncView::filterFromLabel(std::string_view label) {
    for (Filter f : kFilters)
        if (filterLabel(f) == label) return f;
    return std::nullopt;
}

// Uses no member of the view, which is what lets refresh call it on the worker. Two missing, one
// external and three project files give all = 6, missing = 2, external = 1, inProject = 3; an
// empty list gives zeros.
MediaSyncView::Counts MediaSyncView::countsOf(const std::vector<ProjectPackage::MediaEntry>& entries) {
    Counts c;
    c.all = int(entries.size());
    for (const auto& e : entries) {
        if (e.status == MediaStatus::missing) ++c.missing;
        if (e.status == MediaStatus::external) ++c.external;
        if (e.status == MediaStatus::inProject) ++c.inProject;
    }
    return c;
}

// Returns indices, not copies, so they are valid just for the list they were made from. With
// statuses missing, inProject, missing, the missing filter gives {0, 2}.
std::vector<std::size_t> MediaSyncView::filterEntries(const std::vector<ProjectPackage::MediaEntry>& entries,
                                                      Filter filter) {
    // For Filter::all this falls through to inProject, but the value is then unused: the loop
    // tests for all first.
    const MediaStatus want = filter == Filter::missing    ? MediaStatus::missing
                             : filter == Filter::external ? MediaStatus::external
                                                          : MediaStatus::inProject;
    std::vector<std::size_t> out;
    // The result's size is known beforehand just for all; the other filters grow the vector as
    // they match.
    out.reserve(filter == Filter::all ? entries.size() : 0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (filter == Filter::all || entries[i].status == want) out.push_back(i);
    return out;
}

// The order of the body matters. The build calls fill the widget pointers, the signals are
// connected next, and syncTask and refresh come last because they write to those widgets. The
// first refresh has no entries yet, so the sheet opens in its checking state.
MediaSyncView::MediaSyncView(ProjectSave& project, ShowDocument& document, MediaOps& media, ShellState& shell,
                             ViewServices& services, QWidget* parent)
    : QWidget(parent), project_(project), document_(document), media_(media), shell_(shell), services_(services),
      inventory_(std::make_unique<BackgroundTask>(this)) {
    setObjectName("MediaSyncView");
    setMinimumSize(720, 480);
    QVBoxLayout* column = windowColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(divider());
    column->addWidget(buildToolbar());
    column->addWidget(buildTaskRow());
    column->addWidget(divider());
    content_ = new QStackedWidget(this);
    listPane_ = buildList();
    empty_ = buildEmptyState();
    content_->addWidget(listPane_);
    content_->addWidget(empty_);
    column->addWidget(content_, 1);
    column->addWidget(divider());
    column->addWidget(buildFooter());

    // These request a refresh instead of calling it, so the work starts from the event loop and
    // not inside the document's signal.
    connect(&document_, &ShowDocument::showChanged, this, [this] { refreshOnce_.request(); });
    connect(&document_, &ShowDocument::setURLChanged, this, [this] { refreshOnce_.request(); });
    connect(&media_, &MediaOps::folderRelinkProgressChanged, this, &MediaSyncView::syncTask);
    connect(&project_, &ProjectSave::collectProgressChanged, this, &MediaSyncView::syncTask);
    syncTask();
    refresh();
}

// Defined here and not in the header, because destroying the unique_ptr needs the full
// BackgroundTask type, which the header merely forward-declares.
MediaSyncView::~MediaSyncView() = default;

// Creates the subtitle and the pills without text; showEntries fills them, before the first
// inventory as well as after it.
QWidget* MediaSyncView::buildHeader() {
    QWidget* bar = band(kBarBg, this);
    auto* icon = new QLabel;
    icon->setPixmap(ShellIcons::pixmap("externaldrive.badge.checkmark", toQColor(QVColor::accent), 18, QFont::DemiBold,
                                       devicePixelRatioF()));
    subtitle_ = label({}, QVFonts::system(11), muted());
    subtitle_->setObjectName("syncSubtitle");
    subtitle_->setWordWrap(true);
    // Room for its two lines at all times: a wrapping label beside the pills is not given its height.
    subtitle_->setFixedHeight(subtitle_->fontMetrics().lineSpacing() * 2 + 2);
    subtitle_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SheetHeader header;
    header.title = QStringLiteral("Media Sync");
    header.titleFont = QVFonts::system(15, QFont::DemiBold);
    header.titleColor = toQColor(QVColor::text);
    header.icon = icon;
    header.subtitle = subtitle_;
    header.margins = {16, 12, 16, 12};
    header.spacing = 12;
    header.titlesTakeRoom = true;
    QHBoxLayout* row = sheetHeader(header, nullptr, bar).row;
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    // The reference writes each new label into its slot of pills_. The slots are later addressed
    // by position: 0 missing, 1 external, 2 in project.
    for (auto& p : pills_) {
        p = makePill();
        pills->addWidget(p);
    }
    row->addLayout(pills);
    done_ = new QPushButton(QStringLiteral("Done"));
    makeProminent(done_);
    // Return presses this button. The sheet's other push buttons built here turn autoDefault off
    // so that taking focus does not make one of them the default.
    done_->setDefault(true);
    // The sheet does not close itself: it clears its flag in the shell state and leaves the
    // closing to whatever follows that state.
    connect(done_, &QPushButton::clicked, this,
            [this] { shell_.setShown(ShellState::Sheet::showMissingMedia, false); });
    row->addWidget(done_);
    return bar;
}

// Segments are made by walking kFilters, so a segment's index is also its filter's index; the
// chosen handler and setFilter both rely on this.
QWidget* MediaSyncView::buildToolbar() {
    QWidget* bar = band(kPaneBg, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    QStringList labels;
    for (Filter f : kFilters)
        labels << qs(std::string(filterLabel(f)));
    picker_ = new SegmentedPicker(labels, 11, 8, bar);
    picker_->setMaximumWidth(360);
    // The minimum is capped at the maximum: a size hint of 300 gives a minimum of 300, a hint of
    // 420 gives 360.
    picker_->setMinimumWidth(qMin(360, picker_->sizeHint().width()));
    // Matches the initial value of filter_, which is the first entry of kFilters. Change one and
    // the other must follow.
    picker_->setCurrent(0);
    connect(picker_, &SegmentedPicker::chosen, this, [this](int i) {
        // The range check keeps an index such as -1 from reading outside kFilters.
        if (i >= 0 && i < int(kFilters.size())) setFilter(kFilters[std::size_t(i)]);
    });
    row->addWidget(picker_);
    row->addStretch(1);
    relinkFolder_ = symbolButton(QStringLiteral("Relink Folder\u2026"), "folder.badge.questionmark");
    connect(relinkFolder_, &QPushButton::clicked, this, [this] { media_.relinkMissingFromFolderPanel(); });
    scanLibrary_ = symbolButton(QStringLiteral("Scan Library"), "arrow.triangle.2.circlepath");
    connect(scanLibrary_, &QPushButton::clicked, this, [this] { media_.syncLibrary(); });
    collect_ = new QPushButton(ShellIcons::icon("tray.and.arrow.down", QColor(Qt::white), 14),
                               QStringLiteral("Collect into Media\u2026"));
    makeProminent(collect_);
    connect(collect_, &QPushButton::clicked, this, [this] { (void)project_.collectProjectMedia(); });
    revealMedia_ = symbolButton(QStringLiteral("Reveal Media"), "finder");
    connect(revealMedia_, &QPushButton::clicked, this, [this] { project_.revealProjectMediaFolder(); });
    // collect_ is left out of this loop because a style sheet of its own would compete with the
    // look makeProminent gives it.
    for (QPushButton* b : {relinkFolder_, scanLibrary_, revealMedia_})
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; }"));
    for (QPushButton* b : {relinkFolder_, scanLibrary_, collect_, revealMedia_}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return bar;
}

// The row starts hidden, and syncTask alone shows or hides it afterwards.
QWidget* MediaSyncView::buildTaskRow() {
    taskRow_ = band(kPaneBg, this);
    taskRow_->setObjectName("syncTask");
    auto* row = new QHBoxLayout(taskRow_);
    row->setContentsMargins(14, 0, 14, 10);
    row->setSpacing(10);
    taskLabel_ = label({}, QVFonts::system(11), toQColor(QVColor::text));
    taskLabel_->setObjectName("syncTaskLabel");
    taskLabel_->setMinimumWidth(120);
    // Ignored takes the text's length out of the layout, so a long progress label cannot widen the
    // sheet; the minimum of 120 still holds.
    taskLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(taskLabel_, 2);
    taskBar_ = new QProgressBar;
    taskBar_->setObjectName("syncTaskBar");
    // Progress is shown in thousandths, so the range stays fixed whatever the task's total is.
    taskBar_->setRange(0, 1000);
    taskBar_->setTextVisible(false);
    taskBar_->setFixedHeight(6);
    taskBar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                           "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                .arg(kWell.name(), toQColor(QVColor::accent).name()));
    row->addWidget(taskBar_, 1);
    taskCancel_ = new QPushButton(QStringLiteral("Cancel"));
    taskCancel_->setObjectName("syncTaskCancel");
    taskCancel_->setAutoDefault(false);
    // Both cancels are called without asking which task is running. The disabled button doubles as
    // a flag: while it is off, syncTask leaves the "Cancelling…" text alone, and it is enabled
    // again once no task is active.
    connect(taskCancel_, &QPushButton::clicked, this, [this] {
        media_.cancelFolderRelink();
        project_.cancelCollect();
        taskLabel_->setText(QStringLiteral("Cancelling\u2026"));
        taskCancel_->setEnabled(false);
    });
    row->addWidget(taskCancel_);
    taskRow_->setVisible(false);
    return taskRow_;
}

// Runs on each progress signal from either task. If both are active the relink is the one shown,
// and the collection appears once the relink ends.
void MediaSyncView::syncTask() {
    const TaskProgress& relink = media_.folderRelinkProgress();
    const TaskProgress& collect = project_.collectProgress();
    const TaskProgress& task = relink.active ? relink : collect;
    if (!task.active) {
        taskRow_->setVisible(false);
        taskCancel_->setEnabled(true);
        refreshOnce_.request(); // the buttons come back with the counts
        return;
    }
    // Keeps a second task from being started. They are not enabled again here: showEntries does
    // that, after checking the counts and that no task is active.
    relinkFolder_->setEnabled(false);
    collect_->setEnabled(false);
    if (taskCancel_->isEnabled()) taskLabel_->setText(qs(task.label));
    // A total of zero means there is no fraction to show, so the bar is hidden and the division
    // below is skipped.
    taskBar_->setVisible(task.total > 0);
    // 37 of 148 gives 250 of 1000. Working in double avoids both integer division, which would
    // give 0 until the end, and overflow on large totals.
    if (task.total > 0) taskBar_->setValue(int(1000.0 * double(task.done) / double(task.total)));
    taskRow_->setVisible(true);
}

// The model must be set before the column set-up further down, because a resize mode or width can
// be given just to a section that exists.
QWidget* MediaSyncView::buildList() {
    // A table of rows of one height: new rows cost what is on screen, where a tree lays out every row.
    list_ = new QTableView;
    list_->setObjectName("syncList");
    model_ = new MediaInventoryModel(list_);
    list_->setModel(model_);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setCornerButtonEnabled(false);
    list_->verticalHeader()->hide();
    // Fixed heights spare the table from measuring rows, and match the delegate's 38 pixels.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(38);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new InventoryDelegate(list_));
    list_->setStyleSheet(
        QStringLiteral("QTableView { background: %1; border: none; }"
                       "QHeaderView::section { background: %2; color: %3; border: none; padding: 6px 2px;"
                       " font-size: 10pt; font-weight: bold; }"
                       "QHeaderView::section:first { padding-left: 14px; }"
                       "QHeaderView { background: %2; }"
                       // The rows' buttons take their look from here: one sheet each would be parsed
                       // and polished again for every row that comes on screen.
                       "QPushButton#rowRelink, QPushButton#rowReveal { padding: 2px 8px; font-size: 10pt; }")
            .arg(kWindowBg.name(), kWell.name(), muted().name()));
    QHeaderView* header = list_->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A resize can bring rows into view without moving the scroll bar, so the viewport is watched
    // as well as the bar's value.
    list_->viewport()->installEventFilter(this);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &MediaSyncView::placeRowActions);
    // Overrides the Fixed mode set for all sections above. The other five columns add up to 670
    // pixels, and the cue column takes what is left, so widening one of them narrows it.
    header->setSectionResizeMode(MediaInventoryModel::CueColumn, QHeaderView::Stretch);
    const std::pair<int, int> widths[] = {{MediaInventoryModel::StatusColumn, 110},
                                          {MediaInventoryModel::PageColumn, 110},
                                          {MediaInventoryModel::FileColumn, 170},
                                          {MediaInventoryModel::SizeColumn, 80},
                                          {MediaInventoryModel::ActionsColumn, 200}};
    for (auto [column, width] : widths)
        header->resizeSection(column, width);
    return list_;
}

// The icon and title stay blank here because showEntries picks them for the case at hand: still
// checking, no media at all, or nothing under the current filter.
QWidget* MediaSyncView::buildEmptyState() {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setSpacing(12);
    column->addStretch(1);
    emptyIcon_ = new QLabel;
    emptyIcon_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyIcon_);
    emptyTitle_ = label({}, QVFonts::system(14, QFont::DemiBold), toQColor(QVColor::text));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyTitle_);
    QLabel* hint = label(QStringLiteral("Drop audio on pads, import a folder, or open Media Library."),
                         QVFonts::system(12), muted());
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return w;
}

QWidget* MediaSyncView::buildFooter() {
    QWidget* bar = band(kBarBg, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 10, 14, 10);
    row->addWidget(
        label(QStringLiteral("Open folder layout \u00b7 show file holds cues only \u00b7 Media/ holds the files"),
              QVFonts::system(10), muted()));
    row->addStretch(1);
    openLibrary_ = new QPushButton(QStringLiteral("Open Media Library\u2026"));
    openLibrary_->setAutoDefault(false);
    connect(openLibrary_, &QPushButton::clicked, this, [this] {
        // A local reference lets the delayed lambda reach the shell without going through this.
        // The shell is also the timer's context object, so the call is dropped if the shell is
        // destroyed first.
        ShellState& shell = shell_;
        shell.setShown(ShellState::Sheet::showMissingMedia, false);
        // The browser opens once this sheet has gone, never two sheets at once. The shell outlives the
        // sheet, which the line above may already have closed.
        QTimer::singleShot(0, &shell, [&shell] { shell.setShown(ShellState::Sheet::showLibrary, true); });
    });
    row->addWidget(openLibrary_);
    return bar;
}

// Builds the buttons for one row as a widget without a parent; setIndexWidget hands it to the
// table. The leading stretch pushes the buttons to the right edge.
QWidget* MediaSyncView::rowActions(const ProjectPackage::MediaEntry& entry) {
    auto* w = new QWidget;
    w->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(6);
    row->addStretch(1);
    auto* relink = new QPushButton(QStringLiteral("Relink\u2026"));
    relink->setObjectName("rowRelink");
    relink->setAutoDefault(false);
    // The id, and the path below, are copied into the handlers because entry belongs to an
    // inventory that can be replaced while the buttons exist.
    const Uuid id = entry.id;
    connect(relink, &QPushButton::clicked, this, [this, id] { media_.relinkButtonPanel(id); });
    row->addWidget(relink);
    // An entry without a resolved path has nothing to reveal, so it gets just the relink button,
    // and rowRevealButton returns null for it.
    if (entry.resolvedPath) {
        auto* reveal = new QPushButton(QStringLiteral("Reveal"));
        reveal->setObjectName("rowReveal");
        reveal->setAutoDefault(false);
        const std::filesystem::path file = *entry.resolvedPath;
        connect(reveal, &QPushButton::clicked, this, [this, file] { services_.prompter().reveal(file); });
        row->addWidget(reveal);
    }
    return w;
}

// Finds the button by the object name given in rowActions. Those names are also the selectors in
// the table's style sheet, so a rename has to cover all these places.
QPushButton* MediaSyncView::rowRelinkButton(int row) const {
    QWidget* w = list_->indexWidget(model_->index(row, MediaInventoryModel::ActionsColumn));
    return w ? w->findChild<QPushButton*>("rowRelink") : nullptr;
}

QPushButton* MediaSyncView::rowRevealButton(int row) const {
    QWidget* w = list_->indexWidget(model_->index(row, MediaInventoryModel::ActionsColumn));
    return w ? w->findChild<QPushButton*>("rowReveal") : nullptr;
}

// Shows the known entries under the new filter at once, then has the disk read again. Before the
// first inventory is back, the filter is just stored and takes effect when the result arrives.
// Setting the same filter again still runs a refresh.
void MediaSyncView::setFilter(Filter filter) {
    filter_ = filter;
    for (std::size_t i = 0; i < kFilters.size(); ++i)
        if (kFilters[i] == filter) picker_->setCurrent(int(i));
    if (entries_) showEntries();
    refresh();
}

void MediaSyncView::refresh() {
    refreshOnce_.done();
    // The disk is asked again every time: files come and go while the sheet is open. One inventory runs at
    // a time; a change meanwhile runs the next one when it is back.
    if (inventory_->running()) {
        inventoryAgain_ = true;
        return;
    }
    inventoryAgain_ = false;
    // The comparison with the last inventory and the counts are made on the worker: the main thread's turn
    // when they are back costs little more than what the screen shows, whatever the number of pads.
    inventory_->start(
        [this, work = project_.projectMediaInventoryWork(), previous = entries_](const TaskControl&) {
            auto entries = std::make_shared<const std::vector<ProjectPackage::MediaEntry>>(work());
            // Unchanged: the rows on screen stay as they are (the new copy goes here, not on the main thread).
            if (previous && *previous == *entries) entries = previous;
            // The worker returns this closure to be run back on the main thread. Members are
            // changed in it and not on the worker, so no lock is needed.
            return BackgroundTask::Finish([this, entries, counts = countsOf(*entries)] {
                // old keeps the previous list until showEntries has moved the model to the new
                // one. If the result was unchanged, old and entries_ are the same list, so its use
                // count is above 1 and nothing is handed to the pool.
                auto old = std::exchange(entries_, entries);
                counts_ = counts;
                showEntries();
                // The inventory replaced (thousands of rows of text) is let go on a pool thread.
                if (old && old.use_count() == 1) offMainThread([old = std::move(old)] {});
                // Comes last, so the result just received is shown before the next run begins;
                // refresh clears the flag as it starts that run.
                if (inventoryAgain_) refresh();
            });
        },
        {});
    // Puts up the checking state while the first inventory runs. On later runs the old rows stay
    // visible until the new result is in.
    if (!entries_) showEntries();
}

// Processing events can run other pending handlers too, not just the refresh. The wait is a loop
// because a finishing inventory may start another through inventoryAgain_.
void MediaSyncView::waitForInventory() {
    QCoreApplication::processEvents(); // a refresh asked for starts
    while (inventory_->running())
        inventory_->waitForFinish();
}

// Works from stored state and does not touch the disk, so it can be called for a filter change as
// well as a new result. It updates the header and buttons first, then replaces the rows only if
// they differ.
void MediaSyncView::showEntries() {
    const auto& url = document_.setURL();
    subtitle_->setText(url ? QStringLiteral("Project: ") + qs(url->filename().string()) +
                                 QStringLiteral("  \u00b7  Media folder next to the show file")
                           : QStringLiteral("No project file yet \u2014 Save Project with \u201cCopy media\u201d to "
                                            "create a contained Media folder"));
    revealMedia_->setVisible(url.has_value());
    collect_->setToolTip(url ? QStringLiteral("Copy external files into this project\u2019s Media folder")
                             : QStringLiteral("Save the project first so Media can live next to the show file"));
    if (!entries_) {
        // Until the first inventory is back nothing is counted, and nothing is offered that needs counts.
        const char* words[] = {" missing", " external", " in project"};
        for (std::size_t i = 0; i < pills_.size(); ++i)
            setPill(pills_[i], QStringLiteral("\u2026") + QString::fromLatin1(words[i]), muted());
        relinkFolder_->setEnabled(false);
        collect_->setEnabled(false);
        emptyIcon_->setPixmap(ShellIcons::pixmap("music.note.list", muted(), 36, QFont::Normal, devicePixelRatioF()));
        emptyTitle_->setText(QStringLiteral("Checking the show\u2019s media files\u2026"));
        content_->setCurrentWidget(empty_);
        return;
    }
    const auto& entries = *entries_;
    // The pills count the whole inventory, whatever the filter. A zero for missing or external is
    // muted so that colour draws the eye to files needing attention.
    setPill(pills_[0], QString::number(counts_.missing) + QStringLiteral(" missing"),
            counts_.missing > 0 ? toQColor(QVColor::btnCue) : muted());
    setPill(pills_[1], QString::number(counts_.external) + QStringLiteral(" external"),
            counts_.external > 0 ? toQColor(QVColor::footerChip) : muted());
    setPill(pills_[2], QString::number(counts_.inProject) + QStringLiteral(" in project"), toQColor(QVColor::playlist));

    const bool busy = media_.folderRelinkProgress().active || project_.collectProgress().active;
    relinkFolder_->setEnabled(counts_.missing > 0 && !busy);
    // Needs a saved show file, since the Media folder sits beside it. With a file, no external
    // entries, two missing and no task active it is enabled; without a file it is off, and the
    // tooltip says why.
    collect_->setEnabled(url && (counts_.external > 0 || counts_.missing > 0) && !busy);

    auto shown = filterEntries(entries, filter_);
    // The selection is kept by pad id across the rebuild; it only highlights.
    std::optional<Uuid> selectedId;
    // Read before the model changes, since afterwards the same row number may stand for another
    // pad. The row is checked against the model's count before entry is called.
    if (const QModelIndex cur = list_->currentIndex(); cur.isValid() && cur.row() < model_->rowCount())
        selectedId = model_->entry(cur.row()).id;
    if (model_->shows(entries_, shown)) {
        // Nothing to rebuild: the rows, their buttons and the scroll position stay.
        content_->setCurrentWidget(shown.empty() ? empty_ : listPane_);
        // With no rows the code goes on, because the title can still be out of date: switching
        // from an empty Missing to an empty External leaves the rows equal but needs another text.
        if (!shown.empty()) return;
    }
    const int scroll = list_->verticalScrollBar()->value();
    // The old buttons go before the new entries arrive. They belong to row numbers and hold the
    // old pad's id, so one left behind would act on the wrong pad.
    for (int r : actionRows_)
        list_->setIndexWidget(model_->index(r, MediaInventoryModel::ActionsColumn), nullptr);
    actionRows_.clear();
    // shown is moved from here, so the code below asks the model for its row count instead.
    model_->setEntries(entries_, std::move(shown));
    list_->doItemsLayout(); // the new rows' extent, so the old place can be scrolled back to
    // The scroll bar clamps the value, so a shorter list ends up at its last position.
    list_->verticalScrollBar()->setValue(scroll);
    // If the filter hides the selected pad or it is gone from the show, no row matches and nothing
    // is selected.
    if (selectedId)
        for (int r = 0; r < model_->rowCount(); ++r)
            if (model_->entry(r).id == *selectedId) {
                list_->selectionModel()->setCurrentIndex(model_->index(r, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
                break;
            }
    // Called after the scroll position is restored, since that decides which rows are visible. The
    // scroll bar's signal is not enough: it stays silent when the value has not changed.
    placeRowActions();
    if (model_->rowCount() == 0) {
        // No missing files is good news, so that case gets a check mark in the in-project colour
        // instead of the muted music icon.
        const bool missingFilter = filter_ == Filter::missing;
        emptyIcon_->setPixmap(ShellIcons::pixmap(missingFilter ? "checkmark.circle.fill" : "music.note.list",
                                                 missingFilter ? toQColor(QVColor::playlist) : muted(), 36,
                                                 QFont::Normal, devicePixelRatioF()));
        emptyTitle_->setText(filter_ == Filter::all
                                 ? QStringLiteral("No media on this show yet")
                                 : QStringLiteral("Nothing in \u201c") + qs(std::string(filterLabel(filter_))) +
                                       QStringLiteral("\u201d"));
        content_->setCurrentWidget(empty_);
    } else {
        content_->setCurrentWidget(listPane_);
    }
}

// Compares the visible range with actionRows_, removes buttons outside it and adds those lacking,
// so the number of button widgets follows the window's height and not the show's size.
void MediaSyncView::placeRowActions() {
    const int count = model_->rowCount();
    if (count == 0) return;
    const QRect area = list_->viewport()->rect();
    const QModelIndex top = list_->indexAt(area.topLeft());
    const QModelIndex bottom = list_->indexAt(QPoint(area.left(), area.bottom()));
    // indexAt is invalid where no row lies under the point, as below the last row of a short list;
    // the range then runs to that end of the list.
    int first = top.isValid() ? top.row() : 0;
    int last = bottom.isValid() ? bottom.row() : count - 1;
    // A few rows either side, so a small scroll shows buttons at once.
    constexpr int kMargin = 3;
    // With 100 rows and rows 10 to 20 visible, rows 7 to 23 get buttons. With 14 rows and 2 to 12
    // visible, the clamps give 0 to 13.
    first = std::max(0, first - kMargin);
    last = std::min(count - 1, last + kMargin);
    // The iterator advances by hand because erase invalidates the current one and returns the
    // next. Setting a null index widget makes the table drop the old buttons.
    for (auto it = actionRows_.begin(); it != actionRows_.end();) {
        if (*it >= first && *it <= last) {
            ++it;
            continue;
        }
        list_->setIndexWidget(model_->index(*it, MediaInventoryModel::ActionsColumn), nullptr);
        it = actionRows_.erase(it);
    }
    // insert reports true just for a row not yet in the set, so rows that already have buttons
    // keep them and no widget is built twice.
    for (int r = first; r <= last; ++r)
        if (actionRows_.insert(r).second)
            list_->setIndexWidget(model_->index(r, MediaInventoryModel::ActionsColumn), rowActions(model_->entry(r)));
}

// Watches without consuming: the event goes on to the base class, so the table still handles its
// own resize.
bool MediaSyncView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) placeRowActions();
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::libraryviews
