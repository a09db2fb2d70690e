/*
 * Answers preference queries by reading the settings store afresh and turning missing or unusable
 * values into defaults. Plain flags go through one helper, while texts and paths are checked in
 * their own getters. The view chrome and the saved layouts are JSON records: they are decoded on
 * each read, and their setters write to the store the caller passes in.
 */
#include "model/UIPrefs.h"

#include "model/BoardTheme.h"
#include "model/json/SettingsRecord.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"

#include <system_error>

namespace qv {

namespace {

// Read on every call: tests and start-up may install another store at any time.
const SettingsStore& store() { return SettingsStore::standard(); }

// The default travels inside the key, so changing a default means changing the Key entry, not the
// getter.
bool flag(const BoolKey& key) { return getSetting(store(), key); }

} // namespace

// In these getters the key name is the only link to the setting: a wrong BoolKey would still
// compile and silently read another flag.
bool UIPrefs::ioPatchLiveMode() { return flag(Key::ioPatchLiveMode); }
bool UIPrefs::boardLeftOpen() { return flag(Key::boardLeftOpen); }
bool UIPrefs::boardRightOpen() { return flag(Key::boardRightOpen); }
bool UIPrefs::boardStageFocus() { return flag(Key::boardStageFocus); }
bool UIPrefs::stacksLeftOpen() { return flag(Key::stacksLeftOpen); }
bool UIPrefs::stacksRightOpen() { return flag(Key::stacksRightOpen); }
bool UIPrefs::stacksStageFocus() { return flag(Key::stacksStageFocus); }
bool UIPrefs::stackShowMode() { return flag(Key::stackShowMode); }
bool UIPrefs::boardShowSubtitle() { return flag(Key::boardShowSubtitle); }
bool UIPrefs::boardShowDuration() { return flag(Key::boardShowDuration); }
bool UIPrefs::boardShowHotkey() { return flag(Key::boardShowHotkey); }
bool UIPrefs::padKeyCommandsEnabled() { return flag(Key::padKeyCommandsEnabled); }
bool UIPrefs::boardShowEmptyTitles() { return flag(Key::boardShowEmptyTitles); }
bool UIPrefs::stackColNumber() { return flag(Key::stackColNumber); }
bool UIPrefs::stackColPre() { return flag(Key::stackColPre); }
bool UIPrefs::stackColDur() { return flag(Key::stackColDur); }
bool UIPrefs::stackColPost() { return flag(Key::stackColPost); }
bool UIPrefs::stackColCont() { return flag(Key::stackColCont); }
bool UIPrefs::stackColKey() { return flag(Key::stackColKey); }
bool UIPrefs::stackColFlags() { return flag(Key::stackColFlags); }
bool UIPrefs::stackColNotesIcon() { return flag(Key::stackColNotesIcon); }
bool UIPrefs::rtaDefaultOn() { return flag(Key::rtaDefaultOn); }
bool UIPrefs::defaultCopyMediaOnSave() { return flag(Key::defaultCopyMediaOnSave); }
bool UIPrefs::defaultCreateProjectFolder() { return flag(Key::defaultCreateProjectFolder); }
bool UIPrefs::showNewShowSetupPrompt() { return flag(Key::showNewShowSetupPrompt); }
bool UIPrefs::defaultShowDockStop() { return flag(Key::defaultShowDockStop); }
bool UIPrefs::defaultShowDockPause() { return flag(Key::defaultShowDockPause); }
bool UIPrefs::defaultInstantPlay() { return flag(Key::defaultInstantPlay); }
bool UIPrefs::stackAutoNumber() { return flag(Key::stackAutoNumber); }
bool UIPrefs::audioEditorPauseReturnsToSelection() { return flag(Key::audioEditorPauseReturnsToSelection); }
bool UIPrefs::confirmMiniDawClipDelete() { return flag(Key::confirmMiniDawClipDelete); }
bool UIPrefs::audioEditorRulerSeekWhilePlaying() { return flag(Key::audioEditorRulerSeekWhilePlaying); }

std::filesystem::path UIPrefs::defaultProjectsDirectory() {
    if (auto stored = findSetting(store(), Key::defaultProjectsDirectory); stored && !stored->empty()) {
        // With an error code, a folder that cannot be examined gives false instead of an
        // exception, and the documents root is used.
        std::error_code ec;
        if (std::filesystem::is_directory(*stored, ec)) return std::filesystem::path(*stored);
    }
    return QuorvalePaths::documentsRoot();
}

// Can differ from defaultProjectsDirectory: a stored folder that no longer exists is still named
// here, while the other getter falls back to the documents root.
std::filesystem::path UIPrefs::projectsDirectorySetting() {
    if (auto stored = findSetting(store(), Key::defaultProjectsDirectory); stored && !stored->empty())
        return std::filesystem::path(*stored);
    return QuorvalePaths::documentsBase() / QuorvalePaths::productFolder;
}

WorkspaceMode UIPrefs::defaultWorkspaceMode() {
    // A stored text that names no mode, such as "grid", falls through to the last workspace
    // instead of ending the search.
    if (auto text = findSetting(store(), Key::defaultWorkspaceMode))
        if (auto mode = json::fromRaw<WorkspaceMode>(*text)) return *mode;
    return getSetting(store(), Key::lastWorkspaceMode) == "stacks" ? WorkspaceMode::stacks : WorkspaceMode::board;
}

PadSecondPressAction UIPrefs::defaultPadSecondPress() {
    return getSetting(store(), Key::defaultPadSecondPress) == "stop" ? PadSecondPressAction::stop
                                                                     : PadSecondPressAction::stack;
}

std::string UIPrefs::defaultThemeId() {
    const auto id = findSetting(store(), Key::defaultThemeId);
    // The fallback is the first theme of the list, so the list must not be empty and its order
    // decides the default.
    return id && BoardTheme::isBuiltIn(*id) ? *id : BoardTheme::all().front().id;
}

ViewChrome UIPrefs::viewChrome() {
    const auto bytes = store().dataValue(Key::viewChrome);
    if (!bytes) return ViewChrome::defaults();
    // The stored bytes are tried unchanged first; the repair below runs only when this decode
    // fails.
    if (auto decoded = json::decodeText<ViewChrome>(*bytes, json::DateStyle::referenceSeconds).value)
        return decoded->normalized();

    // Records written before the hero clock cells existed lack their two flags; they read as shown.
    auto object = json::parse(*bytes);
    // Setting keys below needs an object, so text that does not parse, or a record such as [1],
    // gives the defaults.
    if (!object || !object->is_object()) return ViewChrome::defaults();
    // Only absent flags are filled in, so a stored false survives the repair.
    for (const char* key : {"showHeroGameClock", "showHeroShotClock"})
        if (!object->contains(key)) (*object)[key] = true;
    // The second decode fails again when something other than these two flags was wrong, and then
    // the whole record gives way to the defaults. The repaired object is a local copy, so the same
    // repair runs at each call until a new record is stored.
    if (auto repaired = json::decodeJson<ViewChrome>(*object, json::DateStyle::referenceSeconds).value)
        return repaired->normalized();
    return ViewChrome::defaults();
}

bool UIPrefs::setViewChrome(SettingsStore& target, const ViewChrome& chrome, std::string* error) {
    return json::writeSettingsRecord(target, Key::viewChrome, chrome, error);
}

std::vector<SavedViewLayout> UIPrefs::viewLayouts() {
    // Only the readable entries are passed on, so a position in this result need not match the
    // position in the stored list.
    return json::readSettingsList<SavedViewLayout>(store(), Key::viewLayouts).entries;
}

bool UIPrefs::setViewLayouts(SettingsStore& target, const std::vector<SavedViewLayout>& layouts, std::string* error) {
    return json::writeSettingsList(target, Key::viewLayouts, layouts, error);
}

} // namespace qv
