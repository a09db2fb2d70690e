#pragma once
// A sound server of a test's own, from the same script as the shared one (scripts/test-services.sh),
// that the test may stop and start: PulseAudio, or PipeWire's for the PipeWire run.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/ServicesScript.h"

namespace qv::audiohw::test {

class OwnServer {
public:
    OwnServer() : dir_(qv::test::serviceFolder("own-server")) {}
    ~OwnServer() {
        stop();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    /// The same kind of server as the shared one: PulseAudio, or PipeWire's for the PipeWire run. The
    /// script gives up after kStartSeconds with its reason on standard error.
    bool start() {
        return !dir_.empty() && script("_qv_" + kind() + "_start " + dir_ + " " + std::to_string(kStartSeconds)) &&
               read();
    }
    /// Returns once every process of the server is gone.
    void stop() {
        if (pid_ > 0) script("_qv_stop " + dir_);
        pid_ = 0;
    }
    const std::string& address() const { return address_; }
    /// The address the server will listen on once started (the script's own layout for a short folder).
    std::string plannedAddress() const {
        return "unix:" + dir_ + (kind() == "pipewire" ? "/runtime/pulse/native" : "/runtime/native");
    }

private:
    static std::string kind() {
        const char* which = getenv("QV_TEST_SOUND_SERVER");
        return which && std::string(which) == "pipewire" ? "pipewire" : "pulse";
    }
    static bool script(const std::string& call) { return qv::test::runServicesScript(call); }
    bool read() {
        std::ifstream(dir_ + "/server.pid") >> pid_;
        std::ifstream(dir_ + "/server.address") >> address_;
        return pid_ > 0 && !address_.empty();
    }
    static constexpr int kStartSeconds = 20; // twice, and the waits between, stay well inside CTest's timeout
    std::string dir_, address_;
    pid_t pid_ = 0;
};

} // namespace qv::audiohw::test
