// Persisted transport and interface settings: every persisted field writes its key right after each
// assignment (and some mirror into the engine); start-up reads the keys back with fixed defaults and
// clamps. A stored number not greater than 0 counts as absent.
#include <algorithm>
#include <cmath>

#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/AppStore.h"

namespace qv {

namespace {

SettingsStore& settings() { return SettingsStore::standard(); }

namespace key {
constexpr std::string_view multiPlay = "qv.multiPlay";
constexpr std::string_view quantizeStack = "qv.quantizeStack";
constexpr std::string_view quantizeBPM = "qv.quantizeBPM";
constexpr std::string_view quantizeGrid = "qv.quantizeGrid";
constexpr std::string_view instantPlay = "qv.instantPlay";
constexpr std::string_view padSecondPress = "qv.padSecondPress";
constexpr std::string_view volumeNorm = "qv.volumeNorm";
constexpr std::string_view monitorMode = "qv.monitorMode";
constexpr std::string_view spaceBarAction = "qv.spaceBarAction";
constexpr std::string_view folderDropSpill = "qv.folderDropSpill";
constexpr std::string_view stripHeight = "qv.ui.stacks.stripH";
constexpr std::string_view heroHeight = "qv.ui.board.heroH";
constexpr std::string_view padFont = "qv.ui.board.padFont";
constexpr std::string_view padGap = "qv.ui.board.padGap";
constexpr std::string_view padCorner = "qv.ui.board.padCorner";
constexpr std::string_view padInner = "qv.ui.board.padInner";
constexpr std::string_view listFont = "qv.ui.stacks.listFont";
constexpr std::string_view showTrackBPM = "qv.ui.showTrackBPM";
constexpr std::string_view colBpm = "qv.ui.stacks.col.bpm";
constexpr std::string_view activeViewLayout = "qv.ui.activeViewLayout";
constexpr std::string_view activeFactoryLayout = "qv.ui.activeFactoryLayout";
} // namespace key

constexpr double kMinBpm = 40;
constexpr double kMaxBpm = 300;

/// The stored number when it is greater than 0, else `fallback`; then clamped.
double storedNumber(std::string_view k, double fallback, double lo, double hi) {
    double v = settings().doubleValue(k).value_or(0);
    if (!(v > 0)) v = fallback;
    return std::clamp(v, lo, hi);
}

void setKeysFlag(std::set<std::string>& flags, bool on) {
    if (on)
        flags.insert("Keys");
    else
        flags.erase("Keys");
}

} // namespace

// ---- Change handlers of the transport flags ---------------------------------------------------------

void AppStore::setMultiPlay(bool on) {
    assign(multiPlay_, on, &AppStore::multiPlayChanged);
    settings().setBool(key::multiPlay, on);
}

void AppStore::setQuantizeStack(bool on) {
    assign(quantizeStack_, on, &AppStore::quantizeStackChanged);
    engine_->setQuantizeStack(on);
    settings().setBool(key::quantizeStack, on);
}

void AppStore::setQuantizeBPM(double bpm) {
    // NaN clamps to the lower bound: the tempo stays a number.
    const double clamped = std::isnan(bpm) ? kMinBpm : std::clamp(bpm, kMinBpm, kMaxBpm);
    assign(quantizeBPM_, clamped, &AppStore::quantizeBPMChanged);
    engine_->setQuantizeBPM(clamped);
    settings().setDouble(key::quantizeBPM, clamped);
}

void AppStore::setQuantizeGrid(QuantizeGrid grid) {
    assign(quantizeGrid_, grid, &AppStore::quantizeGridChanged);
    engine_->setQuantizeBeats(quantizeGridBeats(grid));
    settings().setString(key::quantizeGrid, std::string(rawValue(grid)));
}

void AppStore::setInstantPlay(bool on) {
    assign(instantPlay_, on, &AppStore::instantPlayChanged);
    settings().setBool(key::instantPlay, on);
}

void AppStore::setPadSecondPress(PadSecondPressAction action) {
    assign(padSecondPress_, action, &AppStore::padSecondPressChanged);
    const std::string raw(rawValue(action));
    settings().setString(key::padSecondPress, raw);
    settings().setString(UIPrefs::Key::defaultPadSecondPress, raw);
}

void AppStore::setVolumeNorm(bool on) {
    assign(volumeNorm_, on, &AppStore::volumeNormChanged);
    engine_->setVolumeNormalization(on);
    settings().setBool(key::volumeNorm, on);
}

void AppStore::setMonitorMode(bool on) {
    assign(monitorMode_, on, &AppStore::monitorModeChanged);
    engine_->setMonitorMode(on);
    settings().setBool(key::monitorMode, on);
}

void AppStore::setSpaceBarAction(SpaceBarAction action) {
    assign(spaceBarAction_, action, &AppStore::spaceBarActionChanged);
    settings().setString(key::spaceBarAction, std::string(rawValue(action)));
}

void AppStore::setFolderDropSpill(bool on) {
    assign(folderDropSpill_, on, &AppStore::folderDropSpillChanged);
    settings().setBool(key::folderDropSpill, on);
}

void AppStore::setWorkspaceMode(WorkspaceMode mode) {
    if (mode == workspaceMode_) return;
    workspaceMode_ = mode;
    emit workspaceModeChanged();
    const std::string raw(rawValue(mode));
    editShow([&](ShowSet& s) { s.workspaceMode = raw; });
    settings().setString(UIPrefs::Key::lastWorkspaceMode, raw);
    scheduleDraftAutosave();
}

// ---- Interface preferences -----------------------------------------------------------------------------

void AppStore::setBoardPadFontSize(double size) {
    assign(boardPadFontSize_, size, &AppStore::boardPadFontSizeChanged);
    settings().setDouble(key::padFont, size);
}

void AppStore::setBoardPadGap(double gap) {
    assign(boardPadGap_, gap, &AppStore::boardPadGapChanged);
    settings().setDouble(key::padGap, gap);
}

void AppStore::setBoardPadCorner(double corner) {
    assign(boardPadCorner_, corner, &AppStore::boardPadCornerChanged);
    settings().setDouble(key::padCorner, corner);
}

void AppStore::setBoardPadInnerPad(double inner) {
    assign(boardPadInnerPad_, inner, &AppStore::boardPadInnerPadChanged);
    settings().setDouble(key::padInner, inner);
}

void AppStore::setBoardShowSubtitle(bool on) {
    assign(boardShowSubtitle_, on, &AppStore::boardShowSubtitleChanged);
    settings().setBool(UIPrefs::Key::boardShowSubtitle, on);
}

void AppStore::setBoardShowDuration(bool on) {
    assign(boardShowDuration_, on, &AppStore::boardShowDurationChanged);
    settings().setBool(UIPrefs::Key::boardShowDuration, on);
}

void AppStore::setBoardShowHotkey(bool on) {
    assign(boardShowHotkey_, on, &AppStore::boardShowHotkeyChanged);
    settings().setBool(UIPrefs::Key::boardShowHotkey, on);
}

void AppStore::setBoardShowEmptyTitles(bool on) {
    assign(boardShowEmptyTitles_, on, &AppStore::boardShowEmptyTitlesChanged);
    settings().setBool(UIPrefs::Key::boardShowEmptyTitles, on);
}

void AppStore::setPadKeyCommandsEnabled(bool on) {
    assign(padKeyCommandsEnabled_, on, &AppStore::padKeyCommandsEnabledChanged);
    settings().setBool(UIPrefs::Key::padKeyCommandsEnabled, on);
    auto flags = flags_;
    setKeysFlag(flags, on);
    setFlags(std::move(flags));
}

void AppStore::setStacksListFontSize(double size) {
    assign(stacksListFontSize_, size, &AppStore::stacksListFontSizeChanged);
    settings().setDouble(key::listFont, size);
}

void AppStore::setShowTrackBPM(bool on) {
    assign(showTrackBPM_, on, &AppStore::showTrackBPMChanged);
    settings().setBool(key::showTrackBPM, on);
    settings().setBool(key::colBpm, on);
}

void AppStore::setStackShowMode(bool on) {
    assign(stackShowMode_, on, &AppStore::stackShowModeChanged);
    settings().setBool(UIPrefs::Key::stackShowMode, on);
}

void AppStore::setViewChrome(ViewChrome chrome) {
    if (!assign(viewChrome_, std::move(chrome), &AppStore::viewChromeChanged)) return;
    std::string error;
    if (!UIPrefs::setViewChrome(viewChrome_, &error)) setStatusMessage("View settings not saved · " + error);
}

void AppStore::setRtaDefaultOn(bool on) {
    assign(rtaDefaultOn_, on, &AppStore::rtaDefaultOnChanged);
    settings().setBool(UIPrefs::Key::rtaDefaultOn, on);
}

void AppStore::setIoPatchLiveMode(bool on) {
    assign(ioPatchLiveMode_, on, &AppStore::ioPatchLiveModeChanged);
    settings().setBool(UIPrefs::Key::ioPatchLiveMode, on);
}

void AppStore::setLayoutDragging(bool dragging) {
    assign(layoutDragging_, dragging, &AppStore::layoutDraggingChanged);
    engine_->setSuppressUIPublish(dragging);
}

// ---- Start-up reads ----------------------------------------------------------------------------------

void AppStore::readTransportSettings() {
    auto& s = settings();
    setSpaceBarAction(s.stringValue(key::spaceBarAction) == std::optional<std::string>("pause")
                          ? SpaceBarAction::pause
                          : SpaceBarAction::stack);
    if (auto v = s.boolValue(key::folderDropSpill)) setFolderDropSpill(*v);
    if (auto v = s.boolValue(key::instantPlay)) assign(instantPlay_, *v, &AppStore::instantPlayChanged);

    std::string second =
        s.stringValue(key::padSecondPress)
            .value_or(UIPrefs::defaultPadSecondPress() == PadSecondPressAction::stop ? "stop" : "stack");
    setPadSecondPress(second == "stop" ? PadSecondPressAction::stop : PadSecondPressAction::stack);

    if (auto v = s.boolValue(key::multiPlay)) {
        setMultiPlay(*v);
        auto flags = flags_;
        flags.erase(*v ? "Cue" : "Multi-Play");
        flags.insert(*v ? "Multi-Play" : "Cue");
        setFlags(std::move(flags));
    }
    setVolumeNorm(s.boolValue(key::volumeNorm).value_or(true));
    if (auto v = s.boolValue(key::monitorMode)) setMonitorMode(*v);
    engine_->setMonitorMode(monitorMode_);
    if (auto v = s.boolValue(key::quantizeStack)) setQuantizeStack(*v);
    {
        double bpm = s.doubleValue(key::quantizeBPM).value_or(0);
        setQuantizeBPM(bpm > 0 ? bpm : 120);
    }
    if (auto raw = s.stringValue(key::quantizeGrid))
        if (auto grid = fromRawValue<QuantizeGrid>(*raw)) setQuantizeGrid(*grid);
    engine_->setQuantizeStack(quantizeStack_);
    engine_->setQuantizeBPM(quantizeBPM_);
    engine_->setQuantizeBeats(quantizeGridBeats(quantizeGrid_));
}

void AppStore::loadUIPrefs() {
    auto& s = settings();
    WorkspaceChromeState board{UIPrefs::boardLeftOpen(), UIPrefs::boardRightOpen(), UIPrefs::boardStageFocus(),
                               storedNumber(UIPrefs::Key::boardLeftWidth, 176, 140, 320),
                               storedNumber(UIPrefs::Key::boardRightWidth, 272, 200, 420)};
    WorkspaceChromeState stacks{UIPrefs::stacksLeftOpen(), UIPrefs::stacksRightOpen(), UIPrefs::stacksStageFocus(),
                                storedNumber(UIPrefs::Key::stacksLeftWidth, 200, 140, 320),
                                storedNumber(UIPrefs::Key::stacksRightWidth, 300, 200, 420)};
    setStackStripHeight(storedNumber(key::stripHeight, 40, 28, 120));
    setBoardHeroHeight(storedNumber(key::heroHeight, 86, 28, 140));
    setStackShowMode(UIPrefs::stackShowMode());
    setBoardPadFontSize(storedNumber(key::padFont, 11, 9, 18));
    setBoardPadGap(std::min(storedNumber(key::padGap, 4, 0, 1e9), 16.0));
    setBoardPadCorner(storedNumber(key::padCorner, 8, 2, 16));
    setBoardPadInnerPad(storedNumber(key::padInner, 8, 2, 16));
    setBoardShowSubtitle(UIPrefs::boardShowSubtitle());
    setBoardShowDuration(UIPrefs::boardShowDuration());
    setBoardShowHotkey(UIPrefs::boardShowHotkey());
    setPadKeyCommandsEnabled(UIPrefs::padKeyCommandsEnabled());
    setBoardShowEmptyTitles(UIPrefs::boardShowEmptyTitles());
    setStacksListFontSize(storedNumber(key::listFont, 12.5, 10, 20));
    // The tempo column starts hidden at every start, whatever was stored.
    setShowTrackBPM(false);
    s.setBool(key::showTrackBPM, false);
    s.setBool(key::colBpm, false);

    assign(viewChrome_, UIPrefs::viewChrome(), &AppStore::viewChromeChanged);
    std::string error;
    if (!UIPrefs::setViewChrome(viewChrome_, &error)) setStatusMessage("View settings not saved · " + error);
    setViewLayouts(UIPrefs::viewLayouts());
    if (auto text = s.stringValue(key::activeViewLayout)) setActiveViewLayoutID(Uuid::parse(*text));
    setActiveFactoryKey(s.stringValue(key::activeFactoryLayout));
    setStackListColumns({UIPrefs::stackColNumber(), UIPrefs::stackColPre(), UIPrefs::stackColDur(),
                         UIPrefs::stackColPost(), UIPrefs::stackColCont(), UIPrefs::stackColKey(),
                         UIPrefs::stackColFlags(), UIPrefs::stackColNotesIcon()});

    // Rails the view chrome hides are closed; a rail it shows keeps its stored state.
    if (!viewChrome_.showBoardLeftRail) board.leftOpen = false;
    if (!viewChrome_.showBoardRightRail) board.rightOpen = false;
    if (!viewChrome_.showStacksLeftRail) stacks.leftOpen = false;
    if (!viewChrome_.showStacksRightRail) stacks.rightOpen = false;
    setBoardChrome(board);
    setStacksChrome(stacks);
}

} // namespace qv
