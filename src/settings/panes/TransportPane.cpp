/*
 * Builds a settings pane whose controls edit the transport modes, the view chrome and the recovery
 * settings, with notes that follow those values. The constructor builds the cards, connects the
 * change signals and then calls refresh for the first fill. From then on an edit travels one way:
 * a control's callback writes to the object that owns the value, that object's change signal calls
 * refresh, and refresh reads the values back into the controls. The pane keeps no copy of a value,
 * so a change made elsewhere shows here too once it raises one of those signals.
 */
#include "settings/panes/TransportPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

#include "platform/settings/Settings.h"
#include "settings/SettingsControls.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/SettingsCard.h"
#include "store/core/SettingKeys.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

// The position in this array is also the row in the grid box: the box is filled in this order, a
// picked row indexes back into it, and refresh searches it for the current grid. Row 2 is
// therefore beat.
constexpr QuantizeGrid kGrids[] = {QuantizeGrid::bar, QuantizeGrid::half, QuantizeGrid::beat, QuantizeGrid::eighth,
                                   QuantizeGrid::sixteenth};

// Truncates toward zero instead of rounding, so 119.9 with the unit " BPM" reads 119 BPM. The unit
// brings its own leading space.
QString wholeText(double value, const char* unit) {
    return QString::number(static_cast<long long>(std::trunc(value))) + QLatin1String(unit);
}

// The formatter captures the unit pointer, not a copy of its text, so pass a string literal or
// something else that outlives the stepper.
SettingsStepper* stepper(double min, double max, const char* unit, const QString& name) {
    auto* s = new SettingsStepper(min, max, 1, [unit](double v) { return wholeText(v, unit); });
    s->setObjectName(name);
    return s;
}

QString spillText(bool on) {
    return on ? QStringLiteral("Drop a folder on a pad → fills sequential pads from that cell. Confirms if any pad "
                               "would be replaced.")
              : QStringLiteral("Drop a folder → only the first audio file lands on the target pad (folder still joins "
                               "the library).");
}

// Only the count is live: a keep of 12 gives "the last 12 snapshots". The 0.75s is fixed wording
// and follows no setting.
QString recoveryText(int keep) {
    return QStringLiteral("Hot cache writes board + stacks + UI ~0.75s after every edit. Dated recovery files keep "
                          "the last %1 snapshots.")
        .arg(keep);
}

} // namespace

// Only the names from shortcut_keys, the fade length and the board's Space action vary. The other
// lines are fixed wording and have to be edited by hand when a binding changes.
QString transportKeyboardMap(double fadeOutDefault, SpaceBarAction spaceBar) {
    namespace k = shortcut_keys;
    const QString space =
        spaceBar == SpaceBarAction::pause ? QStringLiteral("Pause / resume") : QStringLiteral("Stack selected cue");
    // Both values go into one arg call, which replaces %1 and %2 in a single pass, so a percent
    // sign in a key name is not taken for a placeholder.
    const QStringList lines{
        QStringLiteral("%1 → Fade stop (default %2s)")
            .arg(QLatin1String(k::fadeStopAll), QString::fromStdString(fixedText(fadeOutDefault, 1))),
        QStringLiteral("%1 → Hard stop all").arg(QLatin1String(k::hardStopAll)),
        QStringLiteral("Stop (dock) → Hard stop all"),
        QStringLiteral("Space (Board) → ") + space + QStringLiteral("  [Board Settings]"),
        QStringLiteral("←↑↓→ (Board) → move pad selection"),
        QStringLiteral("Space / Enter (Stacks) → GO one cue + advance"),
        QStringLiteral("↑ / ↓ (Stacks) → move standby without firing"),
        QStringLiteral("Pause (dock / mode) → pause/resume"),
        QStringLiteral("1–9 / 0 + per-button hotkeys → fire"),
        QStringLiteral("Double-click pad → Cue Editor"),
        QStringLiteral("Board | Stacks toggle in top bar"),
        QStringLiteral("%1 stage focus · %2 / %3 rails")
            .arg(QLatin1String(k::stageFocus), QLatin1String(k::leftRail), QLatin1String(k::rightRail)),
    };
    return lines.join(QLatin1Char('\n'));
}

TransportPane::TransportPane(Playback& playback, ViewPrefs& view, ShowFiles& files, ShellState& shell,
                             Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), playback_(playback), view_(view), files_(files), shell_(shell) {
    // The three build calls set the order of the cards. All must run before the first refresh,
    // which uses the controls without null checks.
    column_ = settingsColumn(this, QStringLiteral("transportPane"));
    buildDockAndModes();
    buildKeyboardAndStacks();
    buildRecoveryAndDrop();

    const auto redraw = [this] { refresh(); };
    // The braced list compiles only while these signals share one pointer type; a signal with
    // another signature needs its own connect.
    for (auto signal :
         {&TransportModes::multiPlayChanged, &TransportModes::quantizeStackChanged, &TransportModes::quantizeBPMChanged,
          &TransportModes::quantizeGridChanged, &TransportModes::flagsChanged, &TransportModes::folderDropSpillChanged,
          &TransportModes::spaceBarActionChanged, &TransportModes::fadeDefaultsChanged})
        connect(&playback_.modes(), signal, this, redraw);
    connect(&view_, &ViewPrefs::viewChromeChanged, this, redraw);
    // The two recovery values live in the settings only.
    connect(&settings_, &Settings::changed, this, redraw);
    refresh();
}

void TransportPane::buildDockAndModes() {
    auto* dock = column_->add(new SettingsCard("Stop & Pause dock buttons",
                                               QStringLiteral("Easier than hunting View → Transport Dock Pieces")));
    // Makes the callback for one ViewChrome flag. The returned lambda copies this and field,
    // because flipChrome is gone by the time a switch is clicked. It starts from the chrome as it
    // is at the click and saves the whole struct, so the other flags keep their current values.
    const auto flipChrome = [this](bool ViewChrome::*field) {
        return [this, field](bool on) {
            ViewChrome chrome = view_.viewChrome();
            chrome.*field = on;
            view_.setViewChromeSaved(std::move(chrome));
        };
    };
    dockStop_ = dock->add(
        settingsToggle("Show Stop button", QStringLiteral("showDockStop"), flipChrome(&ViewChrome::showDockStop)));
    dockPause_ = dock->add(
        settingsToggle("Show Pause button", QStringLiteral("showDockPause"), flipChrome(&ViewChrome::showDockPause)));
    dock->addWidget(settingsNote(
        "Also available: right-click Stop or Pause on the dock, or View → Transport Dock Pieces. Same prefs."));

    auto* modes = column_->add(
        new SettingsCard("Stacking & modes", QStringLiteral("Core show control — these must stay deterministic")));
    multiPlay_ = modes->add(settingsToggle("Multi-Play (stack cues)", QStringLiteral("multiPlay"),
                                           [this](bool on) { playback_.modes().setMultiPlayMode(on); }));
    quantize_ = modes->add(settingsToggle("Quantize stacked fires", QStringLiteral("quantizeStack"),
                                          [this](bool on) { playback_.modes().setQuantizeStack(on); }));
    modes->addWidget(settingsNote(
        "Off (default): stacked pads start the instant you fire them.\n"
        "On (DAW-style): when Multi-Play stacks onto something already playing, the new cue waits for the next beat "
        "grid step (max one grid step).\n"
        "Session tempo below drives the quantize clock — Quorvales does not auto-detect BPM per track."));

    // Tempo, its note and the grid come and go with the quantize switch; their values stay.
    quantizeRows_ = new QWidget;
    quantizeRows_->setObjectName(QStringLiteral("quantizeRows"));
    quantizeRows_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); // across the card
    modes->addWidget(quantizeRows_);
    auto* rows = new QVBoxLayout(quantizeRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(SettingsCard::kSpacing);
    tempo_ = stepper(40, 300, " BPM", QStringLiteral("sessionTempo"));
    connect(tempo_, &SettingsStepper::stepped, this, [this](double bpm) { playback_.modes().setQuantizeBPM(bpm); });
    rows->addLayout(settingsRow("Session tempo", tempo_));
    rows->addWidget(sizedSettingsNote("Used only when Quantize is on. Not a per-track analysis.", 10));
    grid_ = new QComboBox;
    grid_->setObjectName(QStringLiteral("quantizeGrid"));
    for (QuantizeGrid g : kGrids)
        grid_->addItem(QString::fromStdString(quantizeGridLabel(g)));
    // The activated signal comes only from a user's pick, not from refresh setting the row, so a
    // redraw cannot write the grid back. Rows 0 to 4 pass the check; -1 is dropped.
    connect(grid_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < int(std::size(kGrids))) playback_.modes().setQuantizeGrid(kGrids[i]);
    });
    rows->addLayout(settingsRow("Grid", grid_));

    using S = TransportModes::EngineSwitch;
    // The inner lambda copies which, so each switch still knows its own engine flag after this
    // function returns.
    const auto engineToggle = [this, modes](const char* label, const char* name, S which) {
        return modes->add(settingsToggle(label, QString::fromLatin1(name),
                                         [this, which](bool on) { playback_.modes().setEngineSwitch(which, on); }));
    };
    crossFade_ = engineToggle("Cross Fade when replacing", "crossFade", S::crossFade);
    autoFade_ = engineToggle("Auto Fade at cue end", "autoFade", S::autoFade);
    loop_ = engineToggle("Global Loop", "globalLoop", S::loopGlobal);
}

void TransportPane::buildKeyboardAndStacks() {
    auto* keys = column_->add(new SettingsCard("Keyboard map"));
    keyboardMap_ = keys->add(settingsLabel({}, nullptr, true));
    keyboardMap_->setObjectName(QStringLiteral("keyboardMap"));
    keyboardMap_->setFont(QVFonts::mono(12));
    keyboardMap_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* stacks = column_->add(
        new SettingsCard("Cue stacks", QStringLiteral("Sequence workflow — separate from Multi-Play layering")));
    // Fixed text with no member behind it, so refresh never updates it; a change in how stacks
    // behave has to be carried into the wording by hand.
    stacks->addWidget(settingsNote(
        "Space = GO: fire standby, jump to next. Mash Space for a full list when Continue is Stop. After delay / After "
        "end auto-chain without Space. Pre-wait delays fire; post-wait delays auto-continue. Board Multi-Play still "
        "layers free pads."));
}

void TransportPane::buildRecoveryAndDrop() {
    auto* recovery = column_->add(new SettingsCard("Working cache & recovery",
                                                   QStringLiteral("Crash-safe — never overwrites your project file")));
    recoveryNote_ = recovery->add(settingsNote({}));
    recoveryNote_->setObjectName(QStringLiteral("recoveryNote"));
    // These bounds have to move together with the clamp in ProjectDraft::recoveryIntervalMinutes:
    // if the stepper allowed 90 while the getter still stopped at 60, the next refresh would put
    // 60 back.
    interval_ = stepper(1, 60, " min", QStringLiteral("recoveryInterval"));
    // The store restarts the snapshot timer on the new interval.
    connect(interval_, &SettingsStepper::stepped, this,
            [this](double minutes) { settings_.set(setting::recoveryIntervalMinutes, std::int64_t(minutes)); });
    recovery->addLayout(settingsRow("Recovery every (minutes)", interval_));
    // The same pairing holds with ProjectDraft::recoveryKeepCount, here 3 to 30.
    keep_ = stepper(3, 30, " files", QStringLiteral("recoveryKeep"));
    // Only stored: the next snapshot prunes to the new count.
    connect(keep_, &SettingsStepper::stepped, this,
            [this](double count) { settings_.set(setting::recoveryKeepCount, std::int64_t(count)); });
    recovery->addLayout(settingsRow("Keep last", keep_));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Only sets the sheet's flag in ShellState; the pane does not create or own the browser.
    buttons->addWidget(settingsButton("Recovery Files…", QStringLiteral("recoveryFiles"),
                                      [this] { shell_.setShown(ShellState::Sheet::showRecoveryBrowser, true); }));
    buttons->addWidget(settingsButton("Snapshot now", QStringLiteral("snapshotNow"),
                                      [this] { files_.writeRecoverySnapshot("manual"); }));
    buttons->addStretch(1);
    recovery->addLayout(buttons);

    auto* drop = column_->add(new SettingsCard("Folder & multi-file drop",
                                               QStringLiteral("Spill is on by default — always confirms overwrites.")));
    spill_ = drop->add(settingsToggle("Spill folder / multi-file across pads", QStringLiteral("folderDropSpill"),
                                      [this](bool on) { playback_.modes().setFolderDropSpill(on); }));
    spillNote_ = drop->add(settingsNote({}));
    spillNote_->setObjectName(QStringLiteral("spillNote"));
}

// Rewrites all live controls whichever signal came in, so it can run at any time once the cards
// are built. The setters used here must not set off the controls' own callbacks, or a redraw would
// write values back as if the user had changed them.
void TransportPane::refresh() {
    const ViewChrome& chrome = view_.viewChrome();
    setQuietly(dockStop_, chrome.showDockStop);
    setQuietly(dockPause_, chrome.showDockPause);

    setQuietly(multiPlay_, playback_.modes().multiPlay());
    const bool quantize = playback_.modes().quantizeStack();
    setQuietly(quantize_, quantize);
    // Tempo and grid are still filled in while hidden, so they are current as soon as quantize is
    // switched on.
    quantizeRows_->setVisible(quantize);
    tempo_->setValue(playback_.modes().quantizeBPM());
    // Turns the grid back into its row: eighth is row 3. A value absent from kGrids matches
    // nothing and leaves the box as it was.
    for (int i = 0; i < int(std::size(kGrids)); ++i)
        if (kGrids[i] == playback_.modes().quantizeGrid()) setQuietly(grid_, i);
    using S = TransportModes::EngineSwitch;
    setQuietly(crossFade_, playback_.modes().engineSwitch(S::crossFade));
    setQuietly(autoFade_, playback_.modes().engineSwitch(S::autoFade));
    setQuietly(loop_, playback_.modes().engineSwitch(S::loopGlobal));

    showText(keyboardMap_,
             transportKeyboardMap(playback_.modes().fadeOutDefault(), playback_.modes().spaceBarAction()));

    // The getters' clamps equal the steppers' ranges: a stored value out of range shows the bound.
    const int keep = ProjectDraft::recoveryKeepCount(settings_.store());
    // The note and the stepper share one read of keep, so they cannot show different counts: a
    // stored 50 gives 30 in both.
    showText(recoveryNote_, recoveryText(keep));
    interval_->setValue(double(ProjectDraft::recoveryIntervalMinutes(settings_.store())));
    keep_->setValue(double(keep));

    // The note describes the state the switch is in, so both come from the same read.
    const bool spill = playback_.modes().folderDropSpill();
    setQuietly(spill_, spill);
    showText(spillNote_, spillText(spill));
}

} // namespace qv
