/*
 * Copies a pad's trim values into the trim editor and keeps the editor current while sound plays.
 * The slot owns no pad: it calls the sync function it was given, once when an editor is set and
 * then on each timer tick between follow(true) and follow(false).
 */
#include "editors/EditorSlot.h"

#include <QLayout>
#include <QTimer>

#include <algorithm>

#include "editors/trim/TrimEditorView.h"

namespace qv {

TrimValues trimValuesOf(const SoundButton& pad) {
    return {pad.markIn, pad.outPoint(), pad.effects.fadeIn, pad.effects.fadeOut, pad.effects.volumeEnvelope};
}

void followMarks(SoundButton& pad, double markInBefore, double outPointBefore) {
    if (!pad.effects.volumeEnvelope || pad.effects.volumeEnvelope->empty()) return;
    // Read after the marks have moved, so the values hold the new marks while the arguments carry
    // the old ones. A pad without an envelope returned above, with its fades untouched.
    TrimValues values = trimValuesOf(pad);
    TrimEditorCore::fitEnvelopeToMarks(values, markInBefore, outPointBefore);
    pad.effects.volumeEnvelope = std::move(values.volumeEnvelope);
    pad.effects.fadeIn = values.fadeIn;
    pad.effects.fadeOut = values.fadeOut;
}

void showPad(TrimEditorView& editor, const SoundButton& pad, const WaveformPeaksPtr& peaks, double progress,
             bool playing, TrimEditorCore::EditMode mode) {
    editor.setPeaks(peaks);
    editor.setFilePath(pad.filePath.value_or(std::string()));
    editor.setDuration(std::max(pad.duration, 0.01));
    editor.setValues(trimValuesOf(pad));
    editor.setProgress(progress);
    editor.setPlaying(playing);
    editor.setMode(mode);
}

EditorSlot::EditorSlot(QWidget* area, int intervalMs, QObject* parent)
    : QObject(parent), area_(area), timeline_(new QTimer(this)) {
    timeline_->setInterval(intervalMs);
    connect(timeline_, &QTimer::timeout, this, [this] {
        sync();
        if (onTick_) onTick_();
    });
}

void EditorSlot::setEditor(QWidget* editor, std::function<void()> sync) {
    if (editor_) editor_->deleteLater();
    editor_ = editor;
    sync_ = std::move(sync);
    // A null editor just empties the slot; sync() then does nothing, as it also does once the
    // editor is destroyed elsewhere and the QPointer clears.
    if (!editor_) return;
    area_->layout()->addWidget(editor_);
    this->sync();
}

void EditorSlot::sync() const {
    if (editor_ && sync_) sync_();
}

void EditorSlot::follow(bool sounding) {
    // Repeated calls with the same state change nothing, so a running interval is not restarted.
    if (sounding && !timeline_->isActive()) timeline_->start();
    if (!sounding && timeline_->isActive()) {
        timeline_->stop();
        sync();
        if (onTick_) onTick_();
    }
}

bool EditorSlot::following() const { return timeline_->isActive(); }

} // namespace qv
