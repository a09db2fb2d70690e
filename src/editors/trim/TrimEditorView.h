#pragma once
// The trim editor's widget: the zoomable waveform on which the operator sets a pad's marks, fades and
// volume envelope. A thin painting layer over TrimEditorCore, which keeps every rule: this widget turns
// pointer, wheel and pinch events into the core's calls, draws what the core describes, and loads finer
// peaks for the visible window on a worker through the store. It owns no show data: the embedder (the
// Cue Editor's trim panel, the Waveform Studio) hands it the pad's values and hears every gesture step
// through `onEdited`, and decides itself what reaches the store and the engine. Main thread only.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "editors/trim/TrimEditorCore.h"

namespace qv {

class LiveSound;
class RealWaveformView;

class TrimEditorView : public QWidget {
    Q_OBJECT
public:
    using EditMode = TrimEditorCore::EditMode;
    /// Runs `work` once on the main thread, `seconds` from now (the debounce of detail requests).
    using Delay = std::function<void(double seconds, std::function<void()> work)>;
    /// Scrolling and zooming settle this long before finer peaks are asked for.
    static constexpr double detailDebounce = 0.14;

    /// `studioChrome`: the Waveform Studio's large handles, hit radii and lines.
    explicit TrimEditorView(const LiveSound& live, bool studioChrome = false, QWidget* parent = nullptr);
    ~TrimEditorView() override;

    // Inputs from the embedder; none of them calls `onEdited` back ---------------------------------
    /// The whole file's peaks, shown until finer ones for the visible window arrive.
    void setPeaks(WaveformPeaksPtr overview);
    /// Empty: no finer peaks are loaded. A new file drops the finer peaks of the old one at once.
    void setFilePath(const std::string& path);
    /// Seconds; 0 (not yet measured) behaves as 0.01 s.
    void setDuration(double seconds);
    void setValues(const TrimValues& values);
    /// The playhead as a fraction 0…1 of the whole file.
    void setProgress(double fraction);
    /// Accepted from the embedder; nothing in the editor depends on it.
    void setPlaying(bool playing) { playing_ = playing; }
    void setMode(EditMode mode);

    // Outputs ----------------------------------------------------------------------------------------
    /// Every gesture step that changed the pad's values, with all five of them.
    void setOnEdited(std::function<void(const TrimValues&)> edited) { onEdited_ = std::move(edited); }
    /// A press less than 0.4 s and 10 points after a click that did not move, in either mode; the
    /// editor has already handled the press itself (in fades mode it may have added a point).
    void setOnDoubleTap(std::function<void()> action) { onDoubleTap_ = std::move(action); }
    /// Replaces the debounce timer (tests); the default is a single-shot timer of this widget.
    void setDelay(Delay delay) { delay_ = std::move(delay); }

    const TrimValues& values() const { return core_.values(); }
    EditMode mode() const { return core_.mode(); }
    bool playing() const { return playing_; }
    /// The state behind the drawing: zoom, window, detail peaks, drag and hover.
    const TrimEditorCore& core() const { return core_; }
    /// The peaks the waveform shows now: the finer ones when loaded, else the whole file's.
    WaveformPeaksPtr shownPeaks() const;

    QSize sizeHint() const override { return {520, 128}; }
    QSize minimumSizeHint() const override { return {120, 48}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// What an input event may change, taken before it, so only real changes are passed on.
    struct Before {
        TrimValues values;
        double zoom = 1;
        double origin = 0;
    };
    Before before() const { return {core_.values(), core_.zoom(), core_.viewOrigin()}; }
    void afterInput(const Before& before);
    void press(QMouseEvent* event);
    void applyCursor(TrimEditorCore::Cursor cursor);
    void windowChanged();
    void scheduleDetail();
    void startDetail(std::uint64_t generation);
    void showPeaks();
    void paintOverlay(QPainter& p) const;

    const LiveSound& live_;
    TrimEditorCore core_;
    RealWaveformView* wave_ = nullptr;
    QWidget* overlay_ = nullptr;

    WaveformPeaksPtr overview_;
    std::string path_;
    bool playing_ = false;
    std::function<void(const TrimValues&)> onEdited_;
    std::function<void()> onDoubleTap_;
    Delay delay_;
    std::optional<TrimEditorCore::DetailRequest> pending_;

    bool pressed_ = false;
    std::optional<double> lastClickTime_; // a click that did not move, for the embedder's double tap
    QPointF lastClickAt_;
    double pinchScale_ = 1;
};

} // namespace qv
