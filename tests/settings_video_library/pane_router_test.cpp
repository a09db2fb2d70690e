// The settings router offers each pane only with its service: Video with a stage controller (also found
// among the main window's windows by the hub's parts), Media Library with a media library.
#include <QApplication>

#include "PaneServicesRig.h"
#include "settings/SettingsParts.h"
#include "settings/panes/MediaLibraryPane.h"
#include "settings/panes/VideoPane.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

struct PaneRouterTest : PaneServicesRig {};

TEST_F(PaneRouterTest, EachPaneIsOfferedOnlyWithItsService) {
    struct Case {
        SettingsPane pane;
        AppServices services;
        std::function<bool(QWidget*)> isPane;
    };
    AppServices withStage, withLibrary;
    withStage.stage = controller.get();
    withLibrary.library = library.get();
    const std::vector<Case> cases{
        {SettingsPane::video, withStage, [](QWidget* w) { return qobject_cast<VideoPane*>(w) != nullptr; }},
        {SettingsPane::library, withLibrary, [](QWidget* w) { return qobject_cast<MediaLibraryPane*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(settings_pane::id(c.pane)));
        EXPECT_EQ(settingsPaneFactories().count(c.pane), 0u);
        const auto panes = settingsPaneFactories(c.services);
        ASSERT_EQ(panes.count(c.pane), 1u);
        std::unique_ptr<QWidget> built(panes.at(c.pane)(store(), nullptr));
        EXPECT_TRUE(c.isPane(built.get()));
    }
}

TEST_F(PaneRouterTest, TheHubsPartsFindTheStageControllerAmongTheWindows) {
    ShellParts parts;
    parts.windows.push_back(controller);
    addSettingsParts(parts);
    store().shell().setSettingsPane(SettingsPane::video);
    std::unique_ptr<QWidget> hub(parts.sheets.at(ShellState::Sheet::showSetup)(store(), nullptr));
    EXPECT_NE(hub->findChild<VideoPane*>(), nullptr);
}

} // namespace
} // namespace qv::test
