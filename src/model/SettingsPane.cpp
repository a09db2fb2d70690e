/*
 * Answers what each settings pane is called and where it belongs from one constant table, whose
 * rows are found by the enum's numeric value. The text getters each read one column of that row,
 * and the lookup by text goes the other way, comparing ids in declaration order. Two separate
 * lists hold declaration order and sidebar order, so a new pane needs a place in the enum, the
 * table and both lists, and kCount has to grow with them.
 */
#include "model/SettingsPane.h"

namespace qv::settings_pane {

namespace {

// The views refer to string literals, so what the getters return stays valid for the whole run.
// The group text has to match an element of sidebarGroups letter for letter; the compiler does not
// check this.
struct Entry {
    std::string_view id, title, subtitle, symbol, group;
};

using P = SettingsPane;

// Indexed by the enum's value; keep in declaration order.
constexpr std::array<Entry, kCount> kEntries{{
    {"general", "General", "Boards/Stacks default, theme, Stop/Pause, everyday prefs", "slider.horizontal.3",
     "PREFERENCES"},
    {"board", "Board", "Grid, instant play, Space bar, pad font", "square.grid.3x3.fill", "WORKSPACE"},
    {"stacks", "Stacks", "Show mode, list columns, spill, strip", "square.stack.3d.up.fill", "WORKSPACE"},
    {"showOps", "Show Ops", "Spill \u00b7 sport profile \u00b7 show-scoped", "flag.checkered", "SHOW OPS"},
    {"gameClock", "Clocks", "Game + shot clock, periods, horn", "timer", "SHOW OPS"},
    {"surfaces", "Surfaces", "DSM and scoreboard", "tv.fill", "SHOW OPS"},
    {"video", "Video", "Displays, soundtrack mute, and what a video cue does", "play.rectangle.on.rectangle",
     "SHOW OPS"},
    {"audioDevices", "Devices", "House and monitor outputs, sample rate, buffer", "hifispeaker.2.fill", "AUDIO"},
    {"audioPatch", "Patch", "Where each bus lands on the interface", "point.3.connected.trianglepath.dotted", "AUDIO"},
    {"audio", "Mix", "Master, fades, duck, and the analyzer", "slider.vertical.3", "AUDIO"},
    {"midi", "MIDI", "In (control surface / console) \u00b7 Out (lights / video)", "pianokeys", "CONTROL"},
    {"library", "Media Library", "Watched folders and auto-index", "folder.fill", "MEDIA"},
    // The label after the version names this computer's role for the companion devices.
    {"remote", "Companion", "Quorvales Companion 0.0.1 \u00b7 this computer as host",
     "antenna.radiowaves.left.and.right", "CONTROL"},
    {"transport", "Transport & Cues", "Multi-play, quantize, stack behavior", "play.rectangle.fill", "WORKSPACE"},
    {"safety", "Safety", "Kill switches, MIDI isolation, panic", "lock.shield.fill", "CONTROL"},
    {"updates", "Updates", "Manual and launch-bound update checks", "arrow.triangle.2.circlepath", "ACCOUNT"},
    {"legal", "Legal", "Terms, privacy, disclaimer", "doc.text.fill", "ACCOUNT"},
    {"about", "About", "What this build is and is not", "info.circle.fill", "ACCOUNT"},
}};

// The pane must be a declared enumerator, since its value is the index: gameClock is 4 and gets
// the fifth row, "Clocks".
const Entry& entry(SettingsPane pane) { return kEntries[static_cast<std::size_t>(pane)]; }

} // namespace

// With fewer than kCount names this would still compile; the remaining elements would be zero,
// which is P::general.
const std::array<SettingsPane, kCount> allCases{
    P::general, P::board, P::stacks,  P::showOps, P::gameClock, P::surfaces, P::video,   P::audioDevices, P::audioPatch,
    P::audio,   P::midi,  P::library, P::remote,  P::transport, P::safety,   P::updates, P::legal,        P::about,
};

// Panes of one group stand together, with the groups in sidebarGroups order: transport is declared
// fourteenth but listed fourth, beside the other WORKSPACE panes.
const std::array<SettingsPane, kCount> sidebarOrder{
    P::general,    P::board, P::stacks, P::transport, P::showOps, P::gameClock, P::surfaces, P::video, P::audioDevices,
    P::audioPatch, P::audio, P::midi,   P::remote,    P::safety,  P::library,   P::updates,  P::legal, P::about,
};

const std::array<std::string_view, 7> sidebarGroups{"PREFERENCES", "WORKSPACE", "SHOW OPS", "AUDIO",
                                                    "CONTROL",     "MEDIA",     "ACCOUNT"};

std::string_view id(SettingsPane pane) { return entry(pane).id; }
std::string_view title(SettingsPane pane) { return entry(pane).title; }
std::string_view subtitle(SettingsPane pane) { return entry(pane).subtitle; }
std::string_view systemImage(SettingsPane pane) { return entry(pane).symbol; }
std::string_view sidebarGroup(SettingsPane pane) { return entry(pane).group; }
bool isWide(SettingsPane pane) { return pane == P::audioDevices || pane == P::audioPatch; }

std::optional<SettingsPane> fromString(std::string_view text) {
    // Titles do not match: "audio" finds P::audio, but its title "Mix" finds nothing.
    for (const SettingsPane pane : allCases)
        if (entry(pane).id == text) return pane;
    return std::nullopt;
}

} // namespace qv::settings_pane
