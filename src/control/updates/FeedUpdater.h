#pragma once
// The updater over the signed update feed (UpdateFeed.h). Each check fetches the version document and
// its signature over https, verifies the signature against the build's key before it reads the document,
// and says whether the release named there is newer than the running one. Nothing else is downloaded and
// nothing is run; an update found is only told to the operator, by the presenter.
//
// Failure texts (for the log) name the feed's host at most: never its address or the key.
//
// Threads: main thread only; the network answers there.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "control/updates/UpdateFeed.h"
#include "control/updates/Updater.h"

namespace qv {

struct UpdateFeedConfig {
    /// The version document's https address.
    std::string address;
    UpdateSigningKey key{};
    /// The running program's version, dotted numbers.
    std::string runningVersion;
    /// A check that has not ended by then fails, answered or not.
    std::chrono::milliseconds timeLimit{15'000};
    /// Tests only: plain http to a loopback address is allowed as well (the loopback feed).
    bool allowLoopbackHttp = false;
};

class FeedUpdater final : public Updater {
public:
    using Clock = std::function<TimePoint()>;
    /// Tells the operator about a newer release.
    using Presenter = std::function<void(const FeedRelease& release)>;

    static constexpr std::size_t kMaxDocumentBytes = 8192;
    static constexpr std::size_t kSignatureBytes = 64;

    FeedUpdater(Settings& settings, UpdateFeedConfig config, Presenter present,
                Clock now = &std::chrono::system_clock::now);
    ~FeedUpdater() override;

    void check(UpdateCheckKind kind, Done done) override;
    /// Hands the presenter the release the last check found (its version alone if `found` names another).
    void presentUpdate(const UpdateCheckResult& found) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The updater the build names: the feed's when both `address` and `key` are given, else the unconfigured
/// one (every check fails). A key that cannot be read is logged, and checks fail as unconfigured.
std::unique_ptr<Updater> makeUpdater(Settings& settings, std::string_view address, std::string_view key,
                                     std::string runningVersion, FeedUpdater::Presenter present);

} // namespace qv
