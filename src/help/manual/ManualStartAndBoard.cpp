// Articles home … broadcast-panel: the front page, release notes, first steps and the board.
#include "help/manual/ManualBlocks.h"
#include "help/manual/OperatorManual.h"

namespace qv::manual {

namespace {

// Shown as the safety block near the top of the home article. The two literals have no comma
// between them, so the compiler joins them into one string, and the space after “stack” keeps the
// words apart at the join. Other articles repeat parts of it as plain text: the one-second fade is
// in Getting Started, the hard cut of the dock's Stop is in Shell & Stage, and Shift+Esc is in
// Release Notes. If the stop behavior changes, those sentences have to change with this one.
const char* const kPanicLine = "Esc = fade stop all (default ~1s). Shift+Esc and dock Stop = hard cut. Board Space = stack "
                               "selected pad or Pause (Settings → Board). Stacks Space = always GO.";

// Like the builders below, this returns one article whose arguments go by position: id, title,
// category, summary, list of terms, then the content blocks in reading order. The related() lists
// of other articles refer to the id, so renaming it means updating them too; nothing here checks
// the match. In bullets() a comma starts a new item, while adjacent literals merge. “Good to know”
// therefore has six literals but five bullets, because the Esc item spans two. A dropped comma
// would fuse two bullets and still compile.
HelpArticle homeArticle() {
    return article(
        "home", "Quorvales Help", HelpCategory::start,
        "Operator manual for the stage-first live board + stacks workspace.",
        {"help", "wiki", "manual", "home", "index", "quorvales"},
        {h1("Quorvales — Operator Manual"),
         para("Quorvales is a live instrument for the operator’s desk: a pad board, GO stacks, the Cue Editor, a media "
              "library, MIDI, workspace import, video cues, a multi-output Audio Patch, game and shot clocks, the stage "
              "monitor and scoreboard you push to a screen, and an optional LAN remote. It is built for game day and "
              "show calling. A project is either Contained — a portable folder with its own media — or Linked — paths "
              "into the house library."),
         safety(kPanicLine),
         h2("This build"),
         para("This build is " + buildVersion() + ". What it brings is in “Release Notes” below."),
         h2("Good to know"),
         bullets({"Stacks fire on GO only; ↑ and ↓ move standby without firing.",
                  "Esc fades everything out from the main window, also while a text field is focused; in a window "
                  "with Cancel, Close or Done it is that button.",
                  "The working draft saves itself; the project file changes only when you save.",
                  "Media Sync lists every file as In Project, External or Missing.",
                  "Hold a pad about a second to move it; Swap or Replace when the slot is taken."}),
         h2("Also in this build"),
         bullets({"Video cues open on named video surfaces, with the Video Desk to watch them.",
                  "The stage monitor (DSM) and scoreboard push to any screen from the Stage menu.",
                  "The LAN companion always asks for its access token."}),
         h2("Start here"),
         bullets({"Getting Started — first 10 minutes", "Shell & Stage — rails, Board vs Stacks, chrome",
                  "Projects & Save — Contained vs Linked, Restore, drafts", "Media Sync — where your audio lives",
                  "Move Board Cues — hold-drag pads between slots", "Keyboard Cheatsheet — Esc / Space / hotkeys"}),
         h2("Browse"),
         para("The sidebar’s categories and the search field at its top left reach every article. The related links at "
              "the bottom of each article lead on through the manual."),
         related({"release-notes", "getting-started", "shell-stage", "keyboard-cheatsheet", "board-overview", "board-move",
                  "board-page-badges", "stacks-go", "tools-recorder", "waveform-studio", "qlab-import", "projects-save",
                  "library-relink", "projects-media", "operator-flow", "devices-settings", "aem-overview", "cue-start",
                  "video-cues", "demo-gameday", "stacks-basic-show", "troubleshoot-audio"})});
}

// Links reach this article as “release-notes”, whatever the function is called. buildVersion()
// runs each time the article is built, so the version in the opening paragraph follows the build,
// while the bullets are fixed text that must be edited by hand. That paragraph ends in a colon, so
// the sections have to come straight after it. Some bullets repeat statements made elsewhere: that
// layouts leave audio running is also in Shell & Stage, and the LAN token and the named video
// surfaces are also on the home page. Keep each pair in agreement.
HelpArticle patchNotesArticle() {
    return article(
        "release-notes", "Release Notes", HelpCategory::start,
        "What this build brings to the show, area by area.",
        {"patch notes", "what's new", "version", "update", "release", "changelog"},
        {h1("Release Notes"),
         para("This build is " + buildVersion() + ". What it brings, area by area:"),
         h2("Stage"),
         bullets({"The stage display editor lays out the downstage monitor on a grid of its own.",
                  "Layout recipes place the clock, the cue name and the messages in one click.",
                  "The countdown turns yellow and red at the thresholds you set.",
                  "The overlay message shows over everything until you clear it.",
                  "An idle image fills the stage display when nothing plays.",
                  "Identify puts a large label on each screen so you can tell them apart.",
                  "The scoreboard keeps team names, scores and the period with the show.",
                  "The game clock pop-out opens in a window of its own.",
                  "Push and Close follow the window: the button says what a click will do.",
                  "Pushing and closing a surface never marks the show as changed."}),
         h2("Video and the window"),
         bullets({"Video cues open on named video surfaces; the Video Desk shows what plays where.",
                  "Window layouts apply, save, update and reset without stopping audio."}),
         h2("The mix"),
         bullets({"The master level reaches every bus at once.", "Duck lowers every cue to the residual you set while it is lit.",
                  "Default fade times apply to every new fire.",
                  "Mono files can be fixed on import so both speakers play them."}),
         h2("Cue Editor"),
         bullets({"The Cue Editor keeps trim, fades, EQ, effects, MIDI and video in one window per cue."}),
         h2("Audio Editor"),
         bullets({"A sandboxed four-channel timeline for building a cue from clips.",
                  "Clips move, trim and fade on their channel.", "Each channel has its own level and EQ.",
                  "Bounce renders the timeline to a new file.",
                  "Nothing on the board or in the stacks changes until you export."}),
         h2("Stacks"),
         bullets({"GO fires the standby cue and moves standby on.", "Continue modes: Stop, After delay, After end.",
                  "Cue numbers can be edited and renumbered in Edit.",
                  "CLEAR fades the stack out and cancels pending auto-GO.",
                  "BPM and quantize line a fire up with the beat.", "Blank steps hold a place in the sequence.",
                  "Stacks → Board spill mirrors a fire on the board when you ask for it."}),
         h2("Walk-Ups"),
         bullets({"The demo show has a Walk-Ups page with voice-over, walk-on and walk-off pads."}),
         h2("Recorder"),
         bullets({"The System Audio Recorder captures the mix, one application or an input to local takes."}),
         h2("Recovery, media and control"),
         bullets({"The working draft recovers the last session after a crash.",
                  "Restore Previous Session always asks first.", "Recovery snapshots keep a set number of copies.",
                  "Media Sync collects external files into the project.",
                  "The media library watches folders and relinks moved files.",
                  "MIDI learn binds a note or CC to any command.",
                  "The LAN companion refuses requests without its token."}),
         h2("As always"),
         bullets({"Esc fades everything; Shift+Esc cuts at once.", "The project file format reads older projects.",
                  "Your keyboard hotkeys and MIDI maps carry over."}),
         related({"stacks-go", "stacks-basic-show", "show-ops-overview", "aem-overview", "audio-editor-minidaw",
                  "video-cues", "demo-gameday", "keyboard-cheatsheet"})});
}

// The six steps are one walk-through, so their order matters: the demo show comes first because
// the next steps click filled pads, and Esc comes after there is sound to stop. File shortcuts are
// inserted with key() from shortcut_keys, so the text follows those definitions, whereas Esc and
// Space are typed out and must be kept right by hand. A step built with + is still one item: the
// first joins the menu path, the shortcut and the result. In table() the first list holds the
// headings and each row gives one cell per heading, here two.
HelpArticle gettingStartedArticle() {
    return article(
        "getting-started", "Getting Started", HelpCategory::start,
        "Open the demo, fire a few cues, learn the panic keys and save: a stage-first tour.",
        {"start", "begin", "tutorial", "first", "quickstart", "intro"},
        {h1("Getting Started"),
         para("Quorvales opens on the stage: the board of pads in the middle, rails on either side and the transport "
              "dock at the bottom. These first minutes get sound out and show you how to stop it."),
         h2("In 90 seconds"),
         steps({"File → New Demo Show (" + key(shortcut_keys::newDemoShow) + ") builds the Game Day board.",
                "Click a pad: it plays and its ring shows the time left.",
                "Click another pad; with Multi on both play together.",
                "Press Esc: everything fades out (about one second).",
                "Switch to Stacks in the top bar and press Space to GO.",
                "File → Save Project… (" + key(shortcut_keys::saveProject) + ") keeps the show as a project."}),
         h2("New blank show"),
         para("File → New Blank Show (" + key(shortcut_keys::newBlankShow) +
              ") clears the board and offers the New Project panel, where the show gets its name and project folder "
              "(or skip it). Drag audio files onto pads to fill them."),
         h2("Around the window"),
         table({"Region", "What it does"},
               {{"Top chrome", "Board | Stacks switch, search, help and the show title"},
                {"Left rail", "Boards and pages, with their P and S badges"},
                {"Stage", "The pad grid or the stack list, with the stage hero above it"},
                {"Right rail", "The inspector and the history of the selected pad or step"},
                {"Transport dock", "Stop, Pause, Multi, Instant and the master level"},
                {"Sheets", "Settings, Media Sync, Help and other panels that open over the window"}}),
         tip("The top bar’s question mark opens this manual on any screen; " + key(shortcut_keys::help) +
             " does too."),
         related({"keyboard-cheatsheet", "shell-stage", "board-overview", "demo-gameday", "projects-save",
                  "projects-media", "operator-flow"})});
}

// Two similar helpers meet here: key() gives the text of one shortcut, while keys() takes rows
// that pair such a text with what the shortcut does. The Board and Stacks rows set up the
// distinction the rest of the manual relies on, pads in any order against numbered cues on GO. The
// dock bullets must match other articles: Stop is a hard cut, unlike the fade on Esc in
// kPanicLine, and Instant decides whether a click fires or selects, which The Board spells out in
// its pad table. The sentence introducing the dock ends in a colon, so its bullets have to follow
// directly.
HelpArticle shellStageArticle() {
    return article(
        "shell-stage", "Shell & Stage", HelpCategory::start,
        "The stage-first chrome: rails, stage focus, and Board vs Stacks.",
        {"shell", "stage", "rail", "chrome", "board", "stacks", "focus", "pill"},
        {h1("Shell & Stage"),
         para("The window is built around the stage. The rails and the chrome fold away so the pads or the stack "
              "get the whole screen when the show runs."),
         h2("Board vs Stacks"),
         table({"Workspace", "Job"},
               {{"Board", "Pads you fire in any order: walk-ups, stingers, crowd beds"},
                {"Stacks", "Numbered cues that run in sequence on GO"}}),
         para("The switch in the top bar changes the workspace; both play through the same engine, so audio keeps "
              "playing when you switch."),
         h2("Rails & stage focus"),
         keys({{key(shortcut_keys::leftRail), "Toggle left rail"},
               {key(shortcut_keys::rightRail), "Toggle right rail"},
               {key(shortcut_keys::stageFocus), "Stage focus — hide rails for pure stage"}}),
         h2("Stage Hero (Board)"),
         bullets({"NOW — the cue that plays, with its remaining time.", "NEXT — the pad or step on standby.",
                  "Cue clocks — elapsed and remaining.", "Game clock — start, pause and nudge from here.",
                  "Waveform — the playing cue with its playhead.", "Master — the output level and meters."}),
         h2("View menu"),
         para("View → Layout applies, saves, updates or resets a window layout; the rails, hero and dock come and go "
              "with it. Changing layout never stops audio."),
         h2("Transport dock"),
         para("The dock at the bottom is always there:"),
         bullets({"Stop — hard cut of everything.", "Pause — holds every playing cue; again to resume.",
                  "Multi — layer pads, or replace the playing one.", "Instant — click fires, or click selects.",
                  "Master — the output level.", "Mode chips — the sticky fire modes."}),
         related({"getting-started", "stacks-go", "playback-modes", "broadcast-panel", "show-ops-overview"})});
}

// The audio terms are deliberately not restated: the paragraph names the Legal & Stock Audio
// article by title and the related list reaches it through the id “legal-stock”, so the title and
// the id are two separate references to keep in step. No version is printed here either; the home
// page and the release notes insert it through buildVersion(). The last section sets limits on
// what the app does, so a new feature in recording, video, streaming or remote control may make
// one of its bullets untrue.
HelpArticle aboutArticle() {
    return article(
        "about", "About This App", HelpCategory::start,
        "What Quorvales is, the stock audio it ships with, and what it is not.",
        {"about", "version", "bundled audio"},
        {h1("About Quorvales"),
         para("Quorvales is a live-show audio player for the operator: pads, cue stacks, clocks and stage screens, "
              "built so that nothing stops or stutters during a show."),
         h2("Stock audio"),
         para("The demo show plays bundled demo sounds — crowds, horns, organ and walk-ups. Their terms are in "
              "Legal & Stock Audio."),
         h2("What it is not"),
         bullets({"Not a multitrack recorder — the recorder captures takes, not sessions.",
                  "Not a lighting or video switcher — video cues play files on your screens.",
                  "Not a streaming service — audio plays from your own files.",
                  "Not a network mixer — the remote fires cues, it does not mix."}),
         related({"home", "demo-gameday", "legal-stock"})});
}

// A related() block is ordinary content and may sit anywhere in the list. Here one follows the
// Pages paragraph, pointing to the badges article at the spot where P and S are mentioned, and a
// second closes the article and repeats that link among the others. No heading stands between the
// first one and the bullets after it, so those bullets still belong to Pages. The pad table gives
// one row per action and setting: with Instant on a click fires, with Instant off the same click
// only selects and Space then fires.
HelpArticle boardOverviewArticle() {
    return article(
        "board-overview", "The Board", HelpCategory::board,
        "Boards, pages, pads, selection, and stage grid organization.",
        {"board", "grid", "group", "page", "button", "cue", "pad", "move"},
        {h1("The Board"),
         para("The board is a grid of pads. Each pad holds one cue; pages group pads, and boards group pages."),
         h2("Boards"),
         bullets({"A show holds one or more boards.", "Each board has its own pages and grid size.",
                  "The left rail lists the boards and their pages.",
                  "Right-click a board letter → Copy Board, Paste Board or Clear Board…"}),
         h2("Pages"),
         para("Pages split a board into screens of pads. Click a page in the left rail to show it; the P and S badges "
              "mark playlist and special pages."),
         related({"board-page-badges"}),
         bullets({"Hotkeys 1–9 and 0 fire pads of the page on screen.", "Pads on hidden pages keep playing."}),
         h2("Pads"),
         table({"Action", "Result"},
               {{"Click (Instant on)", "Fires the pad"},
                {"Click (Instant off)", "Selects the pad; Space fires it"},
                {"Click while playing", "Stacks another voice or stops it — Settings → Board"},
                {"Right-click → Cue Editor…", "Opens the Cue Editor without firing the pad"},
                {"Drag audio onto pad", "Assigns the file to the pad"},
                {"Drag folder onto empty pad", "Spills the folder’s files onto the following empty pads"}}),
         important("Editing a pad never stops it: changes reach a playing cue the next time it fires, except those the "
                   "Cue Editor applies live."),
         related({"board-page-badges", "board-buttons", "shell-stage", "playback-modes", "quick-panel"})});
}

// The two infographics are made by functions called on HelpBlock itself, unlike the short helpers
// such as para(). A badge entry goes by position: letter, heading, a number, then its lines of
// text. The playlist rules appear in the P badge, the flow, the table and the closing note, so a
// change has to reach all four. Per those rules, a page with pads 1, 2 and 4 filled and pad 3
// empty plays 1, 2, 4 and then ends, provided the Playlist chip is lit; the P mark alone chains
// nothing. S has no effect on firing.
HelpArticle pageBadgesArticle() {
    return article(
        "board-page-badges", "P & S Page Badges · Playlists", HelpCategory::board,
        "What the P and S marks mean on the board page list, and how Playlist mode works.",
        {"playlist", "P", "S", "badge", "page", "sidebar", "special", "board", "sequential"},
        {h1("Page badges · P & S"),
         para("Pages in the left rail can carry two marks. P makes the page a playlist; S is an operator’s note "
              "that the page matters."),
         HelpBlock::badgeInfographic(
             {{"P",
               "Playlist page",
               0x2EAE7A,
               {"This page is marked for sequential fire.", "Turn on the Playlist mode chip (or fire with playlist active).",
                "When a cue ends, the next filled pad on this page starts automatically.",
                "Right-click page → Toggle Playlist (P)."}},
              {"S",
               "Special / sticky",
               0xE8B44A,
               {"Operator mark only — “important page.”", "Does not change how audio fires.",
                "Demo uses S on Live Pad and similar.", "Visual scan aid in the page list."}}}),
         h2("How board playlist works"),
         HelpBlock::flowInfographic(
             "Playlist fire chain",
             {{"Mark page", "Right-click page → Toggle Playlist → P badge shows"},
              {"Arm mode", "Light the Playlist chip on the mode strip"},
              {"Fire a pad", "Click / Space on a filled pad on that page"},
              {"Auto-next", "When that cue ends → next filled pad on the page fires"},
              {"Skip", "Playback menu Next / Skip · or Playlist Skip control"}}),
         h2("Rules at a glance"),
         table({"Topic", "Behavior"},
               {{"What advances", "The end of the playing cue starts the next filled pad"},
                {"Order", "Pad order on the page, left to right and top to bottom"},
                {"P badge alone", "Nothing chains until the Playlist chip is lit"},
                {"S badge", "A mark only; firing is unchanged"},
                {"Stacks workspace", "Playlists belong to the board; stacks use GO"},
                {"Stop All", "Esc or Stop ends the chain as well as the audio"}}),
         tip("Put walk-in music on a P page and light Playlist: the songs follow each other with no one at the desk."),
         note("Empty pads are skipped; the chain ends after the last filled pad of the page."),
         related({"board-overview", "playback-modes", "board-buttons", "demo-gameday"})});
}

// Other articles link here through “board-buttons”, although the title is Sound Pads. The hotkey
// rules are written per page: if Siren already holds F on this page, pressing F for another pad
// names Siren, then Move it here transfers the key and Cancel leaves both pads unchanged. A clash
// within the page is the one that matters, since The Board says hotkeys fire the pads of the page
// on screen. In the Rename list, the pieces around key() form a single fourth bullet, although its
// opening shares a line with the third. Moving pads is only summarized, with the details left to
// Move Board Cues.
HelpArticle soundPadsArticle() {
    return article(
        "board-buttons", "Sound Pads", HelpCategory::board, "States, hotkeys, placeholders, assign, folder spill.",
        {"button", "pad", "hotkey", "placeholder", "assign", "drop", "fire", "spill"},
        {h1("Sound Pads"),
         h2("Pad states"),
         bullets({"Empty — a dashed placeholder; drop audio here.", "Ready — filled and idle.",
                  "Playing — lit, with a ring that counts down.", "Missing — the file is gone; relink it in Media Sync."}),
         h2("Assign audio"),
         steps({"Drag a file from the file manager onto a pad, or right-click the pad → Assign Audio File….",
                "Or pick a track in the media library and press Add to Page: it goes on the next empty pad.",
                "Drop a folder on an empty pad to spill its files onto the next empty pads.",
                "Right-click the pad → Cue Editor… to trim and fade it."}),
         h2("Rename"),
         bullets({"Right-click → Rename… to change the title and subtitle.", "The label defaults to the file name.",
                  "Renaming changes the pad only, never the file.", "Undo (" + key(shortcut_keys::undo) +
                  ") takes a rename back."}),
         h2("Hotkeys"),
         para("A pad’s hotkey shows in the inspector, and on the pad while the Keys chip is lit. The demo’s pads "
              "carry 1–9 and 0 and imported QLab cues keep their own; a stack step’s hotkey is set in the stack "
              "inspector. Hotkeys fire while no text field has the focus."),
         steps({"Select the pad and click the inspector’s Hotkey value: it reads Press a key….",
                "Press the key (a letter, a digit or a sign, without Ctrl or Alt); Delete or Backspace clears it.",
                "A key another pad of the page holds is named (“F is Siren’s key”): Move it here takes it from "
                "that pad, Cancel leaves both as they were.",
                "Click elsewhere to leave without a change. Undo (" + key(shortcut_keys::undo) +
                    ") takes a hotkey back."}),
         h2("Pad color"),
         para("Pick one of the board theme’s swatches under COLOR in the inspector, or Default for the theme’s "
              "own card; the pad’s menu has the same choices (right-click the pad → Color). The color shows on "
              "the pad at once, is saved with the show and is undone like any pad edit; a playing pad still "
              "lights in the playing color."),
         h2("Move between pads"),
         para("Hold a pad about one second, then drag it to another slot. See Move Board Cues."),
         related({"keyboard-cheatsheet", "library-overview", "aem-overview", "board-move", "qlab-import"})});
}

// Three outcomes are described. With cue A dragged onto an empty slot, A simply moves. If the slot
// holds cue B, Swap makes the two trade places, while Replace puts A there and removes B until
// Undo brings it back; the important() block exists for that loss. The flow at the end condenses
// the four steps into three by folding the release and the Swap or Replace choice into Drop. The
// hold time of about a second is also written on the home page and in Sound Pads, so a new
// duration has to be changed there as well as in the steps and the flow here.
HelpArticle boardMoveArticle() {
    return article(
        "board-move", "Move Board Cues", HelpCategory::board,
        "Hold-drag pads between slots; Swap / Replace when the destination is full.",
        {"move", "drag", "swap", "replace", "long press", "hold", "relocate", "pad"},
        {h1("Move Board Cues"),
         para("Pads move by holding and dragging, so a quick click never moves anything by accident."),
         h2("How to move"),
         steps({"Press and hold a filled pad for about one second.", "MOVE shows on the pad: drag it.",
                "Hover the destination slot.", "Release to drop."}),
         h2("When the slot is taken"),
         bullets({"Empty slot — the cue moves.", "Filled slot — choose Swap to trade places.",
                  "Filled slot — choose Replace to overwrite the destination."}),
         important("Replace removes the destination cue; Undo (" + key(shortcut_keys::undo) + ") brings it back."),
         tip("Moves wait for a quiet board: stop the playback first, then hold the pad."),
         h2("What was removed"),
         para("There is no Move to Pad… dialog any more: hold and drag does the job."),
         HelpBlock::flowInfographic("Board move", {{"Hold ~1s", "Arm MOVE on a filled pad"},
                                                   {"Drag", "Hover another pad"},
                                                   {"Drop", "Move · Swap · or Replace"}}),
         related({"board-buttons", "board-overview", "stacks-go", "playback-modes", "operator-flow"})});
}

// The id is “quick-panel”, and The Board links to it by that name, so it cannot be aligned with
// the title on its own. This field filters pads; the search field mentioned on the home page
// belongs to the manual's sidebar and finds articles. Focus has two different effects that must
// not be merged: letters go into the field instead of firing hotkeys, yet Esc still fades
// everything, as the home page also says for focused text fields. That is why clearing the field
// gets a bullet of its own.
HelpArticle searchArticle() {
    return article(
        "quick-panel", "Search", HelpCategory::board, "Top search field, Search mode pill, pad filtering.",
        {"search", "filter", "find", "pill", "hotkey"},
        {h1("Search"),
         para("The search field in the top bar filters the pads on the board as you type."),
         bullets({"Matching pads stay lit; the others dim.", "The Search mode chip keeps the filter on.",
                  "Esc still fades everything — it does not clear the field.", "Clear the field to show every pad."}),
         tip("While the search field has the focus, letters type into it instead of firing hotkeys."),
         related({"board-overview", "shell-stage", "playback-modes"})});
}

// This article's id, “broadcast-panel”, is also the end of the range that the header notes for
// this part, so an article added after it would make that note wrong. The contents of the hero are
// listed a second time in Shell & Stage, where the game clock, waveform and master each have a
// bullet; a control added to or taken from the hero needs both places edited. Waveform Studio gets
// only its way in here, a double-click on the waveform, and the related list leads on to the rest.
HelpArticle heroArticle() {
    return article(
        "broadcast-panel", "Stage Hero & Metering", HelpCategory::board,
        "NOW/NEXT, cue clocks, game clock, waveform, master, collapse handle.",
        {"broadcast", "master", "meter", "waveform", "volume", "clock", "hero", "game"},
        {h1("Stage Hero & Metering"),
         para("The stage hero above the board shows what plays, what is next and how loud the house is."),
         h2("Layout"),
         bullets({"NOW and NEXT with the cue names.", "Cue clocks: elapsed and remaining.",
                  "Game and shot clocks: click to start or pause.", "Master level and meters of the broadcast path."}),
         h2("Waveform Studio"),
         para("Double-click the waveform to open the Waveform Studio on the playing cue."),
         h2("Expand / collapse"),
         para("Drag the handle under the hero to collapse it to one line; drag again to expand."),
         h2("Loop playhead"),
         para("A looping cue shows its playhead wrapping back to the loop start."),
         related({"devices-routing", "playback-modes", "show-ops-overview", "shell-stage", "waveform-studio"})});
}

} // namespace

// Appends eleven articles, the five of the start category and then the six of the board category,
// in the order they are chained. Each << returns the same list, so the chain order is the catalog
// order, with the home page first when the list comes in empty. Nothing is cleared or checked for
// duplicates: a second call on the same list would add all eleven again. The builders are local to
// this file, so a new article also needs its call added here, next to others of its category, or
// it will not reach the manual.
void addStartAndBoard(QList<HelpArticle>& articles) {
    articles << homeArticle() << patchNotesArticle() << gettingStartedArticle() << shellStageArticle() << aboutArticle()
             << boardOverviewArticle() << pageBadgesArticle() << soundPadsArticle() << boardMoveArticle()
             << searchArticle() << heroArticle();
}

} // namespace qv::manual
