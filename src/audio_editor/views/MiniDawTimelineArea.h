#pragma once
// The editor's timeline: the channel header column (196 wide), a divider, and the lanes in a horizontal
// scroll area (the ruler row over the four lanes, separators between them, the playhead line over all).
// It measures itself into the state's viewport fields and row heights, and refreshes its rows only when
// the state's timeline token changes; the playhead line moves by its own timer while the preview plays.
#include "audio_editor/views/MiniDawTrackHeaderCell.h"
#include "audio_editor/views/MiniDawTrackLane.h"
#include "audio_editor/views/MiniDawWindowParts.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QScrollArea;
class QTimer;

namespace qv::audioeditor {

/// The playhead over the lanes; draws only, so the pointer reaches the lanes below. While the preview
/// plays its own 1/30 s timer moves it; stopped, it stands at the parked playhead.
class PlayheadHairline : public QWidget {
    Q_OBJECT
public:
    PlayheadHairline(MiniDawEditorState& state, QWidget* parent = nullptr);
    /// The x of the line now.
    double lineX() const;
    bool ticking() const;
    /// The column repainted for a line at x.
    QRect strip(double x) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    void moveLine();

    static constexpr double kLineSlack = 2;

    MiniDawEditorState& state_;
    QTimer* timer_;
    std::optional<double> drawnX_;
};

class MiniDawTimelineArea : public QWidget {
    Q_OBJECT
public:
    MiniDawTimelineArea(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent = nullptr);

    /// The row height the lanes have now.
    double laneHeight() const { return laneH_; }
    /// Times the rows were refreshed (a token change or a new size).
    int refreshes() const { return refreshes_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* lanesContent() const { return content_; }
    QWidget* headerColumn() const { return column_; }
    QWidget* ruler() const { return ruler_; }
    PlayheadHairline* hairline() const { return hairline_; }
    const std::vector<MiniDawTrackHeaderCell*>& cells() const { return cells_; }
    const std::vector<MiniDawTrackLane*>& lanes() const { return lanes_; }
    /// The height the rows share: the area less the scroll bar under the lanes.
    double rowsHeight() const;

    /// Refreshes when the timeline token changed since the last refresh; otherwise only the lanes' drag
    /// ghosts follow the state.
    void refreshIfChanged();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void measure();
    void refresh();
    void refreshHeaders();

    MiniDawEditorState& state_;
    const MiniDawWindowParts& parts_;
    QWidget* column_;
    QWidget* rulerHeader_;
    QWidget* divider_;
    QScrollArea* scroll_;
    QWidget* content_;
    QWidget* ruler_ = nullptr;
    PlayheadHairline* hairline_;
    std::vector<MiniDawTrackHeaderCell*> cells_;
    std::vector<MiniDawTrackLane*> lanes_;
    double laneH_ = layoutDefaultLaneH;
    std::uint64_t token_ = 0;
    bool measured_ = false;
    double measuredW_ = -1;
    double measuredH_ = -1;
    int refreshes_ = 0;

    static constexpr double layoutDefaultLaneH = 100;
};

} // namespace qv::audioeditor
