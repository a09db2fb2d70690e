// The MIDI pane over the MIDI service on its virtual backend (a keyboard "Keys" and a synth "Synth"
// plugged in) inside a real store: its texts, the switches, the port pickers, global and command learn,
// the command list with remove and undo, the map sheet, the panic and the activity card.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include "PaneDriver.h"
#include "control/midi/MidiService.h"
#include "platform/midi/backends/virtual/VirtualMidiBackend.h"
#include "settings/PaneTestSupport.h"
#include "settings/panes/MidiPane.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/EventLoop.h"
#include "support/PlaybackRig.h"

namespace qv::test {
namespace {

// The fixture puts one virtual source and one virtual destination behind a real service, then
// builds the pane over a store that uses the same service. Members initialise in declaration
// order, so `backend` must stay above the two endpoint ids and the service: the ports already
// exist when the service is constructed. Tests press the pane's widgets or feed the backend, then
// compare widget, service and backend.
struct MidiPaneTest : GuiFirst, ::testing::Test, PaneDriver {
    std::shared_ptr<VirtualMidiBackend> backend = std::make_shared<VirtualMidiBackend>();
    std::int32_t keys = backend->addSource("Keys");
    std::int32_t synth = backend->addDestination("Synth");
    std::shared_ptr<MidiService> midi = std::make_shared<MidiService>(backend);
    PlaybackRig rig;
    AppStore* s = nullptr;
    MidiPane* p = nullptr;

    void SetUp() override {
        // The service is handed over before begin(), so the store that begin() returns and the
        // pane below work on one and the same instance.
        rig.midiService = midi;
        s = &rig.begin();
        p = &show(new MidiPane(*midi, groups()));
    }
    MidiPane::Groups groups() const { return {s->document(), s->editing(), s->playback(), s->stacks(), s->shell()}; }
    void TearDown() override {
        // The pane was built from the store's parts, so it is destroyed before the rig settles and
        // long before the store goes.
        pane.reset();
        rig.settle();
    }
    /// The log's texts without their times, newest first.
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        // A log line is a time, two spaces and the text, so the text begins two characters after
        // the first double space. A text with double spaces of its own survives, because the
        // search stops at the first pair.
        for (const auto& line : midi->activityLog())
            out.push_back(line.substr(line.find("  ") + 2));
        return out;
    }
    // Plays raw MIDI bytes in as if "Keys" had sent them, then lets queued events reach the pane.
    // The assertion leaves only this helper when it fails; the calling test goes on.
    void feed(std::vector<std::uint8_t> bytes) {
        ASSERT_TRUE(backend->feed(keys, bytes));
        settleEvents(3);
    }
    /// Chooses the picker's item at `index` from the keyboard, as the operator does.
    void choose(QComboBox* picker, int index) {
        // Key presses make the combo box report a choice by the user, which setCurrentIndex()
        // alone does not. Each press moves one item, so items on the way are chosen as well.
        // `index` must exist in the picker, or the loop cannot reach it.
        picker->setFocus();
        while (picker->currentIndex() > index)
            QTest::keyClick(picker, Qt::Key_Up);
        while (picker->currentIndex() < index)
            QTest::keyClick(picker, Qt::Key_Down);
        settleEvents(3);
    }
    QStringList items(QComboBox* picker) const {
        QStringList out;
        for (int i = 0; i < picker->count(); ++i)
            out << picker->itemText(i);
        return out;
    }
    QStringList bindingRows() const { return labelTexts(*p, "midiBindingSummary"); }
    // Triggers the menu's action directly, without opening the menu. This only arms the learning;
    // the message passed to feed() afterwards becomes the binding. A title that matches no action
    // does nothing here and shows up in the later checks.
    void learnCommand(const QString& title) {
        for (QAction* a : p->commandMenuButton()->menu()->actions())
            if (a->text() == title) a->trigger();
        settleEvents(3);
    }
    std::size_t bindingCount() const {
        // The show's command list may be absent altogether, which counts as no bindings.
        const auto& list = s->document().show().midiCommands;
        return list ? list->size() : 0;
    }
};

TEST_F(MidiPaneTest, StartsOffWithTheFirstPortsChosen) {
    EXPECT_EQ(cardTitles(*p),
              (QStringList{"Master switch", "Ports", "MIDI Learn", "Command map (transport)", "Cue maps", "Activity"}));
    EXPECT_FALSE(p->masterToggle()->isChecked());
    EXPECT_FALSE(p->inputToggle()->isEnabled());
    EXPECT_FALSE(p->outputToggle()->isEnabled());
    EXPECT_FALSE(p->commandMenuButton()->isEnabled());
    // The first item stands for no port, so real ports start at index 1.
    EXPECT_EQ(items(p->inputPicker()), (QStringList{"\u2014 none \u2014", "Keys"}));
    EXPECT_EQ(items(p->outputPicker()), (QStringList{"\u2014 none \u2014", "Synth"}));
    // The first port of each direction is already selected while the switches are still off.
    EXPECT_EQ(p->inputPicker()->currentText(), "Keys");
    EXPECT_EQ(p->outputPicker()->currentText(), "Synth");
    EXPECT_EQ(p->learnButton()->text(), "Start Global Learn");
    EXPECT_EQ(p->lastLearnedLabel()->text(), "\u2014");
    EXPECT_EQ(p->lastEventLabel()->text(), "\u2014");
    EXPECT_EQ(labelTexts(*p, "midiNoBindings").size(), 1);
    QStringList menu;
    for (QAction* a : p->commandMenuButton()->menu()->actions())
        menu << a->text();
    // The order is compared too, so a command added to or moved within the menu has to be changed
    // here as well.
    EXPECT_EQ(menu, (QStringList{"Fire selected pad", "Stacks GO", "Release / Fade stop", "Hard stop all",
                                 "Pause / Resume", "Next standby", "Previous standby", "Reset playhead",
                                 "Toggle Instant", "Toggle Multi-Play", "Board workspace", "Stacks workspace",
                                 "Master volume"}));
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
    // Renders a second pane built over the same service and store; `p` is left as it is.
    renderPane([this](QWidget* parent) { return new MidiPane(*midi, groups(), parent); }, "midi_pane");
}

TEST_F(MidiPaneTest, SwitchesFollowTheMasterAndLogAsTheServiceDoes) {
    ASSERT_TRUE(click(p->masterToggle()));
    EXPECT_TRUE(midi->masterEnabled());
    EXPECT_EQ(log().front(), "MIDI master ON");
    EXPECT_TRUE(p->inputToggle()->isEnabled());
    EXPECT_TRUE(p->commandMenuButton()->isEnabled());

    ASSERT_TRUE(click(p->inputToggle()));
    EXPECT_TRUE(midi->inputEnabled());
    EXPECT_EQ(backend->connectedSource(), keys);
    // The log is newest first, so switching the input on wrote the connection line and then
    // another master line on top of it.
    EXPECT_EQ(log()[0], "MIDI master ON");
    EXPECT_EQ(log()[1], "Input connected: Keys");

    // Comparing sizes proves that no line was written only while the log is below its limit; once
    // full, its size stays the same.
    const auto lines = midi->activityLog().size();
    ASSERT_TRUE(click(p->outputToggle()));
    EXPECT_TRUE(midi->outputEnabled());
    EXPECT_EQ(midi->activityLog().size(), lines) << "the output switch writes no line";

    // Master off: input off, output kept but greyed, input disconnected; on again leaves input off.
    ASSERT_TRUE(click(p->masterToggle()));
    EXPECT_FALSE(p->inputToggle()->isChecked());
    EXPECT_TRUE(p->outputToggle()->isChecked());
    EXPECT_FALSE(p->outputToggle()->isEnabled());
    EXPECT_EQ(backend->connectedSource(), std::nullopt);
    EXPECT_EQ(log().front(), "MIDI master OFF \u2014 audio cues unaffected");
    EXPECT_FALSE(p->commandMenuButton()->isEnabled());
    ASSERT_TRUE(click(p->masterToggle()));
    EXPECT_FALSE(midi->inputEnabled());
    EXPECT_FALSE(p->inputToggle()->isChecked());
    EXPECT_EQ(backend->connectedSource(), std::nullopt);
}

TEST_F(MidiPaneTest, PortPickersChooseReconnectAndFollowHotPlug) {
    midi->setMasterEnabled(true);
    midi->setInputEnabled(true);
    // The flags are set on the service itself instead of through the pane, and applied together
    // before the connection is checked.
    midi->applyEnableFlags();
    ASSERT_EQ(backend->connectedSource(), keys);
    const auto lines = midi->activityLog().size();
    // Item 0 clears the selected source and drops the connection at once, with the input switch
    // still on. Going back to item 1 below reconnects without touching the switch.
    choose(p->inputPicker(), 0);
    EXPECT_EQ(midi->selectedSourceId(), std::nullopt);
    EXPECT_EQ(backend->connectedSource(), std::nullopt);
    EXPECT_EQ(midi->activityLog().size(), lines) << "no connection, no line";
    choose(p->inputPicker(), 1);
    EXPECT_EQ(midi->selectedSourceId(), keys);
    EXPECT_EQ(backend->connectedSource(), keys);
    EXPECT_EQ(log().front(), "Input connected: Keys");

    choose(p->outputPicker(), 0);
    EXPECT_EQ(midi->selectedDestinationId(), std::nullopt);

    // A new device appears in the pickers; with nothing chosen the next scan chooses it.
    const auto pads = backend->addDestination("Pads");
    settleEvents(3);
    ASSERT_TRUE(click(QStringLiteral("midiRefreshPorts")));
    EXPECT_EQ(items(p->outputPicker()), (QStringList{"\u2014 none \u2014", "Synth", "Pads"}));
    // The earlier choice of no port does not outlast the scan: the first destination is taken, not
    // the one just plugged in.
    EXPECT_EQ(midi->selectedDestinationId(), synth);
    EXPECT_EQ(p->outputPicker()->currentText(), "Synth");
    choose(p->outputPicker(), 2);
    EXPECT_EQ(midi->selectedDestinationId(), pads);
}

TEST_F(MidiPaneTest, WithNoDevicesBothPickersOfferOnlyNone) {
    backend->removeEndpoint(keys);
    backend->removeEndpoint(synth);
    settleEvents(3);
    // The second scan starts from lists that are already empty and must give the same result.
    ASSERT_TRUE(click(QStringLiteral("midiRefreshPorts")));
    ASSERT_TRUE(click(QStringLiteral("midiRefreshPorts")));
    EXPECT_EQ(items(p->inputPicker()), QStringList{"\u2014 none \u2014"});
    // The picker rests on its "none" item and not on -1, which would show an empty box.
    EXPECT_EQ(p->inputPicker()->currentIndex(), 0);
    EXPECT_EQ(items(p->outputPicker()), QStringList{"\u2014 none \u2014"});
}

TEST_F(MidiPaneTest, GlobalLearnSwitchesInputOnAndCancelEndsIt) {
    // Learning needs incoming messages, so this one press, with everything off, also switches on
    // the master and the input.
    ASSERT_TRUE(click(p->learnButton()));
    EXPECT_TRUE(midi->globalLearnMode());
    EXPECT_TRUE(midi->masterEnabled());
    EXPECT_TRUE(midi->inputEnabled());
    EXPECT_EQ(log().front(), "MIDI master ON");
    EXPECT_EQ(p->learnButton()->text(), "Learn ON \u2014 click control, then MIDI");
    EXPECT_EQ(s->shell().statusMessage(), "MIDI Learn ON \u00b7 click a pad or control, then press controller");
    renderPane([this](QWidget* parent) { return new MidiPane(*midi, groups(), parent); }, "midi_pane_learning");
    ASSERT_TRUE(click(p->learnButton()));
    EXPECT_FALSE(midi->globalLearnMode());
    EXPECT_EQ(p->learnButton()->text(), "Start Global Learn");
    EXPECT_EQ(s->shell().statusMessage(), "MIDI Learn OFF");

    ASSERT_TRUE(click(p->learnButton()));
    // The marker text shows that Cancel ends the learning without writing a status, while the
    // learn button writes "MIDI Learn OFF". The second press finds nothing to cancel and must be
    // harmless.
    s->shell().setStatusMessage("kept");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(click(QStringLiteral("midiCancelLearn")));
    EXPECT_FALSE(midi->globalLearnMode());
    EXPECT_FALSE(midi->learnArmed());
    EXPECT_EQ(s->shell().statusMessage(), "kept");
    EXPECT_EQ(p->learnButton()->text(), "Start Global Learn");
}

TEST_F(MidiPaneTest, LearnedCommandsListRemoveAndUndo) {
    ASSERT_TRUE(click(p->masterToggle()));
    learnCommand("Stacks GO");
    // 0x90 is a note-on whose low four bits give channel 0, shown as Ch1; 60 is the note and 100
    // the velocity.
    feed({0x90, 60, 100});
    EXPECT_EQ(bindingRows(), QStringList{"Stacks GO \u2190 Ch1 Note 60"});
    EXPECT_EQ(p->lastLearnedLabel()->text(), "Stacks GO \u2190 Ch1 Note 60");
    EXPECT_EQ(p->lastEventLabel()->text().isEmpty(), false);
    EXPECT_TRUE(s->document().show().midiCommands->back().sendOnExecute);

    learnCommand("Pause / Resume");
    // 0xB0 is a control change on the first channel: controller 64, value 127.
    feed({0xB0, 64, 127});
    learnCommand("Stacks GO"); // the same command again: one binding, the newer, last
    // 0x91 is a note-on on the second channel, so note 36 reads "Ch2 Note 36".
    feed({0x91, 36, 90});
    fit();
    EXPECT_EQ(bindingRows(), (QStringList{"Pause / Resume \u2190 Ch1 CC 64", "Stacks GO \u2190 Ch2 Note 36"}));
    // After the relearn the first entry is "Pause / Resume", whose flag is off, while the "Stacks
    // GO" binding learned first had it on.
    EXPECT_FALSE(s->document().show().midiCommands->front().sendOnExecute);
    renderPane([this](QWidget* parent) { return new MidiPane(*midi, groups(), parent); }, "midi_pane_bindings");

    // Learning has already changed the show, so the mark is cleared to let the check below speak
    // for the removals alone.
    s->document().setIsDirty(false);
    for (int left = 2; left > 0; --left) {
        ASSERT_TRUE(click(QStringLiteral("midiRemoveBinding")));
        EXPECT_EQ(bindingCount(), std::size_t(left - 1));
    }
    EXPECT_EQ(labelTexts(*p, "midiNoBindings").size(), 1);
    EXPECT_TRUE(s->document().isDirty());
    // One undo brings back one removal, the latest. It returns "Stacks GO", the lower row, so the
    // presses removed the rows from the top down.
    ASSERT_TRUE(s->document().undo());
    settleEvents(3);
    EXPECT_EQ(bindingRows(), QStringList{"Stacks GO \u2190 Ch2 Note 36"});
}

TEST_F(MidiPaneTest, MapSheetAndPanic) {
    // The second press must leave the sheet shown rather than toggle it away.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(click(QStringLiteral("midiOpenMap")));
    EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::showMidiMap));

    // Output off: nothing sent, nothing logged.
    ASSERT_TRUE(click(p->masterToggle()));
    const auto lines = midi->activityLog().size();
    ASSERT_TRUE(click(QStringLiteral("midiPanic")));
    // Pushes out whatever is still queued, so an empty list at the synth means that nothing was
    // sent, not that it is still on its way.
    midi->flushOutput();
    EXPECT_TRUE(backend->received(synth).empty());
    EXPECT_EQ(midi->activityLog().size(), lines);

    ASSERT_TRUE(click(p->outputToggle()));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(click(QStringLiteral("midiPanic")));
    midi->flushOutput();
    const auto sent = backend->received(synth);
    // Each panic sends one message per channel, so two presses give 2 x 16 = 32.
    ASSERT_EQ(sent.size(), 32u);
    for (int ch = 0; ch < 16; ++ch) {
        // Controller 123 with value 0 is "all notes off". The status byte runs from 0xB0 for
        // channel 0 to 0xBF for channel 15; the loop covers the first panic's sixteen messages.
        EXPECT_EQ(sent[std::size_t(ch)], (midi::Message{std::uint8_t(0xB0 + ch), 123, 0}));
    }
    EXPECT_EQ(log().front(), "MIDI panic (all notes off) \u2014 audio path untouched");
}

TEST_F(MidiPaneTest, ActivityShowsTheNewestTwentyOfEighty) {
    // Every press logs at least one line, so ninety overfill the log. The number is even, so the
    // last press switches the master off, which the newest line must say.
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE(click(p->masterToggle()));
    ASSERT_EQ(midi->activityLog().size(), MidiService::kMaxLogLines);
    const QStringList shown = p->shownActivity();
    ASSERT_EQ(shown.size(), MidiPane::kShownLogLines);
    // Both lists run newest first and whole lines are compared, times included.
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].toStdString(), midi->activityLog()[std::size_t(i)]);
    EXPECT_TRUE(shown.front().endsWith("MIDI master OFF \u2014 audio cues unaffected"));
    EXPECT_EQ(p->activityView()->height(), 120);
    renderPane([this](QWidget* parent) { return new MidiPane(*midi, groups(), parent); }, "midi_pane_activity");
}

TEST_F(MidiPaneTest, TheHubOffersThePaneOnlyWithTheRunsService) {
    AppServices services;
    // The services hold a plain pointer; the fixture's shared pointer keeps the service alive.
    services.midi = midi.get();
    expectOfferedOnlyWith<MidiPane>(SettingsPane::midi, services, *s);
}

} // namespace
} // namespace qv::test
