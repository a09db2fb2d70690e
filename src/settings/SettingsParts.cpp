/*
 * Connects the settings panes to the shell by registering one factory for the showSetup sheet.
 * When that factory runs, it collects a map of pane factories, wraps it in a builder and gives the
 * builder to a new SettingsHub. A pane's widget is made only when the hub routes to it. The
 * services are copied into the factory, while the store is passed by reference and has to outlive
 * the hub.
 */
#include "settings/SettingsParts.h"

#include "audio_setup/AudioSetupParts.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsHub.h"
#include "settings/panes/BoardClocksAboutParts.h"
#include "settings/panes/CompanionMidiParts.h"
#include "settings/panes/GeneralPane.h"
#include "settings/panes/SafetyPane.h"
#include "settings/panes/ShowOpsPane.h"
#include "settings/panes/StacksPane.h"
#include "settings/panes/SurfacesParts.h"
#include "settings/panes/TransportMixParts.h"
#include "settings/panes/UpdatesPane.h"
#include "settings/panes/VideoLibraryParts.h"
#include "shell/top/StageOutputs.h"
#include "store/AppStore.h"
#include "store/shell/Sheet.h"

namespace qv {

namespace {

// The updates pane is entered only when there is an update manager. Without it the map has no such
// key, the builder returns null and the hub shows its placeholder.
void addSafetyPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const SettingsServices& services) {
    panes[SettingsPane::safety] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new SafetyPane(store.playback(), store.shell(), store, parent);
    };
    if (UpdateManager* updates = services.updates)
        panes[SettingsPane::updates] = [updates](AppStore&, QWidget* parent) -> QWidget* {
            return new UpdatesPane(*updates, parent);
        };
}

} // namespace

// Makes a new map on each call. Entries are keyed by pane, so assigning a pane a second time
// replaces its earlier factory.
std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories(const SettingsServices& services) {
    std::map<SettingsPane, ShellParts::Factory> panes;
    panes[SettingsPane::general] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new GeneralPane(
            {store.document(), store.editing(), store.files(), store.playback(), store.stacks(), store.view(), store},
            store.settings(), parent);
    };
    panes[SettingsPane::stacks] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new StacksPane(store.stacks(), store.view(), store.settings(), parent);
    };
    panes[SettingsPane::showOps] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ShowOpsPane(store.document(), store.clocks(), store.stacks(), parent);
    };
    addSafetyPanes(panes, services);
    addBoardClocksAboutPanes(panes);
    addAudioSetupPanes(panes);
    addSurfacesPanes(panes, services);
    addTransportMixPanes(panes);
    addCompanionMidiPanes(panes, services);
    addVideoLibraryPanes(panes, services);
    return panes;
}

void addSettingsParts(ShellParts& parts, const SettingsServices& given) {
    // A copy, because the stage may be filled in below and the caller's object stays unchanged. A
    // stage the caller has set takes precedence.
    SettingsServices services = given;
    // The stage windows are one of the shell's parts, added before the settings.
    if (!services.stage) services.stage = parts.window<StageOutputs>().get();
    // One factory for the "Settings" sheet and the settings window.
    parts.sheets[ShellState::Sheet::showSetup] = [services](AppStore& store, QWidget* parent) -> QWidget* {
        // Runs each time a hub is built, so every hub owns its own map inside its builder.
        auto panes = settingsPaneFactories(services);
        auto build = [&store, panes = std::move(panes)](SettingsPane pane, QWidget* into) -> QWidget* {
            const auto it = panes.find(pane);
            // Both a missing entry and an empty function give null, which the hub takes as a pane
            // without content.
            return it != panes.end() && it->second ? it->second(store, into) : nullptr;
        };
        return new SettingsHub(store.shell(), std::move(build), parent);
    };
}

void addSettingsPartsWithServices(ShellParts& parts, const AppServices& services) { addSettingsParts(parts, services); }

} // namespace qv
