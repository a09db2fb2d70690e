#pragma once
// The Audio Editor's window content, top to bottom: the header bar, the transport bar, the timeline
// (which takes the height left), and the bottom chrome (the processor bar, the processor strip while it
// is open, the export bar). It makes the editor's state over the preview it is given, opens the editor
// when first shown and closes it when destroyed, and presents the editor's three sheets (history, fade
// prompt, bounce settings) from the state's and the store's flags. The timeline and the bottom chrome
// refresh only when their tokens change.
#include "audio_editor/views/MiniDawWindowParts.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QBoxLayout;

class QHBoxLayout;
class QVBoxLayout;

namespace qv::audioeditor {

class MiniDawTimelineArea;
class MiniDawBounceSheet;
class OverviewWarmup;

/// The bar that opens and closes the processor strip.
class ProcessorHeaderBar : public QWidget {
    Q_OBJECT
public:
    ProcessorHeaderBar(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    MiniDawEditorState& state_;
    QWidget* label_ = nullptr;
};

/// The processor bar, the processor strip and the export bar.
class MiniDawBottomChrome : public QWidget {
    Q_OBJECT
public:
    MiniDawBottomChrome(MiniDawEditorState& state, const MiniDawWindowParts& parts, QWidget* parent = nullptr);

    ProcessorHeaderBar* processorBar() const { return bar_; }
    QWidget* processorStrip() const { return strip_; }
    QWidget* exportBar() const { return export_; }
    int rebuilds() const { return rebuilds_; }
    void refreshIfChanged();

private:
    void rebuild();

    MiniDawEditorState& state_;
    const MiniDawWindowParts& parts_;
    ProcessorHeaderBar* bar_;
    QWidget* strip_;
    QWidget* export_;
    QHBoxLayout* exportRow_;
    std::uint64_t token_ = 0;
    int rebuilds_ = 0;
};

class MiniDawWindow : public QWidget {
    Q_OBJECT
public:
    MiniDawWindow(MiniDawEditorState::Store store, std::unique_ptr<MiniDawPreview> preview, MiniDawWindowParts parts,
                  QWidget* parent = nullptr);
    ~MiniDawWindow() override;

    MiniDawEditorState& state() const { return *state_; }
    const MiniDawWindowParts& parts() const { return parts_; }

    /// The bands the bars' widgets go in (filled from the parts' factories when given).
    QHBoxLayout* headerBarSlot() const { return headerSlot_; }
    QVBoxLayout* transportBarSlot() const { return transportSlot_; }
    MiniDawTimelineArea* timeline() const { return timeline_; }
    MiniDawBottomChrome* bottomChrome() const { return bottom_; }

    QDialog* undoHistorySheet() const { return history_; }
    QDialog* fadePromptSheet() const { return fade_; }
    QDialog* bounceSheet() const { return bounce_; }

    /// Removes the key and scroll filters this editor installed, then installs one of each.
    void installKeyMonitor();
    /// The overview warm-up now running, if any.
    OverviewWarmup* warmWaveformOverviews();
    void warmPreviewMedia();
    /// Whether the editor has appeared and not yet closed.
    bool open() const { return appeared_; }

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void syncSheets();
    /// A window-modal sheet over the editor holding `content`; closing it lowers `flag` when given.
    QDialog* makeSheet(QWidget* content, const QString& title, bool MiniDawEditorState::*flag = nullptr);

    MiniDawWindowParts parts_;
    std::unique_ptr<MiniDawEditorState> state_;
    QHBoxLayout* headerSlot_;
    QVBoxLayout* transportSlot_;
    MiniDawTimelineArea* timeline_;
    MiniDawBottomChrome* bottom_;
    QPointer<QDialog> history_;
    QPointer<QDialog> fade_;
    QPointer<QDialog> bounce_;
    bool appeared_ = false;
};

} // namespace qv::audioeditor
