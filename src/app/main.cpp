// Program entry: the application scene runs the program with the board, its pad grid, the stacks
// workspace, the Cue Editor, the import's sheets, the media library's browser and Media Sync sheet, the
// MIDI map with its learn banner, the Audio Editor, the Audio Recorder and the settings hub in the main
// window, the Audio Patch window, the game clock pop-out and the stage-output windows beside it, and the
// grid's tile in the board proof.
#include <QApplication>

#include "app/QuorvaleApp.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_setup/AudioSetupParts.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/grid/PadTileWidget.h"
#include "editors/EditorsParts.h"
#include "help/views/HelpParts.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "import/ImportParts.h"
#include "import/qlab/QLabImporter.h"
#include "library/views/LibraryParts.h"
#include "recorder/views/RecorderParts.h"
#include "settings/SettingsParts.h"
#include "shell/midi/MidiMapParts.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stacks/StacksParts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qv::app::SceneOptions options;
    for (int i = 0; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    qv::addBoardParts(options.parts, [](qv::AppStore& store, QWidget* parent) -> QWidget* {
        return new qv::PadGridView(store.playback(), store.document(), store.shell(), store.view(), store.media(),
                                   store.editing(), store.stacks(), store, parent);
    });
    qv::addStacksParts(options.parts);
    // Before the Cue Editor, whose video tab reaches the stage windows.
    qv::addStageOutputs(options.parts);
    qv::addEditorsParts(options.parts);
    qv::addImportParts(options.parts);
    qv::addLibraryParts(options.parts);
    qv::addAudioEditorParts(options.parts);
    qv::addRecorderParts(options.parts);
    qv::addAudioPatchWindow(options.parts);
    qv::addMidiMapParts(options.parts);
    qv::addHelpParts(options.parts);
    qv::installGameClockPopoutView();
    options.serviceParts = qv::addSettingsPartsWithServices;
    options.padTile = [](qv::AppStore& store, const qv::SoundButton& pad, QSize card) -> std::unique_ptr<QWidget> {
        return std::make_unique<qv::PadTileWidget>(store.playback(), store.view(), store.shell(), store.document(), pad,
                                                   card);
    };
    options.qlabImporter = [](const std::filesystem::path& picked, const std::atomic<bool>& cancel) {
        return qv::QLabImporter::importShow(picked, {{}, qv::WaveformAnalyzer::quickDurationOfOpen, &cancel});
    };
    options.leftoverSweeps.push_back(
        [] { qv::QLabImporter::clearPartialCopies(qv::QLabImporter::defaultCacheRoot()); });
    qv::app::QuorvaleApp scene(std::move(options));
    return scene.run();
}
