#pragma once
// The operator's hands on the program's main window, every animation on, the show playing on a null sink
// of the private PulseAudio server that the fixture records: real mouse and key events go to the windows'
// screen windows, so the window in front takes them as it does for an operator, and what the house hears
// is checked on the sink. The demo show's first pad loops, so it sounds until it is stopped.
#include <QApplication>
#include <QTest>

#include <pulse/channelmap.h>

#include <functional>
#include <memory>
#include <string>

#include "HeardOnSink.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_setup/AudioSetupParts.h"
#include "help/views/HelpParts.h"
#include "library/views/LibraryParts.h"
#include "operator/OperatorRig.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "shell/dock/TransportDock.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "stage/outputs/StageOutputsParts.h"
#include "store/command/ShowCommand.h"
#include "store/files/ProjectSave.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/FakeQLabImporter.h"

namespace qv::test::hands {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;
using Sheet = ShellState::Sheet;

using listen::kRate;

struct OperatorOnSink : ::testing::Test {
    PrivateSink sink{"qv_hands", 2, "Hands"};
    bool realQuestions = false;                // the program's own dialogs instead of the scripted prompter
    bool everyWindow = false;                  // also the audio patch and the stage windows beside the main one
    std::function<void(ShowSet&)> prepareShow; // further changes to the demo show before it is opened
    FakeImporter importer;
    std::unique_ptr<OperatorRig> rig;
    MonitorRecorder recorder;
    SoundButton loud; // a pad of the first page, looping, that the digit 1 fires

    void SetUp() override {
        guiApp();
        std::string why;
        ASSERT_TRUE(sink.load(&why)) << "no private PulseAudio server: " << why;
        auto hardware = audiohw::PulseAudioHardware::create(&why);
        ASSERT_TRUE(hardware) << why;
        rig = std::make_unique<OperatorRig>(
            [this](ShellParts& parts) {
                addLibraryParts(parts);
                addHelpParts(parts);
                addAudioEditorParts(parts);
                if (everyWindow) {
                    addAudioPatchWindow(parts);
                    addStageOutputs(parts);
                    installGameClockPopoutView();
                }
            },
            OperatorRig::WindowSize::operators,
            OperatorRig::Sound{
                hardware, sink.uid(),
                [this](ShowSet& show) {
                    // The first pad loops, so it sounds until it is stopped.
                    auto& board = show.groups[std::size_t(std::max<std::int64_t>(show.selectedGroupIndex, 0))];
                    board.pages[std::size_t(std::max<std::int64_t>(board.selectedPageIndex, 0))].buttons.front().loop =
                        true;
                    if (prepareShow) prepareShow(show);
                },
                realQuestions, importer.function()});
        ASSERT_TRUE(rig->started());
        pa_channel_map stereo;
        pa_channel_map_init_stereo(&stereo);
        ASSERT_TRUE(recorder.start(sink.monitor(), stereo, kRate, &why)) << why;
        loud = store().document().currentPage().buttons.front();
        ASSERT_TRUE(loud.filePath) << "the demo page starts with a sound";
        ASSERT_TRUE(loud.loop);
        // The house is on the sink once the pad is heard there.
        const std::size_t mark = recorder.frames();
        store().perform(ShowCommand::fire(loud.id));
        // A file not read yet starts once the event loop hands its audio over; the recorder's wait runs none.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store().engine().isButtonPlaying(loud.id); }, 10000))
            << store().shell().statusMessage();
        ASSERT_TRUE(heardFrom(mark)) << "the show does not play on the sink";
        store().perform(ShowCommand::of(ShowCommand::Kind::hardStop));
        ASSERT_TRUE(silentFrom(recorder.frames()));
        rig->settle();
    }
    void TearDown() override {
        if (rig && rig->started()) {
            store().engine().hardStopPool(false);
            store().engine().hardStopPool(true);
        }
        rig.reset();
    }
    AppStore& store() { return rig->store(); }

    bool heardFrom(std::size_t from) { return listen::heardFrom(recorder, from); }
    std::optional<double> silenceAfter(std::size_t from) { return listen::silenceAfter(recorder, from); }
    bool silentFrom(std::size_t from) { return listen::silentFrom(recorder, from); }
    /// Nothing sounds on the sink for 0.3 s from frame `from` on.
    bool nothingSoundsFrom(std::size_t from) { return silenceAfter(from).value_or(1.0) == 0.0; }

    /// A key stroke as the window system delivers it to `window` (its focus widget takes it).
    void keyIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window->windowHandle(), key, mods);
        QCoreApplication::processEvents();
    }
    void typeIn(QWidget* window, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }
    /// Brings `window` in front with the keyboard, as a click on it does.
    ::testing::AssertionResult activate(QWidget* window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) return ::testing::AssertionFailure() << "the window is not active";
        return ::testing::AssertionSuccess();
    }
    TransportDock* dock() { return rig->find<TransportDock>(); }
    /// The first pad sounds on the sink.
    void fireLoud() {
        const std::size_t mark = recorder.frames();
        store().perform(ShowCommand::fire(loud.id));
        ASSERT_TRUE(heardFrom(mark));
    }
};

/// Opens `sheet` as the operator's commands do.
void openSheet(AppStore& store, Sheet sheet, const Uuid& pad) {
    switch (sheet) {
    case Sheet::showAEM: store.shell().openCueEditor(pad); break;
    case Sheet::showWaveformStudio: store.media().openWaveformStudio(pad); break;
    case Sheet::showSaveProject: store.files().project().openSaveProjectSheet(SaveProjectPurpose::saveAs); break;
    default: store.shell().setShown(sheet, true); break;
    }
}
} // namespace qv::test::hands
