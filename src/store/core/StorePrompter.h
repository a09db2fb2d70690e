#pragma once
// Every modal question, alert and file panel the store raises goes through one prompter: Qt dialogs in
// the application, scripted answers in tests. The store never opens a window itself.
//
// Threads: main thread only; each call blocks until the operator answers (a modal dialog).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct StoreAlert {
    enum class Style { informational, warning, critical };
    std::string title;
    std::string message;
    /// Button texts, the default first ("Save", "Don’t Save", "Cancel").
    std::vector<std::string> buttons;
    Style style = Style::warning;
    /// The title of a check box under the buttons ("Don’t ask again"); empty: none. Asked by alertWithCheckBox.
    std::string checkBoxTitle;
    /// The button that Escape and closing the alert choose (an index of `buttons`); none: the last. A
    /// question whose default is to leave things as they are (Keep Playing) backs out with its first.
    std::optional<int> escapeButton;
};

/// The answer to an alert with a check box.
struct StoreAlertAnswer {
    int button = 0;       // as alert() answers
    bool checked = false; // the check box was ticked when the alert closed
};

struct StoreFilePanel {
    std::string title;
    /// Folder the panel opens in (empty: the toolkit's choice).
    std::filesystem::path directory;
    /// Proposed file name of a save panel.
    std::string suggestedName;
    /// Accepted extensions without the dot ("quorvale", "json"); empty accepts any file.
    std::vector<std::string> extensions;
    /// Open panels: folders may be chosen as well as files.
    bool allowFolders = false;
    /// Open panels: only folders may be chosen.
    bool foldersOnly = false;
    /// The text of the button that confirms ("Relink"); empty: the toolkit's own.
    std::string prompt;
};

/// A question answered with a line of text.
struct StoreTextPrompt {
    std::string title;
    std::string message;
    std::string text;        // the field's text when it opens
    std::string placeholder; // shown while the field is empty
    /// Button texts, the one that accepts the text first ("Rename", "Cancel").
    std::vector<std::string> buttons;
    /// Further one-line fields under the first (a pad's subtitle under its title), asked by askTexts.
    struct Field {
        std::string text;
        std::string placeholder;
    };
    std::vector<Field> moreFields;
};

class StorePrompter {
public:
    virtual ~StorePrompter() = default;
    /// The index of the button chosen; the escape button's index (the last's by default) when the alert is
    /// dismissed.
    virtual int alert(const StoreAlert& alert) = 0;
    /// The alert with its check box. A prompter without check boxes asks the plain alert, box unticked.
    virtual StoreAlertAnswer alertWithCheckBox(const StoreAlert& a) { return {alert(a), false}; }
    /// The text entered, or nothing when any button but the first was chosen. Without a text field of its
    /// own a prompter cancels.
    virtual std::optional<std::string> askText(const StoreTextPrompt&) { return std::nullopt; }
    /// Every field's text, the first field's first, or nothing when any button but the first was chosen.
    /// Without fields of its own a prompter cancels.
    virtual std::optional<std::vector<std::string>> askTexts(const StoreTextPrompt&) { return std::nullopt; }
    /// The chosen file, or nothing when cancelled.
    virtual std::optional<std::filesystem::path> openFile(const StoreFilePanel& panel) = 0;
    virtual std::optional<std::filesystem::path> saveFile(const StoreFilePanel& panel) = 0;
    /// Several files chosen at once (an import), or nothing when cancelled. A prompter without a
    /// multiple-choice panel of its own asks for one file.
    virtual std::optional<std::vector<std::filesystem::path>> openFiles(const StoreFilePanel& panel) {
        auto one = openFile(panel);
        if (!one) return std::nullopt;
        return std::vector<std::filesystem::path>{*one};
    }
    /// Shows the file or folder in the desktop's file manager.
    virtual void reveal(const std::filesystem::path& path) = 0;
};

} // namespace qv
