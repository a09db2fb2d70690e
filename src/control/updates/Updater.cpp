/*
 * Stores and reads the last check date for every updater, and supplies the updater used when no
 * feed is configured. That one fails each check without calling recordCheck, so the stored date
 * stays untouched.
 */
#include "control/updates/Updater.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include "control/updates/UpdateSettingKeys.h"
#include "platform/settings/Settings.h"

namespace qv {

namespace {

class UnconfiguredUpdater final : public Updater {
public:
    using Updater::Updater;

    void check(UpdateCheckKind, Done done) override {
        // Answered on a later turn of the event loop, as a real feed would be; dropped with the updater.
        QTimer::singleShot(0, &context_, [done = std::move(done)] {
            done({UpdateCheckResult::Outcome::failed, {}, "No update feed is configured"});
        });
    }
    void presentUpdate(const UpdateCheckResult&) override {}

private:
    // Context of the pending timers: destroying it with the updater cancels them, so `done` never
    // runs afterwards.
    QObject context_;
};

} // namespace

std::optional<Updater::TimePoint> Updater::lastCheckDate() const {
    const auto stored = settings_.find(setting::updatesLastCheckDate);
    // An empty text is the key's default and means no check yet.
    if (!stored || stored->empty()) return std::nullopt;
    const QDateTime when = QDateTime::fromString(QString::fromStdString(*stored), Qt::ISODateWithMs);
    if (!when.isValid()) return std::nullopt;
    return TimePoint(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

void Updater::recordCheck(TimePoint when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Written in UTC, the text carries a "Z" and reads back as the same instant in any time zone,
    // to the millisecond.
    settings_.set(setting::updatesLastCheckDate,
                  QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString());
}

std::unique_ptr<Updater> makeUnconfiguredUpdater(Settings& settings) {
    return std::make_unique<UnconfiguredUpdater>(settings);
}

} // namespace qv
