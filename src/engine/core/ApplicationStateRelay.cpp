/*
 * Looks up a signal and a slot by signature through the meta-object system, links them once at
 * construction, and forwards each state received to the stored handler.
 */
#include "engine/core/ApplicationStateRelay.h"

#include <QMetaMethod>

namespace qv::engine {

ApplicationStateRelay::ApplicationStateRelay(QObject* application, std::function<void(Qt::ApplicationState)> handler,
                                             QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    if (!application) return;
    const int signal = application->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)");
    const int slot = metaObject()->indexOfSlot("applicationStateChanged(Qt::ApplicationState)");
    // indexOfSignal and indexOfSlot give -1 when nothing matches, so a failed lookup leaves
    // observing_ false.
    if (signal < 0 || slot < 0) return;
    observing_ =
        bool(connect(application, application->metaObject()->method(signal), this, metaObject()->method(slot)));
}

void ApplicationStateRelay::applicationStateChanged(Qt::ApplicationState state) {
    if (handler_) handler_(state);
}

} // namespace qv::engine
