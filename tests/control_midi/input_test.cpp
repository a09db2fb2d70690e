// Incoming MIDI inside a real store: which pad a note or controller fires (channels, omni, the walk over
// boards, pages and pads), the controller threshold, Note Off and velocity 0, commands before pads, and
// a pad fired from MIDI that is heard on the dummy device.
#include "StoreMidiRig.h"

namespace qv::test {
namespace {

// Adds a larger show to the store rig, so that the search order over boards, pages and pads can be
// tested with real neighbours on every level.
struct MidiInputTest : StoreMidiTest {
    /// Board "A" gets a second page "Two" and a board "B" follows, each page with 4 blank pads.
    void addPages() {
        s->document().editShow([](ShowSet& show) {
            SoundPage two;
            two.name = "Two";
            two.columns = 4;
            two.rows = 1;
            // The grid of 4 columns and 1 row has to be filled before anyone indexes its buttons;
            // slots 0 to 3 exist afterwards.
            two.ensureCapacity();
            show.groups[0].pages.push_back(two);
            SoundGroup b;
            b.letter = "B";
            b.name = "Board B";
            SoundPage page = two;
            page.name = "First";
            // The page is a copy of "Two" and so carries the ids of its pads. The tests tell pads
            // apart by id, so without new ones a hit on board B would look the same as a hit on
            // page "Two".
            for (auto& pad : page.buttons)
                pad.id = Uuid::random();
            b.pages.push_back(page);
            show.groups.push_back(b);
        });
    }
    // Writes the binding into the show and returns the pad as it stands after the edit. The
    // indexes are not checked, so board, page and slot must exist: pages made by addPages() have
    // slots 0 to 3 only.
    SoundButton bindAt(int board, int page, int slot, MidiBinding binding) {
        s->document().editShow([&](ShowSet& show) {
            show.groups[std::size_t(board)].pages[std::size_t(page)].buttons[std::size_t(slot)].midi = binding;
        });
        return s->document().show().groups[std::size_t(board)].pages[std::size_t(page)].buttons[std::size_t(slot)];
    }
};

// Several pads hold the same number, and in each such pair the pad that should lose is bound
// first. The order in which bindings were made therefore cannot produce the expected answers; only
// the position in the show can.
TEST_F(MidiInputTest, TheFirstPadInBoardPageAndPadOrderAnswersOnItsChannel) {
    addPages();
    const auto omni = bindAt(0, 0, 5, noteIn(0, 60));
    const auto ch5 = bindAt(0, 0, 6, noteIn(5, 61));
    const auto boardBFirst = bindAt(1, 0, 0, noteIn(0, 63)); // board B comes after every page of board A
    // Note 63 is held by the first pad of board B and by the last pad of board A's second page.
    // Board A wins, although its pad has the higher slot and sits on a later page.
    const auto pageTwo = bindAt(0, 1, 3, noteIn(0, 63));
    const auto laterPad = bindAt(0, 0, 9, noteIn(0, 64));
    // Slots 9 and 2 of the same page both hold note 64, and slot 2 has to answer.
    const auto earlierPad = bindAt(0, 0, 2, noteIn(0, 64));
    const auto knob = bindAt(1, 0, 1, ccIn(0, 20));
    const auto knobOnTen = bindAt(0, 1, 0, ccIn(10, 21));
    // Any kind of pad answers its binding, even one no listing shows.
    s->document().editShow([](ShowSet& show) { show.groups[1].pages[0].buttons[1].kind = ButtonKind::placeholder; });
    (void)boardBFirst;
    (void)laterPad;

    struct Case {
        const char* name;
        bool controller;
        int channel, number;
        std::optional<Uuid> expected;
    };
    // The omni rows try channels 1 and 16, the two ends of the range. The last two rows swap the
    // message kind: 60 is bound only as a note and 20 only as a controller, so the two number
    // spaces must not mix.
    const Case cases[] = {
        {"omni pad, channel 1", false, 1, 60, omni.id},
        {"omni pad, channel 16", false, 16, 60, omni.id},
        {"channel-5 pad on channel 5", false, 5, 61, ch5.id},
        {"channel-5 pad ignores channel 6", false, 6, 61, std::nullopt},
        {"a later page of the first board before the next board", false, 1, 63, pageTwo.id},
        {"the earlier pad of the page", false, 3, 64, earlierPad.id},
        {"a note nobody holds", false, 1, 65, std::nullopt},
        {"a controller of a placeholder pad", true, 7, 20, knob.id},
        {"a controller on its channel", true, 10, 21, knobOnTen.id},
        {"a controller on another channel", true, 11, 21, std::nullopt},
        {"a note number is not a controller", true, 1, 60, std::nullopt},
        {"a controller number is not a note", false, 7, 20, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = c.controller ? play().midiLearn().findMidiCCButton(c.channel, c.number)
                                        : play().midiLearn().findMidiNoteButton(c.channel, c.number);
        // Only ids are compared. The copy in knob was taken before its pad became a placeholder,
        // so comparing whole pads would fail for a reason that has nothing to do with the search.
        EXPECT_EQ(found ? std::optional<Uuid>(found->id) : std::nullopt, c.expected) << c.name;
    }
}

TEST_F(MidiInputTest, ANoteFiresItsPadThroughPerformAndItIsHeard) {
    const auto pad = rig.cachedPad(3, "Horn", 0.5f, 1);
    bind(3, noteIn(0, 60));
    // The pad is bound on channel 0, so a note on channel 2 fires it.
    const auto commands = performed([&] { noteOn(2, 60); });
    EXPECT_EQ(commands, std::vector<ShowCommand>{ShowCommand::fire(pad.id)});
    EXPECT_TRUE(s->engine().isButtonPlaying(pad.id));
    // Audio has to be produced before it can be measured: 0.2 s are run, then the level is read at
    // 0.1 s, inside that stretch.
    rig.advance(0.2);
    EXPECT_GT(rig.levelAt(0.1), 0.4f);
}

TEST_F(MidiInputTest, AControllerTriggersFromSixtyFourAndNoteOffsNeverAct) {
    const auto pad = rig.cachedPad(0, "Bed", 0.5f, 5);
    // The pad answers to controller 7 and note 40 on every channel, so all rows aim at the same
    // pad and differ only in whether the message counts as a press.
    bind(0, [] {
        auto b = ccIn(0, 7);
        b.inNote = 40; // a note bound as well
        return b;
    }());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool fires;
    };
    // The threshold lies between 63 and 64 and applies to controllers only: a Note On with
    // velocity 1 already fires. The channels vary because the binding is omni.
    const Case cases[] = {
        {"controller at 63", {0xB0, 7, 63}, false}, {"controller at 0", {0xB3, 7, 0}, false},
        {"controller at 64", {0xB0, 7, 64}, true},  {"controller at 127", {0xB5, 7, 127}, true},
        {"note off", {0x80, 40, 64}, false},        {"note on with velocity 0", {0x90, 40, 0}, false},
        {"note on", {0x90, 40, 1}, true},
    };
    for (const auto& c : cases) {
        // Each row starts from silence, otherwise a pad still playing from the row before would
        // count as fired. The stop is performed outside performed(), so it does not add to the
        // number of commands checked below.
        s->perform(ShowCommand::of(ShowCommand::Kind::hardStop));
        rig.settle();
        const auto commands = performed([&] { feed(c.bytes); });
        EXPECT_EQ(s->engine().isButtonPlaying(pad.id), c.fires) << c.name;
        EXPECT_EQ(commands.size(), c.fires ? 1u : 0u) << c.name;
    }
    // A Note Off neither learns nor disarms a learn.
    play().midiLearn().armMidiLearn(MidiLearnTarget::cue(rig.pad(1).id));
    noteOff(1, 50);
    noteOn(1, 50, 0);
    EXPECT_TRUE(service->learnArmed());
    // A default binding holds neither an input note nor a controller, so this shows that note 50
    // was not stored by either form of Note Off.
    EXPECT_EQ(rig.pad(1).midi, MidiBinding{});
}

TEST_F(MidiInputTest, ACommandBoundToTheSameMessageWinsOverThePad) {
    const auto pad = rig.cachedPad(0, "Bed", 0.5f, 5);
    // The pad holds note 36 and controller 10 on every channel, so it would answer each message at
    // full value below if no command took it first.
    bind(0, [] {
        auto b = noteIn(0, 36);
        b.inCC = 10;
        return b;
    }());
    // The order of this list matters. A note 36 on channel 4 fits both the second and the third
    // binding, and the earlier one wins; on channel 5 only the omni third one is left.
    setCommands({commandOn(MidiCommand::toggleInstant, 0, std::nullopt, 10),
                 commandOn(MidiCommand::toggleInstant, 4, 36), commandOn(MidiCommand::hardStop, 0, 36)});
    const bool instant = play().modes().instantPlay();

    // Channel 4 matches the toggle's binding first; the omni Hard Stop is the first match elsewhere.
    EXPECT_EQ(performed([&] { noteOn(4, 36); }),
              std::vector<ShowCommand>{ShowCommand::of(ShowCommand::Kind::toggleInstantPlay)});
    EXPECT_NE(play().modes().instantPlay(), instant);
    EXPECT_EQ(performed([&] { noteOn(5, 36); }),
              std::vector<ShowCommand>{ShowCommand::of(ShowCommand::Kind::hardStop)});
    EXPECT_EQ(performed([&] { cc(9, 10, 100); }),
              std::vector<ShowCommand>{ShowCommand::of(ShowCommand::Kind::toggleInstantPlay)});
    // The empty list also covers the pad: a value of 20 that the command ignores does not fall
    // through and fire the pad bound to the same controller.
    EXPECT_TRUE(performed([&] { cc(9, 10, 20); }).empty()) << "below 64 a bound command does nothing either";
    EXPECT_FALSE(s->engine().isButtonPlaying(pad.id));
}

} // namespace
} // namespace qv::test
