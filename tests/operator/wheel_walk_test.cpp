// The mouse wheel turned over the program's controls as an operator scrolls past them, animations on:
// every picker, spin box and slider of the dock, of each pane of the settings hub, of each tab of the Cue
// Editor, of the Audio Patch window, the Audio Editor and the stage display editor changes nothing while
// it lacks the keyboard focus, and the pane holding it scrolls instead; clicked or tabbed into, a control
// takes the wheel as before.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "OperatorRig.h"
#include "audio_editor/views/AudioEditorParts.h"
#include "audio_setup/AudioSetupParts.h"
#include "editors/cue/AudioEffectManager.h"
#include "editors/cue/CueEditorModel.h"
#include "model/SettingsPane.h"
#include "settings/SettingsHub.h"
#include "shell/WheelFocusRule.h"
#include "shell/dock/TransportDock.h"
#include "shell/top/AudioPatchWindowHost.h"
#include "stage/outputs/StageOutputsParts.h"
#include "store/core/LiveSound.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

/// What a control shows: the value a wheel would change.
QString valueOf(const QWidget* w) {
    if (auto* c = qobject_cast<const QComboBox*>(w)) return QString::number(c->currentIndex()) + " " + c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* s = qobject_cast<const QAbstractSlider*>(w)) return QString::number(s->value());
    return {};
}

/// A control with more than one value to show.
bool canChange(const QWidget* w) {
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->count() > 1;
    if (auto* s = qobject_cast<const QAbstractSlider*>(w)) return s->maximum() > s->minimum();
    return !qobject_cast<const QAbstractSpinBox*>(w)->isReadOnly();
}

QString nameOf(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName() + " " + w->accessibleName() +
           " [" + valueOf(w) + "]";
}

struct WheelWalk : ::testing::Test {
    /// With the windows beside the main one that hold controls: the patch window, the stage outputs (and
    /// their display editor) and the Audio Editor.
    OperatorRig rig{[](ShellParts& parts) {
        addAudioPatchWindow(parts);
        addStageOutputs(parts);
        addAudioEditorParts(parts);
    }};
    /// Controls the walk turned the wheel over, and those it saw take the wheel once focused.
    int turned = 0;
    int tookIt = 0;
    bool scrolled = false;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        ASSERT_TRUE(WheelFocusRule::isInstalled()) << "the main window installs the rule";
    }
    AppStore& store() { return rig.store(); }

    /// The controls the rule holds back that are on screen in `root` now.
    static std::vector<QPointer<QWidget>> controlsIn(QWidget* root) {
        std::vector<QPointer<QWidget>> out;
        for (QWidget* w : root->findChildren<QWidget*>())
            if (WheelFocusRule::governs(w) && w->isVisible() && w->isEnabled()) out.emplace_back(w);
        return out;
    }

    /// The scroll area `w` lies in, if any.
    static QScrollArea* paneOf(QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
        return nullptr;
    }

    /// Each control of `root` (scrolled into view in its pane first): a notch each way changes nothing
    /// without the focus, and, with the focus Tab gives, a notch changes what it shows.
    void walk(QWidget* root) {
        for (const QPointer<QWidget>& control : controlsIn(root)) {
            if (!control || !control->isVisible()) continue; // gone with a change of the pane
            SCOPED_TRACE(nameOf(control).toStdString());
            QScrollArea* pane = paneOf(control);
            if (pane) pane->ensureWidgetVisible(control, 0, 0);
            QCoreApplication::processEvents();
            if (control->hasFocus()) control->window()->setFocus();
            const QString before = valueOf(control);
            for (const int notch : {-120, 120}) {
                const int scroll = pane ? pane->verticalScrollBar()->value() : 0;
                ASSERT_TRUE(rig.wheel(control, notch));
                if (!control) break;
                EXPECT_EQ(valueOf(control), before) << "changed by a wheel turned past it";
                EXPECT_FALSE(control->hasFocus()) << "focused by the wheel";
                if (pane && pane->verticalScrollBar()->value() != scroll) scrolled = true;
            }
            ++turned;
            if (!control || control->focusPolicy() == Qt::NoFocus || !canChange(control)) continue;
            if (pane) pane->ensureWidgetVisible(control, 0, 0);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            ASSERT_TRUE(rig.wheel(control, -120));
            if (control && valueOf(control) == before) {
                ASSERT_TRUE(rig.wheel(control, 120));
            }
            if (!control) continue; // the pane was built anew for the value taken
            if (valueOf(control) != before) {
                ++tookIt;
            } else {
                ADD_FAILURE() << "a focused control did not take the wheel";
            }
            control->window()->setFocus();
        }
    }
};

TEST_F(WheelWalk, TheDocksPickersIgnoreAWheelTurnedOverThem) {
    auto* dock = rig.find<TransportDock>();
    ASSERT_TRUE(dock);
    const auto house = store().live().broadcastDeviceID();
    walk(dock);
    EXPECT_EQ(turned, 2) << "the house and monitor pickers";
    EXPECT_EQ(store().live().broadcastDeviceID(), house);
}

TEST_F(WheelWalk, EveryPaneOfTheSettingsHub) {
    store().shell().setShown(ShellState::Sheet::showSetup, true);
    rig.settle();
    QDialog* sheet = rig.window().sheet(ShellState::Sheet::showSetup);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    auto* hub = sheet->findChild<SettingsHub*>();
    ASSERT_TRUE(hub);
    for (SettingsPane pane : settings_pane::sidebarOrder) {
        SCOPED_TRACE(std::string(settings_pane::title(pane)));
        hub->selectPane(pane); // as its sidebar row's click
        rig.settle();
        walk(hub->detailView());
        ASSERT_TRUE(rig.alive());
        sheet->grab().save(
            QStringLiteral(QV_VIEW_IMAGE_DIR "/wheel_walk_settings_") +
            QString::fromUtf8(settings_pane::id(pane).data(), qsizetype(settings_pane::id(pane).size())) + ".png");
    }
    EXPECT_GT(turned, 20);
    EXPECT_GT(tookIt, 0);
    EXPECT_TRUE(scrolled) << "the wheel scrolls the pane past the controls";
}

TEST_F(WheelWalk, EveryTabOfTheCueEditor) {
    const auto pads = rig.padsWithAudio();
    ASSERT_FALSE(pads.empty());
    store().shell().openCueEditor(pads.front().id);
    rig.settle();
    QDialog* sheet = rig.window().sheet(ShellState::Sheet::showAEM);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    auto* editor = sheet->findChild<AudioEffectManager*>();
    ASSERT_TRUE(editor);
    for (const AEMRightTab tab : kAEMRightTabs) {
        SCOPED_TRACE(int(tab));
        ASSERT_TRUE(rig.click(editor->tabButton(tab)));
        rig.settle();
        walk(sheet);
        ASSERT_TRUE(rig.alive());
    }
    EXPECT_GT(turned, 5);
    EXPECT_GT(tookIt, 0);
}

/// The window that came on screen since `before` was listed.
QWidget* newWindow(const QWidgetList& before) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !before.contains(w) && !qobject_cast<QMenu*>(w)) return w;
    return nullptr;
}

TEST_F(WheelWalk, TheAudioPatchWindowTheAudioEditorAndTheStageDisplayEditor) {
    QWidgetList before = QApplication::topLevelWidgets();
    auto patch = rig.window().parts().window<AudioPatchWindowHost>();
    ASSERT_TRUE(patch);
    patch->open();
    rig.settle();
    QWidget* patchWindow = newWindow(before);
    ASSERT_TRUE(patchWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(patchWindow));
    walk(patchWindow);
    const int inPatch = turned;
    EXPECT_GT(inPatch, 0);
    patchWindow->close();
    rig.settle();

    store().shell().setShown(ShellState::Sheet::showMiniDaw, true);
    rig.settle();
    QDialog* editor = rig.window().sheet(ShellState::Sheet::showMiniDaw);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    walk(editor);
    EXPECT_GT(turned, inPatch);
    store().shell().setShown(ShellState::Sheet::showMiniDaw, false);
    rig.settle();

    const int beforeStage = turned;
    before = QApplication::topLevelWidgets();
    ASSERT_TRUE(rig.menu({"Stage"}, "Edit DSM\u2026"));
    rig.settle();
    QWidget* stageEditor = newWindow(before);
    ASSERT_TRUE(stageEditor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(stageEditor));
    // Its layout and type cards open, as the operator opens them by their headers.
    for (QAbstractButton* header : stageEditor->findChildren<QAbstractButton*>())
        if (header->text() == "LAYOUT" || header->text() == "TYPE") {
            if (auto* column = paneOf(header)) column->ensureWidgetVisible(header);
            ASSERT_TRUE(rig.click(header));
            rig.settle();
        }
    walk(stageEditor);
    EXPECT_GT(turned, beforeStage);
    EXPECT_GT(tookIt, 0);
    stageEditor->close();
    rig.settle();
    ASSERT_TRUE(rig.alive());
}

} // namespace
} // namespace qv::test
