#pragma once
// An X server's display for the tests of the real program in a real window, and the tools that act on it
// (xdotool for the pointer, the keys and the windows; ffmpeg's X11 grabber for the pixels): the private
// Xvfb of `make test` (no window manager), or an X server of a test's own, alone or with a window manager
// that draws title bars, from the same script as the shared services (scripts/test-services.sh).
#include <QDeadlineTimer>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/ServicesScript.h"

namespace qv::test {

/// The private X server's display and the tools that act on it.
class XDisplay {
public:
    /// A visible top-level window: its X id, its name and where it lies.
    struct Window {
        QString id;
        QString name;
        QRect frame;
    };

    explicit XDisplay(QString display) : display_(std::move(display)) {}
    const QString& name() const { return display_; }

    /// Runs `program` on this display; its standard output, or nothing (with `why`) when it failed.
    std::optional<QString> run(const QString& program, const QStringList& args, QString* why = nullptr) const {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        const bool done = p.waitForFinished(15000);
        if (done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return QString::fromUtf8(p.readAllStandardOutput());
        if (why)
            *why = program + " " + args.join(' ') + ": " +
                   (done ? QString::fromUtf8(p.readAllStandardError()) : QStringLiteral("no answer"));
        if (!done) {
            p.kill();
            p.waitForFinished(1000);
        }
        return std::nullopt;
    }
    std::optional<QString> xdotool(const QStringList& args, QString* why = nullptr) const {
        return run("xdotool", args, why);
    }

    /// The visible top-level windows of process `pid`.
    std::vector<Window> windowsOf(qint64 pid) const {
        std::vector<Window> out;
        const auto ids = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)});
        for (const QString& id : ids ? ids->split('\n', Qt::SkipEmptyParts) : QStringList()) {
            const auto shell = xdotool({"getwindowgeometry", "--shell", id});
            if (!shell) continue;
            QMap<QString, int> g;
            for (const QString& line : shell->split('\n', Qt::SkipEmptyParts))
                g[line.section('=', 0, 0)] = line.section('=', 1).toInt();
            const auto name = xdotool({"getwindowname", id});
            out.push_back({id, name ? name->trimmed() : QString(), QRect(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"])});
        }
        return out;
    }

    /// The visible top-level window of process `pid` at least `smallest` large, within `ms`.
    std::optional<QRect> windowOf(qint64 pid, QSize smallest, int ms, QString* why) const {
        QDeadlineTimer deadline(ms);
        do {
            for (const Window& w : windowsOf(pid))
                if (w.frame.width() >= smallest.width() && w.frame.height() >= smallest.height()) return w.frame;
            QTest::qWait(100);
        } while (!deadline.hasExpired());
        if (why) *why = "no window of the program on " + display_;
        return std::nullopt;
    }

    /// The window that has the keyboard, as the X server says.
    QString focused() const {
        const auto id = xdotool({"getwindowfocus"});
        return id ? id->trimmed() : QString();
    }

    /// The screen's pixels in `area`, taken with ffmpeg's X11 grabber.
    QImage grab(const QRect& area, const std::filesystem::path& to, QString* why) const {
        const auto file = QString::fromStdString(to.string());
        if (!run("ffmpeg",
                 {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                  QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), "-i",
                  QStringLiteral("%1+%2,%3").arg(display_).arg(area.x()).arg(area.y()), "-frames:v", "1", file},
                 why))
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

private:
    QString display_;
};

/// An X server of the test's own, alone or with a window manager that draws title bars and frames (the
/// test services' desktop, at the shared server's size and without a panel), started and stopped through
/// the test services' script. A test that moves the keyboard between windows needs a display of its own:
/// the X keyboard focus is one for the whole display.
class OwnDisplay {
public:
    enum class Manager { none, openbox };
    explicit OwnDisplay(Manager manager) : manager_(manager), dir_(serviceFolder("own-display")) {}
    ~OwnDisplay() {
        if (started_) runServicesScript("_qv_stop " + dir_);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    /// Starts the server (and the window manager); the display (":N"), or nothing when it did not start
    /// (the script says why on standard error).
    std::optional<QString> start() {
        const std::string call = manager_ == Manager::openbox ? "_qv_desktop_start " + dir_ + " 1600x1000 0 30"
                                                              : "_qv_xvfb_start " + dir_ + " 30";
        if (dir_.empty() || !runServicesScript(call)) return std::nullopt;
        started_ = true;
        std::string display;
        std::ifstream(dir_ + "/server.address") >> display;
        if (display.empty()) return std::nullopt;
        return QString::fromStdString(display);
    }

private:
    Manager manager_;
    std::string dir_;
    bool started_ = false;
};

} // namespace qv::test
