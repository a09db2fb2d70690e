// The Audio Recorder beside the board, animations on: it is made to record the show as it plays, so the
// board stays live while it is open and recording. A pad clicked fires, a pad key fires with the board
// in front and with the recorder in front, the dock's Stop stops, Space in the recorder is the recorder's
// own (it stops the take, not the show), and Escape there is its Close (the show plays on). With no room
// beside the main window it is the strip over the top bar, covering no pad. The screen as the operator sees
// it is drawn at 1280 × 800, 1440 × 900 and 1024 × 768.
#include <QPainter>
#include <QPushButton>

#include "OperatorRig.h"
#include "platform/settings/Settings.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "recorder/views/RecorderStrip.h"
#include "recorder/views/SystemAudioRecorderView.h"
#include "shell/dock/TransportDock.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "support/ScopedEnv.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

using recorder::SystemAudioRecorder;
using Kind = SystemAudioRecorder::Phase::Kind;
using Sheet = ShellState::Sheet;

struct RecorderWalk : ::testing::Test {
    // The recorder captures from the dummy backend, into a folder of the test's own.
    ScopedEnv backend{"QUORVALES_AUDIO_BACKEND", "dummy"};
    TempFolder takes;
    OperatorRig rig;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        Settings::standard().set(SystemAudioRecorder::outputFolderKey, takes.path().string());
    }
    AppStore& store() { return rig.store(); }
    QDialog* recorderWindow() { return rig.window().sheet(Sheet::showSystemAudioRecorder); }
    /// Where `w` lies on the screen.
    static QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); }
    /// The control is in sight: not under the recorder window.
    ::testing::AssertionResult inSight(const QWidget* w, QRect part = {}) {
        const QRect r = part.isNull() ? onScreen(w) : part.translated(w->mapToGlobal(QPoint()));
        if (recorderWindow() && r.intersects(recorderWindow()->frameGeometry()))
            return ::testing::AssertionFailure() << w->metaObject()->className() << " lies under the recorder";
        return ::testing::AssertionSuccess();
    }
    /// The screen with the main window and the recorder where they are, as the operator sees it.
    void screenPng(const QString& name) {
        const QPoint origin = rig.window().geometry().topLeft();
        QImage screen(rig.window().size(), QImage::Format_ARGB32);
        screen.fill(Qt::black);
        QPainter p(&screen);
        p.drawPixmap(0, 0, rig.window().grab());
        p.drawPixmap(recorderWindow()->geometry().topLeft() - origin, recorderWindow()->grab());
        p.end();
        QDir().mkpath(QV_VIEW_IMAGE_DIR);
        screen.save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
    }
    /// A pad key that fires a pad with audio of the page: its digit, and the pad.
    std::pair<Qt::Key, SoundButton> padKey(std::size_t skip) {
        const auto& buttons = store().document().currentPage().buttons;
        for (std::size_t i = 0; i < buttons.size() && i < 10; ++i)
            if (hasFile(buttons[i]) && buttons[i].kind == ButtonKind::sound && skip-- == 0)
                return {i == 9 ? Qt::Key_0 : Qt::Key(Qt::Key_1 + int(i)), buttons[i]};
        ADD_FAILURE() << "no pad with audio among the first ten";
        return {Qt::Key_1, buttons.front()};
    }
    /// Makes `w` the window the keys go to. (A window beside another counts as active while the other is,
    /// so QTest's wait for an active window does not tell.)
    static void activate(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000));
    }
    void stopWithTheDock() {
        auto* stop = rig.find<TransportDock>()->stopButton();
        ASSERT_TRUE(inSight(stop));
        ASSERT_TRUE(rig.click(stop));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.anythingPlaying(); }, 2000)) << "Stop did not stop";
        rig.settle();
    }
};

TEST_F(RecorderWalk, TheBoardPlaysAndStopsWhileTheRecorderRecordsBesideIt) {
    for (const QSize size : {QSize(1280, 800), QSize(1440, 900), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        // As on a screen that small (this one is larger, so the window's least size is lowered to it).
        if (size.width() < 1280) rig.window().setMinimumSize(size);
        rig.window().resize(size);
        rig.settle();
        ASSERT_TRUE(rig.menu({"Tools"}, "Audio Recorder\u2026"));
        rig.settle();
        QDialog* window = recorderWindow();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(window->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the recorder blocks the board";
        auto* view = window->findChild<recorderviews::SystemAudioRecorderView*>();
        ASSERT_TRUE(view);
        SystemAudioRecorder& r = view->recorder();

        // No room beside the main window on this screen: the strip over the top bar, every pad and the
        // dock's Stop in sight.
        EXPECT_TRUE(view->isCompact());
        for (const SoundButton& pad : rig.padsWithAudio())
            EXPECT_TRUE(inSight(rig.grid(), rig.grid()->tileRect(rig.grid()->indexOf(pad.id)).toRect())) << pad.title;

        // A take of the show as it plays.
        QPushButton* record =
            view->isCompact() ? view->strip()->recordButton() : view->findChild<QPushButton*>("recorder.record");
        ASSERT_TRUE(rig.click(record));
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.phase().kind != Kind::preparing; }, 5000));
        ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;

        // A click on a pad in sight fires it; the dock's Stop stops it.
        PadGridView* grid = rig.grid();
        std::optional<SoundButton> clicked;
        for (const SoundButton& pad : rig.padsWithAudio()) {
            const QRect tile = grid->tileRect(grid->indexOf(pad.id)).toRect();
            if (!clicked && inSight(grid, tile)) {
                clicked = pad;
                ASSERT_TRUE(rig.click(grid, tile.center()));
            }
        }
        ASSERT_TRUE(clicked) << "the recorder covers every pad";
        activate(&rig.window()); // as the window system does on the click
        EXPECT_TRUE(rig.waitPlaying(clicked->id)) << clicked->title;
        rig.settle();
        screenPng(QStringLiteral("recorder_beside_board_%1x%2").arg(size.width()).arg(size.height()));
        stopWithTheDock();

        // A pad key fires with the board in front, and with the recorder in front (Record has the focus).
        auto [boardKey, boardPad] = padKey(0);
        rig.key(boardKey);
        EXPECT_TRUE(rig.waitPlaying(boardPad.id)) << "a pad key with the board in front";
        stopWithTheDock();
        activate(window);
        ASSERT_EQ(QApplication::focusWidget(), record);
        auto [key, pad] = padKey(1);
        QTest::keyClick(window->windowHandle(), key);
        EXPECT_TRUE(rig.waitPlaying(pad.id)) << "a pad key with the recorder in front";
        EXPECT_EQ(r.phase().kind, Kind::recording);

        // Space there is the recorder's own button: the take stops, the show plays on.
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.phase().kind == Kind::ready; }, 5000)) << r.phase().message;
        EXPECT_TRUE(rig.anythingPlaying());
        EXPECT_FALSE(store().engine().isPaused());
        ASSERT_TRUE(r.recordingURL());
        EXPECT_TRUE(std::filesystem::exists(*r.recordingURL()));

        // Escape there, while the pad sounds, is the recorder's Close: the recorder goes, the show plays on
        // and the keyboard is the board's again.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorderWindow(); }, 2000));
        EXPECT_FALSE(store().shell().isShown(Sheet::showSystemAudioRecorder));
        rig.settle();
        EXPECT_TRUE(store().engine().isButtonPlaying(pad.id)) << "Escape in the recorder stopped the show";
        EXPECT_EQ(QApplication::activeWindow(), &rig.window());
        stopWithTheDock();
        ASSERT_TRUE(rig.alive());
    }
}

} // namespace
} // namespace qv::test
