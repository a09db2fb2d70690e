#pragma once
// The operator's interface and project preferences, read from the process's settings store (the one the
// Settings service is over) with their defaults and validity rules. Getters keep no cache (every call
// reads the store again) and never write. Writes go through the Settings service, so each is announced:
// the view chrome and the saved view layouts through their codecs here, given the service's store.
// Main thread; the settings store itself is thread-safe.
#include "model/SavedViewLayout.h"
#include "model/ViewChrome.h"
#include "model/WorkspaceMode.h"
#include "platform/settings/SettingKey.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class UIPrefs {
public:
    UIPrefs() = delete;

    /// The typed keys (name, default, clamp): the getters read them, the store writes them through the
    /// Settings service. Rail widths: a stored width not greater than 0 reads as the default.
    struct Key {
        static constexpr BoolKey ioPatchLiveMode{"qv.ui.ioPatchLiveMode", false};
        static constexpr BoolKey boardLeftOpen{"qv.ui.board.leftOpen", true};
        static constexpr BoolKey boardRightOpen{"qv.ui.board.rightOpen", true};
        static constexpr BoolKey boardStageFocus{"qv.ui.board.stageFocus", false};
        static constexpr DoubleKey boardLeftWidth{"qv.ui.board.leftW", 176, 140, 320, true};
        static constexpr DoubleKey boardRightWidth{"qv.ui.board.rightW", 272, 200, 420, true};
        static constexpr BoolKey stacksLeftOpen{"qv.ui.stacks.leftOpen", true};
        static constexpr BoolKey stacksRightOpen{"qv.ui.stacks.rightOpen", true};
        static constexpr BoolKey stacksStageFocus{"qv.ui.stacks.stageFocus", false};
        static constexpr DoubleKey stacksLeftWidth{"qv.ui.stacks.leftW", 200, 140, 320, true};
        static constexpr DoubleKey stacksRightWidth{"qv.ui.stacks.rightW", 300, 200, 420, true};
        static constexpr BoolKey stackShowMode{"qv.ui.stacks.showMode", true};
        static constexpr BoolKey boardShowSubtitle{"qv.ui.board.showSub", true};
        static constexpr BoolKey boardShowDuration{"qv.ui.board.showDur", true};
        static constexpr BoolKey boardShowHotkey{"qv.ui.board.showHk", true};
        static constexpr BoolKey padKeyCommandsEnabled{"qv.ui.board.padKeysOn", true};
        static constexpr BoolKey boardShowEmptyTitles{"qv.ui.board.showEmpty", true};
        static constexpr BoolKey stackColNumber{"qv.ui.stacks.col.num", true};
        static constexpr BoolKey stackColPre{"qv.ui.stacks.col.pre", true};
        static constexpr BoolKey stackColDur{"qv.ui.stacks.col.dur", true};
        static constexpr BoolKey stackColPost{"qv.ui.stacks.col.post", true};
        static constexpr BoolKey stackColCont{"qv.ui.stacks.col.cont", true};
        static constexpr BoolKey stackColKey{"qv.ui.stacks.col.key", true};
        static constexpr BoolKey stackColFlags{"qv.ui.stacks.col.flags", true};
        static constexpr BoolKey stackColNotesIcon{"qv.ui.stacks.col.notes", true};
        static constexpr BoolKey rtaDefaultOn{"qv.ui.rtaDefaultOn", false};
        static constexpr BoolKey defaultCopyMediaOnSave{"qv.project.defaultCopyMediaOnSave", true};
        static constexpr BoolKey defaultCreateProjectFolder{"qv.project.defaultCreateProjectFolder", true};
        static constexpr BoolKey showNewShowSetupPrompt{"qv.ui.showNewShowSetupPrompt", true};
        static constexpr BoolKey defaultShowDockStop{"qv.ui.defaultShowDockStop", true};
        static constexpr BoolKey defaultShowDockPause{"qv.ui.defaultShowDockPause", true};
        static constexpr BoolKey defaultInstantPlay{"qv.ui.defaultInstantPlay", true};
        static constexpr BoolKey stackAutoNumber{"qv.ui.stacks.autoNumber", true};
        static constexpr BoolKey audioEditorPauseReturnsToSelection{"qv.ui.audioEditorPauseReturnsToSelection", true};
        static constexpr BoolKey confirmMiniDawClipDelete{"qv.ui.confirmMiniDawClipDelete", true};
        static constexpr BoolKey audioEditorRulerSeekWhilePlaying{"qv.ui.audioEditorRulerSeekWhilePlaying", true};
        static inline const StringKey defaultProjectsDirectory{"qv.project.defaultProjectsDirectory", ""};
        static inline const StringKey defaultWorkspaceMode{"qv.ui.defaultWorkspaceMode", ""};
        static inline const StringKey lastWorkspaceMode{"qv.ui.lastWorkspaceMode", "board"};
        static inline const StringKey defaultPadSecondPress{"qv.ui.defaultPadSecondPress", "stack"};
        static inline const StringKey defaultThemeId{"qv.ui.defaultThemeId", ""};
        // JSON records (their codecs hold the defaults).
        static constexpr std::string_view viewChrome = "qv.ui.viewChrome.v1";
        static constexpr std::string_view viewLayouts = "qv.ui.viewLayouts.v1";
    };

    // Booleans: a missing key or a value of another type gives the default.
    static bool ioPatchLiveMode();                    // false
    static bool boardLeftOpen();                      // true
    static bool boardRightOpen();                     // true
    static bool boardStageFocus();                    // false
    static bool stacksLeftOpen();                     // true
    static bool stacksRightOpen();                    // true
    static bool stacksStageFocus();                   // false
    static bool stackShowMode();                      // true
    static bool boardShowSubtitle();                  // true
    static bool boardShowDuration();                  // true
    static bool boardShowHotkey();                    // true
    static bool padKeyCommandsEnabled();              // true
    static bool boardShowEmptyTitles();               // true
    static bool stackColNumber();                     // true
    static bool stackColPre();                        // true
    static bool stackColDur();                        // true
    static bool stackColPost();                       // true
    static bool stackColCont();                       // true
    static bool stackColKey();                        // true
    static bool stackColFlags();                      // true
    static bool stackColNotesIcon();                  // true
    static bool rtaDefaultOn();                       // false
    static bool defaultCopyMediaOnSave();             // true
    static bool defaultCreateProjectFolder();         // true
    static bool showNewShowSetupPrompt();             // true
    static bool defaultShowDockStop();                // true
    static bool defaultShowDockPause();               // true
    static bool defaultInstantPlay();                 // true
    static bool stackAutoNumber();                    // true
    static bool audioEditorPauseReturnsToSelection(); // true
    static bool confirmMiniDawClipDelete();           // true
    static bool audioEditorRulerSeekWhilePlaying();   // true

    /// The stored folder when it is non-empty and names an existing folder (used as stored);
    /// otherwise the documents root, which may be created on the way.
    static std::filesystem::path defaultProjectsDirectory();
    /// The projects folder the settings name, else the documents root, as paths only: never asks the disk
    /// (the settings pane shows its name at every change of the show).
    static std::filesystem::path projectsDirectorySetting();
    /// The default workspace text when it is "board" or "stacks"; otherwise `stacks` only when the
    /// last workspace was exactly "stacks"; else `board`.
    static WorkspaceMode defaultWorkspaceMode();
    /// `stop` for the text "stop", `stack` for anything else or nothing.
    static PadSecondPressAction defaultPadSecondPress();
    /// The stored id when it is exactly a built-in board theme's, else "gridline".
    static std::string defaultThemeId();

    /// The stored view chrome, older records repaired (missing hero clock flags read as shown) and
    /// normalised; the default chrome when nothing readable is stored. Never writes back.
    static ViewChrome viewChrome();
    /// Stores the view chrome. On an encoding failure nothing is written, false is returned and
    /// `error` (when given) says which value could not be written.
    [[nodiscard]] static bool setViewChrome(SettingsStore& target, const ViewChrome& chrome,
                                            std::string* error = nullptr);

    /// The saved layouts that this version can read, in stored order. An entry that cannot be read
    /// costs only that entry: it stays stored as it was.
    static std::vector<SavedViewLayout> viewLayouts();
    /// Replaces the stored list. Stored entries that this version cannot read are written back
    /// untouched at their places. On an encoding failure nothing is written and false is returned.
    [[nodiscard]] static bool setViewLayouts(SettingsStore& target, const std::vector<SavedViewLayout>& layouts,
                                             std::string* error = nullptr);
};

} // namespace qv
