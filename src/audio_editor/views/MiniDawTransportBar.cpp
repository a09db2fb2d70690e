/*
 * Builds the two rows of transport controls and keeps them in step with the editor state. Clicks
 * and slider moves go out through actions_. The way back is refresh(), which runs on the change
 * signals of the state and the preview and once at the end of the constructor; it blocks the
 * checkbox's and the slider's signals while setting them, so that a shown value is not sent back
 * as an edit. The two source menus are rebuilt at each opening. Their file checks answer later and
 * are matched to the filling that asked by a weak pointer and a counter per menu.
 */
#include "audio_editor/views/MiniDawTransportBar.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/views/MiniDawBarWidgets.h"
#include "model/BoardTheme.h"
#include "shell/icons/ShellIcons.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/TimeText.h"
#include "store/core/MiniDawPreview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace qv::audioeditor {

namespace {

const QColor kInColor{61, 220, 132};
const QColor kOutColor{232, 93, 93};

// HexArgb keeps the colour's alpha in the style sheet; plain name() would drop it and show faded
// labels, such as the dot at 0.35, at full strength.
QLabel* makeText(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// One decimal below 10, none from there on: 7.3 gives "7.3" and 48.4 gives "48". The format is
// chosen before rounding, so 9.97 reads "10.0".
QString zoomText(double pps) {
    char text[32];
    std::snprintf(text, sizeof text, pps < 10 ? "%.1f" : "%.0f", pps);
    return QString::fromLatin1(text);
}

// The button gets an empty menu at once, since boardMenu() and stackMenu() read it back and the
// constructor connects to its aboutToShow. setMenu() takes no ownership; the menu goes with the
// button because the button is its parent.
QToolButton* makeMenuButton(const QString& text, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tooltip);
    // A click leaves the keyboard focus where it was, so a later key such as Space does not press
    // this button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(QVFonts::system(11, QFont::Medium));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 2px 16px 2px 4px; }"
                                         "QToolButton::menu-indicator { subcontrol-origin: padding;"
                                         " subcontrol-position: center right; right: 2px; }")
                              .arg(QVChrome::text.name()));
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

// refresh() uses the widgets without null checks, so it may be connected and called only after
// both rows are built.
MiniDawTransportBar::MiniDawTransportBar(MiniDawEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state), actions_(state) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    // ---- First row: transport, readout, tools, audio in
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    fromIn_ = makeBarButton({}, "backward.end.fill", BarButtonSize::regular, QStringLiteral("Play from export In"), this);
    play_ = makeBarButton({}, "play.fill", BarButtonSize::regular,
                          QStringLiteral("Space — play / stop. A highlighted range plays once unless Loop is on."),
                          this);
    // Same size and white as in refresh(), so play and pause swap without another change of look.
    play_->setIcon(ShellIcons::icon("play.fill", Qt::white, 14));
    setBarButtonTint(play_, toQColor(QVColor::btnPlay));
    // Made without a tooltip: refresh() sets the tooltip and the tinted icon together, by the loop
    // state.
    loop_ = makeBarButton({}, "repeat", BarButtonSize::regular, {}, this);
    stop_ = makeBarButton({}, "stop.fill", BarButtonSize::regular, QStringLiteral("Stop · playhead → export In"), this);
    for (QPushButton* b : {fromIn_, play_, loop_, stop_}) top->addWidget(b);
    readout_ = new TimeReadout(state_, this);
    top->addWidget(readout_);
    top->addSpacing(8);
    top->addStretch(1);
    fades_ = makeBarButton(QStringLiteral("Fades…"), {}, BarButtonSize::small,
                           QStringLiteral("Ctrl+F — range on 2 tracks = crossfade · else fade prompt"), this);
    top->addWidget(fades_);
    draw_ = new QCheckBox(QStringLiteral("Draw"), this);
    draw_->setFont(QVFonts::system(11));
    draw_->setFocusPolicy(Qt::NoFocus);
    draw_->setToolTip(QStringLiteral("Legacy · preferred: hold Ctrl over a clip → yellow 0 dB line · Ctrl+click add · "
                                     "Ctrl+Shift+click remove"));
    top->addWidget(draw_);
    import_ = makeBarButton(QStringLiteral("Import…"), {}, BarButtonSize::small,
                            QStringLiteral("Import files at the playhead on the selected track"), this);
    top->addWidget(import_);
    fromBoard_ = makeMenuButton(QStringLiteral("From Board"),
                                QStringLiteral("Place a Board pad’s audio at the playhead on the selected track"), this);
    fromStack_ = makeMenuButton(QStringLiteral("From Stack"),
                                QStringLiteral("Place a Stack cue’s audio at the playhead on the selected track"), this);
    top->addWidget(fromBoard_);
    top->addWidget(fromStack_);
    rows->addLayout(top);

    // ---- Second row: marks, length, focus, zoom
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    const QColor muted = toQColor(QVColor::muted);
    inChip_ = new MarkerChip(QStringLiteral("I"), kInColor, this);
    inChip_->setToolTip(QStringLiteral("In marker — press I at ruler focus / playhead · right-click ruler"));
    outChip_ = new MarkerChip(QStringLiteral("O"), kOutColor, this);
    outChip_->setToolTip(QStringLiteral("Out marker — press O at ruler focus / playhead · right-click ruler"));
    bottom->addWidget(inChip_);
    bottom->addWidget(outChip_);
    length_ = makeText({}, QVFonts::mono(10), muted, this);
    // A fixed width keeps the neighbours in place while the text changes length; the focus label
    // and the zoom readout do the same.
    length_->setFixedWidth(72);
    length_->setToolTip(QStringLiteral("Bounce length (I→O)"));
    bottom->addWidget(length_);
    bottom->addWidget(makeText(QStringLiteral("·"), QVFonts::system(10), withAlpha(muted, 0.35), this));
    focus_ = makeText({}, QVFonts::mono(10), withAlpha(toQColor(QVColor::nowPlaying), 0.95), this);
    focus_->setFixedWidth(88);
    focus_->setToolTip(QStringLiteral("Click ruler to set · Alt+scroll zooms here"));
    bottom->addWidget(focus_);
    bottom->addSpacing(8);
    bottom->addStretch(1);
    bottom->addWidget(makeText(QStringLiteral("Zoom"), QVFonts::system(10, QFont::Medium), muted, this));
    zoom_ = new QSlider(Qt::Horizontal, this);
    // The slider holds whole hundredths, so 48 px/s is position 4800. Both ends are rounded rather
    // than cut, because a product such as 0.29 * 100 can land just below the whole number.
    zoom_->setRange(int(std::lround(MiniDawTransport::kMinZoom * kZoomSliderScale)),
                    int(std::lround(MiniDawTransport::kMaxZoom * kZoomSliderScale)));
    zoom_->setFixedWidth(140);
    zoom_->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(zoom_);
    zoomReadout_ = makeText({}, QVFonts::mono(10), muted, this);
    zoomReadout_->setFixedWidth(32);
    zoomReadout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(zoomReadout_);
    bottom->addWidget(makeText(QStringLiteral("px/s"), QVFonts::system(10), muted, this));
    fit_ = makeBarButton(QStringLiteral("Fit"), {}, BarButtonSize::mini,
                         QStringLiteral("Zoom so the full canvas fits the window"), this);
    // setStyleSheet() replaces the whole sheet, so the muted text colour is appended to the sheet
    // the button already has.
    fit_->setStyleSheet(fit_->styleSheet() +
                        QStringLiteral("QPushButton { color: %1; }").arg(withAlpha(muted, 0.7).name(QColor::HexArgb)));
    bottom->addWidget(fit_);
    rows->addLayout(bottom);

    connect(fromIn_, &QPushButton::clicked, this, [this] { actions_.playFromExportIn(); });
    connect(play_, &QPushButton::clicked, this, [this] { actions_.togglePlayback(); });
    connect(loop_, &QPushButton::clicked, this, [this] { actions_.toggleLoop(); });
    connect(stop_, &QPushButton::clicked, this, [this] { actions_.stopToExportIn(); });
    connect(fades_, &QPushButton::clicked, this, [this] { actions_.fades(); });
    // toggled also fires on setChecked(), not just on a click, which is why refresh() has to block
    // it.
    connect(draw_, &QCheckBox::toggled, this, [this](bool on) { actions_.setDrawEnvelopeMode(on); });
    connect(import_, &QPushButton::clicked, this, [this] { actions_.importAudio(); });
    // Filling on aboutToShow makes the entries match the show at the moment of opening; nothing
    // has to be kept up to date while the menu is closed.
    connect(boardMenu(), &QMenu::aboutToShow, this, [this] { fillSourceMenu(boardMenu(), true); });
    connect(stackMenu(), &QMenu::aboutToShow, this, [this] { fillSourceMenu(stackMenu(), false); });
    // The way back from position to knob value: 4825 gives 48.25. Without the cast the integer
    // division would cut the hundredths.
    connect(zoom_, &QSlider::valueChanged, this,
            [this](int value) { actions_.setZoomKnob(double(value) / kZoomSliderScale); });
    connect(fit_, &QPushButton::clicked, this, [this] { actions_.fitTimelineToViewport(); });

    // All three signals lead to the same refresh(), which rereads the state, so the order in which
    // they arrive does not matter.
    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawTransportBar::refresh);
    connect(&state_, &MiniDawEditorState::sessionChanged, this, &MiniDawTransportBar::refresh);
    connect(&state_.preview(), &MiniDawPreview::isPlayingChanged, this, &MiniDawTransportBar::refresh);
    playingShown_ = !state_.preview().isPlaying(); // draw the first state
    // Started as the opposite of the state for the same reason: refresh() touches the loop button
    // only on a difference, and if both were equal here it would stay without its tooltip.
    loopShown_ = !state_.loopSelection;
    refresh();
}

QMenu* MiniDawTransportBar::boardMenu() const { return fromBoard_->menu(); }
QMenu* MiniDawTransportBar::stackMenu() const { return fromStack_->menu(); }

// Two lists matched by index: actions[i] shows items[i]. The actions are weak pointers because the
// menu deletes them when it is refilled. Each entry's click handler shares ownership of the
// Filling, and deleting the action ends its connection and with it that share.
struct MiniDawTransportBar::Filling {
    std::vector<QPointer<QAction>> actions;
    std::vector<AudioSourceItem> items;
};

// Adds an entry to the menu and to both lists of the filling. The handler keeps the index, not a
// copy of the item, so a click after the check uses the path the check wrote. The index comes from
// the size after the push_back, so the third entry gets i = 2.
void MiniDawTransportBar::addSourceAction(QMenu* menu, const std::string& text, const AudioSourceItem& item,
                                          const std::shared_ptr<Filling>& filling) {
    QAction* action = addMenuItem(menu, QString::fromStdString(text));
    filling->actions.emplace_back(action);
    filling->items.push_back(item);
    // The item as the check leaves it: the file found takes the place of the stored path.
    connect(action, &QAction::triggered, this,
            [this, filling, i = filling->items.size() - 1] { actions_.placeSource(filling->items[i]); });
}

// Rebuilds one menu: old entries out, new ones in, then the file checks. An entry can be clicked
// before its check has answered; it then still carries the stored path.
void MiniDawTransportBar::fillSourceMenu(QMenu* menu, bool board) {
    // The submenus of the last showing go with their actions.
    qDeleteAll(menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    // clear() alone does not delete submenus, since a submenu owns its own menu action. The
    // deletion above lists direct children only: deleting a menu deletes the menus nested in it,
    // and a deep list would name those a second time.
    menu->clear();
    // The filling lives as long as its entries do.
    auto filling = std::make_shared<Filling>();
    if (board) {
        fillBoardMenu(menu, filling);
    } else {
        const std::vector<AudioSourceItem> items = actions_.stackAudioPads();
        // A disabled line instead of an empty popup. It is not part of the filling, so no check is
        // made for it.
        if (items.empty()) menu->addAction(QStringLiteral("No stack steps with audio"))->setEnabled(false);
        for (const AudioSourceItem& item : items) addSourceAction(menu, item.title, item, filling);
    }
    // Comes last because the items to check, and the number of answers to wait for, are read from
    // the finished filling.
    checkFilling(filling, board);
}

// Asks for the files of one filling and applies each answer to its entry. The callback holds the
// filling weakly, so checks still running do not keep a replaced filling alive.
void MiniDawTransportBar::checkFilling(const std::shared_ptr<Filling>& filling, bool board) {
    const int which = board ? 0 : 1;
    const int generation = ++fillings_[which];
    // Set before the checks start, so that an answer arriving at once is counted too.
    checksWaiting_[which] = int(filling->items.size());
    std::weak_ptr<Filling> held = filling;
    actions_.checkSources(filling->items, this,
                          [this, held, which, generation](std::size_t i, std::optional<std::string> found) {
                              const auto filling = held.lock();
                              // A dropped answer must not touch the count, which now belongs to
                              // the newer filling. If a menu of 5 entries is reopened with 6, the
                              // count is 6, and late answers to the first 5 would otherwise bring
                              // it down too early.
                              if (!filling || generation != fillings_[which]) return;
                              --checksWaiting_[which];
                              // The path changes in the shared item that the click handler reads.
                              // The null check covers an action that was deleted while other
                              // entries still keep the filling alive.
                              if (found) filling->items[i].path = *found;
                              else if (QAction* action = filling->actions[i]) action->setEnabled(false);
                          });
}

// Relies on the pages of one board following each other, since a board submenu starts wherever the
// name differs from the page before. Pages A/1, A/2 and B/1 give a submenu A holding 1 and 2, then
// a submenu B; with onlyPage set on B/1, its entries sit directly in B.
void MiniDawTransportBar::fillBoardMenu(QMenu* menu, const std::shared_ptr<Filling>& filling) {
    const std::vector<AudioSourcePage> pages = actions_.boardAudioPages();
    // The filling stays empty here; fillSourceMenu() still runs checkFilling(), which sets this
    // menu's waiting count to 0.
    if (pages.empty()) {
        menu->addAction(QStringLiteral("No board pads with audio"))->setEnabled(false);
        return;
    }
    // A submenu per board, in it one per page; the level of a show's only board or a board's only page
    // is left out.
    QMenu* boardMenu = nullptr;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const AudioSourcePage& page = pages[i];
        // Testing i == 0 before the comparison keeps pages[i - 1] in range and makes sure
        // boardMenu is set before its first use.
        if (page.onlyBoard)
            boardMenu = menu;
        else if (i == 0 || page.board != pages[i - 1].board)
            boardMenu = addSubmenu(menu, QString::fromStdString(page.board));
        QMenu* pageMenu = page.onlyPage ? boardMenu : addSubmenu(boardMenu, QString::fromStdString(page.page));
        for (const auto& [text, item] : page.entries) addSourceAction(pageMenu, text, item, filling);
    }
}

// Brings every control up to the state. Icons are made anew only when the value last shown
// differs, while the texts are set on each call.
void MiniDawTransportBar::refresh() {
    const bool playing = state_.preview().isPlaying();
    if (playing != playingShown_) {
        playingShown_ = playing;
        play_->setIcon(ShellIcons::icon(playing ? "pause.fill" : "play.fill", Qt::white, 14));
    }
    if (state_.loopSelection != loopShown_) {
        loopShown_ = state_.loopSelection;
        loop_->setIcon(ShellIcons::icon("repeat", loopShown_ ? toQColor(QVColor::btnPlay) : toQColor(QVColor::muted), 14));
        loop_->setToolTip(loopShown_ ? QStringLiteral("Loop is on — a highlighted time selection repeats until Space or Esc")
                                     : QStringLiteral("Loop a highlighted time selection. Off plays it once."));
    }
    if (draw_->isChecked() != state_.drawEnvelopeMode) {
        // Without the blocker, showing the mode would call setDrawEnvelopeMode() from inside a
        // refresh.
        const QSignalBlocker quiet(draw_);
        draw_->setChecked(state_.drawEnvelopeMode);
    }
    const MiniDawSession& session = state_.session();
    inChip_->setTime(session.exportIn);
    outChip_->setTime(session.effectiveExportOut());
    length_->setText(QString::fromStdString("len " + formatTimeCompact(session.renderDuration())));
    focus_->setText(QString::fromStdString("focus " + formatTimeCompact(state_.zoomFocusTime)));
    // Rounded to the nearest slider step: a knob value of 48.004 becomes 4800. The blocker below
    // keeps the coarser 48.00 from being written back over it.
    const int knob = int(std::lround(state_.zoomKnob * kZoomSliderScale));
    // A handle the user is holding is left alone, so a refresh set off by the drag does not pull
    // it away.
    if (zoom_->value() != knob && !zoom_->isSliderDown()) {
        const QSignalBlocker quiet(zoom_);
        zoom_->setValue(knob);
    }
    // Reads pixelsPerSecond, not the knob, and is set even while the slider is held.
    zoomReadout_->setText(zoomText(state_.pixelsPerSecond));
}

} // namespace qv::audioeditor
