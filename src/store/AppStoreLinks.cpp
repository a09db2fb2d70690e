// The store's links, made once at the end of construction: the engine's voice list and master level,
// the 0.25 s tick, the recovery timer, the deferred start, and the application's quit and deactivation.
// Each link dies with the store (Qt connections to `this`, work items the store holds).
#include <QCoreApplication>

#include "engine/core/ApplicationStateRelay.h"
#include "store/AppStore.h"

namespace qv {

void AppStore::installLinks() {
    // Delivered on the main loop after the engine published, never inside its publishing call.
    connect(engine_.get(), &AudioEngine::voicesChanged, this, &AppStore::voicesPublished, Qt::QueuedConnection);
    connect(engine_.get(), &AudioEngine::masterVolumeChanged, this, &AppStore::masterPublished, Qt::QueuedConnection);
    installPlaybackLinks();

    tickTimer_ = clock().every(kTickInterval, [this] { tickFired(); });
    startRecoveryTimer();
    deferredStartWork_ = clock().after(kDeferredStartDelay, [this] { deferredStart(); });

    if (application_) {
        // Direct: the final draft and the "quit" snapshot are written before the application goes on
        // tearing down, not queued behind an event loop that will not turn again.
        connect(application_, &QObject::destroyed, this, [this] { application_ = nullptr; });
        if (auto* app = qobject_cast<QCoreApplication*>(application_))
            connect(app, &QCoreApplication::aboutToQuit, this, &AppStore::applicationWillTerminate,
                    Qt::DirectConnection);
        new engine::ApplicationStateRelay(
            application_,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive) applicationDidResignActive();
            },
            this);
    }
}

void AppStore::voicesPublished() {
    std::set<Uuid> ids;
    for (const auto& v : engine_->voices())
        ids.insert(v.buttonId);
    assign(audiblyPlayingButtonIds_, std::move(ids), &AppStore::audiblyPlayingButtonIdsChanged);
    if (!layoutDragging_) assign(tick_, clock().now(), &AppStore::tickChanged);
}

void AppStore::masterPublished() {
    const float v = engine_->masterVolume();
    // Exact comparison; a NaN on either side counts as different. Never sent back to the engine.
    if (!(masterVolume_ == v)) {
        masterVolume_ = v;
        emit masterVolumeChanged();
    }
}

void AppStore::tickFired() {
    const bool active = engine_->isPlaying() || stackRunning_;
    if (active && !layoutDragging_) assign(tick_, clock().now(), &AppStore::tickChanged);
}

void AppStore::deferredStart() {
    deferredStartWork_.reset();
    prefetchCurrentPage();
    refreshBroadcastWaveform();
    flushDraftNow();
}

void AppStore::applicationDidResignActive() {
    if (terminated_) return;
    flushDraftNow();
}

void AppStore::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    flushDraftNow();
    writeRecoverySnapshot("quit");
    waitForDraftWrites();
}

} // namespace qv
