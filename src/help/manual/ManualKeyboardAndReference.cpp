// Articles keyboard-cheatsheet … ref-log: keys, the demo show, troubleshooting and the reference pages.
#include "help/manual/ManualBlocks.h"
#include "help/manual/OperatorManual.h"

namespace qv::manual {

namespace {

using namespace shortcut_keys;

// Builds eleven manual articles, from the key tables and the demo show to troubleshooting and
// reference pages, and appends them to the caller's list. The article functions are stateless, and
// addKeyboardAndReference alone calls them and fixes their order. key() and keyPair() turn shared
// shortcut constants into text, so those entries follow the shortcut table, while gestures such as
// "Hold pad ~1s → drag" are literals to edit by hand. The using-directive lets the constants stand
// unqualified. key() decodes Latin-1, so text with arrows or typographic quotes has to be written
// as a literal instead.
HelpArticle cheatsheetArticle() {
    return article(
        "keyboard-cheatsheet", "Keyboard Cheatsheet", HelpCategory::keyboard,
        "Esc, Space, rails, History, hotkeys, file shortcuts.",
        {"keyboard", "shortcut", "hotkey", "esc", "space", "keys"},
        {h1("Keyboard Cheatsheet"),
         safety("Esc = fade stop (default 1s). Shift+Esc and red Stop = hard cut. Space is configurable on Board. Fade "
                "mode chips are sticky fire modes."),
         h2("Transport & shell"),
         keys({{key(fadeStopAll), "Fade stop all"},
               {key(hardStopAll), "Hard stop all"},
               {"Space (Board)", "Stack selected · or Pause (Settings → Board)"},
               {"Space / Enter (Stacks)", "GO"},
               {"↑ / ↓ (Stacks)", "Move standby without firing"},
               {"N (Stacks Edit)", "Edit the selected cue number"},
               {key(renumberCues) + " (Stacks Edit)", "Renumber cues…"},
               {keyPair(undo, redo), "Undo / Redo"},
               {key(history), "History list"},
               {key(stageFocus), "Stage focus"},
               {keyPair(leftRail, rightRail), "Toggle left / right rail"},
               {"Board | Stacks", "Top bar workspace switch"}}),
         h2("File"),
         keys({{key(newBlankShow), "New Blank Show"},
               {key(newDemoShow), "New Demo Show"},
               {key(openProject), "Open Project…"},
               {keyPair(saveProject, saveProjectAs), "Save Project / Save Project As"},
               {key(restorePreviousSession), "Restore Previous Session"},
               {"File → Media Sync…", "In Project / External / Missing"},
               {key(help), "Help Wiki"}}),
         h2("Show · I/O · clocks · surfaces"),
         keys({{key(audioPatch), "Settings → Patch"},
               {"Show menu", "Audio Patch · game clock · shot clock"},
               {"Stage menu", "Push / Edit DSM · Scoreboard · Video Desk · game clock pop-out"},
               {"View → Layout", "Apply, save, update, or reset a window layout. Does not stop audio"},
               {"Hero Game/Shot", "Click start/pause · right-click the game clock → +1 min or Pop Out Game Clock…"},
               {"Dock Multi / Instant", "Click to toggle layering / instant fire"}}),
         h2("Board"),
         keys({{"1–9 / 0", "Demo / mapped hotkeys on current page"},
               {"Pad hotkey", "Fire when not typing"},
               {"Right-click pad → Cue Editor…", "Open the Cue Editor; nothing fires"},
               {"Hold pad ~1s → drag", "Move cue (Swap / Replace if occupied)"},
               {"Right-click pad", "Play · Cue Editor… · Rename… · Move Cue · Loop · MIDI · Clear"},
               {"Double-click waveform", "Waveform Studio"},
               {"Click playing pad", "Stack (default) or stop — Settings → Board"}}),
         h2("While typing"),
         para("In a text field, letter and number keys type instead of firing pads. Esc still fades everything out."),
         related({"getting-started", "audio-patch", "show-ops-overview", "shell-stage", "playback-modes",
                  "board-buttons"})});
}

// The first paragraph is a literal, key(newDemoShow) and a second literal that starts with the
// closing bracket, so the brackets show whatever key the shared table holds. Linked and Contained
// are used without explanation here; the glossary defines them as stored paths versus media copied
// into the project's Media/ folder. The tip belongs with the missing-files article: New Demo Show
// replaces the open show, and Restore Previous Session is the way back given there. The seven page
// names are typed by hand and have to match the demo's pages.
HelpArticle demoArticle() {
    return article(
        "demo-gameday", "Game Day Demo", HelpCategory::demo, "Default show layout, Live Pad map, stock SFX, walk-ups.",
        {"demo", "game day", "gameday", "stock", "live pad", "sports", "bundled audio", "walk-on", "voice-over",
         "demo page"},
        {h1("Game Day Demo"),
         para("File → New Demo Show (" + key(newDemoShow) +
              ") builds the Game Day board: a ready show to learn on or start from."),
         h2("Where the audio lives"),
         para("The demo plays the built-in Demo Sounds library — Sound FX and Walkons. It is Linked: nothing is "
              "copied until you save as a Contained project."),
         h2("The pages"),
         table({"Page", "Contents"},
               {{"Live Pad", "The sounds used most: goal, whistle, crowd"},
                {"Crowds", "Cheers, chants and applause beds"},
                {"Horns & Sirens", "Air horns, buzzers and sirens"},
                {"Organ & Fanfare", "Stadium organ riffs and fanfares"},
                {"Utility", "Tones, silence and countdowns"},
                {"Walk-Ups", "Voice-over, walk-on and walk-off cues"},
                {"Demo", "Examples of the fire modes"}}),
         para("The demo’s stack runs a basic show with the Walk-Ups cues."),
         tip("New Demo Show replaces the open show: save your own project first."),
         related({"legal-stock", "getting-started", "projects-save", "stacks-basic-show"})});
}

// Filed under demo, which puts it in the same section as the Game Day article it links to. The
// text is a digest that names Settings → Legal as the home of the full terms, so a change to the
// terms has to be carried into this short version too. The paragraph ending in a colon leads into
// the bullets, so those two blocks must stay adjacent. The privacy paragraph says what the update
// check sends, so it has to be reread whenever that request changes.
HelpArticle legalArticle() {
    return article(
        "legal-stock", "Legal & Stock Audio", HelpCategory::demo,
        "Terms, privacy, bundled-audio use, and operator duties.",
        {"legal", "bundled audio", "creative commons", "attribution", "privacy", "terms"},
        {h1("Legal & Stock Audio"),
         para("Settings → Legal holds the full terms. This page is the short version."),
         h2("Bundled demo audio"),
         para("The demo sounds come with the program for learning and for your shows:"),
         bullets({"Use them in your own live shows.", "Do not sell or share them as a sound library.",
                  "Some carry Creative Commons terms; their attribution is in Settings → Legal.",
                  "They are provided as they are."}),
         h2("Your media & recordings"),
         para("You are responsible for the rights to the audio and video you play and record."),
         h2("Privacy (short)"),
         para("Quorvales keeps your shows on this computer. The update check asks the update feed for the latest "
              "version and sends nothing about your shows."),
         related({"demo-gameday", "about", "remote-control", "tools-recorder"})});
}

// steps() numbers the nine checks so they can be worked through in turn: the output device and
// test tone come first, then the levels, then Monitor Mode and missing files, then the marks,
// volume and envelope of the single cue. A tone that sounds early on thus points away from the
// device and towards the later checks. Monitor Mode is explained in the routing article and the
// Missing state in Scan & Relink, so those terms have to stay the same.
HelpArticle noSoundArticle() {
    return article(
        "troubleshoot-audio", "No Sound / Wrong Output", HelpCategory::troubleshoot,
        "Device, mute, multi-play, marks, engine checks.",
        {"no sound", "silent", "mute", "device", "troubleshoot", "audio"},
        {h1("No Sound / Wrong Output"),
         steps({"Check the output device in Settings → Devices.", "Play the test tone in the Audio Patch.",
                "Check the master level in the dock.", "Check the system’s volume and mute.",
                "Turn Monitor Mode off: it sends fires to the cans only.",
                "Check Media Sync: a Missing file is silent.", "Check the cue’s Mark In and Mark Out.",
                "Check the cue’s volume and envelope in the Cue Editor.",
                "Check that the sound server is running and the device is connected."}),
         related({"audio-patch", "devices-routing", "aem-trim", "troubleshoot-lag"})});
}

// The keyword "won't open" has the straight apostrophe of a keyboard, while the title has the
// typographic one. They are different characters, so a plain text comparison with one does not
// find the other, and the keyword should keep its form. Each bullet is a single string holding
// symptom, dash and remedy; the pairing exists in the wording only, so a new entry has to follow
// the same shape.
HelpArticle patchIssuesArticle() {
    return article(
        "troubleshoot-patch", "Audio Patch Won’t Open / No Tone", HelpCategory::troubleshoot,
        "Patch window, Apply, multi-out map, test tone.",
        {"patch", "won't open", "test tone", "matrix", "apply"},
        {h1("Audio Patch issues"),
         bullets({"The window does not open — close other sheets first, then Show → Audio Patch…",
                  "Changes do nothing — press Apply.", "Outputs missing — reconnect the device, then reopen the patch.",
                  "No tone — check the crossing of the bus and the output.",
                  "Tone on the wrong speaker — check the output numbers on the interface."}),
         related({"audio-patch", "troubleshoot-audio", "devices-routing"})});
}

// Two headings separate late sound from a slow window, because the remedies differ. Among the
// causes of a late cue, quantize and pre-wait are settings, so with either one the delay is what
// was asked for. The silence entry is another case: a cue whose file opens with half a second of
// silence starts on time but is heard half a second late, which trimming cures and a faster
// computer would not.
HelpArticle lagArticle() {
    return article(
        "troubleshoot-lag", "Late Start or a Skip", HelpCategory::troubleshoot,
        "Quantize, first load, Bluetooth, and a busy computer.",
        {"lag", "stutter", "cpu", "performance", "slow", "bluetooth", "latency", "late", "skip"},
        {h1("Lag or a late start"),
         para("A cue should start in one audio block. If it does not, one of these is waiting."),
         h2("The cue feels late"),
         bullets({"Quantize is on — the GO waits for the beat.", "A pre-wait is set on the step.",
                  "The file is loading for the first time.", "The output is a Bluetooth device.",
                  "The cue starts with silence — trim it."}),
         h2("The window feels heavy"),
         bullets({"Close other programs on a busy computer.", "Collapse the stage hero’s waveform.",
                  "Turn the analyzer off."}),
         related({"cue-start", "troubleshoot-audio", "playback-stack", "aem-effects"})});
}

// Four pairs of h2 and paragraph, tied by position alone: moving a paragraph without its heading
// changes the question it answers. The last pair heads off a false alarm. In a Linked project the
// files stay outside the Media/ folder, so a show with 200 linked files counts 200 as External
// although nothing is lost. Collect is offered for making the project portable and not as a
// repair, while Relink and Scan & Relink are the remedies for Missing.
HelpArticle lostFilesArticle() {
    return article(
        "troubleshoot-files", "Missing Files / Lost Show", HelpCategory::troubleshoot,
        "Relink, restore session, draft recovery, default show.",
        {"missing", "lost", "restore", "draft", "relink"},
        {h1("Missing Files / Lost Show"),
         h2("Missing media"),
         para("Open File → Media Sync…, then Relink the Missing files or run Scan & Relink."),
         h2("I opened Demo and lost my board"),
         para("File → Restore Previous Session brings back the show you had; or open your project again."),
         h2("Default show"),
         para("With no project and no draft, the program opens an empty board. Your projects are still on disk."),
         h2("External count looks huge"),
         para("Linked projects count every file as External. That is fine; Collect copies them in if you want a "
              "portable project."),
         related({"projects-save", "projects-media", "library-relink", "qlab-import", "demo-gameday"})});
}

// One table block holds all the terms, so the rows have no ids of their own and a link can lead to
// the article but not to a single term. The Audio Patch row is the one that calls key(); its +
// makes that cell a QString, while the others convert from literals. Rows go by subject, not
// alphabet, so terms that explain each other stay close: a file under Media/ is In Project, one
// outside it is External and still valid.
HelpArticle glossaryArticle() {
    return article(
        "ref-glossary", "Glossary", HelpCategory::reference, "Terms used on the stage and in this manual.",
        {"glossary", "terms", "definitions"},
        {h1("Glossary"),
         table({"Term", "Meaning"},
               {{"Show / Set", "Full project (boards × pages × pads + stacks + options)"},
                {"Pad / Cue / Button", "One fireable tile"},
                {"Board workspace", "Pad grid instrument"},
                {"Stacks workspace", "GO sequence list"},
                {"Spill", "Stacks → Board UI mirror only (never reverse)"},
                {"Multi / Multi-Play", "Toggle: ON layers pads · OFF = Cue (replace) mode"},
                {"Instant", "ON click fires · OFF click selects (Space fires)"},
                {"CLEAR (Stacks)", "Fade-stop audio + cancel auto-GO; playhead stays"},
                {"Voice / Slot", "Engine playback instance"},
                {"Mark In/Out", "Trim points for the playable slice"},
                {"Envelope", "Multi-point volume curve"},
                {"Cue Editor", "Per-cue editor — trim, fades, EQ, FX, MIDI, video (pad menu → Cue Editor…)"},
                {"Audio Patch / I/O Setup", "Bus → hardware out matrix (" + key(audioPatch) + ")"},
                {"Broadcast", "House / multi-out path"},
                {"Monitor", "Preview / cans path"},
                {"DSM", "Downstage confidence + video surface"},
                {"Game / Shot clock", "Show timers (sport ops)"},
                {"Draft", "Autosaved working copy"},
                {".quorvale", "JSON project file (includes show options)"},
                {"Contained", "Media copied into project Media/ folder"},
                {"Linked", "Project stores paths; files stay on drive / Demo Sounds"},
                {"External", "Media Sync status: file outside project Media/ (still valid)"},
                {"In Project", "Media Sync status: file under project Media/"},
                {"Media Sync", "File → Media Sync…: inventory + Collect / Relink for project media"},
                {"Demo Sounds", "Built-in Game Day library (Sound FX + Walkons)"},
                {"Stock SFX", "Legacy name for curated demo audio (see Legal)"},
                {"Waveform Studio", "Large trim/fade editor (double-click stage wave)"},
                {"System Audio Recorder", "Optional capture of system / app / input audio"},
                {"Board move", "Hold ~1s drag pad relocate (Swap / Replace); no Move to Pad…"}}),
         related({"home", "keyboard-cheatsheet", "audio-patch", "show-ops-overview", "board-move", "projects-media",
                  "tools-recorder"})});
}

// Menu commands are listed as prose typed by hand, and only the shortcuts for settings, audioPatch
// and help are computed through key(). Adding or renaming a command therefore changes nothing here
// until the matching paragraph is edited. The … in names such as "Media Sync…" is one Unicode
// character, so a text search for three full stops does not find it, and new entries should use
// the same character. The View and Stacks headings carry "(menu bar)" as part of their text, and
// so of their block ids.
HelpArticle menusArticle() {
    return article(
        "ref-menus", "Menus Reference", HelpCategory::reference,
        "File, Edit, Show, Stage, Tools, View. The in-window bar matches those jobs.",
        {"menu", "file", "edit", "stage", "tools", "help", "show", "patch", "open project", "media sync"},
        {h1("Menus Reference"),
         h2("File"),
         para("New Blank Show, New Demo Show, Open Project…, Import QLab Show…, Media Sync…, Save Project…, Save "
              "Project As…, Restore Previous Session, Recovery Files…, recent projects and Quit."),
         h2("Edit"),
         para("Undo, Redo, History…, the text commands and Settings… (" + key(settings) + ")."),
         h2("Show"),
         para("Audio Patch… (" + key(audioPatch) + "), the game clock’s start, hold, reset and nudges, and the "
              "shot clock."),
         h2("Stage"),
         para("Push and Edit DSM…, Identify DSM Display, the scoreboard and its desk, the game clock pop-out and the "
              "Video Desk…"),
         h2("Tools"),
         para("Audio Editor…, Cue Editor…, Audio Recorder…, Media Library… and Play Log…"),
         h2("View (menu bar)"),
         para("Layout, the pieces of the top chrome, stage hero and transport dock, the mode strip pills, the board "
              "pads and the stacks list columns."),
         h2("Stacks (menu bar)"),
         para("GO, standby and CLEAR, and the stack editing commands."),
         h2("Playback"),
         para("Stop, Pause, the fire modes and the playlist’s Next / Skip."),
         h2("Themes"),
         para("The board’s colour theme, chosen in Settings → General or on the top bar’s swatch."),
         h2("Log"),
         para("Tools → Play Log… lists what fired and when."),
         h2("Help"),
         para("Check for Updates…, Quorvales Help (" + key(help) +
              "), Keyboard Cheatsheet, Troubleshooting, Glossary and About Quorvales."),
         note("The top bar’s buttons do the same jobs as these menus: the workspace switch, search, the rails and "
              "help."),
         related({"keyboard-cheatsheet", "audio-patch", "show-ops-overview", "projects-save", "projects-media",
                  "operator-flow", "qlab-import", "devices-settings"})});
}

// General settings and the top bar's swatch are two ways to one value, as the settings article
// also says, so a third way to choose a theme would have to be added to both pages and to the
// Themes paragraph of the menus article. The text limits a theme to looks: it reaches the open
// show and new blank shows, and playback stays the same.
HelpArticle themesArticle() {
    return article("ref-themes", "Themes", HelpCategory::reference, "Board color themes.",
                   {"theme", "color", "appearance"},
                   {h1("Themes"),
                    para("A theme sets the board’s colours. Choose it in Settings → General or on the top bar’s "
                         "swatch; it applies to the show that is open and to new blank shows, and the show plays "
                         "the same in every theme."),
                    related({"board-overview", "shell-stage"})});
}

// Shows the least an article in this manual is made of: an h1, one paragraph and a related block,
// which makes it a handy pattern for a new short page. related() takes a string list, so even a
// single id goes in braces. The paragraph speaks of the time a cue started and says nothing of its
// end or length.
HelpArticle logArticle() {
    return article("ref-log", "Play Log", HelpCategory::reference, "What fired and when.",
                   {"log", "history", "play log"},
                   {h1("Play Log"),
                    para("Tools → Play Log… lists every cue that fired, with the time it started, for reports "
                         "after the show."),
                    related({"playback-modes"})});
}

} // namespace

// Works under the same terms as addEditorsAndDevices: it appends, clears nothing and reports
// nothing back. Neither function needs the other to have run, because related ids are stored as
// text and not looked up while the articles are built; the order of the calls just decides which
// group comes first. A second call on one list would repeat all eleven ids.
void addKeyboardAndReference(QList<HelpArticle>& articles) {
    // The chain keeps articles of one category together, in the order HelpCategory declares them:
    // keyboard, demo, troubleshoot, reference. A new page fits next to those of its own category,
    // so the run stays whole; for example, another troubleshooting page goes before
    // glossaryArticle().
    articles << cheatsheetArticle() << demoArticle() << legalArticle() << noSoundArticle() << patchIssuesArticle()
             << lagArticle() << lostFilesArticle() << glossaryArticle() << menusArticle() << themesArticle()
             << logArticle();
}

} // namespace qv::manual
