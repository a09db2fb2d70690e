#pragma once
// The settings window until the settings hub takes its place: a window over the main window that opens
// while the store's showSetup flag is raised and lowers the flag when it closes.
#include <QDialog>

namespace qv {
class AppStore;
}

namespace qv::app {

class SettingsStandIn final : public QDialog {
public:
    static constexpr QSize kSize{720, 520};

    SettingsStandIn(AppStore& store, QWidget* parent);

private:
    void follow();
    AppStore& store_;
};

} // namespace qv::app
