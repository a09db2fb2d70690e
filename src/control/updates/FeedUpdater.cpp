/*
 * Checks a signed release feed and reports through a callback whether a newer version exists. The
 * address is judged once, in the constructor, and a refused one is answered without touching the
 * network. Otherwise check() starts a FeedFetch, which ends with the document and its signature or
 * with a failure text; evaluate() then verifies, parses and compares, and deliver() posts the
 * result to the event loop. A newer release is remembered in Impl, so that presentUpdate() can
 * show more than the version the result carries.
 */
#include "control/updates/FeedUpdater.h"

#include <sodium.h>

#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <optional>

namespace qv {

namespace {

// Applies to each of the two downloads separately.
constexpr int kMaxFeedRedirects = 3;

UpdateCheckResult failedCheck(std::string why) { return {UpdateCheckResult::Outcome::failed, {}, std::move(why)}; }

/// One check: the version document and its signature, fetched side by side within one time limit. It
/// ends once, with the bytes of both or with why not, and then deletes itself.
class FeedFetch final : public QObject {
public:
    using Ended = std::function<void(std::string failure, const QByteArray& document, const QByteArray& signature)>;

    FeedFetch(QNetworkAccessManager& network, const QUrl& document, const QUrl& signature,
              std::chrono::milliseconds timeLimit, const std::string& version, Ended ended, QObject* parent)
        : QObject(parent), ended_(std::move(ended)) {
        document_ = {nullptr, {}, static_cast<qsizetype>(FeedUpdater::kMaxDocumentBytes), "the version document"};
        signature_ = {nullptr, {}, static_cast<qsizetype>(FeedUpdater::kSignatureBytes), "the signature"};
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this,
                [this, timeLimit] { end("no answer within " + std::to_string(timeLimit.count()) + " ms"); });
        // Started before either request, so a single limit covers both downloads together,
        // redirects included.
        deadline_.start(timeLimit);
        start(document_, network, document, version);
        // If the first start has already ended the check, a second request would never be cleaned
        // up, since end() does its work once.
        if (!over_) start(signature_, network, signature, version);
    }

private:
    // The state of one transfer. The signal handlers keep a reference to it, so it has to be a
    // member of the fetch and not a local. The reply is null before start() and again after end().
    struct Download {
        QNetworkReply* reply = nullptr;
        QByteArray bytes;
        qsizetype limit = 0;
        const char* what = "";
        bool done = false;
    };

    void start(Download& d, QNetworkAccessManager& network, const QUrl& url, const std::string& version) {
        QNetworkRequest request(url);
        // https never gives way to plain http; the loopback feed of the tests stays on its own origin.
        const auto redirects = url.scheme() == QLatin1String("https") ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                      : QNetworkRequest::SameOriginRedirectPolicy;
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirects);
        request.setMaximumRedirectsAllowed(kMaxFeedRedirects);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString("Quorvales/" + version));
        d.reply = network.get(request);
        // One byte over the limit is enough to know it is too large; the rest stays unread.
        d.reply->setReadBufferSize(d.limit + 1);
        // Gives up as soon as the headers announce too much. The length may be absent or wrong, so
        // take() counts the bytes that really arrive as well.
        connect(d.reply, &QNetworkReply::metaDataChanged, this, [this, &d] {
            bool known = false;
            const qlonglong length = d.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > d.limit) tooLarge(d);
        });
        connect(d.reply, &QNetworkReply::readyRead, this, [this, &d] { take(d); });
        connect(d.reply, &QNetworkReply::finished, this, [this, &d] { finished(d); });
    }

    void take(Download& d) {
        // Reads at most one byte past the limit. With a limit of 64 and 60 bytes held it asks for
        // 5, and a 65th byte ends the check.
        d.bytes += d.reply->read(d.limit + 1 - d.bytes.size());
        if (d.bytes.size() > d.limit) tooLarge(d);
    }

    void tooLarge(Download& d) { end(std::string(d.what) + " is larger than " + std::to_string(d.limit) + " bytes"); }

    void finished(Download& d) {
        if (over_) return;
        const QVariant status = d.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Qt also reports an error for statuses such as 404. Those fall through to be reported by
        // number, while failures without such a status, for example an unknown host or a
        // connection cut during a 200 answer, are reported by error name.
        if (d.reply->error() != QNetworkReply::NoError && !(status.isValid() && status.toInt() >= 300)) {
            // The reply's own error text quotes the address; the error's name does not.
            const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(d.reply->error());
            end(std::string(d.what) + ": " + (name ? name : "network error " + std::to_string(d.reply->error())));
            return;
        }
        // Just 200 is accepted: a 204 or 206 is no whole document. A missing status converts to 0
        // and fails here too.
        if (status.toInt() != 200) {
            end(std::string(d.what) + " answered HTTP " + std::to_string(status.toInt()));
            return;
        }
        // Fetches what is still buffered when the reply finishes. This may take the download over
        // its limit and end the check, hence the test that follows.
        take(d);
        if (over_) return;
        d.done = true;
        // Whichever download finishes last ends the check; the empty text stands for success.
        if (document_.done && signature_.done) end({});
    }

    // The single way out for success, failure and timeout. The first call wins and later ones
    // return at once, so the callback runs once.
    void end(std::string failure) {
        if (over_) return;
        over_ = true;
        deadline_.stop();
        for (Download* d : {&document_, &signature_}) {
            if (!d->reply) continue;
            // Disconnected before the abort, because abort() emits finished at once and would call
            // back into this object.
            disconnect(d->reply, nullptr, this, nullptr);
            if (!d->reply->isFinished()) d->reply->abort();
            d->reply->deleteLater();
            d->reply = nullptr;
        }
        // Deferred, because this runs inside a signal of the timer or of a reply; the object stays
        // valid for the callback below.
        deleteLater();
        // Last: the updater may be gone once this returns.
        ended_(std::move(failure), document_.bytes, signature_.bytes);
    }

    Download document_;
    Download signature_;
    QTimer deadline_;
    Ended ended_;
    bool over_ = false;
};

} // namespace

struct FeedUpdater::Impl {
    UpdateFeedConfig config;
    Presenter present;
    Clock now;
    QUrl document;
    QUrl signature;
    /// Why the address is never fetched; none when it may be.
    std::optional<std::string> refusal;
    /// The failure texts' prefix: the host alone.
    std::string logName;
    std::optional<FeedRelease> found;
    std::unique_ptr<QNetworkAccessManager> network;
    /// Parent of the checks in flight and of the answers not yet delivered: destroyed first, so none
    /// outlives the updater.
    QObject context;

    // Turns a finished fetch into a result. The order matters: transport failure, signature size,
    // signature, parsing, comparison, each step relying on the ones before.
    UpdateCheckResult evaluate(const std::string& failure, const QByteArray& bytes, const QByteArray& sig) {
        if (!failure.empty()) return failedCheck(logName + failure);
        // The verify function takes no signature length and reads a fixed number of bytes, so a
        // short signature would be read past its end.
        if (sig.size() != static_cast<qsizetype>(kSignatureBytes))
            return failedCheck(logName + "the signature is " + std::to_string(sig.size()) + " bytes, not " +
                               std::to_string(kSignatureBytes));
        // Not a byte of the document is read before it is known to be the publisher's.
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                        reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        static_cast<unsigned long long>(bytes.size()), config.key.data()) != 0)
            return failedCheck(logName + "bad signature on the version document");
        const auto release = parseFeedDocument(std::string_view(bytes.constData(), bytes.size()));
        if (!release) return failedCheck(logName + "the version document is unreadable");
        const auto order = compareDottedVersions(release->version, config.runningVersion);
        if (!order) return failedCheck(logName + "the running version is not dotted numbers");
        // The same version or an older one in the feed counts as up to date, so a downgrade is
        // never offered.
        if (*order > 0) {
            // Kept for presentUpdate(). A later check that finds nothing newer leaves it in place.
            found = *release;
            return {UpdateCheckResult::Outcome::newerVersion, release->version, {}};
        }
        return {UpdateCheckResult::Outcome::upToDate, {}, {}};
    }

    /// `done` runs on a later turn of the event loop, never inside the network's own signals.
    void deliver(Done done, UpdateCheckResult result) {
        QMetaObject::invokeMethod(
            &context, [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    }
};

FeedUpdater::FeedUpdater(Settings& settings, UpdateFeedConfig config, Presenter present, Clock now)
    : Updater(settings), impl_(std::make_unique<Impl>()) {
    // A repeated start returns 1 and is fine; only a negative value means failure.
    if (sodium_init() < 0) qWarning("libsodium did not start: every update check will fail its signature");
    Impl& f = *impl_;
    f.config = std::move(config);
    f.present = std::move(present);
    f.now = std::move(now);
    // Strict mode makes a malformed address invalid; the default mode would try to repair it.
    f.document = QUrl(QString::fromStdString(f.config.address), QUrl::StrictMode);
    const QString scheme = f.document.scheme();
    const QString host = f.document.host();
    f.logName = "update feed " + host.toStdString() + ": ";
    // Without a host there is nothing to name in the failure texts, so the prefix is shortened.
    if (!f.document.isValid() || host.isEmpty()) {
        f.logName = "update feed: ";
        f.refusal = "the address is unreadable";
    } else if (scheme != QLatin1String("https") &&
               !(scheme == QLatin1String("http") && f.config.allowLoopbackHttp && QHostAddress(host).isLoopback())) {
        f.refusal = "the address is not https";
    }
    f.signature = f.document;
    // Extends the path, not the whole address, so a query stays behind it: "/feed.json?a=1" gives
    // "/feed.json.sig?a=1", and an empty path gives "/.sig".
    f.signature.setPath((f.document.path().isEmpty() ? QStringLiteral("/") : f.document.path()) +
                        QStringLiteral(".sig"));
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::check(UpdateCheckKind, Done done) {
    Impl& f = *impl_;
    // A refusal is delivered on a later turn like every other answer, so callers see one order of
    // events. It is not recorded as a check.
    if (f.refusal) {
        f.deliver(std::move(done), failedCheck(f.logName + *f.refusal));
        return;
    }
    // Created on the first check that needs it and reused by later ones.
    if (!f.network) {
        f.network = std::make_unique<QNetworkAccessManager>();
        // The loopback feed is this computer: no proxy in between.
        if (f.document.scheme() == QLatin1String("http")) f.network->setProxy(QNetworkProxy::NoProxy);
    }
    // Holding a plain pointer to the updater works because the fetch is a child of the context
    // object, which is destroyed with the updater.
    const auto ended = [this, done = std::move(done)](std::string failure, const QByteArray& bytes,
                                                      const QByteArray& sig) {
        Impl& f = *impl_;
        UpdateCheckResult result = f.evaluate(failure, bytes, sig);
        // Up to date and newer both count as a completed check; a failed one leaves the recorded
        // time alone.
        if (result.outcome != UpdateCheckResult::Outcome::failed) recordCheck(f.now());
        f.deliver(done, std::move(result));
    };
    // Not stored: the context owns it and it deletes itself when it ends. Each call starts its own
    // fetch, so several may be in flight.
    new FeedFetch(*f.network, f.document, f.signature, f.config.timeLimit, f.config.runningVersion, ended, &f.context);
}

void FeedUpdater::presentUpdate(const UpdateCheckResult& found) {
    Impl& f = *impl_;
    if (!f.present) return;
    // The remembered release is used only if its version matches the result's. Otherwise the
    // presenter gets the version alone, with the other fields empty, and not details of a
    // different release.
    f.present(f.found && f.found->version == found.version ? *f.found : FeedRelease{found.version, {}, {}});
}

std::unique_ptr<Updater> makeUpdater(Settings& settings, std::string_view address, std::string_view key,
                                     std::string runningVersion, FeedUpdater::Presenter present) {
    // A build with no address or no key is a normal case and gets no warning, unlike a key that is
    // given but cannot be read.
    if (address.empty() || key.empty()) return makeUnconfiguredUpdater(settings);
    const auto signingKey = parseUpdateSigningKey(key);
    if (!signingKey) {
        qWarning("The update feed's key is neither 64 hex digits nor base64 of 32 bytes: update checks are off");
        return makeUnconfiguredUpdater(settings);
    }
    UpdateFeedConfig config;
    // The address is not judged here: an unusable one still yields a FeedUpdater, whose checks
    // then fail with the reason.
    config.address = std::string(address);
    config.key = *signingKey;
    config.runningVersion = std::move(runningVersion);
    return std::make_unique<FeedUpdater>(settings, std::move(config), std::move(present));
}

} // namespace qv
