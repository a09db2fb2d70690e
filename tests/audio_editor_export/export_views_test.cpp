// The export bar and the bounce settings sheet as the operator uses them: every control clicked twice,
// the bar following the busy flag and the last file, the sheet's rows and format, and the editor window
// with the program's parts from the bar's button to a pad on the board. Pictures of the bar and the sheet.
#include "ExportRig.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "audio_editor/views/AudioEditorParts.h"
#include "audio_editor/views/MiniDawBounceSheet.h"
#include "audio_editor/views/MiniDawExportBar.h"
#include "audio_editor/views/MiniDawWindow.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/TimeText.h"
#include "shell/widgets/SegmentedPicker.h"
#include "support/AudioEditorWindow.h"
#include "support/EventLoop.h"
#include "support/ViewImages.h"

namespace qv::aeexporttest {
namespace {

// The fixture joins GoogleTest to the export rig, from which the tests take the editor state, the
// store, the exporter and the bounce folder. Each test gets a fresh rig, so the file numbering and
// the undo depth of one test do not reach the next.
class ExportViews : public ::testing::Test, public ExportRig {
protected:
    // Both steps are needed before widgets are read: the rig's own pending work first, then the
    // event loop, so that changes made by the first step can still reach the widgets.
    void settle() {
        rig.settle();
        test::settleEvents();
    }
};

TEST_F(ExportViews, TheBarsControlsOpenTheSheetResetTheMarkersAndFollowABounce) {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette ground = host.palette();
    ground.setColor(QPalette::Window, QColor(0x22, 0x2A, 0x3C));
    host.setPalette(ground);
    ShellStyle::applyTo(&host);
    auto* bar = new MiniDawExportBar(*state, &host);
    // The bar sits centred in its host: 14 + 1252 + 14 = 1280 px across and 6 + 28 + 6 = 40 px
    // down, so the picture shows the same margin on both sides.
    host.resize(1280, 40);
    bar->setGeometry(14, 6, 1252, 28);
    host.show();
    settle();

    EXPECT_EQ(bar->formatPicker()->count(), 3);
    EXPECT_EQ(bar->formatPicker()->width(), 140);
    EXPECT_EQ(bar->folderLabel()->text(), "~/Music/Quorvales Bounces");
    EXPECT_TRUE(bar->fileButton()->toolTip().contains("(~/Music/Quorvales Bounces)"));
    EXPECT_FALSE(bar->lastFileLabel()->isVisible());
    for (QPushButton* button : {bar->fileButton(), bar->boardButton(), bar->stackButton()}) {
        EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
    }

    // Pairs each button with the destination it must leave in the state, so the three run through
    // the same checks below.
    const std::pair<QPushButton*, BounceDestination> destinations[] = {{bar->fileButton(), BounceDestination::file},
                                                                       {bar->boardButton(), BounceDestination::board},
                                                                       {bar->stackButton(), BounceDestination::stack}};
    for (const auto& [button, destination] : destinations) {
        for (int click = 0; click < 2; ++click) {
            // Cleared before each click, so a true flag afterwards comes from that click and not
            // from the one before.
            state->showBouncePrompt = false;
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(state->showBouncePrompt);
            EXPECT_EQ(state->bounceDestination, destination);
        }
    }
    // The last click left the prompt flag set. It has to be down here, because the check during
    // the bounce reads it to prove that a disabled button did nothing.
    state->showBouncePrompt = false;

    // Raises the picker's signal directly instead of steering it with the mouse. Index 2 goes
    // first and index 1 second, so both picks have to change the format.
    bar->formatPicker()->activated(2);
    EXPECT_EQ(state->bounceFormat, MiniDawBounceFormat::m4a);
    bar->formatPicker()->activated(1);
    EXPECT_EQ(state->bounceFormat, MiniDawBounceFormat::aiff);

    // The depth is taken once, outside the loop. The first click may add one step and the second
    // none, so both rounds expect the same steps + 1.
    const int steps = store->document().undoDepth();
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(bar->resetButton(), Qt::LeftButton);
        EXPECT_EQ(store->document().undoDepth(), steps + 1) << "a second click finds the markers reset";
    }
    EXPECT_EQ(state->statusLocal, "Markers · I→0 · O→end of content");

    // While a bounce runs the destinations are off and the first says so; Reset and the format stay.
    exporter().runBounce(BounceDestination::board, BounceRangeMode::markers);
    // The bounce was started on the exporter and not through the bar, so the bar needs a turn of
    // the event loop to pick up the busy flag.
    settle();
    EXPECT_FALSE(bar->boardButton()->isEnabled());
    EXPECT_FALSE(bar->stackButton()->isEnabled());
    EXPECT_EQ(bar->fileButton()->text(), "Bouncing…");
    EXPECT_TRUE(bar->resetButton()->isEnabled());
    EXPECT_TRUE(bar->formatPicker()->isEnabled());
    // The click goes to a disabled button. Were it still live, it would raise the prompt flag that
    // was lowered above.
    QTest::mouseClick(bar->boardButton(), Qt::LeftButton);
    EXPECT_FALSE(state->showBouncePrompt) << "no second bounce from the bar";
    // Lets the running bounce end; the settle after it gives the bar time to show its idle text
    // and the new file.
    finish();
    settle();
    EXPECT_TRUE(bar->boardButton()->isEnabled());
    EXPECT_EQ(bar->fileButton()->text(), "Bounce / Export File…");
    EXPECT_TRUE(bar->lastFileLabel()->isVisible());
    // The name ends in .wav although the picker was left on aiff, so a bounce to the board does
    // not follow the bar's format. The label holds the bare name and the tooltip the full path.
    EXPECT_EQ(bar->lastFileLabel()->text(), "Mix.wav");
    EXPECT_EQ(bar->lastFileLabel()->toolTip().toStdString(), (bounceFolder() / "Mix.wav").string());
    test::savePng(host, "audio_editor_export_bar");
}

TEST_F(ExportViews, TheSheetShowsItsRowsAndPicturesWell) {
    // A selection of half a second, 1.25 to 1.75. With it present the prompt must open on the
    // selection row, and the row's text must give both ends and the length.
    state->editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, 1.25, 1.75};
    MiniDawWindowParts parts;
    parts.formatTime = formatTimeMinutes;
    parts.formatTimeCompact = formatTimeCompact;
    std::vector<std::pair<BounceDestination, BounceRangeMode>> ran;
    // Stands in for the real bounce and only notes what the sheet asked for, so this test covers
    // the sheet without writing a file. It holds ran by reference, so ran has to live as long as
    // the sheets that may call it.
    parts.runBounce = [&ran](MiniDawEditorState&, BounceDestination d, BounceRangeMode m) { ran.emplace_back(d, m); };
    for (BounceDestination destination : {BounceDestination::file, BounceDestination::board}) {
        // The prompt comes before the sheet is made, because it puts the destination and the
        // starting range into the state which the sheet then shows.
        exporter().presentBouncePrompt(destination);
        // Frame and sheet are made anew in each round; the sheet is the frame's child and goes
        // with it at the end of the round.
        QWidget frame;
        ShellStyle::applyTo(&frame);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* sheet = new MiniDawBounceSheet(*state, parts, &frame);
        layout->addWidget(sheet);
        frame.show();
        settle();
        EXPECT_EQ(sheet->width(), 520);
        EXPECT_EQ(state->bounceRangeMode, BounceRangeMode::selection);
        EXPECT_EQ(sheet->detail(BounceRangeMode::selection), "0:01.25 – 0:01.75 · 0.5s");
        EXPECT_EQ(sheet->detail(BounceRangeMode::markers), "I 0:00.00 → O 0:20.00 · 20.0s");
        EXPECT_EQ(sheet->detail(BounceRangeMode::entireProject),
                  "Just before first audio → just after last · 0:00.95 – 0:02.05");
        // Only a bounce to a file offers a format; for the board the picker is not made at all and
        // the pointer is null.
        EXPECT_EQ(sheet->formatPicker() != nullptr, destination == BounceDestination::file);
        // The second click lands on a row already chosen and must leave it chosen, not switch it
        // off.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(sheet->row(BounceRangeMode::entireProject), Qt::LeftButton);
            EXPECT_EQ(state->bounceRangeMode, BounceRangeMode::entireProject);
        }
        test::savePng(frame, destination == BounceDestination::file ? "audio_editor_bounce_sheet_file"
                                                                     : "audio_editor_bounce_sheet_board");
        QTest::mouseClick(sheet->bounceButton(), Qt::LeftButton);
        // The list is kept over both rounds: one entry after the file sheet, two after the board
        // sheet. A press that ran the bounce twice would show here.
        ASSERT_EQ(ran.size(), destination == BounceDestination::file ? 1u : 2u);
        EXPECT_EQ(ran.back(), std::make_pair(destination, BounceRangeMode::entireProject));
        EXPECT_FALSE(state->showBouncePrompt);
    }

    // Nothing selected and no audio: only the markers can be bounced.
    state->editSelection.reset();
    MiniDawSession empty = MiniDawSession::blank("Empty");
    // Gives the blank session its tracks but no clips, so there is no first or last audio to
    // measure the whole project by.
    empty.ensureFourTracks();
    state->setSession(empty);
    exporter().presentBouncePrompt(BounceDestination::stack);
    MiniDawBounceSheet sheet(*state, parts);
    ShellStyle::applyTo(&sheet);
    sheet.show();
    settle();
    EXPECT_FALSE(sheet.row(BounceRangeMode::selection)->isEnabled());
    EXPECT_FALSE(sheet.row(BounceRangeMode::entireProject)->isEnabled());
    // The row last clicked above was the entire project, which is now off. Finding the markers
    // here shows that the range was chosen again and not carried over.
    EXPECT_EQ(state->bounceRangeMode, BounceRangeMode::markers);
    test::savePng(sheet, "audio_editor_bounce_sheet_empty");
}

TEST_F(ExportViews, TheEditorWindowBouncesFromTheBarToAPad) {
    // The session goes into the document before the window is opened, so the window has this audio
    // to bounce.
    store->document().setMiniDawSession(state->session());
    // The returned handle is kept for the whole test, since window is only a reference to what it
    // holds.
    const auto shown = test::showEditorWindow(rig, programWindowParts());
    MiniDawWindow& window = *shown;
    auto* bar = window.findChild<MiniDawExportBar*>();
    ASSERT_TRUE(bar);
    // Two rounds through the whole path: the button opens the sheet, the sheet starts the bounce,
    // and the finished file lands on a pad. The second must make a new file and a new pad beside
    // the first.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(bar->boardButton(), Qt::LeftButton);
        settle();
        // An assert and not an expect, because the next line goes through this pointer.
        ASSERT_TRUE(window.bounceSheet());
        auto* sheet = window.bounceSheet()->findChild<MiniDawBounceSheet*>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->bounceButton()->isEnabled());
        QTest::mouseClick(sheet->bounceButton(), Qt::LeftButton);
        settle();
        // Waits on the window's own state, which is the one its sheet started the bounce on.
        finish(&window.state());
        settle();
        bar = window.findChild<MiniDawExportBar*>(); // made afresh with the bottom chrome
        ASSERT_TRUE(bar);
    }
    EXPECT_EQ(window.state().statusLocal, "Added to Board (Bounce from markers) · Mix (2).wav");
    // One pad for each round; a second bounce that replaced the first would leave a single pad.
    EXPECT_EQ(padsWithFiles(), 2u);
    EXPECT_EQ(bar->lastFileLabel()->text(), "Mix (2).wav");
    test::savePng(window, "audio_editor_window_after_export");
}

} // namespace
} // namespace qv::aeexporttest
