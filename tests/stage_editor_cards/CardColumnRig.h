#pragma once
// One card of the stage display editor alone in a 360 px control column (the editor's padding and
// colour), over a real store on the dummy backend's manual clock, with the editor state, the stage host
// state and the stage windows' controller it works with.
#include <QAbstractButton>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "model/ShowOptions.h"
#include "platform/settings/Settings.h"
#include "shell/ShellTestSupport.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv::test {

struct CardColumnRig : ShellFixture {
    CardColumnRig() {
        show->attach(&store());
        column.setFixedWidth(360);
        column.setAutoFillBackground(true);
        QPalette palette = column.palette();
        palette.setColor(QPalette::Window, QColor(16, 20, 28));
        column.setPalette(palette);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setAlignment(Qt::AlignTop);
    }

    const ShowOptions& options() { return store().document().showOptions(); }
    bool dirty() { return store().document().isDirty(); }
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }

    DsmHostState host;
    std::shared_ptr<StoreStageShow> show = std::make_shared<StoreStageShow>();
    SurfacePushController controller{show, host, ScreenList::system()};
    DsmEditorState state;
    DsmEditorContext context{store().document(), store().clocks(), Settings::standard(), host, controller, state};
    QWidget column;
};

} // namespace qv::test
