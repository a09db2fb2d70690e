// The desktop keyring (the Secret Service, or KWallet) through QtKeychain. QtKeychain's insecure
// fallback stays off: with no keyring nothing is written anywhere, and the caller is told so.
#include <QObject>
#include <QString>

#include <qt6keychain/keychain.h>

#include "platform/credentials/SecretStore.h"

namespace qv {

namespace {

const QString kService = QStringLiteral("Quorvales");

class KeychainSecretStore final : public SecretStore {
public:
    void read(const std::string& key, Done done) override {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(QString::fromStdString(key));
        run(job, std::move(done), [job](Result& r) { r.value = job->textData().toStdString(); });
    }

    void write(const std::string& key, const std::string& value, Done done) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(QString::fromStdString(key));
        job->setTextData(QString::fromStdString(value));
        run(job, std::move(done), [](Result&) {});
    }

private:
    template <class Job, class TakeValue> void run(Job* job, Done done, TakeValue takeValue) {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        // Answers stop with the store: the context object goes with it.
        QObject::connect(job, &QKeychain::Job::finished, &context_,
                         [done = std::move(done), takeValue](QKeychain::Job* finished) {
                             Result result;
                             switch (finished->error()) {
                             case QKeychain::NoError:
                                 result.status = Status::ok;
                                 takeValue(result);
                                 break;
                             case QKeychain::EntryNotFound: result.status = Status::missing; break;
                             default: result.error = finished->errorString().toStdString(); break;
                             }
                             if (done) done(result);
                         });
        job->start();
    }

    QObject context_;
};

} // namespace

std::shared_ptr<SecretStore> createKeychainSecretStore() { return std::make_shared<KeychainSecretStore>(); }

} // namespace qv
