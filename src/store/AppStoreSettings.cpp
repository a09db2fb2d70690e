// Persisted transport and interface settings: every persisted field writes its key right after each
// assignment (and some mirror into the engine); start-up reads the keys back with fixed defaults and
// clamps. A stored number not greater than 0 counts as absent.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/patch/AudioPatch.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

SettingsStore& settings() { return SettingsStore::standard(); }

namespace key {
// These strings name values already on users' disks. Changing one makes the stored setting count
// as absent, and the next start falls back to its default.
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
// The tempo column has two keys, this one and colBpm; setShowTrackBPM() writes both so that they
// agree.
constexpr std::string_view showTrackBPM = "qv.ui.showTrackBPM";
constexpr std::string_view colBpm = "qv.ui.stacks.col.bpm";
constexpr std::string_view activeViewLayout = "qv.ui.activeViewLayout";
constexpr std::string_view activeFactoryLayout = "qv.ui.activeFactoryLayout";
} // namespace key

// The tempo range is enforced in setQuantizeBPM(), which the start-up read goes through as well.
constexpr double kMinBpm = 40;
constexpr double kMaxBpm = 300;

/// The stored number when it is greater than 0, else `fallback`; then clamped.
double storedNumber(std::string_view k, double fallback, double lo, double hi) {
    double v = settings().doubleValue(k).value_or(0);
    // Written as a negated test so that NaN also takes the fallback; it would pass a "v <= 0" test
    // and std::clamp as well. With fallback 176 and limits 140 to 320, a stored -5 gives 176 and a
    // stored 500 gives 320.
    if (!(v > 0)) v = fallback;
    return std::clamp(v, lo, hi);
}

// Edits the caller's set in place; the caller then hands the whole set to Playback::setFlags().
void setKeysFlag(std::set<std::string>& flags, bool on) {
    if (on)
        flags.insert("Keys");
    else
        flags.erase("Keys");
}

} // namespace

// ---- Change handlers of the transport flags ---------------------------------------------------------

void Playback::setMultiPlay(bool on) {
    // Leaves the "Cue" and "Multi-Play" entries of the flags alone; readTransportSettings() brings
    // those in line itself.
    assign(multiPlay_, on, &Playback::multiPlayChanged);
    settings().setBool(key::multiPlay, on);
}

void Playback::setQuantizeStack(bool on) {
    // The field changes first, so a listener called directly by the signal runs before the engine
    // has the new value. The other setters that mirror into the engine keep the same order.
    assign(quantizeStack_, on, &Playback::quantizeStackChanged);
    store_.engine().setQuantizeStack(on);
    settings().setBool(key::quantizeStack, on);
}

void Playback::setQuantizeBPM(double bpm) {
    // NaN clamps to the lower bound: the tempo stays a number.
    const double clamped = std::isnan(bpm) ? kMinBpm : std::clamp(bpm, kMinBpm, kMaxBpm);
    // The clamped value, not the argument, goes to the field, the engine and the settings, so the
    // three agree: 20 becomes 40 and 999 becomes 300 everywhere.
    assign(quantizeBPM_, clamped, &Playback::quantizeBPMChanged);
    store_.engine().setQuantizeBPM(clamped);
    settings().setDouble(key::quantizeBPM, clamped);
}

void Playback::setQuantizeGrid(QuantizeGrid grid) {
    assign(quantizeGrid_, grid, &Playback::quantizeGridChanged);
    // The engine works in beats, while the settings keep the grid's raw text, which start-up turns
    // back with fromRawValue().
    store_.engine().setQuantizeBeats(quantizeGridBeats(grid));
    settings().setString(key::quantizeGrid, std::string(rawValue(grid)));
}

void Playback::setInstantPlay(bool on) {
    assign(instantPlay_, on, &Playback::instantPlayChanged);
    settings().setBool(key::instantPlay, on);
}

void Playback::setPadSecondPress(PadSecondPressAction action) {
    assign(padSecondPress_, action, &Playback::padSecondPressChanged);
    // One text goes under both keys, so the transport's own choice and the general default don't
    // drift apart.
    const std::string raw(rawValue(action));
    settings().setString(key::padSecondPress, raw);
    settings().setString(UIPrefs::Key::defaultPadSecondPress, raw);
}

void Playback::setVolumeNorm(bool on) {
    assign(volumeNorm_, on, &Playback::volumeNormChanged);
    store_.engine().setVolumeNormalization(on);
    settings().setBool(key::volumeNorm, on);
}

void Playback::setMonitorMode(bool on) {
    assign(monitorMode_, on, &Playback::monitorModeChanged);
    store_.engine().setMonitorMode(on);
    settings().setBool(key::monitorMode, on);
}

void Playback::setSpaceBarAction(SpaceBarAction action) {
    assign(spaceBarAction_, action, &Playback::spaceBarActionChanged);
    settings().setString(key::spaceBarAction, std::string(rawValue(action)));
}

void Playback::setFolderDropSpill(bool on) {
    assign(folderDropSpill_, on, &Playback::folderDropSpillChanged);
    settings().setBool(key::folderDropSpill, on);
}

void ViewPrefs::setWorkspaceMode(WorkspaceMode mode) {
    // Returns before anything is written, so setting the present mode neither edits the show nor
    // schedules a draft.
    if (mode == workspaceMode_) return;
    workspaceMode_ = mode;
    // Listeners called directly run here, before the show and the settings have the new mode; they
    // should read it from this object.
    emit workspaceModeChanged();
    const std::string raw(rawValue(mode));
    store_.document().editShow([&](ShowSet& s) { s.workspaceMode = raw; });
    settings().setString(UIPrefs::Key::lastWorkspaceMode, raw);
    store_.files().scheduleDraftAutosave();
}

// ---- Interface preferences -----------------------------------------------------------------------------

void ViewPrefs::setBoardPadFontSize(double size) {
    // The size is stored as given. The limits of 9 to 18 apply when loadUIPrefs() reads it back,
    // so a larger value lasts until the next start. Gap, corner and inner padding work the same
    // way with their own limits.
    assign(boardPadFontSize_, size, &ViewPrefs::boardPadFontSizeChanged);
    settings().setDouble(key::padFont, size);
}

void ViewPrefs::setBoardPadGap(double gap) {
    assign(boardPadGap_, gap, &ViewPrefs::boardPadGapChanged);
    settings().setDouble(key::padGap, gap);
}

void ViewPrefs::setBoardPadCorner(double corner) {
    assign(boardPadCorner_, corner, &ViewPrefs::boardPadCornerChanged);
    settings().setDouble(key::padCorner, corner);
}

void ViewPrefs::setBoardPadInnerPad(double inner) {
    assign(boardPadInnerPad_, inner, &ViewPrefs::boardPadInnerPadChanged);
    settings().setDouble(key::padInner, inner);
}

void ViewPrefs::setBoardShowSubtitle(bool on) {
    assign(boardShowSubtitle_, on, &ViewPrefs::boardShowSubtitleChanged);
    settings().setBool(UIPrefs::Key::boardShowSubtitle, on);
}

void ViewPrefs::setBoardShowDuration(bool on) {
    assign(boardShowDuration_, on, &ViewPrefs::boardShowDurationChanged);
    settings().setBool(UIPrefs::Key::boardShowDuration, on);
}

void ViewPrefs::setBoardShowHotkey(bool on) {
    assign(boardShowHotkey_, on, &ViewPrefs::boardShowHotkeyChanged);
    settings().setBool(UIPrefs::Key::boardShowHotkey, on);
}

void ViewPrefs::setBoardShowEmptyTitles(bool on) {
    assign(boardShowEmptyTitles_, on, &ViewPrefs::boardShowEmptyTitlesChanged);
    settings().setBool(UIPrefs::Key::boardShowEmptyTitles, on);
}

void ViewPrefs::setPadKeyCommandsEnabled(bool on) {
    assign(padKeyCommandsEnabled_, on, &ViewPrefs::padKeyCommandsEnabledChanged);
    settings().setBool(UIPrefs::Key::padKeyCommandsEnabled, on);
    // The setting also shows as the "Keys" entry among the transport flags. A copy of the set is
    // edited and put back whole, so the other flags survive.
    auto flags = store_.playback().flags();
    setKeysFlag(flags, on);
    store_.playback().setFlags(std::move(flags));
}

void ViewPrefs::setStacksListFontSize(double size) {
    assign(stacksListFontSize_, size, &ViewPrefs::stacksListFontSizeChanged);
    settings().setDouble(key::listFont, size);
}

void ViewPrefs::setShowTrackBPM(bool on) {
    assign(showTrackBPM_, on, &ViewPrefs::showTrackBPMChanged);
    settings().setBool(key::showTrackBPM, on);
    settings().setBool(key::colBpm, on);
}

void CueStacks::setStackShowMode(bool on) {
    assign(stackShowMode_, on, &CueStacks::stackShowModeChanged);
    settings().setBool(UIPrefs::Key::stackShowMode, on);
}

void ViewPrefs::setViewChrome(ViewChrome chrome) {
    // An unchanged chrome is not written again. When saving fails, the new chrome stays in force
    // for this run and the status line gives the reason.
    if (!assign(viewChrome_, std::move(chrome), &ViewPrefs::viewChromeChanged)) return;
    std::string error;
    if (!UIPrefs::setViewChrome(viewChrome_, &error))
        store_.shell().setStatusMessage("View settings not saved · " + error);
}

void ViewPrefs::setRtaDefaultOn(bool on) {
    assign(rtaDefaultOn_, on, &ViewPrefs::rtaDefaultOnChanged);
    settings().setBool(UIPrefs::Key::rtaDefaultOn, on);
}

void AudioPatch::setIoPatchLiveMode(bool on) {
    assign(ioPatchLiveMode_, on, &AudioPatch::ioPatchLiveModeChanged);
    settings().setBool(UIPrefs::Key::ioPatchLiveMode, on);
}

void ViewPrefs::setLayoutDragging(bool dragging) {
    assign(layoutDragging_, dragging, &ViewPrefs::layoutDraggingChanged);
    // The engine holds back its interface updates for as long as the drag lasts, so each call with
    // true needs a later one with false, also when a drag is cancelled. Nothing is stored.
    store_.engine().setSuppressUIPublish(dragging);
}

// ---- Start-up reads ----------------------------------------------------------------------------------

void Playback::readTransportSettings() {
    auto& s = settings();
    // Only the exact text "pause" selects pause; an absent key or other text gives stack. The
    // setter then writes the outcome back, so the key exists after the first start.
    setSpaceBarAction(s.stringValue(key::spaceBarAction) == std::optional<std::string>("pause")
                          ? SpaceBarAction::pause
                          : SpaceBarAction::stack);
    // An absent key leaves the field's initial value and writes nothing; the other reads of this
    // form do the same.
    if (auto v = s.boolValue(key::folderDropSpill)) setFolderDropSpill(*v);
    // Assigned directly, not through the setter, because the value has just come from that key and
    // needs no writing back.
    if (auto v = s.boolValue(key::instantPlay)) assign(instantPlay_, *v, &Playback::instantPlayChanged);

    // The transport's own key wins; without it the general default decides. Text other than "stop"
    // ends up as stack.
    std::string second =
        s.stringValue(key::padSecondPress)
            .value_or(UIPrefs::defaultPadSecondPress() == PadSecondPressAction::stop ? "stop" : "stack");
    setPadSecondPress(second == "stop" ? PadSecondPressAction::stop : PadSecondPressAction::stack);

    if (auto v = s.boolValue(key::multiPlay)) {
        setMultiPlay(*v);
        auto flags = flags_;
        // "Cue" and "Multi-Play" exclude each other: a stored true removes "Cue" and adds
        // "Multi-Play", a stored false does the reverse. Without a stored value both entries stay
        // as they are.
        flags.erase(*v ? "Cue" : "Multi-Play");
        flags.insert(*v ? "Multi-Play" : "Cue");
        setFlags(std::move(flags));
    }
    // On unless stored as off. The setter runs either way, so the engine learns the value even on
    // a first start.
    setVolumeNorm(s.boolValue(key::volumeNorm).value_or(true));
    if (auto v = s.boolValue(key::monitorMode)) setMonitorMode(*v);
    // Needed when the key is absent: the setter above has not run then, and the engine must still
    // match the field.
    store_.engine().setMonitorMode(monitorMode_);
    if (auto v = s.boolValue(key::quantizeStack)) setQuantizeStack(*v);
    {
        double bpm = s.doubleValue(key::quantizeBPM).value_or(0);
        // An absent, zero or negative tempo becomes 120. A positive one goes to the setter's
        // clamp, so a stored 20 becomes 40, not 120.
        setQuantizeBPM(bpm > 0 ? bpm : 120);
    }
    // Text that names no known grid is ignored, and the present grid stays.
    if (auto raw = s.stringValue(key::quantizeGrid))
        if (auto grid = fromRawValue<QuantizeGrid>(*raw)) setQuantizeGrid(*grid);
    // The same reason as for the monitor mode: a quantize key that was absent or unreadable
    // skipped its setter, so the engine is given the fields as they now stand.
    store_.engine().setQuantizeStack(quantizeStack_);
    store_.engine().setQuantizeBPM(quantizeBPM_);
    store_.engine().setQuantizeBeats(quantizeGridBeats(quantizeGrid_));
}

void ViewPrefs::loadUIPrefs() {
    // Uses the stacks, the playback and the shell of the store, so those must exist before this
    // runs.
    auto& s = settings();
    // Filled by position: three flags, then the two widths. Swapping two flags would still
    // compile. Both chromes stay local until the rails have been checked at the end.
    WorkspaceChromeState board{UIPrefs::boardLeftOpen(), UIPrefs::boardRightOpen(), UIPrefs::boardStageFocus(),
                               storedNumber(UIPrefs::Key::boardLeftWidth, 176, 140, 320),
                               storedNumber(UIPrefs::Key::boardRightWidth, 272, 200, 420)};
    WorkspaceChromeState stacks{UIPrefs::stacksLeftOpen(), UIPrefs::stacksRightOpen(), UIPrefs::stacksStageFocus(),
                                storedNumber(UIPrefs::Key::stacksLeftWidth, 200, 140, 320),
                                storedNumber(UIPrefs::Key::stacksRightWidth, 300, 200, 420)};
    setStackStripHeight(storedNumber(key::stripHeight, 40, 28, 120));
    setBoardHeroHeight(storedNumber(key::heroHeight, 86, 28, 140));
    store_.stacks().setStackShowMode(UIPrefs::stackShowMode());
    setBoardPadFontSize(storedNumber(key::padFont, 11, 9, 18));
    // The gap runs from above 0 to 16: the huge upper limit lets the value through and std::min
    // does the capping, so 40 gives 16. A stored 0 counts as absent and gives 4.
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

    // Goes round setViewChrome(), which returns early when the chrome read equals the present one;
    // here it is written back in either case.
    assign(viewChrome_, UIPrefs::viewChrome(), &ViewPrefs::viewChromeChanged);
    std::string error;
    if (!UIPrefs::setViewChrome(viewChrome_, &error))
        store_.shell().setStatusMessage("View settings not saved · " + error);
    setViewLayouts(UIPrefs::viewLayouts());
    // Read after the layouts, so a listener that looks up the active id finds the list already
    // filled.
    if (auto text = s.stringValue(key::activeViewLayout)) setActiveViewLayoutID(Uuid::parse(*text));
    setActiveFactoryKey(s.stringValue(key::activeFactoryLayout));
    // Eight values by position; their order has to follow the fields of StackListColumns.
    setStackListColumns({UIPrefs::stackColNumber(), UIPrefs::stackColPre(), UIPrefs::stackColDur(),
                         UIPrefs::stackColPost(), UIPrefs::stackColCont(), UIPrefs::stackColKey(),
                         UIPrefs::stackColFlags(), UIPrefs::stackColNotesIcon()});

    // Rails the view chrome hides are closed; a rail it shows keeps its stored state.
    if (!viewChrome_.showBoardLeftRail) board.leftOpen = false;
    if (!viewChrome_.showBoardRightRail) board.rightOpen = false;
    if (!viewChrome_.showStacksLeftRail) stacks.leftOpen = false;
    if (!viewChrome_.showStacksRightRail) stacks.rightOpen = false;
    // Published once, after the checks above, so no listener sees a hidden rail as open. The
    // closing touches only these copies, not the stored rail state, which counts again at a later
    // start if the rail is shown.
    setBoardChrome(board);
    setStacksChrome(stacks);
}

} // namespace qv
