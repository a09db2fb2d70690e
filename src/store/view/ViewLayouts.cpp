// Saved view layouts: the five built-in operator layouts (by rule, or by the override the operator
// stored) and the operator's own named layouts. Interface state only: nothing here is a show edit.
#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/MediaFiles.h"
#include "store/core/SettingKeys.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/view/ViewPrefs.h"

namespace qv {

using rules::layoutForKey;
using rules::layoutKey;
using rules::layoutTitle;
using rules::OperatorLayout;

// A failed write is reported but not rolled back: the layouts in memory stay in use.
void ViewPrefs::saveViewLayouts() {
    std::string error;
    if (!settings().writeRecord(UIPrefs::Key::viewLayouts,
                                [&](SettingsStore& to) { return UIPrefs::setViewLayouts(to, viewLayouts_, &error); }))
        status_.set("Layouts not saved · " + error);
}

// The two markers together tell what is active: an id alone is a layout of the operator's own, a
// key alone a built-in one by rule, and both a built-in one with a stored override. An empty
// marker is removed from the settings, so that an old value can't return.
void ViewPrefs::persistActiveLayout() {
    auto& s = settings();
    if (activeViewLayoutID_)
        s.set(setting::activeViewLayout, activeViewLayoutID_->string());
    else
        s.reset(setting::activeViewLayout);
    if (activeFactoryKey_)
        s.set(setting::activeFactoryLayout, *activeFactoryKey_);
    else
        s.reset(setting::activeFactoryLayout);
}

// The factory key separates the two kinds in the shared list: overrides of built-in layouts have
// one, the operator's own layouts don't.
std::vector<SavedViewLayout> ViewPrefs::customViewLayouts() const {
    std::vector<SavedViewLayout> out;
    std::copy_if(viewLayouts_.begin(), viewLayouts_.end(), std::back_inserter(out),
                 [](const SavedViewLayout& l) { return !l.factoryKey; });
    return out;
}

bool ViewPrefs::layoutIsCustomized(OperatorLayout layout) const {
    // A layout without a factory key never equals a key, so the operator's own layouts don't match
    // here.
    return std::any_of(viewLayouts_.begin(), viewLayouts_.end(),
                       [&](const SavedViewLayout& l) { return l.factoryKey == layoutKey(layout); });
}

ViewLayoutSnapshot ViewPrefs::captureLayoutSnapshot() const {
    ViewLayoutSnapshot s;
    s.chrome = viewChrome_;
    s.workspace = workspaceMode_;
    s.board = boardChrome_;
    s.stacks = stacksChrome_;
    s.boardHeroHeight = boardHeroHeight_;
    s.stackStripHeight = stackStripHeight_;
    s.showSubtitle = boardShowSubtitle_;
    s.showDuration = boardShowDuration_;
    s.showHotkey = boardShowHotkey_;
    s.showEmptyTitles = boardShowEmptyTitles_;
    s.padKeys = padKeyCommandsEnabled_;
    s.stackColumns = stackListColumns_;
    // The clocks are taken from the show's options, and applying a snapshot sets them separately
    // from the chrome.
    s.heroGameClock = document_.showOptions().gameClockShowInHero;
    s.heroShotClock = document_.showOptions().shotClockShowInHero;
    return s;
}

// `snapshot` and `announce` may refer into viewLayouts_, since the callers pass members of its
// entries. Nothing in here may replace that list before the last line has used them.
void ViewPrefs::applyLayoutSnapshot(const ViewLayoutSnapshot& snapshot, std::optional<Uuid> id,
                                    std::optional<std::string> factoryKey, const std::string& announce) {
    setViewChromeSaved(snapshot.chrome);
    setBoardChrome(snapshot.board);
    setStacksChrome(snapshot.stacks);
    persistBoardChrome();
    persistStacksChrome();
    setBoardHeroHeight(snapshot.boardHeroHeight);
    setStackStripHeight(snapshot.stackStripHeight);
    // The persist calls above ran before the new heights were set and so wrote the old ones; these
    // two lines store the right values. They read the members rather than the snapshot, so the
    // settings match what the store holds.
    settings().set(setting::heroHeight, boardHeroHeight_);
    settings().set(setting::stripHeight, stackStripHeight_);
    setBoardShowSubtitle(snapshot.showSubtitle);
    setBoardShowDuration(snapshot.showDuration);
    setBoardShowHotkey(snapshot.showHotkey);
    setBoardShowEmptyTitles(snapshot.showEmptyTitles);
    switchPadKeyCommands(snapshot.padKeys);
    setStackListColumns(snapshot.stackColumns);
    persistStackListColumns();
    setWorkspaceMode(snapshot.workspace);
    // Sent after the mode is set, so listeners find the stacks workspace already in front.
    if (snapshot.workspace == WorkspaceMode::stacks) emit stacksWorkspaceShown();
    // Comes after the chrome was applied, so that these flags decide for both the chrome and the
    // options.
    setHeroClockVisible(true, snapshot.heroGameClock);
    setHeroClockVisible(false, snapshot.heroShotClock);
    setActiveViewLayoutID(id);
    setActiveFactoryKey(std::move(factoryKey));
    persistActiveLayout();
    status_.set("View · " + announce);
}

// Applies the rule for a built-in layout and ignores any override. Only the full layout sets the
// active markers here; for the others the caller does it.
void ViewPrefs::applyFactoryLayout(OperatorLayout layout) {
    if (layout == OperatorLayout::full) {
        resetViewChromeDefaults();
        setActiveViewLayoutID(std::nullopt);
        // The reset has just cleared both markers, so the key has to be set after it.
        setActiveFactoryKey(std::string(layoutKey(layout)));
        persistActiveLayout();
        return;
    }
    // The rule starts from the current chrome, so the result can depend on what is showing now.
    setViewChromeSaved(rules::factoryChrome(layout, viewChrome_));
    const bool cues = layout == OperatorLayout::cues;
    setWorkspaceMode(cues ? WorkspaceMode::stacks : WorkspaceMode::board);
    if (cues) {
        emit stacksWorkspaceShown();
        // Opening a rail also ends stage focus in that workspace. Cues opens both stacks rails;
        // the remaining layouts open the board's left rail and close its right one.
        setStacksLeftRailOpen(true);
        setStacksRightRailOpen(true);
    } else {
        setBoardLeftRailOpen(true);
        setBoardRightRailOpen(false);
    }
    // Both clocks show in the game layout and are hidden in the others handled here.
    const bool game = layout == OperatorLayout::game;
    setHeroClockVisible(true, game);
    setHeroClockVisible(false, game);
}

// A stored override comes first and is announced by its own name; the rule is used only if there
// is none.
void ViewPrefs::applyOperatorLayout(OperatorLayout layout) {
    const auto key = std::string(layoutKey(layout));
    for (const auto& l : viewLayouts_)
        if (l.factoryKey == key) return applyLayoutSnapshot(l.snapshot, l.id, key, l.name);
    applyFactoryLayout(layout);
    setActiveViewLayoutID(std::nullopt);
    setActiveFactoryKey(key);
    persistActiveLayout();
    status_.set("View · " + std::string(layoutTitle(layout)));
}

// The layout's factory key goes along, so an override applied by id is still marked as its
// built-in layout. An unknown id changes nothing.
void ViewPrefs::applySavedLayout(const Uuid& id) {
    for (const auto& l : viewLayouts_)
        if (l.id == id) return applyLayoutSnapshot(l.snapshot, l.id, l.factoryKey, l.name);
}

void ViewPrefs::promptSaveNewLayout() {
    StoreTextPrompt prompt;
    prompt.title = "Save current view";
    prompt.message = "Name this layout. It remembers the rails, hero, dock, pills, and workspace you have now. "
                     "Sound keeps playing.";
    prompt.text = "My layout";
    prompt.buttons = {"Save", "Cancel"};
    // Cancelling saves nothing; a blank name is passed on and turned down by saveNewLayout.
    if (const auto name = prompter_.askText(prompt)) saveNewLayout(*name);
}

void ViewPrefs::saveNewLayout(const std::string& name) {
    const std::string trimmed = trimmingWhitespace(name);
    if (trimmed.empty()) {
        status_.set("Layout needs a name");
        return;
    }
    // Names are compared in ASCII lower case, so "Stage Left" and "stage left" count as the same
    // name.
    const std::string low = asciiLower(trimmed);
    for (auto l : rules::kOperatorLayouts)
        if (asciiLower(std::string(layoutTitle(l))) == low) {
            status_.set("That name is a built-in layout — update it from the View menu instead");
            return;
        }
    // Overrides are skipped here because the check against the built-in titles has already dealt
    // with those names.
    for (const auto& l : viewLayouts_)
        if (!l.factoryKey && asciiLower(l.name) == low) {
            status_.set("A layout named " + trimmed + " already exists");
            return;
        }
    SavedViewLayout layout;
    layout.name = trimmed;
    layout.snapshot = captureLayoutSnapshot();
    auto layouts = viewLayouts_;
    layouts.push_back(layout);
    setViewLayouts(std::move(layouts));
    saveViewLayouts();
    // The list received a copy with the same id, so this marks the stored layout as active. The
    // factory key is cleared with it, or a built-in layout would seem active too.
    setActiveViewLayoutID(layout.id);
    setActiveFactoryKey(std::nullopt);
    persistActiveLayout();
    status_.set("Saved layout · " + trimmed);
}

// The id is tried first, which covers own layouts and existing overrides. An id no longer in the
// list falls through to the factory key, where a built-in layout without an override gets its
// first one.
void ViewPrefs::updateActiveLayout() {
    if (activeViewLayoutID_) {
        auto layouts = viewLayouts_;
        for (auto& l : layouts)
            if (l.id == *activeViewLayoutID_) {
                l.snapshot = captureLayoutSnapshot();
                // `l` refers into the list that is moved away next, so the name is copied first.
                // The return right after keeps the loop from going on over a moved list.
                const std::string name = l.name;
                setViewLayouts(std::move(layouts));
                saveViewLayouts();
                status_.set("Updated · " + name);
                return;
            }
    }
    if (activeFactoryKey_)
        if (const auto layout = layoutForKey(*activeFactoryKey_)) return storeFactoryOverride(*layout);
    status_.set("Apply a layout first, or save the current view as a new one");
}

void ViewPrefs::storeFactoryOverride(OperatorLayout layout) {
    const auto key = std::string(layoutKey(layout));
    auto layouts = viewLayouts_;
    auto it =
        std::find_if(layouts.begin(), layouts.end(), [&](const SavedViewLayout& l) { return l.factoryKey == key; });
    if (it == layouts.end()) {
        SavedViewLayout fresh;
        fresh.name = std::string(layoutTitle(layout));
        fresh.factoryKey = key;
        layouts.push_back(fresh);
        // Adding an entry may reallocate the vector and invalidate `it`, so it is taken anew.
        it = layouts.end() - 1;
    }
    it->snapshot = captureLayoutSnapshot();
    // The id is read through `it` before the list is handed over below.
    setActiveViewLayoutID(it->id);
    setActiveFactoryKey(key);
    setViewLayouts(std::move(layouts));
    saveViewLayouts();
    persistActiveLayout();
    status_.set("Updated · " + std::string(layoutTitle(layout)));
}

// Stores the current view under a given built-in layout, which need not be the active one; it
// becomes active as a result.
void ViewPrefs::updateFactoryLayout(OperatorLayout layout) {
    const auto key = std::string(layoutKey(layout));
    setActiveFactoryKey(key);
    std::optional<Uuid> id;
    for (const auto& l : viewLayouts_)
        if (l.factoryKey == key) {
            id = l.id;
            break;
        }
    setActiveViewLayoutID(id);
    storeFactoryOverride(layout);
}

void ViewPrefs::updateSavedLayout(const Uuid& id) {
    auto layouts = viewLayouts_;
    const auto it = std::find_if(layouts.begin(), layouts.end(), [&](const SavedViewLayout& l) { return l.id == id; });
    if (it == layouts.end()) return;
    it->snapshot = captureLayoutSnapshot();
    // Name and key are copied out because `it` points into the list that is moved a few lines on.
    const std::string name = it->name;
    const auto key = it->factoryKey;
    setActiveViewLayoutID(id);
    setActiveFactoryKey(key);
    setViewLayouts(std::move(layouts));
    saveViewLayouts();
    persistActiveLayout();
    status_.set("Updated · " + name);
}

// Removes the override first, then applies the rule, so the layout shows its built-in form. Does
// nothing unless a known built-in layout is active.
void ViewPrefs::resetActiveFactoryLayout() {
    if (!activeFactoryKey_) return;
    const auto layout = layoutForKey(*activeFactoryKey_);
    if (!layout) return;
    // A copy is needed: applying the full layout clears activeFactoryKey_ on its way, and the key
    // is still used afterwards.
    const std::string key = *activeFactoryKey_;
    auto layouts = viewLayouts_;
    std::erase_if(layouts, [&](const SavedViewLayout& l) { return l.factoryKey == key; });
    setViewLayouts(std::move(layouts));
    saveViewLayouts();
    applyFactoryLayout(*layout);
    setActiveViewLayoutID(std::nullopt);
    setActiveFactoryKey(key);
    persistActiveLayout();
    status_.set(std::string(layoutTitle(*layout)) + " reset to default");
}

// resetActiveFactoryLayout works on the active key, so the layout is made active first. Resetting
// one that isn't in front therefore also brings it up.
void ViewPrefs::resetFactoryLayout(OperatorLayout layout) {
    setActiveFactoryKey(std::string(layoutKey(layout)));
    resetActiveFactoryLayout();
}

void ViewPrefs::deleteSavedLayout(const Uuid& id) {
    const auto it =
        std::find_if(viewLayouts_.begin(), viewLayouts_.end(), [&](const SavedViewLayout& l) { return l.id == id; });
    if (it == viewLayouts_.end()) return;
    // An override isn't just dropped: its built-in layout is reset, which removes the entry and
    // applies the rule.
    if (it->factoryKey) {
        if (const auto layout = layoutForKey(*it->factoryKey)) resetFactoryLayout(*layout);
        return;
    }
    const std::string name = it->name;
    auto layouts = viewLayouts_;
    std::erase_if(layouts, [&](const SavedViewLayout& l) { return l.id == id; });
    setViewLayouts(std::move(layouts));
    saveViewLayouts();
    // Only the markers are cleared; the view keeps the look of the deleted layout.
    if (activeViewLayoutID_ == id) {
        setActiveViewLayoutID(std::nullopt);
        setActiveFactoryKey(std::nullopt);
        persistActiveLayout();
    }
    status_.set("Deleted layout · " + name);
}

// An unknown id, a blank name or an override leaves everything as it was. The id doesn't change,
// so an active layout stays active under its new name.
void ViewPrefs::renameSavedLayout(const Uuid& id, const std::string& name) {
    const std::string trimmed = trimmingWhitespace(name);
    auto layouts = viewLayouts_;
    const auto it = std::find_if(layouts.begin(), layouts.end(), [&](const SavedViewLayout& l) { return l.id == id; });
    if (it == layouts.end() || it->factoryKey || trimmed.empty()) return;
    it->name = trimmed;
    setViewLayouts(std::move(layouts));
    saveViewLayouts();
}

} // namespace qv
