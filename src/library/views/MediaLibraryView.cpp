/*
 * Builds and drives the media library sheet: a header with status and actions, a column of root
 * folders with watch switches, and a searchable track list drawn by a custom delegate. User input
 * goes out to the library service, the media operations, the shell state or the prompter. What the
 * library changes comes back as signals that set bits in a stale mask, and a coalesced refresh
 * then redraws just the marked areas from the service's current state. The selection is kept as a
 * track id rather than as a model index, so it outlives list rebuilds and searches. Builders must
 * run before the first refresh, because the refresh methods use the widgets they create.
 */
#include "library/views/MediaLibraryView.h"

#include <QPointer>
#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "library/MediaLibraryService.h"
#include "library/views/LibraryTrackModel.h"
#include "library/views/LibraryViewKit.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/media/MediaOps.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::libraryviews {

namespace {

/// Where a track row's two buttons lie inside the row's rectangle.
struct TrackRowParts {
    // All four are in the same coordinates as the row passed in. The duration and text columns are
    // used for painting only, while play and add are also hit-tested.
    QRect play, add, duration, text;
};

// Lays the parts out from the right edge inwards, so the text column takes whatever is left. For a
// row at 0,0 of 600x38, r spans x 10 to 589. Add starts at 549, play at 519 and duration at 447,
// and text runs from 32 with a width of 407. Painting and click handling both call this, which
// keeps the clickable areas exactly where the glyphs are drawn.
TrackRowParts trackRowParts(const QRect& row) {
    const QRect r = row.adjusted(10, 0, -10, 0);
    TrackRowParts parts;
    parts.add = QRect(r.right() - 40, r.center().y() - 9, 40, 18);
    parts.play = QRect(parts.add.left() - 8 - 22, r.center().y() - 11, 22, 22);
    parts.duration = QRect(parts.play.left() - 8 - 64, r.top(), 64, r.height());
    // The 22 pixels on the left leave room for the waveform icon. In a row too narrow for all the
    // columns the width stops at 0 instead of going negative.
    parts.text = QRect(r.left() + 22, r.top(), qMax(0, parts.duration.left() - 8 - (r.left() + 22)), r.height());
    return parts;
}

/// Paints section headers and track rows, and turns a click on a row's play glyph or "Add" into its
/// action (the press still selects the row).
class TrackRowDelegate final : public QStyledItemDelegate {
public:
    TrackRowDelegate(LibraryTrackModel& model, std::function<void(const LibraryTrack&)> play,
                     std::function<void(const LibraryTrack&)> add, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), play_(std::move(play)), add_(std::move(add)) {}

    // Group headers are 26 high and tracks 38, which is why the tree must not be set to uniform
    // row heights.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {400, index.data(LibraryTrackModel::IsGroupRole).toBool() ? 26 : 38};
    }

    // Draws the whole row itself without calling the base class, so selection and hover appear
    // only as painted here. Both ways out must restore the painter, since the view goes on using
    // it for other rows.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        // A section header is just its title at the bottom of the row. It has no hover or
        // selection panel and no buttons.
        if (index.data(LibraryTrackModel::IsGroupRole).toBool()) {
            p->setFont(QVFonts::system(11, QFont::DemiBold));
            p->setPen(muted());
            p->drawText(row.adjusted(12, 0, -10, 0), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                        index.data(LibraryTrackModel::TitleRole).toString());
            p->restore();
            return;
        }
        // One pixel off the top and bottom leaves a two pixel gap between the panels of
        // neighbouring rows.
        const QRect inset = row.adjusted(4, 1, -4, -1);
        // Selection is tested first, so a selected row under the mouse keeps its accent panel and
        // does not get the fainter hover one.
        if (option.state & QStyle::State_Selected)
            paintRoundedPanel(*p, inset, withAlpha(toQColor(QVColor::accent), 0.35), std::nullopt, 6);
        else if (option.state & QStyle::State_MouseOver)
            paintRoundedPanel(*p, inset, withAlpha(QColor(255, 255, 255), 0.04), std::nullopt, 6);
        const TrackRowParts parts = trackRowParts(row);
        ShellIcons::paint(*p, QRectF(row.left() + 10, row.top(), 14, row.height()), "waveform",
                          toQColor(QVColor::modeOn), 11);
        const QFont titleFont = QVFonts::system(12, QFont::Medium), pathFont = QVFonts::system(9);
        const QFontMetrics tm(titleFont), pm(pathFont);
        // Title and path are centred as one block with a one pixel gap. With font heights of 15
        // and 11 the block is 27, so in a 38 pixel row the title starts 5 pixels down.
        const int block = tm.height() + 1 + pm.height();
        const int top = parts.text.top() + (parts.text.height() - block) / 2;
        p->setFont(titleFont);
        p->setPen(toQColor(QVColor::text));
        p->drawText(
            QRect(parts.text.left(), top, parts.text.width(), tm.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            tm.elidedText(index.data(LibraryTrackModel::TitleRole).toString(), Qt::ElideRight, parts.text.width()));
        p->setFont(pathFont);
        p->setPen(muted());
        // The path is elided in the middle so that both its first folders and its file name stay
        // readable, while the title loses its end.
        p->drawText(QRect(parts.text.left(), top + tm.height() + 1, parts.text.width(), pm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    pm.elidedText(index.data(LibraryTrackModel::RelativePathRole).toString(), Qt::ElideMiddle,
                                  parts.text.width()));
        // The muted pen set for the path is still active and colours the duration too.
        p->setFont(QVFonts::monoDigits(11));
        p->drawText(parts.duration, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(LibraryTrackModel::DurationRole).toString());
        ShellIcons::paint(*p, parts.play, "play.fill", toQColor(QVColor::playlist), 14);
        paintRoundedPanel(*p, parts.add, withAlpha(QColor(255, 255, 255), 0.06),
                          withAlpha(toQColor(QVColor::text), 0.35), 4);
        p->setFont(QVFonts::system(10, QFont::Medium));
        p->setPen(toQColor(QVColor::text));
        p->drawText(parts.add, Qt::AlignCenter, QStringLiteral("Add"));
        p->restore();
    }

    // Returning false leaves the event to the view's normal handling, and true marks it as
    // consumed. Group headers yield no track and are passed over at once. An action runs on the
    // release of the left button, and only if the release lies on play or Add.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const LibraryTrack* track = model_.track(index);
        if (!track) return false;
        const auto type = event->type();
        if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        // The rectangles are worked out again from the row's current geometry, so nothing has to
        // be stored per row or updated on a resize.
        const TrackRowParts parts = trackRowParts(option.rect);
        const QPoint at = mouse->position().toPoint();
        const bool onPlay = parts.play.contains(at), onAdd = parts.add.contains(at);
        if (!onPlay && !onAdd) return false;
        // A double click on a button is two presses of the button, not a row double click as well.
        if (type == QEvent::MouseButtonDblClick) return true;
        const LibraryTrack copy = *track; // the action may rebuild the model
        if (onPlay)
            play_(copy);
        else
            add_(copy);
        return true;
    }

private:
    // Held by reference, so the model has to be alive whenever the view sends this delegate an
    // event. Both are created as children of the same tree view.
    LibraryTrackModel& model_;
    // The delegate does not know the media operations. The view passes in what each button does.
    std::function<void(const LibraryTrack&)> play_, add_;
};

/// The mini "Watch" switch of a folder row.
class WatchSwitch final : public QAbstractButton {
public:
    explicit WatchSwitch(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setAccessibleName(QStringLiteral("Watch"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {28, 16}; }

protected:
    // The knob is a circle 4 pixels smaller than the track, kept 2 pixels from its edges. At 28x16
    // the track is 27x15 starting at 0.5, the knob is 11 wide, and its left edge is at 2.5 when
    // off and 14.5 when on.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the antialiased outline inside the widget, where it would
        // otherwise be clipped.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? toQColor(QVColor::accent) : QVChrome::elevated);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const double d = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
        p.setBrush(QColor(245, 247, 250));
        p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    }
};

} // namespace

// The four services are kept as references and must outlive the view. The order matters: the panes
// are built first, then the signals are connected, then everything is drawn once.
MediaLibraryView::MediaLibraryView(library::MediaLibraryService& library, MediaOps& media, ShellState& shell,
                                   ViewServices& services, QWidget* parent)
    : QWidget(parent), library_(library), media_(media), shell_(shell), services_(services) {
    setObjectName("MediaLibraryView");
    setMinimumSize(860, 520);
    QVBoxLayout* column = windowColumn(this);
    column->addWidget(buildHeader());
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildFoldersPane());
    split->addWidget(buildTracksPane());
    // Extra width goes to the tracks pane. The folders pane keeps its size until the operator
    // drags the handle.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 600});
    column->addWidget(split, 1);

    // Each change redraws only its own area: a status line ticking during a scan leaves the list, its
    // scroll position and the folder rows alone.
    const auto mark = [this](Area area) {
        // Several signals in one turn add their bits to the same mask. A root change followed by a
        // status change gives 6 | 1 = 7, and one redraw then covers all of it.
        return [this, area] {
            stale_ |= area;
            refreshOnce_.request();
        };
    };
    using S = library::MediaLibraryService;
    connect(&library_, &S::statusChanged, this, mark(HeaderArea));
    connect(&library_, &S::scanningChanged, this, mark(HeaderArea));
    // The header is included because refreshHeader is what writes the query back into the search
    // field. The cast is needed because OR-ing two plain enum values gives an int.
    connect(&library_, &S::searchQueryChanged, this, mark(Area(HeaderArea | TracksArea)));
    connect(&library_, &S::tracksChanged, this, mark(TracksArea));
    // The track area depends on the roots as well, since having none switches it to the empty
    // state.
    connect(&library_, &S::rootsChanged, this, mark(Area(RootsArea | TracksArea)));
    // The signals report only later changes, so the state that exists already has to be drawn
    // here.
    refresh();
}

MediaLibraryView::~MediaLibraryView() = default;

QWidget* MediaLibraryView::buildHeader() {
    QWidget* bar = band(kBarBg, this);
    status_ = new ElidedLabel;
    status_->setFont(QVFonts::system(11));
    status_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(muted().name()));
    status_->setObjectName("libraryStatus");
    scan_ = symbolButton(QStringLiteral("Scan Now"), "arrow.clockwise");
    connect(scan_, &QPushButton::clicked, this, [this] { library_.scanAll("manual"); });
    relink_ = symbolButton(QStringLiteral("Relink Missing Cues"), "link");
    // Goes through the media operations, not the library service, because it is the cues that are
    // to be matched up again.
    connect(relink_, &QPushButton::clicked, this, [this] { media_.syncFromLibrary(); });
    done_ = new QPushButton(QStringLiteral("Done"));
    makeProminent(done_);
    // Only clears the sheet's shown flag in the shell state. The view neither hides nor deletes
    // itself.
    connect(done_, &QPushButton::clicked, this, [this] { shell_.setShown(ShellState::Sheet::showLibrary, false); });
    // Inside a QDialog, Qt makes push buttons auto-default, and pressing Enter in the search field
    // could then click one of them.
    for (QPushButton* b : {scan_, relink_, done_})
        b->setAutoDefault(false);
    SheetHeader header;
    header.title = QStringLiteral("Media Library");
    header.titleFont = QVFonts::system(18, QFont::Bold);
    header.titleColor = toQColor(QVColor::text);
    header.subtitle = status_;
    header.trailing = {scan_, relink_, done_};
    header.margins = {14, 14, 14, 14};
    header.titlesTakeRoom = true;
    sheetHeader(header, nullptr, bar);
    return bar;
}

// Builds the frame of the folder list only. The rows come from rebuildRoots, which fills the
// column inside the scroll area.
QWidget* MediaLibraryView::buildFoldersPane() {
    QWidget* pane = band(kPaneBg, this);
    pane->setMinimumWidth(260);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addWidget(label(QStringLiteral("LIBRARY FOLDERS"), QVFonts::system(10, QFont::Bold), muted()));
    QLabel* note = label(QStringLiteral("Quorvales keeps a root folder in sync. Drop new tracks in; they appear "
                                        "here automatically."),
                         QVFonts::system(10), muted());
    note->setWordWrap(true);
    column->addWidget(note);
    auto* scroll = new QScrollArea(pane);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName("libraryRoots");
    list->setStyleSheet(QStringLiteral("#libraryRoots { background: transparent; }"));
    // Together with the transparent style on the list widget, this lets the pane's own background
    // show through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    rootsColumn_ = new QVBoxLayout(list);
    rootsColumn_->setContentsMargins(0, 0, 0, 0);
    rootsColumn_->setSpacing(6);
    // This stretch stays the last item of the column for good. It pushes the rows to the top, and
    // rebuildRoots, rootRow and rootRowCount all rely on it by treating the item count minus one
    // as the number of rows.
    rootsColumn_->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    addFolder_ = new QPushButton(ShellIcons::icon("plus.circle.fill", QColor(Qt::white), 16),
                                 QStringLiteral("Add Media Folder\u2026"));
    makeProminent(addFolder_, true);
    addFolder_->setAutoDefault(false);
    connect(addFolder_, &QPushButton::clicked, this, &MediaLibraryView::pickRoot);
    column->addWidget(addFolder_);
    return pane;
}

// Stacks the search bar, the switching content area and the action bar. The selection handling is
// wired here, so the order of model, delegate and connections matters.
QWidget* MediaLibraryView::buildTracksPane() {
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(420);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* searchBar = band(kBarBg, pane);
    auto* searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(10, 10, 10, 10);
    auto* glass = new QLabel;
    glass->setPixmap(ShellIcons::pixmap("magnifyingglass", muted(), 14, QFont::Normal, devicePixelRatioF()));
    searchRow->addWidget(glass);
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Search library\u2026"));
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // A query may be set before the sheet opens, so the field starts from it. Writing text from
    // code does not emit textEdited, which is why this and refreshHeader can fill the field
    // without sending the query back to the service.
    search_->setText(qs(library_.searchQuery()));
    // Every keystroke is the service's query; the list and count follow on its change signal.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { library_.setSearchQuery(text.toStdString()); });
    searchRow->addWidget(search_, 1);
    count_ = label({}, QVFonts::monoDigits(11), muted());
    count_->setObjectName("libraryCount");
    searchRow->addWidget(count_);
    column->addWidget(searchBar);

    // Holds two pages, the empty state and the track tree. refreshTracks picks the one to show.
    content_ = new QStackedWidget(pane);
    emptyState_ = buildEmptyState();
    content_->addWidget(emptyState_);
    tracks_ = new QTreeView;
    tracks_->setObjectName("libraryTracks");
    // Owned by the tree through its parent, so model_ is valid for as long as the tree is.
    model_ = new LibraryTrackModel(tracks_);
    tracks_->setModel(model_);
    tracks_->setHeaderHidden(true);
    tracks_->setRootIsDecorated(false);
    // The operator cannot fold a group. refreshTracks expands everything after a rebuild, and with
    // no indentation or decoration the tree reads as a flat list with section headings.
    tracks_->setItemsExpandable(false);
    tracks_->setIndentation(0);
    tracks_->setUniformRowHeights(false);
    tracks_->setSelectionMode(QAbstractItemView::SingleSelection);
    tracks_->setDragEnabled(false);
    // Without tracking, the mouse moves reach the view only while a button is held, and the
    // delegate's hover panel could not follow the pointer.
    tracks_->setMouseTracking(true);
    tracks_->setFrameShape(QFrame::NoFrame);
    tracks_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The transparent selected item leaves the highlight to the delegate's rounded panel, which a
    // stylesheet fill would otherwise compete with.
    tracks_->setStyleSheet(QStringLiteral("QTreeView { background: %1; border: none; }"
                                          "QTreeView::item:selected { background: transparent; }")
                               .arg(kWindowBg.name()));
    // A view does not take ownership of its delegate, so the tree is also passed as the parent to
    // have it deleted.
    tracks_->setItemDelegate(new TrackRowDelegate(
        *model_, [this](const LibraryTrack& t) { play(t); }, [this](const LibraryTrack& t) { addToPage(t); }, tracks_));
    // Must come after setModel, which gives the tree a new selection model. Changes made by code
    // are skipped through applyingSelection_. A group header or an invalid index has no track and
    // leaves the remembered id as it is.
    connect(tracks_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (applyingSelection_) return;
        if (const LibraryTrack* t = model_->track(current)) {
            selectedTrackId_ = t->id;
            refreshActions();
        }
    });
    connect(tracks_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Passes a copy, because the pointer refers into the model and playing may cause the list
        // to be rebuilt.
        if (const LibraryTrack* t = model_->track(index)) play(LibraryTrack(*t));
    });
    connect(tracks_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const LibraryTrack* t = model_->track(tracks_->indexAt(at));
        if (!t) return;
        // popup returns at once, so the menu has to look after itself: it deletes itself on
        // closing, and the view as its parent deletes it if the view goes first.
        QMenu* menu = trackMenu(*t, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The position a scroll area reports for a context menu is relative to its viewport, so it
        // has to be mapped from there and not from the tree.
        menu->popup(tracks_->viewport()->mapToGlobal(at));
    });
    content_->addWidget(tracks_);
    column->addWidget(content_, 1);
    column->addWidget(buildActionBar());
    return pane;
}

// This page stands for a library without any root folder. A search that finds nothing still shows
// the tree, just without rows.
QWidget* MediaLibraryView::buildEmptyState() {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setSpacing(12);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(ShellIcons::pixmap("music.note.house", muted(), 40, QFont::Normal, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* title =
        label(QStringLiteral("No media folders yet"), QVFonts::system(15, QFont::DemiBold), toQColor(QVColor::text));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* hint = label(QStringLiteral("Add the folder where you keep game-day audio.\nNew files show up "
                                        "automatically when Watch is on."),
                         QVFonts::system(12), muted());
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    emptyAddFolder_ = new QPushButton(QStringLiteral("Add Media Folder\u2026"));
    makeProminent(emptyAddFolder_);
    emptyAddFolder_->setAutoDefault(false);
    connect(emptyAddFolder_, &QPushButton::clicked, this, &MediaLibraryView::pickRoot);
    column->addWidget(emptyAddFolder_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return w;
}

// The buttons carry no track of their own. Each click asks selected() afresh and does nothing if
// the track has left the index since the last redraw.
QWidget* MediaLibraryView::buildActionBar() {
    QWidget* bar = band(kBarBg, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    play_ = new QPushButton(QStringLiteral("Play"));
    addToPage_ = new QPushButton(QStringLiteral("Add to Page"));
    makeProminent(addToPage_);
    addAll_ = new QPushButton(QStringLiteral("Add All in Folder"));
    connect(play_, &QPushButton::clicked, this, [this] {
        if (auto t = selected()) play(*t);
    });
    connect(addToPage_, &QPushButton::clicked, this, [this] {
        if (auto t = selected()) addToPage(*t);
    });
    connect(addAll_, &QPushButton::clicked, this, [this] {
        if (auto t = selected()) addAllInFolder(*t);
    });
    for (QPushButton* b : {play_, addToPage_, addAll_}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    row->addWidget(label(QStringLiteral("Double-click = play \u00b7 Drag not required \u2014 use Add to Page"),
                         QVFonts::system(10), muted()));
    return bar;
}

// Builds a row as a snapshot of one root. It does not update itself; a change of the roots
// replaces all rows through rebuildRoots.
QWidget* MediaLibraryView::rootRowFor(const LibraryRoot& root) {
    auto* w = new QWidget;
    w->setObjectName("libraryRoot");
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* folder = new QLabel;
    folder->setPixmap(
        ShellIcons::pixmap("folder.fill", toQColor(QVColor::footerChip), 13, QFont::Normal, devicePixelRatioF()));
    top->addWidget(folder);
    QLabel* name = label(qs(root.name()), QVFonts::system(12, QFont::DemiBold), toQColor(QVColor::text));
    name->setMinimumWidth(40);
    top->addWidget(name, 1);
    auto* watch = new WatchSwitch(w);
    watch->setObjectName("watch");
    watch->setChecked(root.watch);
    // The handlers capture a copy of the id, because the root record passed in need not live as
    // long as the row.
    const Uuid id = root.id;
    // clicked comes from the operator only, whereas toggled would also fire when code sets the
    // switch.
    connect(watch, &QAbstractButton::clicked, this, [this, id](bool on) { library_.setWatch(id, on); });
    top->addWidget(watch);
    column->addLayout(top);
    QLabel* path = label(qs(root.path), QVFonts::system(9), muted());
    path->setWordWrap(true);
    // Caps the wrapped path at two lines plus 2 pixels. With a line spacing of 12 that is 26, and
    // further lines are cut off.
    path->setMaximumHeight(QFontMetrics(path->font()).lineSpacing() * 2 + 2);
    column->addWidget(path);
    auto* bottom = new QHBoxLayout;
    // A root whose last walk did not answer (a network mount that hangs), or that could not be read at all
    // (gone, no rights), says so before anything else: nothing of it is being kept up to date.
    const bool answering = library_.isAnswering(root.id);
    const bool readable = library_.isReadable(root.id);
    QLabel* note = label(!answering  ? QStringLiteral("Not answering")
                         : !readable ? QStringLiteral("Can’t read this folder")
                         : root.watch ? QStringLiteral("Auto-updating")
                                      : QStringLiteral("Manual only"),
                         QVFonts::system(9, QFont::DemiBold),
                         !answering || !readable ? QVChrome::danger
                         : root.watch            ? toQColor(QVColor::playlist)
                                                 : muted());
    note->setObjectName("watchNote");
    bottom->addWidget(note);
    bottom->addStretch(1);
    auto* trash = new QPushButton(ShellIcons::icon("trash", QVChrome::danger, 14), {});
    trash->setObjectName("removeRoot");
    trash->setToolTip(QStringLiteral("Remove this folder from the library"));
    trash->setFlat(true);
    trash->setAutoDefault(false);
    trash->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
    connect(trash, &QPushButton::clicked, this, [this, id] { library_.removeRoot(id); });
    bottom->addWidget(trash);
    column->addLayout(bottom);
    return w;
}

// Throws all rows away and builds them anew in the order of the library's records, leaving the
// trailing stretch in place.
void MediaLibraryView::rebuildRoots() {
    // The rows are rebuilt a turn after the change that asked for it, so a row's own switch or trash
    // button is never deleted inside its click.
    while (rootsColumn_->count() > 1) {
        // takeAt hands over the layout item but does not delete the widget in it, so the two are
        // freed separately. The count drops at once, even though the widget lives on until the
        // event loop runs again.
        QLayoutItem* item = rootsColumn_->takeAt(0);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The index doubles as the insert position, which puts each row after the previous one and
    // before the stretch.
    const auto roots = library_.rootRecords();
    for (std::size_t i = 0; i < roots.size(); ++i)
        rootsColumn_->insertWidget(int(i), rootRowFor(roots[i]));
}

// Expose the delegate's own geometry, so a caller can aim at a button without repeating the layout
// numbers.
QRect MediaLibraryView::rowPlayRect(const QRect& row) { return trackRowParts(row).play; }
QRect MediaLibraryView::rowAddRect(const QRect& row) { return trackRowParts(row).add; }

// The bound leaves out the trailing stretch. With three roots the column holds four items, 0 to 2
// return a row, and other values return null.
QWidget* MediaLibraryView::rootRow(int index) const {
    if (index < 0 || index >= rootsColumn_->count() - 1) return nullptr;
    return rootsColumn_->itemAt(index)->widget();
}

int MediaLibraryView::rootRowCount() const { return rootsColumn_->count() - 1; }

// Marks every area and redraws in the same call, without waiting for the next turn.
void MediaLibraryView::refresh() {
    stale_ = AllAreas;
    refreshStale();
}

void MediaLibraryView::refreshStale() {
    refreshOnce_.done();
    // The mask is emptied before the redraw starts, so a bit set by a signal during the redraw is
    // kept for the next one. A mask of 6 skips the header and redraws roots and tracks.
    const int areas = std::exchange(stale_, 0);
    if (areas & HeaderArea) refreshHeader();
    if (areas & RootsArea) rebuildRoots();
    if (areas & TracksArea) refreshTracks();
    // Runs whatever the mask holds, as it only asks whether the selected track still exists.
    refreshActions();
}

void MediaLibraryView::refreshHeader() {
    status_->setFullText(qs(library_.status()));
    // The scan button doubles as the progress sign and stays disabled while a scan runs, so a
    // second one cannot be started from here.
    const bool scanning = library_.isScanning();
    scan_->setText(scanning ? QStringLiteral("Scanning\u2026") : QStringLiteral("Scan Now"));
    scan_->setEnabled(!scanning);
    // The field is not written while the operator types in it.
    if (!search_->hasFocus() && search_->text() != qs(library_.searchQuery()))
        search_->setText(qs(library_.searchQuery()));
}

// Brings the count, the visible page, the rows and the highlight in line with the service. The
// model is touched only if the grouped result differs from what it shows, because a rebuild costs
// the view its scroll position and expansion.
void MediaLibraryView::refreshTracks() {
    const auto filtered = library_.filteredTracks();
    // Counts the tracks that pass the search, not the whole index.
    count_->setText(QString::number(filtered.size()) + QStringLiteral(" tracks"));
    content_->setCurrentWidget(library_.rootRecords().empty() ? emptyState_ : static_cast<QWidget*>(tracks_));
    auto groups = library::groupByFolder(filtered);
    const auto same = [](const library::FolderGroup& a, const library::FolderGroup& b) {
        return a.folder == b.folder && a.tracks == b.tracks;
    };
    const auto& shown = model_->groups();
    const bool unchanged =
        groups.size() == shown.size() && std::equal(groups.begin(), groups.end(), shown.begin(), same);
    // Held until the selection is restored. Otherwise the changes of the current row made below
    // would run the currentChanged handler as if the operator had clicked.
    applyingSelection_ = true;
    if (!unchanged) {
        // A rebuilt list keeps the operator's place in it.
        const int scroll = tracks_->verticalScrollBar()->value();
        model_->setGroups(std::move(groups));
        // New rows in a QTreeView start out collapsed, and the operator has no way to open them.
        tracks_->expandAll();
        tracks_->doItemsLayout(); // the new rows' extent, so the old place can be scrolled back to
        tracks_->verticalScrollBar()->setValue(scroll);
    }
    if (selectedTrackId_) {
        const QModelIndex at = model_->indexOf(*selectedTrackId_);
        if (at.isValid()) {
            tracks_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        } else {
            // The track is hidden by the search or gone, so only the highlight is removed. The id
            // stays, and the row is highlighted again once a later refresh finds it.
            tracks_->selectionModel()->clear();
        }
    }
    applyingSelection_ = false;
}

// The buttons follow the index and not the visible list, so they stay usable for a selected track
// that the search hides.
void MediaLibraryView::refreshActions() {
    const bool any = selected().has_value();
    for (QPushButton* b : {play_, addToPage_, addAll_})
        b->setEnabled(any);
}

// Walks the track list from the start and returns a copy, so the result stays valid if the index
// changes afterwards.
std::optional<LibraryTrack> MediaLibraryView::selected() const {
    if (!selectedTrackId_) return std::nullopt;
    for (const auto& t : library_.trackList())
        if (t.id == *selectedTrackId_) return t;
    return std::nullopt;
}

// The id is stored even if no row for it is visible, and refreshTracks highlights it once there is
// one. As the guard silences the currentChanged handler, the buttons have to be refreshed here.
void MediaLibraryView::selectTrack(const Uuid& id) {
    selectedTrackId_ = id;
    applyingSelection_ = true;
    const QModelIndex at = model_->indexOf(id);
    if (at.isValid()) tracks_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    applyingSelection_ = false;
    refreshActions();
}

// The actions capture their own copy of the track, or just its id, so they still work if the list
// is rebuilt while the menu is open. With the view as context object, they are disconnected when
// it is destroyed.
QMenu* MediaLibraryView::trackMenu(const LibraryTrack& track, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Play"), this, [this, track] { play(track); });
    menu->addAction(QStringLiteral("Add to Current Page"), this, [this, track] { addToPage(track); });
    menu->addAction(QStringLiteral("Cue (select only)"), this, [this, id = track.id] { selectTrack(id); });
    menu->addAction(QStringLiteral("Show in the file manager"), this, [this, track] { reveal(track); });
    return menu;
}

// Serves both the button below the folder list and the one on the empty page. The new row is not
// added here; it appears when the library reports the changed roots.
void MediaLibraryView::pickRoot() {
    StoreFilePanel panel;
    panel.title = "Choose a root media folder to watch";
    panel.foldersOnly = true;
    panel.prompt = "Use Folder";
    const QPointer<MediaLibraryView> alive(this); // the panel waits in an event loop of its own
    const auto folder = services_.prompter().openFile(panel);
    // The view is checked first because media_ is reached through it, and it may have been
    // destroyed while the panel was open. No folder or an empty path leaves the library unchanged.
    if (!alive || !folder || folder->empty()) return;
    media_.addLibraryFolder(*folder);
}

void MediaLibraryView::play(const LibraryTrack& track) { media_.previewLibraryTrack(track); }

void MediaLibraryView::addToPage(const LibraryTrack& track) { media_.assignLibraryTrackToNextEmpty(track); }

// Compares parent directories, so subfolders are left out. For a track /m/a/x.wav the folder is
// /m/a, which takes in /m/a/y.wav but not /m/a/b/z.wav.
void MediaLibraryView::addAllInFolder(const LibraryTrack& track) {
    // The tracks in the selected track's own folder on disk, in scan order, the search ignored. Folder
    // names repeat ("Drums" under two roots, the top level of every root), so the name alone would put
    // another folder's tracks on the page.
    const std::filesystem::path folder = std::filesystem::path(track.path).parent_path();
    // The loop runs over a local copy, so it stays valid even if assigning a track changes the
    // library's own list.
    const std::vector<LibraryTrack> all = library_.trackList();
    for (const auto& t : all)
        if (std::filesystem::path(t.path).parent_path() == folder) media_.assignLibraryTrackToNextEmpty(t);
}

void MediaLibraryView::reveal(const LibraryTrack& track) { services_.prompter().reveal(track.path); }

} // namespace qv::libraryviews
