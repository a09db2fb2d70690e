// What is known of the pads' files: found off the main thread, kept as the answers came, and a share
// that stops answering (a disk stalled at the file layer) is said after the deadline, keeps its files'
// last known state and is not asked again until its late answer is in.
#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <future>

#include "engine/core/EngineClock.h"
#include "store/media/MediaChecks.h"
#include "support/CoreApp.h"
#include "support/EventLoop.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"
#include "support/UnplayableMedia.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Ties the checks to a clock moved by hand and counts their two callbacks, so a test decides when
// the deadline passes instead of waiting for it. Members are built in declaration order: the
// application object, folder, clock and owner stand before the checks that use them, and are
// destroyed after them.
struct ChecksRig {
    ChecksRig() {
        // The constructor body runs once every member is initialised, so both counters are already
        // 0 when a callback can first reach them.
        checks.onChecked = [this] { ++checked; };
        checks.onNotAnsweringChanged = [this] { ++notAnsweringChanges; };
    }
    std::string sound(const std::string& name) {
        const fs::path p = folder / name;
        test::writeWav(p, {std::vector<float>(800, 0.1f)}, 8000, 16);
        return p.string();
    }
    // The count is divided by 1000 and 0.1 added, so a count of 2000, say, would move the clock by
    // 2.1: past the deadline, not just onto it.
    void passDeadline() { clock.advance(double(MediaChecks::kDeadline.count()) / 1000.0 + 0.1); }

    // The comma expression is there for its call; the 0 is only what gets stored. As the first
    // member it runs before the QObject and the checks are built.
    int ensured = (test::ensureCoreApp(), 0);
    test::TempFolder folder;
    engine::ManualEngineClock clock;
    QObject owner;
    MediaChecks checks{&owner, clock};
    int checked = 0;
    int notAnsweringChanges = 0;
};

TEST(MediaChecks, EachFileIsKnownAsItWasFoundOffTheMainThread) {
    ChecksRig rig;
    const auto bad = test::makeUnplayableMedia(rig.folder.path());
    std::vector<std::string> paths{rig.sound("Horn.wav"), (rig.folder / "Gone.wav").string()};
    for (const auto& b : bad)
        paths.push_back(b.path.string());
    int answered = 0;
    rig.checks.check(paths, [&] { ++answered; });
    EXPECT_FALSE(rig.checks.known(paths[0])) << "nothing is known before the answer";
    rig.checks.waitForChecks();
    EXPECT_EQ(answered, 1);
    EXPECT_GE(rig.checked, 1);

    ASSERT_TRUE(rig.checks.known(paths[0]));
    EXPECT_TRUE(rig.checks.known(paths[0])->regular);
    EXPECT_FALSE(rig.checks.known(paths[0])->unplayable);
    // A file that is not there still gets an answer: its state is known, as not regular and with a
    // reason, unlike a path with no state at all.
    EXPECT_FALSE(rig.checks.known(paths[1])->regular);
    EXPECT_TRUE(rig.checks.known(paths[1])->unplayable);
    for (const auto& b : bad) {
        SCOPED_TRACE(b.title);
        ASSERT_TRUE(rig.checks.known(b.path.string()));
        EXPECT_EQ(rig.checks.known(b.path.string())->unplayable, b.why);
    }
    SoundButton pad;
    pad.filePath = paths[1];
    EXPECT_TRUE(rig.checks.missing(pad));
    // Only the kind changes; the path still leads to no file, so the different answer comes from
    // the kind alone.
    pad.kind = ButtonKind::midi;
    EXPECT_FALSE(rig.checks.missing(pad)) << "only sound and video pads warn";
    EXPECT_TRUE(rig.checks.notAnswering().empty());
}

TEST(MediaChecks, AShareThatStopsAnsweringIsSaidAndKeepsItsLastKnownState) {
    ChecksRig rig;
    const std::string horn = rig.sound("Horn.wav");
    rig.checks.check({horn});
    rig.checks.waitForChecks();
    ASSERT_TRUE(rig.checks.known(horn) && !rig.checks.known(horn)->unplayable);

    // Written before the disk stalls but not yet checked, so it has no last known state to keep,
    // while the horn has one.
    const std::string later = rig.sound("Later.wav");
    test::StalledFiles disk({rig.folder.path()});
    int answered = 0;
    rig.checks.check({horn, later}, [&] { ++answered; });
    // A look-up must really be stuck before the clock moves, or the deadline would pass with
    // nothing waiting on the disk.
    ASSERT_TRUE(disk.waitForStalledCalls(1));
    test::settleEvents(3);
    EXPECT_EQ(answered, 0) << "the caller waits for the deadline";
    rig.passDeadline();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(rig.notAnsweringChanges, 1);
    EXPECT_EQ(rig.checks.notAnswering(), std::vector<std::string>{rig.folder.path().string()});
    EXPECT_EQ(rig.checks.notAnsweringText(), "Media in " + rig.folder.path().string() + " not answering");
    EXPECT_TRUE(rig.checks.known(horn) && !rig.checks.known(horn)->unplayable) << "the last known state";
    EXPECT_FALSE(rig.checks.known(later));

    // Asked again while it does not answer: nothing more is sent to it, and the answer is what is known.
    const int stalled = disk.stalledCalls();
    // The clock is not moved again here, so this callback comes without a second deadline, taking
    // the count from 1 to 2.
    rig.checks.check({later}, [&] { ++answered; });
    test::settleEvents(2);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(disk.stalledCalls(), stalled);

    disk.lift();
    rig.checks.waitForChecks();
    // The later file is looked up only after the stalled answer is in, so its state can arrive
    // after the first wait has ended.
    test::settleUntil([&] { return rig.checks.known(later).has_value(); });
    EXPECT_TRUE(rig.checks.notAnswering().empty()) << "its late answer brings it back";
    EXPECT_EQ(rig.notAnsweringChanges, 2);
    EXPECT_TRUE(rig.checks.known(later) && !rig.checks.known(later)->unplayable) << "asked once it answered";
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(disk.mainThreadPaths().empty()) << disk.mainThreadPaths().front();
    EXPECT_FALSE(disk.guardLifted());
}

TEST(MediaChecks, ASharesLookUpsRunOneAtATimeAndQueueWhatIsAskedMeanwhile) {
    ChecksRig rig;
    std::atomic<int> probes{0};
    std::promise<void> gate;
    // A shared future lets more than one probe wait on the same gate; once it is set, later waits
    // return at once.
    auto open = gate.get_future().share();
    rig.checks.setProbeForTesting([&, open](const std::string&) {
        ++probes;
        open.wait();
        return MediaChecks::FileState{true, std::nullopt};
    });
    const std::string a = (rig.folder / "a.wav").string(), b = (rig.folder / "b.wav").string();
    // The look-up of a is held at the gate, so both requests for b arrive while the folder is busy
    // and merge into one: 1 probe for a and 1 for b make the 2 expected below.
    rig.checks.check({a});
    rig.checks.check({b});
    rig.checks.check({b});
    test::settleUntil([&] { return probes.load() == 1; });
    gate.set_value();
    rig.checks.waitForChecks();
    test::settleUntil([&] { return rig.checks.known(b).has_value(); });
    EXPECT_EQ(probes.load(), 2) << "b asked once, after a";
    EXPECT_TRUE(rig.checks.known(a) && rig.checks.known(b));
}

} // namespace
} // namespace qv
