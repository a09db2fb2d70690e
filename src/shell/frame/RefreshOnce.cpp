/*
 * Coalesces requests through a flag and a zero-delay timer.
 */
#include "shell/frame/RefreshOnce.h"

#include <QTimer>

namespace qv {

void RefreshOnce::request() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, owner_, [this] {
        if (!pending_) return;
        // Cleared first, so a request made inside run_ queues another turn.
        pending_ = false;
        run_();
    });
}

} // namespace qv
