#pragma once
// How the update checks ask the operator: a modal alert, put up by the application with its own dialogs
// (scripted answers in tests). Nothing here opens a window.
//
// Threads: main thread only; alert() blocks until the operator answers.
#include <string>
#include <vector>

namespace qv {

struct UpdateAlert {
    enum class Style { informational, warning, critical };
    std::string title;
    std::string message;
    /// Button texts, the default first ("Release Notes", "Later").
    std::vector<std::string> buttons;
    Style style = Style::informational;
};

class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;
    /// The index of the button chosen; the last button's index when the alert is dismissed.
    virtual int alert(const UpdateAlert& alert) = 0;
};

} // namespace qv
