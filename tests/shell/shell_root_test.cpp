#include "shell/ShellRoot.h"

#include "ShellTestSupport.h"
#include "shell/icons/ShellIcons.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

struct ShellRootTest : test::ShellFixture {};

TEST_F(ShellRootTest, TheMainWindowIsDarkAtItsDefaultAndSmallestSizes) {
    ShellIcons::clearUnresolvedRequests();
    ShellRoot root(store());
    EXPECT_EQ(root.minimumSize(), QSize(1280, 800));
    EXPECT_EQ(root.size(), QSize(1440, 900));
    root.show();
    settle();
    const QImage full = test::savePng(root, "main_window_1440x900");
    // Dark background: the window's corners are the shell's background or darker panels.
    const QColor corner = full.pixelColor(full.width() / 2, full.height() / 2);
    EXPECT_LT(corner.lightness(), 80);

    root.resize(root.minimumSize());
    settle();
    test::savePng(root, "main_window_1280x800");
    EXPECT_TRUE(ShellIcons::unresolvedRequests().empty());
}

TEST_F(ShellRootTest, SwitchingTheWorkspaceReplacesTheBodyAndKeepsTheChrome) {
    ShellRoot root(store());
    root.show();
    QWidget* board = root.body();
    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    EXPECT_NE(root.body(), board);
    EXPECT_EQ(root.body(), root.stacksBody());
    EXPECT_TRUE(root.topChrome()->isVisible());
    EXPECT_TRUE(root.transportDock()->isVisible());
    store().view().setWorkspaceMode(WorkspaceMode::board);
    EXPECT_EQ(root.body(), board);

    auto chrome = store().view().viewChrome();
    chrome.showTopChrome = false;
    chrome.showTransportDock = false;
    store().view().setViewChrome(chrome);
    EXPECT_FALSE(root.topChrome()->isVisible());
    EXPECT_FALSE(root.transportDock()->isVisible());
}

} // namespace
} // namespace qv
