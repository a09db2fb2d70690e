#pragma once
// Widgets on the offscreen platform over a store on the dummy backend, animations off, and PNGs of what
// the tests look at kept beside the test binary.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "shell/ShowKeymap.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/ViewImages.h"

namespace qv::test {

inline void ensureGuiApp() {
    if (QApplication::instance()) return;
    QApplication& app = guiApp();
    QVMotion::setAnimationsEnabled(false);
    ShellStyle::applyToApplication(app);
}

/// Made before the store rig, which would otherwise make a core application without widgets.
struct GuiAppFirst {
    GuiAppFirst() { ensureGuiApp(); }
};

/// A store started on the demo show with a GUI application underneath, and the windows' focus service.
struct ShellFixture : ::testing::Test {
    ShellFixture() { rig.services.focus = ShowKeymap::focusService(); }
    AppStore& store() {
        if (!rig.store) rig.start();
        return *rig.store;
    }
    void settle() {
        rig.settle();
        settleEvents();
    }
    GuiAppFirst gui;
    StoreRig rig;
};

} // namespace qv::test
