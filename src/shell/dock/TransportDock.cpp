#include "shell/dock/TransportDock.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/WorkspaceSettingsMenu.h"
#include "shell/menus/MenuText.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/WindowQuestion.h"
#include "store/command/ShowCommand.h"
#include "store/core/LiveSound.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

using themed::qs;

namespace {

constexpr int kTempos[] = {90, 100, 110, 120, 128, 140, 150};
constexpr QuantizeGrid kGrids[] = {QuantizeGrid::bar, QuantizeGrid::half, QuantizeGrid::beat, QuantizeGrid::eighth,
                                   QuantizeGrid::sixteenth};

QAction* addToggle(QMenu* menu, const QString& text, bool on, std::function<void(bool)> set) {
    QAction* a = addMenuItem(menu, text);
    a->setCheckable(true);
    a->setChecked(on);
    QObject::connect(a, &QAction::triggered, menu, [set = std::move(set)](bool checked) { set(checked); });
    return a;
}

/// The pickers give way to the status line down to this width.
constexpr int kPickerNarrowest = 96;
/// Where not even the status line's least room is left (a 1024 px screen), they shrink on to this.
constexpr int kPickerLeast = 72;
/// The room the status line is given before any of its text is cut: a sentence of this many characters.
constexpr int kSentenceCharacters = 40;
/// A message wider than its room wraps onto this many lines where the dock's height holds them.
constexpr int kStatusLines = 2;
const QString kUnsaved = QStringLiteral("Unsaved");

/// An output picker that cuts a device's name too long for its width with "…", never through a letter.
class DevicePicker final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // The style draws the name a pixel inside the edit field on either side.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

QComboBox* makePicker(QWidget* parent) {
    auto* box = new DevicePicker(parent);
    box->setMaximumWidth(168);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setFont(QVFonts::system(11));
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

std::string TransportDock::gridLabel(int grid) { return quantizeGridLabel(QuantizeGrid(grid)); }

std::string TransportDock::soundSummary(long long count, double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", count);
    return std::string(buf) + " sounds · " + formatTime(seconds);
}

TransportDock::TransportDock(Playback& playback, CueStacks& stacks, ViewPrefs& view, ShellState& shell,
                             const ShowDocument& document, AudioPatch& patch, ViewServices& services, QWidget* parent)
    : QWidget(parent), playback_(playback), stacks_(stacks), view_(view), shell_(shell), document_(document),
      patch_(patch), services_(services) {
    setObjectName("TransportDock");
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(14, 11, 14, 11);
    rows->setSpacing(6);
    row_ = new QHBoxLayout;
    row_->setSpacing(10);
    statusRow_ = new QHBoxLayout;
    statusRow_->setSpacing(10);
    rows->addLayout(row_);
    rows->addLayout(statusRow_);
    QHBoxLayout* row = row_;

    stop_ = new QVButton("Stop", this);
    stop_->setSymbol("stop.fill", 12, QFont::Bold);
    stop_->setLabelFont(QVFonts::system(12, QFont::Bold));
    stop_->setLook({Qt::white, QVChrome::danger, Qt::transparent, 9});
    stop_->setPadding({16, 9, 16, 9});
    stop_->setPressScale(0.96);
    stop_->setToolTip("Hard stop all audio. Esc = short fade stop · Shift+Esc = hard stop");
    connect(stop_, &QVButton::clicked, this, &TransportDock::stop);

    pause_ = new QVButton("Pause", this);
    pause_->setLabelFont(QVFonts::system(12, QFont::Bold));
    pause_->setLook({Qt::black, QVChrome::warn, Qt::transparent, 9});
    pause_->setPadding({14, 9, 14, 9});
    pause_->setPressScale(0.96);
    connect(pause_, &QVButton::clicked, this, &TransportDock::pause);

    for (auto* b : {stop_, pause_}) {
        // The sound can be stopped whatever question waits over the window.
        b->setProperty(shell::WindowQuestion::kLiveProperty, true);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& at) {
            QMenu* m = b == stop_ ? stopMenu(this) : pauseMenu(this);
            m->setAttribute(Qt::WA_DeleteOnClose);
            m->popup(b->mapToGlobal(at));
        });
    }

    visibility_ = new QVButton(this);
    visibility_->setSymbol("ellipsis.circle", 14, QFont::DemiBold);
    visibility_->setLook({QVChrome::muted});
    visibility_->setFixedFrame({28, 28});
    visibility_->setPadding({0, 0, 0, 0});
    visibility_->setToolTip("Show / hide Stop and Pause dock buttons");
    connect(visibility_, &QVButton::clicked, this, [this] {
        QMenu* m = visibilityMenu(this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(visibility_->mapToGlobal(QPoint(0, visibility_->height())));
    });

    const char* chipNames[] = {"Multi", "Quantize", "Instant", "MIDI Learn", "MIDI Map", "Monitor"};
    for (int i = 0; i < 6; ++i) {
        chips_[i] = themed::makeChip(chipNames[i], QVFonts::system(11, QFont::DemiBold), {12, 9, 12, 9}, this);
        connect(chips_[i], &QVButton::clicked, this, [this, i] { clickChip(Chip(i)); });
    }
    chip(Chip::multi)->setToolTip("ON: layer cues · OFF: Cue mode (new fire replaces). Click to toggle.");
    chip(Chip::quantize)
        ->setToolTip("Off by default. On: Multi-Play stacks wait for the next beat grid (like a DAW), "
                     "not the full loop.");
    chip(Chip::midiLearn)->setToolTip("ON: click a pad or control, then press a MIDI controller → assigned");
    chip(Chip::midiMap)->setToolTip("All cue + command MIDI bindings");
    chip(Chip::quantize)->setGraphicsEffect(new QGraphicsOpacityEffect(chip(Chip::quantize)));
    chip(Chip::quantize)->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chip(Chip::quantize), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* m = quantizeMenu(this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(chip(Chip::quantize)->mapToGlobal(at));
    });

    devices_ = new QWidget(this);
    devices_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* dev = new QHBoxLayout(devices_);
    dev->setContentsMargins(0, 0, 0, 0);
    dev->setSpacing(10);
    auto* divider = new QFrame(devices_);
    divider->setFixedSize(1, 22);
    divider->setStyleSheet(QString("background: %1;").arg(withAlpha(QVChrome::border, 0.4).name(QColor::HexArgb)));
    dev->addWidget(divider);
    const auto addPick = [&](const QString& label, QComboBox*& box, QLabel*& settling, bool monitor) {
        auto* pickRow = new QHBoxLayout;
        pickRow->setSpacing(6);
        QLabel* caption = themed::makeLabel(label, QVFonts::system(10, QFont::Medium), QVChrome::muted, devices_);
        (monitor ? monitorCaption_ : broadcastCaption_) = caption;
        pickRow->addWidget(caption);
        settling = themed::makeLabel("settling", QVFonts::system(10, QFont::Medium), QVChrome::muted, devices_);
        pickRow->addWidget(settling);
        box = makePicker(devices_);
        box->setProperty("qvLabel", label);
        pickRow->addWidget(box);
        dev->addLayout(pickRow);
        connect(box, &QComboBox::activated, this, [this, box, monitor](int index) {
            const auto id = box->itemData(index).toUInt();
            if (monitor)
                patch_.selectMonitorOutputDevice(id);
            else
                patch_.selectBroadcastOutputDevice(id);
            refreshDevices(); // a refused choice shows the engine's device again
        });
    };
    addPick("Broadcast", broadcastPick_, broadcastSettling_, false);
    addPick("Monitor", monitorPick_, monitorSettling_, true);

    unsaved_ = new PresenceBadge(kUnsaved, withAlpha(QVChrome::warn, 0.9), Qt::black, QVMotion::micro(), this);
    unsaved_->setFont(QVFonts::system(10, QFont::Bold));
    unsaved_->setContentsMargins(8, 4, 8, 4);
    unsaved_->setToolTip(QStringLiteral("Unsaved changes"));
    status_ = new ElidedLabel(this);
    status_->setFont(QVFonts::system(11));
    status_->setMaxLines(kStatusLines);
    status_->setAttribute(Qt::WA_TranslucentBackground);
    themed::setLabelColor(status_, QVChrome::muted);
    summary_ = themed::makeLabel("", QVFonts::mono(11, QFont::Medium), QVChrome::muted, this);
    // What stands while it is true (a data folder that takes no draft), beside the passing messages.
    standing_ = new ElidedLabel(this);
    standing_->setFont(QVFonts::system(11, QFont::DemiBold));
    standing_->setMaxLines(kStatusLines);
    standing_->setAttribute(Qt::WA_TranslucentBackground);
    themed::setLabelColor(standing_, QVChrome::warn);
    standing_->hide();

    row->addWidget(stop_);
    row->addWidget(pause_);
    row->addWidget(visibility_);
    for (auto* c : chips_)
        row->addWidget(c);
    row->addWidget(devices_);
    row->addSpacing(8);
    row->addStretch(1);
    placeStatus(false);

    for (auto signal : {&ViewPrefs::viewChromeChanged, &ViewPrefs::workspaceModeChanged})
        connect(&view_, signal, this, &TransportDock::refresh);
    for (auto signal :
         {&TransportModes::multiPlayChanged, &TransportModes::quantizeStackChanged, &TransportModes::instantPlayChanged,
          &TransportModes::monitorModeChanged, &TransportModes::flagsChanged, &TransportModes::pausedChanged})
        connect(&playback_.modes(), signal, this, &TransportDock::refresh);
    for (auto signal : {&MidiLearn::midiLearnBannerChanged, &MidiLearn::globalMidiLearnChanged})
        connect(&playback_.midiLearn(), signal, this, &TransportDock::refresh);
    for (auto signal : {&ShowDocument::isDirtyChanged, &ShowDocument::showChanged})
        connect(&document_, signal, this, &TransportDock::refresh);
    connect(&shell_, &ShellState::statusMessageChanged, this, &TransportDock::refresh);
    connect(&shell_, &ShellState::standingWarningChanged, this, &TransportDock::refresh);
    connect(&shell_, &ShellState::shownChanged, this, [this](ShellState::Sheet s) {
        if (s == ShellState::Sheet::showMidiMap) refresh();
    });
    connect(&services_.live(), &LiveSound::devicesChanged, this, &TransportDock::refreshDevices);
    refresh();
    refreshDevices();
}

void TransportDock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QVChrome::rail);
    p.fillRect(QRect(0, 0, width(), 1), withAlpha(QVChrome::border, 0.9));
}

void TransportDock::refresh() {
    const ViewChrome& vc = view_.viewChrome();
    stop_->setVisible(vc.showDockStop);
    pause_->setVisible(vc.showDockPause);
    visibility_->setVisible(!vc.showDockStop || !vc.showDockPause);

    const bool paused = playback_.modes().paused();
    pause_->setText(paused ? "Resume" : "Pause");
    if (pause_->symbol() != (paused ? "play.fill" : "pause.fill"))
        pause_->setSymbol(paused ? "play.fill" : "pause.fill", 12, QFont::Bold);

    const bool shown[] = {vc.showDockMulti,     vc.showDockQuantize, vc.showDockInstant,
                          vc.showDockMidiLearn, vc.showDockMidiMap,  vc.showDockMonitor};
    const bool lit[] = {playback_.modes().multiPlay(),
                        playback_.modes().quantizeStack(),
                        playback_.modes().instantPlay(),
                        playback_.midiLearn().midiLearnWaiting(),
                        shell_.isShown(ShellState::Sheet::showMidiMap),
                        playback_.modes().monitorMode()};
    for (int i = 0; i < 6; ++i) {
        chips_[i]->setVisible(shown[i]);
        themed::setChipLit(chips_[i], lit[i]);
    }
    static_cast<QGraphicsOpacityEffect*>(chip(Chip::quantize)->graphicsEffect())
        ->setOpacity(playback_.modes().multiPlay() ? 1.0 : 0.45);
    chip(Chip::instant)
        ->setToolTip(playback_.modes().instantPlay()
                         ? "ON: click fires · arrows select · Space = Board setting (stack/pause)"
                         : "OFF: click/arrows select · Space = Board setting (stack/pause)");

    devices_->setVisible(vc.showDockDevices);
    unsaved_->setPresent(vc.showDockStatus && document_.isDirty());
    status_->setVisible(vc.showDockStatus);
    const std::string standing = shell_.standingWarning();
    standing_->setFullText(qs(standing));
    if (const bool stands = vc.showDockStatus && !standing.empty(); stands != standing_->isVisibleTo(this)) {
        standing_->setVisible(stands);
        fitRow(); // the sentence's room goes to the warning while it stands
    }
    // The standing warning says it already; the status line says what passes beside it.
    status_->setFullText(qs(shell_.statusMessage() == standing ? std::string() : shell_.statusMessage()));
    if (vc.showDockSoundCount)
        summary_->setText(
            qs(soundSummary(playback_.nowPlaying().soundCount(), playback_.nowPlaying().totalDuration())));
    // The broadcast picker follows monitor mode.
    refreshDevices();
}

void TransportDock::refreshDevices() {
    const auto& live = services_.live();
    const bool busy = live.devicesBusy();
    const auto devices = live.outputDevices();
    const auto fill = [&](QComboBox* box, std::optional<std::uint32_t> selected, bool disabled) {
        const bool blocked = box->blockSignals(true);
        bool same = box->count() == int(devices.size());
        for (int i = 0; same && i < box->count(); ++i)
            same = box->itemData(i).toUInt() == devices[std::size_t(i)].id &&
                   box->itemText(i) == qs(devices[std::size_t(i)].name);
        if (!same) {
            box->clear();
            for (const auto& d : devices)
                box->addItem(qs(d.name), QVariant::fromValue(d.id));
        }
        // 0 (no device known) matches no row.
        box->setCurrentIndex(box->findData(QVariant::fromValue(selected.value_or(0))));
        box->setEnabled(!disabled && !busy);
        box->setToolTip(busy ? "Audio devices are settling after a plug change" : box->property("qvLabel").toString());
        box->blockSignals(blocked);
    };
    fill(broadcastPick_, live.broadcastDeviceID(), playback_.modes().monitorMode());
    fill(monitorPick_, live.monitorDeviceID(), false);
    fitRow();
}

void TransportDock::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The height follows from the fitting (a line more for the status pieces): only a new width asks again.
    if (e->size().width() != e->oldSize().width()) fitRow();
}

void TransportDock::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fitRow();
}

std::vector<int> TransportDock::fitReading() const {
    const ViewChrome& vc = view_.viewChrome();
    // The messages' own lengths are not read, but for a message beside a standing warning: their labels
    // take the room the fitting gives them.
    std::vector<int> r{width(), vc.showDockStatus, vc.showDockSoundCount, devices_->isHidden(),
                       services_.live().devicesBusy(), standing_->isVisibleTo(this), unsaved_->isHidden(),
                       status_->minimumSizeHint().width(), standing_->minimumSizeHint().width(),
                       status_->fullText().isEmpty(),
                       // Beside a standing warning the message is given the room it needs to read whole.
                       standing_->isVisibleTo(this) ? int(qHash(status_->fullText())) : 0};
    const auto add = [&](const QWidget* w) {
        r.insert(r.end(), {w->isHidden(), w->sizeHint().width(), w->minimumSizeHint().width()});
    };
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{stop_, pause_, visibility_, summary_, broadcastPick_, monitorPick_})
        add(w);
    for (const QWidget* c : chips_)
        add(c);
    return r;
}

void TransportDock::fitRow() {
    if (!isVisible() || fitting_) return; // laid out when shown; a fitting resizes the dock itself
    auto reading = fitReading();
    if (fitted_ == reading) return;
    fitted_ = std::move(reading);
    fitting_ = true;
    fitPieces();
    fitting_ = false;
    // Laid out now with the pieces as they ended: a pass already under way would keep the sizes it read
    // before (this runs from the dock's own resize too).
    layout()->invalidate();
    layout()->activate();
}

void TransportDock::placeStatus(bool ownRow) {
    statusOwnRow_ = ownRow;
    if ((ownRow ? statusRow_ : row_)->indexOf(status_) >= 0) return;
    for (QWidget* w : std::initializer_list<QWidget*>{unsaved_, standing_, status_, summary_}) {
        row_->removeWidget(w);
        statusRow_->removeWidget(w);
    }
    QHBoxLayout* into = ownRow ? statusRow_ : row_;
    into->addWidget(unsaved_);
    // The whole message when there is room, else what is left of the row, cut with "…".
    into->addWidget(standing_, 1);
    into->addWidget(status_, ownRow ? 1 : 0);
    into->addWidget(summary_);
}

void TransportDock::fitPieces() {
    // The status line is the row's sentence: it is given the room of one before anything of it is cut.
    // Where the row is short of that, the others give way in turn: the device section's words (the
    // pickers' captions, and "settling" while the devices settle; the pickers' tooltips still say them),
    // the pickers' width down to kPickerNarrowest, the "Unsaved" badge's word (a dot then, the word in its
    // tooltip), the sound summary. Where even that leaves no sentence's room (a 1024 px screen), the
    // status pieces take a line of their own under the controls, whose own pieces give way as before and
    // whose pickers narrow on to kPickerLeast, Stop keeping its place. A message wider than its room wraps
    // onto a second line of the dock's height, the rest cut with "…", whole in its tooltip.
    // The badge counts whether or not it shows, so nothing comes and goes with it; nothing depends on
    // the message either, so the dock stands still while messages change.
    const ViewChrome& vc = view_.viewChrome();
    const bool devices = !devices_->isHidden();
    const bool status = vc.showDockStatus;
    const int sentence = QFontMetrics(status_->font()).averageCharWidth() * kSentenceCharacters;
    const QMargins margins = layout()->contentsMargins();
    // The controls row's least width with what is shown now, the status line beside them holding
    // `statusRoom`. The passing message is the sentence; a standing warning beside it takes what is left,
    // and is the sentence itself while nothing passes.
    ElidedLabel* sentenceLabel = standing_->isVisibleTo(this) && status_->fullText().isEmpty() ? standing_ : status_;
    const auto needed = [&](int statusRoom) {
        const bool beside = status && !statusOwnRow_;
        status_->setMinimumWidth(beside && sentenceLabel == status_ ? statusRoom : 0);
        standing_->setMinimumWidth(beside && sentenceLabel == standing_ ? statusRoom : 0);
        // Asked again, nested rows included, not their answers from before the change.
        devices_->layout()->invalidate();
        devices_->layout()->activate();
        row_->invalidate();
        int w = row_->minimumSize().width() + margins.left() + margins.right();
        if (beside && unsaved_->isHidden()) w += unsaved_->sizeHint().width() + row_->spacing();
        return w;
    };
    const auto setShown = [](QWidget* w, bool shown) {
        if (w->isHidden() == shown) w->setVisible(shown);
    };
    const auto setPickers = [&](int width, int least) {
        for (QComboBox* box : {broadcastPick_, monitorPick_})
            box->setFixedWidth(std::max(width, least));
    };
    const int pickerWidth = broadcastPick_->sizeHint().width();
    const bool busy = services_.live().devicesBusy();

    // Everything at its most, then each in turn gives way while the row is too wide. False when even
    // the last leaves the row too wide for `statusRoom`.
    const auto giveWay = [&](int statusRoom) {
        setPickers(pickerWidth, kPickerNarrowest);
        unsaved_->setText(kUnsaved);
        setShown(summary_, vc.showDockSoundCount);
        for (QLabel* l : {broadcastCaption_, monitorCaption_})
            setShown(l, devices);
        for (QLabel* l : {broadcastSettling_, monitorSettling_})
            setShown(l, devices && busy);
        if (needed(statusRoom) <= width()) return true;
        for (QLabel* l : {broadcastSettling_, monitorSettling_})
            setShown(l, false);
        if (needed(statusRoom) <= width()) return true;
        for (QLabel* l : {broadcastCaption_, monitorCaption_})
            setShown(l, false);
        if (int over = needed(statusRoom) - width(); over > 0 && devices) {
            setPickers(pickerWidth - (over + 1) / 2, kPickerNarrowest);
            if (needed(statusRoom) <= width()) return true;
        }
        if (statusOwnRow_) return false; // the badge and the summary have the line below to themselves
        unsaved_->setText(QStringLiteral("\u2022"));
        if (needed(statusRoom) <= width()) return true;
        setShown(summary_, false);
        return needed(statusRoom) <= width();
    };
    const auto place = [&] {
        placeStatus(false);
        if (giveWay(sentence)) return;
        if (status) {
            placeStatus(true);
            if (giveWay(0)) return;
        }
        if (const int over = needed(0) - width(); over > 0 && devices)
            setPickers(broadcastPick_->width() - (over + 1) / 2, kPickerLeast);
    };
    status_->setMaximumWidth(QWIDGETSIZE_MAX);
    place();
    // A message beside a standing warning (a failed save while autosave fails) is what the operator must
    // read now: it is given the room to read whole on its lines where its row has that room, and no more;
    // the warning keeps what is left (cut with "…", whole in its tooltip).
    if (!status || !standing_->isVisibleTo(this) || status_->fullText().isEmpty()) return;
    // What the row has beyond the least of every piece in it, the message holding `room`.
    const auto spare = [&](int room) {
        if (!statusOwnRow_) return width() - needed(room);
        status_->setMinimumWidth(room);
        statusRow_->invalidate();
        return width() - margins.left() - margins.right() - statusRow_->minimumSize().width();
    };
    const int given = status_->minimumWidth();
    // Beside the controls on the lines their row holds; on a line of its own, on that one line.
    const int whole = status_->widthForLines(statusOwnRow_ ? 1 : kStatusLines);
    const int room = std::max(std::min(whole, given + std::max(spare(given), 0)), status_->minimumSizeHint().width());
    const int left = spare(room);
    status_->setMaximumWidth(room);
    standing_->setMinimumWidth(standing_->minimumSizeHint().width() + std::max(left, 0));
}

// While a MIDI learn waits, Stop, Pause, Multi and Instant are chosen to learn (ViewServices::press).
void TransportDock::stop() { services_.press(ShowCommand::stopAll(false)); }

void TransportDock::pause() {
    services_.press(ShowCommand::of(ShowCommand::Kind::togglePause));
    refresh();
}

void TransportDock::clickChip(Chip c) {
    switch (c) {
    case Chip::multi: services_.press(ShowCommand::of(ShowCommand::Kind::toggleMultiPlay)); break;
    case Chip::instant: services_.press(ShowCommand::of(ShowCommand::Kind::toggleInstantPlay)); break;
    case Chip::quantize: services_.perform(ShowCommand::of(ShowCommand::Kind::toggleQuantizeStack)); break;
    case Chip::midiLearn: playback_.midiLearn().toggleGlobalMidiLearn(); break;
    case Chip::midiMap: shell_.setShown(ShellState::Sheet::showMidiMap, true); break;
    case Chip::monitor: services_.perform(ShowCommand::of(ShowCommand::Kind::toggleMonitorMode)); break;
    }
    // A click that changed nothing in the store must not leave the chip toggled.
    refresh();
}

void TransportDock::setDockButtonShown(bool stop, bool shown) {
    ViewChrome chrome = view_.viewChrome();
    (stop ? chrome.showDockStop : chrome.showDockPause) = shown;
    view_.setViewChrome(std::move(chrome));
}

QMenu* TransportDock::buttonMenu(std::initializer_list<std::pair<const char*, MidiCommand>> learns, QWidget* parent) {
    auto* m = new QMenu(parent);
    for (const auto& [text, command] : learns)
        connect(addMenuItem(m, text), &QAction::triggered, this,
                [this, command] { stacks_.armMidiLearnCommand(command); });
    m->addSeparator();
    addToggle(m, "Show Stop button", view_.viewChrome().showDockStop,
              [this](bool on) { setDockButtonShown(true, on); });
    addToggle(m, "Show Pause button", view_.viewChrome().showDockPause,
              [this](bool on) { setDockButtonShown(false, on); });
    m->addSeparator();
    WorkspaceSettingsMenu::addModePrimaryItem(m, shell_, view_);
    return m;
}

QMenu* TransportDock::stopMenu(QWidget* parent) {
    return buttonMenu(
        {{"MIDI Learn for Hard Stop", MidiCommand::hardStop}, {"MIDI Learn for Release", MidiCommand::release}},
        parent);
}

QMenu* TransportDock::pauseMenu(QWidget* parent) {
    return buttonMenu({{"MIDI Learn for Pause", MidiCommand::pause}}, parent);
}

QMenu* TransportDock::visibilityMenu(QWidget* parent) {
    auto* m = new QMenu(parent);
    addToggle(m, "Show Stop", view_.viewChrome().showDockStop, [this](bool on) { setDockButtonShown(true, on); });
    addToggle(m, "Show Pause", view_.viewChrome().showDockPause, [this](bool on) { setDockButtonShown(false, on); });
    return m;
}

QMenu* TransportDock::quantizeMenu(QWidget* parent) {
    auto* m = new QMenu(parent);
    addMenuItem(m, "Launch quantize (beat grid)")->setEnabled(false);
    for (auto g : kGrids) {
        const QString label = qs(gridLabel(int(g)));
        connect(addMenuItem(m, (g == playback_.modes().quantizeGrid() ? "✓ " : "") + label), &QAction::triggered, this,
                [this, g] { playback_.modes().chooseQuantizeGrid(g); });
    }
    m->addSeparator();
    const long long bpm = (long long)std::trunc(playback_.modes().quantizeBPM());
    for (int t : kTempos) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld BPM", (long long)t);
        connect(addMenuItem(m, QString(t == bpm ? "✓ " : "") + buf), &QAction::triggered, this,
                [this, t] { playback_.modes().chooseQuantizeBPM(t); });
    }
    m->addSeparator();
    connect(addMenuItem(m, playback_.modes().quantizeStack() ? "Turn Quantize Off" : "Turn Quantize On"),
            &QAction::triggered, this,
            [this] { playback_.modes().setQuantizeStack(!playback_.modes().quantizeStack()); });
    return m;
}

} // namespace qv
