#pragma once
// A desktop of a test's own, from the test services' script: an X server with one screen of the size asked
// for and a window manager that frames every window with a title bar and keeps a panel's strip along the
// bottom edge out of the work area. Stopped (every process of it) when the object goes.
#include <QSize>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/ServicesScript.h"

namespace qv::test {

class OwnDesktop {
public:
    OwnDesktop(QSize screen, int panel) : dir_(serviceFolder("desktop")) {
        started_ =
            !dir_.empty() && runServicesScript("_qv_desktop_start " + dir_ + " " + std::to_string(screen.width()) +
                                               "x" + std::to_string(screen.height()) + " " + std::to_string(panel) +
                                               " " + std::to_string(kStartSeconds));
        if (started_) std::ifstream(dir_ + "/server.address") >> display_;
        started_ = started_ && !display_.empty();
    }
    ~OwnDesktop() {
        if (!dir_.empty()) runServicesScript("_qv_stop " + dir_);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

    bool started() const { return started_; }
    /// ":N"
    const std::string& display() const { return display_; }
    /// The window manager's process id (0 when not known).
    int windowManager() const {
        int pid = 0;
        if (started_) std::ifstream(dir_ + "/openbox.pid") >> pid;
        return pid;
    }

private:
    static constexpr int kStartSeconds = 20;
    std::string dir_, display_;
    bool started_ = false;
};

} // namespace qv::test
