// The application's wiring: the one stage controller is the store's video service from the store's first
// moment (the surfaces named while the store is built), the video desk is its window's content, and a
// display rename still being typed is committed when quitting, before the save question.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/settings/SettingsStore.h"
#include "shell/theme/QVButton.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "stage/video/VideoSurfaceList.h"
#include "stage/videodesk/VideoDeskView.h"
#include "stage/videodesk/VideoDisplayEditor.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "support/StageScene.h"

namespace qv {
namespace {

struct AppWiring : ::testing::Test, test::StageScene {};

TEST_F(AppWiring, TheStageControllerIsTheStoresVideoServiceAndItsDeskIsTheVideoDesk) {
    EXPECT_EQ(store().playback().playbackServices().video.get(), static_cast<PlaybackVideo*>(controller.get()));
    std::vector<std::string> names;
    for (const auto& s : controller->surfaces())
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Main Display", "DSM", "Scoreboard", "Display 4"}));
    EXPECT_TRUE(SettingsStore::standard().dataValue(VideoSurfaceList::kSurfacesKey));

    controller->openVideoDesk();
    QWidget* window = controller->window(SurfacePushController::Surface::videoDesk);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->findChild<VideoDeskView*>(), nullptr);
    EXPECT_TRUE(store().playback().modes().isOn(ModePillID::video));
}

TEST_F(AppWiring, QuittingCommitsARenameBeingTypedBeforeTheSaveQuestion) {
    controller->openVideoDesk();
    auto* editor = controller->window(SurfacePushController::Surface::videoDesk)->findChild<VideoDisplayEditor*>();
    ASSERT_NE(editor, nullptr);
    SoundButton pad = store().document().show().groups.at(0).pages.at(0).buttons.at(0);
    pad.videoSurface = "Display 4";
    store().editing().updateButton(pad, false);
    const Uuid display4 = controller->surfaces().at(3).id;
    QLineEdit* field = editor->row(display4)->name;
    field->selectAll();
    QTest::keyClicks(field, "Lobby");
    ASSERT_EQ(editor->pendingRenames().size(), 1u);

    store().document().setIsDirty(true);
    prompter->alertAnswers = {"Cancel"};
    EXPECT_FALSE(scene->requestQuit());
    EXPECT_TRUE(editor->pendingRenames().empty());
    EXPECT_EQ(store().document().show().button(pad.id)->videoSurface, "Lobby");
}

} // namespace
} // namespace qv
