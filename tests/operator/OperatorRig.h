#pragma once
// The program as an operator runs it: the application scene with the parts the executable hands it (the
// board with its pad grid, the stacks workspace), the demo show from the stock pack, the dummy backend on
// its real-time clock, and every animation on. Controls are pressed with real mouse and key events sent
// to the main window's screen window, so Qt finds the widget under the pointer (and a sheet or a popup in
// front takes the press) exactly as it does for an operator. Between presses the rig lets every running
// animation end through the event loop.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "app/QuorvaleApp.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/grid/PadTileWidget.h"
#include "editors/EditorsParts.h"
#include "engine/AudioEngine.h"
#include "import/ImportParts.h"
#include "model/ViewChrome.h"
#include "model/json/JsonCodec.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "platform/core/AtomicFile.h"
#include "recorder/views/RecorderParts.h"
#include "settings/SettingsParts.h"
#include "shell/BoardShellBody.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "shell/menus/MenuBar.h"
#include "shell/midi/MidiMapParts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ReflowVeil.h"
#include "shell/theme/RevealVeil.h"
#include "shell/theme/SlideRail.h"
#include "shell/widgets/WindowQuestion.h"
#include "stacks/StacksParts.h"
#include "stacks/StacksWorkspace.h"
#include "store/demo/DemoFactory.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/rules/PlaybackRules.h"
#include "store/view/ViewPrefs.h"
#include "support/BoardViews.h"
#include "support/EventLoop.h"
#include "support/GuiApp.h"
#include "support/StoreRig.h"

namespace qv::test {

class OperatorRig {
public:
    /// The main window at the size of the operators' screens, or at the size it opens at on the screen.
    enum class WindowSize { operators, asOpened };

    /// Where the show plays when not on the dummy backend's devices: a sound server's connection, and the
    /// device that the demo show's house and every bus are patched to (as a venue's show would be).
    struct Sound {
        std::shared_ptr<audiohw::AudioHardware> hardware;
        std::string deviceUid;
        /// Further changes to the demo show before it is written.
        std::function<void(ShowSet&)> prepare;
        /// The program's own dialogs ask the questions, on screen, instead of the scripted prompter.
        bool realQuestions = false;
        /// The workspace importer, when not the program's own.
        QLabImporter::ImportFunction qlabImporter = {};
    };

    /// `moreParts` adds the windows a walk needs beyond the board, the stacks, the editors, the import and
    /// the MIDI map.
    explicit OperatorRig(const std::function<void(ShellParts&)>& moreParts = {},
                         WindowSize size = WindowSize::operators, std::optional<Sound> sound = std::nullopt) {
        guiApp();
        // As `make run` has it; other suites in other processes switch it off, this one never does.
        QVMotion::setAnimationsEnabled(true);
        installSharedStockPack(folder_ / "support");
        QuorvalePaths::setBaseFolders(folder_ / "support", folder_ / "documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());

        app::SceneOptions options;
        options.arguments = {"quorvales"};
        options.hardware = audiohw::DummyAudioHardware::create(audiohw::DummyAudioHardware::standardDevices(),
                                                               audiohw::DummyClock::realtime);
        if (sound) {
            options.hardware = sound->hardware;
            const auto document = folder_ / "Game Day.quorvale";
            if (!writePatchedDemo(document, *sound)) return;
            options.arguments.push_back(document.string());
        }
        if (sound && sound->qlabImporter) options.qlabImporter = sound->qlabImporter;
        if (sound && sound->realQuestions)
            prompter.reset();
        else
            options.prompter = prompter;
        addBoardParts(options.parts, test::padGrid);
        addStacksParts(options.parts);
        addEditorsParts(options.parts);
        addImportParts(options.parts);
        addMidiMapParts(options.parts);
        addRecorderParts(options.parts);
        if (moreParts) moreParts(options.parts);
        options.serviceParts = addSettingsPartsWithServices;
        options.padTile = test::padTile;
        options.catchTerminationSignals = false;
        options.standardFolders = false;
        options.endEventLoop = [this](int status) { loopEndedWith_.push_back(status); };
        scene_ = std::make_unique<app::QuorvaleApp>(std::move(options));
        started_ = scene_->start();
        if (!started_) return;
        // The show named on the command line is read off the main thread: in place before the first press.
        if (sound) scene_->store().files().queue().waitForLoad();
        if (size == WindowSize::operators) window().resize(1440, 900);
        window().activateWindow();
        started_ = QTest::qWaitForWindowExposed(&window()) && QTest::qWaitForWindowActive(&window());
        settle();
    }
    ~OperatorRig() {
        closePopups();
        if (scene_) scene_->store().files().waitForDraftWrites();
        scene_.reset();
        ShowKeymap::uninstallForTesting();
    }
    OperatorRig(const OperatorRig&) = delete;
    OperatorRig& operator=(const OperatorRig&) = delete;

    bool started() const { return started_; }
    AppStore& store() { return scene_->store(); }
    ShellRoot& window() { return scene_->mainWindow(); }
    QWidget& settingsWindow() { return scene_->settingsWindow(); }
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();

    template <class T> T* find(const QString& name = {}) { return window().findChild<T*>(name); }

    // ---- Pressing ---------------------------------------------------------------------------------------

    /// A left click at `at` (the centre when not given) of `w`, delivered to the window under the pointer.
    /// The control must be on screen, enabled, and the widget Qt finds there (nothing covers it).
    ::testing::AssertionResult click(QWidget* w, std::optional<QPoint> at = std::nullopt) {
        QWindow* handle = nullptr;
        QPoint pos;
        if (auto why = aim(w, at, handle, pos)) return ::testing::AssertionFailure() << *why;
        QTest::mouseClick(handle, Qt::LeftButton, {}, pos);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult mousePress(QWidget* w, std::optional<QPoint> at = std::nullopt) {
        QWindow* handle = nullptr;
        QPoint pos;
        if (auto why = aim(w, at, handle, pos)) return ::testing::AssertionFailure() << *why;
        QTest::mousePress(handle, Qt::LeftButton, {}, pos);
        return ::testing::AssertionSuccess();
    }
    /// Moves the held pointer from `start` (in the main window) by `delta`, in `steps` events a frame apart.
    void dragHeld(QPoint start, QPoint delta, int steps = 6) {
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(window().windowHandle(), start + delta * i / steps);
            QTest::qWait(16);
        }
    }
    /// Lets go of the held button at `windowPos` of the main window.
    void mouseRelease(QPoint windowPos) { QTest::mouseRelease(window().windowHandle(), Qt::LeftButton, {}, windowPos); }
    /// Where `w`'s point `at` (its centre when not given) lies in its window.
    static QPoint inWindow(QWidget* w, std::optional<QPoint> at = std::nullopt) {
        return w->mapTo(w->window(), at.value_or(w->rect().center()));
    }
    /// One notch of the mouse wheel (`delta` 120 away from the operator, -120 towards) with the pointer
    /// resting over `w`'s centre, delivered as the window system delivers it: to the widget under the
    /// pointer, on to its parents while none takes it, and focusing a widget the wheel may focus.
    ::testing::AssertionResult wheel(QWidget* w, int delta) {
        QWindow* handle = nullptr;
        QPoint pos;
        if (auto why = aim(w, std::nullopt, handle, pos)) return ::testing::AssertionFailure() << *why;
        QWidget* top = w->window();
        QWidget* hit = top->childAt(pos);
        if (!hit) hit = top;
        const QPointF local = hit->mapFrom(top, QPointF(pos));
        QWheelEvent turn(local, hit->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&turn);
        qApp->notify(hit, &turn);
        QCoreApplication::processEvents();
        return ::testing::AssertionSuccess();
    }
    /// A key stroke as the window system delivers it (to the focus widget, shortcuts first).
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* top = QApplication::activePopupWidget();
        if (!top) top = QApplication::activeModalWidget();
        if (!top) top = shell::WindowQuestion::current();
        if (!top) top = &window();
        QTest::keyClick(top->windowHandle(), k, mods);
    }
    /// Triggers the main menu bar's command `title` under `path` (menus by title, mnemonics disregarded),
    /// as choosing it from the open menu does.
    ::testing::AssertionResult menu(const QStringList& path, const QString& title) {
        QMenu* m = nullptr;
        for (QAction* a : window().menuBar()->actions())
            if (a->menu() && a->text().remove('&') == path.front()) m = a->menu();
        for (qsizetype i = 1; m && i < path.size(); ++i) {
            emit m->aboutToShow(); // menus fill and sync their items as they open
            QMenu* sub = nullptr;
            for (QAction* a : m->actions())
                if (a->menu() && a->text().remove('&') == path[i]) sub = a->menu();
            m = sub;
        }
        if (!m) return ::testing::AssertionFailure() << "no menu " << path.join(" > ").toStdString();
        emit m->aboutToShow(); // menus fill and sync their items as they open
        QAction* a = shell::findCommand(m, title);
        if (!a) return ::testing::AssertionFailure() << "no item " << title.toStdString();
        if (!a->isEnabled()) return ::testing::AssertionFailure() << title.toStdString() << " is disabled";
        a->trigger();
        return ::testing::AssertionSuccess();
    }

    /// In the open popup `menu`, clicks the item of each title of `path` in turn (a submenu opens, and the
    /// next title is looked for in it), as an operator picks a command from a menu.
    ::testing::AssertionResult choose(QMenu* menu, const QStringList& path) {
        for (const QString& title : path) {
            if (!menu || !QTest::qWaitFor([&] { return menu->isVisible(); }, 1000))
                return ::testing::AssertionFailure() << "no open menu for " << title.toStdString();
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().remove('&').remove(QChar(0x2713)).trimmed() == title) item = a;
            if (!item) return ::testing::AssertionFailure() << "no item " << title.toStdString();
            QMenu* sub = item->menu(); // the item may go with the choice (menus follow the store)
            if (auto r = click(menu, menu->actionGeometry(item).center()); !r) return r;
            menu = sub;
        }
        return ::testing::AssertionSuccess();
    }

    // ---- Waiting ----------------------------------------------------------------------------------------

    /// Any animation of any window still running, or a veil still over a widget.
    static bool animating() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (auto* a : top->findChildren<QAbstractAnimation*>())
                if (a->state() == QAbstractAnimation::Running) return true;
            for (auto* v : top->findChildren<RevealVeil*>())
                if (v->isVisible()) return true;
            for (auto* v : top->findChildren<ReflowVeil*>())
                if (v->isVisible()) return true;
        }
        return false;
    }
    /// Runs the event loop until every animation has ended (their curves are 100 to 360 ms) and what they
    /// left for later is done. A motion that never ends fails the test.
    void settle(int limitMs = 3000) {
        settleFor(5);
        if (!settleWhile([this] { return animating(); }, limitMs))
            ADD_FAILURE() << "an animation still runs after " << limitMs << " ms";
        settleFor(10);
    }
    /// A short wait inside a running animation.
    static void midway(int ms = 40) { settleFor(ms); }

    /// The program still runs: its window is on screen and its event loop turns.
    ::testing::AssertionResult alive() {
        if (!window().isVisible()) return ::testing::AssertionFailure() << "the main window is gone";
        bool turned = false;
        QTimer::singleShot(0, &window(), [&turned] { turned = true; });
        if (!QTest::qWaitFor([&] { return turned; }, 1000))
            return ::testing::AssertionFailure() << "the event loop does not turn";
        if (!loopEndedWith_.empty()) return ::testing::AssertionFailure() << "the program asked to quit";
        return ::testing::AssertionSuccess();
    }

    // ---- Windows in front -------------------------------------------------------------------------------

    /// Closes every open popup menu with Escape, as an operator does.
    void closePopups() {
        for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) {
            QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
            QTest::qWait(5);
        }
    }
    /// The open popup menu, else nullptr.
    static QMenu* popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    /// The open sheet dialogs of the main window.
    QList<QDialog*> openSheets() {
        QList<QDialog*> out;
        for (QDialog* d : window().findChildren<QDialog*>())
            if (d->isVisible()) out << d;
        return out;
    }
    /// Closes the sheets in front with Escape.
    void closeSheets() {
        for (int i = 0; i < 8 && !openSheets().isEmpty(); ++i) {
            QTest::keyClick(openSheets().front()->windowHandle(), Qt::Key_Escape);
            QTest::qWait(5);
        }
    }

    // ---- Looking ----------------------------------------------------------------------------------------

    /// The main window as drawn, written beside the test binary.
    void png(const QString& name) {
        QDir().mkpath(QV_VIEW_IMAGE_DIR);
        window().grab().save(QStringLiteral(QV_VIEW_IMAGE_DIR "/") + name + ".png");
    }

    // ---- The window's pieces at rest -------------------------------------------------------------------

    bool stacksInFront() { return store().view().workspaceMode() == WorkspaceMode::stacks; }
    /// The rail of the workspace in front.
    SlideRail* rail(bool left) {
        if (stacksInFront()) {
            auto* ws = find<stacks::StacksWorkspace>();
            return ws ? (left ? ws->leftRail() : ws->rightRail()) : nullptr;
        }
        auto* body = find<BoardShellBody>();
        return body ? (left ? body->leftRail() : body->rightRail()) : nullptr;
    }
    /// The middle of the workspace in front, between its rails.
    QWidget* middle() {
        if (stacksInFront()) return find<stacks::StacksWorkspace>()->column();
        return find<BoardShellBody>()->centerStage();
    }
    /// The store's word on the rail of the workspace in front: its view flag, open and no stage focus.
    bool railOpenInStore(bool left) {
        const ViewChrome& vc = store().view().viewChrome();
        const bool stacks = stacksInFront();
        const WorkspaceChromeState& c = stacks ? store().view().stacksChrome() : store().view().boardChrome();
        const bool shown = stacks ? (left ? vc.showStacksLeftRail : vc.showStacksRightRail)
                                  : (left ? vc.showBoardLeftRail : vc.showBoardRightRail);
        return shown && (left ? c.leftOpen : c.rightOpen) && !c.stageFocus;
    }
    /// At rest, the rail stands where the store says: open at its full width with its content fully
    /// drawn, or closed and hidden; the middle begins (or ends) where the rail does.
    ::testing::AssertionResult railAtRest(bool left) {
        const char* side = left ? "left rail: " : "right rail: ";
        const bool open = railOpenInStore(left);
        SlideRail* r = rail(left);
        if (!r) return ::testing::AssertionFailure() << side << "none";
        if (r->isOpen() != open || r->isVisible() != open)
            return ::testing::AssertionFailure()
                   << side << "open " << r->isOpen() << ", visible " << r->isVisible() << ", the store says " << open;
        if (r->shownWidth() != (open ? r->railWidth() : 0.0) || r->width() != (open ? qRound(r->railWidth()) : 0))
            return ::testing::AssertionFailure() << side << "shows " << r->shownWidth() << " of " << r->railWidth();
        if (r->contentOpacity() != 1.0)
            return ::testing::AssertionFailure() << side << "content drawn at " << r->contentOpacity();
        const QRect m = middle()->geometry();
        const int inset = open ? qRound(r->railWidth()) : 0;
        const int edge = left ? m.left() : middle()->parentWidget()->width() - 1 - m.right();
        if (edge != inset)
            return ::testing::AssertionFailure() << side << "the middle is inset " << edge << ", not " << inset;
        return ::testing::AssertionSuccess();
    }
    /// The window's pieces at rest as the store's view chrome and workspace say.
    ::testing::AssertionResult chromeAtRest() {
        const ViewChrome& vc = store().view().viewChrome();
        if (window().topChrome()->isVisible() != vc.showTopChrome)
            return ::testing::AssertionFailure() << "the top bar's visibility is not the store's";
        if (window().transportDock()->isVisible() != vc.showTransportDock)
            return ::testing::AssertionFailure() << "the dock's visibility is not the store's";
        QWidget* body = stacksInFront() ? window().stacksBody() : window().boardBody();
        if (!body || window().body() != body || !body->isVisible())
            return ::testing::AssertionFailure() << "the workspace in front is not the store's";
        for (bool left : {true, false})
            if (auto r = railAtRest(left); !r) return r;
        return ::testing::AssertionSuccess();
    }

    // ---- The show ---------------------------------------------------------------------------------------

    PadGridView* grid() { return find<PadGridView>(); }
    /// The current page's pads with audio, in page order.
    std::vector<SoundButton> padsWithAudio() {
        std::vector<SoundButton> out;
        for (const auto& b : store().document().currentPage().buttons)
            if (hasFile(b) && b.kind == ButtonKind::sound) out.push_back(b);
        return out;
    }
    bool anythingPlaying() { return store().engine().isPlaying(); }
    /// Waits (a little) for the engine to report the pad sounding or not.
    bool waitPlaying(const Uuid& pad, bool playing = true, int ms = 2000) {
        return QTest::qWaitFor([&] { return store().engine().isButtonPlaying(pad) == playing; }, ms);
    }

private:
    /// The demo show with its house and every bus on the sound's device, written to `document`.
    static bool writePatchedDemo(const std::filesystem::path& document, const Sound& sound) {
        StockSFX stock;
        ShowSet show = DemoFactory(stock).buildDemoShow();
        if (sound.prepare) sound.prepare(show);
        const std::string& uid = sound.deviceUid;
        AudioIoConfig& io = show.options.emplace().io;
        io.primaryOutputDeviceUID = uid;
        io.bufferSamples = 1024; // headroom on a busy machine
        io.ensureMaps();
        for (auto& map : io.busMaps)
            map.deviceUID = uid;
        const auto encoded = json::encodePretty(show);
        return encoded.text && writeFileAtomically(document, *encoded.text);
    }

    std::optional<std::string> aim(QWidget* w, std::optional<QPoint> at, QWindow*& handle, QPoint& pos) {
        if (!w) return "no such control";
        const std::string name = w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
        if (!w->isVisible()) return name + " is not on screen";
        if (!w->isEnabled()) return name + " is disabled";
        QWidget* top = w->window();
        handle = top->windowHandle();
        if (!handle) return name + " has no window";
        pos = w->mapTo(top, at.value_or(w->rect().center()));
        QWidget* hit = top->childAt(pos);
        if (!hit) hit = top;
        if (hit != w && !w->isAncestorOf(hit))
            return name + " is covered by " + (hit ? hit->metaObject()->className() : std::string("nothing"));
        return std::nullopt;
    }

    TempFolder folder_;
    std::unique_ptr<app::QuorvaleApp> scene_;
    std::vector<int> loopEndedWith_;
    bool started_ = false;
};

} // namespace qv::test
