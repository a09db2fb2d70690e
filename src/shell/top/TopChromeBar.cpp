/*
 * Lays out the bar's pieces once, then keeps them in step with the store. Clicks and typing only
 * write to the store or run a command; what the bar shows comes back through change signals, which
 * lead to refresh() for the pieces and titles and to refreshSearch() for the search box. Both read
 * the whole state again, so the order in which signals arrive does not matter. Keyboard focus goes
 * the other way: an event filter on the field notes it and passes it to the store. The signals are
 * connected last, since both refreshes touch widgets that the make steps create.
 */
#include "shell/top/TopChromeBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "model/BoardTheme.h"
#include "shell/ShowKeymap.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/icons/ShellIcons.h"
#include "shell/menus/MenuKit.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/MotionValue.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QuorvalesAppMark.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/ShellStyle.h"
#include "shell/top/ShellMenuBar.h"
#include "shell/top/WorkspaceSwitch.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return ShellStyle::label(text, font, color, parent);
}

// No look is set here: setToggleOn() gives the button its colours at the first refresh().
QVButton* railToggle(const char* symbol, QWidget* parent) {
    auto* b = new QVButton(parent);
    b->setSymbol(symbol, 14, QFont::DemiBold);
    b->setFixedFrame(QSize(22, 26));
    b->setPadding({});
    return b;
}

// Replaces the whole look, so every property the toggle needs is set again on each call. The
// colours tell on from off; the radius stays the same.
void setToggleOn(QVButton* b, bool on) {
    QVButton::Look look;
    look.foreground = on ? QVChrome::accent : QVChrome::muted;
    look.background = on ? withAlpha(QVChrome::accent, 0.16) : QColor(Qt::transparent);
    look.radius = 6;
    b->setLook(look, QVMotion::micro());
}

QVButton* clusterButton(const char* symbol, const char* tip, QWidget* parent) {
    auto* b = new QVButton(parent);
    b->setSymbol(symbol, 15, QFont::Medium);
    b->setFixedFrame(QSize(22, 26));
    b->setPadding({});
    QVButton::Look look;
    look.foreground = Qt::white;
    b->setLook(look);
    b->setToolTip(tip);
    return b;
}

/// The unsaved-changes dot.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) {
        setFixedSize(7, 7);
        setToolTip("Unsaved project changes");
        // The presence is attached to the dot itself, and MotionPresence::of() finds it again in
        // paintEvent() and in refresh(), so it has to be created before either runs.
        new MotionPresence(this, QVMotion::micro()); // comes and goes with a fade and a scale
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Applied before anything is drawn, so that the fade and scale act on the ellipse.
        MotionPresence::of(this)->apply(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QVChrome::warn);
        p.drawEllipse(rect());
    }
};

/// The search box's rounded background and outline.
class SearchBox : public QWidget {
public:
    // Keeps a reference to the bar's own flag, not a copy, so the outline is right at each paint
    // without a setter. The box cannot notice a change by itself: refreshSearch() calls update()
    // for that.
    SearchBox(const bool& focused, QWidget* parent) : QWidget(parent), focused_(focused) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A 1 px pen is centred on its path, so the path is moved in by half a pixel. In a box 100
        // px wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing cut off at
        // the edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, withAlpha(QVChrome::elevated, 0.9));
        p.strokePath(shape, QPen(focused_ ? withAlpha(QVChrome::accent, 0.85) : QVChrome::border, 1));
    }

private:
    const bool& focused_;
};

} // namespace

// The store groups are taken as references, so these pointers in the services must not be null and
// the groups must outlive the bar.
TopChromeBar::TopChromeBar(const shell::MenuServices& services, QWidget* parent)
    : QWidget(parent), view_(*services.view), shell_(*services.shell), document_(*services.document),
      editing_(*services.editing), services_(*services.viewServices) {
    setObjectName("TopChromeBar");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(makeBrand());
    row->addWidget(makeRailToggles());
    row->addWidget(makeWorkspaceSwitch());
    row->addWidget(makeShowTitle());
    // The stretch takes the spare width, which keeps the pieces above at the left and the search,
    // menus and buttons at the right.
    row->addStretch(1);
    row->addWidget(makeSearch());
    // In-window menus.
    menuBar_ = new ShellMenuBar(services, this);
    row->addWidget(menuBar_);
    row->addLayout(makeCluster());
    // Must stay last: it runs the first refresh, which uses every widget made above.
    followTheStore();
}

QWidget* TopChromeBar::makeBrand() {
    brand_ = new QWidget(this);
    auto* brandRow = new QHBoxLayout(brand_);
    brandRow->setContentsMargins(0, 0, 0, 0);
    brandRow->setSpacing(9);
    auto* mark = new QuorvalesAppMark(24, brand_);
    auto* glow = new QGraphicsDropShadowEffect(mark);
    glow->setColor(withAlpha(QVChrome::accent, 0.28));
    glow->setBlurRadius(10);
    glow->setOffset(0, 1);
    mark->setGraphicsEffect(glow);
    brandRow->addWidget(mark);
    brandRow->addWidget(
        textLabel("Quorvales", QVFonts::tracked(QVFonts::system(15, QFont::Bold), 0.4), QVChrome::text, brand_));
    return brand_;
}

QWidget* TopChromeBar::makeRailToggles() {
    toggles_ = new QWidget(this);
    auto* toggleRow = new QHBoxLayout(toggles_);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(1);
    leftToggle_ = railToggle("sidebar.left", toggles_);
    focusToggle_ = railToggle("rectangle.center.inset.filled", toggles_);
    rightToggle_ = railToggle("sidebar.right", toggles_);
    for (auto* b : {leftToggle_, focusToggle_, rightToggle_}) {
        toggleRow->addWidget(b);
    }
    // The clicks change only the view preferences. The buttons light up or go dark when the
    // resulting signal reaches refresh(), so they also follow changes made elsewhere, such as
    // Stage Focus in the View menu.
    connect(leftToggle_, &QAbstractButton::clicked, this, [this] { view_.toggleActiveLeftRail(); });
    connect(focusToggle_, &QAbstractButton::clicked, this, [this] { view_.toggleActiveStageFocus(); });
    connect(rightToggle_, &QAbstractButton::clicked, this, [this] { view_.toggleActiveRightRail(); });
    return toggles_;
}

QWidget* TopChromeBar::makeWorkspaceSwitch() {
    auto* sw = new WorkspaceSwitch(this);
    // Stored as a plain QWidget; refresh() casts it back, which holds because this is the one
    // place that assigns it.
    switch_ = sw;
    connect(sw, &WorkspaceSwitch::chosen, this, [this](WorkspaceMode mode) {
        services_.perform(ShowCommand::workspaceMode(mode));
        // Other modes leave the focus where it is. For stacks the clearing waits for the next turn
        // of the event loop, so it comes after this choice has been handled and acts on whatever
        // has the focus by then.
        if (mode != WorkspaceMode::stacks) return;
        // No control keeps the keyboard focus in the stacks workspace (its keys drive GO and standby).
        QTimer::singleShot(0, this, [] {
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        });
    });
    return switch_;
}

QWidget* TopChromeBar::makeShowTitle() {
    title_ = new QWidget(this);
    auto* titleRow = new QHBoxLayout(title_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    auto* divider = new QFrame(title_);
    divider->setFixedSize(1, 18);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(withAlpha(QVChrome::muted, 0.35).name(QColor::HexArgb)));
    titleRow->addWidget(divider);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(6);
    // Both text lines start empty and get their text, width and tooltip from refresh().
    titleLabel_ = textLabel({}, QVFonts::system(13, QFont::DemiBold), QVChrome::text, title_);
    dirtyDot_ = new Dot(title_);
    firstLine->addWidget(titleLabel_);
    firstLine->addWidget(dirtyDot_);
    firstLine->addStretch(1);
    fileLabel_ = textLabel({}, QVFonts::system(10), QVChrome::muted, title_);
    lines->addLayout(firstLine);
    lines->addWidget(fileLabel_);
    titleRow->addLayout(lines);
    // Leaves room for the longest line that refresh() allows: divider 1, gap 10, name 220, gap 6
    // and dot 7 make 244 px.
    title_->setMaximumWidth(250);
    return title_;
}

QWidget* TopChromeBar::makeSearch() {
    searchBox_ = new SearchBox(searchFocused_, this);
    auto* searchRow = new QHBoxLayout(searchBox_);
    searchRow->setContentsMargins(8, 6, 8, 6);
    searchRow->setSpacing(5);
    searchIcon_ = new QLabel(searchBox_);
    searchIcon_->setFixedSize(14, 14);
    search_ = new QLineEdit(searchBox_);
    search_->setObjectName(ShowKeymap::kBoardSearchId);
    search_->setPlaceholderText("Search cues…");
    search_->setFrame(false);
    // Never focused by the window opening or by Tab: the show keyboard owns the keys until a click.
    search_->setFocusPolicy(Qt::ClickFocus);
    search_->setFont(QVFonts::system(12));
    search_->setFixedWidth(148);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // Lets the bar see the field's focus events in eventFilter() without a subclass of QLineEdit.
    search_->installEventFilter(this);
    hitCount_ = textLabel({}, QVFonts::mono(10, QFont::Bold), QVChrome::accent, searchBox_);
    hitCount_->setToolTip("Matching pads across the set");
    clearSearch_ = new QVButton(searchBox_);
    clearSearch_->setSymbol("xmark.circle.fill", 13);
    clearSearch_->setPadding({});
    QVButton::Look clearLook;
    clearLook.foreground = QVChrome::muted;
    clearSearch_->setLook(clearLook);
    searchRow->addWidget(searchIcon_);
    searchRow->addWidget(search_);
    searchRow->addWidget(hitCount_);
    searchRow->addWidget(clearSearch_);
    // The search gives up width first when the bar is narrow.
    searchBox_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // textEdited is sent for the user's edits only, not for setText(), so the text that
    // refreshSearch() puts into the field is not written back to the store.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { shell_.setSearchText(text.toStdString()); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { shell_.submitSearch(); });
    // Clearing changes the look of the fade target, so it goes through crossFaded(); ordinary
    // typing does not.
    connect(clearSearch_, &QAbstractButton::clicked, this,
            [this] { crossFaded([this] { shell_.setSearchText({}); }); });
    return searchBox_;
}

QHBoxLayout* TopChromeBar::makeCluster() {
    themes_ = clusterButton("paintpalette", "Themes", this);
    settings_ = clusterButton("gearshape", "Settings", this);
    help_ = clusterButton("questionmark.circle", "Help", this);
    connect(themes_, &QAbstractButton::clicked, this, [this] {
        // Built anew for each click, so the check mark fits the show's present theme. The menu is
        // a child of the bar and popup() does not wait, so it deletes itself on closing; otherwise
        // one more would pile up with every click.
        QMenu* menu = buildThemeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(themes_->mapToGlobal(QPoint(4, themes_->height() + 2)));
    });
    connect(settings_, &QAbstractButton::clicked, this, [this] { shell_.openSettings(SettingsPane::general); });
    // With this policy the button sends a signal for a right click and the event does not go on to
    // the bar's contextMenuEvent(). The menu is the same one; the signal's position is local to
    // the button and has to be mapped to the screen.
    settings_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(settings_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = buildContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(settings_->mapToGlobal(at));
    });
    connect(help_, &QAbstractButton::clicked, this, [this] {
        // The article is chosen before the sheet is shown, so the sheet opens with it already set.
        shell_.setHelpArticleId("home");
        shell_.setShown(ShellState::Sheet::showHelp, true);
    });
    // The layout has no parent yet; the constructor's addLayout() takes it over. The buttons are
    // already children of the bar.
    auto* cluster = new QHBoxLayout;
    cluster->setSpacing(12);
    for (auto* b : {themes_, settings_, help_})
        cluster->addWidget(b);
    return cluster;
}

void TopChromeBar::followTheStore() {
    // Focus and blur requests from the rest of the program.
    connect(&shell_, &ShellState::searchFocusRequestChanged, this, [this] {
        // A focus request also brings back a search box that was switched off, as a hidden field
        // cannot take the keyboard. The changed copy goes through setViewChrome(), whose signal
        // makes refresh() show the box; the focus is set one event loop turn later.
        if (!view_.viewChrome().showTopSearch) {
            auto chrome = view_.viewChrome();
            chrome.showTopSearch = true;
            view_.setViewChrome(chrome);
        }
        QTimer::singleShot(0, this, [this] { search_->setFocus(Qt::OtherFocusReason); });
    });
    connect(&shell_, &ShellState::searchBlurRequestChanged, this, [this] {
        // Clearing the focus already reaches setSearchFocused() through the event filter. The two
        // calls below cover a field that had no focus: setSearchFocused() returns early when the
        // flag is already false, so the store is told directly as well.
        if (search_->hasFocus()) search_->clearFocus();
        setSearchFocused(false);
        shell_.setBoardSearchFocused(false);
    });

    for (auto signal : {&ViewPrefs::viewChromeChanged, &ViewPrefs::workspaceModeChanged, &ViewPrefs::boardChromeChanged,
                        &ViewPrefs::stacksChromeChanged})
        connect(&view_, signal, this, &TopChromeBar::refresh);
    for (auto signal : {&ShowDocument::showChanged, &ShowDocument::isDirtyChanged, &ShowDocument::setURLChanged})
        connect(&document_, signal, this, &TopChromeBar::refresh);
    connect(&shell_, &ShellState::searchTextChanged, this, &TopChromeBar::refreshSearch);
    // The show's content decides the number of hits, so a changed show refreshes the search as
    // well as the titles.
    connect(&document_, &ShowDocument::showChanged, this, &TopChromeBar::refreshSearch);
    // Signals report later changes only, so the starting state is drawn by hand, and the store is
    // given the flag's initial false.
    refresh();
    refreshSearch();
    shell_.setBoardSearchFocused(searchFocused_);
}

void TopChromeBar::refresh() {
    const ViewChrome& vc = view_.viewChrome();
    const bool stacks = view_.workspaceMode() == WorkspaceMode::stacks;
    const WorkspaceChromeState& chrome = stacks ? view_.stacksChrome() : view_.boardChrome();
    // A rail counts as shown only when the view allows it, it is open and stage focus is off. With
    // the left rail allowed and open but stage focus on, the left toggle is dark and the focus
    // toggle lit, though leftOpen is still true.
    const bool leftShown =
        (stacks ? vc.showStacksLeftRail : vc.showBoardLeftRail) && chrome.leftOpen && !chrome.stageFocus;
    const bool rightShown =
        (stacks ? vc.showStacksRightRail : vc.showBoardRightRail) && chrome.rightOpen && !chrome.stageFocus;
    const QString name = stacks ? QStringLiteral("Stacks") : QStringLiteral("Board");

    brand_->setVisible(vc.showTopBrand);
    toggles_->setVisible(vc.showTopRailToggles);
    switch_->setVisible(vc.showWorkspaceSwitcher);
    title_->setVisible(vc.showShowTitle);
    searchBox_->setVisible(vc.showTopSearch);
    menuBar_->setVisible(vc.showTopMenus);
    themes_->setVisible(vc.showTopTheme);
    settings_->setVisible(vc.showTopSettings);
    help_->setVisible(vc.showTopHelp);

    setToggleOn(leftToggle_, leftShown);
    setToggleOn(focusToggle_, chrome.stageFocus);
    setToggleOn(rightToggle_, rightShown);
    leftToggle_->setToolTip(QStringLiteral("Left rail (Ctrl+[) — ") + name + QStringLiteral(" layout"));
    focusToggle_->setToolTip(QStringLiteral("Stage focus (%1) — ").arg(QLatin1String(shortcut_keys::stageFocus)) + name);
    rightToggle_->setToolTip(QStringLiteral("Right rail (Ctrl+]) — ") + name + QStringLiteral(" layout"));
    static_cast<WorkspaceSwitch*>(switch_)->setActive(view_.workspaceMode());

    // One line each, elided beyond the title's width.
    const auto setLine = [](QLabel* label, const QString& text) {
        // Two pixels are added to the measured width, and the result is capped at 220. A text of
        // 80 px gets 82 and stays whole; one of 300 px gets 220 and ends in an ellipsis. The
        // minimum width stops the layout from squeezing the label below that, and the tooltip
        // keeps the full text.
        const QFontMetrics fm(label->font());
        const int width = qMin(fm.horizontalAdvance(text) + 2, 220);
        label->setMinimumWidth(width);
        label->setText(fm.elidedText(text, Qt::ElideRight, width));
        label->setToolTip(text);
    };
    setLine(titleLabel_, QString::fromStdString(document_.show().name));
    // Goes through the presence instead of setVisible(), so that the dot can play its exit before
    // it is gone.
    MotionPresence::of(dirtyDot_)->setPresent(document_.isDirty());
    const auto& url = document_.setURL();
    // Only the file name is shown, without its folder. A show with no file yet reads "Working
    // draft".
    setLine(fileLabel_, url ? QString::fromStdString(url->filename().string()) : QStringLiteral("Working draft"));
}

void TopChromeBar::refreshSearch() {
    const QString text = QString::fromStdString(shell_.searchText());
    // A field being typed in is never overwritten from the store.
    if (!search_->hasFocus() && search_->text() != text) search_->setText(text);
    // Tests the text, not the hits: a search that matches nothing still shows its count, "0", and
    // the clear button.
    const bool any = !shell_.searchText().empty();
    hitCount_->setVisible(any);
    clearSearch_->setVisible(any);
    if (any) hitCount_->setText(QString::number(shell_.searchHits().size()));
    // The icon is a pixmap with its colour drawn in, so it is made again whenever the focus
    // changes, at the screen's pixel ratio to stay sharp.
    searchIcon_->setPixmap(ShellIcons::pixmap("magnifyingglass", searchFocused_ ? QVChrome::accent : QVChrome::muted,
                                              13, QFont::Medium, devicePixelRatioF()));
    searchBox_->update();
}

void TopChromeBar::setSearchFocused(bool focused) {
    // Does nothing when the state is unchanged, so repeated focus events cause no extra store
    // writes or redraws. The flag is set before refreshSearch(), because the icon and the box's
    // outline are drawn from it.
    if (focused == searchFocused_) return;
    searchFocused_ = focused;
    shell_.setBoardSearchFocused(focused);
    refreshSearch();
}

bool TopChromeBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_) {
        if (event->type() == QEvent::FocusIn)
            setSearchFocused(true);
        else if (event->type() == QEvent::FocusOut)
            setSearchFocused(false);
    }
    // The focus events are only observed: they are passed on, so the field still handles them
    // itself.
    return QWidget::eventFilter(watched, event);
}

QMenu* TopChromeBar::buildThemeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const BoardTheme& theme : BoardTheme::all()) {
        // Themes are compared by id. If the show's id matches none in the list, no item has a
        // check mark.
        const bool current = theme.id == document_.show().themeId;
        QAction* a = addMenuItem(menu, QString::fromStdString(theme.name));
        if (current) a->setIcon(ShellIcons::icon("checkmark", QVChrome::text));
        // Copied because the item is triggered long after the loop has ended. The inner lambda may
        // capture by reference, as crossFaded() runs it before returning.
        const std::string id = theme.id, name = theme.name;
        connect(a, &QAction::triggered, this, [this, id, name] { crossFaded([&] { editing_.applyTheme(id, name); }); });
    }
    return menu;
}

void TopChromeBar::crossFaded(const std::function<void()>& change) {
    QWidget* target = fadeTarget_;
    // Decided before the change, since the old look can only be grabbed while it is still on
    // screen. With no target, a hidden one or animations off, the change still runs, just without
    // the fade. The target is held in a QPointer, so one that has been deleted counts as none.
    const bool animate = target && target->isVisible() && QVMotion::animationsEnabled();
    const QPixmap before = animate ? target->grab() : QPixmap();
    change();
    if (animate) RevealVeil::crossFade(target, before, QVMotion::micro());
}

QMenu* TopChromeBar::buildContextMenu(QWidget* parent) {
    return WorkspaceSettingsMenu::modePrimary(shell_, view_, true, parent);
}

// Also reached by right clicks on child widgets that ignore the event, because Qt passes it up to
// the parent.
void TopChromeBar::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = buildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TopChromeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
    // A line one pixel high along the bottom edge: in a bar 46 px high it fills row 45. It is
    // drawn after the background, which would otherwise cover it.
    p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(QVChrome::border, 0.9));
}

} // namespace qv
