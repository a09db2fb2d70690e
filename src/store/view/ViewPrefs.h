#pragma once
// ViewPrefs: how the workspaces look. The workspace mode, board and stacks chrome, strip and hero
// heights, the layout drag, pad look, stacks list font and columns, the view chrome with its rails,
// stage focus and pills, the pad key commands switch, the mode strip's customising state, the analyser
// default, and the saved view layouts.
//
// Files: view/ViewPrefsSettings.cpp (persisted preferences, loadUIPrefs), view/ViewPrefsProperties.cpp
// (setters), view/ViewChromeOps.cpp, view/ViewLayouts.cpp.
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/SavedViewLayout.h"
#include "model/ViewChrome.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"
#include "store/core/StoreTypes.h"
#include "store/rules/ViewLayoutRules.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;

class ViewPrefs final : public StoreGroup {
    Q_OBJECT

public:
    ViewPrefs(const GroupBasics& basics, ShowDocument& document, ShellState& shell);
    ~ViewPrefs() override;

    // ---- Workspace (view/ViewPrefsSettings.cpp for the workspace, view/ViewPrefsProperties.cpp)
    WorkspaceMode workspaceMode() const { return workspaceMode_; }
    /// A different mode is written to the show and the settings (workspaceStored: the draft autosave).
    void setWorkspaceMode(WorkspaceMode mode);

    // ---- View chrome and layout (view/ViewPrefsSettings.cpp)
    const WorkspaceChromeState& boardChrome() const { return boardChrome_; }
    void setBoardChrome(WorkspaceChromeState chrome);
    const WorkspaceChromeState& stacksChrome() const { return stacksChrome_; }
    void setStacksChrome(WorkspaceChromeState chrome);
    double stackStripHeight() const { return stackStripHeight_; }
    void setStackStripHeight(double height);
    double boardHeroHeight() const { return boardHeroHeight_; }
    void setBoardHeroHeight(double height);
    /// A rail or splitter is being dragged; the engine pauses its interface publications meanwhile.
    bool layoutDragging() const { return layoutDragging_; }
    void setLayoutDragging(bool dragging);
    double boardPadFontSize() const { return boardPadFontSize_; }
    void setBoardPadFontSize(double size);
    double boardPadGap() const { return boardPadGap_; }
    void setBoardPadGap(double gap);
    double boardPadCorner() const { return boardPadCorner_; }
    void setBoardPadCorner(double corner);
    double boardPadInnerPad() const { return boardPadInnerPad_; }
    void setBoardPadInnerPad(double inner);
    bool boardShowSubtitle() const { return boardShowSubtitle_; }
    void setBoardShowSubtitle(bool on);
    bool boardShowDuration() const { return boardShowDuration_; }
    void setBoardShowDuration(bool on);
    bool boardShowHotkey() const { return boardShowHotkey_; }
    void setBoardShowHotkey(bool on);
    bool padKeyCommandsEnabled() const { return padKeyCommandsEnabled_; }
    void setPadKeyCommandsEnabled(bool on);
    bool boardShowEmptyTitles() const { return boardShowEmptyTitles_; }
    void setBoardShowEmptyTitles(bool on);
    double stacksListFontSize() const { return stacksListFontSize_; }
    void setStacksListFontSize(double size);
    bool showTrackBPM() const { return showTrackBPM_; }
    void setShowTrackBPM(bool on);
    const StackListColumns& stackListColumns() const { return stackListColumns_; }
    void setStackListColumns(StackListColumns columns);
    const ViewChrome& viewChrome() const { return viewChrome_; }
    /// A change from the interface, stored at once.
    void setViewChrome(ViewChrome chrome);
    const std::vector<SavedViewLayout>& viewLayouts() const { return viewLayouts_; }
    void setViewLayouts(std::vector<SavedViewLayout> layouts);
    const std::optional<Uuid>& activeViewLayoutID() const { return activeViewLayoutID_; }
    void setActiveViewLayoutID(std::optional<Uuid> id);
    const std::optional<std::string>& activeFactoryKey() const { return activeFactoryKey_; }
    void setActiveFactoryKey(std::optional<std::string> key);
    bool modeStripCustomizing() const { return modeStripCustomizing_; }
    void setModeStripCustomizing(bool on);
    bool rtaDefaultOn() const { return rtaDefaultOn_; }
    void setRtaDefaultOn(bool on);

    // ---- View chrome (view/ViewChromeOps.cpp)
    /// Switches single-key pad firing with its status line (the pad-keys pill and menu).
    void switchPadKeyCommands(bool on);
    /// The stage hero's game or shot clock cell shown or hidden: its flag in the chrome and in the show's
    /// options both follow, and the show stays clean.
    void setHeroClockVisible(bool gameClock, bool visible);
    void persistStackListColumns();
    void resetViewChromeDefaults();
    /// The View menu's "Restore All View Defaults": the default chrome, every pad text shown and single-key
    /// pad firing on (its status line is the last word). The step-list columns, rail sizes, workspace and
    /// saved layouts stay as they are.
    void restoreAllViewDefaults();
    void setBoardLeftRailOpen(bool open);
    void setBoardRightRailOpen(bool open);
    void setStacksLeftRailOpen(bool open);
    void setStacksRightRailOpen(bool open);
    void toggleActiveLeftRail();
    void toggleActiveRightRail();
    void toggleActiveStageFocus();
    void setModePillVisible(ModePillID pill, bool visible);
    /// -1 one place left, +1 one place right among the shown pills.
    void moveModePill(ModePillID pill, int direction);
    void persistBoardChrome();
    void persistStacksChrome();
    void endLayoutDrag();

    // ---- Saved view layouts (view/ViewLayouts.cpp)
    std::vector<SavedViewLayout> customViewLayouts() const;
    bool layoutIsCustomized(rules::OperatorLayout layout) const;
    void applyOperatorLayout(rules::OperatorLayout layout);
    void applySavedLayout(const Uuid& id);
    void promptSaveNewLayout();
    void saveNewLayout(const std::string& name);
    void updateActiveLayout();
    void updateSavedLayout(const Uuid& id);
    void updateFactoryLayout(rules::OperatorLayout layout);
    void resetActiveFactoryLayout();
    /// Makes the built-in layout the active one, then drops the operator's version of it.
    void resetFactoryLayout(rules::OperatorLayout layout);
    void deleteSavedLayout(const Uuid& id);
    void renameSavedLayout(const Uuid& id, const std::string& name);
    ViewLayoutSnapshot captureLayoutSnapshot() const;

    // ---- Used by the other groups and the facade
    void loadUIPrefs();
    void setViewChromeSaved(ViewChrome chrome);
    /// Start-up, after the show's options: the stored chrome, with the hero clocks the options ask for.
    void loadViewChromeForOptions();
    /// The top bar's search field is shown (the board search takes the focus).
    void showTopSearch();

signals:
    void workspaceModeChanged();
    void boardChromeChanged();
    void stacksChromeChanged();
    void stackStripHeightChanged();
    void boardHeroHeightChanged();
    void layoutDraggingChanged();
    void boardPadFontSizeChanged();
    void boardPadGapChanged();
    void boardPadCornerChanged();
    void boardPadInnerPadChanged();
    void boardShowSubtitleChanged();
    void boardShowDurationChanged();
    void boardShowHotkeyChanged();
    void padKeyCommandsEnabledChanged();
    void boardShowEmptyTitlesChanged();
    void stacksListFontSizeChanged();
    void showTrackBPMChanged();
    void stackListColumnsChanged();
    void viewChromeChanged();
    void viewLayoutsChanged();
    void activeViewLayoutIDChanged();
    void activeFactoryKeyChanged();
    void modeStripCustomizingChanged();
    void rtaDefaultOnChanged();
    // What the groups above follow (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// The workspace mode was written into the show (no edit): the draft autosave is due.
    void workspaceStored();
    /// The pad keys switch was set, changed or not: the Keys pill shows `on`.
    void padKeyCommandsSet(bool on);
    /// A layout put the stacks workspace in front: it always has a stack in front.
    void stacksWorkspaceShown();

private:
    EngineReadouts& readouts_;
    StorePrompter& prompter_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;

    // ---- Workspace and cue stacks
    WorkspaceMode workspaceMode_ = WorkspaceMode::board;

    // ---- View chrome and layout
    WorkspaceChromeState boardChrome_{true, true, false, 176, 272};
    WorkspaceChromeState stacksChrome_{true, true, false, 200, 300};
    double stackStripHeight_ = 40;
    double boardHeroHeight_ = 86;
    bool layoutDragging_ = false;
    double boardPadFontSize_ = 11;
    double boardPadGap_ = 4;
    double boardPadCorner_ = 8;
    double boardPadInnerPad_ = 8;
    bool boardShowSubtitle_ = true;
    bool boardShowDuration_ = true;
    bool boardShowHotkey_ = true;
    bool padKeyCommandsEnabled_ = true;
    bool boardShowEmptyTitles_ = true;
    double stacksListFontSize_ = 12.5;
    bool showTrackBPM_ = false;
    StackListColumns stackListColumns_;
    ViewChrome viewChrome_;
    std::vector<SavedViewLayout> viewLayouts_;
    std::optional<Uuid> activeViewLayoutID_;
    std::optional<std::string> activeFactoryKey_;
    bool modeStripCustomizing_ = false;
    bool rtaDefaultOn_ = false;

    // ---- Show editing (view/*.cpp)
    void setRailOpen(bool stacks, bool left, bool open);
    void toggleActiveRail(bool left);
    void applyLayoutSnapshot(const ViewLayoutSnapshot& snapshot, std::optional<Uuid> id,
                             std::optional<std::string> factoryKey, const std::string& announce);
    void applyFactoryLayout(rules::OperatorLayout layout);
    void storeFactoryOverride(rules::OperatorLayout layout);
    void saveViewLayouts();
    void persistActiveLayout();
};

} // namespace qv
