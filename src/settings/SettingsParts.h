#pragma once
// The settings folder's pieces of the main window: the settings hub, shown as the "Settings" sheet and in
// the settings window.
#include <map>

#include "model/SettingsPane.h"
#include "shell/AppServices.h"
#include "shell/ShellParts.h"

namespace qv {

/// What the panes use besides the store: the run's services, made by the application (a pane whose
/// service is missing is not offered).
using SettingsServices = AppServices;

/// The panes the hub routes to; a pane without an entry shows what will be there.
std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories(const SettingsServices& services = {});

void addSettingsParts(ShellParts& parts, const SettingsServices& services = {});
/// The settings parts over the run's services, as the application adds them once it has made them
/// (QuorvaleApp::Options::serviceParts).
void addSettingsPartsWithServices(ShellParts& parts, const AppServices& services);

} // namespace qv
