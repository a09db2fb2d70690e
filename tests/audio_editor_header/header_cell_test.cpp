// The channel header cells as the operator uses them: renaming in place (typing, Return, Escape, a blank
// name), mute and solo clicked twice, the fader to its ends and its readout, the pan, undo per channel
// and gesture, bad values and a short track list; a mute on a playing preview heard on the dummy device;
// and the four cells rendered offscreen.
#include "audio_editor/MiniDawLayout.h"
#include "audio_editor/MiniDawTrackUpdates.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/EditorGrabSlider.h"
#include "audio_editor/views/MiniDawTimelineArea.h"
#include "audio_editor/views/MiniDawTrackHeaderCell.h"
#include "shell/theme/QVFonts.h"
#include "shell/widgets/ProfessionalFader.h"
#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"
#include "support/ChannelValues.h"
#include "support/FaderPointer.h"
#include "support/ViewImages.h"

#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace qv::test {
namespace {

using audioeditor::EditorGrabSlider;
using audioeditor::LaneFlagButton;
using audioeditor::MiniDawTimelineArea;
using audioeditor::MiniDawTrackHeaderCell;
using audioeditor::MiniDawTrackUpdates;

// The base rig supplies the state, the store and the preview that the tests watch; this adds the
// timeline area, whose header cells they click. `area` is declared last so that it is destroyed
// first, before `parts`, `added` and the state it was built on.
struct HeaderRig : AudioEditorRig {
    explicit HeaderRig(MiniDawSession session = fourChannels()) : AudioEditorRig(std::move(session)) { build(); }

    // Static, because it serves as the constructor's default argument and because a test can take
    // the session and alter it before a rig is built from it. The tests lean on these names, such
    // as "Kick" for channel 0 and "Vox" for channel 1.
    static MiniDawSession fourChannels() {
        MiniDawSession s = MiniDawSession::blank("Mix");
        const char* names[] = {"Kick", "Vox", "Keys", "FX"};
        for (int i = 0; i < 4; ++i) s.tracks[std::size_t(i)].name = names[i];
        return s;
    }

    // The recorder goes into `parts` before the area is constructed from them, so that a dropped
    // file ends up in `added`. The area is shown and settled here so that the cells have their
    // geometry before a test sends pointer positions.
    void build() {
        parts.addFiles = recordAddedFiles(added);
        area = std::make_unique<MiniDawTimelineArea>(*state, parts);
        area->resize(1000, 600);
        area->show();
        settle();
    }

    // The index is the row, not a track: the area also has a fourth cell when the session holds
    // three tracks. It is not range-checked.
    MiniDawTrackHeaderCell& cell(int i) { return *area->cells()[std::size_t(i)]; }
    ShowDocument& doc() { return store->document(); }

    audioeditor::MiniDawWindowParts parts;
    std::vector<AddedFiles> added;
    std::unique_ptr<MiniDawTimelineArea> area;
};

/// A drag that enters `target` and drops there; whether the drop was taken.
bool dropOn(QWidget& target, const QMimeData& data) {
    // The point is in the target's own coordinates. The enter event has to go first, because Qt
    // hands a drop to the widget that accepted the enter.
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &dropped);
    return dropped.isAccepted();
}

// Runs the pending events without the rig's settle(), so a test can look at the session while the
// edit is still open.
void typeInto(QWidget* w, const QString& keys) {
    QTest::keyClicks(w, keys);
    QCoreApplication::processEvents();
}

// One field is taken through a whole series of edits, so each block starts from the name and focus
// the block before it left behind.
TEST(AudioEditorHeaderCell, TheNameIsStoredWhileTypingAndReturnEscapeAndBlankBehave) {
    HeaderRig rig;
    auto* field = rig.cell(0).nameField();
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(rig.state->selectedTrackId, rig.track(0).id) << "editing the name selects its channel";

    // Cleared, then typed: every keystroke is a name.
    std::vector<std::string> names;
    // Records the name at each sessionChanged, not just the final one. The list stays connected
    // for the rest of the test, which is how the Return check below can tell that no further
    // change was announced.
    QObject::connect(rig.state.get(), &audioeditor::MiniDawEditorState::sessionChanged, rig.state.get(),
                     [&] { names.push_back(rig.track(0).name); });
    // Backspace on the selected text gives the first entry, the empty name; the four letters give
    // the other four.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeInto(field, "Kick");
    EXPECT_EQ(names, (std::vector<std::string>{"", "K", "Ki", "Kic", "Kick"}));
    rig.settle();
    EXPECT_EQ(rig.doc().undoDepth(), 1) << "one channel, one gesture";
    EXPECT_EQ(rig.doc().undoMenuTitle(), "Undo Audio Editor · track");

    // Return without an edit stores the same name again: nothing changes, no step.
    QTest::keyClick(field, Qt::Key_Return);
    // Still five names after settling, so Return announced no session change; it merely gave up
    // the focus.
    rig.settle();
    EXPECT_EQ(rig.track(0).name, "Kick");
    EXPECT_EQ(names.size(), 5u);
    EXPECT_FALSE(field->hasFocus());

    // Escape takes the typing back to the name the editing began with.
    field->setCursorPosition(4);
    // The cursor stands after the fourth letter, so the text becomes "Kick 2". Return closed the
    // first edit, so this typing opens a new one and Escape goes back to "Kick".
    typeInto(field, " 2");
    EXPECT_EQ(rig.track(0).name, "Kick 2");
    QTest::keyClick(field, Qt::Key_Escape);
    rig.settle();
    EXPECT_EQ(rig.track(0).name, "Kick");
    EXPECT_EQ(field->text(), "Kick");

    // A blank name is a name; the field shows its placeholder.
    for (int round = 0; round < 2; ++round) {
        // The second round deletes from a field that is already empty and must come out the same,
        // with the old name not creeping back.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClick(field, Qt::Key_Return);
        rig.settle();
        EXPECT_EQ(rig.track(0).name, "");
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(field->placeholderText(), "Name");
    }

    // Undo changes the name under the field; the text follows.
    rig.wait(1.0);
    // The name was "Kick" at the start, after the retyping and after Escape, so a single undo of
    // the blanking has to show it again.
    ASSERT_TRUE(rig.doc().undo());
    rig.settle();
    EXPECT_EQ(rig.track(0).name, "Kick");
    EXPECT_EQ(field->text(), "Kick");
    EXPECT_EQ(rig.track(1).name, "Vox") << "the other channels keep theirs";
}

// Both flags go through the same steps on channel 1: on, then off, each time checking the button,
// the track, the restart count and the undo depth. The last part repeats a mute on channel 2 with
// the preview stopped.
TEST(AudioEditorHeaderCell, MuteAndSoloLightAtOnceAndRestartAPlayingPreview) {
    HeaderRig rig;
    rig.preview->playing = true;
    struct Flag {
        const char* what;
        LaneFlagButton* (MiniDawTrackHeaderCell::*button)() const;
        bool MiniDawTrack::*field;
        QColor lit;
    };
    // Each row pairs a button getter with the track field it must write, both as member pointers,
    // and with the colour expected when lit. Unlit, the two buttons share one fill and one text
    // colour.
    const Flag flags[] = {
        {"mute", &MiniDawTrackHeaderCell::muteButton, &MiniDawTrack::mute, audioeditor::tone(QVColor::btnStop, 0.9)},
        {"solo", &MiniDawTrackHeaderCell::soloButton, &MiniDawTrack::solo, audioeditor::tone(QVColor::footerChip, 0.9)},
    };
    // Runs on across both flags: two clicks for mute and two for solo bring the depth to 4.
    int steps = 0;
    for (const Flag& f : flags) {
        LaneFlagButton* b = (rig.cell(1).*f.button)();
        // Holds what the button showed at the moment sessionChanged fired. Reading lit() after the
        // click would not reveal a button that lights late.
        bool litInToggle = false;
        // The button is drawn lit before the channel hears of it.
        const auto watch = QObject::connect(rig.state.get(), &audioeditor::MiniDawEditorState::sessionChanged, b,
                                            [&litInToggle, b] { litInToggle = b->lit(); });
        for (int click = 0; click < 2; ++click) {
            const bool on = click == 0;
            // Read before the click, so that the check after the wait demands exactly one restart
            // for it.
            const int restarts = rig.preview->reapplies;
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_EQ(litInToggle, on) << f.what;
            EXPECT_EQ(b->lit(), on) << f.what;
            EXPECT_EQ(rig.track(1).*f.field, on) << f.what;
            EXPECT_EQ(b->fill(), on ? f.lit : audioeditor::tone(QVColor::mode)) << f.what;
            EXPECT_EQ(b->textColor(), on ? QColor(Qt::white) : audioeditor::tone(QVColor::muted)) << f.what;
            EXPECT_EQ(rig.state->bottomChromeEpoch, 0u) << "the strip is not rebuilt";
            rig.wait(0.06);
            EXPECT_EQ(rig.preview->reapplies, restarts + 1) << f.what << ": the playing preview restarts";
            EXPECT_EQ(rig.doc().undoDepth(), ++steps) << f.what << ": a step per click (0.65 s apart)";
            // With the 0.06 s above, 0.76 s pass before the next click, more than the 0.65 s named
            // in the message, so that click gets its own undo step.
            rig.wait(0.7);
        }
        EXPECT_EQ(rig.state->selectedTrackId, std::nullopt) << "a flag does not select";
        QObject::disconnect(watch); // the flag it writes goes with this turn of the loop
    }

    // Undo of the mute on the stopped preview: the button goes dark again, nothing restarts.
    rig.preview->playing = false;
    LaneFlagButton* m = rig.cell(2).muteButton();
    QTest::mouseClick(m, Qt::LeftButton);
    rig.wait(0.2);
    EXPECT_TRUE(m->lit());
    // Taken after the 0.2 s wait, so anything the click itself might have set off is already
    // counted and the comparison below concerns the undo alone.
    const int restarts = rig.preview->reapplies;
    ASSERT_TRUE(rig.doc().undo());
    rig.settle();
    EXPECT_FALSE(rig.track(2).mute);
    EXPECT_FALSE(m->lit());
    EXPECT_EQ(rig.preview->reapplies, restarts);
}

// Volume is stored as a linear gain with unity at 1, while the fader and its readout work in dB
// from -60 to +6. The checks therefore look at the stored value and the displayed one separately.
TEST(AudioEditorHeaderCell, TheFaderReachesBothEndsAndTheReadoutFollows) {
    HeaderRig rig;
    MiniDawTrackHeaderCell& cell = rig.cell(2);
    ProfessionalFader& fader = *cell.fader();
    const FaderTrack t = fader.track();
    EXPECT_EQ(cell.levelReadout()->text(), "+0.0 dB");
    EXPECT_EQ(cell.levelReadout()->toolTip(), "Channel fader · 0 dB = unity");

    // The first round starts from unity, the second from the foot, so the second also shows that a
    // silent channel can be raised to the top again.
    for (int round = 0; round < 2; ++round) {
        // Three pixels beyond the end of the track: the value must stop at the limit instead of
        // running past it.
        faderPointer(fader, QEvent::MouseButtonPress, t.minY - 3);
        faderPointer(fader, QEvent::MouseButtonRelease, t.minY - 3);
        rig.settle();
        EXPECT_NEAR(rig.track(2).volume, kPlus6, 1e-9);
        EXPECT_EQ(cell.levelReadout()->text(), "+6.0 dB");
        EXPECT_EQ(rig.state->selectedTrackId, rig.track(2).id) << "grabbing the fader selects the channel";

        faderPointer(fader, QEvent::MouseButtonPress, t.maxY + 3);
        faderPointer(fader, QEvent::MouseButtonRelease, t.maxY + 3);
        rig.settle();
        // The foot is stored as exactly 0, not as the gain of -60 dB, which would be 0.001. The
        // readout shows minus infinity for it while the thumb stays at -60.
        EXPECT_EQ(rig.track(2).volume, 0);
        EXPECT_EQ(cell.levelReadout()->text(), "\u2212\u221e");
        EXPECT_DOUBLE_EQ(fader.displayed(), -60);
    }

    // A drag: every step reaches the preview's players and the session; the middle reads -27 dB.
    rig.preview->scales.clear();
    // The scale is even in dB along the track, so halfway between +6 and -60 is (6 - 60) / 2 =
    // -27.
    const double mid = (t.minY + t.maxY) / 2;
    faderPointer(fader, QEvent::MouseButtonPress, t.minY);
    faderPointer(fader, QEvent::MouseMove, (t.minY + mid) / 2);
    faderPointer(fader, QEvent::MouseMove, mid);
    faderPointer(fader, QEvent::MouseButtonRelease, mid);
    rig.settle();
    EXPECT_GE(rig.preview->scales.size(), 2u);
    EXPECT_NEAR(MiniDawTrackEdit::faderLevelDB(rig.track(2).volume), -27, 0.01);
    EXPECT_EQ(cell.levelReadout()->text(), "-27.0 dB");
    EXPECT_EQ(rig.state->processorQuiet.skips, 0) << "each quiet write was taken back by the change handler";
}

TEST(AudioEditorHeaderCell, ThePanFollowsTheGrabAndTheSession) {
    HeaderRig rig;
    EditorGrabSlider& pan = *rig.cell(3).panSlider();
    const int y = pan.height() / 2;
    // Dragged from the centre to one end, released at the other; then back the other way.
    for (const double end : {1.0, -1.0}) {
        // Pressed where the handle currently stands, so the drag begins with a grab. In the second
        // round that is the right end, where the first round let go.
        QTest::mousePress(&pan, Qt::LeftButton, {}, QPoint(int(std::lround(pan.xForValue(pan.value()))), y));
        // The move goes to the end opposite the release. For end = 1 it goes to x = 0 and pan -1,
        // then the release at full width gives +1; the release position must therefore be written
        // too, not just the moves.
        QTest::mouseMove(&pan, QPoint(end > 0 ? 0 : pan.width(), y));
        EXPECT_EQ(rig.track(3).pan, -end) << "each drag step is written";
        QTest::mouseRelease(&pan, Qt::LeftButton, {}, QPoint(end > 0 ? pan.width() : 0, y));
        rig.settle();
        EXPECT_EQ(rig.track(3).pan, end);
        EXPECT_DOUBLE_EQ(pan.value(), end);
        ASSERT_FALSE(rig.preview->pans.empty());
        // The preview gets the channel's index along with the pan, so a value sent to the wrong
        // channel would fail here.
        EXPECT_EQ(rig.preview->pans.back(), (std::pair<int, double>{3, end}));
    }
    EXPECT_EQ(rig.doc().undoDepth(), 1) << "one channel, one gesture";

    // Another control moves the pan: the slider shows it.
    MiniDawTrackUpdates::of(*rig.state).setPanQuiet(3, -0.25);
    rig.settle();
    EXPECT_DOUBLE_EQ(pan.value(), -0.25);
}

TEST(AudioEditorHeaderCell, UndoIsOneStepPerChannelAndGesture) {
    HeaderRig rig;
    // The release lies at a point no move has visited, so the final level comes from the release
    // itself. Settling inside the helper lets the undo depth be read straight after a call.
    auto drag = [&](int channel, double fromY, double toY) {
        ProfessionalFader& f = *rig.cell(channel).fader();
        faderPointer(f, QEvent::MouseButtonPress, fromY);
        faderPointer(f, QEvent::MouseMove, (fromY + toY) / 2);
        faderPointer(f, QEvent::MouseButtonRelease, toY);
        rig.settle();
    };
    // Measured on channel 0 and used for channel 1 as well, which relies on the cells having
    // faders of the same size.
    const FaderTrack t = rig.cell(0).fader()->track();
    drag(0, t.minY + 10, t.minY + 20);
    rig.wait(0.3);
    // Starts at the height where the first drag ended, so the thumb is picked up where it stands.
    drag(0, t.minY + 20, t.minY + 30);
    QTest::mouseClick(rig.cell(0).soloButton(), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(rig.doc().undoDepth(), 1) << "two moves 0.3 s apart and a solo on one channel";
    drag(1, t.minY + 10, t.minY + 20);
    EXPECT_EQ(rig.doc().undoDepth(), 2) << "another channel starts its own step";

    rig.wait(1.0);
    // The newest step belongs to channel 1, so this undo restores its volume and must leave
    // channel 0's solo lit. The second undo takes back channel 0's two moves and the solo
    // together.
    ASSERT_TRUE(rig.doc().undo());
    rig.settle();
    EXPECT_EQ(rig.track(1).volume, 1);
    EXPECT_TRUE(rig.track(0).solo);
    ASSERT_TRUE(rig.doc().undo());
    rig.settle();
    EXPECT_FALSE(rig.track(0).solo);
    EXPECT_EQ(rig.track(0).volume, 1) << "channel 0's step restores it from before its first move";
    EXPECT_DOUBLE_EQ(rig.cell(0).fader()->displayed(), 0);
    EXPECT_FALSE(rig.cell(0).soloButton()->lit());
}

TEST(AudioEditorHeaderCell, BadValuesAndAShortTrackListChangeNothing) {
    MiniDawSession s = HeaderRig::fourChannels();
    s.tracks[0].volume = kNaN;
    s.tracks[0].pan = kNaN;
    // One track fewer than the area has cells, which leaves the fourth cell without a channel.
    s.tracks.resize(3);
    HeaderRig rig(s);
    // A NaN already in the session is shown as silence, with the thumb at the foot. A NaN written
    // later to a good channel is dropped instead, and that channel keeps its +0.0 dB.
    EXPECT_EQ(rig.cell(0).levelReadout()->text(), "\u2212\u221e");
    EXPECT_DOUBLE_EQ(rig.cell(0).fader()->displayed(), -60);

    auto& u = MiniDawTrackUpdates::of(*rig.state);
    // Compared by channel: a level that is not a number never equals itself.
    const MiniDawTrack one = rig.track(1);
    const MiniDawTrack two = rig.track(2);
    // Compares whole tracks, so a change to a field other than volume or pan would be noticed as
    // well.
    const auto unchanged = [&] { return rig.track(1) == one && rig.track(2) == two; };
    u.setVolumeQuiet(1, kNaN);
    u.setPanQuiet(1, kNaN);
    rig.settle();
    EXPECT_TRUE(unchanged()) << "a level that is not a number is ignored";
    EXPECT_EQ(rig.cell(1).levelReadout()->text(), "+0.0 dB");

    // The fourth cell has no channel: its controls change nothing.
    MiniDawTrackHeaderCell& none = rig.cell(3);
    EXPECT_FALSE(none.isEnabled());
    QTest::mouseClick(none.muteButton(), Qt::LeftButton);
    const FaderTrack t = none.fader()->track();
    faderPointer(*none.fader(), QEvent::MouseButtonPress, t.minY);
    faderPointer(*none.fader(), QEvent::MouseButtonRelease, t.minY);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString((rig.rig.folder / "a.wav").string()))});
    // 480 samples at 48000 Hz, a mono file of 10 ms. The URL above needs just the path; the file
    // exists by the time it is dropped.
    writeWav(rig.rig.folder / "a.wav", {std::vector<float>(480, 0.1f)}, 48000, 16);
    EXPECT_FALSE(dropOn(none, files));
    rig.settle();
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(rig.state->session().tracks.size(), 3u);
    EXPECT_TRUE(rig.added.empty());
    EXPECT_EQ(rig.doc().undoDepth(), 0);

    // A file dropped on a channel's header lands there at the playhead.
    rig.preview->setPlayhead(12.5);
    // The same data the empty cell refused, so that refusal was due to the missing channel and not
    // to the file.
    EXPECT_TRUE(dropOn(rig.cell(2), files));
    ASSERT_EQ(rig.added.size(), 1u);
    EXPECT_EQ(rig.added[0].track, 2);
    EXPECT_DOUBLE_EQ(rig.added[0].at, 12.5);
    EXPECT_EQ(rig.state->selectedTrackId, rig.track(2).id);
}

TEST(AudioEditorHeaderCell, TheBadgeAndTheCompactRow) {
    HeaderRig rig;
    // A copy for the table below. Channel 0 in the session is never touched, which is why its
    // badge must still be hidden further down.
    MiniDawTrack t = rig.track(0);
    struct Row {
        bool gate;
        double makeup;
        bool shown;
    };
    // Makeup gain counts by its size, in either direction, and must exceed 0.05 dB: 0.06 and -0.06
    // show the badge, exactly 0.05 does not. An open gate flag is enough with no makeup at all.
    for (const Row& r : {Row{false, 0.06, true}, Row{false, 0.05, false}, Row{false, -0.06, true},
                         Row{true, 0, true}, Row{false, 0, false}}) {
        t.dynamics.gateOn = r.gate;
        t.dynamics.makeupGainDB = r.makeup;
        EXPECT_EQ(MiniDawTrackHeaderCell::dynamicsEngaged(t), r.shown) << r.gate << " " << r.makeup;
    }
    MiniDawTrackUpdates::of(*rig.state).updateTrack(1, true, false, true, [](MiniDawTrack& x) { x.dynamics.compOn = true; });
    rig.settle();
    EXPECT_TRUE(rig.cell(1).dynamicsBadge()->isVisible());
    EXPECT_FALSE(rig.cell(0).dynamicsBadge()->isVisible());

    MiniDawTrackHeaderCell& c = rig.cell(0);
    // The height is passed to the cell directly, without resizing the area, to pin the switch to
    // one pixel: 103 is compact with an 11 pt name, 104 is full with 12 pt.
    c.refresh(103);
    EXPECT_TRUE(c.compact());
    EXPECT_EQ(c.nameField()->font().pointSizeF(), QVFonts::system(11, QFont::DemiBold).pointSizeF());
    c.refresh(104);
    EXPECT_FALSE(c.compact());
    EXPECT_EQ(c.nameField()->font().pointSizeF(), QVFonts::system(12, QFont::DemiBold).pointSizeF());
}

// The channels are set to differ as much as possible: muted; solo, selected and at the top level;
// at the foot; and nameless with the pan to the right. The images then show these states side by
// side at both window heights.
TEST(AudioEditorHeaderCell, FourCellsRenderAtTwoRowHeights) {
    HeaderRig rig;
    auto& u = MiniDawTrackUpdates::of(*rig.state);
    u.updateTrack(0, false, false, false, [](MiniDawTrack& t) { t.mute = true; });
    u.updateTrack(1, false, false, false, [](MiniDawTrack& t) { t.solo = true; });
    u.updateTrack(1, true, false, true, [](MiniDawTrack& t) { t.dynamics.limiterOn = true; });
    // This setter takes dB, unlike the stored volume: 6 is the top of the fader and the -60 below
    // ends up as silence.
    u.setVolumeQuiet(1, 6);
    u.setPanQuiet(1, -0.6);
    u.setVolumeQuiet(2, -60);
    u.setPanQuiet(3, 0.8);
    u.setVolumeQuiet(3, -12.5);
    u.updateTrack(3, true, false, true, [](MiniDawTrack& t) { t.name = ""; });
    // Writing the field does not announce anything by itself here; touch() follows so that the
    // cells take up the selection.
    rig.state->selectedTrackId = rig.track(1).id;
    rig.state->touch();
    rig.settle();

    for (const auto& [w, h, name] : {std::tuple{1000, 600, "header_cells_tall"}, std::tuple{1000, 300, "header_cells_compact"}}) {
        rig.area->resize(w, h);
        rig.settle();
        QWidget& column = *rig.area->headerColumn();
        const QImage image = savePng(column, name);
        ASSERT_FALSE(image.isNull());
        for (int i = 0; i < 4; ++i) {
            MiniDawTrackHeaderCell& cell = rig.cell(i);
            // The cell's own rectangle starts at (0, 0), while geometry() is relative to a
            // widget's parent. The comparison holds as long as these parts are direct children of
            // the cell.
            const QRect inside = cell.rect();
            for (QWidget* part : std::initializer_list<QWidget*>{cell.nameField(), cell.muteButton(), cell.soloButton(),
                                                                 cell.panSlider(), cell.fader()}) {
                EXPECT_TRUE(inside.contains(part->geometry())) << name << " cell " << i;
            }
        }
    }
    EXPECT_EQ(rig.cell(2).levelReadout()->text(), "\u2212\u221e");
    EXPECT_EQ(rig.cell(3).levelReadout()->text(), "-12.5 dB");
}

// The real preview on the dummy device: a click on M is heard within the restart delay.
struct LiveHeaderRig : GuiFirst, StoreRig {
    // start() comes first, before the store is asked for the preview that the state will own. The
    // area follows because it is built on that state.
    LiveHeaderRig() {
        start();
        state = makeEditorState(*store, loudAndQuietChannels(folder.path()), store->makeMiniDawPreview());
        area = std::make_unique<MiniDawTimelineArea>(*state, parts);
        area->resize(1000, 600);
        area->show();
        settle();
    }

    // The qualified name is needed: inside the struct the plain one would find this member and not
    // the free function.
    float recentPeak(double seconds) const { return test::recentPeak(*this, seconds); }

    audioeditor::MiniDawWindowParts parts;
    // Declared before `area`, so the state outlives the widgets built on it.
    std::unique_ptr<audioeditor::MiniDawEditorState> state;
    std::unique_ptr<MiniDawTimelineArea> area;
};

TEST(AudioEditorHeaderCellLive, AMuteClickIsHeardWithinTheRestartDelay) {
    LiveHeaderRig rig;
    auto& preview = rig.state->preview();
    preview.play(rig.state->session(), 0);
    ASSERT_TRUE(rig.waitFor([&] { return preview.warmingFiles() == 0; })); // its file opens on a worker
    rig.advance(0.1);
    ASSERT_TRUE(preview.isPlaying());
    // The reference level with both channels sounding. It must exceed 0.05 so that the window
    // checked below is not empty: 0.4 × 0.05 = 0.02 still lies above the 0.01 that the remaining
    // channel has to reach.
    const float open = rig.recentPeak(0.02);
    ASSERT_GT(open, 0.05f);

    LaneFlagButton* mute = rig.area->cells()[0]->muteButton();
    QTest::mouseClick(mute, Qt::LeftButton);
    // The peak covers just the last 0.02 s of these 0.1 s, so sound from before the restart does
    // not count.
    rig.advance(0.1);
    EXPECT_LT(rig.recentPeak(0.02), open * 0.4f) << "muted within the restart delay";
    EXPECT_GT(rig.recentPeak(0.02), 0.01f) << "the other channel plays on";
    QTest::mouseClick(mute, Qt::LeftButton);
    rig.advance(0.1);
    EXPECT_NEAR(rig.recentPeak(0.02), open, 0.02f);

    // The fader pulled to its foot and raised to unity again through the cell.
    ProfessionalFader& fader = *rig.area->cells()[0]->fader();
    const FaderTrack t = fader.track();
    faderPointer(fader, QEvent::MouseButtonPress, t.maxY + 3);
    faderPointer(fader, QEvent::MouseButtonRelease, t.maxY + 3);
    // Much shorter than the wait after a mute click, with a peak window of 0.01 s to match: a
    // fader move has to be heard within 30 ms.
    rig.advance(0.03);
    EXPECT_LT(rig.recentPeak(0.01), open * 0.4f);
    // The thumb's height for 0 dB on the -60 to +6 scale. The thumb is at the foot at this moment,
    // so the press lands away from it and has to bring the level there in one go.
    const double unityY = faderThumbY(0, t, -60, 6);
    faderPointer(fader, QEvent::MouseButtonPress, unityY);
    faderPointer(fader, QEvent::MouseButtonRelease, unityY);
    rig.advance(0.1);
    EXPECT_NEAR(rig.recentPeak(0.02), open, 0.05f) << "raised from silence: heard again";
    preview.stop();
}

} // namespace
} // namespace qv::test
