// The program's wiring: the settings hub of a run with the stage outputs and the run's services routes
// to the Video pane over the run's stage controller and to the Media Library pane over the run's library.
#include <QAbstractButton>
#include <QApplication>

#include "settings/SettingsParts.h"
#include "settings/panes/MediaLibraryPane.h"
#include "settings/panes/VideoPane.h"
#include "store/shell/ShellState.h"
#include "support/StageScene.h"

namespace qv {
namespace {

struct SettingsAppWiring : ::testing::Test, test::StageScene {
    SettingsAppWiring()
        : test::StageScene([](app::SceneOptions& o) { o.serviceParts = addSettingsPartsWithServices; }) {}

    template <class P> P* shownPane(SettingsPane pane) {
        store().shell().openSettings(pane);
        QApplication::processEvents();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<P*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
};

TEST_F(SettingsAppWiring, TheRunsHubOffersTheVideoAndMediaLibraryPanes) {
    VideoPane* video = shownPane<VideoPane>(SettingsPane::video);
    ASSERT_NE(video, nullptr);
    // The pane acts on the run's own stage controller.
    auto* push = video->findChild<QAbstractButton*>("videoPushDsm");
    ASSERT_NE(push, nullptr);
    push->click();
    EXPECT_TRUE(controller->dsmVisible());
    EXPECT_EQ(push->text(), "Close DSM");
    push->click();
    EXPECT_FALSE(controller->dsmVisible());

    EXPECT_NE(shownPane<MediaLibraryPane>(SettingsPane::library), nullptr);
}

} // namespace
} // namespace qv
