// The remote handler's replies. Success bodies carry "ok": true (the three listings carry none); errors
// carry a short lower-case "error" text. Identifiers are written as upper-case UUID text, an absent one as
// null; the master volume is the store's single-precision value widened to a double, not rounded.
#include "store/remote/RemoteHandler.h"

#include <QPointer>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/EngineFiring.h"
#include "model/CueKind.h"
#include "platform/remote/JsonObjectText.h"
#include "platform/remote/RemoteApiCatalog.h"
#include "platform/remote/TextCase.h"
#include "store/command/CommandPath.h"
#include "store/command/ShowCommand.h"
#include "store/command/ShowInput.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace {

using Json = nlohmann::json;
using C = RemoteCommand;

// The body must be a JSON object, or a null that turns into one, because a string key on an array
// throws. The status is fixed at 200, so refusals go through RemoteResponse::error instead.
RemoteResponse ok(Json body) {
    body["ok"] = true;
    return RemoteResponse{200, std::move(body)};
}

// Both branches are spelled as Json so that the conditional has one type. An absent id thus keeps
// its key in the reply.
Json idText(const std::optional<Uuid>& id) { return id ? Json(id->string()) : Json(nullptr); }


// Any mode other than stacks reads as "board".
const char* modeText(WorkspaceMode mode) { return mode == WorkspaceMode::stacks ? "stacks" : "board"; }

// The sign is tested before the cast, so a negative index never reaches the unsigned comparison.
// With a count of 3, indexes 0 to 2 pass and 3 fails; with a count of 0 nothing passes.
bool inRange(std::int64_t index, std::size_t count) { return index >= 0 && std::uint64_t(index) < count; }

// Counts by the same onLan test that pads() lists by. A page of 12 pads with 2 that fail it gives
// 10, although pad indexes on that page still run to 11.
int padCount(const SoundPage& page) {
    int n = 0;
    for (const auto& pad : page.buttons) n += cueKind(pad.kind).onLan ? 1 : 0;
    return n;
}

/// The board at the show's selected index, or none when the index names no board.
const SoundGroup* selectedBoard(const ShowSet& show) {
    // The pointer leads into the show's own list of boards, so it must not be kept across a
    // command or edit that may change the show.
    return inRange(show.selectedGroupIndex, show.groups.size()) ? &show.groups[std::size_t(show.selectedGroupIndex)]
                                                                : nullptr;
}

/// The file test is on the path as the show holds it, as the fire path opens it.
bool padMissing(const SoundButton& pad) {
    if (pad.filePath && !pad.filePath->empty()) {
        // With an error code the check does not throw. A path that cannot be examined makes
        // exists() return false and is therefore reported as missing.
        std::error_code ec;
        return !std::filesystem::exists(*pad.filePath, ec);
    }
    // Without a path, the answer depends on the kind alone: a pad whose kind carries no media has
    // nothing to miss.
    return carriesMedia(pad.kind);
}

} // namespace

// A null host is replaced by a StoppedRemoteHost, so host_ is never null and the readouts use it
// without a test.
RemoteHandler::RemoteHandler(Faces faces, std::shared_ptr<const RemoteHostFacts> host)
    : faces_(faces), host_(host ? std::move(host) : std::make_shared<StoppedRemoteHost>()) {}

// The returned function holds its own handler and may outlive the store. QPointer turns null when
// the store is destroyed, but it locks nothing, so the store must not be destroyed on another
// thread while a call is running.
RemoteHandler::Function RemoteHandler::guarded(Faces faces, QObject& store,
                                               std::shared_ptr<const RemoteHostFacts> host) {
    return [alive = QPointer<QObject>(&store),
            handler = RemoteHandler(faces, std::move(host))](const RemoteCommand& command) {
        // Answered before the handler is entered, so nothing behind the faces is touched once the
        // store has gone.
        if (!alive) return RemoteResponse::error(503, "store gone");
        return handler.handle(command);
    };
}

// The type held in the command picks one branch at compile time. Commands with parameters pass
// them on as c; the others call a method that takes none.
RemoteResponse RemoteHandler::handle(const RemoteCommand& command) const {
    return std::visit(
        [this](const auto& c) -> RemoteResponse {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, C::Fire>) return fire(c);
            else if constexpr (std::is_same_v<T, C::SelectBoard>) return selectBoard(c);
            else if constexpr (std::is_same_v<T, C::SelectPage>) return selectPage(c);
            else if constexpr (std::is_same_v<T, C::SelectStack>) return selectStack(c);
            else if constexpr (std::is_same_v<T, C::Workspace>) return workspace(c);
            else if constexpr (std::is_same_v<T, C::MasterVolume>) return masterVolume(c);
            else if constexpr (std::is_same_v<T, C::MoveStandby>) return moveStandby(c);
            else if constexpr (std::is_same_v<T, C::Unknown>) return unknown(c);
            else if constexpr (std::is_same_v<T, C::Health>) return health();
            else if constexpr (std::is_same_v<T, C::Info>) return info();
            else if constexpr (std::is_same_v<T, C::Status>) return status();
            else if constexpr (std::is_same_v<T, C::Boards>) return boards();
            else if constexpr (std::is_same_v<T, C::Pads>) return pads();
            else if constexpr (std::is_same_v<T, C::Stacks>) return stacks();
            else if constexpr (std::is_same_v<T, C::Stop>) {
                // run() returns nothing, so this reply names the action that was asked for and
                // does not report what it changed. The fade below works the same way.
                run(ShowInput::hardStop);
                return ok({{"action", "hardStop"}});
            } else if constexpr (std::is_same_v<T, C::Fade>) {
                run(ShowInput::fadeStop);
                return ok({{"action", "fadeStop"}});
            } else if constexpr (std::is_same_v<T, C::Go>) return go();
            else if constexpr (std::is_same_v<T, C::Pause>) return pause();
            else if constexpr (std::is_same_v<T, C::FireSelected>) return fireSelected();
            else {
                // The last branch is checked rather than assumed: a new alternative in the command
                // type stops the build here until it gets a branch of its own, instead of
                // resetting the playhead.
                static_assert(std::is_same_v<T, C::ResetPlayhead>);
                return resetPlayhead();
            }
        },
        command.value);
}

// ---- Commands --------------------------------------------------------------------------------------------

void RemoteHandler::run(ShowInput input) const { faces_.commands.performInput(InputRoute::remote, input); }

// Both overloads mark the input with InputRoute::remote and hand back no result. A handler that
// wants to report an outcome has to read the state after the call.
void RemoteHandler::run(const ShowCommand& command) const { faces_.commands.performInput(InputRoute::remote, command); }

RemoteResponse RemoteHandler::go() const {
    // Run first: the playhead and stack id in the reply are read afterwards and so describe the
    // state after the go.
    run(ShowInput::go);
    return ok({{"action", "go"},
               {"playhead", faces_.stacks.stackPlayhead()},
               {"stackId", idText(faces_.stacks.activeStackId())}});
}

RemoteResponse RemoteHandler::pause() const {
    run(ShowInput::pause);
    // Read back after the command, so the reply gives the resulting state and not an assumed one.
    return ok({{"paused", faces_.playback.modes().paused()}});
}

RemoteResponse RemoteHandler::fireSelected() const {
    // The same test fireSelectedPad makes; without a pad the command still runs, for its status line.
    const auto& selected = faces_.playback.selectedButtonId();
    // Settled before the run, since the command may change the selection or the show. Both an
    // empty selection and an id that names no pad count as not found.
    const bool found = selected && faces_.document.show().button(*selected);
    run(ShowInput::fireSelected);
    if (!found) return RemoteResponse::error(400, "no selected pad");
    return ok({{"action", "fireSelected"}});
}

RemoteResponse RemoteHandler::resetPlayhead() const {
    run(ShowInput::resetPlayhead);
    // The playhead is read back after the reset; the reply does not assume a value for it.
    return ok({{"action", "resetPlayhead"}, {"playhead", faces_.stacks.stackPlayhead()}});
}

// An id is looked up in the whole show, an index only on the current page, and the id wins when
// both are given. With neither, pad stays null and the answer is 404.
RemoteResponse RemoteHandler::fire(const RemoteCommand::Fire& c) const {
    const SoundButton* pad = nullptr;
    if (c.id) {
        pad = faces_.document.show().findButton(*c.id); // an unknown id never falls back to the index
    } else if (c.index) {
        // pad keeps an address inside this page after the block ends, so this must be the show's
        // own page. A copy, such as pads() works on, would leave the pointer dangling.
        const SoundPage& page = faces_.document.currentPageInPlace();
        if (inRange(*c.index, page.buttons.size())) pad = &page.buttons[std::size_t(*c.index)];
    }
    if (!pad) return RemoteResponse::error(404, "pad not found");
    // What the reply names is read before the fire, which may write the show.
    const Uuid id = pad->id;
    // This reply bypasses ok(), so the "ok" field is added by hand. The keys go in alphabetically,
    // the order in which the default Json type also keeps them.
    std::string reply =
        remote::JsonObjectText().string("fired", pad->title).string("id", id.string()).boolean("ok", true).take();
    // Fires by the copied id. From here on pad may point at something that has moved, so it is not
    // used again.
    run(ShowCommand::fire(id));
    return RemoteResponse::written(200, std::move(reply));
}

RemoteResponse RemoteHandler::selectBoard(const RemoteCommand::SelectBoard& c) const {
    const auto& groups = faces_.document.show().groups;
    // A letter takes precedence and the index is then ignored. Both sides are upper-cased: "b"
    // against boards A and B matches at i = 1 and replies with boardIndex 1 and letter "B". If two
    // boards share a letter, the first one wins.
    if (c.letter) {
        // A letter that names no board is an error even beside a good index.
        const std::string wanted = remote::upperCased(*c.letter);
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (remote::upperCased(groups[i].letter) == wanted) {
                faces_.editing.selectGroup(std::int64_t(i));
                return ok({{"boardIndex", std::int64_t(i)}, {"letter", wanted}});
            }
        return RemoteResponse::error(404, "board letter not found");
    }
    if (c.index && inRange(*c.index, groups.size())) {
        faces_.editing.selectGroup(*c.index);
        return ok({{"boardIndex", *c.index}});
    }
    // Reached without a letter, when the index is absent or out of range; both get the same 400.
    return RemoteResponse::error(400, "need index or letter");
}

RemoteResponse RemoteHandler::selectPage(const RemoteCommand::SelectPage& c) const {
    // An absent index is a malformed request and gets 400, while an index that names no page gets
    // 404 below.
    if (!c.index) return RemoteResponse::error(400, "need index");
    // Pages are counted within the selected board, so the same index can mean another page after
    // selectBoard. When no board is selected, the answer is 404.
    const SoundGroup* board = selectedBoard(faces_.document.show());
    if (!board || !inRange(*c.index, board->pages.size())) return RemoteResponse::error(404, "page not found");
    faces_.editing.selectPage(*c.index);
    return ok({{"pageIndex", *c.index}});
}

RemoteResponse RemoteHandler::selectStack(const RemoteCommand::SelectStack& c) const {
    // Must come before the stacks are read, so that the list below includes whatever this call
    // creates.
    faces_.files.ensureStacksExist();
    // A copy, empty when the show holds no stacks, so selecting a stack cannot disturb the loop or
    // the ids used in the reply.
    const auto stacks = faces_.document.show().stacks.value_or(std::vector<Quorvale>{});
    // An id that matches no stack falls through to the index, unlike in fire(). An unknown id sent
    // with index 1 selects the second stack, and the reply then carries "index" as well.
    if (c.id)
        for (const auto& stack : stacks)
            if (stack.id == *c.id) {
                faces_.stacks.selectStack(stack.id);
                return ok({{"stackId", stack.id.string()}});
            }
    if (c.index && inRange(*c.index, stacks.size())) {
        const Uuid id = stacks[std::size_t(*c.index)].id;
        faces_.stacks.selectStack(id);
        return ok({{"stackId", id.string()}, {"index", *c.index}});
    }
    return RemoteResponse::error(404, "stack not found");
}

RemoteResponse RemoteHandler::workspace(const RemoteCommand::Workspace& c) const {
    if (!c.mode) return RemoteResponse::error(400, "need mode: board | stacks");
    // Case is ignored, so "Stacks" is accepted. Any other word is refused before a command runs.
    const std::string mode = remote::lowerCased(*c.mode);
    if (mode != "board" && mode != "stacks") return RemoteResponse::error(400, "mode must be board or stacks");
    run(ShowCommand::workspaceMode(mode == "stacks" ? WorkspaceMode::stacks : WorkspaceMode::board));
    // Reads the mode from the view after the command, so the reply shows the mode in force rather
    // than the one requested.
    return ok({{"mode", modeText(faces_.view.workspaceMode())}});
}

RemoteResponse RemoteHandler::masterVolume(const RemoteCommand::MasterVolume& c) const {
    if (!c.value) return RemoteResponse::error(400, "need value 0…1");
    const double v = *c.value;
    // Every comparison with NaN is false, which leads it to the final 0. By the same chain 1.7
    // becomes 1.0 and -0.2 becomes 0.
    const double clamped = v >= 0 && v <= 1 ? v : v > 1 ? 1.0 : 0.0; // below 0 and not a number: 0
    run(ShowCommand::masterVolume(float(clamped)));
    // Reports the stored value, not the request: 0.7 passes through a float and comes back as
    // about 0.69999999.
    return ok({{"masterVolume", double(faces_.playback.modes().masterVolume())}});
}

RemoteResponse RemoteHandler::moveStandby(const RemoteCommand::MoveStandby& c) const {
    // Zero is refused before anything runs. Any other delta is passed on, so -2 is valid despite
    // the ±1 in the text.
    if (c.delta == 0) return RemoteResponse::error(400, "need delta ±1 (or non-zero)");
    run(ShowCommand::moveStandbyBy(c.delta));
    // "delta" repeats the request, while the playhead and title are read after the move and show
    // where standby ended up.
    return ok({{"action", "standby"},
               {"delta", c.delta},
               {"playhead", faces_.stacks.stackPlayhead()},
               {"standbyTitle", faces_.stacks.stackStandbyTitle()}});
}

RemoteResponse RemoteHandler::unknown(const RemoteCommand::Unknown& c) const {
    // Built without ok(), so the body carries no "ok" field. It returns the path it was given
    // together with the endpoints to try.
    return RemoteResponse{404,
                          {{"error", "unknown path"},
                           {"path", c.path},
                           {"api", remote::kApiVersion},
                           {"companion", remote::kCompanionVersion},
                           {"try", remote::endpointTryList()}}};
}

// ---- Readouts --------------------------------------------------------------------------------------------

RemoteResponse RemoteHandler::health() const {
    // Reads nothing from the show: "alive" is constant and only "listening" depends on the host.
    return ok({{"alive", true},
               {"api", remote::kApiVersion},
               {"companion", remote::kCompanionVersion},
               {"listening", host_->isListening()}});
}

RemoteResponse RemoteHandler::info() const {
    // Starts as an explicit array, since a default Json would be written as null if nothing were
    // added. Each braced list below is appended as one object.
    Json endpoints = Json::array();
    for (const auto& e : remote::endpointCatalog())
        endpoints.push_back({{"method", e.method}, {"path", e.path}, {"desc", e.desc}});
    return ok({{"app", remote::kAppName},
               {"api", remote::kApiVersion},
               {"companion", remote::kCompanionVersion},
               {"product", remote::kProductName},
               {"company", remote::kCompanyName},
               {"remoteURL", host_->listenURL()},
               {"bonjourType", remote::kBonjourType},
               {"bonjourName", host_->bonjourName()},
               {"authRequired", host_->authRequired()},
               {"authHeader", remote::kAuthHeader},
               {"pages", remote::kCompanionPages},
               {"endpoints", std::move(endpoints)}});
}

RemoteResponse RemoteHandler::status() const {
    // Unlike stacks(), this readout does not call ensureStacksExist(), so it reports the stacks as
    // they stand.
    const ShowSet& show = faces_.document.show();
    const Playback& play = faces_.playback;
    const CueStacks& cues = faces_.stacks;

    // Null when the selected index names no board. The reply then still gives the index as stored,
    // with empty names and page index 0.
    const SoundGroup* board = selectedBoard(show);
    const std::int64_t pageIndex = board ? board->selectedPageIndex : 0;
    // The stored page index is checked before it is used: one past the last page is still
    // reported, but with an empty page name.
    Json boardJson{{"index", show.selectedGroupIndex},
                   {"letter", board ? board->letter : ""},
                   {"name", board ? board->name : ""},
                   {"pageIndex", pageIndex},
                   {"pageName", board && inRange(pageIndex, board->pages.size())
                                    ? board->pages[std::size_t(pageIndex)].name
                                    : std::string()},
                   {"padsOnPage", padCount(faces_.document.currentPage())}};

    // With no active stack the id and name become null and the step count 0, so clients find the
    // same keys either way.
    const auto stack = cues.activeStack();
    Json stackJson{{"id", stack ? Json(stack->id.string()) : Json(nullptr)},
                   {"name", stack ? Json(stack->name) : Json(nullptr)},
                   {"playhead", cues.stackPlayhead()},
                   {"stepCount", stack ? std::int64_t(stack->steps.size()) : 0},
                   {"standbyTitle", cues.stackStandbyTitle()}};

    return ok({{"api", remote::kApiVersion},
               {"companion", remote::kCompanionVersion},
               {"app", remote::kAppName},
               {"show", show.name},
               {"dirty", faces_.document.isDirty()},
               {"mode", modeText(faces_.view.workspaceMode())},
               {"playing", faces_.firing.isPlaying()},
               {"paused", play.modes().paused()},
               {"stackRunning", cues.stackRunning()},
               {"masterVolume", double(play.modes().masterVolume())},
               {"instantPlay", play.modes().instantPlay()},
               {"multiPlay", play.modes().multiPlay()},
               {"sounds", play.nowPlaying().soundCount()},
               {"selectedPadId", idText(play.selectedButtonId())},
               {"board", std::move(boardJson)},
               {"stack", std::move(stackJson)},
               {"remoteURL", host_->listenURL()}});
}

RemoteResponse RemoteHandler::boards() const {
    const ShowSet& show = faces_.document.show();
    Json list = Json::array();
    // The position in the list is the index that selectBoard() accepts, and the inner loop's
    // position is the one for selectPage() once that board is selected.
    for (std::size_t i = 0; i < show.groups.size(); ++i) {
        const SoundGroup& board = show.groups[i];
        Json pages = Json::array();
        for (std::size_t j = 0; j < board.pages.size(); ++j) {
            const SoundPage& page = board.pages[j];
            pages.push_back({{"index", std::int64_t(j)},
                             {"id", page.id.string()},
                             {"name", page.name},
                             {"padCount", padCount(page)}});
        }
        // If the selected index names no board, every entry has "selected" false. The page index
        // is the board's own, so boards that are not selected report theirs too.
        list.push_back({{"index", std::int64_t(i)},
                        {"id", board.id.string()},
                        {"letter", board.letter},
                        {"name", board.name},
                        {"selected", std::int64_t(i) == show.selectedGroupIndex},
                        {"selectedPageIndex", board.selectedPageIndex},
                        {"pages", std::move(pages)}});
    }
    return RemoteResponse{200, {{"boards", std::move(list)}, {"selectedBoardIndex", show.selectedGroupIndex}}};
}

RemoteResponse RemoteHandler::pads() const {
    const ShowSet& show = faces_.document.show();
    const auto& selected = faces_.playback.selectedButtonId();
    // Works on a copy of the current page, which is enough here because no pointer to a pad leaves
    // the loop.
    const SoundPage page = faces_.document.currentPage();
    Json list = Json::array();
    for (std::size_t i = 0; i < page.buttons.size(); ++i) {
        const SoundButton& pad = page.buttons[i];
        // Positions 0, 1 and 2 with 1 skipped are listed as indexes 0 and 2, and fire() with index
        // 2 reaches that last pad.
        if (!cueKind(pad.kind).onLan) continue; // its position still counts
        // "missing" checks the disk for each listed pad that has a path, so the listing costs file
        // lookups. With no pad selected, the empty optional equals no id and "selected" is false
        // throughout.
        list.push_back({{"index", std::int64_t(i)},
                        {"id", pad.id.string()},
                        {"title", pad.title},
                        {"kind", json::toRaw(pad.kind)},
                        {"hotkey", pad.hotkey.value_or("")},
                        {"hasFile", pad.filePath && !pad.filePath->empty()},
                        {"missing", padMissing(pad)},
                        {"selected", selected == pad.id}});
    }
    const SoundGroup* board = selectedBoard(show);
    return RemoteResponse{200,
                          {{"pads", std::move(list)},
                           {"boardIndex", show.selectedGroupIndex},
                           {"pageIndex", board ? board->selectedPageIndex : 0}}};
}

RemoteResponse RemoteHandler::stacks() const {
    // This listing may write to the show, so the call comes before any reference into the show or
    // its stacks is taken.
    faces_.files.ensureStacksExist();
    const ShowSet& show = faces_.document.show();
    const CueStacks& cues = faces_.stacks;
    const auto& activeId = cues.activeStackId();
    Json list = Json::array();
    const auto stacks = show.stacks.value_or(std::vector<Quorvale>{});
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        const Quorvale& stack = stacks[i];
        // An empty active id equals no stack id, so without an active stack every entry is
        // inactive.
        const bool active = activeId == stack.id;
        Json steps = Json::array();
        for (std::size_t k = 0; k < stack.steps.size(); ++k) {
            const StackStep& step = stack.steps[k];
            // A step may have no pad, or an id that no longer finds one; both give an empty result
            // here.
            const auto pad = step.buttonId ? show.button(*step.buttonId) : std::nullopt;
            // The pad's current title wins over the step's own. A step titled "Intro" on a pad
            // titled "Rain" lists as "Rain", and as "Intro" once the pad is gone; a dash stands in
            // when the step has no title either.
            const std::string title = pad ? pad->title : !step.title.empty() ? step.title : "—";
            // Only the active stack can show a standby step, and none is marked when the playhead
            // matches no step index.
            steps.push_back({{"index", std::int64_t(k)},
                             {"id", step.id.string()},
                             {"buttonId", idText(step.buttonId)},
                             {"title", title},
                             {"armed", step.armed},
                             {"standby", active && std::int64_t(k) == cues.stackPlayhead()}});
        }
        // There is a single playhead, belonging to the active stack, so the others report 0.
        list.push_back({{"index", std::int64_t(i)},
                        {"id", stack.id.string()},
                        {"name", stack.name},
                        {"active", active},
                        {"playhead", active ? cues.stackPlayhead() : 0},
                        {"steps", std::move(steps)}});
    }
    // The playhead is repeated at the top level, where it is given even if no listed stack is
    // active.
    return RemoteResponse{200,
                          {{"stacks", std::move(list)},
                           {"activeStackId", idText(activeId)},
                           {"stackPlayhead", cues.stackPlayhead()},
                           {"stackRunning", cues.stackRunning()}}};
}

} // namespace qv
