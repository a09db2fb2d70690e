#include "model/UIPrefs.h"

#include "model/BoardTheme.h"
#include "model/json/SettingsRecord.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"

#include <system_error>

namespace qv {

namespace {

// Read on every call: tests and start-up may install another store at any time.
SettingsStore& store() { return SettingsStore::standard(); }

bool flag(std::string_view key, bool fallback) { return store().boolValue(key).value_or(fallback); }

} // namespace

bool UIPrefs::ioPatchLiveMode() { return flag(Key::ioPatchLiveMode, false); }
bool UIPrefs::boardLeftOpen() { return flag(Key::boardLeftOpen, true); }
bool UIPrefs::boardRightOpen() { return flag(Key::boardRightOpen, true); }
bool UIPrefs::boardStageFocus() { return flag(Key::boardStageFocus, false); }
bool UIPrefs::stacksLeftOpen() { return flag(Key::stacksLeftOpen, true); }
bool UIPrefs::stacksRightOpen() { return flag(Key::stacksRightOpen, true); }
bool UIPrefs::stacksStageFocus() { return flag(Key::stacksStageFocus, false); }
bool UIPrefs::stackShowMode() { return flag(Key::stackShowMode, true); }
bool UIPrefs::boardShowSubtitle() { return flag(Key::boardShowSubtitle, true); }
bool UIPrefs::boardShowDuration() { return flag(Key::boardShowDuration, true); }
bool UIPrefs::boardShowHotkey() { return flag(Key::boardShowHotkey, true); }
bool UIPrefs::padKeyCommandsEnabled() { return flag(Key::padKeyCommandsEnabled, true); }
bool UIPrefs::boardShowEmptyTitles() { return flag(Key::boardShowEmptyTitles, true); }
bool UIPrefs::stackColNumber() { return flag(Key::stackColNumber, true); }
bool UIPrefs::stackColPre() { return flag(Key::stackColPre, true); }
bool UIPrefs::stackColDur() { return flag(Key::stackColDur, true); }
bool UIPrefs::stackColPost() { return flag(Key::stackColPost, true); }
bool UIPrefs::stackColCont() { return flag(Key::stackColCont, true); }
bool UIPrefs::stackColKey() { return flag(Key::stackColKey, true); }
bool UIPrefs::stackColFlags() { return flag(Key::stackColFlags, true); }
bool UIPrefs::stackColNotesIcon() { return flag(Key::stackColNotesIcon, true); }
bool UIPrefs::rtaDefaultOn() { return flag(Key::rtaDefaultOn, false); }
bool UIPrefs::defaultCopyMediaOnSave() { return flag(Key::defaultCopyMediaOnSave, true); }
bool UIPrefs::defaultCreateProjectFolder() { return flag(Key::defaultCreateProjectFolder, true); }
bool UIPrefs::showNewShowSetupPrompt() { return flag(Key::showNewShowSetupPrompt, true); }
bool UIPrefs::defaultShowDockStop() { return flag(Key::defaultShowDockStop, true); }
bool UIPrefs::defaultShowDockPause() { return flag(Key::defaultShowDockPause, true); }
bool UIPrefs::defaultInstantPlay() { return flag(Key::defaultInstantPlay, true); }
bool UIPrefs::stackAutoNumber() { return flag(Key::stackAutoNumber, true); }
bool UIPrefs::audioEditorPauseReturnsToSelection() { return flag(Key::audioEditorPauseReturnsToSelection, true); }
bool UIPrefs::confirmMiniDawClipDelete() { return flag(Key::confirmMiniDawClipDelete, true); }
bool UIPrefs::audioEditorRulerSeekWhilePlaying() { return flag(Key::audioEditorRulerSeekWhilePlaying, true); }

std::filesystem::path UIPrefs::defaultProjectsDirectory() {
    if (auto stored = store().stringValue(Key::defaultProjectsDirectory); stored && !stored->empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(*stored, ec)) return std::filesystem::path(*stored);
    }
    return QuorvalePaths::documentsRoot();
}

WorkspaceMode UIPrefs::defaultWorkspaceMode() {
    if (auto text = store().stringValue(Key::defaultWorkspaceMode))
        if (auto mode = json::fromRaw<WorkspaceMode>(*text)) return *mode;
    return store().stringValue(Key::lastWorkspaceMode) == "stacks" ? WorkspaceMode::stacks : WorkspaceMode::board;
}

PadSecondPressAction UIPrefs::defaultPadSecondPress() {
    return store().stringValue(Key::defaultPadSecondPress) == "stop" ? PadSecondPressAction::stop
                                                                     : PadSecondPressAction::stack;
}

std::string UIPrefs::defaultThemeId() {
    const auto id = store().stringValue(Key::defaultThemeId);
    return id && BoardTheme::isBuiltIn(*id) ? *id : BoardTheme::all().front().id;
}

ViewChrome UIPrefs::viewChrome() {
    const auto bytes = store().dataValue(Key::viewChrome);
    if (!bytes) return ViewChrome::defaults();
    if (auto decoded = json::decodeText<ViewChrome>(*bytes, json::DateStyle::referenceSeconds).value)
        return decoded->normalized();

    // Records written before the hero clock cells existed lack their two flags; they read as shown.
    auto object = json::parse(*bytes);
    if (!object || !object->is_object()) return ViewChrome::defaults();
    for (const char* key : {"showHeroGameClock", "showHeroShotClock"})
        if (!object->contains(key)) (*object)[key] = true;
    if (auto repaired = json::decodeJson<ViewChrome>(*object, json::DateStyle::referenceSeconds).value)
        return repaired->normalized();
    return ViewChrome::defaults();
}

bool UIPrefs::setViewChrome(const ViewChrome& chrome, std::string* error) {
    return json::writeSettingsRecord(store(), Key::viewChrome, chrome, error);
}

std::vector<SavedViewLayout> UIPrefs::viewLayouts() {
    return json::readSettingsList<SavedViewLayout>(store(), Key::viewLayouts).entries;
}

bool UIPrefs::setViewLayouts(const std::vector<SavedViewLayout>& layouts, std::string* error) {
    return json::writeSettingsList(store(), Key::viewLayouts, layouts, error);
}

} // namespace qv
