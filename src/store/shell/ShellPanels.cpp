// The operations behind the play log sheet and the history panel, the one way the cue editor opens, and the
// sheets when another show comes in.
#include "store/document/ShowDocument.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void ShellState::openCueEditor(const std::optional<Uuid>& padId, bool select) {
    const auto pad = padId ? document_.show().button(*padId) : std::nullopt;
    if (!pad) {
        setStatusMessage("Select a pad first");
        return;
    }
    if (select) emit selectionMoved(pad->id);
    // The editor open on another pad closes first (it asks what becomes of its changes) and opens again.
    if (isShown(Sheet::showAEM) && editingButton_ && editingButton_->id != pad->id) setShown(Sheet::showAEM, false);
    setEditingButton(pad); // what the editor shows, before it opens
    setShown(Sheet::showAEM, true);
}

void ShellState::setAskBeforeShowLeaves(Sheet sheet, QObject* owner, std::function<bool()> ask) {
    askBeforeShowLeaves_[sheet] = {owner, std::move(ask)};
}

bool ShellState::askSheetsBeforeShowLeaves() {
    // A copy: a question answered may close its sheet.
    const auto questions = askBeforeShowLeaves_;
    for (const auto& [sheet, question] : questions) {
        const auto& [owner, ask] = question;
        if (owner && ask && isShown(sheet) && !ask()) return false;
    }
    return true;
}

void ShellState::closeSheetsOfShow() {
    for (const Sheet sheet : {Sheet::showAEM, Sheet::showWaveformStudio, Sheet::showMidiMap, Sheet::stackRenumberSheet})
        setShown(sheet, false);
    emit showLeaving();
}

void ShellState::setSettingsPane(std::optional<SettingsPane> pane) {
    assign(settingsPane_, pane, &ShellState::settingsPaneChanged);
}

void ShellState::openSettings(SettingsPane pane) {
    setSettingsPane(pane);
    setShown(Sheet::showSetup, true);
}

} // namespace qv
