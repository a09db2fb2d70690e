/*
 * Drives the fade prompt with mouse and key events and checks what reaches the clip. A shape
 * button only stores the choice in the editor state; Apply or Return writes it to the selected
 * clip, with fade times from the edit selection if that is long enough. Cancel and Escape close
 * the prompt without touching the clip. The outcome is read back from the session, the status text
 * and the number of undo steps.
 */
#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/views/MiniDawFadePromptView.h"

#include "store/document/ShowDocument.h"
#include "support/AudioEditorRig.h"
#include "support/ViewImages.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace qv::audioeditor {
namespace {

// A prompt over a 4 s clip on the track at index 2, which is selected together with its track. The
// fades differ, 0.3 and 0.4, so a test can tell unchanged times from equal ones set by Apply.
struct Prompt {
    Prompt() {
        test::guiApp();
        AppStore& store = rig.start();
        MiniDawSession session = MiniDawSession::blank("Mix");
        MiniDawClip clip;
        clip.name = "Bed";
        clip.duration = 4;
        clip.fadeIn = 0.3;
        clip.fadeOut = 0.4;
        session.tracks[2].clips.push_back(clip);
        state = test::makeEditorState(store, session);
        state->selectedTrackId = session.tracks[2].id;
        state->selectedClipId = clip.id;
        view = std::make_unique<MiniDawFadePromptView>(*state);
    }
    const MiniDawClip& clip() const { return state->session().tracks[2].clips[0]; }
    void select(double a, double b) { state->editSelection = MiniDawEditSelection{MiniDawEditSelection::AllTracks{}, a, b}; }
    int steps() {
        QCoreApplication::processEvents();
        return rig.store->document().undoDepth();
    }

    // The order matters: members are destroyed from the last to the first, so the view goes before
    // the state it refers to, and the state before the store.
    test::StoreRig rig;
    std::unique_ptr<MiniDawEditorState> state;
    std::unique_ptr<MiniDawFadePromptView> view;
};

TEST(MiniDawFadePromptTest, ApplyTakesTheShapeAndTheSelectionsLength) {
    struct Case {
        double selection; // 0: none
        double fadeIn, fadeOut;
        const char* status;
    };
    // A selection of 0.016 s counts but is raised to the shortest fade, 0.02 s; one of 0.014 s is
    // ignored. With 3 s the fades stop at 0.49 × 4 = 1.96, while the status still gives the length
    // of the selection.
    const Case cases[] = {
        {0.5, 0.5, 0.5, "Shape Ease in · times from selection (0.50s)"},
        {0.016, 0.02, 0.02, "Shape Ease in · times from selection (0.02s)"},
        {0.014, 0.3, 0.4, "Shape Ease in · edge times unchanged · drag corners or select a range"},
        {0, 0.3, 0.4, "Shape Ease in · edge times unchanged · drag corners or select a range"},
        {3, 1.96, 1.96, "Shape Ease in · times from selection (3.00s)"},
    };
    for (const Case& c : cases) {
        Prompt prompt;
        // The selection lies past the end of the clip at 4 s: only its length counts, not its
        // place.
        if (c.selection > 0) prompt.select(10, 10 + c.selection);
        QTest::mouseClick(prompt.view->shapeButton(2), Qt::LeftButton);
        EXPECT_EQ(prompt.clip().fadeShape, MiniDawFadeShape::linear) << "choosing applies nothing yet";
        QTest::mouseClick(prompt.view->applyButton(), Qt::LeftButton);
        EXPECT_EQ(prompt.clip().fadeShape, MiniDawFadeShape::easeIn) << c.selection;
        EXPECT_NEAR(prompt.clip().fadeIn, c.fadeIn, 1e-12) << c.selection;
        EXPECT_NEAR(prompt.clip().fadeOut, c.fadeOut, 1e-12) << c.selection;
        EXPECT_EQ(prompt.state->statusLocal, c.status);
        EXPECT_FALSE(prompt.state->showFadePrompt);
    }
}

TEST(MiniDawFadePromptTest, CancelEscapeReturnAndNoClip) {
    Prompt prompt;
    prompt.state->showFadePrompt = true;
    // The last click decides, also after the same button was pressed twice.
    for (int i : {4, 4, 1}) QTest::mouseClick(prompt.view->shapeButton(i), Qt::LeftButton);
    EXPECT_EQ(prompt.state->fadePromptShape, MiniDawFadeShape::equalPower);
    {
        // Framed as the editor window frames it: 560 wide, 20 around, on the panel.
        QWidget frame;
        frame.setStyleSheet(QStringLiteral("background: #1A2030;"));
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(prompt.view.get());
        frame.setFixedWidth(560);
        frame.resize(560, frame.sizeHint().height());
        test::savePng(frame, "fade_prompt");
        // Adding the view to the layout made it a child of `frame`. It has to leave before `frame`
        // goes out of scope, or it would be deleted there and again by its unique_ptr.
        prompt.view->setParent(nullptr);
    }
    QTest::mouseClick(prompt.view->cancelButton(), Qt::LeftButton);
    QTest::keyClick(prompt.view.get(), Qt::Key_Escape);
    EXPECT_EQ(prompt.clip().fadeShape, MiniDawFadeShape::linear);
    // The chosen shape was never applied, so closing the prompt twice leaves no undo step.
    EXPECT_EQ(prompt.steps(), 0);
    EXPECT_FALSE(prompt.state->showFadePrompt);

    // Return applies; applies within the coalescing window are one step.
    QTest::keyClick(prompt.view.get(), Qt::Key_Return);
    QTest::mouseClick(prompt.view->shapeButton(5), Qt::LeftButton);
    prompt.rig.advance(0.2);
    QTest::mouseClick(prompt.view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.clip().fadeShape, MiniDawFadeShape::exponential);
    EXPECT_EQ(prompt.steps(), 1);

    // A clip that is not on the selected track gets nothing, and the status says what to do.
    prompt.state->selectedTrackId = prompt.state->session().tracks[0].id;
    QTest::mouseClick(prompt.view->shapeButton(0), Qt::LeftButton);
    QTest::mouseClick(prompt.view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.state->statusLocal, "Select a clip first · Ctrl+F");
    EXPECT_EQ(prompt.clip().fadeShape, MiniDawFadeShape::exponential);
    prompt.state->selectedClipId.reset();
    QTest::mouseClick(prompt.view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.state->statusLocal, "Select a clip first · Ctrl+F");
}

} // namespace
} // namespace qv::audioeditor
