#pragma once
// The test services' own script (scripts/test-services.sh, named by QV_TEST_SERVICES_SCRIPT), for a test
// that starts a service of its own in a folder of its own and stops it again.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace qv::test {

/// Runs `call` (a function of the script and its arguments) with the script loaded; true when it
/// succeeded. False without the script.
inline bool runServicesScript(const std::string& call) {
    const char* path = std::getenv("QV_TEST_SERVICES_SCRIPT");
    return path && std::system(("bash -c \"source '" + std::string(path) + "' && " + call + "\"").c_str()) == 0;
}

/// A new folder under /tmp named after `name` (short: a socket path in it must stay short), or empty.
inline std::string serviceFolder(const std::string& name) {
    std::string pattern = "/tmp/qv-" + name + ".XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace qv::test
