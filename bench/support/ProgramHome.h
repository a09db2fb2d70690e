#pragma once
// The folders of a benchmark's program: its data folder (holding the stock pack and the working draft), its
// documents, configuration and runtime folders, under one temporary home, with settings in memory.
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>

#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "store/persistence/ProjectDraft.h"
#include "support/SharedStockPack.h"
#include "support/TestFiles.h"

namespace qv::bench {

struct ProgramHome {
    test::TempFolder folder;
    std::filesystem::path data = folder / "data";

    ProgramHome() {
        test::installSharedStockPack(data);
        QuorvalePaths::setBaseFolders(data, folder / "Documents");
        QuorvalePaths::resetMigrationForTesting();
        SettingsStore::installStandard(makeMemorySettingsStore());
        ProjectDraft::resetForTesting();
    }
    /// The environment of the program launched in these folders, offscreen on the dummy backend.
    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        const auto runtime = folder / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        env.insert("HOME", QString::fromStdString(folder.path().string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORVALES_AUDIO_BACKEND", "dummy");
        return env;
    }
};

} // namespace qv::bench
