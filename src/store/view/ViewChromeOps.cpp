// The interface chrome the operator shapes between shows: rails, stage focus, pad display, pad keys,
// step-list columns and mode pills, each written to the settings at once. Nothing here is a show edit.
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "store/core/StatusLine.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

/// Where one workspace keeps its rails, stage focus and the height of its top piece (the board's hero,
/// the stacks' strip).
struct WorkspaceChromeKeys {
    // The members are references, so the keys named here must outlive the struct; it is meant to
    // be built for a single call.
    const BoolKey& leftOpen;
    const BoolKey& rightOpen;
    const BoolKey& stageFocus;
    const DoubleKey& leftWidth;
    const DoubleKey& rightWidth;
    // The height has its own key and its own parameter below because WorkspaceChromeState doesn't
    // carry it.
    const DoubleKey& topHeight;
};

void persistWorkspaceChrome(Settings& s, const WorkspaceChromeKeys& keys, const WorkspaceChromeState& chrome,
                            double topHeight) {
    s.set(keys.leftOpen, chrome.leftOpen);
    s.set(keys.rightOpen, chrome.rightOpen);
    s.set(keys.stageFocus, chrome.stageFocus);
    s.set(keys.leftWidth, chrome.leftWidth);
    s.set(keys.rightWidth, chrome.rightWidth);
    s.set(keys.topHeight, topHeight);
}

} // namespace

// A changed chrome leaves through setViewChrome, which is relied on to save it; only an unchanged
// one is written here. Callers can therefore edit a copy of the chrome and pass it on without
// checking whether anything differs.
void ViewPrefs::setViewChromeSaved(ViewChrome chrome) {
    // Every assignment is saved, also one that changes nothing (a pill moved past the end).
    if (chrome != viewChrome_) return setViewChrome(std::move(chrome));
    // Filled by the write callback when it fails, and shown to the operator; the chrome in memory
    // stays as it is.
    std::string error;
    if (!settings().writeRecord(UIPrefs::Key::viewChrome,
                                [&](SettingsStore& to) { return UIPrefs::setViewChrome(to, viewChrome_, &error); }))
        status_.set("View settings not saved · " + error);
}

void ViewPrefs::loadViewChromeForOptions() {
    // The stored chrome, not the store's: the interface preferences are read after the options.
    ViewChrome chrome = UIPrefs::viewChrome();
    // The show's options win over the two clock flags in the stored chrome, so the hero follows
    // the show that is loaded.
    chrome.showHeroGameClock = document_.showOptions().gameClockShowInHero;
    chrome.showHeroShotClock = document_.showOptions().shotClockShowInHero;
    setViewChromeSaved(std::move(chrome));
}

void ViewPrefs::showTopSearch() {
    if (viewChrome_.showTopSearch) return;
    auto chrome = viewChrome_;
    chrome.showTopSearch = true;
    setViewChrome(std::move(chrome));
}

void ViewPrefs::setHeroClockVisible(bool gameClock, bool visible) {
    // The cell's flag lives in the chrome and in the options: both follow, the show stays clean.
    ViewChrome chrome = viewChrome_;
    (gameClock ? chrome.showHeroGameClock : chrome.showHeroShotClock) = visible;
    // The chrome goes first and the options second, each from a fresh copy, so the other clock's
    // flag is carried over unchanged.
    setViewChromeSaved(std::move(chrome));
    auto options = document_.showOptions();
    (gameClock ? options.gameClockShowInHero : options.shotClockShowInHero) = visible;
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(false);
}

// Asking for the state already in force still emits the signal, but leaves the status line and the
// search focus alone.
void ViewPrefs::switchPadKeyCommands(bool on) {
    if (on == padKeyCommandsEnabled_) {
        emit padKeyCommandsSet(on);
        return;
    }
    setPadKeyCommandsEnabled(on);
    if (on) {
        // Keys typed into a focused search don't fire pads, so the focus is given up for the
        // single keys to work at once.
        shell_.blurBoardSearch();
        status_.set("Pad keys ON · single key fires pad · search is safe while focused");
    } else {
        status_.set("Pad keys OFF · badges hidden · keys won’t fire pads");
    }
}

// Writes the columns as the store holds them, so a caller assigns the new set first, as applying a
// layout does.
void ViewPrefs::persistStackListColumns() {
    const auto& c = stackListColumns_;
    auto& s = settings();
    s.set(UIPrefs::Key::stackColNumber, c.number);
    s.set(UIPrefs::Key::stackColPre, c.pre);
    s.set(UIPrefs::Key::stackColDur, c.dur);
    s.set(UIPrefs::Key::stackColPost, c.post);
    s.set(UIPrefs::Key::stackColCont, c.cont);
    s.set(UIPrefs::Key::stackColKey, c.key);
    s.set(UIPrefs::Key::stackColFlags, c.flags);
    s.set(UIPrefs::Key::stackColNotesIcon, c.notesIcon);
}

void ViewPrefs::persistBoardChrome() {
    using K = UIPrefs::Key;
    // The keys are matched to WorkspaceChromeKeys by position alone. Swapping two of the same
    // type, such as the left and right rail, would still compile and store the values under each
    // other's names.
    persistWorkspaceChrome(settings(),
                           {K::boardLeftOpen, K::boardRightOpen, K::boardStageFocus, K::boardLeftWidth,
                            K::boardRightWidth, setting::heroHeight},
                           boardChrome_, boardHeroHeight_);
}

void ViewPrefs::persistStacksChrome() {
    using K = UIPrefs::Key;
    persistWorkspaceChrome(settings(),
                           {K::stacksLeftOpen, K::stacksRightOpen, K::stacksStageFocus, K::stacksLeftWidth,
                            K::stacksRightWidth, setting::stripHeight},
                           stacksChrome_, stackStripHeight_);
}

// Resets both workspaces, not just the one in front: stage focus ends and both rails open. Rail
// widths and the hero and strip heights are kept, since each state starts as a copy of the current
// one. Callers that want a layout marked as active must set it afterwards, because this clears
// both markers.
void ViewPrefs::resetViewChromeDefaults() {
    setViewChromeSaved(ViewChrome::defaults());
    for (bool stacks : {false, true}) {
        WorkspaceChromeState c = stacks ? stacksChrome_ : boardChrome_;
        c.stageFocus = false;
        c.leftOpen = true;
        c.rightOpen = true;
        stacks ? setStacksChrome(c) : setBoardChrome(c);
    }
    // Both calls read the store's members, so they have to follow the loop that assigns them.
    persistBoardChrome();
    persistStacksChrome();
    // The clock flags also live in the show's options; left alone there, they would come back the
    // next time loadViewChromeForOptions runs.
    auto options = document_.showOptions();
    options.gameClockShowInHero = true;
    options.shotClockShowInHero = true;
    document_.setShowOptions(std::move(options));
    document_.persistShowOptions(false);
    setModeStripCustomizing(false);
    setActiveViewLayoutID(std::nullopt);
    setActiveFactoryKey(std::nullopt);
    persistActiveLayout();
    status_.set("View defaults restored");
}

// Adds the pad display and the pad keys, which the chrome reset leaves out. If the keys were off,
// their message is the one that remains on the status line.
void ViewPrefs::restoreAllViewDefaults() {
    resetViewChromeDefaults();
    setBoardShowSubtitle(true);
    setBoardShowDuration(true);
    setBoardShowHotkey(true);
    setBoardShowEmptyTitles(true);
    switchPadKeyCommands(true);
}

// ---- rails and stage focus -------------------------------------------------------------------------------

namespace {

// Returns a pointer to member, so the same expression reads and writes the flag of whichever rail
// is meant.
bool WorkspaceChromeState::*openFlag(bool left) {
    return left ? &WorkspaceChromeState::leftOpen : &WorkspaceChromeState::rightOpen;
}

bool ViewChrome::*shownFlag(bool stacks, bool left) {
    if (stacks) return left ? &ViewChrome::showStacksLeftRail : &ViewChrome::showStacksRightRail;
    return left ? &ViewChrome::showBoardLeftRail : &ViewChrome::showBoardRightRail;
}

} // namespace

// A rail's state is kept twice, as the open flag of its workspace and as the shown flag of the
// view chrome; both get the same value here. Stage focus ends on every call, also when a rail is
// closed.
void ViewPrefs::setRailOpen(bool stacks, bool left, bool open) {
    WorkspaceChromeState c = stacks ? stacksChrome_ : boardChrome_;
    c.stageFocus = false;
    c.*openFlag(left) = open;
    if (stacks) {
        setStacksChrome(c);
        persistStacksChrome();
    } else {
        setBoardChrome(c);
        persistBoardChrome();
    }
    ViewChrome chrome = viewChrome_;
    chrome.*shownFlag(stacks, left) = open;
    setViewChromeSaved(std::move(chrome));
}

void ViewPrefs::setBoardLeftRailOpen(bool open) { setRailOpen(false, true, open); }
void ViewPrefs::setBoardRightRailOpen(bool open) { setRailOpen(false, false, open); }
void ViewPrefs::setStacksLeftRailOpen(bool open) { setRailOpen(true, true, open); }
void ViewPrefs::setStacksRightRailOpen(bool open) { setRailOpen(true, false, open); }

// A rail counts as showing only if both its flags are set. With the shown flag true and the open
// flag false it is hidden, and one press sets both to true; a further press outside stage focus
// passes false and clears both.
void ViewPrefs::toggleActiveRail(bool left) {
    const bool stacks = workspaceMode_ == WorkspaceMode::stacks;
    const WorkspaceChromeState& c = stacks ? stacksChrome_ : boardChrome_;
    // A hidden rail opens; an open rail hidden by stage focus opens too (ending it); a showing rail closes.
    const bool hidden = !(viewChrome_.*shownFlag(stacks, left)) || !(c.*openFlag(left));
    setRailOpen(stacks, left, hidden ? true : c.stageFocus);
}

void ViewPrefs::toggleActiveLeftRail() { toggleActiveRail(true); }
void ViewPrefs::toggleActiveRightRail() { toggleActiveRail(false); }

void ViewPrefs::toggleActiveStageFocus() {
    const bool stacks = workspaceMode_ == WorkspaceMode::stacks;
    WorkspaceChromeState c = stacks ? stacksChrome_ : boardChrome_;
    c.stageFocus = !c.stageFocus;
    // Both rails follow the focus. Leaving it opens the two of them, even one that was closed
    // before, as the earlier state isn't remembered.
    c.leftOpen = !c.stageFocus;
    c.rightOpen = !c.stageFocus;
    if (stacks) {
        setStacksChrome(c);
        persistStacksChrome();
    } else {
        setBoardChrome(c);
        persistBoardChrome();
    }
    ViewChrome chrome = viewChrome_;
    chrome.*shownFlag(stacks, true) = !c.stageFocus;
    chrome.*shownFlag(stacks, false) = !c.stageFocus;
    setViewChromeSaved(std::move(chrome));
}

// ---- mode pills ------------------------------------------------------------------------------------------

void ViewPrefs::setModePillVisible(ModePillID pill, bool visible) {
    ViewChrome chrome = viewChrome_;
    rules::setModePillVisible(chrome, pill, visible);
    setViewChromeSaved(std::move(chrome));
    const std::string t(title(pill));
    status_.set(visible ? "Show · " + t : "Hidden · " + t + " (View menu to restore)");
}

// `direction` is added to the pill's place among the visible pills, so hidden ones don't count as
// steps. A hidden pill isn't found and stays where it is.
void ViewPrefs::moveModePill(ModePillID pill, int direction) {
    ViewChrome chrome = viewChrome_;
    const auto shown = rules::visibleModePills(chrome);
    const auto it = std::find(shown.begin(), shown.end(), pill);
    if (it != shown.end()) {
        // Signed on purpose: moving the first pill by -1 gives -1, which the range test rejects;
        // as an unsigned value it would wrap to a huge index.
        const auto from = std::int64_t(it - shown.begin());
        const auto to = from + direction;
        if (to >= 0 && to < std::int64_t(shown.size())) rules::moveModePill(chrome, std::size_t(from), std::size_t(to));
    }
    setViewChromeSaved(std::move(chrome));
}

// Saves only the workspace in front, including the top height, once the dragging flag is cleared.
void ViewPrefs::endLayoutDrag() {
    setLayoutDragging(false);
    if (workspaceMode_ == WorkspaceMode::stacks)
        persistStacksChrome();
    else
        persistBoardChrome();
}

} // namespace qv
