#pragma once
// The timeline's zoom: Alt+scroll steps and the zoom control's absolute requests are gathered in the
// state's gate and applied at most once per 32 ms on the store clock, keeping an anchor time where it is
// on screen. Main thread only.
#include "audio_editor/TimelineScroll.h"
#include "store/core/EngineFwd.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QWidget;

namespace qv::audioeditor {

class MiniDawEditorState;

/// The horizontal offset after zooming from `old` to `z` pixels per second a view `width` wide that was
/// scrolled to `offset`, over a timeline `seconds` long: `anchor` (seconds) keeps its place while it lies
/// on screen (8 px of slack), otherwise the time in the middle of the view does. Never below 0 nor past the
/// end of the timeline at the new zoom.
double zoomScrollOffset(double anchor, double old, double z, double width, double offset, double seconds);

/// The time zoom keeps in place: the middle of an all-tracks range, the start of an all-tracks focus,
/// else the focus time.
double zoomAnchorTime(const MiniDawEditorState& state);

/// One per editor state, made on first use and living as long as the state: the scroll monitor, the zoom
/// control and the window all reach it through `of`.
class MiniDawZoom final : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.05;
    static constexpr double kMaxZoom = 1000;
    static constexpr double kFlushInterval = 0.032;

    /// The state's zoom.
    static MiniDawZoom& of(MiniDawEditorState& state);
    ~MiniDawZoom() override;

    /// A relative step (Alt+scroll) under the widget `near`.
    void noteZoom(double factor, QWidget* near);
    /// The zoom control asks for `pixelsPerSecond`; its echo of an applied zoom does nothing.
    void noteZoomAbsolute(double pixelsPerSecond);
    void scheduleZoomFlush();
    void flushZoom();
    /// Sets the zoom now, keeping the anchor time in place.
    void applyZoom(double z, QWidget* near);

    /// Finds the scroll area to keep in step; the layout may point it at its own timeline area.
    std::function<QAbstractScrollArea*(QWidget* near)> findScrollArea = TimelineScroll::horizontalScrollView;

private:
    explicit MiniDawZoom(MiniDawEditorState& state);

    MiniDawEditorState& state_;
    QPointer<QWidget> anchor_;
    engine::WorkItemPtr flushWork_;
};

} // namespace qv::audioeditor
