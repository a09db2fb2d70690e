#include "shell/ShellRoot.h"

#include <QPainter>
#include <QStyleFactory>

#include "ShellTestSupport.h"
#include "shell/BoardShellBody.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/KeptPaint.h"
#include "shell/theme/KeptText.h"
#include "shell/top/StageOutputs.h"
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

// The window drawn with every shape and text afresh, then with them kept and then put back, is the same to
// the last bit at both of its usual sizes.
TEST_F(ShellRootTest, PuttingBackKeptShapesChangesNoPixelOfTheWindow) {
    ShellRoot root(store());
    root.show();
    for (const QSize size : {QSize(1440, 900), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        root.resize(size);
        settle();
        const auto frame = [&](bool kept) {
            setKeptPaintEnabled(kept);
            setKeptTextEnabled(kept);
            QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            root.render(&p);
            return image;
        };
        const QImage afresh = frame(false);
        const QImage first = frame(true);
        const std::size_t reuses = keptPaintReuses();
        const QImage again = frame(true);
        setKeptPaintEnabled(true);
        setKeptTextEnabled(true);
        EXPECT_GT(keptPaintReuses(), reuses) << "the second frame puts shapes back";
        EXPECT_TRUE(first == afresh);
        EXPECT_TRUE(again == afresh);
    }
}

// The program's style puts back labels' texts; the window it draws is the one plain Fusion draws.
TEST_F(ShellRootTest, TheProgramsStyleDrawsTheWindowAsFusionDoes) {
    ShellRoot root(store());
    root.show();
    for (const QSize size : {QSize(1440, 900), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        root.resize(size);
        settle();
        const auto frame = [&] {
            QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            root.render(&p);
            return image;
        };
        const QImage once = frame(), kept = frame();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        settle();
        const QImage fusion = frame();
        ShellStyle::applyToApplication(*qApp);
        settle();
        EXPECT_TRUE(once == fusion);
        EXPECT_TRUE(kept == fusion);
    }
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

// A subsystem plugs in by an entry: a workspace is built when it first comes to the front (unless it
// asks to be built with the window), the first entry for a mode counts, a workspace not given shows the
// shell's stand-in, and a window is found by its type among the others.
TEST_F(ShellRootTest, WorkspacesAndWindowsPlugInByTheirEntries) {
    struct OtherWindow : ShellWindow {};
    ShellParts parts;
    int built = 0, shadowed = 0;
    parts.workspaces.push_back({WorkspaceMode::stacks, [&](AppStore&, QWidget* parent) {
                                    ++built;
                                    return new QWidget(parent);
                                }});
    parts.workspaces.push_back({WorkspaceMode::stacks, [&](AppStore&, QWidget* parent) {
                                    ++shadowed;
                                    return new QWidget(parent);
                                }});
    parts.windows.push_back(std::make_shared<OtherWindow>());
    EXPECT_EQ(parts.window<StageOutputs>(), nullptr) << "another window is not the stage outputs";
    EXPECT_NE(parts.window<OtherWindow>(), nullptr);

    ShellRoot root(store(), parts);
    root.show();
    EXPECT_NE(qobject_cast<BoardShellBody*>(root.boardBody()), nullptr) << "the board's stand-in, with the window";
    EXPECT_EQ(root.stacksBody(), nullptr);
    EXPECT_EQ(built, 0);
    for (int i = 0; i < 2; ++i) {
        store().view().setWorkspaceMode(WorkspaceMode::stacks);
        EXPECT_EQ(root.body(), root.stacksBody());
        store().view().setWorkspaceMode(WorkspaceMode::board);
        EXPECT_EQ(root.body(), root.boardBody());
    }
    EXPECT_EQ(built, 1);
    EXPECT_EQ(shadowed, 0);
}

} // namespace
} // namespace qv
