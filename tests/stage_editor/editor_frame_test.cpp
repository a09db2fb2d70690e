// The stage display editor's frame: the push button flips with the stage window and opens and closes it,
// Blackout and Restore flip the host and redraw the outputs, Identify hands on the stored screen index
// as it is, the draft and the saved layouts are taken each time the editor is shown, the preview keeps
// its size in any window, every control survives being pressed twice with animations on, and the whole
// window drawn at 1080 × 720.
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include "EditorFixture.h"
#include "platform/settings/Settings.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "stage/dsm/DsmSurfaceView.h"

namespace qv {
namespace {

struct EditorFrameTest : test::EditorFixture {};

TEST_F(EditorFrameTest, TheProgramsStageWindowsShowTheEditorInTheEditWindow) {
    ShellParts parts;
    const std::shared_ptr<SurfacePushController> outputs = addStageOutputs(parts);
    parts.bindStore(&store());
    outputs->openDsmEditor();
    settle();
    QWidget* window = outputs->window(Surface::dsmEditor);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Quorvales \u00b7 Edit DSM");
    auto* view = window->findChild<DsmEditorView*>();
    ASSERT_TRUE(view);
    // Over the process's stage state, the one the stage window shows.
    click(view->blackoutButton());
    EXPECT_TRUE(DsmHostState::shared().blackout());
    click(view->blackoutButton());
    EXPECT_FALSE(DsmHostState::shared().blackout());
    parts.bindStore(nullptr);
}

TEST_F(EditorFrameTest, PushButtonFollowsTheStageWindowAndOpensAndClosesIt) {
    DsmEditorView& view = openEditor();
    EXPECT_EQ(store().shell().statusMessage(), "DSM editor");
    QAbstractButton* push = view.pushButton();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(push->text(), "Push to stage") << round;
        click(push);
        EXPECT_TRUE(controller.isOpen(Surface::dsm)) << round;
        EXPECT_EQ(push->text(), "Close stage") << round;
        EXPECT_EQ(status(), "DSM pushed");
        EXPECT_TRUE(options().dsmEnabled);
        click(push);
        EXPECT_FALSE(controller.isOpen(Surface::dsm)) << round;
        EXPECT_EQ(status(), "DSM closed");
        EXPECT_FALSE(options().dsmEnabled);
    }
    EXPECT_EQ(push->text(), "Push to stage");
    EXPECT_FALSE(store().document().isDirty()) << "pushing is no edit of the show";

    // Pushed from elsewhere, then hidden with the stage window's own close button: the label follows both.
    controller.openDsm();
    settle();
    EXPECT_EQ(push->text(), "Close stage");
    controller.window(Surface::dsm)->close();
    settle();
    EXPECT_EQ(push->text(), "Push to stage");
    click(push);
    EXPECT_TRUE(controller.isOpen(Surface::dsm)) << "the hidden window comes back";
    EXPECT_EQ(push->text(), "Close stage");
}

TEST_F(EditorFrameTest, BlackoutAndRestoreFlipTheHostAndRedrawTheOutputs) {
    DsmEditorView& view = openEditor();
    QAbstractButton* blackout = view.blackoutButton();
    refreshes();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(blackout->text(), "Blackout");
        click(blackout);
        EXPECT_TRUE(host.blackout());
        EXPECT_EQ(blackout->text(), "Restore");
        EXPECT_EQ(refreshes(), 1);
        EXPECT_TRUE(view.preview()->scene().blackout) << "the preview shows it too";
        click(blackout);
        EXPECT_FALSE(host.blackout());
        EXPECT_EQ(refreshes(), 1);
    }
    // Blacked out from elsewhere, the label says so; the stage window need not be open for either.
    EXPECT_FALSE(controller.isOpen(Surface::dsm));
    host.setBlackout(true);
    EXPECT_EQ(blackout->text(), "Restore");
    click(blackout);
    EXPECT_FALSE(host.blackout());
    EXPECT_EQ(blackout->text(), "Blackout");
}

TEST_F(EditorFrameTest, IdentifyHandsOnTheStoredScreenIndexAsItIs) {
    DsmEditorView& view = openEditor();
    const struct {
        std::int64_t stored;
        const char* label;
        const char* status;
    } rows[] = {
        {1, "DISPLAY 2", "Identify \u00b7 display 2"}, {0, "MAIN DISPLAY", "Identify \u00b7 display 1"},
        {3, "DISPLAY 4", "Identify \u00b7 display 4"}, {-3, "MAIN DISPLAY", "Identify \u00b7 display 1"},
        {7, "DISPLAY 4", "Identify \u00b7 display 4"},
    };
    for (const auto& row : rows) {
        editOptions([&](ShowOptions& o) { o.dsmScreenIndex = row.stored; });
        click(view.identifyButton());
        const auto panels = controller.identifyPanels();
        ASSERT_FALSE(panels.empty()) << row.stored;
        EXPECT_EQ(panels.back()->windowTitle(), row.label) << row.stored;
        EXPECT_EQ(status(), row.status) << row.stored;
        EXPECT_EQ(options().dsmScreenIndex, row.stored) << "the stored index is not changed";
    }
    delays.elapse();
    EXPECT_TRUE(controller.identifyPanels().empty());
}

TEST_F(EditorFrameTest, EachShowTakesTheMessageOnStageAndTheSavedLayouts) {
    SettingsStore& settings = Settings::standard().store();
    DsmSavedLayout saved;
    saved.name = "Walk-up big clock";
    ASSERT_TRUE(DsmLayoutLibrary::save({saved}, settings));
    host.setStageMessage("Hold for applause");

    DsmEditorView& view = openEditor();
    auto* field = control<QLineEdit>(view, "messageDraftField");
    EXPECT_EQ(view.state().messageDraft, "Hold for applause");
    EXPECT_EQ(field->text(), "Hold for applause");
    EXPECT_EQ(view.preview()->sceneInput().previewDraft, "Hold for applause");
    ASSERT_EQ(view.state().savedLayouts.size(), 1u);
    EXPECT_EQ(view.state().savedLayouts.front().name, "Walk-up big clock");

    // Typed but not sent: closing and reopening reseeds the draft from the stage, and the layouts again.
    QTest::keyClicks(field, " now");
    EXPECT_EQ(view.state().messageDraft, "Hold for applause now");
    ASSERT_TRUE(DsmLayoutLibrary::save({}, settings));
    closeEditorWindow();
    EXPECT_EQ(&openEditor(), &view) << "the same editor comes back";
    EXPECT_EQ(field->text(), "Hold for applause");
    EXPECT_TRUE(view.state().savedLayouts.empty());

    // After a clear the draft starts empty.
    click(control(view, "clearMessageButton"));
    closeEditorWindow();
    openEditor();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(view.state().messageDraft, "");
}

TEST_F(EditorFrameTest, AnEditorDroppedWhileTypingGoesQuietlyAndANewOneTakesTheStage) {
    host.setStageMessage("Standby");
    DsmEditorView& view = openEditor();
    QPointer<DsmEditorView> held(&view);
    auto* field = control<QLineEdit>(view, "messageDraftField");
    field->setFocus();
    QTest::keyClicks(field, " house");
    // Another store: the windows built over the old one go, the editor with them.
    show->attach(nullptr);
    settle();
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(host.stageMessage(), "Standby") << "the stage keeps its message";
    show->attach(&store());
    DsmEditorView& again = openEditor();
    EXPECT_EQ(again.state().messageDraft, "Standby");
}

TEST_F(EditorFrameTest, ThePreviewIsTheStageAtSevenTenthsInAnyWindow) {
    DsmEditorView& view = openEditor();
    QWidget* window = controller.window(Surface::dsmEditor);
    for (const QSize size : {QSize(1080, 720), QSize(1200, 960)}) {
        window->resize(size);
        settle();
        DsmSurfaceView* preview = view.preview();
        EXPECT_EQ(preview->size(), QSize(672, 378)) << size.width();
        EXPECT_TRUE(preview->preview());
        EXPECT_EQ(preview->scene().size, QSizeF(960, 540)) << "laid out at the stage window's size";
        EXPECT_EQ(view.controlColumn()->width(), 360);
        EXPECT_EQ(view.controlColumn()->height(), 720);
        // The body stays 1080 × 720 in the middle; the preview sits 20 in from the preview column.
        const QPoint body = view.findChild<QWidget*>("dsmEditorBody")->mapTo(window, QPoint(0, 0));
        EXPECT_EQ(body, QPoint((size.width() - 1080) / 2, (size.height() - 720) / 2));
        EXPECT_EQ(preview->mapTo(window, QPoint(0, 0)).x() - body.x(), 360 + 20);
    }
}

TEST_F(EditorFrameTest, EveryControlTakesTwoPressesWithAnimationsOn) {
    QVMotion::setAnimationsEnabled(true);
    DsmEditorView& view = openEditor();
    const char* buttons[] = {"pushStageButton",    "identifyButton", "blackoutButton", "sendMessageButton",
                             "clearMessageButton", "flashPill",      "flashRedPill"};
    for (const char* name : buttons) {
        QAbstractButton* button = control(view, name);
        click(button);
        click(button);
    }
    auto* picker = view.findChild<QWidget*>("cueLightPicker");
    ASSERT_TRUE(picker);
    for (QAbstractButton* segment : picker->findChildren<QAbstractButton*>()) {
        click(segment);
        click(segment);
    }
    // Two presses each: every flag is back where it was; the last segment pressed is lit.
    EXPECT_FALSE(controller.isOpen(Surface::dsm));
    EXPECT_FALSE(host.blackout());
    EXPECT_FALSE(host.messageFlash());
    EXPECT_FALSE(host.messageFlashRed());
    EXPECT_EQ(host.cueLight(), DsmCueLight::off);
    EXPECT_EQ(view.pushButton()->text(), "Push to stage");
    delays.elapse();
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(EditorFrameTest, ACollapsibleHeaderFlipsItsFlagOnAClickAnywhereOnIt) {
    DsmEditorState state;
    QSignalSpy published(&state, &DsmEditorState::changed);
    QWidget holder;
    QAbstractButton* header = sectionHeader("LAYOUT", &DsmEditorState::layoutOpen, state, &holder);
    header->resize(328, header->sizeHint().height());
    holder.show();
    for (const bool expected : {true, false, true}) {
        // Far from the title and the chevron: the whole row takes the click.
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(200, header->height() / 2));
        EXPECT_EQ(state.layoutOpen, expected);
    }
    EXPECT_EQ(published.count(), 3);
    EXPECT_FALSE(state.typeOpen) << "only its own flag";
    // 11 above and below the title.
    const QFontMetrics title(QVFonts::tracked(QVFonts::mono(11, QFont::Bold), 1));
    EXPECT_EQ(header->sizeHint().height(), title.height() + 22);

    // A card's title is drawn in the muted grey, never in the application's text colour.
    QLabel* heading = sectionTitle("CUE LIGHT", &holder);
    heading->adjustSize();
    QImage drawn(heading->size(), QImage::Format_RGB32);
    drawn.fill(Qt::black);
    heading->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    int brightest = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            brightest = std::max(brightest, drawn.pixelColor(x, y).blue());
    EXPECT_EQ(brightest, 168);
}

TEST_F(EditorFrameTest, TheWholeEditorWindowDrawn) {
    editOptions([](ShowOptions& o) { o.gameClockEnabled = true; });
    host.setStageMessage("Hold");
    host.setMessageFlashRed(true);
    host.setCueLight(DsmCueLight::standby);
    DsmEditorView& view = openEditor();
    QWidget* window = controller.window(Surface::dsmEditor);
    EXPECT_EQ(window->size(), QSize(1080, 720));
    // The unsent draft is what the preview shows.
    auto* field = control<QLineEdit>(view, "messageDraftField");
    field->selectAll();
    QTest::keyClicks(field, "Wrap");
    const QImage image = test::savePng(*window, "dsm_editor");
    ASSERT_EQ(image.size(), QSize(1080, 720));
    EXPECT_EQ(image.pixelColor(4, 716), QColor(16, 20, 28)) << "the control column";
    EXPECT_EQ(image.pixelColor(1070, 710), QColor(10, 13, 20)) << "the preview column";

    // Pushed and blacked out: both labels turned, the preview all black.
    click(view.pushButton());
    click(view.blackoutButton());
    EXPECT_EQ(view.pushButton()->text(), "Close stage");
    EXPECT_EQ(view.blackoutButton()->text(), "Restore");
    const QImage dark = test::savePng(*window, "dsm_editor_pushed_blackout");
    const QPoint previewCentre = view.preview()->mapTo(window, QPoint(336, 189));
    EXPECT_EQ(dark.pixelColor(previewCentre), QColor(Qt::black));
}

} // namespace
} // namespace qv
