#pragma once
// The run's long-lived services beside the store, as the application makes them, for the windows that
// drive them (the settings hub's panes). Any may be missing: a pane whose service is missing is not
// offered.
namespace qv {

class MidiService;
class RemoteControlService;
class StageOutputs;
class UpdateManager;
namespace library {
class MediaLibraryService;
}

struct AppServices {
    UpdateManager* updates = nullptr;
    MidiService* midi = nullptr;
    library::MediaLibraryService* library = nullptr;
    RemoteControlService* remote = nullptr;
    /// The stage-output windows and the video they play (the Surfaces and Video panes drive them); filled
    /// from the shell's parts when unset.
    StageOutputs* stage = nullptr;
};

} // namespace qv
