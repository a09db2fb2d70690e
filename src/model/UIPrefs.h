#pragma once
// The operator's interface and project preferences, read from the process's settings store with
// their defaults and validity rules. Getters keep no cache (every call reads the store again) and
// never write. Only the view chrome and the saved view layouts are written here; the other keys
// are written, with the same value types, by the store and the settings pages.
// Main thread; the settings store itself is thread-safe.
#include "model/SavedViewLayout.h"
#include "model/ViewChrome.h"
#include "model/WorkspaceMode.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class UIPrefs {
public:
    UIPrefs() = delete;

    /// The settings keys, for the code that writes them.
    struct Key {
        static constexpr std::string_view ioPatchLiveMode = "qv.ui.ioPatchLiveMode";
        static constexpr std::string_view boardLeftOpen = "qv.ui.board.leftOpen";
        static constexpr std::string_view boardRightOpen = "qv.ui.board.rightOpen";
        static constexpr std::string_view boardStageFocus = "qv.ui.board.stageFocus";
        static constexpr std::string_view boardLeftWidth = "qv.ui.board.leftW";
        static constexpr std::string_view boardRightWidth = "qv.ui.board.rightW";
        static constexpr std::string_view stacksLeftOpen = "qv.ui.stacks.leftOpen";
        static constexpr std::string_view stacksRightOpen = "qv.ui.stacks.rightOpen";
        static constexpr std::string_view stacksStageFocus = "qv.ui.stacks.stageFocus";
        static constexpr std::string_view stacksLeftWidth = "qv.ui.stacks.leftW";
        static constexpr std::string_view stacksRightWidth = "qv.ui.stacks.rightW";
        static constexpr std::string_view stackShowMode = "qv.ui.stacks.showMode";
        static constexpr std::string_view boardShowSubtitle = "qv.ui.board.showSub";
        static constexpr std::string_view boardShowDuration = "qv.ui.board.showDur";
        static constexpr std::string_view boardShowHotkey = "qv.ui.board.showHk";
        static constexpr std::string_view padKeyCommandsEnabled = "qv.ui.board.padKeysOn";
        static constexpr std::string_view boardShowEmptyTitles = "qv.ui.board.showEmpty";
        static constexpr std::string_view stackColNumber = "qv.ui.stacks.col.num";
        static constexpr std::string_view stackColPre = "qv.ui.stacks.col.pre";
        static constexpr std::string_view stackColDur = "qv.ui.stacks.col.dur";
        static constexpr std::string_view stackColPost = "qv.ui.stacks.col.post";
        static constexpr std::string_view stackColCont = "qv.ui.stacks.col.cont";
        static constexpr std::string_view stackColKey = "qv.ui.stacks.col.key";
        static constexpr std::string_view stackColFlags = "qv.ui.stacks.col.flags";
        static constexpr std::string_view stackColNotesIcon = "qv.ui.stacks.col.notes";
        static constexpr std::string_view rtaDefaultOn = "qv.ui.rtaDefaultOn";
        static constexpr std::string_view defaultCopyMediaOnSave = "qv.project.defaultCopyMediaOnSave";
        static constexpr std::string_view defaultCreateProjectFolder = "qv.project.defaultCreateProjectFolder";
        static constexpr std::string_view showNewShowSetupPrompt = "qv.ui.showNewShowSetupPrompt";
        static constexpr std::string_view defaultShowDockStop = "qv.ui.defaultShowDockStop";
        static constexpr std::string_view defaultShowDockPause = "qv.ui.defaultShowDockPause";
        static constexpr std::string_view defaultInstantPlay = "qv.ui.defaultInstantPlay";
        static constexpr std::string_view stackAutoNumber = "qv.ui.stacks.autoNumber";
        static constexpr std::string_view audioEditorPauseReturnsToSelection =
            "qv.ui.audioEditorPauseReturnsToSelection";
        static constexpr std::string_view confirmMiniDawClipDelete = "qv.ui.confirmMiniDawClipDelete";
        static constexpr std::string_view audioEditorRulerSeekWhilePlaying = "qv.ui.audioEditorRulerSeekWhilePlaying";
        static constexpr std::string_view defaultProjectsDirectory = "qv.project.defaultProjectsDirectory";
        static constexpr std::string_view defaultWorkspaceMode = "qv.ui.defaultWorkspaceMode";
        static constexpr std::string_view lastWorkspaceMode = "qv.ui.lastWorkspaceMode";
        static constexpr std::string_view defaultPadSecondPress = "qv.ui.defaultPadSecondPress";
        static constexpr std::string_view defaultThemeId = "qv.ui.defaultThemeId";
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
    [[nodiscard]] static bool setViewChrome(const ViewChrome& chrome, std::string* error = nullptr);

    /// The saved layouts that this version can read, in stored order. An entry that cannot be read
    /// costs only that entry: it stays stored as it was.
    static std::vector<SavedViewLayout> viewLayouts();
    /// Replaces the stored list. Stored entries that this version cannot read are written back
    /// untouched at their places. On an encoding failure nothing is written and false is returned.
    [[nodiscard]] static bool setViewLayouts(const std::vector<SavedViewLayout>& layouts, std::string* error = nullptr);
};

} // namespace qv
