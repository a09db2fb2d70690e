#pragma once
// The Audio Editor's channel strip below the processor header: the selected channel's EQ page on the left
// and its dynamics and imaging pages on the right, one of them shown at a time. The window builds it anew
// when the selection or the strip's epoch changes; the page chosen stays chosen across those rebuilds.
#include "audio_editor/MiniDawEditorState.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;

namespace qv {
class SegmentedPicker;
}

namespace qv::audioeditor {

class MiniDawDynamicsPage;
class MiniDawEqPage;
class MiniDawImagingPage;

/// The two-page pane of a channel: "Dynamics" and "Imaging" behind one switch. Both pages stay built, so
/// switching keeps what each shows and costs no rebuild.
class ChannelToolsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPickerWidth = 230;

    /// `page` is where the pane opens; `clipName` the selected clip's when it lies on this channel.
    ChannelToolsPane(ChannelToolsPage page, const std::optional<QString>& clipName, QWidget* dynamics, QWidget* imaging,
                     QWidget* parent = nullptr);

    ChannelToolsPage page() const { return page_; }
    /// Shows `page` as the operator's choice does.
    void setPage(ChannelToolsPage page);
    QWidget* shownPage() const;
    SegmentedPicker* picker() const { return picker_; }
    /// "Clip · name", or nullptr without a clip on this channel.
    QLabel* clipLabel() const { return clipLabel_; }

signals:
    void pageChosen(ChannelToolsPage page);

private:
    ChannelToolsPage page_;
    SegmentedPicker* picker_ = nullptr;
    QLabel* clipLabel_ = nullptr;
    QStackedWidget* pages_ = nullptr;
};

class MiniDawInspectorStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kHint =
        "Select a channel \u2014 EQ, dynamics, and imaging apply to every clip on that channel.";

    explicit MiniDawInspectorStrip(MiniDawEditorState& state, QWidget* parent = nullptr);

    /// The shown channel's index, -1 while none is selected.
    int trackIndex() const { return trackIndex_; }
    /// The hint shown without a channel (nullptr otherwise); the parts of a channel's strip (nullptr without).
    QLabel* hint() const { return hint_; }
    QLabel* channelName() const { return channelName_; }
    MiniDawEqPage* eqPage() const { return eq_; }
    ChannelToolsPane* toolsPane() const { return pane_; }
    MiniDawDynamicsPage* dynamicsPage() const { return dynamics_; }
    MiniDawImagingPage* imagingPage() const { return imaging_; }

    /// Side padding and column spacing at a strip width.
    static int sidePadding(int width);
    static int columnSpacing(int width);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    MiniDawEditorState& state_;
    int trackIndex_ = -1;
    QHBoxLayout* row_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* channelName_ = nullptr;
    MiniDawEqPage* eq_ = nullptr;
    ChannelToolsPane* pane_ = nullptr;
    MiniDawDynamicsPage* dynamics_ = nullptr;
    MiniDawImagingPage* imaging_ = nullptr;
};

} // namespace qv::audioeditor
