/*
 * Forwards status line calls to the shell, which holds the message, its condition and the standing
 * warnings.
 */
#include "store/core/StatusLine.h"

#include "store/shell/ShellState.h"

namespace qv {

const std::string& StatusLine::message() const { return shell_.statusMessage(); }
void StatusLine::set(std::string message) { shell_.setStatusMessage(std::move(message)); }
void StatusLine::set(std::string message, std::function<bool()> holds) {
    shell_.setStatusMessage(std::move(message), std::move(holds));
}
// Clears only a message whose condition now returns false; one set without a condition stays.
void StatusLine::lapse() { shell_.lapseStatusMessage(); }
// An empty text withdraws the warning kept under this key.
void StatusLine::setStandingWarning(const std::string& key, std::string text) {
    shell_.setStandingWarning(key, std::move(text));
}

} // namespace qv
