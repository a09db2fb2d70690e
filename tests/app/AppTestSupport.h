#pragma once
// What the application tests share: the QApplication (made before any store), the store on the dummy
// backend's manual clock, the menu bar built on it, and the real program started as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "app/QuorvaleApp.h"
#include "app/program/ProgramParts.h"
#include "platform/credentials/MemorySecretStore.h"
#include "board/BoardParts.h"
#include "control/hosts/BlePeripheral.h"
#include "support/BoardViews.h"
#include "editors/EditorsParts.h"
#include "engine/AudioEngine.h"
#include "import/ImportParts.h"
#include "settings/SettingsParts.h"
#include "shell/ShellParts.h"
#include "shell/ShellRoot.h"
#include "shell/ShowKeymap.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"
#include "shell/midi/MidiMapParts.h"
#include "stacks/StacksParts.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "support/GuiApp.h"
#include "support/RecordingAdvertiser.h"
#include "support/StoreRig.h"

namespace qv::test {

/// How a toggle item's text begins, checked and unchecked.
inline const QString kItemOn = QStringLiteral("\u2713  ");
inline const QString kItemOff = QStringLiteral("     ");

/// Makes the QApplication before the members that follow it, and unbinds the show keyboard from the
/// test's store after them.
struct GuiApp {
    GuiApp() { guiApp(); }
    ~GuiApp() { ShowKeymap::uninstallForTesting(); }
};

/// A main window with the full menu bar over a store of the rig; the sheets count as shown as the main
/// window's sheets show them.
struct MenuRig : GuiApp {
    /// `qlabImporter`: the store's workspace importer; none: the import is not offered.
    explicit MenuRig(QLabImporter::ImportFunction qlabImporter = {}) {
        rig.services.focus = ShowKeymap::focusService();
        rig.qlabImporter = std::move(qlabImporter);
        rig.start();
        services = shell::menuServices(*rig.store, ShellParts{});
        services.quit = [this] { ++quitRequests; };
        shell::fillMenuBar(window.menuBar(), services);
        window.resize(1440, 900);
    }
    AppStore& store() { return *rig.store; }
    /// The bar's top-level menu with this title (mnemonic ampersands disregarded).
    QMenu* menu(const QString& title) {
        for (QAction* a : window.menuBar()->actions())
            if (a->menu() && a->text().remove('&') == title) return a->menu();
        return nullptr;
    }
    QAction* command(const QString& menuTitle, const QString& title) {
        QMenu* m = menu(menuTitle);
        return m ? shell::findCommand(m, title) : nullptr;
    }

    StoreRig rig;
    shell::MenuServices services;
    QMainWindow window;
    int quitRequests = 0;
};

/// The application scene in this process, on the dummy backend's manual clock, in folders of its own with
/// in-memory settings; the main window is made of `parts` (placeholders where none are given).
struct SceneRig : GuiApp {
    SceneRig() {
        installSharedStockPack(folder / "support");
        QuorvalePaths::setBaseFolders(folder / "support", folder / "documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());
    }
    ~SceneRig() {
        if (scene) scene->store().files().waitForDraftWrites();
        scene.reset();
    }
    void start(std::vector<std::string> args = {"quorvales"},
               std::shared_ptr<audiohw::AudioHardware> hardware = nullptr) {
        app::SceneOptions options;
        options.arguments = std::move(args);
        options.hardware =
            hardware ? hardware : audiohw::DummyAudioHardware::create({dummyTestDevice()}, audiohw::DummyClock::manual);
        options.prompter = prompter;
        options.parts = parts;
        options.serviceParts = serviceParts;
        options.updater = updater;
        options.qlabImporter = qlabImporter;
        options.remote = remote;
        options.catchTerminationSignals = false;
        options.standardFolders = false;
        options.endEventLoop = [this](int status) { loopEndedWith.push_back(status); };
        scene = std::make_unique<app::QuorvaleApp>(std::move(options));
        ASSERT_TRUE(scene->start());
        QCoreApplication::processEvents();
    }
    /// The store and the main window of the started scene.
    AppStore& store() { return scene->store(); }
    ShellRoot& window() { return scene->mainWindow(); }
    void makeDirty() {
        AppStore& store = scene->store();
        store.document().registerUndo("Rename show");
        store.document().editShow([](ShowSet& s) { s.name = "Edited Show"; });
        store.document().markShowChanged();
        ASSERT_TRUE(store.document().isDirty());
    }
    TempFolder folder;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ShellParts parts;
    /// The parts over the run's update manager (the settings hub).
    std::function<void(ShellParts&, const AppServices&)> serviceParts;
    /// The update backend (set before start()); none: the build's.
    decltype(app::SceneOptions::updater) updater;
    /// The store's workspace importer (set before start()); none: no workspace import.
    QLabImporter::ImportFunction qlabImporter;
    /// The LAN host's keyring and advertising stay in the process, and its Bluetooth host has no radio.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<RecordingAdvertiser> advertiser = std::make_shared<RecordingAdvertiser>();
    RemoteControlOptions remote{secrets, advertiser,
                                []() -> std::unique_ptr<BlePeripheral> { return nullptr; }};
    std::unique_ptr<app::QuorvaleApp> scene;
    std::vector<int> loopEndedWith;
};

/// The main window as the program builds it: the board with its pad grid, the stacks workspace, the Cue
/// Editor, the import's sheets, the MIDI map and its learn banner, and the settings hub once the run's
/// update manager exists.
inline void addProgramParts(ShellParts& parts) {
    addBoardParts(parts, test::padGrid);
    addStacksParts(parts);
    addEditorsParts(parts);
    addImportParts(parts);
    addMidiMapParts(parts);
}

/// The whole scene (store, shell, main window with both workspaces), not yet started.
struct FullSceneRig : SceneRig {
    FullSceneRig() {
        addProgramParts(parts);
        serviceParts = addSettingsPartsWithServices;
    }
};

/// The program as it runs, with every part of its windows and its services (app/program/ProgramParts.h),
/// not yet started: its menus are the program's own.
struct ProgramSceneRig : SceneRig {
    ProgramSceneRig() {
        app::SceneOptions program;
        app::addProgramParts(program);
        parts = program.parts;
        serviceParts = program.serviceParts;
        qlabImporter = program.qlabImporter;
    }
    /// The bar's top-level menu with this title (mnemonic ampersands disregarded).
    QMenu* menu(const QString& title) {
        for (QAction* a : window().menuBar()->actions())
            if (a->menu() && a->text().remove('&') == title) return a->menu();
        return nullptr;
    }
    QAction* command(const QString& menuTitle, const QString& title) {
        QMenu* m = menu(menuTitle);
        return m ? shell::findCommand(m, title) : nullptr;
    }
};

/// Where a run of the real program keeps its files: its own home, data, configuration and documents.
struct ProgramHome {
    TempFolder folder;
    std::filesystem::path home() const { return folder / "home"; }
    std::filesystem::path data() const { return folder / "home" / "data"; }
    std::filesystem::path appSupport() const { return data() / QuorvalePaths::productFolder; }

    /// Offscreen (on the test's screen), on the dummy backend, in this home.
    QProcessEnvironment environment() const {
        std::filesystem::create_directories(home());
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home().string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(data().string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((home() / "config").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((home() / "runtime").string()));
        // The test's own offscreen screen where it names one.
        if (!env.value("QT_QPA_PLATFORM").startsWith("offscreen")) env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORVALES_AUDIO_BACKEND", "dummy");
        std::filesystem::create_directories(home() / "runtime");
        std::filesystem::permissions(home() / "runtime", std::filesystem::perms::owner_all);
        return env;
    }
    /// The stock sound pack put in place beforehand, so a start need not make it.
    void withStockPack() const { installSharedStockPack(data()); }
};

/// The program, started with `args`; its standard output and error are kept.
struct Program {
    explicit Program(const ProgramHome& home) { process.setProcessEnvironment(home.environment()); }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    void start(const QStringList& args) { process.start(QStringLiteral(QV_PROGRAM), args); }
    /// Waits (up to `ms`) until its standard output holds `text`.
    bool waitForOutput(const QString& text, int ms = 60000) {
        QDeadlineTimer deadline(ms);
        while (!out.contains(text)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return out.contains(text);
            process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return true;
    }
    /// SIGTERM, as the desktop session ends the program; false when it is not running (a process id of 0
    /// would signal the whole process group of the test run).
    bool terminate() {
        const qint64 pid = process.processId();
        return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0;
    }
    bool waitForExit(int ms = 60000) {
        const bool done = process.waitForFinished(ms);
        out += QString::fromUtf8(process.readAllStandardOutput());
        err += QString::fromUtf8(process.readAllStandardError());
        return done;
    }
    QProcess process;
    QString out, err;
};

/// The action shown as `text` in `menu` or one of its submenus, after the menu was asked to fill itself.
inline QAction* menuItem(QMenu* menu, const QString& text) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (shownMenuText(a->text()) == text) return a;
        if (a->menu())
            if (QAction* inner = menuItem(a->menu(), text)) return inner;
    }
    return nullptr;
}

} // namespace qv::test
