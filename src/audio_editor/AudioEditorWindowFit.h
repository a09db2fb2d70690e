#pragma once
// Where the Audio Editor's window opens: over the content area of the window it belongs to, at least
// 960 × 640 unless the screen is smaller, and never outside the screen's available area. The geometry is
// pure; fitOnFirstShow applies it to a real window once, before it is seen, and then fits the window's
// frame to its screen by the rule every window follows (AppWindowPlacement::fitToScreen).
#include <QRectF>
#include <QSizeF>

#include <optional>

class QWidget;

namespace qv::audioeditor {

/// The window the editor opens over, in screen coordinates.
struct HostGeometry {
    QRectF contentRect; // the area under the title bar
    QSizeF contentBounds;
    QRectF frame;
};

struct AudioEditorChrome {
    AudioEditorChrome() = delete;

    /// The editor's content size: the host's content area, else its frame minus 28 raised to 960 × 640;
    /// without a host, 94 % × 90 % of the screen's available area (1280 × 820 without a screen).
    static QSizeF preferredContentSize(const std::optional<HostGeometry>& host, const std::optional<QRectF>& screen);
    /// The editor window's frame on `visible` (the host's screen's available area; none: no screen).
    static QRectF preferredSheetFrame(const std::optional<HostGeometry>& host, const std::optional<QRectF>& visible);

    /// The geometry of a real window (its frame and the area inside it).
    static HostGeometry geometryOf(const QWidget& window);
    /// Fits `editor` over `host` now, hidden, and once more on the next turn of the loop before showing
    /// it; later shows leave its size to the operator.
    static void fitOnFirstShow(QWidget& editor, const QWidget* host);
};

} // namespace qv::audioeditor
