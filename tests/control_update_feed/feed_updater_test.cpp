/*
 * Runs the feed-backed updater, and the update manager on top of it, against a small HTTP server
 * on the loopback interface. A test sets the server's answers for a version document and its
 * ".sig" companion, builds an updater from config(), starts a check and turns the event loop until
 * the result arrives. Releases put before the user land in presented, and the time of a successful
 * check lands in the settings store, so loops that expect such a time clear it first. Updater and
 * manager are given the same fixed clock, so a recorded time can be compared exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sodium.h>

#include <QCoreApplication>

#include "control/updates/FeedUpdater.h"
#include "control/updates/UpdateManager.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/LoopbackFeed.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using Outcome = UpdateCheckResult::Outcome;
using Framing = test::LoopbackFeed::Answer::Framing;

// 24 * 365 * 57 is 499,320 hours after the clock's epoch. The instant never moves during a run, so
// lastCheckDate() can be tested for equality rather than for a range.
const Updater::TimePoint kFeedNow = Updater::TimePoint(std::chrono::hours(24 * 365 * 57));
constexpr const char* kRunning = "2.3.0";

// Qt allows one application object per process, so it is a function-local static made on the first
// call and shared by all tests here. QCoreApplication keeps references to argc and argv, which is
// why those are static as well.
QCoreApplication& feedApp() {
    static int argc = 1;
    static char name[] = "qv_control_update_feed_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The version is spliced in without JSON escaping, so it must hold no quotes or backslashes. Build
// 77 and the notes address are fixed, and the expected FeedRelease values further down repeat
// them.
QByteArray versionDocument(const std::string& version) {
    return QByteArray::fromStdString(R"({"version":")" + version +
                                     R"(","build":77,"releaseNotes":"https://example.org/notes"})");
}

// GoogleTest builds a new fixture for each test, so settings, keys, server answers and presented
// start afresh while the application object lives on. Members are constructed in the order
// written: store has to come before settings, which is built from it.
struct FeedUpdaterTest : ::testing::Test {
    // First: the feed's server needs the application's event loop when it is made.
    QCoreApplication& app = feedApp();
    std::shared_ptr<SettingsStore> store = makeMemorySettingsStore();
    Settings settings{store};
    test::FeedKeys keys;
    test::LoopbackFeed feed;
    std::vector<FeedRelease> presented;

    // The 10 s limit is shorter than the 20 s that checkOnce() waits, so a check that hangs should
    // end with the updater's own failure before the helper gives up. Plain http has to be allowed
    // explicitly because the test server does not speak https.
    UpdateFeedConfig config(const std::string& path = "/feed.json") const {
        UpdateFeedConfig c;
        c.address = feed.address(path).toStdString();
        c.key = keys.publicKey;
        c.runningVersion = kRunning;
        c.timeLimit = 10s;
        c.allowLoopbackHttp = true;
        return c;
    }
    // The presenting callback captures the fixture, so an updater made here must not present
    // anything after the fixture is gone.
    std::unique_ptr<FeedUpdater> makeFeedUpdater(UpdateFeedConfig c) {
        return std::make_unique<FeedUpdater>(
            settings, std::move(c), [this](const FeedRelease& r) { presented.push_back(r); }, [] { return kFeedNow; });
    }
    /// One check to its end; fails the test if it does not end or answers inside check().
    UpdateCheckResult checkOnce(Updater& updater) {
        // The callback writes to this local by reference, which is sound as long as the check
        // answers before the function returns.
        std::optional<UpdateCheckResult> result;
        updater.check(UpdateCheckKind::userInitiated, [&](const UpdateCheckResult& r) { result = r; });
        EXPECT_FALSE(result) << "answered inside check()";
        EXPECT_TRUE(test::settleUntil([&] { return result.has_value(); }, std::chrono::seconds(20)))
            << "the check never ended";
        return result.value_or(UpdateCheckResult{Outcome::failed, {}, "(never ended)"});
    }
};

TEST_F(FeedUpdaterTest, ReportsOnlyAReleaseNewerThanTheRunningOne) {
    const struct {
        const char* feedVersion;
        Outcome expected;
    } cases[] = {
        {"2.4", Outcome::newerVersion}, {"2.3.0.1", Outcome::newerVersion}, {"10.0", Outcome::newerVersion},
        {"2.3.0", Outcome::upToDate},   {"2.3", Outcome::upToDate},         {"2.2.9", Outcome::upToDate},
        {"1.99", Outcome::upToDate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feedVersion);
        // Without this, a date left by the previous case would satisfy the lastCheckDate()
        // expectation even if this case recorded none.
        store->remove("qv.updates.lastCheckDate");
        feed.requests.clear();
        feed.publish("/feed.json", versionDocument(c.feedVersion), keys);
        auto updater = makeFeedUpdater(config());
        const UpdateCheckResult result = checkOnce(*updater);
        EXPECT_EQ(result.outcome, c.expected) << result.error;
        EXPECT_EQ(result.version, c.expected == Outcome::newerVersion ? c.feedVersion : "");
        // Either way the feed was reached, and only the two files were asked for.
        EXPECT_EQ(updater->lastCheckDate(), kFeedNow);
        // The document and its signature may be requested in either order, so a sorted copy is
        // compared. "/feed.json" is a prefix of "/feed.json.sig" and therefore sorts first.
        std::vector<std::string> asked = feed.requests;
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::string>{"/feed.json", "/feed.json.sig"}));
    }
    // The manager presents what the last check found: the document's build and notes come with it.
    feed.publish("/feed.json", versionDocument("3.0"), keys);
    auto updater = makeFeedUpdater(config());
    const UpdateCheckResult found = checkOnce(*updater);
    // The result passed in has the version but is not where build 77 and the notes come from; the
    // updater must have kept them from the check just made.
    updater->presentUpdate(found);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0], (FeedRelease{"3.0", 77, "https://example.org/notes"}));
}

TEST_F(FeedUpdaterTest, FeedThatCannotBeTrustedFailsAndRecordsNoCheck) {
    const QByteArray document = versionDocument("9.0");
    // This signature covers exactly these bytes, so the rows that alter the document and reuse it
    // must fail verification.
    const QByteArray signature = keys.sign(document);
    const test::FeedKeys stranger;
    const QByteArray malformed = R"({"version":"9.0",)";
    using A = test::LoopbackFeed::Answer;
    // Each row pairs the two answers with a piece of the expected error. A signature must be
    // exactly 64 bytes: 63 and 0 are reported with their size, while 65 is reported as over the
    // limit. The 9000 leading spaces push the document past 8192 bytes. Where both files answer
    // 500, the expected text names neither, so the row passes whichever failure is reported.
    const struct {
        const char* name;
        A doc;
        A sig;
        const char* why;
    } cases[] = {
        {"signed by another key", {200, document}, {200, stranger.sign(document)}, "bad signature"},
        {"document cut by a byte, served whole", {200, document.chopped(1)}, {200, signature}, "bad signature"},
        {"document changed after signing", {200, versionDocument("9.1")}, {200, signature}, "bad signature"},
        {"document cut off in transfer",
         {200, document.left(20), Framing::cutShort},
         {200, signature},
         "the version document: RemoteHostClosedError"},
        {"signature of 63 bytes", {200, document}, {200, signature.chopped(1)}, "the signature is 63 bytes, not 64"},
        {"empty signature", {200, document}, {200, {}}, "the signature is 0 bytes, not 64"},
        {"signature of 65 bytes", {200, document}, {200, signature + "x"}, "the signature is larger than 64 bytes"},
        {"signature of 65 bytes, unannounced",
         {200, document},
         {200, signature + "x", Framing::closeDelimited},
         "the signature is larger than 64 bytes"},
        {"document over the limit",
         {200, QByteArray(9000, ' ') + document},
         {200, signature},
         "the version document is larger than 8192 bytes"},
        {"document over the limit, unannounced",
         {200, QByteArray(9000, ' ') + document, Framing::closeDelimited},
         {200, signature},
         "the version document is larger than 8192 bytes"},
        {"document not found", {404, "gone"}, {200, signature}, "the version document answered HTTP 404"},
        {"signature not found", {200, document}, {404, "gone"}, "the signature answered HTTP 404"},
        {"server error", {500, "oops"}, {500, "oops"}, "answered HTTP 500"},
        {"no content", {204, {}}, {200, signature}, "the version document answered HTTP 204"},
        {"malformed JSON, signed", {200, malformed}, {200, keys.sign(malformed)}, "the version document is unreadable"},
        // The signature is checked first: a forged document is never parsed.
        {"malformed JSON, forged", {200, malformed}, {200, stranger.sign(malformed)}, "bad signature"},
        {"signed document without a version",
         {200, "{}"},
         {200, keys.sign("{}")},
         "the version document is unreadable"},
    };
    // 32 key bytes become 64 hex digits, plus one byte for the terminating zero.
    char hexKey[65];
    sodium_bin2hex(hexKey, sizeof hexKey, keys.publicKey.data(), keys.publicKey.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the whole map drops the previous case's answers, including their framing.
        feed.answers = {{"/feeds/stable.json", c.doc}, {"/feeds/stable.json.sig", c.sig}};
        auto updater = makeFeedUpdater(config("/feeds/stable.json"));
        const UpdateCheckResult result = checkOnce(*updater);
        EXPECT_EQ(result.outcome, Outcome::failed);
        // The log learns the host and the fault, never the address's path or the key.
        EXPECT_THAT(result.error, AllOf(HasSubstr("update feed 127.0.0.1: "), HasSubstr(c.why),
                                        Not(HasSubstr("stable")), Not(HasSubstr(hexKey))));
        // The stored date is deliberately not cleared between cases: no case may record one, so a
        // date written by an earlier row would also show up here.
        EXPECT_EQ(updater->lastCheckDate(), std::nullopt);
        updater->presentUpdate({Outcome::newerVersion, "9.0", {}}); // nothing found: the version alone
        // The call to back() below needs a non-empty vector, so this has to stop the test. The
        // vector grows by one entry per case, hence back() rather than the first element.
        ASSERT_FALSE(presented.empty());
        EXPECT_EQ(presented.back(), (FeedRelease{"9.0", {}, ""}));
    }
}

TEST_F(FeedUpdaterTest, SilentOrStalledFeedFailsAtTheTimeLimit) {
    // The limit covers the whole check, not only the wait for a first byte.
    for (const Framing framing : {Framing::silent, Framing::stalls}) {
        SCOPED_TRACE(int(framing));
        feed.publish("/feed.json", versionDocument("9.0"), keys);
        // Changing the framing after publishing leaves the document correctly signed and the
        // signature answered normally, so the delayed document is the one reason for failure.
        feed.answers["/feed.json"].framing = framing;
        UpdateFeedConfig c = config();
        // The limit is quoted in the expected error, so the two must be changed together. It also
        // keeps each pass short compared with the 20 s wait in checkOnce().
        c.timeLimit = 300ms;
        auto updater = makeFeedUpdater(c);
        const UpdateCheckResult result = checkOnce(*updater);
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_EQ(result.error, "update feed 127.0.0.1: no answer within 300 ms");
        EXPECT_EQ(updater->lastCheckDate(), std::nullopt);
    }
}

TEST_F(FeedUpdaterTest, AddressesOtherThanHttpsAreNeverFetched) {
    // A valid, signed, newer release is on offer, so an address that was wrongly fetched would
    // show up as a request and not pass for an ordinary failure.
    feed.publish("/feed.json", versionDocument("9.0"), keys);
    const std::string loopbackHttp = feed.address("/feed.json").toStdString();
    // The first row has the override off; the rest have it on and must still be refused. The
    // override therefore covers neither other hosts, nor the name localhost, nor ftp to the
    // loopback address. Addresses without a host give an error that names none.
    const struct {
        std::string address;
        bool override;
        const char* error;
    } cases[] = {
        {loopbackHttp, false, "update feed 127.0.0.1: the address is not https"},
        {"http://example.org/feed.json", true, "update feed example.org: the address is not https"},
        {"http://localhost/feed.json", true, "update feed localhost: the address is not https"},
        {"ftp://127.0.0.1/feed.json", true, "update feed 127.0.0.1: the address is not https"},
        {"file:///etc/quorvales/feed.json", true, "update feed: the address is unreadable"},
        {"feed.json", true, "update feed: the address is unreadable"},
        {"", true, "update feed: the address is unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The local variable hides the fixture's method of the same name, so the method has to be
        // called through this.
        UpdateFeedConfig config = this->config();
        config.address = c.address;
        config.allowLoopbackHttp = c.override;
        auto updater = makeFeedUpdater(config);
        EXPECT_EQ(checkOnce(*updater), (UpdateCheckResult{Outcome::failed, {}, c.error}));
    }
    EXPECT_TRUE(feed.requests.empty());
}

TEST_F(FeedUpdaterTest, BuildSettingsPickTheBackend) {
    feed.publish("/feed.json", versionDocument("9.0"), keys);
    char hexKey[65];
    sodium_bin2hex(hexKey, sizeof hexKey, keys.publicKey.data(), keys.publicKey.size());
    const std::string address = feed.address("/feed.json").toStdString();
    const auto present = [](const FeedRelease&) {};
    // A missing address, a missing key and an unreadable key all lead to the same answer. The last
    // row has both parts valid, and its different error shows that the feed backend was chosen.
    const struct {
        std::string address;
        std::string key;
        const char* error;
    } cases[] = {
        {"", "", "No update feed is configured"},
        {address, "", "No update feed is configured"},
        {"", hexKey, "No update feed is configured"},
        {address, "not a key", "No update feed is configured"},
        // The build's backend has no loopback override: the test feed's plain http is refused.
        {address, hexKey, "update feed 127.0.0.1: the address is not https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + " / " + c.key);
        // checkOnce() also requires that the answer does not come inside check(), so that rule is
        // tested for the unconfigured backend as well.
        auto updater = makeUpdater(settings, c.address, c.key, kRunning, present);
        EXPECT_EQ(checkOnce(*updater).error, c.error);
    }
    EXPECT_TRUE(feed.requests.empty());
}

TEST_F(FeedUpdaterTest, UpdaterGoneBeforeTheAnswerNeverAnswers) {
    feed.publish("/feed.json", versionDocument("9.0"), keys);
    feed.answers["/feed.json"].framing = Framing::silent;
    // Declared outside both blocks because the callbacks hold a reference to it and the final wait
    // must be able to see a late write.
    bool answered = false;
    {
        auto updater = makeFeedUpdater(config());
        updater->check(UpdateCheckKind::userInitiated, [&](const UpdateCheckResult&) { answered = true; });
        // Both requests must have reached the server before the updater is destroyed; otherwise
        // the block might test a check that had not really begun. The silent document keeps the
        // check from completing meanwhile.
        ASSERT_TRUE(test::settleUntil([&] { return feed.requests.size() == 2; }, std::chrono::seconds(10)));
    }
    // A refused address answers on a later turn too, so it can be dropped the same way.
    {
        UpdateFeedConfig refused = config();
        refused.allowLoopbackHttp = false;
        auto updater = makeFeedUpdater(refused);
        updater->check(UpdateCheckKind::userInitiated, [&](const UpdateCheckResult&) { answered = true; });
    }
    // The condition is never true, so this waits the full 300 ms and gives a wrongly surviving
    // callback time to run. Its return value has no meaning here.
    test::settleUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(answered);
}

// ---- The update manager on the feed backend, as the Updates pane and the menu command drive it.

struct FeedManagerTest : FeedUpdaterTest {
    // Members are destroyed in reverse order, the manager before this pointer, and both before the
    // settings and server of the base fixture.
    std::shared_ptr<FeedUpdater> updater;
    std::unique_ptr<UpdateManager> manager;
    // The manager reads this through a callback at the moment it asks, so a test can change it
    // after start() or during a check.
    bool showActive = false;

    // Calling this again replaces updater and manager but keeps the settings store and showActive,
    // so a recorded date and the show state carry over. The returned reference is valid until the
    // next call.
    UpdateManager& start() {
        updater = makeFeedUpdater(config());
        manager = std::make_unique<UpdateManager>(settings, updater, [] { return kFeedNow; });
        manager->setShowIsActive([this] { return showActive; });
        return *manager;
    }
    // Judges by the status line alone, so it is also true before a check has begun. Wait on it
    // only once the checking line is known to have been shown.
    bool settled() const {
        const auto& s = manager->statusMessage();
        return s != UpdateManager::kCheckingNow && s != UpdateManager::kCheckingInBackground;
    }
};

TEST_F(FeedManagerTest, CheckNowEndsWithTheLineOfWhatTheFeedSaid) {
    const QByteArray newer = versionDocument("2.4");
    // In the last row the document says 2.4 but the signature was made over the 2.5 document, so
    // the check fails and neither records a date nor presents anything.
    const struct {
        const char* name;
        QByteArray doc;
        QByteArray sig;
        const char* status;
        bool recorded;
        bool presents;
    } cases[] = {
        {"newer", newer, keys.sign(newer), "Update check complete", true, true},
        {"same version", versionDocument(kRunning), keys.sign(versionDocument(kRunning)), "Quorvales is up to date",
         true, false},
        {"older", versionDocument("2.2"), keys.sign(versionDocument("2.2")), "Quorvales is up to date", true, false},
        {"bad signature", newer, keys.sign(versionDocument("2.5")), "Update check could not complete", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->remove("qv.updates.lastCheckDate");
        presented.clear();
        feed.answers = {{"/feed.json", {200, c.doc}}, {"/feed.json.sig", {200, c.sig}}};
        start();
        showActive = true; // the operator's own check runs over a show, and its update is shown
        manager->checkNow();
        // No event loop turn has run since checkNow(), so the line must change inside that call.
        // This also makes the settled() wait below meaningful.
        EXPECT_EQ(manager->statusMessage(), "Checking for updates\u2026");
        ASSERT_TRUE(test::settleUntil([&] { return settled(); }, std::chrono::seconds(20)));
        EXPECT_EQ(manager->statusMessage(), c.status);
        EXPECT_EQ(manager->lastCheckedText() != "Not checked yet", c.recorded);
        EXPECT_EQ(presented.size(), c.presents ? 1u : 0u);
        if (c.presents) {
            EXPECT_EQ(presented[0], (FeedRelease{"2.4", 77, "https://example.org/notes"}));
        }
    }
}

TEST_F(FeedManagerTest, LaunchCheckOnTheFeed) {
    // A failed launch check puts back the line it replaced.
    feed.publish("/feed.json", versionDocument("2.4"), keys);
    // A well-formed signature over other text makes the check fail at verification, not at the
    // size test.
    feed.answers["/feed.json.sig"].body = keys.sign("something else");
    start();
    manager->setStatusMessage("Sound server connected");
    // Every line shown, in order: on a fast machine the check can fail and put its line back within the
    // turn that sees the feed asked.
    std::vector<std::string> shown;
    // changed may fire without a new status line, so repeats are dropped and shown holds
    // transitions. The connection ends when the second start() destroys this manager, while shown
    // is still in scope.
    QObject::connect(manager.get(), &UpdateManager::changed, [&] {
        if (shown.empty() || shown.back() != manager->statusMessage()) shown.push_back(manager->statusMessage());
    });
    manager->requestLaunchCheckIfNeeded();
    // settled() is already true while the line reads "Sound server connected", so the request has
    // to be seen before waiting for the end.
    ASSERT_TRUE(test::settleUntil([&] { return !feed.requests.empty(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(test::settleUntil([&] { return settled(); }, std::chrono::seconds(20)));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Checking for updates in the background\u2026", "Sound server connected"}));
    EXPECT_EQ(manager->statusMessage(), "Sound server connected");
    EXPECT_FALSE(manager->launchBackgroundCheckInFlight());

    // A newer release found after show audio started is not put in front of the operator.
    feed.publish("/feed.json", versionDocument("2.4"), keys);
    presented.clear();
    start();
    // Show audio starts while the feed is being asked: against a local feed the whole check can start and end
    // within one turn of a wait, so the feed itself starts it.
    feed.requests.clear();
    // showActive is still false when the check is requested and turns true when the server is
    // asked, so the prompt can be held back only if the manager looks again once the answer is in.
    feed.onRequest = [&](const std::string&) { showActive = true; };
    manager->requestLaunchCheckIfNeeded();
    ASSERT_TRUE(test::settleUntil([&] { return !feed.requests.empty(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(test::settleUntil([&] { return settled(); }, std::chrono::seconds(20)));
    EXPECT_EQ(manager->statusMessage(),
              "Update available \u2014 automatic prompt suppressed because show audio is active");
    EXPECT_TRUE(presented.empty());
    // Holding back the prompt does not undo the check: its time is still recorded.
    EXPECT_NE(manager->lastCheckedText(), "Not checked yet");
}

} // namespace
} // namespace qv
