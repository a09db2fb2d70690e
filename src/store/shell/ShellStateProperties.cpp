// The shell's published fields: the pad in the cue editor, the sheets shown, the waveform studio's pad,
// the help article and the status line.
#include <algorithm>

#include "store/document/ShowDocument.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void ShellState::setEditingButton(std::optional<SoundButton> button) {
    assign(editingButton_, std::move(button), &ShellState::editingButtonChanged);
}

void ShellState::setShown(Sheet sheet, bool shown) {
    if (isShown(sheet) == shown) return;
    if (shown)
        shown_.insert(sheet);
    else
        shown_.erase(sheet);
    if (sheet == Sheet::showUndoHistory) document_.setHistoryRowsShown(shown);
    emit shownChanged(sheet);
}
void ShellState::setWaveformStudioButton(std::optional<SoundButton> button) {
    assign(waveformStudioButton_, std::move(button), &ShellState::waveformStudioButtonChanged);
}
void ShellState::setHelpArticleId(std::optional<std::string> id) {
    assign(helpArticleId_, std::move(id), &ShellState::helpArticleIdChanged);
}

void ShellState::setStatusMessage(std::string message) {
    statusHolds_ = nullptr;
    assign(statusMessage_, std::move(message), &ShellState::statusMessageChanged);
}
void ShellState::setStatusMessage(std::string message, std::function<bool()> holds) {
    statusHolds_ = std::move(holds); // before the change is told: a listener's own message replaces it
    assign(statusMessage_, std::move(message), &ShellState::statusMessageChanged);
}
void ShellState::setStandingWarning(const std::string& key, std::string text) {
    const auto it = std::find_if(standing_.begin(), standing_.end(), [&](const auto& w) { return w.first == key; });
    if (it != standing_.end() && it->second == text) return;
    if (text.empty() && it == standing_.end()) return;
    if (text.empty()) {
        // What the status line still says of it is no longer true either.
        if (statusMessage_ == it->second) setStatusMessage(std::string());
        standing_.erase(it);
    } else if (it != standing_.end())
        it->second = text;
    else
        standing_.emplace_back(key, text);
    if (!text.empty()) setStatusMessage(std::move(text));
    emit standingWarningChanged();
}

std::string ShellState::standingWarning() const {
    std::string joined;
    for (const auto& [key, text] : standing_)
        joined += (joined.empty() ? "" : " \u00b7 ") + text;
    return joined;
}

void ShellState::lapseStatusMessage() {
    if (!statusHolds_ || statusHolds_()) return;
    statusHolds_ = nullptr;
    assign(statusMessage_, std::string(), &ShellState::statusMessageChanged);
}

} // namespace qv
