#pragma once
// The settings hub and its panes on the offscreen platform, over a store started on the dummy backend
// with an in-memory settings store. PNGs of what the tests look at are kept beside the test binary.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/settings/Settings.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"
#include "support/ViewImages.h"

namespace qv::test {

inline void ensureSettingsGui() {
    if (QApplication::instance()) return;
    QApplication& app = guiApp();
    ShellStyle::applyToApplication(app);
}

struct SettingsFixture : ::testing::Test {
    struct GuiFirst {
        GuiFirst() { ensureSettingsGui(); }
    } gui;
    StoreRig rig;

    AppStore& store() { return *rig.store; }
    Settings& prefs() { return Settings::standard(); }
    void SetUp() override { rig.start(); }
};

} // namespace qv::test
