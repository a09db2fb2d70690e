// Persisted interface preferences: every persisted field writes its key right after each assignment;
// start-up reads the keys back with their defaults and clamps (store/core/SettingKeys.h).
#include "engine/EngineReadouts.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/view/ViewPrefs.h"

namespace qv {

// Setting the current mode again does nothing, so neither the show nor the settings are touched.
// On a change the member is set first, then workspaceModeChanged goes out, then one raw string is
// written to both the show and the settings. A slot called directly by workspaceModeChanged
// therefore runs before the show holds the new mode; workspaceStored comes last, for work that
// needs the mode already written.
void ViewPrefs::setWorkspaceMode(WorkspaceMode mode) {
    if (mode == workspaceMode_) return;
    workspaceMode_ = mode;
    emit workspaceModeChanged();
    const std::string raw(rawValue(mode));
    document_.editShow([&](ShowSet& s) { s.workspaceMode = raw; });
    settings().set(UIPrefs::Key::lastWorkspaceMode, raw);
    emit workspaceStored();
}

// ---- Interface preferences -----------------------------------------------------------------------------

void ViewPrefs::setBoardPadFontSize(double size) {
    // The result of assign is ignored, so the key is written even when the size is unchanged.
    // loadUIPrefs relies on this path too: the value it reads is written straight back.
    assign(boardPadFontSize_, size, &ViewPrefs::boardPadFontSizeChanged);
    settings().set(setting::padFont, size);
}

void ViewPrefs::setBoardPadGap(double gap) {
    assign(boardPadGap_, gap, &ViewPrefs::boardPadGapChanged);
    settings().set(setting::padGap, gap);
}

void ViewPrefs::setBoardPadCorner(double corner) {
    assign(boardPadCorner_, corner, &ViewPrefs::boardPadCornerChanged);
    settings().set(setting::padCorner, corner);
}

void ViewPrefs::setBoardPadInnerPad(double inner) {
    assign(boardPadInnerPad_, inner, &ViewPrefs::boardPadInnerPadChanged);
    settings().set(setting::padInner, inner);
}

void ViewPrefs::setBoardShowSubtitle(bool on) {
    assign(boardShowSubtitle_, on, &ViewPrefs::boardShowSubtitleChanged);
    settings().set(UIPrefs::Key::boardShowSubtitle, on);
}

void ViewPrefs::setBoardShowDuration(bool on) {
    assign(boardShowDuration_, on, &ViewPrefs::boardShowDurationChanged);
    settings().set(UIPrefs::Key::boardShowDuration, on);
}

void ViewPrefs::setBoardShowHotkey(bool on) {
    assign(boardShowHotkey_, on, &ViewPrefs::boardShowHotkeyChanged);
    settings().set(UIPrefs::Key::boardShowHotkey, on);
}

void ViewPrefs::setBoardShowEmptyTitles(bool on) {
    assign(boardShowEmptyTitles_, on, &ViewPrefs::boardShowEmptyTitlesChanged);
    settings().set(UIPrefs::Key::boardShowEmptyTitles, on);
}

void ViewPrefs::setPadKeyCommandsEnabled(bool on) {
    assign(padKeyCommandsEnabled_, on, &ViewPrefs::padKeyCommandsEnabledChanged);
    settings().set(UIPrefs::Key::padKeyCommandsEnabled, on);
    // Emitted after the setting is written and on every call, including the one made by
    // loadUIPrefs, so a listener connected by then learns the starting state even if it equals the
    // default.
    emit padKeyCommandsSet(on);
}

void ViewPrefs::setStacksListFontSize(double size) {
    assign(stacksListFontSize_, size, &ViewPrefs::stacksListFontSizeChanged);
    settings().set(setting::listFont, size);
}

void ViewPrefs::setShowTrackBPM(bool on) {
    assign(showTrackBPM_, on, &ViewPrefs::showTrackBPMChanged);
    settings().set(setting::showTrackBPM, on);
    // Two keys hold this one switch; both get the same value so that they cannot disagree.
    settings().set(setting::colBpm, on);
}

// Unlike the plain value setters, an unchanged chrome returns before the write. The record is
// built from viewChrome_, because the argument has been moved from by then. If the write fails,
// the new chrome stays in effect and the status line shows the error text.
void ViewPrefs::setViewChrome(ViewChrome chrome) {
    if (!assign(viewChrome_, std::move(chrome), &ViewPrefs::viewChromeChanged)) return;
    std::string error;
    if (!settings().writeRecord(UIPrefs::Key::viewChrome,
                                [&](SettingsStore& to) { return UIPrefs::setViewChrome(to, viewChrome_, &error); }))
        status_.set("View settings not saved · " + error);
}

void ViewPrefs::setRtaDefaultOn(bool on) {
    assign(rtaDefaultOn_, on, &ViewPrefs::rtaDefaultOnChanged);
    settings().set(UIPrefs::Key::rtaDefaultOn, on);
}

void ViewPrefs::setLayoutDragging(bool dragging) {
    assign(layoutDragging_, dragging, &ViewPrefs::layoutDraggingChanged);
    // Passed on with every call, changed or not. Each true needs a later false, or the engine's
    // interface publications stay paused.
    readouts_.setSuppressUIPublish(dragging);
}

void ViewPrefs::loadUIPrefs() {
    auto& s = settings();
    // Held in a local until the view chrome is loaded, since that decides whether the stored open
    // flags may stand.
    WorkspaceChromeState board{UIPrefs::boardLeftOpen(), UIPrefs::boardRightOpen(), UIPrefs::boardStageFocus(),
                               s.get(UIPrefs::Key::boardLeftWidth), s.get(UIPrefs::Key::boardRightWidth)};
    WorkspaceChromeState stacks{UIPrefs::stacksLeftOpen(), UIPrefs::stacksRightOpen(), UIPrefs::stacksStageFocus(),
                                s.get(UIPrefs::Key::stacksLeftWidth), s.get(UIPrefs::Key::stacksRightWidth)};
    setStackStripHeight(s.get(setting::stripHeight));
    setBoardHeroHeight(s.get(setting::heroHeight));
    setBoardPadFontSize(s.get(setting::padFont));
    setBoardPadGap(s.get(setting::padGap));
    setBoardPadCorner(s.get(setting::padCorner));
    setBoardPadInnerPad(s.get(setting::padInner));
    setBoardShowSubtitle(UIPrefs::boardShowSubtitle());
    setBoardShowDuration(UIPrefs::boardShowDuration());
    setBoardShowHotkey(UIPrefs::boardShowHotkey());
    setPadKeyCommandsEnabled(UIPrefs::padKeyCommandsEnabled());
    setBoardShowEmptyTitles(UIPrefs::boardShowEmptyTitles());
    setStacksListFontSize(s.get(setting::listFont));
    // The tempo column starts hidden at every start, whatever was stored.
    setShowTrackBPM(false);
    s.set(setting::showTrackBPM, false);
    s.set(setting::colBpm, false);

    // Assigned directly instead of through setViewChrome, which would skip the write below when
    // the stored chrome equals the current one.
    assign(viewChrome_, UIPrefs::viewChrome(), &ViewPrefs::viewChromeChanged);
    std::string error;
    if (!settings().writeRecord(UIPrefs::Key::viewChrome,
                                [&](SettingsStore& to) { return UIPrefs::setViewChrome(to, viewChrome_, &error); }))
        status_.set("View settings not saved · " + error);
    setViewLayouts(UIPrefs::viewLayouts());
    // A missing key leaves the active layout as it is, whereas the factory key below becomes empty
    // when its key is missing.
    if (auto text = s.find(setting::activeViewLayout)) setActiveViewLayoutID(Uuid::parse(*text));
    setActiveFactoryKey(s.find(setting::activeFactoryLayout));
    // The values are matched by position, so their order must follow that of StackListColumns.
    setStackListColumns({UIPrefs::stackColNumber(), UIPrefs::stackColPre(), UIPrefs::stackColDur(),
                         UIPrefs::stackColPost(), UIPrefs::stackColCont(), UIPrefs::stackColKey(),
                         UIPrefs::stackColFlags(), UIPrefs::stackColNotesIcon()});

    // Rails the view chrome hides are closed; a rail it shows keeps its stored state.
    if (!viewChrome_.showBoardLeftRail) board.leftOpen = false;
    if (!viewChrome_.showBoardRightRail) board.rightOpen = false;
    if (!viewChrome_.showStacksLeftRail) stacks.leftOpen = false;
    if (!viewChrome_.showStacksRightRail) stacks.rightOpen = false;
    // Set only now, so boardChromeChanged never announces a rail that is about to close. With a
    // stored leftOpen of true and showBoardLeftRail false, the board gets leftOpen false, while
    // the stored flag is not rewritten here.
    setBoardChrome(board);
    setStacksChrome(stacks);
}

} // namespace qv
