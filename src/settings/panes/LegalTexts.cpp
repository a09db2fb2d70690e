/*
 * Holds the wording of the legal texts as fixed literals, one function per text. Most return their
 * literal unchanged; the terms, the privacy policy and the contact lines first have the shared
 * contact constants filled into numbered markers. Layout is carried by the characters alone:
 * single newlines, blank lines, capitals and typed bullets, so a view has to show the result as
 * plain text with its newlines kept. No function keeps state or depends on another, so they can be
 * called in any order.
 */
#include "settings/panes/LegalTexts.h"

namespace qv::legal {

// Has no heading and no line breaks, as the pane shows it as one wrapped paragraph above the
// cards. The effective date is part of the wording, so it stays as it is when another text
// changes.
QString effectiveNote() {
    // The compiler joins the adjacent pieces with nothing between them, so each piece that ends
    // inside a sentence carries its own trailing space. Dropping one would run two words together.
    return QStringLiteral(
        "These texts take effect on 1 January 2027 and cover the public beta builds of Quorvales and every later "
        "release. They are summaries written for operators, not a signed agreement; the full terms that come with "
        "your copy of the software prevail where they differ.");
}

// The section numbers are typed by hand, so a section added in the middle means renumbering those
// after it, up to 12. Section 10 refers to the live-event disclaimer, which is a separate text
// from liveEventDisclaimer.
QString termsOfUse() {
    // Only the last line has a marker, and arg puts the support address there. Because arg scans
    // the whole literal, a percent sign directly followed by a digit anywhere else in the wording
    // would count as a marker too. One newline sets a heading right above its paragraph; two leave
    // a blank line between sections.
    return QStringLiteral(
               "TERMS OF USE\n\n"
               "Quorvales (\"the software\") is live-show audio playback software published by the Quorvales project "
               "(\"the publisher\"). By installing or using any build of the software, beta or final, you accept these "
               "terms.\n\n"
               "NO SOFTWARE RUNS PERFECTLY EVERY TIME. THE PUBLISHER DOES NOT GUARANTEE UNINTERRUPTED OR ERROR-FREE "
               "OPERATION, AND YOU MUST PLAN EVERY SHOW SO THAT IT CAN CONTINUE IF THE SOFTWARE FAILS.\n\n"
               "1. Grant of use\n"
               "You may install and use the software on computers you own or control, for rehearsals, performances and "
               "any other productions, commercial or not.\n\n"
               "2. Restrictions\n"
               "You may not remove the software's notices, present it as your own product, or use it to break the law "
               "or "
               "the rights of others.\n\n"
               "3. Your content, recordings and media\n"
               "Shows, cues, recordings and media you create or load remain yours. You are responsible for holding the "
               "rights to play, record and distribute them.\n\n"
               "4. Pre-release builds\n"
               "Beta builds are unfinished. Features may change or be removed, and files saved by a beta build may "
               "need "
               "conversion in a later release.\n\n"
               "5. Live productions\n"
               "You decide whether the software is fit for a given production. Test the full show on the real output "
               "system before an audience hears it, and keep a backup path ready.\n\n"
               "6. Updates and data\n"
               "The software may check for updates when you allow it to. It never installs an update during a running "
               "show without your action.\n\n"
               "7. Termination\n"
               "These terms end if you break them. You may stop using the software at any time by removing it.\n\n"
               "8. Disclaimer of warranties\n"
               "The software is provided \"as is\", without warranties of any kind, express or implied, including "
               "fitness for a particular purpose, to the extent the law allows.\n\n"
               "9. Limitation of liability\n"
               "To the extent the law allows, the publisher is not liable for lost income, cancelled or interrupted "
               "performances, or any indirect or consequential loss arising from the use of the software.\n\n"
               "10. Acknowledgement\n"
               "You confirm that you have read these terms and the live-event disclaimer and that you use the software "
               "at your own risk.\n\n"
               "11. Governing law\n"
               "These terms are governed by the law of the place where the publisher is established, without regard to "
               "its conflict-of-law rules; mandatory consumer protections of your own country still apply.\n\n"
               "12. Contact\n"
               "Questions about these terms: %1.")
        .arg(kSupportEmail);
}

// The sections describe what the program does with files, network and crash reports, but only as
// prose: nothing here reads a setting. A change to one of those behaviours therefore needs the
// matching sentence changed by hand.
QString privacyPolicy() {
    // The marker %1 stands twice, under the title and in section 8, and a single arg call replaces
    // both. Renaming the second to %2 would leave it unfilled unless a second value were passed.
    return QStringLiteral(
               "PRIVACY POLICY\n\n"
               "Controller: the Quorvales project. Contact: %1.\n\n"
               "1. Local-first design\n"
               "Quorvales keeps your shows, settings, working drafts, recovery snapshots, play logs and media library "
               "index on your own computer, in your documents and application folders. Nothing of it leaves the "
               "computer "
               "unless you send it somewhere yourself.\n\n"
               "2. What is not collected by default\n"
               "No account, no analytics, no usage tracking and no advertising identifiers. The software does not read "
               "your contacts, location or other applications' data.\n\n"
               "3. Optional network features\n"
               "Software update checks, the local-network companion and service advertising only run when you switch "
               "them on. An update check sends the request any web client sends (address, software version) to the "
               "update server.\n\n"
               "4. Media files\n"
               "Audio and video files you load stay where you keep them or are copied into your project folder. They "
               "are "
               "never uploaded.\n\n"
               "5. Crash and operating-system data\n"
               "Crash reports the system writes stay on your computer. You decide whether to send one to us.\n\n"
               "6. Children\n"
               "The software is a professional tool and is not directed at children.\n\n"
               "7. Changes to this policy\n"
               "A changed policy comes with a later build and is shown here with its date.\n\n"
               "8. Contact\n"
               "Privacy questions: %1.")
        .arg(kSupportEmail);
}

// The bullets are typed characters, not list markup, so a wrapped bullet line continues at the
// left margin. They are outside ASCII, so the source has to be read as UTF-8 for them to come out
// right.
QString liveEventDisclaimer() {
    // Returned as it stands, with no marker to fill. The agreed points are separated by single
    // newlines, which keeps them together as one block under their lead-in line.
    return QStringLiteral(
        "LIVE EVENT & PROFESSIONAL USE DISCLAIMER\n\n"
        "Applies to beta and final builds.\n\n"
        "Live sound depends on more than one program. A failing audio interface, a driver or sound-server fault, "
        "a full or disconnected drive, a power cut, a system update, a missing media file or an operator error can "
        "each interrupt a performance, with or without Quorvales.\n\n"
        "You, the operator, remain responsible for the show: for what plays, when and how loud, and for the safety "
        "of performers and audience.\n\n"
        "By using Quorvales for a live event you agree to:\n"
        "• test the full show on the real output system before the event;\n"
        "• keep a backup playback path ready (a second computer or player);\n"
        "• verify every cue, level and fade after each change of the show;\n"
        "• keep your media on a reliable local drive and your project backed up.");
}

// The component list and licence remarks are typed here and not gathered from the build, so adding
// or replacing a library leaves this text unchanged until someone edits it.
QString stockAudioAndThirdParties() {
    // No arg call follows, so a percent sign would be ordinary text here; adding a marker means
    // adding the call as well. The capitals headings carry no numbers, so blocks can be moved
    // without renumbering.
    return QStringLiteral(
        "PUBLISHER AND PLATFORM\n"
        "Quorvales is published by the Quorvales project. It is built on Qt, libsndfile, FFmpeg, Rubber Band, "
        "FFTW, libplist and the desktop's sound server, each under its own licence; its icons are Tabler Icons "
        "(MIT licence).\n\n"
        "DEMO AUDIO LIBRARY\n"
        "The built-in Demo Sounds are tones and effects that Quorvales synthesises itself on first launch. They "
        "contain no third-party recordings and may be used in any production.\n\n"
        "YOUR OWN MEDIA\n"
        "Media you add remains under its own licence; Quorvales grants no rights to it.\n\n"
        "AFFILIATION AND IMPORT COMPATIBILITY\n"
        "Quorvales is independent. The QLab workspace import reads those files for compatibility only; QLab is a "
        "trademark of its owner, and the import implies no affiliation with or endorsement by its maker.");
}

// The pane shows this one without a scroll area, so every line added here makes its card taller.
QString audioRecording() {
    return QStringLiteral(
        "WHAT THE RECORDER CAPTURES\n"
        "The system audio recorder captures sound only while you have the recorder open and a take running. It "
        "records audio only, never video or screen content, and writes the take to the folder you chose.\n\n"
        "YOUR RESPONSIBILITY\n"
        "You are responsible for what you capture: for the consent of anyone recorded and for the rights to the "
        "material that plays while a take runs.");
}

// Assembled almost wholly from the shared constants, so a changed address or name needs no edit
// here. The path in the last line is literal and has to follow any renaming of that page by hand.
QString contact() {
    // Markers match arguments by position: %1 is the product, %2 the mail address, %3 the web site
    // and %4 the publisher. This form of arg fills all four in one pass, so a value that itself
    // contained a marker would not be expanded again. The two newlines give three lines, the only
    // breaks there are, since the pane shows this label unwrapped.
    return QStringLiteral("%1 · %2 · %3\nPublished by %4\nThese texts are always in Settings → Legal.")
        .arg(kProduct, kSupportEmail, kWebSite, kPublisher);
}

} // namespace qv::legal
