#pragma once
// An updater the test answers by hand: it records each check and each update it was asked to present,
// and records a check date when told to.
#include <stdexcept>
#include <utility>
#include <vector>

#include "control/updates/Updater.h"

namespace qv::test {

class FakeUpdater final : public Updater {
public:
    struct Check {
        UpdateCheckKind kind;
        Done done;
    };
    std::vector<Check> checks;
    std::vector<UpdateCheckResult> presented;

    using Updater::Updater;

    void check(UpdateCheckKind kind, Done done) override { checks.push_back({kind, std::move(done)}); }
    void presentUpdate(const UpdateCheckResult& found) override { presented.push_back(found); }

    /// Ends the oldest open check with `result`; a check that reached the feed records `when`.
    void answer(UpdateCheckResult result, std::optional<TimePoint> when = std::nullopt) {
        if (checks.empty()) throw std::logic_error("no check to answer");
        Check c = std::move(checks.front());
        checks.erase(checks.begin());
        if (when) recordCheck(*when);
        c.done(result);
    }
    void setLastCheck(TimePoint when) { recordCheck(when); }
};

inline UpdateCheckResult upToDate() { return {UpdateCheckResult::Outcome::upToDate, {}, {}}; }
inline UpdateCheckResult newer(std::string version) {
    return {UpdateCheckResult::Outcome::newerVersion, std::move(version), {}};
}
inline UpdateCheckResult failed() { return {UpdateCheckResult::Outcome::failed, {}, "feed unreachable"}; }

} // namespace qv::test
