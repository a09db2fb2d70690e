#pragma once
// The store's questions and file panels as Qt dialogs: message boxes for alerts, file dialogs for the
// open and save panels, the desktop's file manager for reveal (the file selected where the file manager
// offers it, else its folder opened). Each call waits over the window the operator works in (the main
// window when none of the program's is), never over a stage output: that window alone takes no input until
// the answer, but the dock's Stop and Pause.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "store/core/StorePrompter.h"

namespace qv::app {

class QtStorePrompter final : public StorePrompter {
public:
    /// The window questions wait over when none of the program's windows is in front.
    void setParentWindow(QWidget* window) { parent_ = window; }

    int alert(const StoreAlert& alert) override;
    StoreAlertAnswer alertWithCheckBox(const StoreAlert& alert) override;
    std::optional<std::string> askText(const StoreTextPrompt& prompt) override;
    std::optional<std::vector<std::string>> askTexts(const StoreTextPrompt& prompt) override;
    std::optional<std::filesystem::path> openFile(const StoreFilePanel& panel) override;
    std::optional<std::filesystem::path> saveFile(const StoreFilePanel& panel) override;
    std::optional<std::vector<std::filesystem::path>> openFiles(const StoreFilePanel& panel) override;
    void reveal(const std::filesystem::path& path) override;

    /// Opens a URL on the desktop (tests replace it so nothing is launched).
    std::function<bool(const QUrl&)> openUrl;
    /// Asks the file manager to show a file selected; false when it cannot (the file's folder is opened
    /// instead). Unset: the desktop's file manager over the session bus (org.freedesktop.FileManager1
    /// ShowItems), answered asynchronously.
    std::function<bool(const QUrl& file)> showItems;

private:
    QWidget* parent() const;
    QPointer<QWidget> parent_;
};

} // namespace qv::app
