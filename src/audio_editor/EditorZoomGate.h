#pragma once
// Zoom requests gathered between two applications of the zoom: scroll steps multiply a factor, the zoom
// control asks for an absolute value, and at most one flush is pending at a time.
#include <limits>
#include <optional>

class QWidget;

namespace qv::audioeditor {

struct EditorZoomGate {
    double factor = 1.0;
    std::optional<double> absolute;
    /// The widget under the pointer at the last relative step (guarded by the holder; may be gone).
    QWidget* anchor = nullptr;
    bool scheduled = false;
    /// Uptime of the last flush; the distant past at first.
    double lastApply = -std::numeric_limits<double>::infinity();
};

} // namespace qv::audioeditor
