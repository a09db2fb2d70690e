/*
 * Turns fixed slot lists into a complete show in memory: five sound pages and a walk-up page go
 * into the first group, and the other groups get one blank page. The stock pack is installed
 * before the first pad is made, because each pad takes its path and its length from the files on
 * disk. A sound without a file gets a generated tone instead, so a pad is made for each slot
 * either way. Measured lengths are shared between the pads of one build and dropped at the start
 * of the next.
 */
#include "store/demo/DemoFactory.h"

#include <array>

#include "store/demo/DemoToneWriter.h"
#include "demo/WavPcm16.h"

namespace qv {

namespace {

using Slot = DemoFactory::Slot;

// A slot's position in its list is its pad's position on the page, and its key must be a stock
// sound's name, or the pad falls back to a tone. An empty hotkey leaves the pad without one, and
// {} for the seconds plays the whole file. Hotkeys are not repeated within this list; nothing
// checks that when a slot is added.
const std::vector<Slot> kLivePad{
    {"Charge!", "Organ", "organ_charge", "1", {}},
    {"Score Horn", "Score", "goal_horn", "2", {}},
    {"Air Horn", "Blast", "air_horn", "3", {}},
    {"Crowd Roar", "Reaction", "crowd_roar", "4", 8.0},
    {"Bat Crack", "Contact", "sports_bat_crack", "5", {}},
    {"Strike Whistle", "Call", "whistle_sharp", "7", {}},
    {"Out Whistle", "Call", "whistle_long", "8", {}},
    {"Inning Buzzer", "End", "buzzer_game_end", "9", {}},
    {"Walk-Up Sting", "Intro", "game_start", "0", {}},
    {"Organ Fanfare", "Between", "organ_fanfare", "q", {}},
    {"Applause", "Nice Play", "applause_big", "w", {}},
    {"Celebration", "Big Moment", "celebration", "r", {}},
    {"Siren", "Alert", "siren_alert", "t", {}},
    {"Desk Bell", "Ding", "bell_ring", "y", {}},
    {"Crowd Cheer", "Wave", "crowd_cheer_wave", "u", {}},
    {"Double Horn", "Beep-Beep", "horn_double", "i", {}},
    {"Power Hit", "Sting", "power_hit", "o", {}},
    {"Crowd Excited", "Energy", "crowd_excited", "", {}},
    {"Victory Swell", "Win", "victory_swell", "", {}},
};

// Length belongs to the slot, not to the sound: crowd_roar plays whole here but stops at 8 seconds
// on the live pad, while applause_big is the other way round.
const std::vector<Slot> kCrowds{
    {"Crowd Roar", "Big", "crowd_roar", "1", {}},
    {"Crowd Cheer Short", "Pop", "crowd_cheer_short", "2", {}},
    {"Crowd Oh!", "Reaction", "crowd_oh", "3", {}},
    {"Big Roar", "Long", "crowd_big_roar", "4", {}},
    {"Cheer Wave", "Rise", "crowd_cheer_wave", "5", {}},
    {"Applause Long", "Ovation", "crowd_applause_long", "6", {}},
    {"Happy Crowd", "Feel-good", "crowd_happy", "7", {}},
    {"Outdoor Crowd", "Day Game", "crowd_outdoor", "8", {}},
    {"Boo-ish", "Displeasure", "crowd_boo_ish", "9", {}},
    {"Reaction", "Mixed", "crowd_reaction", "0", {}},
    {"Gasp", "Almost", "crowd_gasp", "", {}},
    {"Crowd Cheer", "Fan", "crowd_whistle_cheer", "", {}},
    {"Applause Big", "Stand", "applause_big", "", 8.0},
};

// Several of these sounds are on other pages too, under other titles and hotkeys; the pads then
// share one file and one measured length.
const std::vector<Slot> kHorns{
    {"Goal Horn", "Score", "goal_horn", "1", {}},
    {"Air Horn", "Quick", "air_horn", "2", {}},
    {"Air Horn 2", "Alt", "air_horn_2", "3", {}},
    {"Horn Blast", "Hard", "horn_blast", "5", {}},
    {"Double Horn", "Pair", "horn_double", "6", {}},
    {"Party Horn", "Fun", "horn_party", "7", {}},
    {"Fan Horn", "Section", "horn_fan", "8", {}},
    {"Truck Horn", "Loud", "horn_truck", "9", {}},
    {"Siren", "Full", "siren", "0", {}},
    {"Siren Short", "Burst", "siren_short", "", {}},
    {"Siren Wail", "Long", "siren_wail", "", {}},
    {"Siren Alert", "Urgent", "siren_alert", "", {}},
    {"Buzzer Harsh", "Hard", "buzzer_harsh", "", {}},
    {"Buzzer End", "Inning", "buzzer_end", "", {}},
};

const std::vector<Slot> kOrgan{
    {"Charge!", "Classic", "organ_charge", "1", {}},    {"Organ Fanfare", "Between", "organ_fanfare", "2", {}},
    {"Play Ball", "Sting", "play_ball", "3", {}},       {"Ballpark Organ", "Riff", "organ_ballpark", "4", {}},
    {"Organ Riff", "Alt", "organ_riff", "5", {}},       {"Tension Rise", "Late Inn.", "tension_rise", "6", {}},
    {"Walk-Up Sting", "Player", "game_start", "7", {}}, {"Celebration", "Big", "celebration", "8", {}},
    {"Victory Swell", "Win", "victory_swell", "9", {}}, {"Desk Bell", "Ding", "bell_ring", "", {}},
    {"Toll Bell", "Classic", "bell", "", {}},           {"Ship Bell", "Soft", "bell_desk", "", {}},
    {"School Bell", "Long", "bell_school", "", {}},     {"Boxing Bell", "Round", "bell_boxing", "", {}},
};

const std::vector<Slot> kUtility{
    {"Whistle Sharp", "Strike", "whistle_sharp", "1", {}},
    {"Whistle Short", "Quick", "whistle_short", "2", {}},
    {"Whistle Long", "Stop", "whistle_long", "3", {}},
    {"Double Whistle", "Call", "whistle_double", "4", {}},
    {"Buzzer Harsh", "Hard", "buzzer_harsh", "5", {}},
    {"Inning Buzzer", "Final", "buzzer_game_end", "6", {}},
    {"Toll Bell", "Attention", "bell", "7", {}},
    {"Ship Bell", "Soft", "bell_desk", "8", {}},
    {"Clap Crowd", "Section", "clap_crowd", "9", {}},
    {"Applause Big", "Stand", "applause_big", "0", {}},
    {"Air Horn", "Blast", "air_horn", "", {}},
    {"Siren", "Alert", "siren_alert", "", {}},
    {"Siren Short", "Burst", "siren_short", "", {}},
    {"Charge!", "Organ", "organ_charge", "", {}},
    {"Score Horn", "Score", "goal_horn", "", {}},
    {"Double Horn", "Blast", "horn_double", "", {}},
    {"Bat Crack", "Replay", "sports_bat_crack", "", {}},
    {"Celebration", "Win", "celebration", "", {}},
};

// The hotkeys are left empty because buildDemoShow() gives them out by position, so reordering
// this list also moves the keys. The "walkon" prefix of each key matters: the stock pack chooses
// the folder of a sound by it.
const std::vector<Slot> kWalkUps{
    {"Midnight Walk On", "Arena Rock", "walkon_sports_highlights", "", {}},
    {"Walk-Up Hammer", "Hype Rock", "walkon_sports_rock", "", {}},
    {"Highlight Full", "Hype Drive", "walkon_rough_ready", "", {}},
    {"Hype Pulse", "Hype Pulse", "walkon_infected_vibes", "", {}},
    {"Signal Ridge", "Hype Action", "walkon_action", "", {}},
    {"Go On Beat", "Hype Punch", "walkon_ko", "", {}},
    {"Tunnel Pressure", "Hype Trap", "walkon_trap_electro", "", {}},
    {"Heavy Groove Drift", "Hype Groove", "walkon_hiphop", "", {}},
    {"Torque Runner", "Mellow Hype", "walkon_ambition", "", {}},
    {"Velvet Pocket", "Mellow Groove", "walkon_rb_groove", "", {}},
    {"Pocket Glide", "Mellow Cool", "walkon_dirty_thinkin", "", {}},
    {"Side Door Groove", "Mellow Funk", "walkon_gimme_groove", "", {}},
    {"Punch Line", "Funk Drive", "walkon_punch_line", "", {}},
    {"Brass Pocket", "Funk Brass", "walkon_brass_pocket", "", {}},
    {"Pocket Party", "Funk Party", "walkon_pocket_party", "", {}},
    {"Easy Stride", "Loose Groove", "walkon_easy_stride", "", {}},
    {"Clean Pocket", "Late Inning", "walkon_clean_pocket", "", {}},
    {"Second Step", "Funk Punch", "walkon_second_step", "", {}},
    {"Short Swing", "Funk Pop", "walkon_short_swing", "", {}},
    {"On the Rail", "Groove", "walkon_on_the_rail", "", {}},
    {"Ready Roll", "Stride", "walkon_ready_roll", "", {}},
    {"Step In", "Funk Step", "walkon_step_in", "", {}},
    {"First Call", "Lead", "walkon_first_call", "", {}},
    {"Boardroom", "Boogie", "walkon_boardroom", "", {}},
};

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::string& DemoFactory::privateImportShowName() {
    // The earlier demo's name, kept as its words' UTF-8 bytes.
    static const std::string name = [] {
        // The rows are all four bytes long, so a shorter word ends in a zero byte, which the inner
        // loop leaves out.
        static constexpr std::array<std::array<unsigned char, 4>, 4> kWords{{
            {0x42, 0x61, 0x73, 0x65}, // Base
            {0x62, 0x61, 0x6c, 0x6c}, // ball
            {0x47, 0x61, 0x6d, 0x65}, // Game
            {0x44, 0x61, 0x79, 0x00}, // Day
        }};
        std::string out;
        for (const auto& word : kWords) {
            // The space goes in before each word but the first, so the name has none at either
            // end.
            if (!out.empty()) out += ' ';
            for (unsigned char c : word)
                if (c) out += char(c);
        }
        return out;
    }();
    return name;
}

bool DemoFactory::isStockDemoShowName(std::string_view name) {
    return name == kDemoShowName || name == privateImportShowName();
}

// Fills the pad from the stock file if there is one, otherwise from a tone of fallbackHz. In both
// cases duration is the length of the file and markOut the point where play stops, which is never
// beyond duration. The fallback length counts only when the slot asks for no length of its own.
SoundButton DemoFactory::stockPad(const Slot& slot, double fallbackHz, double fallbackSeconds) {
    SoundButton pad;
    pad.title = std::string(slot.title);
    pad.subtitle = std::string(slot.subtitle);
    if (!slot.hotkey.empty()) pad.hotkey = std::string(slot.hotkey);
    pad.kind = ButtonKind::sound;
    pad.effects = CueEffects::flat();
    pad.markIn = 0;
    // A zero or negative length is treated like none at all.
    const double asked = slot.seconds && *slot.seconds > 0 ? *slot.seconds : 0; // 0: the whole file
    // The look-up may itself make a missing sound, so this can write to the disk.
    if (const auto file = stock_.path(std::string(slot.key))) {
        pad.filePath = file->string();
        // Pads that share a file measure it once per build. A length of 0, for a file that could
        // not be measured, is remembered as well.
        auto known = measured_.find(*file);
        if (known == measured_.end()) known = measured_.emplace(*file, StockSFX::duration(*file)).first;
        const double measured = known->second;
        // With 8 seconds asked, a 12.5 second file gives duration 12.5 and markOut 8, and a 5
        // second file gives 5 for both. A file that cannot be measured counts as 8 seconds long
        // here, or as 2 when nothing was asked.
        pad.duration = measured > 0 ? measured : (asked > 0 ? asked : 2.0);
        pad.markOut = asked > 0 ? std::min(asked, pad.duration) : pad.duration;
    } else {
        const double d = asked > 0 ? asked : fallbackSeconds;
        // The file is named after the sound and not after its pitch or length, so pads with the
        // same key share the tone that was written first, even if their positions on the page ask
        // for another pitch.
        const auto tone = DemoToneWriter::writeToneWAV("fallback_" + std::string(slot.key), fallbackHz, d, 44100, true);
        pad.filePath = tone.string();
        // A tone file made earlier for the same sound may be longer or shorter: the pad follows the file.
        const auto info = readWholeWavPcm16Info(tone);
        // If the tone cannot be read back, the pad keeps the length that was asked for.
        pad.duration = info ? double(info->frames) / info->sampleRate : d;
        // An 8 second tone from an earlier pad, used where 2 seconds are wanted, gives duration 8
        // and markOut 2.
        pad.markOut = std::min(d, pad.duration);
    }
    return pad;
}

// Slots beyond the page's grid or its button list are dropped, and places beyond the last slot
// keep the blank button. The fallback pitch rises by 30 Hz a place, from 220 Hz for the first to
// 760 Hz for the nineteenth, so that tones standing in for different sounds can be told apart.
void DemoFactory::fill(SoundPage& page, const std::vector<Slot>& slots) {
    for (std::size_t i = 0; i < slots.size() && std::int64_t(i) < page.columns * page.rows && i < page.buttons.size();
         ++i)
        page.buttons[i] = stockPad(slots[i], 220 + 30 * double(i), 2);
}

// Starts from an empty show and replaces its roster, line-up, scores, theme and groups. Nothing is
// saved here; the disk is touched only for the sound files.
ShowSet DemoFactory::buildDemoShow() {
    // This comes before the first stockPad() call, which looks up the files and measures them.
    stock_.ensureInstalled(true);
    measured_.clear(); // the installation may have rewritten files
    ShowSet show = ShowSet::empty(kDemoShowName);
    show.notes = "GAME DAY DEMO — curated Quorvales Sounds pack (Quorvales-authored material, synthesised on this "
                 "computer; see Demo Sounds/ATTRIBUTION.md).\n"
                 "Tight board: Live Pad → Crowds → Horns → Organ → Utility → Walk-Ups.\n"
                 "Walk-Ups are 24 curated instrumentals. Drop more cleared music on any empty tile below them.";
    show.roster.clear();
    for (const auto& [number, name, position] : std::vector<std::array<const char*, 3>>{{"27", "Lead-off", "CF"},
                                                                                        {"17", "Cleanup", "DH"},
                                                                                        {"3", "Hot Corner", "3B"},
                                                                                        {"6", "Keystone", "2B"},
                                                                                        {"22", "Catcher", "C"},
                                                                                        {"44", "Ace", "P"}}) {
        RosterPlayer player;
        player.number = number;
        player.name = name;
        player.position = position;
        show.roster.push_back(std::move(player));
    }
    // The line-up is a list of plain names, and only some of them match a roster player.
    show.lineup = {"Lead-off", "2-hole", "Cleanup", "Cleanup+1", "5-hole", "6-hole", "7-hole", "8-hole", "9-hole"};
    show.homeScore = 0;
    show.awayScore = 0;
    show.themeId = "gridline";

    // The order of this list is the order of the pages on the board. The lists are passed by
    // pointer, so no slots are copied.
    std::vector<SoundPage> pages;
    for (const auto& [name, slots] :
         std::vector<std::pair<const char*, const std::vector<Slot>*>>{{"Live Pad", &kLivePad},
                                                                       {"Crowds", &kCrowds},
                                                                       {"Horns & Sirens", &kHorns},
                                                                       {"Organ & Fanfare", &kOrgan},
                                                                       {"Utility", &kUtility}}) {
        SoundPage page = SoundPage::blank(name, 6, 8);
        fill(page, *slots);
        pages.push_back(std::move(page));
    }
    // Marks the live pad, and must come while pages is still filled: it is moved into the first
    // group below.
    pages.front().isSpecial = true;

    SoundPage walkUps = SoundPage::blank("Walk-Ups", 6, 8);
    // This loop does not use fill(), because the hotkeys depend on the position and the fallback
    // pitch is the same for each pad. It also has no bounds check, so the list must fit the page:
    // 24 slots on 6 by 8 places.
    for (std::size_t i = 0; i < kWalkUps.size(); ++i) {
        // A copy, since the list is constant and the hotkey is set per pad.
        Slot slot = kWalkUps[i];
        static constexpr std::array<std::string_view, 10> kKeys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        // The first ten walk-ups get 1 to 9 and then 0; from the eleventh on the hotkey stays
        // empty.
        if (i < kKeys.size()) slot.hotkey = kKeys[i];
        walkUps.buttons[i] = stockPad(slot, 440, 2);
    }
    walkUps.isPlaylist = true;
    pages.push_back(std::move(walkUps));

    static constexpr std::array<const char*, 3> kOtherBoards{"Board B", "Board C", "Board D"};
    // The number of groups comes from ShowSet::empty(). Only the first group takes the pages,
    // which are moved and so can be given away once.
    for (std::size_t g = 0; g < show.groups.size(); ++g) {
        SoundGroup& group = show.groups[g];
        if (g == 0) {
            group.name = kDemoShowName;
            group.pages = std::move(pages);
        } else {
            // Group 1 becomes "Board B" and group 3 "Board D"; a group after that would keep the
            // name it already has.
            if (g - 1 < kOtherBoards.size()) group.name = kOtherBoards[g - 1];
            group.pages = {SoundPage::blank("Main", show.gridColumns, show.gridRows)};
        }
        // Each group's pages were just replaced, so the selection goes back to a page that surely
        // exists.
        group.selectedPageIndex = 0;
    }
    show.selectedGroupIndex = 0;
    return show;
}

} // namespace qv
