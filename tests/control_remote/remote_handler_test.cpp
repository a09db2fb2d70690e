// The store's remote handler against a real store on the dummy backend: the reply of every command, the
// errors that change nothing, the one command path, a fire that sounds on the device, and hostile input
// that ends in an error reply, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "model/json/JsonCodec.h"
#include "platform/remote/RemoteApiCatalog.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"
#include "support/RemoteFaces.h"

using namespace qv;
using namespace qv::test;
using Json = nlohmann::json;
using C = RemoteCommand;

namespace {

// Host facts a test can change while the handler is in use. The fixture and the handler share one
// instance, so setting listening or auth to false after construction shows in the very next reply,
// which proves that the facts are asked for with each request and not stored when the handler is
// made.
struct FakeHost final : RemoteHostFacts {
    bool listening = true;
    std::string url = "http://10.0.0.7:7473";
    std::string name = "Quorvales (stage-left)";
    bool auth = true;
    bool isListening() const override { return listening; }
    std::string listenURL() const override { return url; }
    std::string bonjourName() const override { return name; }
    bool authRequired() const override { return auth; }
};

/// The reply's body: its tree, or the text it was written straight to, read back.
Json bodyOf(const RemoteResponse& r) { return r.text.empty() ? r.body : Json::parse(r.text, nullptr, false); }

// Gives only the member names, sorted and without their values. Comparing the whole set fails on
// an extra field as well as on a lost one, so a test can pin a reply's shape and check just the
// values that matter to it.
std::set<std::string> keys(const Json& object) {
    std::set<std::string> out;
    for (const auto& [k, v] : object.items()) out.insert(k);
    return out;
}

/// The test show: board A ("Main": Alpha, a placeholder, Bravo, nine blank pads), board B with the pages
/// "One" and "Two", and the stack "Main Stack" with the steps Alpha and Bravo.
class RemoteHandlerTest : public PlaybackTest {
protected:
    // The base set-up comes first because everything below edits the store it prepares. The pads
    // come before the steps, as a step is made from a finished pad, and the handler and the signal
    // connection come last.
    void SetUp() override {
        PlaybackTest::SetUp();
        alpha = rig.cachedPad(0, "Alpha", 0.25f, 4);
        placeholder = rig.editPad(1, [](SoundButton& b) {
            b.kind = ButtonKind::placeholder;
            b.title = "Gap";
        });
        // Bravo sits behind the placeholder on purpose: its position on the page is 2, while in a
        // listing that leaves placeholders out it is the second entry, at 1. Tests that fire index
        // 2 would hit another pad if the two were mixed up.
        bravo = rig.cachedPad(2, "Bravo", 0.5f, 4);
        s->document().editShow([](ShowSet& show) {
            SoundGroup b;
            b.letter = "B";
            b.name = "Board B";
            for (const char* name : {"One", "Two"}) {
                // Two columns by one row give two pads for each page of board B once the capacity
                // is filled, which is the padCount of 2 the boards listing expects.
                SoundPage page;
                page.name = name;
                page.columns = 2;
                page.rows = 1;
                page.ensureCapacity();
                b.pages.push_back(std::move(page));
            }
            show.groups.push_back(std::move(b));
        });
        stepA = rig.addStep(alpha);
        stepB = rig.addStep(bravo);
        host = std::make_shared<FakeHost>();
        handler = std::make_unique<RemoteHandler>(remoteFaces(*s), host);
        // Connected only after the show is built, so nothing done by the set-up is recorded. The
        // store is both sender and context object, so the connection ends when the store is
        // destroyed.
        QObject::connect(s, &AppStore::commandPerformed, s,
                         [this](const ShowCommand& c) { performed.push_back(std::string(name(c.kind))); });
    }

    // Skips the parser and hands the handler a typed command. Tests use it for values a JSON body
    // cannot carry, such as NaN or infinity, and to set the optional fields one by one.
    RemoteResponse send(const C& command) { return handler->handle(command); }
    // Runs the whole way from method, path and body text through the parser to the handler, so a
    // failure here can come from either of the two.
    RemoteResponse route(const std::string& method, const std::string& path, const std::string& body = "") {
        return send(C::parse(method, path, body));
    }
    // Refers straight into the show and needs at least one stack there. After a test resets the
    // stacks, call it only once a command has made a new one, and do not keep the reference across
    // an edit of the stacks.
    const Quorvale& mainStack() const { return s->document().show().stacks->front(); }

    /// What a rejected command must leave as it was.
    std::string storeState() const {
        // Joins the encoded show with the state kept outside it: workspace, playhead, active
        // stack, master volume and whether the engine plays. The status line is not part of it, so
        // a rejected command may still write a message there without failing the comparison.
        return *json::encodeCompact(s->document().show()).text + "|" + std::to_string(int(s->view().workspaceMode())) + "|" +
               std::to_string(s->stacks().stackPlayhead()) + "|" +
               (s->stacks().activeStackId() ? s->stacks().activeStackId()->string() : "-") + "|" +
               std::to_string(s->playback().modes().masterVolume()) + "|" + std::to_string(s->engine().isPlaying());
    }

    // Copies taken during set-up. A later edit of the show does not reach them, but their ids
    // still find the pads and steps, and the ids are what the tests compare.
    SoundButton alpha, placeholder, bravo;
    StackStep stepA, stepB;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<RemoteHandler> handler;
    // The kinds of the commands performed, in order, from the end of set-up on.
    std::vector<std::string> performed;
};

// ---- Readouts --------------------------------------------------------------------------------------------

TEST_F(RemoteHandlerTest, HealthAndInfoDescribeTheInterfaceAndTheHost) {
    auto r = route("GET", "/v1/health");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"alive", true}, {"api", "1.2.0"}, {"companion", "0.0.1"}, {"listening", true}}));
    host->listening = false;
    // Also checks the short route: the path without the version prefix gives the same command as
    // the one with it.
    EXPECT_EQ(route("GET", "/health").body["listening"], false);

    r = route("GET", "/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(keys(r.body), (std::set<std::string>{"ok", "app", "api", "companion", "product", "company", "remoteURL",
                                                   "bonjourType", "bonjourName", "authRequired", "authHeader", "pages",
                                                   "endpoints"}));
    EXPECT_EQ(r.body["app"], "Quorvales");
    EXPECT_EQ(r.body["product"], "Quorvales");
    EXPECT_FALSE(r.body["company"].get<std::string>().empty());
    EXPECT_EQ(r.body["remoteURL"], "http://10.0.0.7:7473");
    EXPECT_EQ(r.body["bonjourType"], "_quorvales._tcp");
    EXPECT_EQ(r.body["bonjourName"], "Quorvales (stage-left)");
    EXPECT_EQ(r.body["authRequired"], true);
    EXPECT_EQ(r.body["authHeader"], "X-Quorvales-Token");
    EXPECT_EQ(r.body["pages"], (Json{"boardFire", "simpleCall"}));
    // The count and the entry at 16 pin the catalogue's size and order. Adding or moving a route
    // means changing them here and in the test of the unknown path, which lists the same 19.
    ASSERT_EQ(r.body["endpoints"].size(), 19u);
    EXPECT_EQ(r.body["endpoints"][16], (Json{{"method", "POST"}, {"path", "/v1/master-volume"}, {"desc", "Master 0…1"}}));
    host->auth = false;
    EXPECT_EQ(route("GET", "/v1/info").body["authRequired"], false);

    // Without a host the replies describe one that is not running.
    const RemoteHandler bare(remoteFaces(*s));
    // The health reply falls back to not listening, and the info reply to a loopback address with
    // the default port.
    EXPECT_EQ(bare.handle({C::Health{}}).body["listening"], false);
    EXPECT_EQ(bare.handle({C::Info{}}).body["remoteURL"], "http://127.0.0.1:7473");
}

TEST_F(RemoteHandlerTest, StatusIsASnapshotOfShowAndTransport) {
    // Each value set here differs from what a fresh show would be expected to hold or from its
    // neighbours in the reply, so a field wired to the wrong source shows up.
    s->document().editShow([](ShowSet& show) { show.name = "Gala"; });
    s->document().setIsDirty(true);
    s->playback().setSelectedButtonId(bravo.id);
    s->playback().modes().setInstantPlay(false);
    s->playback().modes().setMultiPlay(false);
    route("POST", "/v1/master-volume", R"({"value":0.8})");
    route("POST", "/v1/fire", R"({"index":0})");
    // Moves the playhead from 0 to 1, so Bravo is on standby, and brings up the stacks workspace
    // as a side effect. That is why the mode below is "stacks" although a pad was fired.
    route("POST", "/v1/standby", R"({"delta":1})");
    rig.advance(0.05);

    const auto r = route("GET", "/v1/status");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(keys(r.body), (std::set<std::string>{"ok", "api", "companion", "app", "show", "dirty", "mode", "playing",
                                                   "paused", "stackRunning", "masterVolume", "instantPlay", "multiPlay",
                                                   "sounds", "selectedPadId", "board", "stack", "remoteURL"}));
    EXPECT_EQ(r.body["show"], "Gala");
    EXPECT_EQ(r.body["dirty"], true);
    EXPECT_EQ(r.body["mode"], "stacks");
    EXPECT_EQ(r.body["playing"], true);
    EXPECT_EQ(r.body["paused"], false);
    EXPECT_EQ(r.body["stackRunning"], false);
    // Widened from single precision, not rounded back to 0.8.
    EXPECT_EQ(r.body["masterVolume"].get<double>(), double(0.8f));
    // The volume is held as a float: 0.8 becomes 0.8f, which widens to about 0.800000011920929.
    // This line fails if someone rounds the value for display on its way out.
    EXPECT_NE(r.body["masterVolume"].get<double>(), 0.8);
    EXPECT_EQ(r.body["instantPlay"], false);
    EXPECT_EQ(r.body["multiPlay"], false);
    // Only one pad was fired, so the two here counts what the show holds and not what is sounding.
    EXPECT_EQ(r.body["sounds"], 2);
    EXPECT_EQ(r.body["selectedPadId"], bravo.id.string());
    // The page has twelve positions: Alpha, the placeholder, Bravo and nine blanks. The
    // placeholder is not counted as a pad, which leaves 11.
    EXPECT_EQ(r.body["board"], (Json{{"index", 0},
                                     {"letter", "A"},
                                     {"name", "Board A"},
                                     {"pageIndex", 0},
                                     {"pageName", "Main"},
                                     {"padsOnPage", 11}}));
    EXPECT_EQ(r.body["stack"], (Json{{"id", mainStack().id.string()},
                                     {"name", "Main Stack"},
                                     {"playhead", 1},
                                     {"stepCount", 2},
                                     {"standbyTitle", "Bravo"}}));
    EXPECT_EQ(r.body["remoteURL"], host->url);
}

TEST_F(RemoteHandlerTest, StatusWithoutABoardOrAStack) {
    s->document().editShow([](ShowSet& show) {
        // The show has two boards, so 7 selects none. The reply keeps the index as it is and
        // leaves the letter and names empty rather than failing.
        show.selectedGroupIndex = 7;
        show.stacks.reset();
    });
    s->playback().setSelectedButtonId(std::nullopt);
    const auto r = route("GET", "/v1/status");
    EXPECT_EQ(r.body["board"],
              (Json{{"index", 7}, {"letter", ""}, {"name", ""}, {"pageIndex", 0}, {"pageName", ""}, {"padsOnPage", 11}}))
        << "the pads counted are those of the first board's page, which the board shows";
    // Id and name are null here, while standbyTitle is an empty string and the numbers are 0.
    // Clients can rely on these types, so null and "" are not interchangeable.
    EXPECT_EQ(r.body["stack"],
              (Json{{"id", nullptr}, {"name", nullptr}, {"playhead", 0}, {"stepCount", 0}, {"standbyTitle", ""}}));
    EXPECT_EQ(r.body["selectedPadId"], nullptr);
    EXPECT_FALSE(s->document().show().stacks) << "status creates no stack";
}

TEST_F(RemoteHandlerTest, BoardsListEveryBoardAndPage) {
    // The page is changed on the board that is not selected, which shows that each board reports
    // its own page and that the listing does not use the selected board's page for all.
    s->document().editShow([](ShowSet& show) { show.groups[1].selectedPageIndex = 1; });
    const auto r = route("GET", "/v1/boards");
    EXPECT_EQ(r.status, 200);
    // The listings carry no "ok" member, unlike health, status and the replies to commands.
    EXPECT_FALSE(r.body.contains("ok"));
    EXPECT_EQ(r.body["selectedBoardIndex"], 0);
    const auto& show = s->document().show();
    ASSERT_EQ(r.body["boards"].size(), 2u);
    const Json a = r.body["boards"][0], b = r.body["boards"][1];
    EXPECT_EQ(a, (Json{{"index", 0},
                       {"id", show.groups[0].id.string()},
                       {"letter", "A"},
                       {"name", "Board A"},
                       {"selected", true},
                       {"selectedPageIndex", 0},
                       {"pages", Json::array({{{"index", 0},
                                               {"id", show.groups[0].pages[0].id.string()},
                                               {"name", "Main"},
                                               {"padCount", 11}}})}}));
    EXPECT_EQ(b["selected"], false);
    EXPECT_EQ(b["selectedPageIndex"], 1);
    EXPECT_EQ(b["pages"][1], (Json{{"index", 1}, {"id", show.groups[1].pages[1].id.string()}, {"name", "Two"}, {"padCount", 2}}));
}

TEST_F(RemoteHandlerTest, PadsKeepTheirPositionsPastPlaceholders) {
    TempFolder files;
    const std::string present = (files / "present.wav").string();
    writeWav(present, {{0.0f}, {0.0f}}, 48000, 16);
    // Slot, kind, path: what `hasFile` and `missing` say of it.
    struct Row {
        int slot;
        ButtonKind kind;
        std::optional<std::string> path;
        bool hasFile, missing;
    };
    // hasFile means that a path is set, not that the file exists: the MIDI pad with gone.mid has a
    // file and is missing too. Without a path, sound and video pads count as missing, while MIDI
    // and light pads do not, since they can work without one. An empty path is treated like none.
    const std::vector<Row> rows{{3, ButtonKind::sound, "", false, true},
                                {4, ButtonKind::video, std::nullopt, false, true},
                                {5, ButtonKind::midi, std::nullopt, false, false},
                                {6, ButtonKind::light, "", false, false},
                                {7, ButtonKind::midi, (files / "gone.mid").string(), true, true},
                                {8, ButtonKind::sound, present, true, false},
                                {9, ButtonKind::light, present, true, false}};
    for (const auto& row : rows)
        rig.editPad(row.slot, [&](SoundButton& b) {
            b.kind = row.kind;
            b.filePath = row.path;
            b.hotkey = row.slot == 5 ? std::optional<std::string>("m") : std::nullopt;
        });
    // Selects slot 5, so exactly one row below expects selected to be true.
    s->playback().setSelectedButtonId(rig.pad(5).id);

    const auto r = route("GET", "/pads");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.contains("ok"));
    EXPECT_EQ(r.body["boardIndex"], 0);
    EXPECT_EQ(r.body["pageIndex"], 0);
    const Json& pads = r.body["pads"];
    ASSERT_EQ(pads.size(), 11u) << "the placeholder is left out";
    EXPECT_EQ(pads[0], (Json{{"index", 0},
                             {"id", alpha.id.string()},
                             {"title", "Alpha"},
                             {"kind", "sound"},
                             {"hotkey", ""},
                             {"hasFile", true},
                             {"missing", false},
                             {"selected", false}}));
    EXPECT_EQ(pads[1]["index"], 2) << "Bravo keeps the position the placeholder pushed it to";
    for (const auto& row : rows) {
        // Only the placeholder at position 1 is left out, so each later pad stands one place
        // earlier in the array than on the page: slot 3 is entry 2, slot 9 is entry 8. The index
        // field still says 3 and 9.
        const Json& pad = pads[std::size_t(row.slot - 1)];
        EXPECT_EQ(pad["index"], row.slot);
        EXPECT_EQ(pad["kind"], json::toRaw(row.kind)) << row.slot;
        EXPECT_EQ(pad["hasFile"], row.hasFile) << row.slot;
        EXPECT_EQ(pad["missing"], row.missing) << row.slot;
        EXPECT_EQ(pad["selected"], row.slot == 5) << row.slot;
    }
    EXPECT_EQ(pads[4]["hotkey"], "m");

    // A pad's listed position is the one it is fired by.
    for (const auto& pad : pads) {
        performed.clear();
        // Sends the listed index with no id, then compares the id of the pad that was fired. A
        // handler that counted positions without placeholders would fire the wrong pad from Bravo
        // on.
        const auto fired = send({C::Fire{{}, pad["index"].get<std::int64_t>()}});
        EXPECT_EQ(bodyOf(fired)["id"], pad["id"]);
    }
    EXPECT_EQ(bodyOf(send({C::Fire{{}, 1}}))["fired"], "Gap") << "a placeholder is a position and can be fired";
}

TEST_F(RemoteHandlerTest, StacksListStepsWithTheirTitlesAndStandby) {
    // The steps built here cover each source of a listed title. An existing pad's title wins, even
    // an empty one over the step's "Own"; with the pad gone the step's own title is used, as for
    // "Walk-in"; with neither, a dash is shown.
    const SoundButton untitled = rig.editPad(3, [](SoundButton& b) { b.title = ""; });
    StackStep gone;
    gone.buttonId = Uuid::random();
    StackStep named = gone;
    // The copy took over the other step's id along with its missing pad, so it needs a fresh one
    // to be a step of its own.
    named.id = Uuid::random();
    named.title = "Walk-in";
    named.armed = false;
    StackStep ownEmpty;
    ownEmpty.buttonId = untitled.id;
    ownEmpty.title = "Own";
    s->document().editShow([&](ShowSet& show) {
        auto& steps = show.stacks->front().steps;
        steps.push_back(gone);
        steps.push_back(named);
        steps.push_back(ownEmpty);
        Quorvale second;
        second.name = "Encore";
        second.steps.push_back(stepA);
        show.stacks->push_back(second);
    });
    // Moves the playhead from 0 to 2, the step whose pad does not exist, so standby is checked on
    // a step that has nothing to fire.
    route("POST", "/v1/standby", R"({"delta":2})");

    const auto r = route("GET", "/v1/stacks");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.contains("ok"));
    EXPECT_EQ(r.body["activeStackId"], mainStack().id.string());
    EXPECT_EQ(r.body["stackPlayhead"], 2);
    EXPECT_EQ(r.body["stackRunning"], false);
    ASSERT_EQ(r.body["stacks"].size(), 2u);
    const Json main = r.body["stacks"][0];
    EXPECT_EQ(main["name"], "Main Stack");
    EXPECT_EQ(main["active"], true);
    EXPECT_EQ(main["playhead"], 2);
    ASSERT_EQ(main["steps"].size(), 5u);
    EXPECT_EQ(main["steps"][0], (Json{{"index", 0},
                                      {"id", stepA.id.string()},
                                      {"buttonId", alpha.id.string()},
                                      {"title", "Alpha"},
                                      {"armed", true},
                                      {"standby", false}}));
    EXPECT_EQ(main["steps"][2]["title"], "—") << "a deleted pad and no title of its own";
    EXPECT_EQ(main["steps"][2]["standby"], true);
    EXPECT_EQ(main["steps"][3]["title"], "Walk-in");
    EXPECT_EQ(main["steps"][3]["armed"], false);
    EXPECT_EQ(main["steps"][4]["title"], "") << "the pad's title, even empty";
    const Json encore = r.body["stacks"][1];
    EXPECT_EQ(encore["active"], false);
    // The playhead belongs to the active stack. Encore reports 0 but marks no step as standby,
    // since otherwise its first step would look ready for the next GO.
    EXPECT_EQ(encore["playhead"], 0);
    EXPECT_EQ(encore["steps"][0]["standby"], false);

    // A show without stacks gets one before it is listed.
    s->document().editShow([](ShowSet& show) { show.stacks.reset(); });
    const auto fresh = route("GET", "/stacks");
    ASSERT_EQ(fresh.body["stacks"].size(), 1u);
    EXPECT_EQ(fresh.body["stacks"][0]["name"], "Main Stack");
    // The new stack is also made the active one, so a client gets a valid id to work with from the
    // same reply.
    EXPECT_EQ(fresh.body["activeStackId"], fresh.body["stacks"][0]["id"]);
}

// ---- Commands --------------------------------------------------------------------------------------------

// Every command that acts is one ShowCommand through perform, reported once (the stacks workspace first is
// part of it); the listings and selections perform nothing.
struct PathCase {
    const char* name;
    std::string method, path, body;
    int status;
    // The exact list expected. An empty one means that the route must not perform any command, be
    // it because it only reads or selects or because it was rejected.
    std::vector<std::string> performed;
    // GoogleTest finds this by argument lookup and prints the case's name in a failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class RemoteCommandPath : public RemoteHandlerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RemoteCommandPath, ActsThroughPerformOnly) {
    const auto& c = GetParam();
    // Gives fire-selected a pad to fire; without a selection that route replies 400. Selecting is
    // not a performed command, as the cases with an empty list confirm.
    s->playback().setSelectedButtonId(alpha.id);
    const auto r = route(c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status) << r.jsonText();
    // Compares the whole list, so a command performed twice fails, and so does a separate
    // workspace command beside a GO or a standby move.
    EXPECT_EQ(performed, c.performed);
}

// Two names differ from their routes: stop performs hardStop and fade performs stopAllSounds.
// Standby with an empty body ends as a zero move and is refused with 400. GoogleTest builds test
// names from the case names, so these must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Routes, RemoteCommandPath,
    ::testing::Values(PathCase{"Stop", "POST", "/v1/stop", "", 200, {"hardStop"}},
                      PathCase{"Fade", "POST", "/v1/fade", "", 200, {"stopAllSounds"}},
                      PathCase{"Go", "POST", "/v1/go", "", 200, {"stackGo"}},
                      PathCase{"Pause", "POST", "/v1/pause", "", 200, {"togglePause"}},
                      PathCase{"Fire", "POST", "/v1/fire", R"({"index":2})", 200, {"firePad"}},
                      PathCase{"FireSelected", "POST", "/v1/fire-selected", "", 200, {"fireSelectedPad"}},
                      PathCase{"Standby", "POST", "/v1/standby", R"({"delta":-1})", 200, {"moveStandby"}},
                      PathCase{"Reset", "POST", "/v1/reset-playhead", "", 200, {"stackResetPlayhead"}},
                      PathCase{"Volume", "POST", "/v1/master-volume", R"({"value":0.5})", 200, {"setMasterVolume"}},
                      PathCase{"Workspace", "POST", "/v1/workspace", R"({"mode":"stacks"})", 200, {"setWorkspaceMode"}},
                      PathCase{"SelectBoard", "POST", "/v1/select-board", R"({"index":1})", 200, {}},
                      PathCase{"SelectPage", "POST", "/v1/select-page", R"({"index":0})", 200, {}},
                      PathCase{"SelectStack", "POST", "/v1/select-stack", R"({"index":0})", 200, {}},
                      PathCase{"Status", "GET", "/v1/status", "", 200, {}},
                      PathCase{"Stacks", "GET", "/v1/stacks", "", 200, {}},
                      PathCase{"FireMissing", "POST", "/v1/fire", R"({"index":99})", 404, {}},
                      PathCase{"StandbyZero", "POST", "/v1/standby", "", 400, {}},
                      PathCase{"Unknown", "POST", "/v1/panic", "", 404, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every error reply, exactly, and a rejected command leaves the store as it was.
struct ErrorCase {
    const char* name;
    // Holds a finished command rather than a route, so the case tests the handler alone and can
    // use index values at the limits of 64 bits.
    RemoteCommand command;
    int status;
    std::string error;
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class RemoteErrors : public RemoteHandlerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RemoteErrors, ReplyAndNothingChanged) {
    const auto& c = GetParam();
    // Taken just before the command, so it includes all of the set-up and any difference
    // afterwards comes from the rejected command.
    const std::string before = storeState();
    const auto r = send(c.command);
    EXPECT_EQ(r.status, c.status);
    // Compares the full body: an error reply holds its text and nothing more, not even an "ok" set
    // to false.
    EXPECT_EQ(r.body, (Json{{"error", c.error}}));
    EXPECT_EQ(storeState(), before);
}

// One random id that belongs to nothing in the show. It must stand above the suite that uses it,
// and the stack selection test further down uses it too.
const Uuid kStranger = Uuid::random();

// The bounds are the first values outside: 12 on a page of positions 0 to 11, page 1 on a board
// with one page, stack 1 where there is one stack. For a pad the id decides even beside a valid
// index, and for a board so does the letter, even an empty one. A bad board index gives 400 with
// the "need" text, whereas a bad page or stack gives 404.
INSTANTIATE_TEST_SUITE_P(
    Replies, RemoteErrors,
    ::testing::Values(ErrorCase{"FireUnknownIdBesideGoodIndex", {C::Fire{kStranger, 0}}, 404, "pad not found"},
                      ErrorCase{"FireIndexPastPage", {C::Fire{{}, 12}}, 404, "pad not found"},
                      ErrorCase{"FireNegativeIndex", {C::Fire{{}, -1}}, 404, "pad not found"},
                      ErrorCase{"FireHugeIndex", {C::Fire{{}, INT64_MAX}}, 404, "pad not found"},
                      ErrorCase{"FireNothing", {C::Fire{}}, 404, "pad not found"},
                      ErrorCase{"FireSelectedNone", {C::FireSelected{}}, 400, "no selected pad"},
                      ErrorCase{"BoardLetterUnknownBesideGoodIndex", {C::SelectBoard{0, "Z"}}, 404, "board letter not found"},
                      ErrorCase{"BoardEmptyLetter", {C::SelectBoard{{}, ""}}, 404, "board letter not found"},
                      ErrorCase{"BoardIndexPastEnd", {C::SelectBoard{5, {}}}, 400, "need index or letter"},
                      ErrorCase{"BoardIndexNegative", {C::SelectBoard{INT64_MIN, {}}}, 400, "need index or letter"},
                      ErrorCase{"BoardNothing", {C::SelectBoard{}}, 400, "need index or letter"},
                      ErrorCase{"PageNoIndex", {C::SelectPage{}}, 400, "need index"},
                      ErrorCase{"PagePastEnd", {C::SelectPage{1}}, 404, "page not found"},
                      ErrorCase{"PageNegative", {C::SelectPage{-1}}, 404, "page not found"},
                      ErrorCase{"StackUnknownId", {C::SelectStack{kStranger, {}}}, 404, "stack not found"},
                      ErrorCase{"StackIndexPastEnd", {C::SelectStack{{}, 1}}, 404, "stack not found"},
                      ErrorCase{"WorkspaceNoMode", {C::Workspace{}}, 400, "need mode: board | stacks"},
                      ErrorCase{"WorkspaceOtherMode", {C::Workspace{"desk"}}, 400, "mode must be board or stacks"},
                      ErrorCase{"WorkspacePaddedMode", {C::Workspace{" stacks"}}, 400, "mode must be board or stacks"},
                      ErrorCase{"VolumeNoValue", {C::MasterVolume{}}, 400, "need value 0…1"},
                      ErrorCase{"StandbyZero", {C::MoveStandby{0}}, 400, "need delta ±1 (or non-zero)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteHandlerTest, PageNotFoundWhenNoBoardIsSelected) {
    // Page 0 exists on the first board, but a page is looked up on the selected board only. The
    // selection does not fall back to the first board as the pad count in the status reply does.
    s->document().editShow([](ShowSet& show) { show.selectedGroupIndex = -1; });
    EXPECT_EQ(send({C::SelectPage{0}}).body, (Json{{"error", "page not found"}}));
}

TEST_F(RemoteHandlerTest, FireSelectedWithoutPadSaysSoOnTheStatusLine) {
    // A known text to start from, so that the check below proves the message was written by this
    // request.
    s->shell().setStatusMessage("before");
    EXPECT_EQ(route("POST", "/fire-selected").status, 400);
    EXPECT_EQ(s->shell().statusMessage(), "Select a pad first (arrows or click)");
}

TEST_F(RemoteHandlerTest, UnknownEchoesThePathAndListsTheRoutes) {
    const auto r = route("GET", "/V1/Nothing");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(keys(r.body), (std::set<std::string>{"error", "path", "api", "companion", "try"}));
    EXPECT_EQ(r.body["error"], "unknown path");
    // The path comes back with its letter case kept, so a client sees just what it sent. An
    // unknown companion op is different: it is echoed in lower case, as the last check shows with
    // "Next".
    EXPECT_EQ(r.body["path"], "/V1/Nothing");
    EXPECT_EQ(r.body["api"], "1.2.0");
    EXPECT_EQ(r.body["companion"], "0.0.1");
    ASSERT_EQ(r.body["try"].size(), 19u);
    EXPECT_EQ(r.body["try"][0], "GET /v1/health");
    EXPECT_EQ(r.body["try"][18], "POST /v1/reset-playhead");
    EXPECT_EQ(send(C::parseBle(R"({"op":"Next"})")).body["path"], "next");
}

TEST_F(RemoteHandlerTest, FireByIdOrIndexRepliesWithThePad) {
    // An id is looked up in the whole show, whatever the index says.
    rig.editPad(4, [](SoundButton& b) { b.title = "Elsewhere"; });
    // A copy of a pad on the second page of the board that is not selected, so neither the
    // selection nor the page can lead to it.
    const auto padB = s->document().show().groups[1].pages[1].buttons[0];
    // The index 99 lies past the page and would give 404 by itself. The reply is 200 because the
    // id is found first.
    auto r = send({C::Fire{padB.id, 99}});
    EXPECT_EQ(r.status, 200);
    // Read through bodyOf because a fire reply may carry finished text in place of a tree;
    // checking the body member directly could compare against an empty value.
    EXPECT_EQ(bodyOf(r), (Json{{"ok", true}, {"fired", padB.title}, {"id", padB.id.string()}}));
    r = route("POST", "/fire", R"({"index":2})");
    EXPECT_EQ(bodyOf(r), (Json{{"ok", true}, {"fired", "Bravo"}, {"id", bravo.id.string()}}));
    // An odd title is written as the tree writes it, and one that is not UTF-8 gives the tree's "{}".
    for (const std::string title : {"Say \"Go\" \\ now\t\x01", "Zoë — ☃ 𝄞", "bad \xC3"}) {
        const auto odd = rig.editPad(4, [&](SoundButton& b) { b.title = title; });
        r = route("POST", "/fire", R"({"index":4})");
        EXPECT_EQ(r.status, 200);
        // Both sides are compared as text, byte for byte, which ties the directly written reply to
        // the JSON library's escaping. The last title ends in a lead byte without its
        // continuation, so its text is "{}", yet the status stays 200.
        EXPECT_EQ(r.jsonText(),
                  (RemoteResponse{200, Json{{"ok", true}, {"fired", title}, {"id", odd.id.string()}}}.jsonText()));
    }
}

TEST_F(RemoteHandlerTest, FireThroughTheHandlerSoundsAndStopSilences) {
    auto r = route("POST", "/v1/fire", R"({"index":2})");
    ASSERT_EQ(r.status, 200);
    rig.advance(0.3);
    // Alpha was set up at 0.25 and Bravo at 0.5, so the level alone tells which pad is sounding.
    EXPECT_NEAR(rig.levelAt(0.25), 0.5f, 0.01f) << "Bravo plays at its level";
    EXPECT_TRUE(s->engine().isPlaying());

    r = send(C::parseBle(R"({"op":"stop"})"));
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"action", "hardStop"}}));
    rig.settle();
    // Order matters here: settle first, then drop what was captured, then let time pass. Otherwise
    // sound from before the stop would be found in the capture. A negative result from firstAbove
    // means that no sample passed the threshold.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_LT(rig.firstAbove(0.001f), 0) << "silence after the hard stop";
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::board) << "stop leaves the workspace";

    // The companion fires by index too, and a fade stop fades rather than cutting.
    send(C::parseBle(R"({"op":"fire","index":0})"));
    rig.advance(0.3);
    EXPECT_NEAR(rig.levelAt(0.25), 0.25f, 0.01f);
    r = route("POST", "/fade");
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"action", "fadeStop"}}));
    // Emptying the capture makes its time start at the fade, so 0.01 is the beginning of the fade
    // and 0.15 well into it, both inside the 0.2 seconds played next.
    rig.hardware->clearCapture();
    rig.advance(0.2);
    const float early = std::fabs(rig.levelAt(0.01)), later = std::fabs(rig.levelAt(0.15));
    EXPECT_GT(early, 0.01f) << "still sounding as the fade begins";
    // Only asks for a falling level, not for a certain curve or length, so the fade time can
    // change without breaking the test.
    EXPECT_LT(later, early);
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::board);
}

TEST_F(RemoteHandlerTest, GoStandbyAndResetSwitchToStacksFirst) {
    auto r = route("POST", "/v1/go");
    // The playhead in the reply is the one after the GO: step 0 was fired and step 1 is now on
    // standby.
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"action", "go"}, {"playhead", 1}, {"stackId", mainStack().id.string()}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
    rig.advance(0.3);
    EXPECT_NEAR(rig.levelAt(0.25), 0.25f, 0.01f) << "GO fired Alpha's step";

    // Goes back to the board before each command, since otherwise the switch made by the one
    // before would hide a command that does not switch.
    s->view().setWorkspaceMode(WorkspaceMode::board);
    r = route("POST", "/v1/standby", R"({"delta":1})");
    // With two steps, playhead 2 means past the last one. That is a valid resting place with
    // nothing on standby, hence the empty title.
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"action", "standby"}, {"delta", 1}, {"playhead", 2}, {"standbyTitle", ""}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
    // "by" is accepted as another name for "delta"; the move takes the playhead from 2 back to 1.
    r = route("POST", "/standby", R"({"by":-1})");
    EXPECT_EQ(r.body["playhead"], 1);
    EXPECT_EQ(r.body["standbyTitle"], "Bravo");

    s->view().setWorkspaceMode(WorkspaceMode::board);
    r = route("POST", "/v1/reset-playhead");
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"action", "resetPlayhead"}, {"playhead", 0}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
}

TEST_F(RemoteHandlerTest, StandbyOfAnySizeStopsAtTheEnds) {
    // Deltas a client may send that pass the stack's ends by far: never an overflow, always an end.
    const std::vector<std::pair<std::int64_t, std::int64_t>> moves{
        {INT64_MAX, 2}, {INT64_MAX, 2}, {INT64_MIN, 0}, {INT64_MIN, 0}, {1, 1}, {-3, 0}, {5, 2}};
    // The playhead runs from 0 to 2 for two steps. The largest delta goes to 2 and, sent again
    // from there, stays at 2, where a plain addition would overflow. The smallest goes to 0 twice,
    // then 1 gives 1, -3 gives 0 and 5 gives 2.
    for (const auto& [delta, playhead] : moves) {
        const auto r = send({C::MoveStandby{delta}});
        EXPECT_EQ(r.status, 200);
        // The reply repeats the delta as it was sent, not the number of steps really moved; a
        // client reads the outcome from the playhead.
        EXPECT_EQ(r.body["delta"], delta);
        EXPECT_EQ(r.body["playhead"], playhead) << delta;
    }
}

TEST_F(RemoteHandlerTest, StandbyOnAnEmptyStackStillShowsStacks) {
    s->document().editShow([](ShowSet& show) { show.stacks->front().steps.clear(); });
    const auto r = route("POST", "/v1/standby", R"({"delta":1})");
    // A move that cannot go anywhere is still a success: only a delta of zero is refused, not an
    // empty stack.
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"action", "standby"}, {"delta", 1}, {"playhead", 0}, {"standbyTitle", ""}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
}

TEST_F(RemoteHandlerTest, PauseRepliesWithTheStateAfterTheToggle) {
    // Something has to be playing for the pause to take hold. The two toggles then give true and
    // false, which a reply built before the toggle would give the wrong way round.
    route("POST", "/fire", R"({"index":0})");
    rig.advance(0.05);
    EXPECT_EQ(route("POST", "/v1/pause").body, (Json{{"ok", true}, {"paused", true}}));
    EXPECT_EQ(send(C::parseBle(R"({"op":"PAUSE"})")).body, (Json{{"ok", true}, {"paused", false}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::board);
}

TEST_F(RemoteHandlerTest, FireSelectedFiresTheBoardSelection) {
    s->playback().setSelectedButtonId(bravo.id);
    EXPECT_EQ(route("POST", "/v1/fire-selected").body, (Json{{"ok", true}, {"action", "fireSelected"}}));
    // The reply names no pad, so the test listens instead: 0.5 is Bravo's level, and Alpha would
    // read 0.25.
    rig.advance(0.3);
    EXPECT_NEAR(rig.levelAt(0.25), 0.5f, 0.01f);
}

TEST_F(RemoteHandlerTest, SelectionsMoveTheBoardPageAndStack) {
    // Letter and index disagree here. The lower-case "b" finds board B at 1, and the reply gives
    // the letter as the show spells it.
    auto r = route("POST", "/select-board", R"({"letter":"b","index":0})");
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"boardIndex", 1}, {"letter", "B"}})) << "the letter wins over the index";
    EXPECT_EQ(s->document().show().selectedGroupIndex, 1);
    // A fractional index is cut off, not rounded: 1.9 becomes 1. Rounding up to 2 would fall
    // outside board B's two pages.
    r = route("POST", "/select-page", R"({"index":1.9})");
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"pageIndex", 1}}));
    EXPECT_EQ(s->document().show().groups[1].selectedPageIndex, 1);
    EXPECT_EQ(route("GET", "/v1/status").body["board"]["pageName"], "Two");
    r = route("POST", "/select-board", R"({"index":0})");
    // Selected by index, the reply has no letter member; it appears only when a letter was used.
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"boardIndex", 0}}));
    EXPECT_EQ(s->document().show().selectedGroupIndex, 0);

    Quorvale encore;
    encore.name = "Encore";
    encore.steps.push_back(stepB);
    s->document().editShow([&](ShowSet& show) { show.stacks->push_back(encore); });
    // Moves the playhead off 0 first, so the check after the selection shows that choosing another
    // stack starts it at its top.
    route("POST", "/standby", R"({"delta":1})");
    r = send({C::SelectStack{encore.id, 0}});
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"stackId", encore.id.string()}})) << "a known id needs no index";
    EXPECT_EQ(s->stacks().activeStackId(), encore.id);
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    // Stacks differ from pads here: an unknown id beside a valid index is not an error. The reply
    // then adds the index, by which a client can tell that its id was not the one used.
    r = send({C::SelectStack{kStranger, 0}});
    EXPECT_EQ(r.body, (Json{{"ok", true}, {"stackId", mainStack().id.string()}, {"index", 0}}))
        << "an unknown id falls back to the index";
    EXPECT_EQ(s->stacks().activeStackId(), mainStack().id);
}

TEST_F(RemoteHandlerTest, SelectStackMakesAStackFirst) {
    s->document().editShow([](ShowSet& show) { show.stacks.reset(); });
    // Index 0 would be past the end of a show without stacks, so the 200 shows that the stack is
    // made before the index is checked.
    const auto r = send({C::SelectStack{{}, 0}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["stackId"], mainStack().id.string());
    EXPECT_EQ(mainStack().name, "Main Stack");
}

TEST_F(RemoteHandlerTest, WorkspaceInAnyLetterCase) {
    // Case is ignored on the way in, and the reply gives the plain lower-case name.
    EXPECT_EQ(route("POST", "/workspace", R"({"mode":"STACKS"})").body, (Json{{"ok", true}, {"mode", "stacks"}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
    EXPECT_EQ(route("POST", "/workspace", R"({"mode":"Board"})").body, (Json{{"ok", true}, {"mode", "board"}}));
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::board);
}

TEST_F(RemoteHandlerTest, MasterVolumeIsClampedAndReadBackWidened) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Value sent, volume set.
    const std::vector<std::pair<double, float>> rows{{0.8, 0.8f}, {1.5, 1.0f}, {-0.2, 0.0f}, {1e300, 1.0f},
                                                     {0.3, 0.3f}, {nan, 0.0f}, {inf, 1.0f},  {-inf, 0.0f},
                                                     {1e-45, 1e-45f}};
    for (const auto& [sent, set] : rows) {
        const auto r = send({C::MasterVolume{sent}});
        EXPECT_EQ(r.status, 200) << sent;
        // Exact equality is meant: the volume has to be the float nearest to the value sent,
        // without any further arithmetic.
        EXPECT_EQ(s->playback().modes().masterVolume(), set) << sent;
        EXPECT_EQ(r.body, (Json{{"ok", true}, {"masterVolume", double(set)}})) << sent;
    }
    send({C::MasterVolume{0.8}});
    // Checks the written text as well, since a number formatted in single precision would come out
    // as 0.8 and hide the difference.
    EXPECT_NE(route("GET", "/v1/status").jsonText().find("\"masterVolume\":0.800000011920929"), std::string::npos);
}

TEST_F(RemoteHandlerTest, AGuardedHandlerOutlivesItsStore) {
    // The handle is kept by the test and does not keep the store alive. Calls before and after the
    // store's end go through the same handle, as they would from a server that outlives the store.
    const auto handle = guardedRemote(*s, host);
    EXPECT_EQ(handle({C::Health{}}).status, 200);
    // Lets pending draft writes finish before the store is destroyed, so that no background write
    // runs on into its teardown.
    rig.store->files().waitForDraftWrites();
    rig.store.reset();
    const auto r = handle({C::Fire{{}, 0}});
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, (Json{{"error", "store gone"}}));
}

// Random routes and bodies, hostile values included: every reply is 200, 400 or 404 with an object body
// that can be written as JSON; errors carry an "error" text.
TEST_F(RemoteHandlerTest, HostileInputGetsRepliesNeverACrash) {
    // A fixed seed makes the run repeat, so a failure printed with its path and body can be
    // brought back with the same build.
    std::mt19937 rng(1305);
    // Chosen for the edges of number handling: exponents no double can hold, integers one past the
    // unsigned and signed 64-bit ranges, negative zero and fractions, beside wrong types, an
    // embedded null character and a well-formed id that no pad has.
    const std::vector<std::string> values{"1e400", "-1e400", "null", "true", "\"\"", "[]", "{}", "-0", "2.5", "1",
                                          "0", "-1", "18446744073709551616", "-9223372036854775809",
                                          "9223372036854775807", "\"b\"", "\"STACKS\"", "\"\\u0000\"",
                                          "\"00000000-0000-0000-0000-000000000000\"", "0.0000001"};
    const std::vector<std::string> fields{"index", "id", "delta", "by", "value", "mode", "letter"};
    const auto& catalog = remote::endpointCatalog();
    for (int i = 0; i < 1500; ++i) {
        std::string body = "{";
        // Adds up to three fields with a comma after each but the last. The same name can come up
        // twice, so duplicate members are covered too.
        for (int k = int(rng() % 4); k > 0; --k)
            body += "\"" + fields[rng() % fields.size()] + "\":" + values[rng() % values.size()] + (k > 1 ? "," : "");
        body += "}";
        // Cuts about one body in eight to a random length from zero up to the full text, which
        // gives the parser broken and empty input.
        if (rng() % 8 == 0) body.resize(rng() % (body.size() + 1)); // truncated
        const auto& e = catalog[rng() % catalog.size()];
        std::string path(e.path);
        // The added byte can be any value, so some paths are not valid UTF-8. Their echo in the
        // error reply cannot be written as JSON text and comes out as "{}".
        if (rng() % 6 == 0) path += char(rng() % 256);
        RemoteResponse r;
        // One request in seven uses a method the catalogue does not have, which must end in a
        // normal error reply.
        ASSERT_NO_THROW(r = route(rng() % 7 ? std::string(e.method) : "DELETE", path, body)) << path << " " << body;
        EXPECT_TRUE(r.status == 200 || r.status == 400 || r.status == 404) << r.status;
        EXPECT_TRUE(bodyOf(r).is_object());
        // Holds in both directions: an error text without an error status fails just as an error
        // status without a text does. It reads the tree where there is one, since the text of an
        // unwritable reply has lost its error member.
        EXPECT_EQ(r.status != 200, bodyOf(r).contains("error")) << path << " " << body;
        EXPECT_TRUE(Json::accept(r.jsonText()));
        // Lets the audio run a little every 50 requests, so that fires, stops and pauses act on a
        // device that moves on and do not just pile up.
        if (i % 50 == 0) rig.advance(0.01);
    }
    // After all the random volumes the level must still lie between 0 and 1; a NaN that got
    // through would fail both comparisons.
    EXPECT_LE(s->playback().modes().masterVolume(), 1.0f);
    EXPECT_GE(s->playback().modes().masterVolume(), 0.0f);
}

TEST(RemoteResponseText, UnwritableBodyIsAnEmptyObject) {
    // The byte 0xFF cannot occur in UTF-8, so the JSON library refuses to write this string. The
    // reply must turn that into an empty object instead of letting an exception reach the caller.
    const RemoteResponse bad{404, Json{{"path", std::string("/v1/\xff")}}};
    EXPECT_EQ(bad.jsonText(), "{}");
    EXPECT_EQ(RemoteResponse::error(400, "need index").jsonText(), R"({"error":"need index"})");
}

} // namespace
