#pragma once
// ShellState: the shell's own state. The status line, the sheets, windows and panels shown (the Sheet
// enumeration, shell/Sheet.h), the pad open in the cue effects editor, the waveform studio's pad, the help
// article, the settings hub's pane, and the board search (text, focus requests, quick tab, hits).
//
// Files: shell/ShellStateProperties.cpp (setters, status), shell/ShellSearch.cpp (the board search),
// shell/ShellPanels.cpp (the cue editor, setSettingsPane, openSettings).
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/SettingsPane.h"
#include "model/SoundButton.h"
#include "platform/core/Uuid.h"
#include "store/core/StoreGroup.h"
#include "store/core/StoreTypes.h"

namespace qv {

class ShowDocument;

struct ListedButton;
enum class Sheet : int; // store/shell/Sheet.h

class ShellState final : public StoreGroup {
    Q_OBJECT

public:
    ShellState(const GroupBasics& basics, ShowDocument& document);
    ~ShellState() override;

    using QuickTab = qv::QuickTab;

    // ---- Search and selection (shell/ShellSearch.cpp)
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text);
    int searchFocusRequest() const { return searchFocusRequest_; }
    void requestSearchFocus();
    int searchBlurRequest() const { return searchBlurRequest_; }
    bool boardSearchFocused() const { return boardSearchFocused_; }
    void setBoardSearchFocused(bool focused);
    /// Drops the board search field's focus (the shell's key monitor clears the typing focus on it).
    void blurBoardSearch();
    QuickTab quickTab() const { return quickTab_; }
    void setQuickTab(QuickTab tab);
    /// Working copy of the pad open in the cue effects editor.
    const std::optional<SoundButton>& editingButton() const { return editingButton_; }
    void setEditingButton(std::optional<SoundButton> button);

    // ---- Sheets, windows and panels shown (shell/ShellStateProperties.cpp)
    using Sheet = qv::Sheet;
    /// True while the sheet, window or panel is shown.
    bool isShown(Sheet sheet) const { return shown_.count(sheet) != 0; }
    void setShown(Sheet sheet, bool shown);
    /// The one way the cue editor opens: on the pad with `padId`, which becomes the selected pad
    /// (selectionMoved) unless `select` is false; without such a pad the status line asks for one and
    /// nothing opens.
    void openCueEditor(const std::optional<Uuid>& padId, bool select = true);
    const std::optional<SoundButton>& waveformStudioButton() const { return waveformStudioButton_; }
    void setWaveformStudioButton(std::optional<SoundButton> button);
    const std::optional<std::string>& helpArticleId() const { return helpArticleId_; }
    void setHelpArticleId(std::optional<std::string> id);

    // ---- Sheets when the show is replaced (shell/ShellPanels.cpp)
    /// What an open sheet asks before the show it shows is replaced: its own question about typed changes,
    /// false to keep the show (Cancel). The question lasts as long as `owner`; one per sheet.
    void setAskBeforeShowLeaves(Sheet sheet, QObject* owner, std::function<bool()> ask);
    /// Before the show is replaced: the questions of the open sheets; false as soon as one keeps the show.
    bool askSheetsBeforeShowLeaves();
    /// Another show comes in: the sheets that show this one's pads, stacks, bindings or name close (the
    /// Cue Editor, the Waveform Studio, the MIDI map, the renumber sheet). Those that follow the show
    /// (settings, Media Sync, the play log, the history, the recovery browser) or show none (the library,
    /// the layouts, the recorder, the Audio Editor's session, the manual) stay; then showLeaving.
    void closeSheetsOfShow();

    // ---- Status (shell/ShellStateProperties.cpp)
    const std::string& statusMessage() const { return statusMessage_; }
    void setStatusMessage(std::string message);
    /// A message that says what is going on ("Playing Siren", "Paused"): the status line is cleared at
    /// the store's next tick after `holds` answers false, unless another message took its place first.
    void setStatusMessage(std::string message, std::function<bool()> holds);
    /// Clears a held message whose state has ended (the store's tick).
    void lapseStatusMessage();
    /// A warning that stands beside the status line for as long as what it says is true (a data folder
    /// that takes no draft): set under `key` (also said at once on the status line), replaced by the next
    /// warning under the same key, taken down with an empty text. Messages that come meanwhile do not
    /// hide it.
    void setStandingWarning(const std::string& key, std::string text);
    /// The standing warnings, oldest first, joined with " · "; empty when none stands.
    std::string standingWarning() const;

    // ---- Board search (shell/ShellSearch.cpp)
    std::vector<ListedButton> searchHits() const;
    void focusBoardSearch();
    /// Return in the search field: the first hit becomes the selected pad (selectionMoved, "Selected ·
    /// <title>"); no hit changes nothing.
    void submitSearch();

    // ---- The settings hub's pane (shell/ShellPanels.cpp)
    /// The pane the settings hub is asked to show; none until an opener asks (the hub then keeps its own).
    std::optional<SettingsPane> settingsPane() const { return settingsPane_; }
    void setSettingsPane(std::optional<SettingsPane> pane);
    /// Every settings opener: asks for `pane`, then shows the hub (in that order, so the hub comes up on it).
    void openSettings(SettingsPane pane);

signals:
    void settingsPaneChanged();
    void searchTextChanged();
    void searchFocusRequestChanged();
    void searchBlurRequestChanged();
    void boardSearchFocusedChanged();
    void quickTabChanged();
    void editingButtonChanged();
    void shownChanged(qv::Sheet sheet);
    void waveformStudioButtonChanged();
    void helpArticleIdChanged();
    void statusMessageChanged();
    void standingWarningChanged();
    /// Another show is put in place next: a field still holding text typed into this one lets it go, so that
    /// nothing typed for the old show is written into the new one.
    void showLeaving();
    // What the groups above follow (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// The board search takes the focus: the top bar shows its search field.
    void searchFieldWanted();
    /// The shell moved the board selection to `padId`; the selection is playback's.
    void selectionMoved(std::optional<qv::Uuid> padId);

private:
    ShowDocument& document_;

    // ---- Search and selection
    std::string searchText_;
    int searchFocusRequest_ = 0;
    int searchBlurRequest_ = 0;
    bool boardSearchFocused_ = false;
    QuickTab quickTab_ = QuickTab::search;
    std::optional<SoundButton> editingButton_;

    // ---- Sheets
    std::set<Sheet> shown_;
    std::map<Sheet, std::pair<QPointer<QObject>, std::function<bool()>>> askBeforeShowLeaves_;
    std::optional<SoundButton> waveformStudioButton_;
    std::optional<std::string> helpArticleId_{"home"};

    // ---- Status
    std::string statusMessage_ = "Ready";
    std::function<bool()> statusHolds_;
    std::vector<std::pair<std::string, std::string>> standing_; // key, text

    // ---- Show editing (shell/*.cpp)
    std::optional<SettingsPane> settingsPane_;
};

} // namespace qv
