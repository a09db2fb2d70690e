#include "settings/SettingsParts.h"

namespace qv {

std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories() {
    std::map<SettingsPane, ShellParts::Factory> panes;
    return panes;
}

void addSettingsParts(ShellParts&) {}

} // namespace qv
