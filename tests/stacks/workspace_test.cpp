// The stacks workspace on real widgets over a store on the dummy backend's manual clock: GO, standby
// and the playhead as the store runs the demo stack (and the pad's sound on the device's output), the
// step list's pointer work, files dropped on the stack, the rail's commands, the step menu and a render
// of the whole workspace with the demo show.
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

#include <cmath>

#include "StacksTestSupport.h"
#include "engine/AudioEngine.h"
#include "engine/views/RealWaveformView.h"
#include "shell/SizeDragHandle.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/SlideRail.h"
#include "shell/widgets/VolumeFader.h"
#include "stacks/GoStrip.h"
#include "stacks/MasterMiniStrip.h"
#include "stacks/StackRail.h"
#include "stacks/StacksMenus.h"
#include "stacks/StepInspector.h"
#include "stacks/StepListFrame.h"
#include "stacks/StepListView.h"
#include "stacks/ToolStrip.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaOps.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/TestFiles.h"

using namespace qv;
using namespace qv::test;
using stacks::StepListView;

namespace {

/// A mouse event with the buttons held, sent straight to the widget (QTest's moves carry no buttons).
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    // Left is named as the button of the event for every type, moves included, while `held` is
    // what is still down. Qt leaves the released button out of that state, so a release has to
    // pass Qt::NoButton or the widget would believe the drag goes on.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so the event can live on the stack and its
    // effects can be read on the next line.
    QApplication::sendEvent(w, &e);
}

// The largest absolute sample, so a negative half-wave counts as much as a positive one. An empty
// capture gives 0, which fails a "greater than" check just as silence does.
float peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// The shared reach into the step list. Both list() and the row helpers go through the workspace
// widget, so a test calls show() before it uses them. Tests that only touch the store or a menu
// can leave show() out.
class StacksWorkspaceTest : public StacksFixture {
protected:
    StepListView& list() { return *workspace->column()->region()->list(); }
    // Gives a point in viewport coordinates, `fraction` of the way down the row: 0.5 is the
    // middle, 0.8 lies in the lower half. The id is looked up afresh on each call, so after a
    // reorder the point belongs to whichever step now sits at that row. An active stack with more
    // than `row` steps is required.
    QPoint rowCentre(std::size_t row, double fraction = 0.5) {
        const StackStep step = store().stacks().activeStack()->steps[row];
        const QRect r = list().rowRect(step.id);
        return QPoint(r.center().x(), r.top() + int(r.height() * fraction));
    }
    // Press and release follow each other with no clock advance between them, so on the manual
    // clock the press cannot grow into a hold. The settle() afterwards lets the click's results
    // land before the caller checks them.
    void clickRow(std::size_t row) {
        QWidget* vp = list().viewport();
        mouse(vp, QEvent::MouseButtonPress, rowCentre(row));
        mouse(vp, QEvent::MouseButtonRelease, rowCentre(row), Qt::NoButton);
        settle();
    }
};

TEST_F(StacksWorkspaceTest, GoPlaysTheFirstDemoStepOnTheDeviceAndMovesThePlayheadOnTheStrip) {
    const auto pads = buildDemoStack(3);
    ASSERT_EQ(pads.size(), 3u);
    auto& ws = show();
    auto* readout = ws.column()->goStrip()->readout();
    // A copy taken before GO, so the later checks compare with the steps as they were built.
    const auto steps = store().stacks().activeStack()->steps;
    // A step without a cue number would show an empty string before the dot; the separator is
    // there either way.
    EXPECT_EQ(readout->text().toStdString(), steps[0].cueNumber.value_or("") + "  ·  " + steps[0].title);
    EXPECT_EQ(readout->badges(), QStringList{"STANDBY"});
    auto* model = list().stepModel();
    EXPECT_TRUE(model->rowAt(0)->playhead);
    savePng(ws, "stacks_before_go");

    // Drops what the device captured so far, so the peak measured below can only come from frames
    // rendered after this point.
    rig.hardware->clearCapture();
    QTest::mouseClick(ws.column()->goStrip()->goButton(), Qt::LeftButton);
    // The pad does not have to be playing the moment the click returns, so the test waits for it.
    // It stops here if the pad never starts, as the peak and the audible row would mean nothing
    // then.
    ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pads[0].id); }));
    rig.advance(0.3);
    settle();
    // The first step's pad is on the device's output, measured in the rendered frames.
    EXPECT_GT(peakOf(rig.channel(0)), 0.01f);
    // The playhead is the index of the step that is next: GO fired step 0 and left it at 1, and
    // the readout follows to steps[1].
    EXPECT_EQ(store().stacks().stackPlayhead(), 1);
    EXPECT_EQ(readout->text().toStdString(), steps[1].cueNumber.value_or("") + "  ·  " + steps[1].title);
    EXPECT_FALSE(model->rowAt(0)->playhead);
    EXPECT_TRUE(model->rowAt(1)->playhead);
    // Audible and playhead are separate row states: row 0 has given up the playhead but is still
    // marked while its pad sounds.
    EXPECT_TRUE(model->rowAt(0)->audible);
    savePng(ws, "stacks_after_go");

    // Show mode and running together: STANDBY, RUNNING, SHOW.
    store().stacks().setStackRunning(true);
    store().stacks().setStackShowMode(true);
    // Read with no settle() in between, so the badges have to follow the store's setters at once,
    // and in this order.
    EXPECT_EQ(readout->badges(), (QStringList{"STANDBY", "RUNNING", "SHOW"}));
    EXPECT_FALSE(ws.column()->toolStrip()->addPadButton()->isVisible());
    store().stacks().setStackShowMode(false);
    EXPECT_TRUE(ws.column()->toolStrip()->addPadButton()->isVisible());

    // CLEAR keeps the playhead and says so.
    QTest::mouseClick(ws.column()->goStrip()->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(store().stacks().stackRunning());
    // Still 1 from the GO above: releasing the audio stops the run but does not rewind the stack.
    EXPECT_EQ(store().stacks().stackPlayhead(), 1);
    EXPECT_EQ(store().shell().statusMessage(), "Clear — audio released");

    // Past the last step the strip says the stack is complete.
    store().stacks().setStackPlayhead(3);
    // Three steps have the indexes 0 to 2, so 3 is one past the end. The store accepts that as a
    // playhead, and code that indexes the steps by it must expect it.
    EXPECT_EQ(readout->text(), "Complete — ↑ to previous");
}

TEST_F(StacksWorkspaceTest, WhileMidiLearnIsOnAClickPicksTheStepToLearnAndMovesNothing) {
    buildDemoStack(3);
    show();
    const auto steps = store().stacks().activeStack()->steps;
    // Puts selection and playhead on row 0 first, so that a later click on row 2 that did act as a
    // normal click would show in both.
    clickRow(0);
    store().playback().midiLearn().toggleGlobalMidiLearn();
    ASSERT_TRUE(store().playback().midiLearn().midiLearnWaiting());
    clickRow(2);
    EXPECT_EQ(store().stacks().selectedStackStepId(), steps[0].id);
    EXPECT_EQ(store().stacks().stackPlayhead(), 0);
    // The same toggle turns learning off again; the click on row 2 is then repeated unchanged, so
    // the mode alone accounts for the different result.
    store().playback().midiLearn().toggleGlobalMidiLearn();
    clickRow(2);
    EXPECT_EQ(store().stacks().selectedStackStepId(), steps[2].id) << "with learn off the click selects again";
    EXPECT_EQ(store().stacks().stackPlayhead(), 2);
}

TEST_F(StacksWorkspaceTest, ClickSelectsHoldArmsAndDragMovesAStep) {
    buildDemoStack(3);
    show();
    // The order before any move; the ids in this copy are what the final order is compared with.
    const auto before = store().stacks().activeStack()->steps;
    clickRow(2);
    EXPECT_EQ(store().stacks().selectedStackStepId(), before[2].id);
    // One click does two things: it selects the step and moves the playhead to its row.
    EXPECT_EQ(store().stacks().stackPlayhead(), 2);

    // A press held half a second and released does nothing.
    QWidget* vp = list().viewport();
    mouse(vp, QEvent::MouseButtonPress, rowCentre(0));
    // Half a second is too long for a click and too short to arm a move, so the release must leave
    // the selection on row 2 and no move source set.
    rig.advance(0.5);
    mouse(vp, QEvent::MouseButtonRelease, rowCentre(0), Qt::NoButton);
    settle();
    EXPECT_EQ(store().stacks().selectedStackStepId(), before[2].id);
    EXPECT_FALSE(store().stacks().stackMoveSourceId());

    // Held one second: the move arms; dragged into the lower half of the last row, it lands after it.
    mouse(vp, QEvent::MouseButtonPress, rowCentre(0));
    // Just past the one-second hold, so the timer has certainly run out on the manual clock. The
    // button is still down, as no release was sent.
    rig.advance(1.05);
    settle();
    ASSERT_EQ(store().stacks().stackMoveSourceId(), before[0].id);
    mouse(vp, QEvent::MouseMove, rowCentre(1));
    // The height within the row decides the side: at 0.8 of the last row the step lands after it.
    // The pointer crosses row 1 on its way, and the hover target has to end on the last row rather
    // than stay there.
    mouse(vp, QEvent::MouseMove, rowCentre(2, 0.8));
    settle();
    EXPECT_EQ(store().stacks().stackMoveHoverStepId(), before[2].id);
    EXPECT_TRUE(list().stepModel()->rowAt(2)->hoverTarget);
    savePng(*workspace, "stacks_move_drag");
    // Released at the same point as the last move, so the drop uses the target just checked.
    mouse(vp, QEvent::MouseButtonRelease, rowCentre(2, 0.8), Qt::NoButton);
    settle();
    const auto after = store().stacks().activeStack()->steps;
    ASSERT_EQ(after.size(), 3u);
    // With the steps numbered 0, 1, 2, moving the first after the last gives 1, 2, 0: the old
    // first is now at index 2 and the old second at index 0.
    EXPECT_EQ(after[2].id, before[0].id);
    EXPECT_EQ(after[0].id, before[1].id);
}

TEST_F(StacksWorkspaceTest, DoubleClickOnTheNumberEditsItInPlace) {
    buildDemoStack(2);
    show();
    const auto steps = store().stacks().activeStack()->steps;
    const QRect item = list().rowRect(steps[1].id);
    // The delegate works out the number cell from the row's rectangle, so the double click keeps
    // hitting the number if the column layout changes.
    const QPoint number = list().rowDelegate()->numberCell(item).center().toPoint();
    mouse(list().viewport(), QEvent::MouseButtonDblClick, number);
    settle();
    // The editor exists only while a number is being edited. The pointer is used on the next
    // lines, so a missing editor has to end the test here.
    ASSERT_TRUE(list().numberEditor());
    list().numberEditor()->setText("7");
    QTest::keyClick(list().numberEditor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store().stacks().activeStack()->steps[1].cueNumber, "7");
    // Return both stores the text and closes the editor, so the list reports no editor once events
    // have settled.
    EXPECT_FALSE(list().numberEditor());
}

TEST_F(StacksWorkspaceTest, FilesDroppedOnTheStackBecomeStepsAndWebLinksDoNot) {
    // No demo stack is built here, so this call provides the stack that the drop adds to and whose
    // empty hint is checked.
    store().files().ensureStacksExist();
    store().playback().modes().setFixMonoOnImport(false); // its analysis would end with a status line of its own
    auto& ws = show();
    EXPECT_TRUE(ws.column()->region()->showsEmptyHint());
    savePng(ws, "stacks_empty");
    const auto a = rig.folder / "drops" / "a.wav", b = rig.folder / "drops" / "b.wav";
    std::filesystem::create_directories(a.parent_path());
    // Each file is a tenth of a second of mono sound: 4800 frames at 48000 per second.
    for (const auto& p : {b, a})
        writeWav(p, {std::vector<float>(4800, 0.2f)}, 48000, 16);

    QMimeData mime;
    // The order is deliberately b, web link, a. Steps that come out as a then b show that the
    // files were sorted, and a count of 2 shows that the link was left out.
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(b.string())), QUrl("https://example.com/c.wav"),
                  QUrl::fromLocalFile(QString::fromStdString(a.string()))});
    auto* column = ws.column();
    const QPoint at(column->width() / 2, column->height() / 2);
    // The event only points at the mime data and does not own it, so `mime` has to outlive both
    // the enter and the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(column, &enter);
    EXPECT_TRUE(column->dropTargeted());
    EXPECT_TRUE(list().dropHighlight());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(column, &drop);
    settle();
    store().media().waitForImportWork(); // the files are made ready off the main thread
    settle();
    EXPECT_FALSE(column->dropTargeted());
    const auto steps = store().stacks().activeStack()->steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(store().shell().statusMessage(), "Added 2 files to stack");
    // In path order, each linked to a pad that holds its file.
    const auto padA = store().document().show().button(*steps[0].buttonId);
    // Both the pad and its path are optional and are dereferenced below, so both are checked
    // first.
    ASSERT_TRUE(padA && padA->filePath);
    EXPECT_NE(padA->filePath->find("a.wav"), std::string::npos);
    EXPECT_FALSE(ws.column()->region()->showsEmptyHint());

    // A web link alone reaches nothing: no pad, no step.
    const auto page = store().document().currentPage().buttons;
    QMimeData web;
    web.setUrls({QUrl("http://example.com/d.wav")});
    column->handleDrop(web);
    EXPECT_EQ(store().stacks().activeStack()->steps.size(), 2u);
    // Compares the whole list of pads with the copy taken before the drop, so a pad that was
    // changed would show as well as one that was added.
    EXPECT_EQ(store().document().currentPage().buttons, page);

    // A pad's id as text adds a step linked to that pad.
    QMimeData padText;
    padText.setText(QString::fromStdString(padA->id.string()));
    EXPECT_TRUE(column->handleDrop(padText));
    EXPECT_EQ(store().stacks().activeStack()->steps.size(), 3u);
}

TEST_F(StacksWorkspaceTest, RailSelectsStacksAndRenamesByIdWithoutSwitching) {
    buildDemoStack(2);
    store().stacks().addStack("Second");
    const Uuid second = store().document().show().stacks->back().id;
    const Uuid first = store().document().show().stacks->front().id;
    // Sets the starting point explicitly, whichever stack addStack left active.
    store().stacks().selectStack(first);
    auto& ws = show();
    auto* rail = ws.rail();
    ASSERT_EQ(rail->model()->rowCount(), 2);
    EXPECT_TRUE(rail->model()->rowAt(0)->active);
    // Every row reports its frame for the move hit tests.
    EXPECT_EQ(store().stacks().stackRailId(rail->list()->rowFrames().at(second).center()), second);

    // Rename on the other stack: the active stack and its playhead stay.
    store().stacks().setStackPlayhead(1);
    // The answer is queued before the menu item is triggered, because the rename asks for its text
    // during the trigger.
    rig.prompter->textAnswers.push_back("Encore");
    std::unique_ptr<QMenu> menu(
        stacks::stackRowMenu(store().stacks(), store().document(), store().shell(), store(), second, nullptr));
    menuAction(*menu, "Rename…")->trigger();
    EXPECT_EQ(store().document().show().stacks->back().name, "Encore");
    // The menu was built for the second stack while the first was active, so the rename has to go
    // by the id it was given and not by the active stack.
    EXPECT_EQ(store().stacks().activeStackId(), first);
    EXPECT_EQ(store().stacks().stackPlayhead(), 1);
    EXPECT_EQ(rail->model()->rowAt(1)->name, "Encore");

    // A click on a row selects that stack.
    QWidget* vp = rail->list()->viewport();
    // visualRect is in viewport coordinates, which is why the click goes to the viewport and not
    // to the list itself.
    const QPoint row = rail->list()->visualRect(rail->model()->index(1)).center();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, row);
    settle();
    EXPECT_EQ(store().stacks().activeStackId(), second);
    EXPECT_TRUE(rail->model()->rowAt(1)->active);

    // With one stack left, both delete items are disabled.
    std::unique_ptr<QMenu> del(
        stacks::stackRowMenu(store().stacks(), store().document(), store().shell(), store(), second, nullptr));
    menuAction(*del, "Delete Stack")->trigger();
    EXPECT_EQ(store().document().show().stacks->size(), 1u);
    std::unique_ptr<QMenu> last(
        stacks::stackRowMenu(store().stacks(), store().document(), store().shell(), store(), first, nullptr));
    // This menu and the next are built after the deletion, when one stack is left, so their items
    // reflect that count. A show keeps at least one stack this way.
    EXPECT_FALSE(menuAction(*last, "Delete Stack")->isEnabled());
    std::unique_ptr<QMenu> actions(
        stacks::stackActionsMenu(store().stacks(), store().document(), store().shell(), nullptr));
    EXPECT_FALSE(menuAction(*actions, "Delete Active")->isEnabled());
    savePng(*rail, "stacks_rail");
}

TEST_F(StacksWorkspaceTest, StepMenuArmAndFlagChangeOnlyThatFieldOfTheLiveStep) {
    buildDemoStack(3);
    const auto step = store().stacks().activeStack()->steps[1];
    std::unique_ptr<QMenu> menu(
        stacks::stepContextMenu(store().stacks(), store().playback(), store().shell(), 1, step, nullptr));
    // The step changes after the menu was built (from the inspector, a remote …).
    auto edited = step;
    // `step` inside the menu is now out of date. If an action wrote that copy back, this title and
    // the 2 second pre-wait would be lost, which the checks after "Disarm" would catch.
    edited.title = "Edited meanwhile";
    edited.preWait = 2;
    store().stacks().updateStackStep(edited);
    menuAction(*menu, "Disarm")->trigger();
    auto live = store().stacks().activeStack()->steps[1];
    EXPECT_FALSE(live.armed);
    EXPECT_EQ(live.title, "Edited meanwhile");
    EXPECT_DOUBLE_EQ(live.preWait, 2);
    // Triggered on the same old menu, whose copy of the step was still armed. The step must stay
    // disarmed, so the flag has to be set on the live step.
    menuAction(*menu, "Flag")->trigger();
    live = store().stacks().activeStack()->steps[1];
    EXPECT_TRUE(live.flagged);
    EXPECT_FALSE(live.armed);

    // The menu's items, in Edit and in Show mode; the move items at the edges.
    std::unique_ptr<QMenu> first(stacks::stepContextMenu(store().stacks(), store().playback(), store().shell(), 0,
                                                         store().stacks().activeStack()->steps[0], nullptr));
    // The first step has nothing above it and the last nothing below, so with three steps "Move
    // up" is off at index 0 and "Move down" at index 2.
    EXPECT_FALSE(menuAction(*first, "Move up")->isEnabled());
    EXPECT_TRUE(menuAction(*first, "Move down")->isEnabled());
    std::unique_ptr<QMenu> lastMenu(stacks::stepContextMenu(store().stacks(), store().playback(), store().shell(), 2,
                                                            store().stacks().activeStack()->steps[2], nullptr));
    EXPECT_FALSE(menuAction(*lastMenu, "Move down")->isEnabled());
    // Show mode is switched on before the menu is built, as its list of items is put together for
    // the mode at that time. The editing items used above, such as "Disarm", "Flag" and the moves,
    // are absent from it.
    store().stacks().setStackShowMode(true);
    std::unique_ptr<QMenu> showMenu(stacks::stepContextMenu(store().stacks(), store().playback(), store().shell(), 0,
                                                            store().stacks().activeStack()->steps[0], nullptr));
    EXPECT_EQ(menuTexts(*showMenu),
              (QStringList{"Set playhead here", "GO from here", "Fire this step only", "Rename…", "Rename + sync pad…",
                           "MIDI Learn for linked pad…", "—", "Stacks Settings…"}));
    menuAction(*showMenu, "Set playhead here")->trigger();
    EXPECT_EQ(store().stacks().stackPlayhead(), 0);
    // Moving the playhead from the menu does not start the stack; "GO from here" is a separate
    // item.
    EXPECT_FALSE(store().stacks().stackRunning());
}

TEST_F(StacksWorkspaceTest, SplitterDragsCommitOnceAndAreSaved) {
    buildDemoStack(2);
    auto& ws = show();
    // The left rail dragged far past its range: 320, stored and saved on release.
    SizeDragHandle* h = ws.leftHandle();
    const QPoint start = h->rect().center();
    mouse(h, QEvent::MouseButtonPress, start);
    EXPECT_TRUE(store().view().layoutDragging());
    // From a width of 200 a pull of 400 would give 600, which is held at the upper limit of 320.
    // The rail widget follows at once.
    mouse(h, QEvent::MouseMove, start + QPoint(400, 0));
    EXPECT_EQ(ws.leftRail()->railWidth(), 320);
    EXPECT_EQ(store().view().stacksChrome().leftWidth, 200); // the store waits for the release
    mouse(h, QEvent::MouseButtonRelease, start + QPoint(400, 0), Qt::NoButton);
    EXPECT_FALSE(store().view().layoutDragging());
    EXPECT_EQ(store().view().stacksChrome().leftWidth, 320);
    EXPECT_EQ(rig.settings->doubleValue("qv.ui.stacks.leftW"), 320);

    // The strip height moves on its 8-point grid.
    SizeDragHandle* strip = ws.column()->stripHandle();
    const QPoint s0 = strip->rect().center();
    mouse(strip, QEvent::MouseButtonPress, s0);
    mouse(strip, QEvent::MouseMove, s0 + QPoint(0, 13));
    // 56 is 7 times 8, although the pointer moved by 13, which is no multiple of 8: the live
    // height is already on the grid during the drag, so the release stores the height that was
    // seen.
    EXPECT_EQ(ws.column()->liveStripHeight(), 56);
    mouse(strip, QEvent::MouseButtonRelease, s0 + QPoint(0, 13), Qt::NoButton);
    EXPECT_EQ(store().view().stackStripHeight(), 56);
    EXPECT_EQ(ws.column()->toolStrip()->height(), 56);
    EXPECT_EQ(rig.settings->doubleValue("qv.ui.stacks.stripH"), 56);
}

TEST_F(StacksWorkspaceTest, EverySymbolTheWorkspaceDrawsResolves) {
    // The record of failed lookups is shared by the whole process, so requests left by earlier
    // tests must be cleared first.
    ShellIcons::clearUnresolvedRequests();
    buildDemoStack(3);
    auto& ws = show();
    store().stacks().stackGo();
    settle();
    // Painting is what asks for the symbols. grab() forces a full paint, here after GO so that the
    // playing state is drawn too.
    ws.grab();
    // The message is built only if the expectation fails, and then the list has at least one
    // entry, so front() is valid.
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty()) << ShellIcons::unresolvedRequests().front();
    // These names are asked for directly as well, so a symbol this particular state does not paint
    // is still covered.
    for (const char* name : {"ellipsis", "plus", "plus.rectangle.on.rectangle", "ellipsis.circle", "magnifyingglass",
                             "square.stack.3d.up", "arrowtriangle.right.fill", "circle", "flag.fill", "note.text",
                             "speaker.slash", "speaker.wave.2.fill", "chevron.right", "slider.horizontal.3"})
        EXPECT_TRUE(ShellIcons::resolves(name)) << name;
}

TEST_F(StacksWorkspaceTest, RendersTheDemoStackAtTheDefaultWindowSize) {
    const auto pads = buildDemoStack(6);
    // A local copy: each edited step reaches the store only through its updateStackStep call, so
    // edits made after that call would be lost.
    auto steps = store().stacks().activeStack()->steps;
    steps[1].flagged = true;
    steps[1].notes = "Wait for the whistle";
    store().stacks().updateStackStep(steps[1]);
    steps[2].armed = false;
    steps[2].preWait = 1.5;
    steps[2].continueMode = StackContinueMode::afterDelay;
    steps[2].postWait = 2;
    steps[2].hotkey = "g";
    store().stacks().updateStackStep(steps[2]);
    // Selects the step that GO will put on standby, so the picture shows selection and playhead on
    // the same row.
    store().stacks().setSelectedStackStepId(steps[1].id);
    auto& ws = show();
    store().stacks().stackGo();
    ASSERT_TRUE(rig.waitFor([&] { return store().engine().isButtonPlaying(pads[0].id); }));
    rig.advance(0.25);
    settle();
    const QImage image = savePng(ws, "stacks_workspace");
    // The image is measured in device pixels, so the window's size is scaled by the ratio: at a
    // ratio of 2 it is 2880 by 1720.
    EXPECT_EQ(image.size(), QSize(1440, 860) * image.devicePixelRatio());
}

} // namespace

namespace {

TEST_F(StacksWorkspaceTest, MiniStripSetsTheMasterAndOpensTheWaveformStudio) {
    const auto pads = buildDemoStack(2);
    auto& ws = show();
    auto* mini = ws.column()->toolStrip()->miniStrip();
    EXPECT_EQ(mini->masterText(), "87");
    // Pressing at the far right sets the master to 1; the far left to 0.
    QWidget* fader = mini->fader();
    // The press lies 20 pixels beyond the right edge, so the value has to be limited to 1 and not
    // run past it. The text shows the volume as a percentage: 1.0 reads "100".
    mouse(fader, QEvent::MouseButtonPress, QPoint(fader->width() + 20, fader->height() / 2));
    EXPECT_FLOAT_EQ(store().playback().modes().masterVolume(), 1.0f);
    EXPECT_EQ(mini->masterText(), "100");
    // No release was sent, so this move continues the same drag; 30 pixels left of the fader is
    // limited to 0.
    mouse(fader, QEvent::MouseMove, QPoint(-30, fader->height() / 2));
    EXPECT_FLOAT_EQ(store().playback().modes().masterVolume(), 0.0f);
    EXPECT_EQ(mini->masterText(), "0");
    // The standby step's pad is the board's selected pad; a double click opens the studio on it.
    store().stacks().setStackPlayhead(1);
    // Moving the stack's playhead also changes the board's selected pad, and the waveform's double
    // click relies on that to open the studio on the right one.
    EXPECT_EQ(store().playback().selectedButtonId(), pads[1].id);
    QWidget* wave = mini->waveform();
    QTest::mouseDClick(wave, Qt::LeftButton);
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showWaveformStudio));
    EXPECT_EQ(store().shell().waveformStudioButton()->id, pads[1].id);
    // Tooltips of the rows come from the model.
    store().stacks().beginStackMoveMode(store().stacks().activeStack()->steps[0].id, false);
    // The text belongs to move mode, which was started just above with the first step as its
    // source; the model has to look at that state when it is asked for the tooltip.
    EXPECT_EQ(list().stepModel()->data(list().stepModel()->index(0), Qt::ToolTipRole).toString(),
              "Drag onto another step or a stack in the left rail");
}

} // namespace
