// The MIDI map sheet over a real store: the learn button follows the store's mode, rows follow the
// store's lists and flash ids, every button calls its store operation, Return is Done.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "MidiMapFixture.h"
#include "shell/MotionTestSupport.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "shell/midi/MidiCueListModel.h"
#include "shell/midi/MidiMapParts.h"
#include "shell/midi/MidiMapSheet.h"
#include "shell/sheets/ShellSheets.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "store/AppStore.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

// These tests run the MIDI map sheet on a real store and check both directions: store changes must
// reach its rows, texts and colours, and clicks must come back as document edits, armed learn
// targets or shell state. Cue rows are read from padModel() and clicked by rectangle, while
// command rows are Row objects with their own buttons. Tests that need mapped pads call
// loadMappedShow before sheet(), which also fills in the pad ids they compare with. The window
// test at the end places the sheet in a ShellRoot to check the Return key.
struct MidiMapSheetTest : test::MidiMapFixture {
    // The caller owns the sheet. Held as a local in the test body, it is destroyed before the
    // fixture and its store. It is shown and settled first because visibility checks and row
    // rectangles need a finished layout.
    std::unique_ptr<MidiMapSheet> sheet() {
        auto s = std::make_unique<MidiMapSheet>(store().playback(), store().document(), store().editing(),
                                                store().stacks(), store().shell());
        s->show();
        settle();
        return s;
    }
    static std::vector<std::pair<QString, QString>> texts(const std::vector<MidiMapSheet::Row*>& rows) {
        std::vector<std::pair<QString, QString>> out;
        for (auto* r : rows)
            out.emplace_back(r->title->fullText(), r->detail->fullText());
        return out;
    }
    // Reads the model in row order, so a single comparison covers the number of rows, their order
    // and both texts.
    static std::vector<std::pair<QString, QString>> padTexts(const MidiMapSheet& s) {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& r : s.padModel().rows())
            out.emplace_back(QString::fromStdString(r.title), QString::fromStdString(r.detail));
        return out;
    }
    /// Clicks a cue row's Re-learn or Clear where the list draws it.
    static void clickPad(MidiMapSheet& s, int row, bool clear) {
        // The row's buttons are painted rather than being widgets, so the click goes to the list's
        // viewport at the centre of the rectangle reported for that row.
        QTest::mouseClick(s.padList()->viewport(), Qt::LeftButton, {}, s.padButtonRect(row, clear).center());
    }
    // Tests assert that the optional holds a value before they dereference it, since reading an
    // empty one is undefined.
    const std::optional<MidiLearnTarget>& learnTarget() {
        return store().playback().playbackServices().midi->learnTarget();
    }
};

TEST_F(MidiMapSheetTest, TheLearnButtonFollowsTheStoresModeThroughEveryRoute) {
    auto s = sheet();
    QVButton* learn = s->learnButton();
    // look() is the look the button is set to and shownLook() the one it currently paints. With
    // animations off the two must agree right after the click, and both must match the store's
    // mode.
    const auto expectLook = [&](bool on) {
        EXPECT_EQ(learn->text(), on ? "Learn ON" : "Start Learn");
        EXPECT_EQ(learn->look().background, on ? QVChrome::warn : QVChrome::accent);
        EXPECT_EQ(learn->shownLook().background, on ? QVChrome::warn : QVChrome::accent);
        EXPECT_EQ(store().playback().midiLearn().globalMidiLearn(), on);
    };
    expectLook(false);
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(learn, Qt::LeftButton);
        expectLook(true);
        if (round == 0) test::savePng(*s, "midi_map_learn_on");
        QTest::mouseClick(learn, Qt::LeftButton);
        expectLook(false);
    }
    // Another route into the mode (the dock's chip, the banner's Cancel) is seen too.
    store().playback().midiLearn().toggleGlobalMidiLearn();
    expectLook(true);
    // clearMidiLearn is the counterpart to the toggle: it must end the global mode too, and the
    // sheet has to notice without any click of its own.
    store().playback().midiLearn().clearMidiLearn();
    expectLook(false);
}

TEST_F(MidiMapSheetTest, TheLearnButtonsTintMovesAlongTheChipCurveWithAnimationsOn) {
    test::MotionOn motion;
    auto s = sheet();
    QVButton* learn = s->learnButton();
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(learn, Qt::LeftButton);
        // The motion has to exist once the look has changed, and holdAt below needs it, hence an
        // assertion that stops the test.
        ASSERT_NE(learn->lookMotion(), nullptr);
        test::holdAt(learn->lookMotion(), 0.5);
        const QColor halfway = learn->shownLook().background;
        EXPECT_NE(halfway, QVChrome::accent);
        EXPECT_NE(halfway, QVChrome::warn) << "the tint is on its way";
        EXPECT_EQ(learn->text(), "Learn ON") << "the label changes at once";
        // Running to the end lets the second round start from settled colours, so each round
        // checks a complete trip to warn and back to accent.
        test::runToEnd(*learn);
        EXPECT_EQ(learn->shownLook().background, QVChrome::warn);
        QTest::mouseClick(learn, Qt::LeftButton);
        test::runToEnd(*learn);
        EXPECT_EQ(learn->shownLook().background, QVChrome::accent);
        EXPECT_FALSE(store().playback().midiLearn().globalMidiLearn());
    }
}

// The show has five pads but four rows, because "Idle" carries a binding with no input. The detail
// joins board letter, page name, channel and input; channel 0 reads as Omni, and an empty title as
// "Untitled".
TEST_F(MidiMapSheetTest, PadRowsListMappedPadsInDocumentOrderWithTheirDetailLine) {
    loadMappedShow();
    auto s = sheet();
    EXPECT_EQ(padTexts(*s), (std::vector<std::pair<QString, QString>>{
                                {"Untitled", "A/Page 1 · Ch1 · Note 60"},
                                {"Horn", "A/Page 1 · Omni · CC 7"},
                                {"Thunder", "A/Page 2 · Ch10 · Note 36"},
                                {"Applause", "B/Main · Ch2 · Note 61"},
                            }));
    EXPECT_TRUE(s->padList()->isVisible());
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(s->padModel().isHighlighted(row));
        // Every row is drawn whole in the list: the sheet's one scroll area scrolls it.
        EXPECT_TRUE(s->padList()->viewport()->rect().contains(s->padButtonRect(row, true)));
    }
    EXPECT_FALSE(s->emptyCueText()->isVisible());
    EXPECT_TRUE(s->emptyCommandText()->isVisible());
    test::savePng(*s, "midi_map_pads");
}

TEST_F(MidiMapSheetTest, ClearRemovesThePadsRowAtOnceAndReLearnArmsItWithTheBannerAndKeepsIt) {
    loadMappedShow();
    auto s = sheet();
    // Row 2 is "Thunder", not "Idle": pads without an input take no row, so row numbers differ
    // from positions in the document.
    clickPad(*s, 2, false);
    ASSERT_TRUE(learnTarget());
    EXPECT_EQ(*learnTarget(), MidiLearnTarget::cue(thunder.id));
    EXPECT_EQ(store().playback().midiLearn().midiLearnBanner(),
              "MIDI LEARN · " + thunder.title + " — waiting for controller (cue)");
    ASSERT_EQ(s->padModel().rowCount(), 4) << "re-learn leaves the row in place";
    EXPECT_EQ(s->padModel().rows()[2].key, thunder.id);

    // Row 0 is the untitled pad. Its row must vanish without waiting for the event loop, which is
    // why the texts are compared before settle().
    clickPad(*s, 0, true);
    EXPECT_EQ(padTexts(*s), (std::vector<std::pair<QString, QString>>{
                                {"Horn", "A/Page 1 · Omni · CC 7"},
                                {"Thunder", "A/Page 2 · Ch10 · Note 36"},
                                {"Applause", "B/Main · Ch2 · Note 61"},
                            }));
    EXPECT_EQ(s->padModel().rows()[0].key, horn.id);
    const auto cleared = store().document().show().button(untitled.id);
    // Clearing keeps the binding object on the pad and empties its two inputs; the missing input
    // is what takes the pad off the list.
    ASSERT_TRUE(cleared && cleared->midi);
    EXPECT_FALSE(cleared->midi->inNote || cleared->midi->inCC);
    EXPECT_EQ(store().document().undoMenuTitle(), "Undo Clear MIDI");
    settle(); // the removed row goes once its click is over

    ASSERT_TRUE(store().document().undo());
    ASSERT_EQ(s->padModel().rowCount(), 4) << "undo brings the row back";
    EXPECT_EQ(s->padModel().rows()[0].title, "Untitled");

    // Row 0 is clicked each time because the remaining rows move up after every removal. Settling
    // in between lets one click finish before the next one lands.
    for (int i = 0; i < 4; ++i) {
        clickPad(*s, 0, true);
        settle();
    }
    EXPECT_EQ(s->padModel().rowCount(), 0);
    EXPECT_TRUE(s->emptyCueText()->isVisible());
    EXPECT_EQ(s->emptyCueText()->text(), "No pads mapped yet — Learn or right-click pad → MIDI.");
}

TEST_F(MidiMapSheetTest, CommandRowsShowTitleSummaryAndTheFeedbackLineOnlyWhenANoteIsSent) {
    struct Case {
        MidiCommandBinding binding;
        QString summary;
        std::optional<QString> feedback;
    };
    // Between them the cases cover both conditions for the feedback line: sending must be switched
    // on and an output note must be set. Only the first and last meet both.
    auto go = test::commandOn(MidiCommand::stackGo, 1, 36);
    go.sendOnExecute = true;
    go.outChannel = 1;
    go.outNote = 60;
    auto release = test::commandOn(MidiCommand::release, 0, std::nullopt, 20);
    release.sendOnExecute = true; // on, but no note to send
    auto pause = test::commandOn(MidiCommand::pause, 16, 127);
    pause.outNote = 61; // a note, but sending is off
    // With neither a note nor a CC as input, the summary is the bare title without an arrow or
    // channel, although a channel is set.
    auto stop = test::commandOn(MidiCommand::hardStop, 3, std::nullopt);
    stop.sendOnExecute = true;
    stop.outChannel = 16;
    // Note 0 is a valid MIDI note, so the sheet must test whether a note is present, not whether
    // it is non-zero.
    stop.outNote = 0;
    const std::vector<Case> cases{
        {go, "Stacks GO ← Ch1 Note 36", "Out feedback · Ch1 Note 60"},
        {release, "Release / Fade stop ← Omni CC 20", std::nullopt},
        {pause, "Pause / Resume ← Ch16 Note 127", std::nullopt},
        {stop, "Hard stop all", "Out feedback · Ch16 Note 0"},
    };
    std::vector<MidiCommandBinding> bindings;
    for (const auto& c : cases)
        bindings.push_back(c.binding);
    loadMappedShow(bindings);
    auto s = sheet();
    // The loop below pairs rows and cases by index, so the counts must match first. That also pins
    // the rows to the order of the show's list.
    ASSERT_EQ(s->commandRows().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].summary.toStdString());
        const auto* r = s->commandRows()[i];
        EXPECT_EQ(r->id, cases[i].binding.id);
        EXPECT_EQ(r->title->fullText(), QString::fromUtf8(title(cases[i].binding.command).data()));
        EXPECT_EQ(r->detail->fullText(), cases[i].summary);
        // The feedback label exists on every command row and is hidden when it has nothing to say,
        // so visibility is what gets checked.
        EXPECT_EQ(r->feedback->isVisible(), cases[i].feedback.has_value());
        if (cases[i].feedback) {
            EXPECT_EQ(r->feedback->text(), *cases[i].feedback);
        }
        EXPECT_EQ(r->remove->text(), "Remove");
    }
    EXPECT_FALSE(s->emptyCommandText()->isVisible());
    test::savePng(*s, "midi_map_commands");
}

TEST_F(MidiMapSheetTest, RemoveDropsTheBindingAsOneUndoStepAndReLearnArmsItsCommand) {
    const auto go = test::commandOn(MidiCommand::stackGo, 1, 36);
    const auto release = test::commandOn(MidiCommand::release, 2, 37);
    loadMappedShow({go, release});
    auto s = sheet();
    // Re-learn arms the command itself and not this particular binding: the target is compared by
    // MidiCommand, with no binding id involved.
    QTest::mouseClick(s->commandRows()[1]->relearn, Qt::LeftButton);
    ASSERT_TRUE(learnTarget());
    EXPECT_EQ(*learnTarget(), MidiLearnTarget::command(MidiCommand::release));
    EXPECT_EQ(store().shell().statusMessage(), "MIDI Learn · Release / Fade stop — press controller");

    QTest::mouseClick(s->commandRows()[0]->remove, Qt::LeftButton);
    ASSERT_EQ(s->commandRows().size(), 1u);
    // Comparing the id shows that the right row went: the survivor is the release binding, now at
    // index 0.
    EXPECT_EQ(s->commandRows()[0]->id, release.id);
    EXPECT_EQ(store().document().show().midiCommands, (std::vector<MidiCommandBinding>{release}));
    EXPECT_EQ(store().document().undoMenuTitle(), "Undo Remove MIDI command");
    EXPECT_TRUE(store().document().isDirty());
    settle();
    QTest::mouseClick(s->commandRows()[0]->remove, Qt::LeftButton);
    settle();
    EXPECT_TRUE(s->commandRows().empty());
    EXPECT_TRUE(s->emptyCommandText()->isVisible());
    EXPECT_EQ(s->emptyCommandText()->text(),
              "No transport bindings — map GO, Release, Fire selected for control surface / MIDI.");
    // Each removal was its own step, so two undos are needed: the first brings back release, the
    // second go. Finding go at index 0 shows that it returns to its old place rather than to the
    // end.
    ASSERT_TRUE(store().document().undo());
    ASSERT_TRUE(store().document().undo());
    ASSERT_EQ(s->commandRows().size(), 2u);
    EXPECT_EQ(s->commandRows()[0]->id, go.id);
}

TEST_F(MidiMapSheetTest, TheLearnCommandMenuListsEveryCommandAndArmsTheOneChosen) {
    const auto go = test::commandOn(MidiCommand::stackGo, 1, 36);
    loadMappedShow({go});
    auto s = sheet();
    QMenu* menu = s->learnCommandMenu(s.get());
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Fire selected pad", "Stacks GO", "Release / Fade stop", "Hard stop all",
                                   "Pause / Resume", "Next standby", "Previous standby", "Reset playhead",
                                   "Toggle Instant", "Toggle Multi-Play", "Board workspace", "Stacks workspace",
                                   "Master volume"}));
    EXPECT_EQ(s->learnCommandButton()->menu()->actions().size(), 13);
    // A middle, the last and the first entry are triggered in turn, so each one also has to
    // replace the target armed before it.
    for (std::size_t i : {std::size_t(1), std::size_t(12), std::size_t(0)}) {
        menu->actions()[qsizetype(i)]->trigger();
        ASSERT_TRUE(learnTarget());
        // The menu follows the order of the enum, so an entry's index is its command's value:
        // index 1 is "Stacks GO" and converts to stackGo. Adding or moving a command means
        // changing the list of titles above as well.
        EXPECT_EQ(*learnTarget(), MidiLearnTarget::command(MidiCommand(i)));
    }
    ASSERT_EQ(s->commandRows().size(), 1u) << "a bound command keeps its row until the learn completes";
    EXPECT_EQ(s->commandRows()[0]->id, go.id);
}

TEST_F(MidiMapSheetTest, AnEmptyShowShowsBothEmptyTextsAndKeepsTheMenu) {
    // Sets a bare show instead of the mapped one, so neither list has anything to draw.
    store().document().setShow(ShowSet::empty("Nothing mapped"));
    auto s = sheet();
    EXPECT_EQ(s->padModel().rowCount(), 0);
    EXPECT_TRUE(s->commandRows().empty());
    EXPECT_TRUE(s->emptyCueText()->isVisible());
    EXPECT_TRUE(s->emptyCommandText()->isVisible());
    EXPECT_TRUE(s->learnCommandButton()->isVisible());
    EXPECT_TRUE(s->learnCommandButton()->isEnabled());
    EXPECT_EQ(s->size(), QSize(560, 520));
    test::savePng(*s, "midi_map_empty");
    // A show whose command list is absent reads as empty too.
    store().document().editShow([](ShowSet& show) { show.midiCommands.reset(); });
    // The command list is optional in the show, so having no list at all is a different state from
    // an empty list, and the sheet has to cope with both.
    EXPECT_TRUE(s->emptyCommandText()->isVisible());
}

TEST_F(MidiMapSheetTest, RowHighlightsFollowTheStoresFlashIds) {
    const auto go = test::commandOn(MidiCommand::stackGo, 1, 36);
    const auto pause = test::commandOn(MidiCommand::pause, 1, 37);
    loadMappedShow({go, pause});
    auto s = sheet();
    // Collects the highlight of every row and not just the expected one, so a highlight left on a
    // wrong row fails the comparison too.
    const auto lit = [](const std::vector<MidiMapSheet::Row*>& rows) {
        std::vector<bool> out;
        for (auto* r : rows)
            out.push_back(r->highlighted());
        return out;
    };
    const auto litPads = [&] {
        std::vector<bool> out;
        for (int row = 0; row < s->padModel().rowCount(); ++row)
            out.push_back(s->padModel().isHighlighted(row));
        return out;
    };
    // Pad and command flashes are separate states: "Thunder" lights row 2 of the cue list while
    // both command rows stay dark, and the command set next adds to it without clearing it.
    store().playback().midiLearn().setMidiFlashButtonId(thunder.id);
    EXPECT_EQ(litPads(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(lit(s->commandRows()), (std::vector<bool>{false, false}));
    store().playback().midiLearn().setMidiFlashCommandRaw("pause");
    EXPECT_EQ(lit(s->commandRows()), (std::vector<bool>{false, true}));
    // The fill is the warn colour at a fifth, over the elevated rows around it.
    const QImage image = test::savePng(*s, "midi_map_highlighted");
    // Takes a pixel three below the row's top edge to read its fill. The point is in the list
    // viewport's coordinates and has to be mapped to the sheet, because the image shows the whole
    // sheet.
    const auto fillOf = [&](int row) {
        const QRect item = s->padList()->visualRect(s->padModel().index(row));
        return image.pixelColor(s->padList()->viewport()->mapTo(s.get(), QPoint(item.center().x(), item.top() + 3)));
    };
    const QColor litFill = fillOf(2);
    const QColor plainFill = fillOf(1);
    EXPECT_EQ(plainFill, QVChrome::elevated);
    EXPECT_GT(litFill.red(), plainFill.red());
    // The blend starts from the panel colour and goes a fifth of the way to warn. With a panel red
    // of 30 and a warn red of 230, for example, that is 30 + 200 * 0.2 = 70; the tolerance of 2
    // absorbs rounding.
    EXPECT_NEAR(litFill.red(), QVChrome::panel.red() + (QVChrome::warn.red() - QVChrome::panel.red()) * 0.2, 2);

    s->scrollArea()->verticalScrollBar()->setValue(s->scrollArea()->verticalScrollBar()->maximum());
    settle();
    test::savePng(*s, "midi_map_highlighted_command");
    // One command flashes at a time: setting stackGo must also turn the pause row dark, with no
    // reset in between.
    store().playback().midiLearn().setMidiFlashCommandRaw("stackGo");
    EXPECT_EQ(lit(s->commandRows()), (std::vector<bool>{true, false}));
    store().playback().midiLearn().setMidiFlashButtonId(std::nullopt);
    store().playback().midiLearn().setMidiFlashCommandRaw(std::nullopt);
    EXPECT_EQ(litPads(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(lit(s->commandRows()), (std::vector<bool>{false, false}));
    // A flash id that names a pad without a row lights nothing.
    store().playback().midiLearn().setMidiFlashButtonId(idle.id);
    EXPECT_EQ(litPads(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(MidiMapSheetTest, ManyRowsScrollInsideTheFixedSheet) {
    std::vector<MidiCommandBinding> bindings;
    // Binds the first twelve commands to notes 40 to 51. Together with the four pad rows this is
    // more than the fixed height can show.
    for (int i = 0; i < 12; ++i)
        bindings.push_back(test::commandOn(MidiCommand(i), 1, 40 + i));
    loadMappedShow(bindings);
    auto s = sheet();
    EXPECT_EQ(s->size(), QSize(560, 520));
    EXPECT_GT(s->scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(s->scrollArea()->verticalScrollBar()->isVisible()) << "the scroll indicator shows";
}

// A show may map thousands of pads: the sheet draws their rows from its list model and holds no widget of
// its own for any of them, so opening it costs a pass over the pads.
TEST_F(MidiMapSheetTest, ThousandsOfMappedPadsAreRowsOfTheListNotWidgets) {
    loadMappedShow();
    auto s = sheet();
    // Counted once the sheet is up with its four rows, so any widget created for the added pads
    // would raise the number.
    const auto widgets = s->findChildren<QWidget*>().size();
    // The pads are added while the sheet is open, so its model has to pick up the edit. Notes wrap
    // at 128 to stay within MIDI's 0 to 127; pad 128 therefore shares note 0 with pad 0, and each
    // still gets its own row.
    store().document().editShow([&](ShowSet& show) {
        auto& pads = show.groups[0].pages[0].buttons;
        for (int i = 0; i < 2000; ++i)
            pads.push_back(test::mappedPad("Pad " + std::to_string(i), test::noteIn(1, i % 128)));
    });
    settle();
    ASSERT_EQ(s->padModel().rowCount(), 2004);
    // The new pads follow the page's existing buttons. "Untitled" and "Horn" take rows 0 and 1 and
    // "Idle" takes none, so "Pad 0" is row 2.
    EXPECT_EQ(s->padModel().rows()[2].title, "Pad 0");
    EXPECT_EQ(s->findChildren<QWidget*>().size(), widgets) << "a widget per mapped pad";
    // The wheel over the rows scrolls the sheet; the last row is reached that way and answers its buttons.
    QScrollBar* bar = s->scrollArea()->verticalScrollBar();
    // Starts from a point inside the scroll area's visible part and converts it to the list's
    // coordinates, so the wheel event lands where a real pointer could be.
    const QPoint over = s->padList()->viewport()->mapFromGlobal(s->scrollArea()->viewport()->mapToGlobal(QPoint(40, 40)));
    // An angle delta of -120 is one notch of a common wheel, scrolling down. It is sent to the
    // list's viewport, so the sheet moves only if the list lets the event through.
    QWheelEvent wheel(over, s->padList()->viewport()->mapToGlobal(over), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(s->padList()->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0) << "the wheel over the cue rows scrolls the sheet";
    s->scrollArea()->ensureVisible(0, s->padList()->geometry().bottom(), 0, 0);
    settle();
    // With 2003 rows above it, a top beyond 100000 means roughly 50 pixels or more a row. The
    // rectangle is thus measured in a list laid out at its full height, not in one that scrolls by
    // itself.
    EXPECT_GT(s->padButtonRect(2003, false).top(), 100000);
    clickPad(*s, 2003, false);
    ASSERT_TRUE(learnTarget());
    // Board B comes after all of board A, so "Applause" stays the last row however many pads page
    // 1 gains.
    EXPECT_EQ(*learnTarget(), MidiLearnTarget::cue(applause.id));
}

// Through the main window: the dock's MIDI Map chip opens the sheet (ShellSheets), Return is its Done,
// and the Return never reaches the stacks' GO behind it.
struct MidiMapWindowTest : test::MidiMapFixture {
    // In the destructor this also runs when an assertion ends the test early. By then the test's
    // ShellRoot, a local, is already gone.
    ~MidiMapWindowTest() override { ShowKeymap::uninstallForTesting(); }
};

TEST_F(MidiMapWindowTest, ReturnInTheSheetIsDoneAndNotTheStacksGo) {
    ShowKeymap::uninstallForTesting();
    loadMappedShow({test::commandOn(MidiCommand::stackGo, 1, 36)});
    // A stack with two steps, so that a GO would move the playhead.
    Quorvale stack;
    stack.name = "Main Stack";
    // The steps refer to pads by id, so the stack can be built only after loadMappedShow has
    // created them.
    for (const auto* pad : {&thunder, &applause}) {
        StackStep step;
        step.title = pad->title;
        step.buttonId = pad->id;
        stack.steps.push_back(step);
    }
    store().document().editShow([&](ShowSet& show) { show.stacks = std::vector<Quorvale>{stack}; });
    // The stack is put into the show first, so that the id made active here names a stack the
    // document holds. The playhead then starts at step 0, with a second step for a GO to move to.
    store().stacks().setActiveStackId(stack.id);
    store().stacks().setStackPlayhead(0);
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    ShellParts parts;
    addMidiMapParts(parts);
    ShellRoot root(store(), parts);
    root.show();
    settle();
    for (int round = 0; round < 2; ++round) {
        store().shell().setShown(ShellState::Sheet::showMidiMap, true);
        settle();
        QDialog* dialog = root.sheet(ShellState::Sheet::showMidiMap);
        ASSERT_NE(dialog, nullptr);
        auto* sheet = dialog->findChild<MidiMapSheet*>();
        ASSERT_NE(sheet, nullptr) << "the sheet, not the placeholder";
        EXPECT_FALSE(root.sheets()->isPlaceholder(ShellState::Sheet::showMidiMap));
        EXPECT_EQ(dialog->size(), QSize(560, 520));
        if (round == 0) test::savePng(*dialog, "midi_map_in_window");
        // Recorded after the sheet is open and just before the key press, so a difference
        // afterwards can come only from the Return.
        const std::int64_t playhead = store().stacks().stackPlayhead();
        const std::string status = store().shell().statusMessage();
        // The dialog is made the active window so that focusWidget() below can find a control in
        // it; if nothing has the focus, the key goes to the dialog itself.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        // The key goes where a real one would: to the focused control, which the show keyboard sees first.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Return);
        settle();
        EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showMidiMap));
        EXPECT_EQ(root.sheet(ShellState::Sheet::showMidiMap), nullptr);
        EXPECT_EQ(store().stacks().stackPlayhead(), playhead);
        EXPECT_EQ(store().shell().statusMessage(), status) << "no GO behind the sheet";
        // A GO might start the stack without a visible change of playhead or status, so the
        // running state is checked as well.
        EXPECT_FALSE(store().stacks().stackRunning());
    }
    // Done leaves a global learn running.
    store().shell().setShown(ShellState::Sheet::showMidiMap, true);
    settle();
    auto* sheet = root.sheet(ShellState::Sheet::showMidiMap)->findChild<MidiMapSheet*>();
    QTest::mouseClick(sheet->learnButton(), Qt::LeftButton);
    // Done only closes the sheet. Unlike the banner's Cancel it leaves the mode on, so an operator
    // can start a learn here and then go and click a pad.
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showMidiMap));
    EXPECT_TRUE(store().playback().midiLearn().globalMidiLearn());
}

} // namespace
} // namespace qv
