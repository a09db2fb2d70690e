// Articles aem-overview … remote-control: the Cue Editor, the library, MIDI, show ops and devices.
#include "help/manual/ManualBlocks.h"
#include "help/manual/OperatorManual.h"

namespace qv::manual {

namespace {

// Builds fourteen manual articles on cue editing, the library, MIDI, show operation and devices,
// and appends them to a list the caller owns. The functions in the unnamed namespace take no input
// and return a fresh HelpArticle by value, so they share no state and give the same text on every
// call. Short builders turn nested brace lists into typed blocks, kept in the order written. Each
// article opens with an h1 and closes with a related block of article ids, though no type enforces
// either. addEditorsAndDevices is the single way out, so an article left out of its chain reaches
// no list.
HelpArticle cueEditorArticle() {
    return article(
        "aem-overview", "Cue Editor", HelpCategory::aem, "Open Cue Editor, transport, EQ, effects, save cue edits.",
        {"aem", "editor", "trim", "eq", "effects", "double-click", "gain"},
        {h1("Cue Editor"),
         para("The Cue Editor edits one cue: trim, fades, EQ, effects, MIDI and video, with a transport to audition "
              "it."),
         para("Its tabs change a working copy. Rename changes the pad’s label; Save writes the edits back to "
              "the cue."),
         h2("Open"),
         bullets({"Right-click a pad → Cue Editor…", "The inspector’s Cue Editor button, for the selected pad.",
                  "Tools → Cue Editor… for the selected pad."}),
         h2("Save vs Cancel"),
         bullets({"Save — the cue takes the edits; Undo can take them back.", "Cancel — the cue stays as it was.",
                  "Live switches (effects, EQ) reach a playing cue at once.",
                  "Trim and fades apply at the next fire."}),
         related({"aem-trim", "aem-fades", "aem-eq", "aem-effects"})});
}

// Id and title are both plain C strings side by side, so swapping them compiles. The article would
// then have "Mark In / Mark Out" as its identity, and the "aem-trim" links in the Cue Editor,
// fades and no-sound articles would no longer match it. Ids are ordinary text to the compiler, so
// renaming one means editing each related list that holds it.
HelpArticle trimArticle() {
    return article(
        "aem-trim", "Mark In / Mark Out", HelpCategory::aem, "Exact markers, fine-tune steppers, zoom, custom trim.",
        {"mark", "trim", "in", "out", "zoom", "waveform"},
        {h1("Mark In / Mark Out"),
         para("Mark In and Mark Out choose the part of the file that plays."),
         bullets({"Drag the markers on the waveform.", "Type exact times in the fields.",
                  "Fine-tune with the steppers.", "Zoom in for sample-exact trims.",
                  "Reset puts the markers back at the file’s ends."}),
         tip("Trim off silence at the start: the cue sounds the moment you fire it."),
         related({"aem-fades", "aem-overview"})});
}

// steps() yields a Numbered block where bullets() would yield a Bullets block from the same string
// list, so the choice of builder is what sets the kind. The second step opens with "Or" and reads
// as an alternative to the first, so it has to stay after it. The envelope is described as running
// between Mark In and Mark Out, which ties this text to the trim article.
HelpArticle fadesArticle() {
    return article(
        "aem-fades", "Fades & Volume Envelope", HelpCategory::aem, "Linear fade times and multi-point envelopes.",
        {"fade", "envelope", "draw", "point", "volume curve"},
        {h1("Fades & Volume Envelope"),
         steps({"Set the fade-in and fade-out times in seconds.",
                "Or draw a volume envelope: double-click to add a point, drag to move it."}),
         para("Fades are linear. The envelope shapes the level between Mark In and Mark Out."),
         related({"aem-trim", "aem-overview"})});
}

// Heading ids are made from the kind prefix and the text, so the two h2 blocks need different
// wording to stay apart within the article. The band count is typed twice, in the summary and in
// the first paragraph; both are literals, so a change to it has to be made in both places.
HelpArticle eqArticle() {
    return article(
        "aem-eq", "Equalizer", HelpCategory::aem, "15-band graphic EQ, Full EQ, analyzer, presets.",
        {"eq", "equalizer", "band", "bass", "treble", "preset", "rta", "analyzer"},
        {h1("Equalizer"),
         para("Each cue has a 15-band graphic EQ; the Full EQ adds parametric bands."),
         h2("Where you edit it"),
         bullets({"The Cue Editor’s EQ tab.", "The EQ Studio for the large view.", "Presets for quick starts.",
                  "Flat resets every band."}),
         h2("The analyzer"),
         para("The analyzer shows the cue’s spectrum as it plays. Settings → Mix sets whether it starts on."),
         tip("Cut before you boost: lower the band that is too loud."),
         related({"aem-effects", "aem-overview", "broadcast-panel"})});
}

// A table is one list of headers and one list of rows, each row a string list of its own, and
// nothing checks that the lengths agree; here two headers go with six rows of two cells. The Duck
// cell holds a two-way rule: with the chip lit, a cue whose Duck fader is on uses its own level,
// and any other cue takes the level from Settings → Mix. The h1 is shorter than the title because
// neither is derived from the other.
HelpArticle effectsArticle() {
    return article(
        "aem-effects", "Effects (Reverb, Tempo, Pitch, Duck)", HelpCategory::aem,
        "Live effect switches, faders, mid-play updates.",
        {"reverb", "tempo", "pitch", "duck", "volume", "wet"},
        {h1("Effects"),
         para("Effects are switched per cue. A switched-off effect is out of the audio path."),
         table({"Effect", "When it is in the path"},
               {{"Dynamics", "When its switch is on"},
                {"EQ", "When any band is off zero"},
                {"Pitch / tempo", "When pitch or tempo is changed"},
                {"Reverb", "When the wet level is above zero"},
                {"Duck", "While the Duck chip is lit: the cue’s own duck level when its Duck fader is on, else Settings → Mix’s"},
                {"Volume", "Always: the cue’s level"}}),
         tip("Effects change a playing cue at once: audition while it plays."),
         related({"aem-eq", "aem-overview", "playback-modes", "cue-start"})});
}

// Each literal in the bullets() braces becomes one list entry, five in this article. Neighbouring
// literals with no comma between them are joined at compile time, so a lost comma gives four
// entries, one of them two sentences run together, and no error.
HelpArticle libraryArticle() {
    return article(
        "library-overview", "Media Library", HelpCategory::library, "Watch folders, index, search, assign, import.",
        {"library", "folder", "watch", "index", "import", "media"},
        {h1("Media Library"),
         para("The media library indexes the folders you choose and keeps up with changes."),
         bullets({"Add watch folders in Tools → Media Library…",
                  "With Watch on, new and moved files are indexed by themselves.", "Search by name.",
                  "Add to Page puts the selected track on the next empty pad of the page.",
                  "Add All in Folder puts the track’s whole folder on the next empty pads."}),
         para("Settings → Media Library shows the library’s state and starts a scan."),
         related({"library-relink", "board-buttons", "qlab-import"})});
}

// The long paragraph is two adjacent literals joined into one argument, and the space that ends
// the first one keeps "it" and "finds" apart. The operator is told that files are matched by name,
// so a file renamed as well as moved is not covered by this promise. Settings and the
// missing-files article name Scan & Relink too, so a new label for the command has to be carried
// into all three.
HelpArticle relinkArticle() {
    return article(
        "library-relink", "Scan & Relink", HelpCategory::library,
        "Media Sync, folder relink, library scan after moves or QLab import.",
        {"relink", "missing", "path", "scan", "sync", "media sync", "external"},
        {h1("Scan & Relink"),
         para("When files move, their cues show Missing. Scan & Relink finds them again."),
         para("Settings → Media Library → Scan & Relink scans the watched folders and relinks every missing file it "
              "finds by file name."),
         important("Relinking changes the cues’ paths; save the project to keep them."),
         tip("After an import, run Scan & Relink once before opening Media Sync."),
         related({"projects-media", "library-overview", "qlab-import", "troubleshoot-files"})});
}

// safety() makes a callout whose kind supplies the boxed title, so the title is not typed here. A
// block's search text leaves that title out, which is why the words of the box have to name the
// topic themselves. Instant is described as a pair: on, a note fires its pad; off, it selects and
// Space fires. The glossary gives the same rule for clicks, and the two should change together.
HelpArticle midiArticle() {
    return article(
        "midi-overview", "MIDI In / Out", HelpCategory::midi, "Learn, note fire, CC, output after cue start.",
        {"midi", "note", "cc", "learn", "controller", "control surface"},
        {h1("MIDI"),
         para("MIDI input fires pads and commands; MIDI output sends a message when a cue starts."),
         h2("Mapping"),
         bullets({"Learn: arm a command, then press the key or move the control.", "Notes fire; CCs set levels.",
                  "Settings → MIDI lists and removes bindings."}),
         h2("Instant vs select-then-Space"),
         bullets({"With Instant on, a note fires its pad.", "With Instant off, a note selects and Space fires."}),
         h2("Per-cue (Cue Editor)"),
         bullets({"A note or CC can fire the cue.", "The cue can send a message when it starts.",
                  "Choose the output port.", "Choose the channel."}),
         safety("MIDI panic in Settings → MIDI sends all-notes-off on all 16 channels. Esc still fades the audio."),
         related({"devices-settings", "aem-overview", "remote-control"})});
}

// The category argument decides the section, so this article belongs to the stacks section
// although it is built among the MIDI and show ops pages. The table rows build on each other:
// Light pad lights, the next row also selects, the one after also shows in NOW, so their order
// carries meaning. The one-way rule from stacks to board stands in the summary, the first
// paragraph, the important box and the glossary's Spill row; a change to it touches them all.
HelpArticle spillArticle() {
    return article(
        "spill-stacks-board", "Stacks → Board Spill", HelpCategory::stacks,
        "Optional board mirror when a stack fires a linked pad. Never reverse.",
        {"spill", "stacks", "board", "mirror", "light", "select", "now"},
        {h1("Stacks → Board spill"),
         para("When a stack step fires a linked pad, the board can show it. Spill goes one way only: from stacks to "
              "the board."),
         h2("Modes (Settings → Show Ops)"),
         table({"Mode", "Board reaction"},
               {{"Off", "Nothing"},
                {"Light pad", "The pad lights"},
                {"Light + select", "The pad lights and is selected"},
                {"Light + select + NOW", "The pad also shows in the hero’s NOW"},
                {"Full mirror", "The board follows the stack page by page"}}),
         important("Firing a pad never moves the stack."),
         para("Spill only changes what the board shows; the audio is the stack’s."),
         related({"stacks-go", "board-buttons", "show-ops-overview"})});
}

// Figures such as the shot clock's last five seconds and the +1 min step are typed into the text,
// so they do not follow a change in the clocks and need editing by hand. The +1 min entry also
// stands in the cheatsheet's Hero Game/Shot row. The keyword list wraps after "red", and the comma
// there is what keeps "red" and "layout" two separate entries.
HelpArticle showOpsArticle() {
    return article(
        "show-ops-overview", "Show Ops, Clocks & Surfaces", HelpCategory::showOps,
        "Sport profile, game/shot clocks, DSM, scoreboard — saved with the show.",
        {"show ops", "sport", "clock", "shot", "dsm", "scoreboard", "period", "horn", "timer", "yellow", "red",
         "layout", "type styling"},
        {h1("Show Ops"),
         para("Show Ops holds the clocks and the stage surfaces; its settings are saved with the show."),
         h2("Sport profile"),
         para("Choose a sport in Settings → Show Ops: it sets the period length, the number of periods and the shot "
              "clock."),
         h2("Game clock — where it shows"),
         bullets({"The stage hero.", "The game clock pop-out (Stage menu).", "The downstage monitor.",
                  "The scoreboard.", "The Show menu starts, holds, resets and nudges it."}),
         h2("Game clock options"),
         bullets({"Count down or up.", "Horn at zero.",
                  "Right-click the game clock in the stage hero → Reset, +1 min or Pop Out Game Clock…"}),
         h2("Shot clock"),
         bullets({"Show → Shot Clock Full Reset puts it back to its length.", "Turns red for its last five seconds.",
                  "Stops when the game clock reaches zero, if Settings → Clocks says so."}),
         h2("DSM (downstage monitor)"),
         para("The downstage monitor shows the clock, the cue and messages to the stage. Set it up in Settings → "
              "Surfaces and push it from the Stage menu."),
         h2("Scoreboard"),
         para("The scoreboard shows team names, scores and the period on its own screen; edit it in Settings → "
              "Surfaces."),
         related({"spill-stacks-board", "audio-patch", "devices-settings", "stacks-go"})});
}

// Block text can hold a computed shortcut because para() takes a QString, while id, title and
// summary are C strings and cannot. In the first paragraph the adjacent literals join first, then
// key() supplies the QString that makes each + a string concatenation. The bracketed shortcut
// therefore follows the shared table when the key changes. The six steps depend on their order: a
// crossing is chosen before the tone is played, and Apply comes before the preset is saved.
HelpArticle audioPatchArticle() {
    return article(
        "audio-patch", "Audio Patch (I/O Matrix)", HelpCategory::devices,
        "DAW-style interface I/O — buses, physical outs, test tone, presets.",
        {"patch", "io", "routing", "matrix", "bus", "channel", "pulseaudio", "sound server", "interface",
         "test tone"},
        {h1("Audio Patch"),
         para("The Audio Patch routes the program’s buses to the outputs of your interface. Open it with Show → "
              "Audio Patch… (" + key(shortcut_keys::audioPatch) + ")."),
         h2("Layout"),
         bullets({"Rows — the buses: Broadcast, Monitor, Aux.", "Columns — the device’s physical outputs.",
                  "♪ — a test tone on the chosen output."}),
         h2("Workflow"),
         steps({"Choose the output device.", "Click the crossing of a bus and an output.", "Play the test tone.",
                "Check the sound at the speaker.", "Apply.", "Save the patch as a preset."}),
         tip("Give the house and the cans different outputs so preview never reaches the room."),
         h2("Per-cue routing"),
         para("A cue plays on the Broadcast bus unless the Cue Editor sends it to another bus."),
         related({"devices-routing", "devices-settings", "aem-overview", "show-ops-overview"})});
}

// The Monitor Mode row explains a symptom that the no-sound article lists as a check: fires go to
// the cans only, so the house hears nothing. Both texts have to describe the mode alike. The path
// names Broadcast, Monitor and Aux are also the bus rows named in the Audio Patch article, so a
// renamed bus has to be changed there as well.
HelpArticle routingArticle() {
    return article(
        "devices-routing", "Broadcast vs Monitor", HelpCategory::devices,
        "House path, cans preview, Monitor Mode, multi-out buses.",
        {"broadcast", "monitor", "device", "output", "preview", "cans", "aux", "bus"},
        {h1("Broadcast vs Monitor"),
         table({"Path", "Use"},
               {{"Broadcast", "The house: what the audience hears"},
                {"Monitor", "Your cans: preview a cue before the room hears it"},
                {"Monitor Mode", "Fires go to the cans only, for checking"},
                {"Aux / DSM / Scoreboard", "Extra buses for other outputs"}}),
         para("Each path goes to the outputs the Audio Patch gives it. Turn Monitor Mode off before the show."),
         related({"audio-patch", "devices-settings", "broadcast-panel", "remote-control"})});
}

// The sidebar table has three columns, so a new row needs a group, its panes and a scope. The
// scope tells where a value lives: SHOW OPS belongs to the show, MEDIA applies to new projects,
// and the other five groups stay on this computer; the closing note sums up that split. Five
// bullet lists share the article, and as block ids draw on the payload's text, each list needs
// wording of its own. The settings shortcut comes from key() and follows the shared table.
HelpArticle settingsArticle() {
    return article(
        "devices-settings", "Settings & Customization", HelpCategory::devices,
        "General defaults, workspace, chrome pieces, Show Ops, media, control, account.",
        {"settings", "preferences", "defaults", "customize", "theme", "transport", "remote", "show ops", "instant",
         "dock", "chrome"},
        {h1("Settings & Customization"),
         para("Settings… (" + key(shortcut_keys::settings) +
              ") opens the settings hub. Every change applies at once; there is no Apply step."),
         h2("Sidebar groups"),
         table({"Group", "Panes", "Scope"},
               {{"PREFERENCES", "General", "This computer"},
                {"WORKSPACE", "Board, Stacks, Transport & Cues", "This computer"},
                {"SHOW OPS", "Show Ops, Clocks, Surfaces, Video", "The show"},
                {"AUDIO", "Devices, Patch, Mix", "This computer"},
                {"CONTROL", "MIDI, Companion, Safety", "This computer"},
                {"MEDIA", "Media Library", "New projects"},
                {"ACCOUNT", "Updates, Legal, About", "This computer"}}),
         h2("General (day-to-day defaults)"),
         bullets({"Default workspace — new shows open as Board or Stacks.",
                  "New blank show — where the project goes and whether setup shows.", "Projects folder.",
                  "Board theme — the same setting as the top bar’s swatch.", "Transport dock — show Stop and Pause.",
                  "Instant Play (Board) — a click fires, or selects.",
                  "Playing pad · second press — stack another voice, or stop the pad.",
                  "Stacks start in Show mode (safe)."}),
         h2("Board · Stacks · Transport"),
         bullets({"Board — grid, labels, hotkeys.", "Stacks — continue defaults, numbering.",
                  "Transport & Cues — multi-play, quantize, cross-fade, the dock’s buttons."}),
         h2("Chrome customization (View menu)"),
         bullets({"Show or hide the rails.", "Show or hide the stage hero.", "Show or hide the mode strip.",
                  "Save a window layout.", "Reset the layout."}),
         h2("Show Ops · Clocks · Surfaces · Video"),
         para("These panes are saved with the show: the sport profile, the clocks, the downstage monitor, the "
              "scoreboard and the video defaults."),
         h2("Media Library pane"),
         bullets({"Copy media on save for new projects.", "Create a project folder for new projects.",
                  "The library’s state.", "Scan & Relink."}),
         h2("Control & safety"),
         bullets({"MIDI — ports, learn, panic.", "Companion — the LAN remote and its token.",
                  "Safety — what Esc and Stop do.", "Recovery snapshots."}),
         note("Show settings travel with the project; the others stay on this computer."),
         tip("Settings → Show Ops and the show badge tell you which values belong to the show."),
         related({"projects-save", "projects-media", "audio-patch", "show-ops-overview", "spill-stacks-board",
                  "midi-overview", "remote-control", "operator-flow", "shell-stage"})});
}

// Setup is numbered because its steps build on each other: switching the host on makes a token if
// there is none, and the last step enters that token on the phone. The Auth paragraph has a
// consequence for the crew: Generate ends the old token at once, so a phone still holding it is
// refused until it is given the new one. That Esc at the desk still fades the audio is also said
// in the MIDI article and the cheatsheet.
HelpArticle remoteArticle() {
    return article(
        "remote-control", "Companion Remote API", HelpCategory::devices,
        "The LAN HTTP interface for a phone remote: discover, fire, GO, navigate.",
        {"remote", "http", "lan", "api", "token", "network", "companion", "mobile", "dns-sd"},
        {h1("Companion Remote API"),
         para("The companion host lets a phone or a LAN client fire cues over HTTP on your network."),
         h2("Setup"),
         steps({"Open Settings → Companion.", "Switch the host on; a token is made if there is none.",
                "Note the port and copy the connect URL.", "Enter the URL and token on the phone."}),
         h2("What the phone can do"),
         bullets({"Find the host on the network.", "Fire pads, by id or by place on the page.",
                  "GO, move standby and send the playhead back to the top.",
                  "Move between boards, pages and stacks.",
                  "Stop, fade or pause everything, and set the master level."}),
         h2("Auth"),
         para("Every request must carry the access token; a request without it is refused. Generate makes a new "
              "token at once, and the old one stops working."),
         tip("Use a network that only the crew can join."),
         safety("The remote fires cues like the desk does. Esc at the desk still fades everything."),
         related({"devices-settings", "midi-overview", "stacks-go", "shell-stage"})});
}

} // namespace

// Adds to the end of the list and leaves existing entries in place, so the moment of the call
// decides where this group stands. A second call on the same list would append the same fourteen
// ids again; those copies compare equal to the first ones, because HelpArticle equality looks at
// the id alone.
void addEditorsAndDevices(QList<HelpArticle>& articles) {
    // QList's << appends one element and returns the list, so the chain adds articles from left to
    // right: aem-overview is the first of the group and remote-control the last. A new article
    // function needs a place in this chain besides its definition. Moving an entry breaks no link,
    // since related blocks name ids and not positions.
    articles << cueEditorArticle() << trimArticle() << fadesArticle() << eqArticle() << effectsArticle()
             << libraryArticle() << relinkArticle() << midiArticle() << spillArticle() << showOpsArticle()
             << audioPatchArticle() << routingArticle() << settingsArticle() << remoteArticle();
}

} // namespace qv::manual
