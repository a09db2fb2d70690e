// "Relink Folder…" on the store: the walk (of 20,000 entries here; the benchmark walks 100,000) runs off the
// main thread while the board stays live (a timer on the main thread keeps firing, a pad fires and Stop
// stops), it can be cancelled with the show left as it was, and it goes on past a folder it cannot list
// and says so.
#include <gtest/gtest.h>

#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "EditingRig.h"
#include "engine/AudioEngine.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

/// `count` empty files spread over folders of a thousand, made through descriptors to keep it quick.
void manyEntries(const fs::path& root, int count) {
    for (int i = 0; i < count; ++i) {
        const fs::path folder = root / ("batch " + std::to_string(i / 1000));
        if (i % 1000 == 0) fs::create_directories(folder);
        const int fd = ::open((folder / ("take " + std::to_string(i) + ".txt")).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

/// A chain of folders below `root` whose full path grows past what the system lets a path be: the last
/// ones cannot be listed by their path, whoever runs the test. Made and removed step by step.
class TooDeepChain {
public:
    explicit TooDeepChain(const fs::path& root) : root_(root) {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < kLevels && fd >= 0; ++i) {
            ::mkdirat(fd, name(i).c_str(), 0755);
            const int next = ::openat(fd, name(i).c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0) ::close(fd);
    }
    ~TooDeepChain() { remove(::open(root_.c_str(), O_RDONLY | O_DIRECTORY), 0); }

private:
    static constexpr int kLevels = 20; // 20 names of 250 bytes: past 4096
    static std::string name(int i) { return std::string(249, 'd') + char('a' + i); }
    void remove(int fd, int level) {
        if (fd < 0 || level >= kLevels) {
            if (fd >= 0) ::close(fd);
            return;
        }
        remove(::openat(fd, name(level).c_str(), O_RDONLY | O_DIRECTORY), level + 1);
        ::unlinkat(fd, name(level).c_str(), AT_REMOVEDIR);
        ::close(fd);
    }
    fs::path root_;
};

/// Counts the main thread's timer ticks while `running` holds.
struct Ticks {
    explicit Ticks(std::function<bool()> running) {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this, running = std::move(running)] { count += running(); });
        timer.start();
    }
    QTimer timer;
    int count = 0;
};

} // namespace

TEST(FolderRelink, TheWalkRunsOffTheMainThreadAndTheBoardStaysLive) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const fs::path folder = rig.folder / "Drive";
    manyEntries(folder, 20000);
    const auto found = rig.wav("Drive/batch 99/Crowd.wav", 0.2);
    const auto bed = rig.wav("bed.wav", 2.0);
    store.media().assignFile(rig.padId(0), bed, false);
    store.media().waitForLibraryCopy();
    rig.put(1, [](SoundButton& b) {
        b.kind = ButtonKind::sound;
        b.filePath = "/gone/crowd.wav";
    });

    // Its sound decoded once, the pad starts at once when fired.
    store.perform(ShowCommand::fire(rig.padId(0)));
    ASSERT_TRUE(rig.until([&] { return !store.engine().voices().empty(); }));
    store.perform(ShowCommand::of(ShowCommand::Kind::hardStop));

    rig.prompter->openAnswers = {folder};
    auto walking = [&] { return store.media().folderRelinkProgress().active; };
    Ticks ticks(walking);
    store.media().relinkMissingFromFolderPanel();
    ASSERT_TRUE(walking()) << "the walk runs on after the command returns";
    EXPECT_EQ(store.media().folderRelinkProgress().label, "Relinking from “Drive”…");
    // While it walks, a pad fires and Stop stops it: the main thread is free. (The walk's end reaches the
    // store only through the event loop, so it is still walking here however fast the walk is.)
    store.perform(ShowCommand::fire(rig.padId(0)));
    EXPECT_FALSE(store.engine().voices().empty()) << "the pad fired during the walk";
    store.perform(ShowCommand::of(ShowCommand::Kind::hardStop));
    EXPECT_TRUE(store.engine().voices().empty()) << "Stop stopped during the walk";
    EXPECT_TRUE(walking());
    ASSERT_TRUE(rig.until([&] { return !walking(); }));
    EXPECT_GT(ticks.count, 0) << "the main thread's timer kept firing during the walk";
    EXPECT_EQ(rig.pad(1).filePath, found.string());
    EXPECT_EQ(store.shell().statusMessage(), "Relinked 1 pad from folder");
    EXPECT_EQ(rig.undoLabel(), "Undo Relink folder");

    // Cancelled: the show is as it was, and so is its history.
    rig.put(1, [](SoundButton& b) { b.filePath = "/gone/crowd.wav"; });
    const ShowSet before = store.document().show();
    rig.prompter->openAnswers = {folder};
    store.media().relinkMissingFromFolderPanel();
    store.media().cancelFolderRelink();
    ASSERT_TRUE(rig.until([&] { return !store.media().folderRelinkProgress().active; }));
    EXPECT_EQ(store.shell().statusMessage(), "Relink cancelled — the show is unchanged");
    EXPECT_EQ(store.document().show(), before);
    EXPECT_EQ(rig.undoSteps(), 0);

    // A pad given another file while the walk ran keeps it.
    rig.prompter->openAnswers = {folder};
    store.media().relinkMissingFromFolderPanel();
    rig.put(1, [](SoundButton& b) { b.filePath = "/gone/other.wav"; });
    store.media().waitForFolderRelink();
    EXPECT_EQ(rig.pad(1).filePath, "/gone/other.wav");
    EXPECT_EQ(store.shell().statusMessage(), "Relinked 0 pads from folder · 1 pad changed meanwhile, left as they are");
}

TEST(FolderRelink, AFolderItCannotListIsNamedAndTheWalkGoesOn) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const fs::path folder = rig.folder / "Show Media";
    // Many folders, so whatever order the folders are listed in, most come after the one that fails.
    for (int i = 0; i < 12; ++i)
        rig.wav("Show Media/act " + std::to_string(i) + "/cue " + std::to_string(i) + ".wav", 0.1);
    TooDeepChain deep(folder);
    for (std::size_t i = 0; i < 12; ++i)
        rig.put(i, [i](SoundButton& b) {
            b.kind = ButtonKind::sound;
            b.filePath = "/gone/cue " + std::to_string(i) + ".wav";
        });

    rig.prompter->openAnswers = {folder};
    store.media().relinkMissingFromFolderPanel();
    store.media().waitForFolderRelink();
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(rig.pad(i).filePath,
                  (folder / ("act " + std::to_string(i)) / ("cue " + std::to_string(i) + ".wav")).string());
    const std::string status = store.shell().statusMessage();
    EXPECT_EQ(status.rfind("Relinked 12 pads from folder · couldn’t read “" + std::string(249, 'd') + "a/", 0), 0u)
        << status;
    EXPECT_NE(status.find("(File name too long)”"), std::string::npos) << status;
}

TEST(FolderRelink, AFolderWithNoMatchLeavesTheShowItsHistoryAndItsSavedStateAlone) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.wav("Elsewhere/other.wav", 0.1);
    rig.put(0, [](SoundButton& b) {
        b.kind = ButtonKind::sound;
        b.filePath = "/gone/cue.wav";
    });
    store.document().setIsDirty(false);
    const bool couldUndo = store.document().canUndo();

    rig.prompter->openAnswers = {rig.folder / "Elsewhere"};
    store.media().relinkMissingFromFolderPanel();
    store.media().waitForFolderRelink();
    EXPECT_EQ(store.shell().statusMessage(), "No basename matches in that folder");
    EXPECT_EQ(rig.pad(0).filePath, "/gone/cue.wav");
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_EQ(store.document().canUndo(), couldUndo);
}
