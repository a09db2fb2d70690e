// Persisted transport and interface settings: what start-up makes of stored values (defaults, clamps,
// values of the wrong type), what each change handler writes and mirrors into the engine, and that they are
// read from and written to the Settings the store is built with.
#include <gtest/gtest.h>

#include <functional>

#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "platform/settings/Settings.h"
#include "store/core/SettingKeys.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

struct Stored {
    std::string key;
    SettingsValue value;
};

/// A store started on these stored settings.
struct Started {
    // The values go in before the rig starts, because start-up is when the store reads them. Set
    // later, they would test the change handlers instead.
    explicit Started(const std::vector<Stored>& stored) {
        for (const auto& s : stored)
            rig.settings->set(s.key, s.value);
        rig.start();
    }
    AppStore& store() { return *rig.store; }
    test::StoreRig rig;
};

} // namespace

TEST(StoreSettings, StartUpClampsNumbersAndTreatsNonPositiveAsAbsent) {
    // Positive numbers are clamped to 40 to 300, so 500 becomes 300 and 20 becomes 40. Zero,
    // negative numbers and text count as not stored and give the default 120, not the lower limit.
    // A stored integer is accepted as a number.
    struct Case {
        SettingsValue stored;
        double bpm;
    } bpmCases[] = {{500.0, 300},          {20.0, 40}, {0.0, 120}, {-3.0, 120}, {std::string("fast"), 120},
                    {std::int64_t(90), 90}};
    for (const auto& c : bpmCases) {
        // A new store for each value, as only a start reads and corrects what was stored.
        Started s({{"qv.quantizeBPM", c.stored}});
        EXPECT_EQ(s.store().playback().modes().quantizeBPM(), c.bpm);
        EXPECT_EQ(s.store().engine().quantizeBPM(), c.bpm);
        EXPECT_EQ(s.rig.settings->doubleValue("qv.quantizeBPM"), c.bpm); // the key holds the start value
    }
    // Widths are held between 140 and 320, and an absent one gives 176.
    struct Width {
        std::optional<double> stored;
        double width;
    } widths[] = {{100, 140}, {1000, 320}, {std::nullopt, 176}, {200, 200}};
    for (const auto& w : widths) {
        std::vector<Stored> stored;
        // An absent width leaves the key out altogether. Storing a zero in its place would be a
        // different case.
        if (w.stored) stored.push_back({"qv.ui.board.leftW", *w.stored});
        Started s(stored);
        EXPECT_EQ(s.store().view().boardChrome().leftWidth, w.width);
    }
    // Here zero is a real choice and stays, unlike the tempo. The range is 0 to 16, so -2 becomes
    // 0 and 30 becomes 16, and the corrected number is written back to the key.
    struct Gap {
        double stored, gap;
    } gaps[] = {{0, 0}, {30, 16}, {0.5, 0.5}, {-2, 0}};
    for (const auto& g : gaps) {
        Started s({{"qv.ui.board.padGap", g.stored}});
        EXPECT_EQ(s.store().view().boardPadGap(), g.gap);
        EXPECT_EQ(s.rig.settings->doubleValue("qv.ui.board.padGap"), g.gap);
    }
}

TEST(StoreSettings, StartUpReadsEnumerationsAndFlags) {
    {
        // With nothing stored, the store's defaults must also have reached the engine:
        // normalisation and the master level are checked on both sides of that link or on the
        // engine itself.
        Started s({});
        EXPECT_TRUE(s.store().playback().modes().multiPlay());
        EXPECT_EQ(s.store().playback().modes().flags(), (std::set<ModePillID>{ModePillID::multiPlay, ModePillID::keys}));
        EXPECT_TRUE(s.store().playback().modes().volumeNorm());
        EXPECT_TRUE(s.store().engine().volumeNormalization());
        EXPECT_EQ(s.store().playback().modes().quantizeBPM(), 120);
        EXPECT_EQ(s.store().playback().modes().quantizeGrid(), QuantizeGrid::beat);
        EXPECT_EQ(s.store().engine().masterVolume(), 0.87f);
        EXPECT_EQ(s.store().engine().fadeInDefault(), 1.0);
        EXPECT_EQ(s.store().engine().fadeOutDefault(), 1.0);
    }
    {
        // "Pause" and "Eighth" differ from the accepted words only in their capitals, so they fall
        // back to the defaults. The block after this one stores the lower-case words and gets them
        // accepted.
        Started s({{"qv.multiPlay", false},
                   {"qv.spaceBarAction", std::string("Pause")},
                   {"qv.quantizeGrid", std::string("Eighth")},
                   {"qv.ui.defaultPadSecondPress", std::string("stop")},
                   {"qv.ui.board.padKeysOn", false}});
        EXPECT_FALSE(s.store().playback().modes().multiPlay());
        // With multi-play off the cue pill is lit in its place, and turning the pad keys off
        // removes the keys pill, so cue alone remains.
        EXPECT_EQ(s.store().playback().modes().flags(), (std::set<ModePillID>{ModePillID::cue}));
        EXPECT_EQ(s.store().playback().modes().spaceBarAction(), SpaceBarAction::stack); // only "pause" selects pause
        EXPECT_EQ(s.store().playback().modes().quantizeGrid(), QuantizeGrid::beat);      // letter case counts
        EXPECT_EQ(s.store().engine().quantizeBeats(), 1.0);
        EXPECT_EQ(s.store().playback().modes().padSecondPress(), PadSecondPressAction::stop);
        // The value was stored under qv.ui.defaultPadSecondPress; start-up also copies it to this
        // second key.
        EXPECT_EQ(s.rig.settings->stringValue("qv.padSecondPress"), "stop");
    }
    {
        Started s({{"qv.quantizeGrid", std::string("eighth")}, {"qv.spaceBarAction", std::string("pause")}});
        EXPECT_EQ(s.store().playback().modes().quantizeGrid(), QuantizeGrid::eighth);
        EXPECT_EQ(s.store().engine().quantizeBeats(), 0.5);
        EXPECT_EQ(s.store().playback().modes().spaceBarAction(), SpaceBarAction::pause);
    }
}

// Both stored flags ask for something to be visible and both lose. The tempo column starts hidden
// whatever was saved, and a rail hidden in the saved chrome cannot start open. The left rail,
// which is not hidden, is the control case.
TEST(StoreSettings, TheTempoColumnStartsHiddenAndHiddenRailsStartClosed) {
    ViewChrome chrome;
    chrome.showBoardRightRail = false;
    test::StoreRig rig;
    ASSERT_TRUE(UIPrefs::setViewChrome(*rig.settings, chrome));
    rig.settings->setBool("qv.ui.showTrackBPM", true);
    rig.settings->setBool("qv.ui.board.rightOpen", true);
    rig.start();
    EXPECT_FALSE(rig.store->view().showTrackBPM());
    EXPECT_EQ(rig.settings->boolValue("qv.ui.stacks.col.bpm"), false);
    EXPECT_FALSE(rig.store->view().boardChrome().rightOpen);
    EXPECT_TRUE(rig.store->view().boardChrome().leftOpen);
}

TEST(StoreSettings, HandlersWriteTheirKeysAndMirrorIntoTheEngine) {
    test::StoreRig rig;
    auto& store = rig.start();
    // The setter applies the same lower limit as start-up, and the clamped 40, not the 10 asked
    // for, reaches playback, the engine and the stored key.
    store.playback().modes().setQuantizeBPM(10);
    EXPECT_EQ(store.playback().modes().quantizeBPM(), 40);
    EXPECT_EQ(store.engine().quantizeBPM(), 40);
    EXPECT_EQ(rig.settings->doubleValue("qv.quantizeBPM"), 40);
    // NaN compares false with both limits, so an ordinary range check lets it through. The tempo
    // has to keep its last value.
    store.playback().modes().setQuantizeBPM(std::nan(""));
    EXPECT_EQ(store.playback().modes().quantizeBPM(), 40);

    store.playback().modes().setQuantizeGrid(QuantizeGrid::bar);
    // The engine counts the grid in beats: 4 for a bar, 1 for a beat, 0.5 for an eighth.
    EXPECT_EQ(store.engine().quantizeBeats(), 4);
    EXPECT_EQ(rig.settings->stringValue("qv.quantizeGrid"), "bar");
    store.playback().modes().setMonitorMode(true);
    EXPECT_TRUE(store.engine().monitorMode());
    store.playback().modes().setVolumeNorm(false);
    EXPECT_FALSE(store.engine().volumeNormalization());
    EXPECT_EQ(rig.settings->boolValue("qv.volumeNorm"), false);
    store.playback().modes().setPadSecondPress(PadSecondPressAction::stop);
    EXPECT_EQ(rig.settings->stringValue("qv.ui.defaultPadSecondPress"), "stop");
    store.view().setPadKeyCommandsEnabled(false);
    // The view owns this switch while the pills belong to playback, so the change has to cross
    // from one to the other.
    EXPECT_EQ(store.playback().modes().flags().count(ModePillID::keys), 0u);
    store.view().setLayoutDragging(true);
    // A layout drag also tells the engine to hold back its interface updates, and ending the drag
    // must release them again.
    EXPECT_TRUE(store.engine().suppressUIPublish());
    store.view().setLayoutDragging(false);
    EXPECT_FALSE(store.engine().suppressUIPublish());
}

// Each row writes one setting and expects playback and the engine to have it by the time the write
// returns, with no settling in between. The rows share one store, so each starts from what the one
// before left: the second tempo row moves from 96 to 300.
TEST(StoreSettings, AWriteThroughTheServiceReachesPlaybackAndTheEngineOnce) {
    test::StoreRig rig;
    auto& store = rig.start();
    TransportModes& p = store.playback().modes();
    AudioEngine& engine = store.engine();
    struct Row {
        const char* name;
        std::function<void()> write; // through the Settings service, as the settings hub will
        std::function<bool()> storeHasIt, engineHasIt;
        // Pointer to the signal that announces this setting, which lets one loop connect to a
        // different signal for each row.
        void (TransportModes::*changed)();
    } rows[] = {
        {"tempo", [] { Settings::standard().set(setting::quantizeBPM, 96.0); },
         [&] { return p.quantizeBPM() == 96; }, [&] { return engine.quantizeBPM() == 96; },
         &TransportModes::quantizeBPMChanged},
        {"tempo out of range", [] { Settings::standard().set(setting::quantizeBPM, 900.0); },
         [&] { return p.quantizeBPM() == 300; }, [&] { return engine.quantizeBPM() == 300; },
         &TransportModes::quantizeBPMChanged},
        {"grid", [] { Settings::standard().set(setting::quantizeGrid, std::string("bar")); },
         [&] { return p.quantizeGrid() == QuantizeGrid::bar; }, [&] { return engine.quantizeBeats() == 4; },
         &TransportModes::quantizeGridChanged},
        {"quantize", [] { Settings::standard().set(setting::quantizeStack, true); },
         [&] { return p.quantizeStack(); }, [&] { return engine.quantizeStack(); }, &TransportModes::quantizeStackChanged},
        {"normalisation", [] { Settings::standard().set(setting::volumeNorm, false); },
         [&] { return !p.volumeNorm(); }, [&] { return !engine.volumeNormalization(); },
         &TransportModes::volumeNormChanged},
        {"monitor", [] { Settings::standard().set(setting::monitorMode, true); }, [&] { return p.monitorMode(); },
         [&] { return engine.monitorMode(); }, &TransportModes::monitorModeChanged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int changes = 0;
        const auto counting = QObject::connect(&p, row.changed, [&changes] { ++changes; });
        // Guards against a row that passes for nothing: if the store already held the value, the
        // write would prove nothing.
        EXPECT_FALSE(row.storeHasIt());
        row.write();
        EXPECT_TRUE(row.storeHasIt());
        EXPECT_TRUE(row.engineHasIt());
        row.write(); // an equal write changes nothing and announces nothing
        // Two writes, one announcement. In the out-of-range row the repeat writes 900 while
        // playback holds 300, and that too must stay silent.
        EXPECT_EQ(changes, 1);
        // The counter lives only for this pass of the loop, so the connection that refers to it
        // has to end with it.
        QObject::disconnect(counting);
    }

    // The store's setter writes the setting; the engine follows from there, once.
    int announced = 0;
    const auto counting = QObject::connect(&Settings::standard(), &Settings::changed, [&](const QString& key) {
        // The signal fires for every key, so only the tempo's is counted. The comparison adds 1 on
        // a match and 0 otherwise.
        announced += key == QLatin1String("qv.quantizeBPM");
    });
    p.setQuantizeBPM(132);
    EXPECT_EQ(rig.settings->doubleValue("qv.quantizeBPM"), 132);
    EXPECT_EQ(engine.quantizeBPM(), 132);
    p.setQuantizeBPM(132);
    EXPECT_EQ(announced, 1);
    QObject::disconnect(counting);
}

TEST(StoreSettings, TheWorkspaceIsWrittenToTheShowAndTheSettingsOnlyWhenItChanges) {
    test::StoreRig rig;
    auto& store = rig.start();
    // Start-up's delayed work and its writes have to finish first. Otherwise they could replace
    // the show or touch the dirty mark while the test is watching both.
    rig.advance(1.0);
    rig.waitForWrites();
    store.document().setIsDirty(false);
    const auto before = store.document().sharedShow();
    store.view().setWorkspaceMode(store.view().workspaceMode());
    // Compares the shared pointer, not the contents: setting the current mode again must not even
    // swap the show for an equal copy.
    EXPECT_EQ(store.document().sharedShow(), before);

    // Picked from the current mode, so the switch is a real change whichever workspace the store
    // starts in.
    const auto other =
        store.view().workspaceMode() == WorkspaceMode::board ? WorkspaceMode::stacks : WorkspaceMode::board;
    store.view().setWorkspaceMode(other);
    EXPECT_EQ(store.document().show().workspaceMode, std::string(rawValue(other)));
    EXPECT_EQ(rig.settings->stringValue("qv.ui.lastWorkspaceMode"), std::string(rawValue(other)));
    EXPECT_FALSE(store.document().isDirty()); // a workspace switch is autosaved, not a document change
}

TEST(StoreSettings, TheStoreReadsAndWritesTheSettingsItIsBuiltWith) {
    const auto own = makeMemorySettingsStore();
    own->setDouble("qv.quantizeBPM", 90);
    // Declared before the rig, so it outlives the store that uses it. The rig must have the
    // pointer before start, because start-up already reads the tempo from these settings.
    Settings ownSettings(own);
    test::StoreRig rig;
    rig.storeSettings = &ownSettings;
    auto& store = rig.start();
    EXPECT_EQ(store.playback().modes().quantizeBPM(), 90);

    store.view().setBoardPadGap(9);
    store.editing().chooseDefaultTheme("neon");
    EXPECT_EQ(own->doubleValue("qv.ui.board.padGap"), 9);
    EXPECT_EQ(own->stringValue("qv.ui.defaultThemeId"), "neon");
    // The rig's own settings are the standard ones here. The tempo is in the list because start-up
    // writes its value back, and that write too must go to the settings the store was given.
    for (const char* key : {"qv.quantizeBPM", "qv.ui.board.padGap", "qv.ui.defaultThemeId"})
        EXPECT_FALSE(rig.settings->value(key)) << key << " reached the standard settings";
}
