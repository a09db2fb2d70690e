#pragma once
// The ruler row above the Audio Editor's lanes: the export band, the all-tracks selection, the time scale,
// the focus marker and the In and Out flags. A click sets the focus and the playhead, a drag selects a
// range across all channels, the flags drag the export marks, and right-click sets In or Out. It reads the
// editor's state and computes the marks it shows from the session, so the layout only places it (lane
// width × 28 px).
#include <QWidget>

#include <optional>

class QMenu;

namespace qv::audioeditor {

class MiniDawEditorState;

class MiniDawRulerView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr double kFlagWidth = 22;
    static constexpr double kDragDistance = 3;

    explicit MiniDawRulerView(MiniDawEditorState& state, QWidget* parent = nullptr);

    /// The ruler's width at the current zoom: the timeline or the visible lanes, whichever is wider.
    double fullWidth() const;
    /// The right-click menu for a press at `seconds` (its actions set the marks when triggered).
    QMenu* buildMenu(double seconds, QWidget* parent);
    /// The help text at x: a flag's, else the ruler's.
    QString helpTextAt(double x) const;
    /// Seconds at x, as the ruler reports presses.
    double timeAt(double x) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Flag { in, out };
    std::optional<Flag> flagAt(double x) const;
    double flagTime(Flag flag) const;

    MiniDawEditorState& state_;
    // A press on the ruler: where, at what zoom, and whether it became a drag.
    struct Press {
        QPointF at;
        double pixelsPerSecond = 48;
        double time = 0;
        bool dragging = false;
    };
    std::optional<Press> press_;
    // A press on a flag: which, and its time at the press.
    struct FlagDrag {
        Flag flag;
        double pressX = 0;
        double startTime = 0;
    };
    std::optional<FlagDrag> flagDrag_;
};

} // namespace qv::audioeditor
