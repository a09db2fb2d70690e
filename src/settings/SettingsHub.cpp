/*
 * Shows one settings pane at a time between a header, a sidebar and a footer, and keeps the window
 * around it large enough. A sidebar click or a new settingsPane in the store ends in showPane(),
 * which sets pane_, has route() rebuild the detail page and calls applyFrame() when the width
 * class changes. The checked row, the subtitle and the frame sizes are derived from pane_, so it
 * has to be set before they are refreshed. A settingsPane change that arrives while the hub is
 * hidden is picked up by showEvent(). The close button, Done and the closing keys all end in
 * closeSettings().
 */
#include "settings/SettingsHub.h"

#include <algorithm>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "model/BoardTheme.h"
#include "settings/SettingsControls.h"
#include "settings/ShowBadge.h"
#include "shell/PlaceholderPanel.h"
#include "shell/ShowKeymap.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/RoundedPanel.h"
#include "shell/theme/ShellStyle.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

QColor muted() { return toQColor(QVColor::muted); }

/// A plain widget filled with one colour.
QWidget* filled(const QColor& color, QWidget* parent) {
    // The colour goes into the palette, so child widgets inherit it as their Window colour unless
    // they set their own. A null parent is allowed: route() builds its page that way and the
    // scroll area takes it over.
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    return w;
}

/// A one-line 11 px muted text that is cut, never wrapped (the header's subtitle, the footer's status).
ElidedLabel* mutedLine(const QString& name, QWidget* parent) {
    auto* line = new ElidedLabel(parent);
    line->setObjectName(name);
    line->setFont(QVFonts::system(11));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(muted().name()));
    return line;
}

// Only the thickness is fixed at 1 px; the layout stretches the line along its other direction.
QWidget* dividerLine(Qt::Orientation orientation, QWidget* parent) {
    QWidget* line = filled(SettingsHub::divider(), parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

/// A sidebar row: the pane's symbol in a 16 px frame and its title, on a rounded fill while selected.
/// The whole row is the hit area; there is no hover or pressed look.
class SidebarRow final : public QAbstractButton {
public:
    SidebarRow(SettingsPane pane, QWidget* parent) : QAbstractButton(parent), pane_(pane) {
        setObjectName(QStringLiteral("settingsRow.") + settingsText(settings_pane::id(pane)));
        setText(settingsText(settings_pane::title(pane)));
        setCheckable(true);
        setAutoExclusive(false);
        // A click on a row leaves the keyboard focus where it was, so the hub's keys keep working
        // as before.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Measured in the demi-bold font of the selected state, the wider case, so a row asks for the
    // same room whether selected or not. The width is 10 + 16 + 8 + 10 = 44 px plus the title; the
    // height is at least 7 + 16 + 7 = 30 px.
    QSize sizeHint() const override {
        const QFontMetrics metrics(QVFonts::system(12, QFont::DemiBold));
        return {kPadX * 2 + 16 + 8 + metrics.horizontalAdvance(text()), kPadY * 2 + std::max(16, metrics.height())};
    }
    // The 44 px of padding, symbol and gap are the least a row accepts; the title may shrink to
    // nothing because paintEvent() elides it.
    QSize minimumSizeHint() const override { return {kPadX * 2 + 24, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        if (selected) paintRoundedPanel(painter, QRectF(rect()), SettingsHub::selectedRow(), std::nullopt, 6);
        const QColor ink = selected ? QColor(Qt::white) : muted();
        const QRectF iconFrame(kPadX, 0, 16, height());
        ShellIcons::paint(painter, iconFrame, settings_pane::systemImage(pane_), ink, 12);
        painter.setFont(QVFonts::system(12, selected ? QFont::DemiBold : QFont::Normal));
        painter.setPen(ink);
        // Starts at 10 + 16 + 8 = 34 px and leaves 10 px free at the end. In the 200 px sidebar
        // with 8 px margins a row is 184 px wide, which gives the title 140 px, or less when a
        // scroll bar takes room.
        const QRect textRect(kPadX + 16 + 8, 0, width() - (kPadX * 2 + 16 + 8), height());
        // The painter's metrics follow the font set above, so the cut is measured in the weight
        // that is drawn; setFont() has to come first.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 7;
    SettingsPane pane_;
};

} // namespace

QColor SettingsHub::windowBackground() { return {18, 23, 34}; }
QColor SettingsHub::barBackground() { return {26, 32, 48}; }
QColor SettingsHub::divider() { return {44, 53, 72}; }
QColor SettingsHub::sidebarBackground() { return {21, 27, 40}; }
QColor SettingsHub::selectedRow() { return {42, 53, 72}; }

// The wide class differs in width only: 240 px more at the minimum, 160 px at the ideal and 100 px
// at the maximum. The heights are equal, so a change of class asks for no other height limits.
SettingsHub::FrameSize SettingsHub::frameSize(bool wide) {
    if (wide) return {{960, 560}, {1080, 700}, {1200, 920}};
    return {{720, 560}, {920, 700}, {1100, 920}};
}

SettingsHub::SettingsHub(ShellState& shell, PaneBuilder panes, QWidget* parent)
    : QWidget(parent), shell_(shell), panes_(std::move(panes)) {
    setObjectName(QStringLiteral("settingsHub"));
    setFocusPolicy(Qt::StrongFocus);

    // Created before the build functions run, since they use frame_ as the parent of their bars.
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("settingsHubFrame"));
    auto* stack = new QVBoxLayout(frame_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());
    stack->addWidget(dividerLine(Qt::Horizontal, frame_));
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(buildSidebar());
    middle->addWidget(dividerLine(Qt::Vertical, frame_));
    detail_ = new QScrollArea(frame_);
    detail_->setObjectName(QStringLiteral("settingsDetail"));
    detail_->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's size, and a long pane scrolls vertically; there is no scroll
    // bar for sideways overflow.
    detail_->setWidgetResizable(true);
    detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    middle->addWidget(detail_, 1);
    stack->addLayout(middle, 1);
    stack->addWidget(dividerLine(Qt::Horizontal, frame_));
    stack->addWidget(buildFooter());

    // A hidden hub skips the change and showEvent() reads the store again, so no page is rebuilt
    // out of sight. The status line below is updated even while hidden. Both connections end with
    // the hub, their context object.
    connect(&shell_, &ShellState::settingsPaneChanged, this, [this] {
        if (isVisible()) followStore();
    });
    connect(&shell_, &ShellState::statusMessageChanged, this,
            [this] { status_->setFullText(QString::fromStdString(shell_.statusMessage())); });

    // A hub built for an opener starts on the pane asked for.
    if (const auto asked = shell_.settingsPane()) pane_ = *asked;
    // Needs the sidebar rows, the subtitle and the detail area, so it runs after all of them are
    // built. applyFrame() follows because its sizes depend on the final pane_; it gets false since
    // there is no earlier width class to change from.
    route();
    applyFrame(false);
    resize(sizeHint());
}

QWidget* SettingsHub::buildHeader() {
    QWidget* bar = filled(barBackground(), frame_);
    bar->setObjectName(QStringLiteral("settingsHeader"));
    auto* icon = new QLabel(bar);
    icon->setPixmap(ShellIcons::pixmap("gearshape.2.fill", toQColor(QVColor::footerChip), 16, QFont::DemiBold,
                                       devicePixelRatioF()));
    // Left empty here; route() writes the text whenever a pane is shown.
    subtitle_ = mutedLine(QStringLiteral("settingsSubtitle"), bar);
    SheetHeader header;
    header.title = QStringLiteral("Settings");
    header.titleFont = QVFonts::system(15, QFont::DemiBold);
    header.titleColor = toQColor(QVColor::text);
    header.icon = icon;
    header.subtitle = subtitle_;
    header.margins = {16, 10, 16, 10};
    header.spacing = 12;
    header.titleSpacing = 1;
    header.titlesTakeRoom = true;
    // sheetHeader() lays out the icon and titles and hands back their row, so the close button can
    // be appended at the trailing end.
    QHBoxLayout* row = sheetHeader(header, bar, bar).row;
    row->addSpacing(8);
    auto* close = new QVButton(bar);
    close->setObjectName(QStringLiteral("settingsClose"));
    close->setSymbol("xmark", 13, QFont::DemiBold);
    close->setLook({muted()});
    close->setFixedFrame({28, 28});
    close->setPressScale(1);
    close->setToolTip(QStringLiteral("Close Settings"));
    connect(close, &QAbstractButton::clicked, this, &SettingsHub::closeSettings);
    close_ = close;
    row->addWidget(close, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* SettingsHub::buildSidebar() {
    auto* area = new QScrollArea(frame_);
    area->setObjectName(QStringLiteral("settingsSidebar"));
    area->setFixedWidth(200);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* list = filled(sidebarBackground(), area);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    // Groups appear in the order of sidebarGroups, and the panes inside each in the order of
    // sidebarOrder. The inner search collects a group's panes first so that a heading is made only
    // when there is something to put under it.
    for (std::string_view group : settings_pane::sidebarGroups) {
        std::vector<SettingsPane> members;
        for (SettingsPane pane : settings_pane::sidebarOrder)
            if (settings_pane::sidebarGroup(pane) == group) members.push_back(pane);
        if (members.empty()) continue;
        QLabel* header = ShellStyle::label(settingsText(group), QVFonts::mono(9, QFont::Bold), muted(), list);
        header->setObjectName(QStringLiteral("settingsGroup"));
        header->setContentsMargins(10, 4, 10, 0);
        column->addWidget(header);
        for (SettingsPane pane : members) {
            auto* row = new SidebarRow(pane, list);
            // pane is captured by value because the loop variable is gone by the time a row is
            // clicked.
            connect(row, &QAbstractButton::clicked, this, [this, pane] { selectPane(pane); });
            // The map only refers to the rows; the list widget owns them. route() goes through it
            // to mark the selected one.
            rows_[pane] = row;
            column->addWidget(row);
        }
    }
    // Takes up the spare height, so the rows stay at the top of a tall sidebar instead of
    // spreading out.
    column->addStretch(1);
    area->setWidget(list);
    // With the viewport unfilled, the area's own background shows behind the list, and the palette
    // below gives it the same sidebar colour.
    area->viewport()->setAutoFillBackground(false);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, sidebarBackground());
    area->setPalette(palette);
    area->setAutoFillBackground(true);
    return area;
}

QWidget* SettingsHub::buildFooter() {
    QWidget* bar = filled(barBackground(), frame_);
    bar->setObjectName(QStringLiteral("settingsFooter"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    status_ = mutedLine(QStringLiteral("settingsStatus"), bar);
    // The signal reports later changes only, so the message already in the store is read once
    // here.
    status_->setFullText(QString::fromStdString(shell_.statusMessage()));
    row->addWidget(status_, 1);
    row->addSpacing(8);
    done_ = new QPushButton(QStringLiteral("Done"), bar);
    done_->setObjectName(QStringLiteral("settingsDone"));
    // Qt lets a default button answer Return only inside a QDialog. The hub may sit in another
    // kind of host, so keyPressEvent() handles Return itself.
    done_->setDefault(true);
    // The two-argument arg() fills both uses of %1 with the accent; darker(130) divides its
    // brightness by 1.3 for the pressed look.
    done_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #000000; border: 1px solid %1; }"
                                        "QPushButton:pressed { background: %2; }")
                             .arg(QVChrome::accent.name(), QVChrome::accent.darker(130).name()));
    connect(done_, &QPushButton::clicked, this, &SettingsHub::closeSettings);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    return bar;
}

// Null for a pane that belongs to none of the sidebar groups, as it was given no row.
QAbstractButton* SettingsHub::sidebarRow(SettingsPane pane) const {
    auto it = rows_.find(pane);
    return it == rows_.end() ? nullptr : it->second;
}

// Defined here because the header only forward-declares ElidedLabel, and the conversion to QLabel
// needs the full type.
QLabel* SettingsHub::subtitleLabel() const { return subtitle_; }
QLabel* SettingsHub::statusLabel() const { return status_; }

void SettingsHub::selectPane(SettingsPane pane) { showPane(pane); }

// The old width class has to be read before pane_ changes, since settingsWide() looks at pane_.
// Moving between panes of the same class keeps the size the operator gave the window. The signal
// comes last, so a listener already finds the new detailView() and frame.
void SettingsHub::showPane(SettingsPane pane) {
    if (pane == pane_ && detailView_) return;
    const bool wasWide = settingsWide();
    pane_ = pane;
    route();
    if (wasWide != settingsWide()) applyFrame(true);
    emit paneChanged();
}

// An empty settingsPane keeps the current pane. closeSettings() relies on this: it clears the
// value while the hub may still be on screen.
void SettingsHub::followStore() {
    if (const auto asked = shell_.settingsPane()) showPane(*asked);
}

// Rebuilds everything that depends on pane_ except the sizes. Each call makes a new page, so a
// pane's widgets keep no state from an earlier visit.
void SettingsHub::route() {
    // setChecked() emits toggled() but not clicked(), so marking the row does not lead back into
    // selectPane().
    for (auto& [pane, row] : rows_)
        row->setChecked(pane == pane_);
    subtitle_->setFullText(settingsText(settings_pane::subtitle(pane_)));

    // The pane being left may be running the handler that moved the hub: it goes once that returns. Until
    // then it stays the hub's child, so a hub destroyed first takes it along: a pane outliving its hub
    // would still answer settings changes over the groups of a store that may be gone.
    if (QWidget* old = detail_->takeWidget()) {
        old->hide();
        old->setParent(this);
        old->deleteLater();
    }
    // The scroll area fills its page with the page's palette: the hub's window background.
    QWidget* page = filled(windowBackground(), nullptr);
    page->setObjectName(QStringLiteral("settingsDetailPage"));
    auto* padding = new QVBoxLayout(page);
    padding->setContentsMargins(16, 16, 16, 16);
    padding->setSpacing(14);
    padding->setAlignment(Qt::AlignTop);

    // For these panes the badge sits centred above the pane's own view; it belongs to the page and
    // goes with it.
    static constexpr SettingsPane kBadged[] = {SettingsPane::showOps, SettingsPane::gameClock, SettingsPane::surfaces,
                                               SettingsPane::video};
    if (std::find(std::begin(kBadged), std::end(kBadged), pane_) != std::end(kBadged))
        padding->addWidget(showBadge(page), 0, Qt::AlignHCenter);

    // The builder may be empty, or may return null for a pane without content; either way the
    // placeholder shows the pane's title and subtitle. The view is built under the page, so it is
    // destroyed together with it.
    QWidget* view = panes_ ? panes_(pane_, page) : nullptr;
    if (!view) {
        view = new PlaceholderPanel(settingsText(settings_pane::title(pane_)),
                                    settingsText(settings_pane::subtitle(pane_)), page);
        view->setObjectName(QStringLiteral("settingsPlaceholder"));
    }
    padding->addWidget(view);
    // Replaces the pointer to the previous view, which is already due for deletion.
    detailView_ = view;
    detail_->setWidget(page);
}

// The frame gets both limits but the hub only the minimum, so the hub can fill a larger host while
// the frame stops at its maximum.
void SettingsHub::applyFrame(bool toIdeal) {
    const FrameSize size = frameSize(settingsWide());
    frame_->setMinimumSize(size.minimum);
    frame_->setMaximumSize(size.maximum);
    setMinimumSize(size.minimum);
    // sizeHint() and minimumSizeHint() depend on pane_, and a surrounding layout asks for them
    // again only after this call.
    updateGeometry();
    if (toIdeal) {
        // The frame changes at once: the host takes the ideal size of the new width class.
        QWidget* host = window();
        host->resize(host->size() - this->size() + size.ideal);
    }
    fitHost();
    // Places the frame anew even if the hub's own size did not change, in which case Qt sends no
    // resize event. Null is fine because the handler never reads its argument.
    resizeEvent(nullptr);
}

void SettingsHub::fitHost() {
    // Both hosts hold the hub edge to edge: never smaller than the frame's minimum.
    QWidget* host = window();
    // A hub that is its own window already got its minimum in applyFrame().
    if (host == this) return;
    host->setMinimumSize(minimumSize());
    // Grows each dimension separately and shrinks neither: with a 960 x 560 minimum, an 800 x 900
    // host becomes 960 x 900.
    host->resize(host->size().expandedTo(minimumSize()));
}

QSize SettingsHub::sizeHint() const { return frameSize(settingsWide()).ideal; }
QSize SettingsHub::minimumSizeHint() const { return frameSize(settingsWide()).minimum; }

void SettingsHub::resizeEvent(QResizeEvent*) {
    const FrameSize size = frameSize(settingsWide());
    // Keeps the frame within its limits and splits the rest evenly. A 1400 x 1000 hub on a narrow
    // pane gets an 1100 x 920 frame at (150, 40).
    const QSize fit = this->size().boundedTo(size.maximum).expandedTo(size.minimum);
    frame_->setGeometry(QRect(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit));
}

// Paints the area around the frame, which shows when the hub is larger than the frame's maximum.
void SettingsHub::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
}

void SettingsHub::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window; size and pane are
    // left as they were.
    if (event->spontaneous()) return;
    // Return, Space and Escape here are the hub's controls, never the show's GO or stop.
    window()->setProperty(ShowKeymap::kOwnsKeysProperty, true);
    fitHost();
    // Done on the first show only, so a host the operator has since made smaller keeps its size
    // when the hub is shown again.
    if (!shownOnce_) {
        // A host sized for another content opens at least at the frame's ideal size.
        shownOnce_ = true;
        if (QWidget* host = window(); host != this)
            host->resize(host->size().expandedTo(frameSize(settingsWide()).ideal));
    }
    // Catches up with a pane asked for while the hub was hidden.
    followStore();
}

// Sees a key only when the focused child has not accepted it. A case that breaks out passes the
// key to the base class, which leaves it for the parent widget.
void SettingsHub::keyPressEvent(QKeyEvent* event) {
    // Escape is the cancel action (the close button), Return the default one (Done): both close the hub.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return in a text field commits the field (it passes the key on); it does not close the hub.
        if (qobject_cast<QLineEdit*>(focusWidget())) break;
        [[fallthrough]];
    case Qt::Key_Escape:
        // Enter on the numeric keypad carries KeypadModifier, so that one is disregarded; with
        // Shift, Ctrl or another modifier the hub stays open.
        if (event->modifiers() & ~Qt::KeypadModifier) break;
        event->accept();
        closeSettings();
        return;
    case Qt::Key_Period:
        // On macOS Qt reports the Command key as ControlModifier, which makes this Command-period,
        // the platform's cancel shortcut.
        if (event->modifiers() == Qt::ControlModifier) {
            event->accept();
            closeSettings();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void SettingsHub::closeSettings() {
    shell_.setShown(ShellState::Sheet::showSetup, false);
    // Reaches followStore() through the change signal, where an empty value does nothing, so the
    // page is not rebuilt during closing.
    shell_.setSettingsPane(std::nullopt);
    // A callback replaces the closing of the window altogether, and the hub touches none of its
    // members after the call.
    if (dismiss_) {
        dismiss_();
        return;
    }
    if (QWidget* host = window(); host->isVisible()) host->close();
}

} // namespace qv
