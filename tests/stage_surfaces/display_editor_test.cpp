// The display editor over the controller's surfaces and a real store, on the four offscreen screens: the
// rows with their badge and buttons, the screen picker, add, remove, identify, and renames committed on
// Return, on a focus change, on hide, on close and at quit, each at most once, with pads following.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "SurfacesFixture.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVMotion.h"
#include "stage/videodesk/VideoDisplayEditor.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "support/ViewImages.h"

namespace qv {
namespace {

// Drives the editor's real widgets with mouse and keys and reads the result back from the surface
// list, the rows and the pads in the store. A rename has two stages: keystrokes go into the list
// at once and leave the row pending, and a commit then settles the name and renames the pads that
// carry the old one. Rows are looked up by the list's present order, so an index means another
// display once an earlier one is removed. The window and editor are members of the derived
// fixture, so they go before the base fixture takes down the store and controller.
struct DisplayEditorTest : test::SurfacesFixture {
    DisplayEditorTest() {
        window.resize(780, 900);
        auto* layout = new QVBoxLayout(&window);
        outside = new QLineEdit(&window);
        layout->addWidget(outside);
        editor = new VideoDisplayEditor(*controller, store().clocks(), &window);
        layout->addWidget(editor);
        layout->addStretch(1);
        // The window has to be active before a test moves the focus: in an inactive window the
        // fields get no focus events, and a commit on focus change would not run.
        activate(window);
    }
    const std::vector<VideoSurface>& list() { return surfaces().surfaces(); }
    Uuid idAt(std::size_t i) { return list().at(i).id; }
    // Dereferences the editor's answer, which is null for an id without a row, so the index must
    // belong to a display that is still listed.
    const VideoDisplayEditor::Row& row(std::size_t i) { return *editor->row(idAt(i)); }
    /// Types `text` over the whole name of display i.
    void retype(std::size_t i, const QString& text) {
        QLineEdit* field = row(i).name;
        // Taking the focus also takes it from the field typed in before, which commits that
        // field's rename. Selecting the whole text makes the first key replace the old name.
        field->setFocus();
        field->selectAll();
        // Typing an empty string would send no key at all, so clearing the name takes a Backspace
        // on the selection.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    QWidget window;
    QLineEdit* outside = nullptr;
    VideoDisplayEditor* editor = nullptr;
};

TEST_F(DisplayEditorTest, RowsShowTheBadgeMakeDefaultAndRemoveAsTheListAllows) {
    ASSERT_EQ(list().size(), 4u) << "Main Display, DSM, Scoreboard and Display 4 on four screens";
    EXPECT_EQ(editor->rowIds().size(), 4u);
    EXPECT_EQ(row(0).name->text(), "Main Display");
    // Asks whether the badge would show if the editor did, so the answer rests on the row's own
    // hiding and not on the window's state.
    EXPECT_TRUE(row(0).badge->isVisibleTo(editor));
    EXPECT_FALSE(row(0).makeDefault->isVisibleTo(editor));
    EXPECT_FALSE(row(1).badge->isVisibleTo(editor));
    EXPECT_TRUE(row(1).makeDefault->isVisibleTo(editor));
    EXPECT_TRUE(row(1).remove->isVisibleTo(editor));
    test::savePng(window, "display_editor");

    // Make default, twice: the badge moves once.
    click(row(1).makeDefault);
    click(row(1).makeDefault);
    EXPECT_EQ(surfaces().defaultSurfaceId(), idAt(1));
    EXPECT_TRUE(row(1).badge->isVisibleTo(editor));
    EXPECT_TRUE(row(0).makeDefault->isVisibleTo(editor));

    // No default: every row offers it, none shows the badge.
    surfaces().setDefault(std::nullopt);
    for (std::size_t i = 0; i < list().size(); ++i) {
        EXPECT_FALSE(row(i).badge->isVisibleTo(editor));
        EXPECT_TRUE(row(i).makeDefault->isVisibleTo(editor));
    }

    // Remove down to one display: its row has no "Remove".
    while (list().size() > 1)
        click(row(list().size() - 1).remove);
    QApplication::processEvents();
    EXPECT_EQ(editor->rowIds(), std::vector<Uuid>{idAt(0)});
    EXPECT_FALSE(row(0).remove->isVisibleTo(editor));
    // The default was cleared earlier in this test, so it is set again to bring the badge back on
    // the one row left.
    surfaces().setDefault(idAt(0));
    EXPECT_TRUE(row(0).badge->isVisibleTo(editor));
}

TEST_F(DisplayEditorTest, AddAndMatchButtonsWithAnimationsOnClickedTwice) {
    QVMotion::setAnimationsEnabled(true);
    // Leaves Main Display and DSM, so there is room to add two displays before the list is as long
    // as the four screens.
    while (list().size() > 2)
        surfaces().removeSurface(list().back().id);
    click(editor->addButton());
    ASSERT_EQ(list().size(), 3u);
    // The number in the name is not the screen's: the third display is "Display 3", yet it goes to
    // index 3, the fourth screen.
    EXPECT_EQ(list()[2].name, "Display 3");
    EXPECT_EQ(list()[2].preferredScreenIndex, 3) << "the last connected screen";
    click(editor->addButton());
    EXPECT_EQ(list()[3].name, "Display 4");
    surfaces().setScreen(idAt(3), 9);
    // Matching pulls index 9 down to 3, the last of four screens. Four displays already cover four
    // screens, so neither click adds one.
    click(editor->matchButton());
    click(editor->matchButton());
    EXPECT_EQ(list()[3].preferredScreenIndex, 3);
    EXPECT_EQ(list().size(), 4u);
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(DisplayEditorTest, ThePickerListsTheScreensAndMovesTheDisplay) {
    QComboBox* picker = row(1).screen;
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Screen 1 \u00b7 screen1 primary"));
    EXPECT_EQ(picker->itemText(3), QStringLiteral("Screen 4 \u00b7 screen4 below"));
    EXPECT_EQ(picker->currentIndex(), 1);
    // Emits the signal of a user's choice by hand; setting the combo box's index from code would
    // not emit it.
    picker->activated(2);
    EXPECT_EQ(list()[1].preferredScreenIndex, 2);
    surfaces().setScreen(idAt(1), 7);
    EXPECT_EQ(picker->currentIndex(), 3) << "past the screens: the last one shows";
    EXPECT_EQ(list()[1].preferredScreenIndex, 7);
    // The title counts from one and drops the name for an index without a screen: -1 gives "Screen
    // 0", and 4 on four screens gives "Screen 5".
    EXPECT_EQ(VideoDisplayEditor::screenTitle(*screens, -1), "Screen 0");
    EXPECT_EQ(VideoDisplayEditor::screenTitle(*screens, 4), "Screen 5");
}

TEST_F(DisplayEditorTest, IdentifyFlashesTheDisplaysStoredScreen) {
    surfaces().setScreen(idAt(1), 9);
    click(row(1).identify);
    click(row(1).identify);
    const auto panels = controller->identifyPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->geometry(), QGuiApplication::screens().at(3)->geometry()) << "clamped to the last screen";
    // The fixture's scheduler keeps the removals here instead of starting timers, so both panels
    // stay up until these calls take them down.
    for (auto& run : delayed)
        run();
    EXPECT_TRUE(controller->identifyPanels().empty());
}

TEST_F(DisplayEditorTest, ReturnCommitsTheTrimmedNameAndPadsFollowOnce) {
    const Uuid padId = padOn("Display 4");
    retype(3, "  Lobby  ");
    EXPECT_EQ(list()[3].name, "  Lobby  ") << "stored at every keystroke";
    EXPECT_EQ(pad(padId)->videoSurface, "Display 4") << "pads follow only on commit";
    EXPECT_EQ(editor->pendingRenames(), std::vector<Uuid>{idAt(3)});
    QTest::keyClick(row(3).name, Qt::Key_Return);
    EXPECT_EQ(list()[3].name, "Lobby");
    EXPECT_EQ(row(3).name->text(), "Lobby");
    EXPECT_EQ(pad(padId)->videoSurface, "Lobby");
    EXPECT_TRUE(editor->pendingRenames().empty());

    // Typing on: a new rename from the name just committed.
    QTest::keyClicks(row(3).name, " Bar");
    // The keys went in after the committed text, giving "Lobby Bar". The pad follows because this
    // rename starts from "Lobby", the name the pad now carries, and not from "Display 4".
    QTest::keyClick(row(3).name, Qt::Key_Return);
    EXPECT_EQ(pad(padId)->videoSurface, "Lobby Bar");
    QTest::keyClick(row(3).name, Qt::Key_Return); // nothing pending: nothing happens
    EXPECT_EQ(pad(padId)->videoSurface, "Lobby Bar");

    // Back to exactly the old name: no pad changes.
    const Uuid other = padId;
    retype(3, "Lobby Bar");
    QTest::keyClick(row(3).name, Qt::Key_Return);
    EXPECT_EQ(pad(other)->videoSurface, "Lobby Bar");
}

TEST_F(DisplayEditorTest, AClearedNameComesBackWhenTheFocusMovesAway) {
    const Uuid padId = padOn("Display 4");
    retype(3, "");
    EXPECT_EQ(list()[3].name, "");
    outside->setFocus();
    // An empty name is not committed: the list gets back the name from before the typing, so the
    // pad still finds its display.
    EXPECT_EQ(list()[3].name, "Display 4");
    EXPECT_EQ(row(3).name->text(), "Display 4");
    EXPECT_EQ(pad(padId)->videoSurface, "Display 4");
}

TEST_F(DisplayEditorTest, MovingToAnotherNameCommitsTheFirstAndKeepsTheSecondPending) {
    const Uuid a = padOn("DSM");
    retype(1, "Stage");
    retype(2, "Board"); // the focus moved from DSM's field to Scoreboard's
    EXPECT_EQ(pad(a)->videoSurface, "Stage");
    EXPECT_EQ(editor->pendingRenames(), std::vector<Uuid>{idAt(2)});
    outside->setFocus();
    EXPECT_TRUE(editor->pendingRenames().empty());
    EXPECT_EQ(list()[2].name, "Board");
}

TEST_F(DisplayEditorTest, ARemovedDisplaysPendingRenameCommitsNothing) {
    const Uuid padId = padOn("Display 4");
    retype(3, "Gone");
    const Uuid removed = idAt(3);
    // The display goes while its rename is pending, so the later focus change must find no surface
    // to rename and leave the pad on "Display 4".
    surfaces().removeSurface(removed);
    outside->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(editor->pendingRenames().empty());
    EXPECT_EQ(editor->row(removed), nullptr);
    EXPECT_EQ(pad(padId)->videoSurface, "Display 4");
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(DisplayEditorTest, HidingClosingAndQuittingCommitAPendingRename) {
    // Another window has the focus, so nothing but the hide, the close or the quit commits.
    QWidget elsewhere;
    activate(elsewhere);
    const Uuid padId = padOn("Display 4");
    const auto typeUnfocused = [&](const QString& text) {
        // Key events are sent straight to the field, so typing works without the focus and no
        // focus change can commit the name.
        row(3).name->selectAll();
        QTest::keyClicks(row(3).name, text);
        ASSERT_EQ(editor->pendingRenames().size(), 1u);
    };
    typeUnfocused("Quit");
    controller->settlePendingEdits();
    EXPECT_EQ(pad(padId)->videoSurface, "Quit") << "quit";

    // Starts from "Quit", the name just committed; the pad would be left behind if a commit did
    // not renew the old name.
    typeUnfocused("Hidden");
    window.hide();
    EXPECT_EQ(pad(padId)->videoSurface, "Hidden") << "hide";

    window.show();
    typeUnfocused("Closed");
    // Deleting the editor takes it out of its parent and layout, so the window will not delete it
    // again. The pointer is cleared, and from here the name is read from the list, as the rows are
    // gone.
    delete editor;
    editor = nullptr;
    EXPECT_EQ(pad(padId)->videoSurface, "Closed") << "close";
    EXPECT_EQ(list()[3].name, "Closed");
}

TEST_F(DisplayEditorTest, OneScreenGivesOnePickerItem) {
    auto one = std::make_shared<test::FakeScreens>(1);
    DsmHostState otherHost;
    auto otherShow = std::make_shared<StoreStageShow>();
    // A second controller with its own one-screen list on the same store: the picker must count
    // this controller's screens, not the fixture's four.
    SurfacePushController other(otherShow, otherHost, one);
    otherShow->attach(&store());
    VideoDisplayEditor single(other, store().clocks());
    const auto* r = single.row(other.surfaceList().surfaces().front().id);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->screen->count(), 1);
    EXPECT_EQ(r->screen->itemText(0), QStringLiteral("Screen 1 \u00b7 Fake 1"));
    // Detaches while the store is still there, in the same order as the fixture's own teardown.
    otherShow->attach(nullptr);
}

} // namespace
} // namespace qv
