#pragma once
// A settings pane over a store with a blank 6 x 8 show on the dummy backend's manual clock, in the
// shell's style, with animations on as the program runs; finding its controls by name, clicking them as
// an operator does, and rendering the pane to PNG in a 700 px column.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "platform/settings/Settings.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "settings/PaneView.h"
#include "store_editing/EditingRig.h"
#include "support/GuiApp.h"

namespace qv::test {

inline void ensurePaneGui() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    ShellStyle::applyToApplication(guiApp());
}

inline void startRig(EditingRig& rig) { rig.startBlank(); }

/// Over any store rig that `startRig` starts.
template <class Rig> struct PaneFixtureOver : ::testing::Test, PaneView {
    struct GuiFirst {
        GuiFirst() {
            ensurePaneGui();
            QVMotion::setAnimationsEnabled(true);
        }
    } gui;
    Rig rig;

    AppStore& store() { return *rig.store; }
    void SetUp() override { startRig(rig); }
    void TearDown() override { pane.reset(); }

    /// Counts the settings writes while `work` runs.
    int settingsWritesDuring(const std::function<void()>& work) {
        int writes = 0;
        auto c = QObject::connect(&Settings::standard(), &Settings::changed, [&] { ++writes; });
        work();
        QObject::disconnect(c);
        return writes;
    }
};

using PaneFixture = PaneFixtureOver<EditingRig>;

} // namespace qv::test
