// The machine's video surfaces: the first run over a real store with one, two and four screens, the
// stored value's form and its bad forms, the screen refresh, adding, ensuring, removing, the default and
// the screen clamp; the stage display's name test; the controller as the store's video service.
#include <nlohmann/json.hpp>

#include <QSignalSpy>

#include "SurfacesFixture.h"
#include "platform/settings/SettingsStore.h"
#include "store/edits/ShowEditing.h"

namespace qv {
namespace {

using test::FakeScreens;

// Checks the surface list alone over settings in memory, then through the controller while a real
// store is built, and last the controller as the store's video service. Surfaces are compared as
// pairs of name and screen, because their ids differ from run to run; a failure prints them as
// name@screen. The live list and the saved bytes are read separately, since a refresh may change
// the first and leave the second. Building a list reads the settings without writing them, so a
// second list over the same settings stands for the next start of the program.
struct Named {
    std::string name;
    int screen;
    friend bool operator==(const Named&, const Named&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Named& n) { return os << n.name << "@" << n.screen; }
};

std::vector<Named> named(const std::vector<VideoSurface>& list) {
    std::vector<Named> out;
    for (const auto& s : list)
        out.push_back({s.name, s.preferredScreenIndex});
    return out;
}

// Gives an empty vector for a missing key, for bytes that do not decode and for a saved empty list
// alike.
std::vector<Named> stored(const SettingsStore& settings) {
    const auto bytes = settings.dataValue(VideoSurfaceList::kSurfacesKey);
    if (!bytes) return {};
    const auto list = VideoSurfaceList::decode(*bytes);
    return list ? named(*list) : std::vector<Named>{};
}

// The settings and the fake screens are shared with the lists made here, so a test can change the
// screen count under a living list, and a new list picks up whatever the settings hold by then.
struct SurfaceListTest : ::testing::Test {
    std::shared_ptr<SettingsStore> settings = makeMemorySettingsStore();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>(2);
    // Returns the new object directly, so it is built in the caller's place; a QObject can be
    // neither copied nor moved out of a local variable.
    VideoSurfaceList make() { return VideoSurfaceList(*settings, screens); }
    void store(const std::vector<Named>& list) {
        std::vector<VideoSurface> surfaces;
        for (const auto& n : list) {
            VideoSurface s;
            s.name = n.name;
            s.preferredScreenIndex = n.screen;
            surfaces.push_back(s);
        }
        // Writes the surfaces alone; a stored default is a separate key that a test sets itself.
        settings->setData(VideoSurfaceList::kSurfacesKey, *VideoSurfaceList::encode(surfaces));
    }
};

TEST(SurfaceFirstRun, TheStoreNamesTheStageSurfacesAndEachScreenGetsOne) {
    test::GuiAppFirst gui;
    const struct {
        int screens;
        std::vector<Named> expected;
    } rows[] = {
        {1, {{"Main Display", 0}, {"DSM", 0}, {"Scoreboard", 0}}},
        {2, {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}}},
        {4, {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}, {"Display 4", 3}}},
    };
    // DSM and Scoreboard go to screen 1, or to 0 when there is just one. With four screens the
    // three named surfaces already count for the first three, so "Display 4" is added for index 3
    // and no "Display 3" appears, although nothing is on screen 2.
    for (const auto& row : rows) {
        DsmHostState host;
        // Made outside the inner block, so the controller outlives the store that uses it.
        auto controller = std::make_shared<SurfacePushController>(std::make_shared<StoreStageShow>(), host,
                                                                 std::make_shared<FakeScreens>(row.screens));
        {
            test::StoreRig rig;
            // Must be set before the start, because the store names its surfaces while it is being
            // built.
            rig.services.video = controller;
            rig.start();
            EXPECT_EQ(named(controller->surfaces()), row.expected) << row.screens << " screens";
            EXPECT_EQ(stored(*rig.settings), row.expected) << row.screens << " screens";
            const auto& list = controller->surfaceList().surfaces();
            EXPECT_EQ(controller->surfaceList().defaultSurfaceId(), list.front().id);
            EXPECT_EQ(controller->surfaceList().surfaces().front().name, "Main Display");
            // Draft writes have to finish before the store is destroyed.
            rig.store->files().waitForDraftWrites();
            rig.store.reset();
        }
    }
}

TEST_F(SurfaceListTest, TheStoredValueIsACompactArrayOfThreeKeysWithTheIdInCapitals) {
    auto list = make();
    // Joins the default "Main Display" and goes to the last of the two screens, index 1.
    list.addSurface("Stage Left");
    const auto json = nlohmann::json::parse(*settings->dataValue(VideoSurfaceList::kSurfacesKey));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[1].size(), 3u);
    EXPECT_EQ(json[1]["name"], "Stage Left");
    EXPECT_EQ(json[1]["preferredScreenIndex"], 1);
    EXPECT_EQ(json[1]["id"], list.surfaces()[1].id.string());
    // Compares the id with its own upper-case form, so one small letter in it would fail.
    EXPECT_EQ(json[1]["id"].get<std::string>(), QString::fromStdString(json[1]["id"]).toUpper().toStdString());
    // Read back, unknown keys ignored and keys in any order.
    const std::string other = R"([{"preferredScreenIndex":2,"extra":true,"name":"X","id":")" +
                              list.surfaces()[0].id.string() + R"("}])";
    const auto back = VideoSurfaceList::decode(other);
    ASSERT_TRUE(back);
    EXPECT_EQ(named(*back), (std::vector<Named>{{"X", 2}}));
    EXPECT_EQ(back->front().id, list.surfaces()[0].id);
}

TEST_F(SurfaceListTest, UnreadableStoredDataFallsBackToMainDisplayAndIsNotRewritten) {
    const std::string id = Uuid::random().string();
    const char* bad[] = {
        "[]",
        "not json",
        "{}",
        R"([{"name":"A","preferredScreenIndex":0}])",
        R"([{"id":"nope","name":"A","preferredScreenIndex":0}])",
        "[{\"id\":\"ID\",\"name\":\"A\",\"preferredScreenIndex\":1.5}]",
        "[{\"id\":\"ID\",\"name\":\"A\",\"preferredScreenIndex\":1e300}]",
        "[{\"id\":\"ID\",\"name\":\"A\",\"preferredScreenIndex\":99999999999}]",
        "[{\"id\":\"ID\",\"name\":7,\"preferredScreenIndex\":0}]",
        "[{\"id\":\"ID\",\"name\":\"A\",\"preferredScreenIndex\":0}, 3]",
    };
    // The capital ID in a row stands for a valid id put in below, so such a row fails for its
    // other fault: a fraction, a number too large for an int, a name that is no string, or a stray
    // element. One bad element spoils the whole list, even after a good one.
    for (std::string bytes : bad) {
        if (const auto at = bytes.find("ID"); at != std::string::npos) bytes.replace(at, 2, id);
        settings->setData(VideoSurfaceList::kSurfacesKey, bytes);
        auto list = make();
        EXPECT_EQ(named(list.surfaces()), (std::vector<Named>{{"Main Display", 0}})) << bytes;
        EXPECT_EQ(list.defaultSurfaceId(), list.surfaces().front().id) << bytes;
        EXPECT_EQ(settings->dataValue(VideoSurfaceList::kSurfacesKey), bytes) << "construction writes nothing";
    }
    // A value of another kind is no list either.
    settings->setString(VideoSurfaceList::kSurfacesKey, "[]");
    EXPECT_EQ(make().surfaces().size(), 1u);
}

TEST_F(SurfaceListTest, TheStoredDefaultCountsOnlyWhenItNamesAStoredSurface) {
    store({{"A", 0}, {"B", 1}});
    // A copy, since the list it comes from is a temporary that ends with this line.
    const auto ids = make().surfaces();
    const struct {
        std::optional<std::string> text;
        Uuid expected;
    } rows[] = {
        {std::nullopt, ids[0].id},
        {ids[1].id.string(), ids[1].id},
        {Uuid::random().string(), ids[0].id},
        {"garbage", ids[0].id},
    };
    // The rows share one settings store, so a row without a text removes the key instead of
    // relying on it being absent.
    for (const auto& row : rows) {
        if (row.text)
            settings->setString(VideoSurfaceList::kDefaultKey, *row.text);
        else
            settings->remove(VideoSurfaceList::kDefaultKey);
        EXPECT_EQ(make().defaultSurfaceId(), row.expected) << row.text.value_or("(none)");
    }
}

TEST_F(SurfaceListTest, RefreshPullsIndicesInAndAddsMissingScreensByName) {
    const struct {
        const char* what;
        std::vector<Named> before;
        int screens;
        std::vector<Named> after;
        std::vector<Named> storedAfter;
    } rows[] = {
        {"a fourth screen", {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}}, 4,
         {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}, {"Display 4", 3}},
         {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}, {"Display 4", 3}}},
        {"two screens", {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}}, 2,
         {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}},
         {{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}}},
        {"a name already there is skipped", {{"Display 2", 0}}, 3, {{"Display 2", 0}, {"Display 3", 2}},
         {{"Display 2", 0}, {"Display 3", 2}}},
        {"a screen unplugged, the list covers the screens: stored as it was",
         {{"Main Display", 0}, {"DSM", 1}, {"Far", 2}}, 2, {{"Main Display", 0}, {"DSM", 1}, {"Far", 1}},
         {{"Main Display", 0}, {"DSM", 1}, {"Far", 2}}},
        {"a negative index stays", {{"Main Display", -2}, {"B", 5}}, 2, {{"Main Display", -2}, {"B", 1}},
         {{"Main Display", -2}, {"B", 5}}},
        {"no screen at all", {{"A", 3}}, 0, {{"A", 0}}, {{"A", 3}}},
    };
    // A refresh lowers an index past the end to the last screen, or to 0 without screens, and
    // leaves negative ones. It then adds surfaces for the screens beyond the list's length. One
    // surface named "Display 2" on three screens: index 1 would be "Display 2", which exists and
    // is skipped, and index 2 adds "Display 3".
    for (const auto& row : rows) {
        store(row.before);
        screens->count = row.screens;
        auto list = make();
        list.refreshScreenIndices();
        EXPECT_EQ(named(list.surfaces()), row.after) << row.what;
        // Lowered indices alone are not saved: "Far" shows on screen 1 while the settings keep 2,
        // so it can return to its screen when that is plugged in again.
        EXPECT_EQ(stored(*settings), row.storedAfter) << row.what;
    }
}

TEST_F(SurfaceListTest, EditsAreWrittenAtOnceAndClampedAsTheyShouldBe) {
    store({{"DSM", 1}});
    auto list = make();
    // Attached after construction, so it counts the edits below and nothing from the loading.
    QSignalSpy changed(&list, &VideoSurfaceList::surfacesChanged);
    const Uuid dsm = list.surfaces()[0].id;

    list.ensureNamedSurface("dsm", true);
    EXPECT_EQ(list.surfaces().size(), 1u) << "letter case ignored";
    EXPECT_EQ(changed.count(), 0);
    list.ensureNamedSurface("Scoreboard", true);
    screens->count = 1;
    // With a single screen the new surface falls back to index 0, where "Scoreboard" got 1 with
    // two.
    list.ensureNamedSurface("Lobby", true);
    screens->count = 3;
    // Adding does not look at names, unlike ensuring, so a second "Lobby" appears, on the last of
    // three screens.
    list.addSurface("Lobby");
    EXPECT_EQ(named(list.surfaces()),
              (std::vector<Named>{{"DSM", 1}, {"Scoreboard", 1}, {"Lobby", 0}, {"Lobby", 2}}));
    EXPECT_EQ(stored(*settings), named(list.surfaces()));

    list.setScreen(dsm, -3);
    EXPECT_EQ(list.surfaces()[0].preferredScreenIndex, 0);
    list.setScreen(dsm, 7);
    EXPECT_EQ(list.surfaces()[0].preferredScreenIndex, 7) << "no upper bound: the screen may come back";
    list.setSurfaceName(dsm, "  Down Stage ");
    EXPECT_EQ(list.surfaces()[0].name, "  Down Stage ") << "stored as typed";
    EXPECT_EQ(stored(*settings)[0], (Named{"  Down Stage ", 7}));
    const auto before = settings->dataValue(VideoSurfaceList::kSurfacesKey);
    list.setScreen(Uuid::random(), 3);
    list.setSurfaceName(Uuid::random(), "x");
    EXPECT_EQ(settings->dataValue(VideoSurfaceList::kSurfacesKey), before) << "an unknown id changes nothing";
    // Six edits took effect: two ensured surfaces, one added, two screen changes and one rename.
    // The count is a lower bound, so signals from the unknown ids would not fail it.
    EXPECT_GE(changed.count(), 6);
}

TEST_F(SurfaceListTest, RemovingTheDefaultMovesItAndRemovingTheLastLeavesNone) {
    store({{"A", 0}, {"B", 1}});
    auto list = make();
    const Uuid a = list.surfaces()[0].id, b = list.surfaces()[1].id;
    list.setDefault(a);
    // The default passes to the surface that is left, and its stored key moves along.
    list.removeSurface(a);
    EXPECT_EQ(list.defaultSurfaceId(), b);
    EXPECT_EQ(settings->stringValue(VideoSurfaceList::kDefaultKey), b.string());
    list.removeSurface(b);
    EXPECT_TRUE(list.surfaces().empty());
    // With no surface left the list has no default, but the key keeps the last id. That is
    // harmless on the next start, as a stored default counts only when it names a stored surface.
    EXPECT_FALSE(list.defaultSurfaceId());
    EXPECT_EQ(settings->stringValue(VideoSurfaceList::kDefaultKey), b.string()) << "the stored key stays";
    EXPECT_EQ(stored(*settings), std::vector<Named>{});
    // An empty list is stored as such, and read back as the one default surface.
    EXPECT_EQ(named(make().surfaces()), (std::vector<Named>{{"Main Display", 0}}));
    list.setDefault(std::nullopt);
    EXPECT_EQ(settings->stringValue(VideoSurfaceList::kDefaultKey), b.string());
    list.removeSurface(Uuid::random()); // no surface: a plain rewrite, no crash
    list.refreshScreenIndices();
    // Filling an empty list on two screens names index 0 "Main Display", not "Display 1", and
    // index 1 "Display 2".
    EXPECT_EQ(named(list.surfaces()), (std::vector<Named>{{"Main Display", 0}, {"Display 2", 1}}));
}

TEST(StageSurfaceName, OnlyTheStageDisplaysNamesCount) {
    const struct {
        std::optional<std::string> name;
        bool dsm;
    } rows[] = {
        {std::nullopt, false}, {"", false},           {"   ", false},          {"DSM", true},
        {" dsm \n", true},     {"Down Stage", true},  {"Downstage", true},     {"DownStage Right", true},
        {"my downstage", true}, {"dsm2", false},      {"down-stage", false},   {"Stage", false},
        {"Main Display", false},
    };
    // Letter case and outer white space are ignored. "dsm" must be the whole name, so "dsm2"
    // fails, while "down stage" or "downstage" may stand anywhere in it, so "my downstage" passes;
    // the hyphen in "down-stage" breaks the match.
    for (const auto& row : rows)
        EXPECT_EQ(isDsmSurfaceName(row.name), row.dsm) << row.name.value_or("(none)");
}

// Two screens put DSM and Scoreboard on index 1, apart from Main Display, and keep the first run
// at three surfaces.
struct ControllerVideoTest : test::SurfacesFixture {
    ControllerVideoTest() : SurfacesFixture(std::make_shared<FakeScreens>(2)) {}
};

TEST_F(ControllerVideoTest, CuesGoToTheGivenEngineAndNothingPlaysWithout) {
    VideoCueRequest request;
    request.buttonId = Uuid::random();
    request.title = "Walk-on";
    // Without an engine a cue is refused with false, so the caller can tell that nothing plays.
    EXPECT_FALSE(controller->play(request));
    controller->stopAll(); // nothing to stop: no crash

    test::FakeVideoEngine engine;
    QSignalSpy swapped(controller.get(), &SurfacePushController::videoEngineChanged);
    controller->setVideoEngine(&engine);
    EXPECT_EQ(swapped.count(), 1);
    EXPECT_TRUE(controller->play(request));
    ASSERT_EQ(engine.list.size(), 1u);
    EXPECT_EQ(engine.list[0].title, "Walk-on");
    controller->stopAll();
    EXPECT_EQ(engine.stopAlls, 1);
    {
        // An engine that goes is dropped, not called.
        test::FakeVideoEngine brief;
        controller->setVideoEngine(&brief);
    }
    // The second engine was destroyed at the end of its block while still set. The controller then
    // holds none; it does not go back to the first engine, although that one is still alive.
    EXPECT_EQ(controller->videoEngine(), nullptr);
    EXPECT_FALSE(controller->play(request));
}

TEST_F(ControllerVideoTest, TheStoresSurfaceCallsReachTheListAndObserversFollowIt) {
    EXPECT_EQ(named(controller->surfaces()),
              (std::vector<Named>{{"Main Display", 0}, {"DSM", 1}, {"Scoreboard", 1}}));
    int calls = 0;
    {
        // Bounds the observer's life: when the context is destroyed at the end of this block, its
        // callback is dropped. The counter lives outside the block, so it can be read afterwards.
        QObject context;
        controller->observeSurfaces(&context, [&] { ++calls; });
        controller->ensureNamedSurface("Lobby", false);
        // Index 3 is "Lobby", just added behind the three surfaces of the first run. Adding and
        // renaming give one call each, hence two.
        controller->setSurfaceName(surfaces().surfaces()[3].id, "Lobby 2");
        EXPECT_EQ(calls, 2);
    }
    controller->ensureNamedSurface("Foyer", false);
    EXPECT_EQ(calls, 2) << "the observer went with its context";
    EXPECT_EQ(surfaces().surfaces()[3].name, "Lobby 2");
    QSignalSpy due(controller.get(), &SurfacePushController::pendingEditsDue);
    // Called through the base interface, as at quitting; the signal is how editors with unfinished
    // typing hear that they must commit.
    static_cast<StageOutputs&>(*controller).settlePendingEdits();
    EXPECT_EQ(due.count(), 1);
}

} // namespace
} // namespace qv
