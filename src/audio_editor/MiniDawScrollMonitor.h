#pragma once
// Alt + scroll wheel zooms the Audio Editor's timeline: an application event filter, installed only while
// the editor shows (kept in the state's `scrollMonitor`; deleting it removes it). Qt delivers an Alt+wheel
// turn as a horizontal scroll, so the horizontal delta is read first. Main thread only.
#include <QObject>
#include <QPointer>

#include <optional>

class QCoreApplication;

namespace qv::audioeditor {

class MiniDawEditorState;
class MiniDawZoom;

/// What one wheel event does: passed on, consumed without zooming, or consumed with a zoom factor.
struct WheelZoomStep {
    bool consume = false;
    std::optional<double> factor;
    friend bool operator==(const WheelZoomStep&, const WheelZoomStep&) = default;
};

/// `delta` is in wheel degrees (15 a notch) for a mouse wheel and in pixels when `precise` (a touchpad,
/// scaled by 0.12); positive zooms in.
WheelZoomStep wheelZoomStep(bool alt, bool keyWindow, double delta, bool precise);

class MiniDawScrollMonitor final : public QObject {
    Q_OBJECT
public:
    /// Replaces the state's scroll monitor by a new one on `app` that zooms the state's timeline.
    static MiniDawScrollMonitor* install(MiniDawEditorState& state, QCoreApplication* app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MiniDawScrollMonitor(MiniDawZoom& zoom, QObject* parent);

    QPointer<MiniDawZoom> zoom_;
};

} // namespace qv::audioeditor
