#pragma once
// StatusLine: what a group takes to write the status line (and its standing warnings) without reaching the
// rest of the shell's state. The text and its change signal stay ShellState's, where the views read them;
// the writes go to it in shell/StatusLine.cpp, so that a group including this includes nothing of the shell.
#include <functional>
#include <string>

namespace qv {

class ShellState;

class StatusLine {
public:
    explicit StatusLine(ShellState& shell) : shell_(shell) {}

    const std::string& message() const;
    void set(std::string message);
    /// Held while `holds` answers true (ShellState::setStatusMessage).
    void set(std::string message, std::function<bool()> holds);
    /// Clears a held message whose state has ended.
    void lapse();
    void setStandingWarning(const std::string& key, std::string text);

private:
    ShellState& shell_;
};

} // namespace qv
