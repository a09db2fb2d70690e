/*
 * Checks the icon set from three sides: the table itself, a hand-written list of names, and a name
 * that does not exist. For a table entry the resource is opened, parsed as SVG and drawn, and the
 * drawing's pixels are counted to tell an empty or wrongly coloured icon from a good one. The
 * record of unresolved names belongs to ShellIcons, not to the fixture, so the test that reads it
 * clears it first.
 */
#include "shell/icons/ShellIcons.h"

#include <QFile>
#include <QImage>
#include <QSvgRenderer>

#include <set>

#include "ShellTestSupport.h"

namespace qv {
namespace {

struct IconsTest : ::testing::Test {
    // Pixmaps need a GUI application, so it exists before a test body draws.
    IconsTest() { test::ensureGuiApp(); }
};

TEST_F(IconsTest, EveryTableEntryIsAVendoredIconThatDrawsInTheAskedColour) {
    // A name already in the set makes insert() return false in `second`, which exposes a duplicate
    // entry.
    std::set<std::string_view> names;
    for (const auto& [name, file] : ShellIcons::table()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_TRUE(names.insert(name).second) << "listed twice";
        QFile f(ShellIcons::resourcePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "not compiled in";
        EXPECT_TRUE(QSvgRenderer(f.readAll()).isValid());

        const QImage img = ShellIcons::pixmap(name, QColor(255, 0, 0), 24).toImage();
        ASSERT_FALSE(img.isNull());
        int inked = 0, foreign = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Fainter edge pixels are skipped, so blending at the outline counts neither as
                // ink nor as a foreign colour.
                if (c.alpha() < 200) continue;
                ++inked;
                // Pure red was asked for, so green and blue stay near zero: (250, 10, 10) passes,
                // (255, 60, 0) is foreign.
                if (c.green() > 40 || c.blue() > 40) ++foreign;
            }
        EXPECT_GT(inked, 6) << "draws nothing";
        EXPECT_EQ(foreign, 0) << "not in the asked colour";
    }
}

TEST_F(IconsTest, EveryNameTheInterfaceAsksForResolves) {
    // The symbol names the main window's pieces use, as they are written in the views.
    const char* asked[] = {"sidebar.left",
                           "sidebar.right",
                           "rectangle.center.inset.filled",
                           "magnifyingglass",
                           "xmark",
                           "xmark.circle.fill",
                           "paintpalette",
                           "gearshape",
                           "questionmark.circle",
                           "checkmark",
                           "plus",
                           "clock.arrow.circlepath",
                           "arrow.uturn.backward",
                           "arrow.uturn.forward",
                           "location.fill",
                           "pianokeys",
                           "play.fill",
                           "pause.fill",
                           "stop.fill",
                           "slider.horizontal.3",
                           "ellipsis.circle",
                           "hand.tap",
                           "pencil",
                           "chevron.left",
                           "chevron.right"};
    for (const char* name : asked)
        EXPECT_TRUE(ShellIcons::resolves(name)) << name;
}

TEST_F(IconsTest, AnUnknownNameDrawsNothingAndIsRemembered) {
    ShellIcons::clearUnresolvedRequests();
    EXPECT_TRUE(ShellIcons::pixmap("no.such.symbol", Qt::white, 16).isNull());
    // Asking again for the same name must not add a second entry.
    EXPECT_TRUE(ShellIcons::pixmap("no.such.symbol", Qt::white, 16).isNull());
    ASSERT_EQ(ShellIcons::unresolvedRequests().size(), 1u);
    EXPECT_EQ(ShellIcons::unresolvedRequests()[0], "no.such.symbol");
}

} // namespace
} // namespace qv
