// The Audio Recorder opens where the board it records stays usable: as the strip over the top bar's right
// end on a screen with no room beside the main window, whole on "Full Window" (the placement on other
// screens is ShellSheets' rule, tried in the shell's tests).
#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "board/grid/PadGridView.h"
#include "board/stage/CenterStage.h"
#include "board/stage/StageHero.h"
#include "recorder/views/RecorderStrip.h"
#include "recorder/views/SystemAudioRecorderView.h"
#include "shell/dock/TransportDock.h"
#include "shell/theme/QVButton.h"
#include "shell/top/TopChromeBar.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

using Sheet = ShellState::Sheet;

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); }

/// The main window and the recorder as they lie on the screen.
void screenPng(QWidget& main, QDialog& recorder, const QString& name) {
    QImage screen(main.size(), QImage::Format_ARGB32);
    screen.fill(Qt::black);
    QPainter p(&screen);
    p.drawPixmap(0, 0, main.grab());
    p.drawPixmap(recorder.geometry().topLeft() - main.geometry().topLeft(), recorder.grab());
    p.end();
    screen.save(name + ".png");
}

// The desk screen (1920 wide) has no room for the whole recorder beside the main window.
TEST(RecorderPlacement, WithoutRoomBesideTheMainWindowItIsAStripOverTheTopBarAndTheBoardStaysInSight) {
    ProgramSceneRig r;
    r.start();
    ShellRoot& main = r.window();
    main.move(0, 0);
    main.show();
    QCoreApplication::processEvents();
    ASSERT_LT(1920 - main.frameGeometry().width(), recorderviews::SystemAudioRecorderView::kFrame.width());
    r.store().shell().setShown(Sheet::showSystemAudioRecorder, true);
    QCoreApplication::processEvents();
    QDialog* dialog = main.sheet(Sheet::showSystemAudioRecorder);
    ASSERT_TRUE(dialog && dialog->isVisible());
    auto* view = dialog->findChild<recorderviews::SystemAudioRecorderView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isCompact());
    EXPECT_TRUE(view->strip()->isVisible());
    const QRect strip = dialog->frameGeometry();
    EXPECT_LE(strip.height(), 48);
    auto* bar = main.findChild<TopChromeBar*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(onScreen(bar).contains(strip)) << "on the top bar";
    auto* grid = main.findChild<PadGridView*>();
    auto* dock = main.findChild<TransportDock*>();
    auto* stage = main.findChild<CenterStage*>();
    ASSERT_TRUE(grid && dock && stage);
    EXPECT_FALSE(strip.intersects(onScreen(grid))) << "no pad lies under the strip";
    EXPECT_FALSE(strip.intersects(onScreen(stage->hero()))) << "nor the stage hero";
    EXPECT_FALSE(strip.intersects(onScreen(dock))) << "nor the dock";
    // The strip's controls are whole.
    for (QWidget* w : {static_cast<QWidget*>(view->strip()->recordButton()),
                       static_cast<QWidget*>(view->strip()->fullButton()),
                       static_cast<QWidget*>(view->strip()->closeButton())}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_GE(w->width(), w->sizeHint().width());
    }
    screenPng(main, *dialog, QStringLiteral("recorder-strip"));

    // Full Window: the whole recorder, as the operator asked; Close closes it from either form.
    QTest::mouseClick(view->strip()->fullButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isCompact());
    EXPECT_EQ(dialog->width(), recorderviews::SystemAudioRecorderView::kFrame.width());
    EXPECT_TRUE(view->findChild<QPushButton*>("recorder.record")->isVisible());
    screenPng(main, *dialog, QStringLiteral("recorder-full"));
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.store().shell().isShown(Sheet::showSystemAudioRecorder));

    r.store().shell().setShown(Sheet::showSystemAudioRecorder, true);
    QCoreApplication::processEvents();
    dialog = main.sheet(Sheet::showSystemAudioRecorder);
    ASSERT_TRUE(dialog);
    view = dialog->findChild<recorderviews::SystemAudioRecorderView*>();
    EXPECT_TRUE(view->isCompact()) << "opened again: the strip";
    QTest::mouseClick(view->strip()->closeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.store().shell().isShown(Sheet::showSystemAudioRecorder));
}

} // namespace
} // namespace qv::test
