// The stage display's idle image never holds up the main thread: with the picture on a disk that stopped
// answering and the game clock running, the stage paints on every tick, the main thread asks nothing of
// that disk and turns its loop as it does with no picture; the picture is drawn when it arrives. A
// picture that does not come (its disk does not answer, no file, not a picture, a damaged file, a FIFO
// that would never end) is left out and said once, however often the stage paints. Pictures of the stage
// with and without the image are kept.
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shell/ShellTestSupport.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "store/clocks/Clocks.h"
#include "store/shell/ShellState.h"
#include "support/MainThreadGaps.h"
#include "support/SeparateShare.h"
#include "support/StagePictures.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

/// A red curtain lit from its middle; drawn at its opacity over black, its edges are a dark red.
void writePicture(const fs::path& path, QSize size = {320, 180}) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient folds(0, 0, size.width(), 0);
    folds.setColorAt(0, QColor(250, 40, 20));
    folds.setColorAt(0.5, QColor(250, 150, 60));
    folds.setColorAt(1, QColor(250, 40, 20));
    p.fillRect(image.rect(), folds);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 160));
    p.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.8), size.width() / 6.0, size.height() / 10.0);
    p.end();
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

/// Red clearly above green and blue: the idle image shows through the stage there.
bool showsTheImage(const QImage& stage, QPoint at) {
    const QColor c = stage.pixelColor(at);
    return c.red() > 60 && c.red() > 3 * std::max(c.green(), c.blue());
}

struct DsmIdleImageTest : ShellFixture {
    DsmIdleImageTest() {
        store().clocks().setGameClockEnabled(true);
        store().clocks().setLiveClock(600);
        QObject::connect(&store().shell(), &ShellState::statusMessageChanged, &context, [this] {
            const std::string& text = store().shell().statusMessage();
            if (!text.empty()) said.push_back(text);
        });
    }
    std::unique_ptr<DsmSurfaceView> shownView() {
        auto view = std::make_unique<DsmSurfaceView>(DsmSurfaceSources::of(store()));
        view->resize(960, 540);
        view->show();
        settle();
        return view;
    }
    /// What the status line said naming `name`.
    std::vector<std::string> saidOf(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& text : said)
            if (text.find(name) != std::string::npos) found.push_back(text);
        return found;
    }
    /// The game clock runs and the stage paints, for `ms` of real time.
    void runShow(int ms) {
        QElapsedTimer stretch;
        stretch.start();
        while (stretch.elapsed() < ms) {
            rig.advance(0.1);
            // What the device played is not listened to here: kept, its growing copy would be timed too.
            rig.hardware->clearCapture();
            for (DsmSurfaceView* view : views)
                view->repaint();
            settleEvents();
        }
    }
    /// A corner away from every text of the stage.
    static constexpr QPoint kCorner{12, 270};

    QObject context;
    std::vector<std::string> said;
    std::vector<DsmSurfaceView*> views;
};

TEST_F(DsmIdleImageTest, OnAStalledDiskTheStagePaintsOnAndThePictureComesWhenTheDiskAnswers) {
    TempFolder disk;
    SeparateShare own(disk.path());
    const fs::path path = disk.path() / "curtain.png";
    writePicture(path);
    auto live = shownView();
    auto preview = std::make_unique<DsmSurfaceView>(DsmSurfaceSources::of(store()), true);
    preview->resize(480, 270);
    preview->show();
    views = {live.get(), preview.get()};
    EXPECT_FALSE(showsTheImage(savePng(*live, "dsm_idle_image_none"), kCorner));
    store().clocks().startGameClock();
    // The same show with no picture, as the stalled one is measured: the main thread's longest turn then.
    std::chrono::milliseconds free{};
    {
        MainThreadGaps gaps;
        runShow(600);
        free = gaps.longest();
    }
    // A main thread that waited on the disk would wait for as long as it is stalled (seconds).
    const auto allowed = std::max({MainThreadGaps::allowed(), 3 * free, std::chrono::milliseconds(100)});

    StalledFiles stall({disk.path()});
    const double startedAt = store().clocks().gameClock().displaySeconds();
    MainThreadGaps gaps;
    store().clocks().setDsmIdleImage(path.string());
    // Past the time a picture's disk is given to answer, with both stage views painting on every tick.
    runShow(3000);
    EXPECT_LE(gaps.longest(), allowed);
    EXPECT_LT(store().clocks().gameClock().displaySeconds(), startedAt - 2) << "the game clock ran";
    EXPECT_TRUE(stall.mainThreadPaths().empty()) << stall.mainThreadPaths().front();
    EXPECT_TRUE(live->sceneInput().idleImage.isNull());
    EXPECT_FALSE(showsTheImage(picture(*live), kCorner));
    const auto notices = saidOf("curtain.png");
    ASSERT_EQ(notices.size(), 1u) << "said once, not at every paint nor by each view";
    EXPECT_NE(notices.front().find("did not answer"), std::string::npos) << notices.front();

    // The disk answers: the picture is drawn without another change of the show or the clock.
    store().clocks().pauseGameClock();
    stall.lift();
    EXPECT_TRUE(settleUntil([&] { return showsTheImage(picture(*live), kCorner); }));
    EXPECT_TRUE(showsTheImage(picture(*preview), QPoint(6, 135)));
    savePng(*live, "dsm_idle_image_arrived");
    savePng(*preview, "dsm_idle_image_arrived_preview");
    EXPECT_FALSE(stall.guardLifted());
    EXPECT_EQ(saidOf("curtain.png").size(), 1u) << "nothing more said once it came";
}

TEST_F(DsmIdleImageTest, APictureThatDoesNotComeIsLeftOutAndSaidOnce) {
    TempFolder folder;
    const auto damaged = [&] {
        writePicture(folder / "torn.png");
        fs::resize_file(folder / "torn.png", 40);
    };
    struct Case {
        const char* file;
        std::function<void()> make;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"gone.png", [] {}, "not there"},
        {"notes.png", [&] { std::ofstream(folder / "notes.png") << "house opens at 19:30"; }, "not a picture"},
        {"torn.png", damaged, "not a picture"},
        {"pipe.png", [&] { ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0); }, "not a regular file"},
    };
    auto view = shownView();
    views = {view.get()};
    store().clocks().startGameClock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.make();
        store().clocks().setDsmIdleImage((folder / c.file).string());
        runShow(800);
        EXPECT_TRUE(view->sceneInput().idleImage.isNull());
        EXPECT_FALSE(showsTheImage(picture(*view), kCorner));
        const auto notices = saidOf(c.file);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices.front().find(c.reason), std::string::npos) << notices.front();
    }
    // A picture put where none was is drawn once it is looked at again.
    writePicture(folder / "gone.png");
    store().clocks().setDsmIdleImage((folder / "gone.png").string());
    EXPECT_TRUE(settleUntil([&] {
        view->repaint();
        return showsTheImage(picture(*view), kCorner);
    }));
}

} // namespace
} // namespace qv::test
