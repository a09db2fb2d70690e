// Articles playback-modes … updates-sparkle: how cues play, stacks, projects and files.
#include "help/manual/ManualBlocks.h"
#include "help/manual/OperatorManual.h"

namespace qv::manual {

namespace {

HelpArticle playbackModesArticle() {
    return article(
        "playback-modes", "Playback & Mode Chips", HelpCategory::playback,
        "Cue, Multi-Play, fades, loop, duck, playlist, rapid fire, transport.",
        {"mode", "multi-play", "cue", "loop", "duck", "playlist", "stop", "pause"},
        {h1("Playback & Mode Chips"),
         para("The mode strip above the board holds the fire modes. A lit chip is sticky: it applies to every fire "
              "until you turn it off."),
         h2("Core modes"),
         table({"Mode", "Behavior"},
               {{"Cue", "A new fire replaces what plays"},
                {"Multi-Play", "Fires layer on top of each other"},
                {"Fade In / Out", "Fires fade in; stops fade out, with the default fade times"},
                {"Auto Fade", "Firing a new pad fades the playing one out"},
                {"Cross Fade", "The outgoing and the incoming cue overlap in a cross-fade"},
                {"Loop (mode)", "Every fired cue loops until stopped"},
                {"Rapid Fire", "A second click restarts the pad from the top"},
                {"Shuffle", "Playlist pages play in a random order"},
                {"Duck", "While lit, every cue plays at the duck residual"},
                {"Playlist", "On a P page the next filled pad follows when a cue ends"},
                {"Search", "Keeps the top bar’s pad filter on"},
                {"Equalizer", "Shows the master EQ strip"},
                {"Keys", "Shows each pad’s hotkey on the pad"},
                {"Video", "Lets video pads open their video windows"},
                {"Reset Page", "Stops the page and clears its chips back to Cue"}}),
         h2("Dock Multi vs mode strip Multi-Play"),
         para("The dock’s Multi button and the Multi-Play chip are one switch seen in two places: change either and "
              "the other follows."),
         h2("Fades on stop"),
         para("Esc always fades with the default fade-out time. Shift+Esc and the dock’s Stop cut at once, whatever "
              "the fade modes say."),
         h2("Per-cue loop (Board only)"),
         para("A pad’s own Loop switch (right-click → Loop) loops that pad only. Stacks steps use their continue "
              "modes instead."),
         h2("View layouts"),
         para("The chips shown follow the window layout chosen in View → Layout; a hidden chip keeps its state."),
         h2("Transport safety"),
         safety(
             "Esc fades every cue out from the main window, also while typing. In a window or sheet with a Cancel, "
             "Close or Done, Esc is that button and the show plays on. Shift+Esc and the dock’s Stop cut at once from "
             "every window. Nothing else — no mode chip, no dialog — stops the whole show."),
         related({"keyboard-cheatsheet", "aem-fades", "stacks-go", "devices-routing", "broadcast-panel",
                  "shell-stage"})});
}

HelpArticle voicePoolArticle() {
    return article(
        "playback-stack", "Multi-Play & Voice Pool", HelpCategory::playback,
        "Overlapping cues, pools, stop-per-pad, pool steal.",
        {"stack", "voice", "pool", "overlap", "simultaneous", "multi"},
        {h1("Multi-Play & Voice Pool"),
         para("Each playing cue uses one voice of the engine. With Multi-Play on, cues overlap; a pad clicked again "
              "while it plays stacks a second voice or stops, as Settings → Board says."),
         bullets({"Voices come from a fixed pool sized before the show.",
                  "A pad can hold more than one voice at a time.",
                  "Stop on a pad stops only that pad’s voices.",
                  "When the pool is full, the oldest voice is stolen with a short fade.",
                  "Esc fades every voice; Shift+Esc cuts them all."}),
         related({"playback-modes", "stacks-go", "troubleshoot-audio"})});
}

HelpArticle stacksGoArticle() {
    return article(
        "stacks-go", "Stacks (GO sequence)", HelpCategory::playback,
        "Board vs Stacks, GO, continue modes, Show/Edit, BPM, quantize.",
        {"stacks", "go", "sequence", "standby", "continue", "bpm", "quantize", "show mode", "cue number", "renumber",
         "blank", "walk-on"},
        {h1("Stacks (GO sequence)"),
         para("A stack is a numbered list of cues that runs in order. GO fires the standby cue and moves standby to "
              "the next."),
         h2("Board vs Stacks"),
         table({"", "Board", "Stacks"},
               {{"Space", "Stack selected pad or Pause", "GO"},
                {"Enter", "—", "GO"},
                {"↑↓", "—", "Move standby without firing"},
                {"Hotkeys", "Fire pads", "Fire pads of the board"}}),
         h2("Show and Edit"),
         para("In Show the list is locked: GO, standby and CLEAR only. In Edit you add, move, number and change "
              "steps."),
         tip("Run the show in Show: a stray click cannot change a step."),
         h2("Continue modes"),
         table({"Mode", "After fire"},
               {{"Stop", "Waits for the next GO"},
                {"After delay", "Fires the next step after its delay"},
                {"After end", "Fires the next step when this one ends"}}),
         para("A chain of auto-continues runs until a step set to Stop."),
         h2("BPM & quantize"),
         bullets({"Set the stack’s BPM in the stack header.", "Quantize holds a GO until the next beat or bar.",
                  "The grid chooses beat or bar.", "Quantize off fires at once."}),
         h2("GO + CLEAR"),
         para("CLEAR fades the stack’s audio out and cancels pending auto-GO; standby stays where it is."),
         h2("Cue numbers"),
         para("Every step carries a cue number that the operator calls out:"),
         bullets({"N in Edit edits the selected step’s number.",
                  key(shortcut_keys::renumberCues) + " in Edit renumbers the cues…",
                  "Numbers can hold decimals, such as 12.5.", "A step without a number is allowed.",
                  "Numbers are unique within a stack."}),
         h2("Useful step options"),
         bullets({"Blank — a step that holds a place and plays nothing.", "Pre-wait — a delay before the step fires.",
                  "Linked pad — the step fires a board pad.", "Notes — a line for the operator."}),
         related({"playback-stack", "playback-modes", "cue-start", "stacks-basic-show", "keyboard-cheatsheet",
                  "shell-stage"})});
}

HelpArticle basicShowArticle() {
    return article(
        "stacks-basic-show", "A Basic Show", HelpCategory::playback,
        "Voice-over, walk-on, walk-off. Only the walk-on follows by itself.",
        {"walk-on", "walk-off", "walkon", "voice-over", "vog", "after end", "basic show", "cue number"},
        {h1("A Basic Show"),
         para("Introducing a person takes three cues. Only one of them follows the other on its own."),
         h2("Three cues per person"),
         steps({"Voice-over — continue mode After end.", "Walk-on — starts by itself when the voice-over ends; "
                "continue mode Stop.", "Walk-off — fired by your GO when the person leaves."}),
         para("One GO starts the voice-over and the walk-on; the next GO plays the walk-off."),
         h2("Numbers"),
         para("Number each person’s cues together, such as 10, 10.1 and 10.2, so the next person starts at 20."),
         tip("Keep the walk-off short and faded: it often plays under applause."),
         related({"stacks-go", "demo-gameday", "playback-stack"})});
}

HelpArticle cueStartArticle() {
    return article(
        "cue-start", "How a Cue Starts", HelpCategory::playback,
        "What happens between the press and the speaker, and what is allowed to wait.",
        {"latency", "start", "instant", "quantize", "cache", "bluetooth", "fire", "go"},
        {h1("How a Cue Starts"),
         para("A press reaches the speaker in one audio block when nothing asks it to wait."),
         h2("The short path"),
         steps({"The press, key, MIDI note or remote request becomes one fire command.",
                "The cue’s audio is already loaded, so nothing is read from disk.",
                "The engine starts the cue at the next audio block.",
                "The sound server hands the block to your output device."}),
         h2("Waits that are on purpose"),
         bullets({"Quantize holds a GO until the next beat or bar.", "A step’s pre-wait delays its fire.",
                  "A fade-in starts silent by design."}),
         h2("What is not Quorvales"),
         para("Bluetooth speakers and some USB devices add delay after the program. Use a wired output for the show."),
         important("The first fire of a file that is not loaded yet reads it from disk; open the show early so every "
                   "cue is loaded before doors."),
         related({"playback-modes", "aem-effects", "troubleshoot-lag", "midi-overview"})});
}

HelpArticle videoCuesArticle() {
    return article(
        "video-cues", "Video Cues", HelpCategory::playback, "Video windows from pads/stack steps with video media.",
        {"video", "window", "movie", "playback", "visual"},
        {h1("Video Cues"),
         para("A pad or stack step whose media is a video plays it in a video window, with its sound in the mix."),
         h2("Where it opens"),
         bullets({"On the named video surface the cue chooses.", "On the default surface of Settings → Video.",
                  "Full screen on that surface’s screen.", "The Video Desk lists what plays where."}),
         h2("What a cue can override"),
         bullets({"The surface.", "Whether the video’s sound plays.", "The fit: fill or fit the screen.",
                  "What shows when it ends: black or the last frame."}),
         h2("Displays"),
         para("Name your screens in Settings → Video. A cue keeps its surface name, so the show plays on the right "
              "screen at another venue once you name it there."),
         important("A video the system cannot decode ends its cue with a status message; the sound of the show goes "
                   "on."),
         related({"show-ops-overview", "stacks-go", "devices-settings", "playback-modes"})});
}

HelpArticle projectsSaveArticle() {
    return article(
        "projects-save", "Save, Open & Projects", HelpCategory::files,
        "Draft vs project file, Open Project, Contained folders, Restore, recent.",
        {"save", "draft", "load", "open", "project", "quorvale", "restore", "recent", "contained", "linked",
         "new project"},
        {h1("Save, Open & Projects"),
         h2("Draft and project"),
         table({"Layer", "What", "When"},
               {{"Working draft", "Your show as it is now", "Saved by itself after every change"},
                {"Project file (.quorvale)", "The show you saved", "Only when you save"}}),
         important("Closing without saving keeps the draft, not the project file: save before the show to have a "
                   "copy you can go back to."),
         h2("Commands"),
         keys({{key(shortcut_keys::newBlankShow), "New Blank Show, then the optional New Project panel"},
               {key(shortcut_keys::newDemoShow), "New Demo Show (rebuild Game Day)"},
               {key(shortcut_keys::openProject), "Open Project…"},
               {key(shortcut_keys::saveProject), "Save Project… (first save opens placement panel)"},
               {key(shortcut_keys::saveProjectAs), "Save Project As…"},
               {key(shortcut_keys::restorePreviousSession), "Restore Previous Session (always confirms)"}}),
         h2("New Project / Save Project panel"),
         para("The first save asks where the project goes and how it keeps its media:"),
         bullets({"Name — the project and its folder.", "Location — any folder you can write.",
                  "Contained — copy the media into the project’s Media folder.",
                  "Linked — keep paths to the files where they are.",
                  "Create project folder — keep the file and its media together."}),
         tip("Choose Contained for a show that travels: copy the folder and everything comes along."),
         h2("Restore Previous Session"),
         para("File → Restore Previous Session brings back the show as it was when the program last closed. It always "
              "asks first, because it replaces the show that is open."),
         h2("Open Recent · Recovery"),
         bullets({"File lists your recent projects.", "File → Recovery Files… opens the recovery snapshots.",
                  "File → Save Recovery Snapshot Now keeps a copy at once."}),
         related({"projects-media", "projects-format", "edit-history", "operator-flow", "qlab-import", "demo-gameday",
                  "troubleshoot-files"})});
}

HelpArticle projectsMediaArticle() {
    return article(
        "projects-media", "Media Sync & Project Media", HelpCategory::files,
        "In Project / External / Missing, Contained vs Linked, Collect, Demo Sounds.",
        {"media sync", "external", "contained", "linked", "collect", "missing", "demo sounds", "in project",
         "portable"},
        {h1("Media Sync & Project Media"),
         para("A project either carries its media or points to it. Media Sync shows which, file by file."),
         h2("Contained vs Linked"),
         table({"Mode", "Meaning", "When"},
               {{"Contained", "Media is copied into the project’s Media folder", "Touring, handing a show over"},
                {"Linked", "The project stores paths; files stay where they are", "A house library on one computer"}}),
         h2("Media Sync… (File menu)"),
         para("File → Media Sync… lists every file the show uses with its status:"),
         table({"Status", "Meaning"},
               {{"In Project", "The file is under the project’s Media folder"},
                {"External", "The file is outside the project’s Media folder and still there"},
                {"Missing", "The file is not found"}}),
         important("A Missing file is silent when fired. Relink it before the show."),
         h2("Actions"),
         bullets({"Collect — copy External files into the project.", "Relink — point a Missing file to its new place.",
                  "Relink folder — find every missing file in one folder.",
                  "Scan library — search the watched folders.", "Show — open the file’s folder in the file manager."}),
         h2("Demo Sounds layout"),
         para("The demo show’s files live in the built-in Demo Sounds library (Sound FX and Walkons); they count as "
              "Linked."),
         h2("Defaults"),
         para("Settings → Media Library sets whether new projects copy media on save and create a project folder."),
         related({"projects-save", "library-overview", "library-relink", "demo-gameday", "operator-flow",
                  "troubleshoot-files"})});
}

HelpArticle operatorFlowArticle() {
    return article(
        "operator-flow", "Operator Flow (Show Day)", HelpCategory::start,
        "From doors to panic — practical order of operations.",
        {"operator", "workflow", "show day", "game day", "checklist", "doors", "panic", "flow"},
        {h1("Operator Flow (Show Day)"),
         para("A show day in order, from arriving at the desk to packing out."),
         h2("Before doors"),
         steps({"Open the project, not a demo.", "Check Media Sync: nothing Missing.",
                "Choose the output in Settings → Devices and play the test tone.", "Check the Audio Patch.",
                "Fire one cue of each page quietly.", "Push the stage monitor and the scoreboard.",
                "Set the game clock.", "Save the project."}),
         h2("Live"),
         bullets({"Keep a hand near Esc.", "Use Stacks for the running order, the board for reactions.",
                  "Watch NOW and NEXT in the stage hero.", "Keep text fields closed so hotkeys fire.",
                  "Do not edit cues during the show."}),
         h2("After a miss / wrong open"),
         bullets({"Esc fades it; carry on.", "Undo (" + key(shortcut_keys::undo) + ") takes back a wrong edit.",
                  "A wrong project: File → Restore Previous Session."}),
         h2("Pack-out"),
         bullets({"Save the project.", "Close the stage windows.", "Copy the project folder for the next venue."}),
         safety("Esc fades everything; Shift+Esc and the dock’s Stop cut at once."),
         related({"getting-started", "projects-save", "projects-media", "board-move", "stacks-go", "stacks-basic-show",
                  "audio-patch", "show-ops-overview", "keyboard-cheatsheet"})});
}

HelpArticle editHistoryArticle() {
    return article(
        "edit-history", "Undo, Redo & History", HelpCategory::files,
        "DAW-style document history: named steps, coalesce, History panel.",
        {"undo", "redo", "history", key(shortcut_keys::undo), "daw", "snapshot"},
        {h1("Undo, Redo & History"),
         para("Every change to the show is a named step in the document history."),
         h2("Shortcuts"),
         keys({{key(shortcut_keys::undo), "Undo last edit"},
               {key(shortcut_keys::redo), "Redo"},
               {key(shortcut_keys::history), "Open History list"},
               {key(shortcut_keys::restorePreviousSession), "Restore Previous Session (different feature)"}}),
         h2("Recorded"),
         bullets({"Pad assign, rename, move and clear.", "Cue Editor saves.", "Stack steps and numbers.",
                  "Show options."}),
         h2("Not recorded"),
         bullets({"Firing and stopping cues.", "The master level.", "Window layout."}),
         h2("History panel"),
         para("Edit → History… lists the steps; click one to go back to it. Typing in one field makes one step."),
         related({"projects-save", "keyboard-cheatsheet", "aem-overview"})});
}

HelpArticle projectFormatArticle() {
    return article(
        "projects-format", "Project File Format", HelpCategory::files, ".quorvale JSON structure and what is stored.",
        {"quorvale", "json", "format", "file"},
        {h1("Project File Format (.quorvale)"),
         para("A project is one .quorvale file: JSON text you can read."),
         para("It holds the boards, pages, pads, stacks and show options; audio stays in files beside it."),
         bullets({"Media paths — relative inside a project folder.", "Show options — clocks, surfaces, spill.",
                  "Cue settings — trim, fades, EQ, effects.", "Stacks — steps, numbers, continue modes."}),
         related({"projects-save", "projects-media", "library-relink", "qlab-import"})});
}

HelpArticle importArticle() {
    return article(
        "qlab-import", "Import QLab Show", HelpCategory::files,
        "Bring a QLab workspace into Quorvales pads and stacks.",
        {"qlab", "import", "workspace", "migration", "plist"},
        {h1("Import QLab Show"),
         para("File → Import QLab Show… (" + key(shortcut_keys::importWorkspace) +
              ") reads a workspace and builds a stack and pads from its audio cues."),
         h2("Flow"),
         steps({"Choose the workspace file.", "Pick the cue lists to bring in.",
                "Audio cues become stack steps and pads.", "Check Media Sync for missing files.",
                "Save as a project."}),
         important("Only audio cues and their basic settings come across; other cue types are skipped."),
         tip("Import next to the media folder so the files are found."),
         related({"library-relink", "projects-media", "projects-save", "stacks-go", "troubleshoot-files"})});
}

HelpArticle audioEditorArticle() {
    return article(
        "audio-editor-minidaw", "Audio Editor (Mini DAW)", HelpCategory::aem,
        "Sandboxed 4-channel timeline — clips on channels; bounce without touching Board/Stacks until Export.",
        {"mini daw", "audio editor", "timeline", "bounce", "export", "channel", "clip", "loop", "eq"},
        {h1("Audio Editor (Mini DAW)"),
         para("Tools → Audio Editor… (" + key(shortcut_keys::audioEditor) +
              ") opens a four-channel timeline of its own."),
         h2("What you can do"),
         bullets({"Place clips on four channels.", "Trim and fade each clip.", "Loop a region.",
                  "Set each channel’s level and EQ.", "Bounce the mix to a file."}),
         h2("Export"),
         bullets({"Export writes a new file.", "Assign it to a pad or step.", "The source files are never changed."}),
         important("Nothing on the board or in the stacks changes until you export."),
         tip("Build a stinger from three sounds here, then fire it as one pad."),
         related({"aem-overview", "waveform-studio", "tools-recorder", "projects-save", "stacks-go",
                  "board-buttons"})});
}

HelpArticle waveformStudioArticle() {
    return article(
        "waveform-studio", "Waveform Studio", HelpCategory::aem,
        "Double-click the stage waveform for large mark-in/out and fade editing.",
        {"waveform", "studio", "double-click", "trim", "fade", "envelope", "marks"},
        {h1("Waveform Studio"),
         para("A large waveform for exact trims and fades."),
         h2("Open"),
         bullets({"Double-click the stage hero’s waveform.", "Or open it from the Cue Editor."}),
         h2("What you can do"),
         bullets({"Drag Mark In and Mark Out.", "Drag the fade handles.", "Draw a volume envelope.", "Zoom and scroll."}),
         tip("Trim while the cue plays: the marks apply at the next fire."),
         related({"broadcast-panel", "aem-trim", "aem-fades", "aem-overview"})});
}

HelpArticle recorderArticle() {
    return article(
        "tools-recorder", "System Audio Recorder", HelpCategory::files,
        "Capture system mix, application audio, or input devices to local takes.",
        {"recorder", "record", "capture", "system audio", "monitor source", "input", "take", "m4a", "wav"},
        {h1("System Audio Recorder"),
         para("Tools → Audio Recorder… (" + key(shortcut_keys::audioRecorder) + ") records to takes on this computer."),
         para("It opens beside the main window where the screen has room. Otherwise it opens as a strip over the "
              "right end of the top bar — record, clock, meters and status — so the board, the stage hero and the "
              "dock stay in sight; Full Window opens the whole recorder."),
         h2("Sources"),
         table({"Mode", "Captures"},
               {{"System", "Everything the computer plays"},
                {"Application", "One application’s audio"},
                {"Input Device", "A microphone or line input"}}),
         h2("Workflow"),
         steps({"Choose the source.", "Check the level.", "Record.", "Stop.", "Assign the take to a pad or keep it."}),
         important("Record only what you have the right to record."),
         safety("Recording never stops the show: Esc still fades every cue while a take runs."),
         related({"legal-stock", "library-overview", "board-buttons", "stacks-go", "aem-overview"})});
}

HelpArticle updatesArticle() {
    return article(
        "updates-sparkle", "Software Updates", HelpCategory::start,
        "Show-safe update checks — at launch or Check Now only; never mid-show.",
        {"update", "check now", "version", "release", "download", "feed"},
        {h1("Software Updates"),
         para("Quorvales asks its signed update feed whether a newer release exists and tells you. It downloads and "
              "installs nothing by itself."),
         h2("When checks run"),
         bullets({"At launch, when Settings → Updates says one is due and no show audio plays.",
                  "When you press Check Now in Settings → Updates.",
                  "When you choose Help → Check for Updates…"}),
         safety("No check starts by itself while the show runs, and a newer release never prompts over a running show."),
         h2("Install"),
         para("Install a new release between shows, the way you installed this one. Your projects and settings stay."),
         related({"getting-started", "projects-save"})});
}

} // namespace

void addPlaybackAndFiles(QList<HelpArticle>& articles) {
    articles << playbackModesArticle() << voicePoolArticle() << stacksGoArticle() << basicShowArticle()
             << cueStartArticle() << videoCuesArticle() << projectsSaveArticle() << projectsMediaArticle()
             << operatorFlowArticle() << editHistoryArticle() << projectFormatArticle() << importArticle()
             << audioEditorArticle() << waveformStudioArticle() << recorderArticle() << updatesArticle();
}

} // namespace qv::manual
