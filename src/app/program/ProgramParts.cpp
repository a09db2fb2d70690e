/*
 * Fills the scene's options with the program's windows and hooks. The add functions register their
 * parts at once, while the lambdas are only stored and run when the scene calls them with a store,
 * a pad or a picked path. Only the order marked below between stage outputs and editors is known
 * to matter, so new parts should respect it.
 */
#include "app/program/ProgramParts.h"

#include <atomic>

#include "audio_editor/views/AudioEditorParts.h"
#include "audio_setup/AudioSetupParts.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/grid/PadTileWidget.h"
#include "editors/EditorsParts.h"
#include "engine/waveform/WaveformAnalyzer.h"
#include "help/views/HelpParts.h"
#include "import/ImportParts.h"
#include "import/qlab/QLabImporter.h"
#include "library/views/LibraryParts.h"
#include "recorder/views/RecorderParts.h"
#include "settings/SettingsParts.h"
#include "shell/midi/MidiMapParts.h"
#include "stacks/StacksParts.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "stage/outputs/StageOutputsParts.h"
#include "store/media/LibraryPaths.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "store/media/MiniDawBounces.h"
#include "store/media/MiniDawMedia.h"
#include "platform/core/StalePartialFiles.h"

namespace qv::app {

void addProgramParts(SceneOptions& options) {
    // Hands the grid the store's separate sections as well as the store itself, so the store must
    // outlive the view. The parent given here is what ties the view to its window.
    addBoardParts(options.parts, [](AppStore& store, QWidget* parent) -> QWidget* {
        return new PadGridView(store.playback(), store.document(), store.shell(), store.view(), store.media(),
                               store.editing(), store.stacks(), store, parent);
    });
    addStacksParts(options.parts);
    // Before the Cue Editor, whose video tab reaches the stage windows.
    addStageOutputs(options.parts);
    addEditorsParts(options.parts);
    addImportParts(options.parts);
    addLibraryParts(options.parts);
    addAudioEditorParts(options.parts);
    addRecorderParts(options.parts);
    addAudioPatchWindow(options.parts);
    addMidiMapParts(options.parts);
    addHelpParts(options.parts);
    // Takes no options: its effect lies outside the object being filled, unlike that of its
    // neighbours.
    installGameClockPopoutView();
    // Stored as a function rather than called, unlike the parts above.
    options.serviceParts = addSettingsPartsWithServices;
    // Whether the pad's media is missing is asked once, while the tile is built, and passed in as
    // a value. The caller owns the tile.
    options.padTile = [](AppStore& store, const SoundButton& pad, QSize card) -> std::unique_ptr<QWidget> {
        return std::make_unique<PadTileWidget>(store.playback(), store.view(), store.shell(), store.document(), pad,
                                               store.media().checks().missing(pad), card);
    };
    // Runs the import to its end inside this call. The progress lambda refers to the caller's
    // control, so it must not be kept beyond importShow(); cancelling goes through the control's
    // own member.
    options.qlabImporter = [](const std::filesystem::path& picked, const TaskControl& control) {
        QLabImporter::ImportOptions told{{}, WaveformAnalyzer::quickDurationOfOpen, control.cancel};
        told.progress = [&control](std::int64_t cue, std::int64_t cues, const std::string& copying) {
            control.report(cue, cues, copying);
        };
        return QLabImporter::importShow(picked, told);
    };
    // The sweeps take no arguments and work out their folders when they run, not when they are
    // added here.
    options.leftoverSweeps.push_back([] { QLabImporter::clearPartialCopies(QLabImporter::defaultCacheRoot()); });
    options.leftoverSweeps.push_back([] { media::sweepLibraryFolder(MediaOps::libraryCopyFolder()); });
    // Covers two places in one sweep. mediaRoot() is called for its side effect, and the path it
    // returns is not needed.
    options.leftoverSweeps.push_back([] {
        sweepTemporaries(MiniDawBounces::boardFolder());
        MiniDawMedia::mediaRoot(std::nullopt); // sweeps as it is found
    });
}

} // namespace qv::app
