#pragma once
// A settings pane over a store with a blank 6 x 8 show on the dummy backend's manual clock, in the
// shell's style, with animations on as the program runs, shown and driven through PaneView.
#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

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

struct PaneFixture : ::testing::Test, PaneView {
    struct GuiFirst {
        GuiFirst() {
            ensurePaneGui();
            QVMotion::setAnimationsEnabled(true);
        }
    } gui;
    EditingRig rig;

    AppStore& store() { return *rig.store; }
    void SetUp() override { rig.startBlank(); }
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

} // namespace qv::test
