// The store's links: the engine's voice list becomes the set of audible pads, the tick moves only while
// something plays and never during a layout drag, the master level is mirrored, and the application's
// deactivation and termination write the draft (termination also the "quit" snapshot) before returning.
#include <gtest/gtest.h>

#include <QObject>

#include "engine/AudioEngine.h"
#include "platform/core/AtomicFile.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"
#include "support/StoreRig.h"

using namespace qv;

namespace {

// Stands in for the GUI application: the same state signal.
class StandInApplication : public QObject {
    Q_OBJECT
signals:
    // Declared without a body because moc generates it. That is why links_test.moc is included at
    // the end of this source file.
    void applicationStateChanged(Qt::ApplicationState state);
};

SoundButton padOn(const std::filesystem::path& path) {
    SoundButton b;
    b.title = "Horn";
    b.filePath = path.string();
    b.effects.volume = 1;
    return b;
}

std::vector<std::filesystem::path> recoveryFiles(const std::filesystem::path& draftFolder, const std::string& tail) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With the error code passed in, a missing Recovery folder gives an empty range instead of an
    // exception, so the caller sees no files. The name must begin with "recovery-", while the tail
    // may stand anywhere in it.
    for (const auto& e : std::filesystem::directory_iterator(draftFolder / "Recovery", ec)) {
        const auto name = e.path().filename().string();
        if (name.rfind("recovery-", 0) == 0 && name.find(tail) != std::string::npos) out.push_back(e.path());
    }
    return out;
}

} // namespace

TEST(StoreLinks, AudiblePadsFollowTheVoicesAndTheTickMovesOnlyWhilePlaying) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.advance(0.3);
    const auto wav = rig.folder / "tone.wav";
    // Two channels of 48000 frames at 48000 Hz last one second. The three advances of 0.3, 0.3 and
    // 1.2 s after the start therefore run past the end of the file.
    test::writeWav(wav, std::vector<std::vector<float>>(2, std::vector<float>(48000, 0.5f)), 48000, 16);
    const auto pad = padOn(wav);

    const Date idleTick = store.playback().tick();
    rig.advance(0.6);
    EXPECT_EQ(store.playback().tick(), idleTick) << "an idle show does not tick";

    store.engine().play(pad, true);
    store.engine().play(pad, true);
    // Two voices of the same pad must both be running before the set is read. Otherwise the single
    // id below could come from one voice and prove nothing about merging.
    ASSERT_TRUE(rig.waitFor([&] { return store.engine().voices().size() == 2; }));
    rig.settle();
    EXPECT_EQ(store.playback().audiblyPlayingButtonIds(), std::set<Uuid>{pad.id});

    const Date playingTick = store.playback().tick();
    rig.advance(0.3);
    EXPECT_GT(store.playback().tick(), playingTick);

    store.view().setLayoutDragging(true);
    const Date draggingTick = store.playback().tick();
    rig.advance(0.3);
    EXPECT_EQ(store.playback().tick(), draggingTick) << "no tick during a splitter drag";
    store.view().setLayoutDragging(false);

    rig.advance(1.2); // the file ends
    EXPECT_TRUE(store.playback().audiblyPlayingButtonIds().empty());
}

TEST(StoreLinks, TheMasterLevelIsMirroredWithoutLoopingBack) {
    test::StoreRig rig;
    auto& store = rig.start();
    EXPECT_EQ(store.playback().modes().masterVolume(), 0.87f);
    // Starts from a copy of the engine's current transport, so that applying it changes the master
    // level and nothing else.
    EngineTransport transport = store.engine().transport();
    transport.masterVolume = 0.5f;
    store.engine().applyTransport(transport);
    rig.settle();
    EXPECT_EQ(store.playback().modes().masterVolume(), 0.5f);
    // Read after the change has reached playback: had the mirror written its old 0.87 back, the
    // engine would no longer hold 0.5.
    EXPECT_EQ(store.engine().masterVolume(), 0.5f);
}

TEST(StoreLinks, DeactivationWritesTheDraftAndTerminationAlsoTheQuitSnapshot) {
    // Declared before the rig and so destroyed after it, which keeps the signal's sender alive for
    // as long as the store is. It has to be handed over before start.
    StandInApplication app;
    test::StoreRig rig;
    rig.application = &app;
    auto& store = rig.start();
    rig.advance(0.2); // the deferred start's flush
    rig.waitForWrites();
    const auto draft = rig.workingDraftFolder() / "working-draft.quorvale.json";
    ASSERT_TRUE(std::filesystem::exists(draft));

    store.document().registerUndo("Rename show");
    store.document().editShow([](ShowSet& s) { s.name = "Deactivated"; });
    // The clock has not been advanced since the edit, so it is this signal that brings the new
    // name into the draft, not a timed save.
    emit app.applicationStateChanged(Qt::ApplicationInactive);
    rig.waitForWrites();
    std::string text;
    ASSERT_TRUE(readWholeFile(draft, text));
    EXPECT_NE(text.find("\"Deactivated\""), std::string::npos);

    store.document().editShow([](ShowSet& s) { s.name = "Quitting"; });
    store.applicationWillTerminate(); // what aboutToQuit runs; nothing may be left queued
    ASSERT_TRUE(readWholeFile(draft, text));
    EXPECT_NE(text.find("\"Quitting\""), std::string::npos);
    const auto quit = recoveryFiles(rig.workingDraftFolder(), "-quit");
    // Exactly one: the termination wrote it, and the earlier deactivation left no quit snapshot of
    // its own.
    ASSERT_EQ(quit.size(), 1u);
    ASSERT_TRUE(readWholeFile(quit.front(), text));
    EXPECT_NE(text.find("\"Quitting\""), std::string::npos);
}

#include "links_test.moc"
