// The show options' three copies: start-up, adoption, persistence; the hero clock cells; video surface
// renames; and the stacks-to-board spill options.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "model/json/JsonCodec.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/ShowOptionsEdit.h"

using namespace qv;

namespace {

// Follows the show options between the document's live copy, the copy inside the show and the one
// in the settings store, which storedOptions reads and which must already exist there. Some tests
// prepare settings, a draft or a video service before start(), because start-up is what picks them
// up. Others change options on a running store and check which copies followed and whether the
// show became dirty. The last two cover video surface names held by pads and the rules by which a
// stack step selects a board pad.
ShowOptions storedOptions(test::EditingRig& rig) { return *readStoredShowOptions(*rig.settings); }

} // namespace

TEST(ShowOptionsPersistence, StartUpTakesTheSettingsCopyIntoAShowWithoutOptionsAndStaysClean) {
    test::EditingRig rig;
    ShowOptions saved;
    saved.gameClockDurationSec = 1234;
    saved.io.bufferSamples = 96; // an apply snaps it; loading must not write that back
    ASSERT_TRUE(writeStoredShowOptions(*rig.settings, saved));
    // Keeps the stored data as it stands, so the later comparison would notice any rewrite during
    // loading, even of a single field such as the buffer size.
    const auto before = rig.settings->dataValue(ShowOptions::settingsKey);
    ShowSet old = ShowSet::empty("Before options");
    // With no options in the show, start-up has to fall back on the settings copy, whose 1234 s
    // then turns up in the live options and on the game clock.
    old.options.reset();
    // The draft must be on disk before start(), which opens it as the working show; the name check
    // below confirms that it did.
    ASSERT_TRUE(ProjectDraft::flushWorkingDraft(
        ProjectDraft::Meta::of(old, std::nullopt, false, std::nullopt, std::nullopt, Date::now()), old));
    auto& store = rig.start();
    ASSERT_EQ(store.document().show().name, "Before options");
    rig.advance(0.3);
    EXPECT_EQ(store.document().showOptions().gameClockDurationSec, 1234);
    EXPECT_FALSE(store.document().isDirty()) << "opening is not an edit";
    EXPECT_EQ(rig.settings->dataValue(ShowOptions::settingsKey), before) << "loading leaves the settings copy";
    ASSERT_TRUE(store.document().show().options);
    EXPECT_EQ(store.clocks().gameClock().displaySeconds(), 1234);
}

TEST(ShowOptionsPersistence, AdoptingTakesTheShowsScoresAndPersistingFollowsSuppression) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    auto show = store.document().show();
    ShowOptions o;
    // Disagrees with the show's own home score of 5 on purpose: on adoption the show's scores win
    // over those in its options.
    o.scoreboardHomeScore = 3;
    o.gameClockDurationSec = 600;
    show.options = o;
    show.homeScore = 5;
    show.awayScore = 2;
    store.document().setShow(show);
    // The show has to be in place first, since adoption reads the options and scores from it.
    store.document().adoptOptionsFromShow();
    EXPECT_EQ(store.document().showOptions().scoreboardHomeScore, 5);
    EXPECT_EQ(store.document().showOptions().scoreboardAwayScore, 2);
    EXPECT_EQ(store.clocks().gameClock().durationSec, 600);
    EXPECT_FALSE(store.document().isDirty());

    // Hiding the clock is written to the show and to the settings but does not mark the show
    // dirty, unlike the text edit further down.
    store.clocks().setHeroGameClockVisible(false);
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_FALSE(store.document().show().options->gameClockShowInHero);
    EXPECT_FALSE(storedOptions(rig).gameClockShowInHero);
    EXPECT_FALSE(store.clocks().gameClockVisible());
    // Visibility needs both the hero option and an enabled clock, so turning on the option alone
    // shows nothing.
    store.clocks().setHeroGameClockVisible(true);
    EXPECT_FALSE(store.clocks().gameClockVisible()) << "the game clock is disabled";

    test::editShowOptions(store.document(), [](ShowOptions& x) { x.dsmCustomText = "Welcome"; });
    EXPECT_TRUE(store.document().isDirty());
    EXPECT_EQ(store.document().show().options->dsmCustomText, "Welcome");
    EXPECT_EQ(storedOptions(rig).dsmCustomText, "Welcome");
}

TEST(ShowOptionsPersistence, TheVideoServiceGivenAtConstructionHoldsTheStageSurfaces) {
    test::EditingRig rig;
    auto video = std::make_shared<PlainPlaybackVideo>();
    // Set before start-up, which chooses the surfaces' screen: with two screens, both surfaces
    // prefer index 1, counted from zero.
    video->screenCount = 2;
    rig.services.video = video;
    auto& store = rig.start();
    // Compares addresses, so an equal copy of the service would not pass.
    EXPECT_EQ(&*store.playback().playbackServices().video, video.get());
    std::vector<std::pair<std::string, int>> surfaces;
    for (const auto& s : video->surfaceList)
        surfaces.emplace_back(s.name, s.preferredScreenIndex);
    EXPECT_EQ(surfaces, (std::vector<std::pair<std::string, int>>{{"DSM", 1}, {"Scoreboard", 1}}))
        << "the start-up registers them on the given service, on the second screen";
}

TEST(ShowOptionsPersistence, RenamingAVideoSurfaceMovesEveryPadThatNamesIt) {
    test::EditingRig rig;
    auto video = std::make_shared<PlainPlaybackVideo>();
    rig.services.video = video;
    auto& store = rig.startBlank();
    video->ensureNamedSurface("Wall", false);
    rig.put(0, [](SoundButton& b) {
        b.kind = ButtonKind::video;
        b.videoSurface = "Wall";
    });
    // This is not a video pad, yet it names the surface, so the rename must move it as well.
    rig.put(1, [](SoundButton& b) {
        b.title = "Sound";
        b.videoSurface = "Wall";
    });
    // Looks up the last surface on each call, so no reference is held across renames; the list
    // must not be empty.
    const auto wall = [&]() -> VideoSurface& { return video->surfaceList.back(); };
    ASSERT_EQ(wall().name, "Wall");
    const Uuid id = wall().id;
    // The service takes the new name first, blanks included. The commit then trims it and uses the
    // old name passed in to find the pads to move.
    video->setSurfaceName(id, "  Big Wall ");
    store.clocks().commitVideoSurfaceRename(id, "Wall");
    EXPECT_EQ(wall().name, "Big Wall");
    EXPECT_EQ(rig.pad(0).videoSurface, "Big Wall") << "video pads follow";
    EXPECT_EQ(rig.pad(1).videoSurface, "Big Wall");
    EXPECT_EQ(rig.undoSteps(), 0);
    // A name of blanks trims to nothing, so the commit puts back the old name it was given.
    video->setSurfaceName(id, "   ");
    store.clocks().commitVideoSurfaceRename(id, "Big Wall");
    EXPECT_EQ(wall().name, "Big Wall");
}

TEST(StacksSpill, ModesSelectAndFollowAsTheirLabelsSay) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    EXPECT_EQ(store.stacks().effectiveSpillMode(), StacksToBoardSpillMode::lightSelectAndNow);
    store.stacks().setStacksSpillEnabled(false);
    EXPECT_EQ(store.stacks().effectiveSpillMode(), StacksToBoardSpillMode::off);
    EXPECT_EQ(store.shell().statusMessage(), "Spill Stacks→Board · Off");
    store.stacks().setStacksSpillEnabled(true);
    EXPECT_EQ(store.shell().statusMessage(), "Spill Stacks→Board · Light + select + NOW");
    store.stacks().setStacksSpillMode(StacksToBoardSpillMode::lightAndSelect);
    // Enabling again keeps the chosen mode and does not go back to the default.
    store.stacks().setStacksSpillEnabled(true);
    EXPECT_EQ(store.document().showOptions().stacksToBoardSpillMode, StacksToBoardSpillMode::lightAndSelect);

    const auto pad = rig.pad(7);
    store.stacks().applyStacksToBoardSpill(pad);
    EXPECT_EQ(store.playback().selectedButtonId(), pad.id);

    store.stacks().setStacksSpillMode(StacksToBoardSpillMode::fullMirror);
    // The spill leaves the selection alone here with this option on, the stacks workspace open and
    // stack show mode running. Pad 1 is selected first, so a stolen selection would show up as pad
    // 7.
    test::editShowOptions(store.document(), [](ShowOptions& o) { o.spillNeverStealSelectionInShowMode = true; });
    store.view().setWorkspaceMode(WorkspaceMode::stacks);
    store.stacks().setStackShowMode(true);
    store.playback().setSelectedButtonId(rig.padId(1));
    store.stacks().applyStacksToBoardSpill(pad);
    EXPECT_EQ(store.playback().selectedButtonId(), rig.padId(1));
    // Choosing the off mode also clears the enabled flag, so the two settings agree.
    store.stacks().setStacksSpillMode(StacksToBoardSpillMode::off);
    EXPECT_FALSE(store.document().showOptions().stacksToBoardSpillEnabled);
    EXPECT_EQ(store.shell().statusMessage(), "Spill mode · Off (stack audio only)");
}
