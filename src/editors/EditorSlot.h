#pragma once
// The trim editor's place in the Cue Editor's panel and in the waveform studio: the editor widget, how
// it is brought up to date, and the playhead timeline that redraws it only while the pad sounds.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "editors/trim/TrimEditorCore.h"
#include "model/SoundButton.h"
#include "model/WaveformPeaks.h"

class QTimer;

namespace qv {

class TrimEditorView;

/// The pad's marks, fades and envelope as the trim editor edits them (the out point for an unset mark out).
TrimValues trimValuesOf(const SoundButton& pad);
/// After the pad's marks moved from `markInBefore` / `outPointBefore`: its envelope and fade lengths follow
/// by the trim editor's own rule (TrimEditorCore::fitEnvelopeToMarks), whichever control moved them.
void followMarks(SoundButton& pad, double markInBefore, double outPointBefore);
/// Brings the editor up to date with a pad: its waveform, file, length (0 reads as 0.01 s), values,
/// playhead over the whole file and mode.
void showPad(TrimEditorView& editor, const SoundButton& pad, const WaveformPeaksPtr& peaks, double progress,
             bool playing, TrimEditorCore::EditMode mode);

class EditorSlot final : public QObject {
    Q_OBJECT
public:
    /// `area` holds the editor in its layout; `intervalMs` paces the timeline.
    EditorSlot(QWidget* area, int intervalMs, QObject* parent);

    /// Puts `editor` in the area (the one before goes). `sync` brings it up to date with the copy and
    /// the playhead; it runs at once, on sync() and on every tick of the timeline.
    void setEditor(QWidget* editor, std::function<void()> sync);
    QWidget* editor() const { return editor_; }
    void sync() const;
    /// Also run on every tick (readouts that follow the playhead).
    void setOnTick(std::function<void()> tick) { onTick_ = std::move(tick); }
    /// Runs the timeline while the pad sounds; when it stops, one last sync lets the playhead rest.
    void follow(bool sounding);
    bool following() const;

private:
    QWidget* area_;
    QPointer<QWidget> editor_;
    std::function<void()> sync_;
    std::function<void()> onTick_;
    QTimer* timeline_;
};

} // namespace qv
