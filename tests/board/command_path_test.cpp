// The one command path: every control that issues an operator command (dock button, menu bar item,
// in-window menu item, show keyboard key, mode pill, GO strip) hands one ShowCommand to AppStore::perform,
// and leaves the store as performing that command directly does. And every stop withdraws a pending
// pre-wait, measured in the dummy device's output.
#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/modes/ModeStrip.h"
#include "engine/AudioEngine.h"
#include "shell/ShellParts.h"
#include "shell/ShellTestSupport.h"
#include "shell/dock/TransportDock.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuKit.h"
#include "shell/theme/QVButton.h"
#include "stacks/GoStrip.h"
#include "stacks/StacksMenus.h"
#include "store/command/ShowCommand.h"
#include "store/command/ShowInput.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

using K = ShowCommand::Kind;

/// A rig with two playing-ready pads, a two-step stack, pad 0 selected and pad 0 sounding.
struct CommandRig {
    // Every row of the tests below starts from this state, so two rigs built one after the other
    // can be compared by `state()`. The pads and steps come before the selection and the fire,
    // which refer to them.
    CommandRig() {
        s = &rig.begin();
        a = rig.cachedPad(0, "Alpha", 0.25f, 4);
        b = rig.cachedPad(1, "Bravo", 0.5f, 4);
        rig.addStep(a);
        rig.addStep(b);
        // The selection is what Space and GO from Selection act on.
        s->playback().setSelectedButtonId(a.id);
        // Alpha is sounding before any control is pressed, so a stop, fade or pause has something
        // to change in the state.
        s->playback().fire(a);
        rig.advance(0.1);
        // Connected last, so nothing the preparation above performs is counted in `performed`. The
        // lambda holds this rig's address, so a CommandRig has to stay where it was constructed.
        QObject::connect(s, &AppStore::commandPerformed, s, [this](const ShowCommand& c) { performed.push_back(c); });
    }

    /// The store state a command may touch, with pads named by title (ids differ between rigs).
    std::string state() {
        // Rendering a little first lets the command take effect in the engine, but it also moves
        // the rig's time on by 0.05 s. Rigs to be compared must therefore have had `state()`
        // called equally often.
        rig.advance(0.05);
        std::string out;
        for (const auto& f : s->playback().modes().flags())
            out += std::string(title(f)) + ",";
        if (s->playback().modes().pauseLit()) out += "Pause,";
        if (s->playback().modes().autoFadeLit()) out += "Auto Fade,";
        out += " multi " + std::to_string(s->playback().modes().multiPlay());
        out += " instant " + std::to_string(s->playback().modes().instantPlay());
        out += " quantize " + std::to_string(s->playback().modes().quantizeStack());
        out += " monitor " + std::to_string(s->playback().modes().monitorMode());
        out += " paused " + std::to_string(s->engine().isPaused());
        // std::to_string prints a floating-point value with six decimals, so a smaller difference
        // in volume would not show in the comparison.
        out += " volume " + std::to_string(s->playback().modes().masterVolume());
        out += " playhead " + std::to_string(s->stacks().stackPlayhead());
        out += " running " + std::to_string(s->stacks().stackRunning());
        out += " workspace " + std::to_string(int(s->view().workspaceMode()));
        out += " status [" + s->shell().statusMessage() + "]";
        out += " sounding";
        // The pads are asked in the fixed order Alpha, Bravo, so the text does not depend on which
        // started first: with both playing it ends in "sounding Alpha Bravo", with neither in
        // plain "sounding".
        for (const auto& pad : {a, b})
            if (s->engine().isButtonPlaying(pad.id)) out += " " + pad.title;
        return out;
    }

    // The binary's one application, made before the rig and set up as every board fixture expects
    // (animations off, the shell's style) whichever test makes it first.
    GuiAppFirst gui;
    // Members are destroyed in reverse order of declaration, so the application declared above
    // outlives the rig and its store.
    PlaybackRig rig;
    // Points at the store that `rig.begin()` returns and does not own it; set by the constructor's
    // first statement, which the rest of the constructor depends on.
    AppStore* s = nullptr;
    SoundButton a, b;
    // The commands the store reported, in order, since the rig was set up. A test that reuses a
    // rig clears this between its cases.
    std::vector<ShowCommand> performed;
};

// Finds a menu's action by its title, or returns null, which callers must check. The menu is not
// opened here, so `aboutToShow` is emitted by hand for whatever the menu prepares on that signal.
// Actions `findCommand` does not know are then matched by their exact text, and among equal texts
// the last one wins.
QAction* item(QMenu* menu, const QString& title) {
    emit menu->aboutToShow();
    QAction* found = shell::findCommand(menu, title);
    if (!found)
        for (QAction* x : menu->actions())
            if (x->text() == title) found = x;
    return found;
}

// One row of the caller table: a control, how to press it, and the command it must equal.
// `command` takes the rig because pad ids differ between rigs, so a command naming a pad has to be
// built anew for each. A row that leaves `setup` out gets the default that does nothing.
struct Route {
    const char* caller;
    std::function<void(CommandRig&)> press;
    /// The command the press stands for (pads named in the rig given).
    std::function<ShowCommand(const CommandRig&)> command;
    /// Brings the rig where the control applies (both rigs of a row).
    std::function<void(CommandRig&)> setup = [](CommandRig&) {};
};

// Steps count from 0, so 1 is the second of the rig's two. From the top, a move back or a reset
// would have nowhere to go and the row would prove little.
void playheadOnSecond(CommandRig& r) { r.s->stacks().setStackPlayhead(1); }
// Sets the view directly instead of performing the workspace command: the caller test accepts
// exactly one reported command, and a setup that reported its own would break that count.
void inStacks(CommandRig& r) { r.s->view().setWorkspaceMode(WorkspaceMode::stacks); }

// Builds the menu as the menu bar does, through the builder passed in, and triggers one item. The
// menu has no parent, so the unique_ptr deletes it. A missing title ends just this helper; the
// test goes on and then fails on its count of performed commands.
void menuBar(CommandRig& r, QMenu* (*build)(const shell::MenuServices&, QWidget*), const char* title) {
    std::unique_ptr<QMenu> menu(build(shell::menuServices(*r.s, ShellParts{}), nullptr));
    QAction* action = item(menu.get(), title);
    ASSERT_TRUE(action) << title;
    action->trigger();
}

// The same for the tools menu inside the stacks window, whose titles differ from the menu bar's:
// "Release (fade stop)" here, "Release" there.
void toolsMenu(CommandRig& r, const char* title) {
    std::unique_ptr<QMenu> menu(stacks::stackToolsMenu(r.s->stacks(), r.s->shell(), *r.s, nullptr));
    QAction* action = item(menu.get(), title);
    ASSERT_TRUE(action) << title;
    action->trigger();
}

// The dock lives only for this call, so the caller passes a function that picks the button from it
// instead of the button itself.
void dock(CommandRig& r, const std::function<QVButton*(TransportDock&)>& button) {
    AppStore& s = *r.s;
    TransportDock d(s.playback(), s.stacks(), s.view(), s.shell(), s.document(), s.patch(), s);
    button(d)->click();
}

// Unlike the dock, the strip is given a size, shown and allowed a moment before its cell is looked
// up. That adds 0.01 s to the pressed rig's time which the directly performed one does not have,
// so `state()` must not hold anything that fine.
void pill(CommandRig& r, ModePillID id) {
    ModeStrip strip(r.s->playback(), r.s->view(), r.s->shell(), *r.s);
    strip.resize(900, 40);
    strip.show();
    r.rig.advance(0.01);
    const auto* cell = strip.cell(id);
    ASSERT_TRUE(cell) << title(id);
    cell->pill->click();
}

// Hands the key straight to the show keyboard's handler, with no widget or focus involved. Returns
// whether the handler took it. `chars` is the text the key types: the Space and digit rows give
// it, Escape and the arrows leave it empty.
bool key(CommandRig& r, int k, Qt::KeyboardModifiers mods = {}, std::string chars = {}) {
    return r.s->playback().handleShowKey({k, mods, std::move(chars)});
}

// For commands that carry nothing but their kind. Those with a value, such as `stopAll(true)` or
// `fire(id)`, are made by their own factories.
ShowCommand of(K k) { return ShowCommand::of(k); }

} // namespace

// Each route gets two fresh rigs: one has its control pressed, the other performs the expected
// command directly. The press must report that one command, and both stores must then read the
// same.
TEST(CommandPath, EveryCallerPerformsItsCommandAndLeavesTheStateOfPerform) {
    const std::vector<Route> routes{
        {"dock Stop", [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.stopButton(); }); },
         [](const CommandRig&) { return ShowCommand::stopAll(false); }},
        {"dock Pause", [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.pauseButton(); }); },
         [](const CommandRig&) { return of(K::togglePause); }},
        {"dock Multi",
         [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.chip(TransportDock::Chip::multi); }); },
         [](const CommandRig&) { return of(K::toggleMultiPlay); }},
        {"dock Instant",
         [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.chip(TransportDock::Chip::instant); }); },
         [](const CommandRig&) { return of(K::toggleInstantPlay); }},
        {"dock Quantize",
         [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.chip(TransportDock::Chip::quantize); }); },
         [](const CommandRig&) { return of(K::toggleQuantizeStack); }},
        {"dock Monitor",
         [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.chip(TransportDock::Chip::monitor); }); },
         [](const CommandRig&) { return of(K::toggleMonitorMode); }},
        {"menu Playback > Stop All", [](CommandRig& r) { menuBar(r, shell::buildPlaybackMenu, "Stop All"); },
         [](const CommandRig&) { return ShowCommand::stopAll(false); }},
        {"menu Playback > Pause", [](CommandRig& r) { menuBar(r, shell::buildPlaybackMenu, "Pause"); },
         [](const CommandRig&) { return of(K::togglePause); }},
        {"menu Playback > Next / Skip", [](CommandRig& r) { menuBar(r, shell::buildPlaybackMenu, "Next / Skip"); },
         [](const CommandRig&) { return of(K::playlistSkip); }},
        {"menu Playback > Fade Out", [](CommandRig& r) { menuBar(r, shell::buildPlaybackMenu, "Fade Out"); },
         [](const CommandRig&) { return ShowCommand::togglePill(ModePillID::fadeOut); }},
        {"menu Playback > Reset Page", [](CommandRig& r) { menuBar(r, shell::buildPlaybackMenu, "Reset Page"); },
         [](const CommandRig&) { return of(K::resetPage); }},
        {"menu Stacks > GO", [](CommandRig& r) { menuBar(r, shell::buildStacksMenu, "GO"); },
         [](const CommandRig&) { return of(K::stackGo); }},
        {"menu Stacks > Release", [](CommandRig& r) { menuBar(r, shell::buildStacksMenu, "Release"); },
         [](const CommandRig&) { return of(K::release); }},
        {"menu Stacks > Next Standby", [](CommandRig& r) { menuBar(r, shell::buildStacksMenu, "Next Standby"); },
         [](const CommandRig&) { return of(K::standbyNext); }},
        {"menu Stacks > Previous Standby",
         [](CommandRig& r) { menuBar(r, shell::buildStacksMenu, "Previous Standby"); },
         [](const CommandRig&) { return of(K::standbyPrevious); }, playheadOnSecond},
        {"menu Stacks > Reset Playhead", [](CommandRig& r) { menuBar(r, shell::buildStacksMenu, "Reset Playhead"); },
         [](const CommandRig&) { return of(K::stackResetPlayhead); }, playheadOnSecond},
        {"menu Stacks > GO from Selection",
         [](CommandRig& r) { menuBar(r, shell::buildStacksMenu, "GO from Selection"); },
         [](const CommandRig&) { return of(K::stackGoFromSelection); }},
        {"in-window tools > Release (fade stop)", [](CommandRig& r) { toolsMenu(r, "Release (fade stop)"); },
         [](const CommandRig&) { return of(K::release); }},
        {"in-window tools > Reset playhead to top", [](CommandRig& r) { toolsMenu(r, "Reset playhead to top"); },
         [](const CommandRig&) { return of(K::stackResetPlayhead); }, playheadOnSecond},
        {"GO strip GO",
         [](CommandRig& r) {
             // The strip is built on the rig's store and clicked without being shown.
             stacks::GoStrip strip(r.s->playback(), r.s->stacks(), r.s->document(), *r.s);
             strip.goButton()->click();
         },
         [](const CommandRig&) { return of(K::stackGo); }},
        {"GO strip Clear",
         [](CommandRig& r) {
             stacks::GoStrip strip(r.s->playback(), r.s->stacks(), r.s->document(), *r.s);
             strip.clearButton()->click();
         },
         [](const CommandRig&) { return of(K::clear); }},
        {"key Escape", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Escape)); },
         [](const CommandRig&) { return ShowCommand::stopAll(true); }},
        {"key Shift+Escape", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Escape, Qt::ShiftModifier)); },
         [](const CommandRig&) { return of(K::hardStop); }},
        {"key Space (fire selected)", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Space, {}, " ")); },
         [](const CommandRig&) { return of(K::fireSelectedPad); }},
        {"key 2 (second pad)", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_2, {}, "2")); },
         [](const CommandRig& r) { return ShowCommand::fire(r.b.id); }},
        {"key Return in stacks", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Return)); },
         [](const CommandRig&) { return of(K::stackGo); }, inStacks},
        {"key Down in stacks", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Down)); },
         [](const CommandRig&) { return of(K::standbyNext); }, inStacks},
        {"pill Loop", [](CommandRig& r) { pill(r, ModePillID::loop); },
         [](const CommandRig&) { return ShowCommand::togglePill(ModePillID::loop); }},
        {"pill Cue", [](CommandRig& r) { pill(r, ModePillID::cue); },
         [](const CommandRig&) { return ShowCommand::togglePill(ModePillID::cue); }},
        {"pill Next", [](CommandRig& r) { pill(r, ModePillID::next); },
         [](const CommandRig&) { return ShowCommand::togglePill(ModePillID::next); }},
        {"pill Duck", [](CommandRig& r) { pill(r, ModePillID::duck); },
         [](const CommandRig&) { return ShowCommand::togglePill(ModePillID::duck); }},
        {"pill menu Fade active now",
         [](CommandRig& r) {
             ModeStrip strip(r.s->playback(), r.s->view(), r.s->shell(), *r.s);
             // Declared after the strip, so the menu is deleted while the strip it came from still
             // exists.
             std::unique_ptr<QMenu> menu(strip.pillContextMenu(ModePillID::fadeOut));
             QAction* action = item(menu.get(), "Fade active now (one-shot)");
             ASSERT_TRUE(action);
             action->trigger();
         },
         [](const CommandRig&) { return ShowCommand::oneShotFade(); }},
    };

    for (const Route& route : routes) {
        SCOPED_TRACE(route.caller);
        CommandRig pressed;
        route.setup(pressed);
        route.press(pressed);
        CommandRig direct;
        route.setup(direct);
        // The command is built from this rig, not from the pressed one: for the key 2 row it names
        // Bravo by the id Bravo has in this store.
        direct.s->perform(route.command(direct));

        // This has to be an ASSERT, since `front()` below is undefined on an empty vector. A
        // control that performs two commands fails here as well.
        ASSERT_EQ(pressed.performed.size(), 1u);
        // Comparing the names first makes a wrong kind readable in the failure; the next check
        // compares the whole command, including values such as a pad id or the flag given to
        // `stopAll`.
        EXPECT_EQ(name(pressed.performed.front().kind), name(route.command(pressed).kind));
        EXPECT_TRUE(pressed.performed.front() == route.command(pressed));
        EXPECT_EQ(pressed.state(), direct.state());
    }
}

// The input table: an input runs the same command from every route, but for the one rule a route adds
// (MIDI's GO and a remote's stack commands bring the stacks workspace forward first, as part of the
// command; the show keyboard reaches them only with the stacks in front). Measured from the board.
TEST(CommandPath, AnInputRunsOneCommandFromEveryRouteWithTheRoutesOwnRuleOnly) {
    // Takes the command by value, so the flag is set on a copy and the row's plain command stays
    // as written.
    const auto stacksFirst = [](ShowCommand c) {
        c.stacksFirst = true;
        return c;
    };
    // The commands expected from each route, in order. An empty list means the input runs nothing
    // there, and `performInput` must then return false.
    struct Case {
        ShowInput input;
        std::vector<ShowCommand> midi, remote, keyboard;
    };
    const std::vector<Case> cases{
        {ShowInput::go, {stacksFirst(of(K::stackGo))}, {stacksFirst(of(K::stackGo))}, {of(K::stackGo)}},
        {ShowInput::resetPlayhead,
         {of(K::stackResetPlayhead)},
         {stacksFirst(of(K::stackResetPlayhead))},
         {of(K::stackResetPlayhead)}},
        {ShowInput::fadeStop, {ShowCommand::stopAll(true)}, {ShowCommand::stopAll(true)}, {ShowCommand::stopAll(true)}},
        {ShowInput::standbyNext, {of(K::playlistSkip)}, {of(K::playlistSkip)}, {of(K::playlistSkip)}},
        {ShowInput::standbyPrevious, {}, {}, {}},
    };
    for (const InputRoute route : {InputRoute::midi, InputRoute::remote, InputRoute::keyboard}) {
        // One rig serves all the inputs of a route, so each case starts from what the earlier ones
        // left, apart from what is put back below.
        CommandRig r;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(int(c.input)) + " by route " + std::to_string(int(route)));
            const auto& expected = route == InputRoute::midi     ? c.midi
                                   : route == InputRoute::remote ? c.remote
                                                                 : c.keyboard;
            // A GO by MIDI or remote has just brought the stacks forward; without going back to
            // the board, the next inputs would be measured from the wrong workspace. The list is
            // cleared after this, so it holds only what the input itself performs.
            r.s->view().setWorkspaceMode(WorkspaceMode::board);
            r.performed.clear();
            EXPECT_EQ(r.s->performInput(route, c.input), !expected.empty());
            EXPECT_EQ(r.performed, expected);
        }
    }
}

// A route's rule rides in the one command the route performs: performing that command once leaves the
// store exactly as the stacks' own command followed by the GO (or the standby move) performed by hand, and
// is reported once, as the command it is.
TEST(CommandPath, ARoutesRuleRidesInTheOneCommandItPerforms) {
    const ShowCommand toStacks = ShowCommand::workspaceMode(WorkspaceMode::stacks);
    struct Case {
        InputRoute route;
        ShowCommand command;
    };
    // Only pairs to which the route adds its rule: the table above expects MIDI's playhead reset
    // without `stacksFirst`, and the keyboard has it on no input.
    const std::vector<Case> cases{
        {InputRoute::midi, of(K::stackGo)},
        {InputRoute::remote, of(K::stackGo)},
        {InputRoute::remote, ShowCommand::moveStandbyBy(1)},
        {InputRoute::remote, of(K::stackResetPlayhead)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.command.kind)) + " by route " + std::to_string(int(c.route)));
        // The same action done three ways: through the route, as one command with the flag already
        // set, and as two separate commands.
        CommandRig routed, carried, byHand;
        routed.s->performInput(c.route, c.command);
        ShowCommand once = c.command;
        once.stacksFirst = true;
        carried.s->perform(once);
        byHand.s->perform(toStacks);
        byHand.s->perform(c.command);

        // By hand it takes two reported commands, while the other two rigs must report one, with
        // the flag in it.
        EXPECT_EQ(byHand.performed, (std::vector<ShowCommand>{toStacks, c.command}));
        EXPECT_EQ(routed.performed, std::vector<ShowCommand>{once});
        EXPECT_EQ(carried.performed, std::vector<ShowCommand>{once});
        // Read once and kept: a second call on this rig would render another 0.05 s and compare it
        // at a later time than the others.
        const std::string state = byHand.state();
        EXPECT_EQ(routed.state(), state);
        EXPECT_EQ(carried.state(), state);
        // The workspace is part of the compared state, so this one check shows that all three rigs
        // ended in the stacks, not merely that they agree.
        EXPECT_EQ(byHand.s->view().workspaceMode(), WorkspaceMode::stacks);
    }
}

// GO on a step with a 1 s pre-wait, a stop 0.3 s later, then a search of the rendered output for
// sound.
TEST(CommandPath, EveryStopWithdrawsAPendingPreWait) {
    struct Stop {
        const char* name;
        std::function<void(CommandRig&)> stop;
    };
    const std::vector<Stop> stops{
        {"none (the pre-wait fires)", [](CommandRig&) {}},
        {"menu Playback > Stop All", [](CommandRig& r) { menuBar(r, shell::buildPlaybackMenu, "Stop All"); }},
        {"a stop performed", [](CommandRig& r) { r.s->perform(ShowCommand::stopAll(false)); }},
        {"Escape", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Escape)); }},
        {"dock Stop", [](CommandRig& r) { dock(r, [](TransportDock& d) { return d.stopButton(); }); }},
        {"Shift+Escape", [](CommandRig& r) { EXPECT_TRUE(key(r, Qt::Key_Escape, Qt::ShiftModifier)); }},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        CommandRig r;
        // The rig starts with Alpha sounding, which would be taken for the step's sound. It is
        // stopped, and given 0.1 s to fall silent, before anything is measured.
        r.s->playback().hardStopPad(std::nullopt);
        r.rig.advance(0.1);
        // The constructor added two steps, so the first stack and its first step exist. The step
        // GO fires is this one, as the playhead has not been moved.
        r.s->document().editShow([](ShowSet& show) { show.stacks->front().steps.front().preWait = 1.0; });
        // Emptied right before GO, so an index into the capture divided by the sample rate is the
        // time since GO.
        r.rig.hardware->clearCapture();
        r.s->stacks().stackGo();
        r.rig.advance(0.3);
        s.stop(r);
        // The search starts at the moment of the stop, 0.3 s into the capture.
        const std::size_t stoppedAt = r.rig.channel(0).size();
        // Carries the capture to 2.3 s after GO, well past the 1 s at which a pre-wait still
        // pending would fire.
        r.rig.advance(2.0);
        // The index counts from the start of the capture, not from `stoppedAt`, so the control row
        // expects 1.0 s and not 0.7 s. It is -1 when nothing exceeds the level.
        const long sound = r.rig.firstAbove(0.01f, stoppedAt);
        // The row's name picks the expectation, so the control row must keep a name beginning with
        // "none".
        if (std::string(s.name).starts_with("none"))
            EXPECT_NEAR(double(sound) / StoreRig::kRate, 1.0, 0.05) << "the pre-wait ends in sound 1 s after GO";
        else
            EXPECT_EQ(sound, -1) << "sound " << double(sound) / StoreRig::kRate << " s after GO";
    }
}
