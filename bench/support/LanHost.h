#pragma once
// The LAN host as the benchmarks run it: the real service on a free port with a known token, in front of
// a store's handler, with its keyring, advertiser and radio stood in; and Apache's ab, run to its end, with
// the counts read from its report.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "control/hosts/BlePeripheral.h"
#include "control/hosts/RemoteControlService.h"
#include "platform/credentials/MemorySecretStore.h"
#include "platform/settings/Settings.h"
#include "support/RecordingAdvertiser.h"
#include "support/RemoteFaces.h"

namespace qv::bench {

constexpr const char* kLanToken = "QV-ABCDEFGHJK";

struct LanHost {
    std::shared_ptr<SettingsStore> settingsStore = makeMemorySettingsStore();
    Settings settings{settingsStore};
    RemoteControlService service{settings, options()};

    /// Listening on a free port with kLanToken, `store`'s handler installed; check listening().
    explicit LanHost(AppStore& store) {
        service.setPort(0);
        service.setToken(kLanToken);
        service.setHandler(test::guardedRemote(store, service.hostFacts()));
        service.setEnabled(true);
        if (!service.isListening())
            std::printf("the host did not listen: %s\n", service.lastError().value_or("").c_str());
    }
    ~LanHost() { service.setEnabled(false); }
    bool listening() const { return service.isListening(); }

    static RemoteControlOptions options() {
        RemoteControlOptions o;
        o.secrets = std::make_shared<MemorySecretStore>();
        o.advertiser = std::make_shared<test::RecordingAdvertiser>();
        o.blePeripherals = []() -> std::unique_ptr<BlePeripheral> { return nullptr; }; // no radio here
        return o;
    }
};

/// What ab writes with `arguments` ("-c 32 -n 1000 ... URL"), the token's header given; blocks until it ends.
inline std::string runAb(const std::string& arguments) {
    std::string report;
    const std::string command = "ab -H 'X-Quorvales-Token: " + std::string(kLanToken) + "' " + arguments + " 2>&1";
    if (FILE* out = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, out))
            report.append(chunk, n);
        ::pclose(out);
    }
    return report;
}

/// The number after `label` in ab's report; 0 when the line is not there (ab leaves out a count of none).
inline long abCount(const std::string& report, const std::string& label) {
    const auto at = report.find(label);
    return at == std::string::npos ? 0 : std::strtol(report.c_str() + at + label.size(), nullptr, 10);
}

/// Of `requests` ab was asked for, those its report does not count as answered 200; all of them when it
/// did not finish.
inline long abNotAnswered(const std::string& report, long requests) {
    if (report.find("Complete requests:") == std::string::npos) {
        std::printf("ab did not finish:\n%s\n", report.c_str());
        return requests;
    }
    const long answered = abCount(report, "Complete requests:") - abCount(report, "Failed requests:") -
                          abCount(report, "Non-2xx responses:");
    return requests - std::max(answered, 0L);
}

} // namespace qv::bench
