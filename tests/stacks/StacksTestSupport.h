#pragma once
// The stacks workspace on the offscreen platform over a store started on the demo show, with a demo
// stack made of the current page's first pads that have audio. PNGs of what the tests look at are kept
// beside the test binary.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "shell/ShowKeymap.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "stacks/StacksWorkspace.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/Menus.h"
#include "support/StoreRig.h"
#include "support/ViewImages.h"

namespace qv::test {

inline void ensureStacksGui() {
    if (QApplication::instance()) return;
    QApplication& app = guiApp();
    QVMotion::setAnimationsEnabled(false);
    ShellStyle::applyToApplication(app);
}

struct StacksFixture : ::testing::Test {
    struct GuiFirst {
        GuiFirst() { ensureStacksGui(); }
    } gui;
    StoreRig rig;
    std::unique_ptr<stacks::StacksWorkspace> workspace;

    AppStore& store() { return *rig.store; }
    void SetUp() override {
        rig.services.focus = ShowKeymap::focusService();
        rig.start();
        store().stacks().setStackShowMode(false);
        store().view().setWorkspaceMode(WorkspaceMode::stacks);
    }
    void TearDown() override { workspace.reset(); }

    /// The first `count` pads of the current page that have audio, as steps of the active stack.
    std::vector<SoundButton> buildDemoStack(std::size_t count = 3) {
        store().files().ensureStacksExist();
        std::vector<SoundButton> pads;
        for (const auto& pad : store().document().currentPage().buttons)
            if (pad.filePath && pads.size() < count) {
                store().stacks().appendStep(pad);
                pads.push_back(pad);
            }
        store().stacks().setStackPlayhead(0);
        return pads;
    }
    stacks::StacksWorkspace& show(QSize size = {1440, 860}) {
        workspace = std::make_unique<stacks::StacksWorkspace>(
            stacks::StacksGroups{store().stacks(), store().playback(), store().document(), store().shell(),
                                 store().view(), store().media(), store().files(), store()});
        workspace->resize(size);
        workspace->show();
        settle();
        return *workspace;
    }
    void settle() {
        rig.settle();
        settleEvents();
    }
};

} // namespace qv::test
