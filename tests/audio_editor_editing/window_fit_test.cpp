/*
 * Checks the frame and the content size that the editor window takes from its host window and the
 * visible screen. Both are computed from plain rectangles, so no window is opened. Either input
 * may be absent, and fixed sizes step in when both are.
 */
#include "audio_editor/AudioEditorWindowFit.h"

#include <gtest/gtest.h>

namespace qv::audioeditor {
namespace {

// Without a frame of its own, the host gets its content plus 28 above it.
HostGeometry host(QRectF content, QRectF frame = {}) {
    if (frame.isNull()) frame = content.adjusted(0, -28, 0, 0);
    return {content, content.size(), frame};
}

TEST(AudioEditorWindowFitTest, TheSheetCoversTheHostInsideTheScreen) {
    const QRectF screen(0, 0, 1440, 900);
    struct Case {
        const char* what;
        std::optional<HostGeometry> host;
        std::optional<QRectF> visible;
        QRectF expected;
    };
    const Case cases[] = {
        {"host content as it is", host({100, 100, 1200, 800}), screen, {100, 100, 1200, 800}},
        {"small host raised to 960 x 640", host({100, 100, 600, 400}), screen, {100, 100, 960, 640}},
        {"raised and moved back on screen", host({700, 400, 600, 400}), screen, {480, 260, 960, 640}},
        {"tiny content: the host frame is the base", host({100, 100, 400, 300}, {100, 72, 1000, 700}), screen,
         {100, 72, 1000, 700}},
        {"small screen", host({0, 0, 1200, 800}), QRectF(0, 0, 800, 600), {0, 0, 800, 600}},
        {"off screen: moved inside", host({3000, 2000, 1000, 700}), screen, {440, 200, 1000, 700}},
        {"no window", std::nullopt, screen, screen},
        {"no window and no screen", std::nullopt, std::nullopt, {80, 80, 1280, 800}},
    };
    // Size comes first, then position: 600 x 400 at (700, 400) grows to 960 x 640 and moves to
    // 1440 - 960 = 480 and 900 - 640 = 260. A smaller screen overrules the minimum.
    for (const Case& c : cases) {
        EXPECT_EQ(AudioEditorChrome::preferredSheetFrame(c.host, c.visible), c.expected) << c.what;
    }
}

TEST(AudioEditorWindowFitTest, ContentSizeFromTheHostOrTheScreen) {
    EXPECT_EQ(AudioEditorChrome::preferredContentSize(std::nullopt, std::nullopt), QSizeF(1280, 820));
    const QSizeF fromScreen = AudioEditorChrome::preferredContentSize(std::nullopt, QRectF(0, 0, 1440, 900));
    // The screen alone gives 94 % of its width and 90 % of its height.
    EXPECT_DOUBLE_EQ(fromScreen.width(), 1353.6);
    EXPECT_DOUBLE_EQ(fromScreen.height(), 810);
    EXPECT_EQ(AudioEditorChrome::preferredContentSize(host({0, 0, 1200, 800}), std::nullopt), QSizeF(1200, 800));
    const HostGeometry narrow{QRectF(0, 28, 480, 700), QSizeF(480, 700), QRectF(0, 0, 480, 728)};
    // Only the width is below its minimum; the height stays.
    EXPECT_EQ(AudioEditorChrome::preferredContentSize(narrow, std::nullopt), QSizeF(960, 700));
}

} // namespace
} // namespace qv::audioeditor
