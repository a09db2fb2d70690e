#pragma once
// The channel strip's dynamics page for one channel: noise gate, compressor with its output gain and peak
// limiter, each an engaged section of parameter rows, with the gate's and the compressor's activity
// meters fed from the preview. A drag is heard live through the preview and written once on release;
// the switches write a turn after the click; "Bypass all dynamics" puts the whole record back to its
// defaults.
#include "audio_editor/views/DynamicsActivityMeter.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace qv {
class MiniDawPreview;
struct MiniDawDynamics;
} // namespace qv

namespace qv::audioeditor {

class EngagedSection;
class LiveParamSlider;
class MiniDawEditorState;

/// A channel's live gate or compressor reading from the preview, drawn as an activity meter: silent and
/// idle when the preview has no reading for the channel, "not playing" while it is stopped.
class ChannelDynamicsMeter : public DynamicsActivityMeter {
    Q_OBJECT
public:
    using Kind = DynamicsActivityReading::Kind;

    ChannelDynamicsMeter(MiniDawPreview& preview, int index, Kind kind, float thresholdDB, float thrMinDB,
                         float thrMaxDB, bool enabled, QWidget* parent = nullptr);

    void setThreshold(float thresholdDB);
    /// The section's shown engaged state.
    void setEngaged(bool enabled);
    /// Reads the preview's meters and play state again.
    void refresh();

private:
    MiniDawPreview& preview_;
    int index_;
    DynamicsActivityReading base_;
};

class MiniDawDynamicsPage : public QWidget {
    Q_OBJECT
public:
    enum Section { gate, compressor, limiter };
    static constexpr int kRowCount = 13;

    /// The page of channel `trackIndex` (an index inside the session's tracks).
    MiniDawDynamicsPage(MiniDawEditorState& state, int trackIndex, QWidget* parent = nullptr);

    int trackIndex() const { return trackIndex_; }
    EngagedSection* section(Section s) const { return sections_[std::size_t(s)]; }
    /// The parameter rows in order: gate Thresh, Attack, Hold, Release, Range; compressor Thresh, Ratio,
    /// Attack, Release, Output; limiter Thresh, Ceiling, Release.
    LiveParamSlider* row(int index) const { return rows_[std::size_t(index)]; }
    ChannelDynamicsMeter* meter(Section s) const { return s == gate ? gateMeter_ : compMeter_; }
    QPushButton* bypassButton() const { return bypass_; }

private:
    bool valid() const;
    /// Shows the session's values of the channel.
    void follow();
    /// The row of parameter `index` with its live push and its commit.
    LiveParamSlider* dynLive(int index, const MiniDawDynamics& d, QWidget* parent);

    MiniDawEditorState& state_;
    int trackIndex_;
    std::array<EngagedSection*, 3> sections_{};
    std::array<LiveParamSlider*, kRowCount> rows_{};
    ChannelDynamicsMeter* gateMeter_ = nullptr;
    ChannelDynamicsMeter* compMeter_ = nullptr;
    QPushButton* bypass_ = nullptr;
};

} // namespace qv::audioeditor
