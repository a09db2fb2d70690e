// The pictures windows show from the operator's files: never read in the asking, each file version read
// once however often it is asked, read again when the file is another one, a large picture decoded down to
// what still covers the largest screen, and what does not come left out and said once. A read its disk
// holds past the set's end delivers nothing.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/ShareWork.h"
#include "shell/ShellTestSupport.h"
#include "shell/widgets/FilePictures.h"
#include "support/EventLoop.h"
#include "support/SeparateShare.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct FilePicturesTest : ::testing::Test {
    FilePicturesTest() {
        ensureGuiApp();
        pictures.setTimes(20ms, FilePictures::kAnswerBound);
        QObject::connect(&pictures, &FilePictures::changed, [this] { ++changes; });
    }
    std::string write(const std::string& name, QColor colour, QSize size = {8, 6}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const fs::path path = folder / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }
    /// The picture at `path` once it has come (asked again while it is on its way); null when it does not.
    QImage arrived(const std::string& path) {
        QImage image;
        settleUntil([&] { return !(image = pictures.picture(path)).isNull(); }, 5s);
        return image;
    }
    /// Asks for `path` over `ms` of real time, as paints on every clock tick do.
    void askFor(const std::string& path, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            (void)pictures.picture(path);
            settleFor(2);
        }
    }

    TempFolder folder;
    std::vector<std::string> said;
    FilePictures pictures{[this](const std::string& text) { said.push_back(text); }};
    int changes = 0;
};

TEST_F(FilePicturesTest, EachVersionOfAFileIsReadOnceAndAnotherFileAgain) {
    const std::string path = write("idle.png", Qt::red);
    EXPECT_TRUE(pictures.picture(path).isNull()) << "the asking never reads";
    EXPECT_EQ(arrived(path).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(changes, 1);
    askFor(path, 200); // ten times its look-again time
    EXPECT_EQ(pictures.reads(), 1) << "looked at again, not read";

    // Written again in place, with the same size and modification time: another file all the same.
    const auto stamp = fs::last_write_time(path);
    write("idle.png", Qt::blue);
    fs::last_write_time(path, stamp);
    EXPECT_TRUE(settleUntil([&] { return pictures.picture(path).pixel(0, 0) == qRgb(0, 0, 255); }, 5s));
    // A new modification time alone.
    write("idle.png", Qt::green);
    fs::last_write_time(path, stamp + 5s);
    EXPECT_TRUE(settleUntil([&] { return pictures.picture(path).pixel(0, 0) == qRgb(0, 255, 0); }, 5s));
    askFor(path, 100);
    EXPECT_EQ(pictures.reads(), 3);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(said.empty()) << said.front();

    // Gone: the picture goes, said once however often it is asked.
    fs::remove(path);
    EXPECT_TRUE(settleUntil([&] { return pictures.picture(path).isNull(); }, 5s));
    askFor(path, 100);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find("\u201cidle.png\u201d"), std::string::npos) << said.front();
    EXPECT_NE(said.front().find(FilePictures::kNoFile), std::string::npos) << said.front();
    EXPECT_EQ(changes, 4);
    // Back again: it comes without a word; gone once more, it is said once more.
    write("idle.png", Qt::red);
    EXPECT_EQ(arrived(path).pixel(0, 0), qRgb(255, 0, 0));
    fs::remove(path);
    EXPECT_TRUE(settleUntil([&] { return pictures.picture(path).isNull(); }, 5s));
    askFor(path, 60);
    EXPECT_EQ(said.size(), 2u);

    EXPECT_TRUE(pictures.picture("").isNull());
}

TEST_F(FilePicturesTest, ALargePictureIsDecodedDownToWhatStillCoversTheLargestScreen) {
    struct Case {
        QSize file, decoded;
    };
    const std::vector<Case> cases{
        {{4800, 2700}, {3840, 2160}}, // a screen's shape, a quarter larger
        {{4000, 4000}, {3840, 3840}}, // square: its width decides
        {{6000, 800}, {6000, 800}},   // a panorama lower than a screen: as it is
        {{640, 360}, {640, 360}},     // smaller: never scaled up
    };
    for (const auto& c : cases) {
        // A photograph's format, quick to write at these sizes.
        const std::string name = std::to_string(c.file.width()) + "x" + std::to_string(c.file.height()) + ".jpg";
        SCOPED_TRACE(name);
        const QImage image = arrived(write(name, QColor(30, 90, 200), c.file));
        EXPECT_EQ(image.size(), c.decoded);
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_NEAR(middle.red(), 30, 4);
        EXPECT_NEAR(middle.green(), 90, 4);
        EXPECT_NEAR(middle.blue(), 200, 4);
        EXPECT_EQ(image.format(), QImage::Format_RGB32) << "ready to draw";
    }
}

TEST_F(FilePicturesTest, WhatIsNotAPictureIsSaidOnceForEachReason) {
    const fs::path notes = folder / "notes.png";
    std::ofstream(notes) << "house opens at 19:30";
    askFor(notes.string(), 150);
    EXPECT_TRUE(pictures.picture(notes.string()).isNull());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.back().find(FilePictures::kNotAPicture), std::string::npos) << said.back();
    fs::remove(notes);
    askFor(notes.string(), 150);
    ASSERT_EQ(said.size(), 2u) << "another reason";
    EXPECT_NE(said.back().find(FilePictures::kNoFile), std::string::npos) << said.back();
    EXPECT_EQ(changes, 0) << "nothing was shown, nothing to paint again";
}

TEST(FilePicturesLifetime, AReadHeldByItsDiskOutlivesTheSetAndDeliversNothing) {
    ensureGuiApp();
    TempFolder disk;
    SeparateShare own(disk.path());
    const std::string share = ShareWork::shareFor(disk.path().string());
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string path = (disk.path() / "held.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    std::vector<std::string> said;
    {
        StalledFiles stall({disk.path()});
        auto pictures = std::make_unique<FilePictures>([&](const std::string& text) { said.push_back(text); });
        EXPECT_TRUE(pictures->picture(path).isNull());
        ASSERT_TRUE(stall.waitForStalledCalls(1));
        pictures.reset(); // the store goes, as at quitting
        stall.lift();
        EXPECT_TRUE(settleUntil([&] { return ShareWork::threadsOf(share) == 0; }, 10s));
        settleEvents(3);
        EXPECT_TRUE(stall.mainThreadPaths().empty()) << stall.mainThreadPaths().front();
    }
    EXPECT_TRUE(said.empty()) << said.front();
}

} // namespace
} // namespace qv::test
