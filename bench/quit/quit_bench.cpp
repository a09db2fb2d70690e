// How long quitting takes while long work runs: the time from Ctrl+Q (the quit its menu item asks for) and
// from SIGTERM until the process has ended, during an Audio Editor bounce (bench/support/TenMinuteMix.h)
// and during an Audio Editor import that extracts the audio of a twenty-minute film,
// against the same quit with nothing running, in the same run. Each case is this program again, running
// the whole program in a process of its own (offscreen, on the dummy backend's real-time clock), so the
// end timed is the process's own: the application object's wait for Qt's global pool included.
#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/QuorvaleApp.h"
#include "app/program/ProgramParts.h"
#include "control/hosts/BlePeripheral.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"
#include "platform/credentials/MemorySecretStore.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/SettingsStore.h"
#include "store/media/MiniDawBounces.h"
#include "store/media/MiniDawMedia.h"
#include "store/persistence/ProjectDraft.h"
#include "support/DummyEngineDrive.h"
#include "support/RecordingAdvertiser.h"
#include "support/ScriptedPrompter.h"
#include "support/SharedStockPack.h"
#include "support/TenMinuteMix.h"
#include "support/TestFiles.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFilmSeconds = 1200;
/// How long the work runs before the quit: long enough to be well under way.
constexpr int kRunBeforeQuitMs = 500;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// ---- The program, in the child process -------------------------------------------------------------

/// Runs the whole program; once its window is up starts `work` ("idle", "bounce", "import"), says so on
/// standard output and, for `how` "quit", asks to quit as Ctrl+Q does, printing when.
int runProgram(int argc, char** argv, const std::string& work, const std::string& how, const fs::path& folder) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A home of its own for each run; the media are shared.
    const fs::path home = folder / "homes" / (work + "-" + how);
    test::installSharedStockPack(home / "data");
    QuorvalePaths::setBaseFolders(home / "data", home / "Documents");
    SettingsStore::installStandard(makeMemorySettingsStore());

    app::SceneOptions options;
    options.arguments = {"quorvales"};
    options.hardware = audiohw::DummyAudioHardware::create({test::dummyTestDevice()}, audiohw::DummyClock::realtime);
    options.prompter = std::make_shared<test::ScriptedPrompter>();
    app::addProgramParts(options);
    options.remote =
        RemoteControlOptions{std::make_shared<MemorySecretStore>(), std::make_shared<test::RecordingAdvertiser>(),
                             []() -> std::unique_ptr<BlePeripheral> { return nullptr; }};
    options.standardFolders = false;
    app::QuorvaleApp scene(std::move(options));

    // Kept so that whether the work still ran at the quit can be told.
    QFuture<MiniDawBounces::Outcome> bouncing;
    QFuture<MiniDawMedia::ImportResult> importing;
    const auto running = [&] { return bouncing.isRunning() || importing.isRunning(); };
    QTimer::singleShot(0, &scene, [&] {
        if (work == "bounce")
            bouncing =
                MiniDawBounces::bounceToFileAsync(bench::tenMinuteMix(home), home / "mix.wav", MiniDawBounceFormat::wav,
                                                  {0, 600}, MiniDawBounces::UnreadableClips::refuse);
        else if (work == "import")
            importing = MiniDawMedia::importMediaAsync(folder / "film.mp4", std::nullopt);
        QTimer::singleShot(kRunBeforeQuitMs, &scene, [&] {
            std::printf("working %d\n", int(running()));
            std::fflush(stdout);
            if (how != "quit") return;
            std::printf("quitting %lld %d\n", static_cast<long long>(nowNs()), int(running()));
            std::fflush(stdout);
            scene.requestQuit();
        });
    });
    return scene.run();
}

// ---- The benchmark, in the parent process ----------------------------------------------------------

struct Ending {
    double seconds = -1;  // from the quit or the signal until the process had ended
    bool workRan = false; // the work was still running when the quit came
    bool cleanExit = false;
};

Ending timeQuit(const fs::path& self, const std::string& work, const std::string& how, const fs::path& folder) {
    Ending e;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromStdString(self.string()),
                {"--program", QString::fromStdString(work), QString::fromStdString(how),
                 QString::fromStdString(folder.string())});
    QByteArray out;
    std::int64_t asked = 0;
    const auto line = [&](const char* prefix) -> std::optional<QByteArray> {
        for (const QByteArray& l : out.split('\n'))
            if (l.startsWith(prefix)) return l;
        return std::nullopt;
    };
    while (!line(how == "quit" ? "quitting " : "working ")) {
        if (!child.waitForReadyRead(180000)) return e;
        out += child.readAllStandardOutput();
    }
    if (how == "quit") {
        const auto parts = line("quitting ")->split(' ');
        asked = parts.value(1).toLongLong();
        e.workRan = parts.value(2).trimmed() == "1";
    } else {
        e.workRan = line("working ")->split(' ').value(1).trimmed() == "1";
        asked = nowNs();
        ::kill(pid_t(child.processId()), SIGTERM);
    }
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        return e;
    }
    e.seconds = double(nowNs() - asked) * 1e-9;
    e.cleanExit = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return e;
}

bool makeFilm(const fs::path& out) {
    const std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=1:duration=" +
        std::to_string(int(kFilmSeconds)) +
        " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(int(kFilmSeconds)) +
        " -c:a aac -c:v mpeg4 -shortest '" + out.string() + "'";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--program") return runProgram(1, argv, argv[2], argv[3], argv[4]);

    QCoreApplication app(argc, argv);
    test::TempFolder folder;
    if (!makeFilm(folder / "film.mp4")) {
        std::fprintf(stderr, "the film could not be made (is ffmpeg missing? scripts/install-deps.sh)\n");
        return 1;
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    bool ok = true;
    std::printf("%-8s %-8s %10s  %s\n", "work", "ending", "seconds", "work still running when asked");
    double idle[2] = {0, 0};
    for (const char* work : {"idle", "bounce", "import"}) {
        for (int h = 0; h < 2; ++h) {
            const std::string how = h == 0 ? "quit" : "sigterm";
            const Ending e = timeQuit(self, work, how, folder.path());
            std::printf("%-8s %-8s %10.3f  %s\n", work, how.c_str(), e.seconds, e.workRan ? "yes" : "no");
            if (e.seconds < 0 || !e.cleanExit || (std::string(work) != "idle" && !e.workRan)) {
                std::fprintf(stderr, "%s/%s: the program did not run its work and end cleanly\n", work, how.c_str());
                ok = false;
                continue;
            }
            if (std::string(work) == "idle") {
                idle[h] = e.seconds;
                continue;
            }
            const char* name = h == 0 ? "ctrl_q" : "sigterm";
            std::printf("figure quit_%s_during_%s %.3f s target <=2\n", name, work, e.seconds);
            std::printf("figure quit_%s_during_%s_vs_idle %.2f x target none\n", name, work, e.seconds / idle[h]);
        }
    }
    return ok ? 0 : 1;
}
