#pragma once
// The settings scene: a window of its own holding the settings hub (the factory the settings folder
// hands over; a placeholder without one). The menu's "Settings…" does not open it: it shows the same hub
// as a sheet of the main window.
#include <QWidget>

#include "shell/ShellParts.h"

namespace qv::app {

class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{920, 700};

    /// `hub` builds the settings hub's content; empty: a placeholder.
    SettingsWindow(AppStore& store, const ShellParts::Factory& hub, QWidget* parent = nullptr);

protected:
    /// Escape with no control focused is the hub's too: it closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* content_ = nullptr;
};

} // namespace qv::app
