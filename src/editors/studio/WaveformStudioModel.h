#pragma once
// The waveform studio's state: a private copy of one pad that every edit pushes at once to the show (one
// coalesced "Edit pad" step per burst) and to the pad's sounding voices, the editor's mode, the curve
// shape the fade tools use, and the rename fields. Main thread only.
#include <QObject>

#include <string>

#include "editors/PadSound.h"
#include "editors/cue/CueEditorModel.h"
#include "model/CueEffects.h"
#include "model/SoundButton.h"
#include "model/WaveformPeaks.h"

namespace qv {

class WaveformStudioModel : public QObject {
    Q_OBJECT
public:
    using Mode = TrimEditorCore::EditMode;

    /// The working copy starts as `pad`; nothing is measured or loaded until `appear()`.
    WaveformStudioModel(CueEditorStore store, SoundButton pad, QObject* parent = nullptr);
    ~WaveformStudioModel() override;

    CueEditorStore& store() { return store_; }
    const CueEditorStore& store() const { return store_; }
    const SoundButton& button() const { return button_; }

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    CueEffects::FadeShape fadeShape() const { return fadeShape_; }
    bool renamingCue() const { return renamingCue_; }
    void setRenamingCue(bool on);
    const WaveformPeaksPtr& peaks() const { return peaks_; }

    // ---- The bindings the editor and the tools write through; each clamps, then pushes.
    /// Held between 0 and the out point − 0.02 s; the envelope follows the marks.
    void writeMarkIn(double seconds);
    /// Held between the mark in + 0.02 s and the duration; the envelope follows the marks.
    void writeMarkOut(double seconds);
    /// At least 0; the envelope follows (the plain one, or the chosen curve over 3 points or more).
    void writeFadeIn(double seconds);
    void writeFadeOut(double seconds);
    /// The envelope as drawn; the fade times follow it.
    void writeEnvelope(std::optional<std::vector<EnvelopePoint>> envelope);
    void setLoop(bool on);
    /// The rename fields write the copy only; the name reaches the show with the next push.
    void rename(const std::string& title, const std::string& subtitle);

    // ---- The tools' own writes (then a push).
    /// Any change of the copy, pushed; when it moved a mark, the envelope follows.
    void editAndPush(const std::function<void(SoundButton&)>& change);
    /// Chooses the curve and rebuilds the envelope with it over the current fade lengths.
    void applyShape(CueEffects::FadeShape shape);
    /// A fade preset: the two lengths, then the chosen curve; "Clear" (both 0 and `clear`) drops the envelope.
    void applyPreset(double fadeIn, double fadeOut, bool clear);

    // ---- The sheet's operations
    /// Came on screen: an unknown duration is measured, the peaks load, the copy takes the show's pad.
    void appear();
    void loadPeaks();
    /// The copy to the show (one "Edit pad" step per burst), to the sounding voices and the stage waveform.
    void pushLive();
    /// Repairs the marks, pushes and fires the pad.
    void commitAndPlay();
    void stop();
    void pause();
    /// Done pushes once more and reports "Waveform Studio saved — <title>"; the close box only closes.
    void close(bool save);

    // ---- Readouts
    double selectionLength() const;
    double fullFileProgress() const;
    bool sounding() const;

signals:
    void changed();

private:
    void followEditingButton();
    void fadeFollowUp();
    void edited();

    CueEditorStore store_;
    SoundButton button_;
    Mode mode_ = Mode::marks;
    CueEffects::FadeShape fadeShape_ = CueEffects::FadeShape::linear;
    bool renamingCue_ = false;
    WaveformPeaksPtr peaks_;
    pad_sound::PeaksLoader peaksLoader_;
};

} // namespace qv
