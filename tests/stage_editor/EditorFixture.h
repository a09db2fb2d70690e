#pragma once
// The stage display editor in its window, made by the stage windows' controller with the program's own
// content, over a real store on the dummy backend and the four offscreen screens of the stage outputs'
// suite. Counts the redraw requests the controller sends.
#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "stage/editor/DsmEditorView.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage_outputs/StageOutputsFixture.h"
#include "store/clocks/Clocks.h"

namespace qv::test {

struct EditorFixture : StageOutputsFixture {
    using Surface = SurfacePushController::Surface;

    EditorFixture() { show->setContent(Surface::dsmEditor, dsmEditorContent(controller)); }

    /// Opens (or brings back) the editor window and returns its content.
    DsmEditorView& openEditor() {
        controller.openDsmEditor();
        settle();
        QWidget* window = controller.window(Surface::dsmEditor);
        EXPECT_TRUE(window);
        auto* view = window ? window->findChild<DsmEditorView*>() : nullptr;
        EXPECT_TRUE(view);
        return *view;
    }
    /// Hides the editor as its own close button does.
    void closeEditorWindow() {
        controller.window(Surface::dsmEditor)->close();
        settle();
    }

    template <class T = QAbstractButton> T* control(DsmEditorView& view, const char* name) {
        auto* found = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    /// Redraw requests sent since the last call.
    int refreshes() {
        const int n = int(refreshSpy.count());
        refreshSpy.clear();
        return n;
    }

    QSignalSpy refreshSpy{&store().clocks(), &Clocks::surfacesRefreshRequested};
};

} // namespace qv::test
