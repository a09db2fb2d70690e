#pragma once
// The stage-output windows over a real store on the dummy backend, offscreen on the four screens of
// four-screens.json (primary 1920 × 1080, a 1280 × 1024 one to its right, another 1920 × 1080 beyond,
// and a 1024 × 768 one below the primary), with the main show window on the second screen. The
// identify label's removal is stepped by hand.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "shell/ShellTestSupport.h"
#include "shell/frame/AppWindowPlacement.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/ScreenList.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/AppStore.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {

/// Delayed runs kept until the test says the time has come.
struct SteppedDelays {
    std::vector<std::pair<int, std::function<void()>>> pending;
    SurfacePushController::Scheduler scheduler() {
        return [this](int ms, QObject*, std::function<void()> run) { pending.emplace_back(ms, std::move(run)); };
    }
    /// Runs every delay queued so far.
    void elapse() {
        auto due = std::move(pending);
        pending.clear();
        for (auto& [ms, run] : due)
            run();
    }
};

struct StageOutputsFixture : ShellFixture {
    StageOutputsFixture() {
        main.setWindowTitle("Show \u2014 Quorvales");
        main.resize(1200, 900);
        main.move(1960, 40);
        main.show();
        AppWindowPlacement::rememberShowWindow(&main);
        controller.setScheduler(delays.scheduler());
        show->attach(&store());
        settle();
    }

    const ShowOptions& options() { return store().document().showOptions(); }
    void editOptions(const std::function<void(ShowOptions&)>& edit) { test::seedShowOptions(store().document(), edit); }
    std::string status() { return store().shell().statusMessage(); }
    static QScreen* screenAt(int index) { return AppWindowPlacement::orderedScreens().at(std::size_t(index)); }
    /// The window's centre lies on screen `index` (the offscreen platform does not move a window's
    /// QScreen with it).
    static bool onScreen(const QWidget* w, int index) {
        return screenAt(index)->geometry().contains(w->frameGeometry().center());
    }
    /// Visible top-level windows titled `title`.
    static int windowsTitled(const QString& title) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowTitle() == title ? 1 : 0;
        return n;
    }

    QWidget main; // the main show window
    DsmHostState host;
    SteppedDelays delays;
    std::shared_ptr<StoreStageShow> show = std::make_shared<StoreStageShow>();
    SurfacePushController controller{show, host, ScreenList::system()};
};

} // namespace qv::test
